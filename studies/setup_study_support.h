// setup_study_support.h — what the setup studies share on top of the study
// framework: their descriptor from the study table's row, reading their
// options from a store that may be absent (a study made without one keeps its
// defaults), one batch of option reads, and the result of a setup found at a
// bar.
#pragma once
#include "core/chart.h"
#include "core/qv_ini_file.h"
#include "studies/study.h"
#include "studies/study_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace setup_study {

// The option through the store, or its default without one (a kind-4
// option's default is Default x 0.1, a boolean's Default not 0).
int32_t ReadInteger(const TQVIniFile* store, const TOptionDescriptor& option);
float ReadReal(const TQVIniFile* store, const TOptionDescriptor& option);
bool ReadBool(const TQVIniFile* store, const TOptionDescriptor& option);

// Opens the store (when there is one) for a batch of reads.
class TOptionReads {
public:
    explicit TOptionReads(TQVIniFile* store);
    ~TOptionReads();
    TOptionReads(const TOptionReads&) = delete;
    TOptionReads& operator=(const TOptionReads&) = delete;
    int32_t Integer(const TOptionDescriptor& option) const { return ReadInteger(store_, option); }
    float Real(const TOptionDescriptor& option) const { return ReadReal(store_, option); }
    bool Bool(const TOptionDescriptor& option) const { return ReadBool(store_, option); }
private:
    TQVIniFile* store_;
};

// A result named after the study with the chart's name, the close and net
// change of `price_bar` and its high as buy reference when bullish, its low
// as sell reference when bearish.
std::unique_ptr<TStudyResult> SetupResult(const TStudy& study, const TChart& chart, int32_t price_bar, bool bullish,
                                          bool bearish);

}  // namespace setup_study

namespace setup_study_support {

// The descriptor of a tag's row in the study table.
inline TStudyDescriptor DescriptorOf(int tag) {
    const TStudyTableRow* row = FindStudyRow(tag);
    return row ? TStudyDescriptor{row->name, row->description} : TStudyDescriptor{};
}

// Reads the options in one batch; without a store the fields keep their values.
template <typename Read>
void LoadFrom(TQVIniFile* store, Read read) {
    if (!store) return;
    TQVIniBatch batch(*store);
    read(*store);
}

}  // namespace setup_study_support

// An option study whose options are whole numbers, read in one batch in the
// order of its descriptors at creation and after a confirmed dialog; made
// without a store it keeps the defaults.
template <std::size_t N>
class TIntegerOptionStudy : public TOptionStudy {
public:
    void LoadOptions() final {
        setup_study_support::LoadFrom(IniFile(), [&](TQVIniFile& s) {
            for (std::size_t i = 0; i < N; ++i) values_[i] = s.ReadOptionInteger(options_[i]);
        });
    }
    int32_t Option(std::size_t i) const { return values_.at(i); }

protected:
    // The study of the study table's row `tag`, edited in the dialog `form`.
    TIntegerOptionStudy(TQVIniFile* store, int tag, TOptionFormClass form,
                        const std::array<TOptionDescriptor, N>& options)
        : TOptionStudy(store, setup_study_support::DescriptorOf(tag), form), options_(options) {
        for (std::size_t i = 0; i < N; ++i) values_[i] = options_[i].Default;
        LoadOptions();
    }

private:
    std::array<TOptionDescriptor, N> options_;
    std::array<int32_t, N> values_{};
};

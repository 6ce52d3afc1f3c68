// setup_study_support.h — what the range-contraction, reversal-bar and
// reversal-day studies share on top of the study framework: their
// descriptor from the study table's row and one batch of option reads.
#pragma once
#include "core/qv_ini_file.h"
#include "studies/study.h"
#include "studies/study_table.h"

#include "core/chart.h"

#include <array>
#include <cstddef>
#include <memory>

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

// A result named after the study with the prices of `price_bar` and its
// high as buy reference (bullish), its low as sell reference (bearish).
inline std::unique_ptr<TStudyResult> ExtremesResult(const TStudy& study, const TChart& chart, int32_t price_bar,
                                                    bool bullish, bool bearish) {
    auto result = std::make_unique<TStudyResult>(chart.GetName(), study.Name());
    result->SetPricesWithExtremes(chart, price_bar, bullish, bearish);
    return result;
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

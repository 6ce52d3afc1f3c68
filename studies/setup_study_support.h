// setup_study_support.h — what the setup studies share around their rules:
// reading their options from a store that may be absent (a study made
// without one keeps its defaults) and the result of a setup found at a bar.
#pragma once
#include "core/qv_ini_file.h"
#include "studies/study.h"

#include <cstdint>
#include <memory>

class TChart;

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

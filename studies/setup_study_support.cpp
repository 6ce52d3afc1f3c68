// setup_study_support.cpp — see setup_study_support.h.
#include "studies/setup_study_support.h"

#include "core/chart.h"

namespace setup_study {

int32_t ReadInteger(const TQVIniFile* store, const TOptionDescriptor& option) {
    return store ? store->ReadOptionInteger(option) : option.Default;
}

float ReadReal(const TQVIniFile* store, const TOptionDescriptor& option) {
    // The default is a whole number of tenths: 15 stands for 1.5.
    return store ? store->ReadOptionReal(option) : static_cast<float>(option.Default) * 0.1f;
}

bool ReadBool(const TQVIniFile* store, const TOptionDescriptor& option) {
    return store ? store->ReadOptionBool(option) : option.Default != 0;
}

TOptionReads::TOptionReads(TQVIniFile* store) : store_(store) {
    if (store_) store_->Open();
}

TOptionReads::~TOptionReads() {
    // Pairs with the Open in the constructor at the end of the scope, on an early return or
    // exception too. The deleted copy operations keep a second object from closing the store
    // again.
    if (store_) store_->Close();
}

std::unique_ptr<TStudyResult> SetupResult(const TStudy& study, const TChart& chart, int32_t price_bar, bool bullish,
                                          bool bearish) {
    auto result = std::make_unique<TStudyResult>(chart.GetName(), study.Name());
    // The flags are passed in rather than read from the study, so the caller decides which
    // reference is filled.
    result->SetPricesWithExtremes(chart, price_bar, bullish, bearish);
    return result;
}

}  // namespace setup_study

// fib_price_settings.h — the Fib price window's choices as QvDesk.Ini
// [FibPrice] keeps them between runs: the colours of the retracement,
// alternate and expansion levels and the three switches the price tools
// take from the window.
#pragma once
#include <cstdint>

struct TFibPriceSettings {
    int32_t RetColor = 0xFF0000;
    int32_t AppColor = 0x0000FF;
    int32_t ExpColor = 0x008000;
    bool LabelsOn = true;
    bool ShowAllProjections = false;
    bool ShowReferenceLines = true;

    // Missing or unreadable keys give the defaults above.
    static TFibPriceSettings Load();
    void Save() const;
};

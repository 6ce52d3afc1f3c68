// formula_compile_fuzz.cpp — any bytes as the text of a formula. Compiling
// it gives a formula or an error; a formula that compiled is evaluated at
// every bar of a small chart, where it gives a value or an error. Nothing
// crashes, reads past a list or leaks, whatever the text.
#include "core/chart.h"
#include "core/prompt.h"
#include "studies/formula_table.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Swallows the compiler's error displays and answers every question Yes, so
// a failing scan stops at once.
class TQuietPrompt final : public TPrompt {
public:
    void ShowMessage(const std::string&, const std::string&) override {}
    int AskButtons(const std::string&, uint16_t) override { return kMrYes; }
};

std::unique_ptr<TChart> FuzzChart() {
    std::vector<TBar> bars;
    for (int i = 0; i < 24; ++i) {
        TBar b;
        b.Date = 43836 + i + 0.5;
        b.Close = 100.0f + 5.0f * std::sin(static_cast<float>(i) / 3.0f);
        b.Open = b.Close - 1.0f + static_cast<float>(i % 3);
        b.High = std::max(b.Open, b.Close) + 1.0f + static_cast<float>(i % 4);
        b.Low = std::min(b.Open, b.Close) - 1.0f;
        b.Volume = 1000.0f + static_cast<float>(i);
        b.OpenInterest = 50.0f;
        bars.push_back(b);
    }
    return TChart::CreateFromBars('D', 2, bars);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietPrompt prompt;
    static TPrompt* const previous = SetPrompt(&prompt);
    (void)previous;
    static const std::unique_ptr<TChart> chart = FuzzChart();
    formula::TVariables table;
    table.SetChart(chart.get());
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        formula::TFormula* f = table.AddFormula("ff = " + text);
        f->GetValue();
        std::vector<formula::TFormulaHit> hits;
        table.ScanFormula(*f, hits);
        table.AddFormula("gg = ff + 1")->GetValue();
        table.DeleteFormula(f);
    } catch (const std::exception&) {
    }
    return 0;
}

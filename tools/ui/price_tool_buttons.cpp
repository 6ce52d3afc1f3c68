#include "tools/ui/price_tool_buttons.h"

#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "tools/fib_price_settings.h"
#include "tools/fib_price_tools.h"
#include "tools/price_line_tool.h"
#include "tools/ui/line_tool_slot.h"

#include <string>

namespace {

template <class T>
void InstallFibButton(const char* name, int32_t TFibPriceSettings::*color_of, bool takes_auto) {
    InstallCommandEntry(name, [color_of, takes_auto](IShellHost& host) {
        // The colours as the user last chose them in the Fib price window.
        const int32_t color = TFibPriceSettings::Load().*color_of;
        const bool auto_mode = takes_auto && host.AutoFibPriceChecked();
        LineToolSlot().StartTool(
            [color, auto_mode](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
                // Started from the main window the tools draw; reports come with the Fib price window.
                if constexpr (std::is_constructible_v<T, TChartView&, ILineToolServices&, IProjectionGrid*, int32_t,
                                                      bool, bool>)
                    return std::make_unique<T>(view, services, nullptr, color, false, auto_mode);
                else
                    return std::make_unique<T>(view, services, nullptr, color, false);
            },
            host.ActiveChartBox(), TToolStart{kReleaseFibTime | kReleaseCombined, true});
    });
}

template <class T>
void InstallPlainButton(const char* name) {
    InstallCommandEntry(name, [](IShellHost& host) {
        LineToolSlot().StartTool(
            [](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
                return std::make_unique<T>(view, services);
            },
            host.ActiveChartBox());
    });
}

}  // namespace

void InstallPriceToolButtons() {
    InstallFibButton<TFibRetUpTool>("cmdRETup", &TFibPriceSettings::RetColor, true);
    InstallFibButton<TFibRetDnTool>("cmdRETdn", &TFibPriceSettings::RetColor, true);
    InstallFibButton<TFibAppUpTool>("cmdAPPup", &TFibPriceSettings::AppColor, true);
    InstallFibButton<TFibAppDnTool>("cmdAPPdn", &TFibPriceSettings::AppColor, true);
    InstallFibButton<TFibExpUpTool>("cmdEXPup", &TFibPriceSettings::ExpColor, false);
    InstallFibButton<TFibExpDnTool>("cmdEXPdn", &TFibPriceSettings::ExpColor, false);
    InstallPlainButton<TPricePctTool>("xcmdPctPrice");
    InstallPlainButton<TPriceCountsTool>("xcmdPriceCounts");
    // The price-line flyout button is installed with the time tools' buttons:
    // its menu holds the price lines and the vertical line.
}

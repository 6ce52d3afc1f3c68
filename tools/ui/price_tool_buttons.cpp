#include "tools/ui/price_tool_buttons.h"

#include "core/qv_desk_ini.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "tools/fib_price_tools.h"
#include "tools/price_line_tool.h"
#include "tools/ui/line_tool_slot.h"

#include <string>

namespace {

// The Fib price tools' colours as the user last chose them.
int32_t FibPriceColor(const char* key, int32_t def) {
    try {
        return TQvDeskIni().ReadInteger("FibPrice", key, def);
    } catch (...) {
        return def;
    }
}

template <class T>
void InstallFibButton(const char* name, const char* color_key, int32_t default_color, bool takes_auto) {
    const std::string key = color_key;
    InstallCommandEntry(name, [key, default_color, takes_auto](IShellHost& host) {
        const int32_t color = FibPriceColor(key.c_str(), default_color);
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
            host.ActiveChartBox());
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
    constexpr int32_t kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x008000;
    InstallFibButton<TFibRetUpTool>("cmdRETup", "RetColor", kBlue, true);
    InstallFibButton<TFibRetDnTool>("cmdRETdn", "RetColor", kBlue, true);
    InstallFibButton<TFibAppUpTool>("cmdAPPup", "AppColor", kRed, true);
    InstallFibButton<TFibAppDnTool>("cmdAPPdn", "AppColor", kRed, true);
    InstallFibButton<TFibExpUpTool>("cmdEXPup", "ExpColor", kGreen, false);
    InstallFibButton<TFibExpDnTool>("cmdEXPdn", "ExpColor", kGreen, false);
    InstallPlainButton<TPricePctTool>("xcmdPctPrice");
    InstallPlainButton<TPriceCountsTool>("xcmdPriceCounts");
    // The price-line flyout button is installed with the time tools' buttons:
    // its menu holds the price lines and the vertical line.
}

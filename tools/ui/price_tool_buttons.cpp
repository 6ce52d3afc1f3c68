#include "tools/ui/price_tool_buttons.h"

#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "chart/ui/chart_box.h"
#include "tools/price_line_tool.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"

#include <string>

namespace {

// The main window's RET, APP and EXP buttons start their tools through the
// Fib price window, which gives them its colours and, in custom price
// projection mode, the grid they report to.
void InstallFibButton(const char* name, void (TfrmFibPrice::*click)(bool from_main)) {
    InstallCommandEntry(name, [click](IShellHost& host) {
        TQvChartBox* box = host.ActiveChartBox();
        TfrmFibPrice* fib = FibPriceWindow();
        if (!fib) fib = MakeFibPriceWindow(box ? box->window() : nullptr);
        fib->SetHost(host);
        (fib->*click)(true);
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
    InstallFibButton("cmdRETup", &TfrmFibPrice::cmdRETupClick);
    InstallFibButton("cmdRETdn", &TfrmFibPrice::cmdRETdnClick);
    InstallFibButton("cmdAPPup", &TfrmFibPrice::cmdAPPupClick);
    InstallFibButton("cmdAPPdn", &TfrmFibPrice::cmdAPPdnClick);
    InstallFibButton("cmdEXPup", &TfrmFibPrice::cmdEXPupClick);
    InstallFibButton("cmdEXPdn", &TfrmFibPrice::cmdEXPdnClick);
    InstallPlainButton<TPricePctTool>("xcmdPctPrice");
    InstallPlainButton<TPriceCountsTool>("xcmdPriceCounts");
    // The price-line flyout button is installed with the time tools' buttons:
    // its menu holds the price lines and the vertical line.
}

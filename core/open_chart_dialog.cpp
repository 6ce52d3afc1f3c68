// open_chart_dialog.cpp — the installed maker of the "Load a Data File" dialog.
#include "core/open_chart_dialog.h"

namespace {
TOpenChartDialogMaker& Maker() {
    static TOpenChartDialogMaker maker;
    return maker;
}
}  // namespace

void SetOpenChartDialogMaker(TOpenChartDialogMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<TOpenChartDialog> MakeOpenChartDialog() { return Maker() ? Maker()() : nullptr; }

// open_chart_dialog.h — the "Load a Data File" dialog as the chart model
// uses it: when a chart's record is missing and the user agrees, the chart
// shows the dialog modally and, on OK, loads the chart chosen there. The
// chart window installs the maker of its dialog; without one the user cannot
// choose and the chart stays closed.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class TOpenChartDialog {
public:
    virtual ~TOpenChartDialog() = default;
    // The modal result (kMrOk when a chart was chosen).
    virtual int ShowModal() = 0;
    // ChartNo of the chart selected in the dialog's charts table.
    virtual int32_t GetChartNo() = 0;
};

using TOpenChartDialogMaker = std::function<std::unique_ptr<TOpenChartDialog>()>;

// Installs the maker (an empty one removes it).
void SetOpenChartDialogMaker(TOpenChartDialogMaker maker);
// A new dialog, or nullptr when no maker is installed.
std::unique_ptr<TOpenChartDialog> MakeOpenChartDialog();

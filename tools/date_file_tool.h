// date_file_tool.h — the date-file tool: a click draws a line on every date
// of the date list chosen in "Date Counts" ([DateFileOptions]) that lies on
// the chart, each in the list's colour and thickness with its label.
#pragma once
#include "tools/time_line_tools.h"

class TDateFileTool : public TTimeCountsTool {
public:
    TDateFileTool(TChartView& view, ILineToolServices& services);
    // The list's lines; throws the list's "Cannot open" error when the file
    // cannot be read, so the click changes nothing and the tool waits on.
    void BuildSet(const TChartPoint& point) override;
};

#include "tools/date_file_tool.h"

#include "chart/line_set.h"
#include "chart/time_line.h"
#include "common/utf8_text.h"
#include "core/chart.h"
#include "core/tool_options.h"
#include "tools/date_list.h"
#include "tools/line_tool_factory.h"

namespace {

// The first `n` characters of a UTF-8 text, never cutting one in two.

}  // namespace

TDateFileTool::TDateFileTool(TChartView& view, ILineToolServices& services) : TTimeCountsTool(view, services) {
    CursorId = 47;
    SetCursor();
}

void TDateFileTool::BuildSet(const TChartPoint& p) {
    const TDateFileOptions options;
    ShowLabels = options.ShowLabels;
    LongLines = options.LongLines;
    // Read first: a list that cannot be read leaves the tool as it was.
    const TDateList list = ReadDateListFile(options.DataFileName);
    auto set = std::make_unique<TTimeLineSet>(View());
    const TChart* chart = Chart();
    if (chart) {
        for (const TDateListEntry& entry : list.entries) {
            if (!chart->DateOnChart(entry.DateTime)) continue;
            auto line = MakeCountLine(p, entry.Color.value_or(options.LineColor), entry.DateTime, 0);
            line->LabelType = ShowLabels ? 38 : 0;
            line->Width = entry.Thickness;
            line->Text = Utf8Prefix(entry.Label, kDateListLabelShown);
            set->Add(std::move(line));
        }
    }
    TempSet = std::move(set);
}

void RegisterDateFileTool() {
    RegisterLineToolMaker(TLineToolKind::kDateFile, [](TChartView& view, ILineToolServices& services) {
        return std::make_unique<TDateFileTool>(view, services);
    });
}

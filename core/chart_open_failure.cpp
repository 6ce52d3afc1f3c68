// chart_open_failure.cpp — see chart_open_failure.h.
#include "core/chart_open_failure.h"

#include "common/item_name.h"
#include "core/bar_reader.h"
#include "core/chart_rec.h"

#include <exception>

// Picks the most specific words it can, in order: the reader's own problem text, the file the
// reader could not open, then the path built from the chart record. An exception while reading the
// record leaves the name empty.
std::string ChartOpenFailureText(int32_t chart_no, const std::filesystem::path& db_folder) {
    if (std::string problem = MarketOpenProblem(); !problem.empty()) return problem;
    std::string file = UnopenedMarketFile();
    if (file.empty()) {
        try {
            const TChartRec rec = TChartRec::CreateByKey(db_folder, chart_no);
            if (!rec.Dir.empty()) file = (std::filesystem::path(rec.Dir) / ShownItemName(rec.File)).string();
        } catch (const std::exception&) {
            // no record: no file to name
        }
    }
    return CannotOpenFileText(file);
}

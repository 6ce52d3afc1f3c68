// report_engine.h — the time projection report built from the primary pivots
// before the marker and the ratio and count sets of its type: the projection
// range, the target rows of every set row and column, and the histogram.
//
// The engine reads set files through IReportSets, which the program binds to
// the sets folder and QV.INI [Sets] and tests bind to tables in memory. A set
// file that cannot be opened ("Cannot open file " + path), or a weight,
// distribution or count cell that is not an integer ("Cell does not contain
// integer value"), ends the build with an exception carrying the message the
// user sees, and the report keeps nothing of that build.
#pragma once
#include "tools/report_histogram.h"
#include "tools/report_rows.h"
#include "tools/report_sets.h"
#include "tools/string_table.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Report types, as stored in HISTGRMS.cds and QV.INI [Sets] LastReport.
inline constexpr int kReportDTP = 0;
inline constexpr int kReportFTB = 1;
inline constexpr int kReportCTP = 2;
inline constexpr int kReportCPP = 3;

// "Dynamic time projection", "Fib time blitz", "Custom time projection",
// "Custom price projection"; empty for any other value.
std::string ReportTypeName(int type);

// Where the report's set files come from.
class IReportSets {
public:
    virtual ~IReportSets() = default;
    // The last-used file of a set kind, a full path.
    virtual std::string LastSetFile(TSetKind kind) = 0;
    // The table of a set file; raises "Cannot open file " + path when it
    // cannot be read. The reference stays valid until the next Load.
    virtual const TStringTable& Load(const std::string& path) = 0;
    // QvDesk.Ini [CT2Ratios] UseInternal reads "TRUE" in any case.
    virtual bool Ct2UseInternal() = 0;
};

// One custom time value of the custom time projection: the bars the user's
// tool picked, its kind code (6 CT2, 7 CT3, 8 CTC, 9 CTT) and its set file.
struct TCustomTimeValue {
    int FirstBar = 0;
    int SecondBar = 0;
    int OriginBar = 0;
    int KindCode = 6;
    std::string SetFile;
};

// The projection range: start bar, end bar and their dates.
struct TProjectionRange {
    int StartBar = 0;
    int EndBar = 0;
    double Begin = 0;
    double End = 0;
};
// Start bar = marker + start; end bar = start bar + length, at most the last
// future bar; the dates are those of the (clamped) bars.
TProjectionRange ComputeProjectionRange(const TReportChart& chart, int marker_bar, int start, int length);

// What one build is asked for.
struct TReportRequest {
    int Type = kReportDTP;
    int MarkerBar = 0;
    int Start = 0;       // "Start projection N bars past the marker"
    int Length = 66;     // "Length of projection range in bars"
    int Threshold = 0;   // "Show scores above"
    // Kind flags: TCR columns 3..11, TD and CD columns 3..14. DTP and FTB
    // builds set them all on.
    std::array<bool, 9> TcrFlags{};
    std::array<bool, 12> TdFlags{};
    std::array<bool, 12> CdFlags{};
    std::vector<TCustomTimeValue> Custom;
    bool Ascending = true;
    TReportRequest() {
        TcrFlags.fill(true);
        TdFlags.fill(true);
        CdFlags.fill(true);
    }
};

class TReportEngine {
public:
    // Builds rows and histogram; false when no target lies in the range (the
    // rows and histogram are then empty). `on_set_read` is called once per
    // set file read (the progress window steps with it).
    bool Build(const TReportChart& chart, TReportRequest& request, IReportSets& sets,
               const std::function<void()>& on_set_read = {});
    // Applies a new threshold to the histogram of the last build without
    // reading the sets again.
    const std::vector<TReportRow>& Rows() const { return rows_; }
    const TReportHistogram& Histogram() const { return histogram_; }
    const TProjectionRange& Range() const { return range_; }
    // The number of set files the request reads (for the progress window).
    static int SetFilesToRead(const TReportChart& chart, const TReportRequest& request);

private:
    std::vector<TReportRow> rows_;
    TReportHistogram histogram_;
    TProjectionRange range_;
};

// histogram_analysis.cpp — see histogram_analysis.h.
#include "studies/histogram_analysis.h"

#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "chart/line_xml.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/log.h"
#include "core/qv_state.h"
#include "core/qv_table.h"
#include "core/xml_attr.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace histogram_analysis {

// The catch blocks of this unit report here and do not throw again, so a failed table or grid read
// ends with whatever was gathered before it. The method name in where leads the entry, as in
// "Exception THistogramAnalysis.Paint: ...".
void LogException(const char* where, const std::exception& e) {
    Log().LogDebug(std::string("Exception ") + where + ": " + e.what());
}

// The numbers of a text and the letters after them.
struct TDateParts {
    std::vector<int> numbers;
    // Letters from anywhere in the text, run together in upper case: "2 Mar 2020 1:00 pm" gives
    // "MARPM", which ReadGridDigits refuses because it accepts only "AM", "PM" or nothing.
    std::string suffix;
};

// Any character that is neither digit nor letter just separates: "3/2/2020 1:05 PM" gives 3, 2,
// 2020, 1, 5 and "PM".
TDateParts SplitNumbers(const std::string& text) {
    TDateParts parts;
    size_t i = 0;
    while (i < text.size()) {
        // The character functions need a value in the range of unsigned char; a plain char may be
        // negative for bytes above 127.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            int v = 0;
            size_t digits = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // A run of more than six digits empties the whole result, which callers see as too
                // few numbers. It also keeps v at 999999 or less, so the int cannot overflow.
                if (++digits > 6) return {};
                v = v * 10 + (text[i++] - '0');
            }
            parts.numbers.push_back(v);
        } else if (std::isalpha(c)) {
            parts.suffix += static_cast<char>(std::toupper(c));
            ++i;
        } else {
            ++i;
        }
    }
    return parts;
}

}  // namespace histogram_analysis

namespace {

// Takes three date numbers and up to three time numbers, in that order. The output date is written
// only on success, so a refused text leaves it as it was.
bool ReadGridDigits(const std::string& text, double& date) {
    using histogram_analysis::SplitNumbers;
    const histogram_analysis::TDateParts p = SplitNumbers(text);
    if (p.numbers.size() < 3 || p.numbers.size() > 6) return false;
    if (!p.suffix.empty() && p.suffix != "AM" && p.suffix != "PM") return false;
    int y = 0, m = 0, d = 0;
    // A first number above 31 can be neither day nor month, so it must be the year. A text such as
    // "20-3-2" does not qualify and follows the user's order below.
    if (p.numbers[0] > 31) {  // year first
        y = p.numbers[0];
        m = p.numbers[1];
        d = p.numbers[2];
    } else {
        // The order of day, month and year in the user's short date format.
        std::string order;
        // Keeps the first occurrence of each letter: "dd.MM.yyyy" becomes "dmy" and "M/d/yyyy"
        // becomes "mdy". A format lacking one of the three falls back to "mdy", so the loop below
        // can index three letters.
        for (char c : CurrentDateLocale().ShortDateFormat) {
            const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
        }
        if (order.size() != 3) order = "mdy";
        for (size_t k = 0; k < 3; ++k) {
            const int v = p.numbers[k];
            if (order[k] == 'd') d = v;
            else if (order[k] == 'm') m = v;
            else y = v;
        }
    }
    if (y < 100) y = civil::YearOfTwoDigits(y);
    // Checked before the day number is computed, and after the year has been completed, since 29
    // February depends on the year.
    if (!civil::IsValidDate(y, m, d)) return false;
    // Missing time parts count as zero, so a date alone means midnight.
    int h = p.numbers.size() > 3 ? p.numbers[3] : 0;
    const int n = p.numbers.size() > 4 ? p.numbers[4] : 0;
    const int s = p.numbers.size() > 5 ? p.numbers[5] : 0;
    // Twelve-hour clock: 1 PM becomes 13, 12 PM stays 12 and 12 AM becomes 0. An hour already
    // above 12 with "PM" is left alone.
    if (p.suffix == "PM" && h < 12) h += 12;
    if (p.suffix == "AM" && h == 12) h = 0;
    if (h > 23 || n > 59 || s > 59) return false;
    date = static_cast<double>(civil::SerialFromYmd(y, m, d)) + civil::SerialTime(h, n, s);
    return true;
}

}  // namespace

// Digits are tried first so that numeric dates follow the user's day and month order; only what
// that reading refuses goes to the general parser.
bool ReadGridDateTime(const std::string& text, double& date) {
    if (ReadGridDigits(text, date)) return true;
    // A short date that names the month (the plain locale's "2 Mar 2020"),
    // read as every date text the program wrote is read.
    try {
        date = ParseDateTimeText(text);
        return true;
    } catch (const std::invalid_argument&) {
        // Only std::invalid_argument turns into false; another exception passes to the caller,
        // where CreateFromDataGrid catches and logs it.
        return false;
    }
}

// ---- THistogramVector ----

THistogramVector THistogramVector::CreateFromDatabase(const std::filesystem::path& db_folder, int32_t number) {
    // Declared outside the try block, so rows added before an exception are still returned.
    THistogramVector v;
    try {
        TTableDb db(db_folder, {"HSTSCORS"});
        const TTableRef& t = db.Table("HSTSCORS");
        // The aliases give the columns fixed names for the reads below, whatever t.Col returns.
        // The histogram number is bound as a parameter, not put into the text.
        TStatement q = db.Prepare(t, "SELECT " + t.Col("Date") + " AS Date, " + t.Col("Score") + " AS Score FROM " +
                                         t.Q() + " WHERE " + t.Col("HistogramNumber") + " = ?1 ORDER BY rowid");
        q.Bind(1, number);
        while (q.Step()) v.Add({q.Float("Date"), static_cast<int32_t>(q.Int("Score"))});
    } catch (const std::exception& e) {
        histogram_analysis::LogException("THistogramVector.CreateFromDatabase", e);
    }
    return v;
}

THistogramVector THistogramVector::CreateFromDataGrid(const THistogramGrid& grid) {
    THistogramVector v;
    try {
        // Row 0 is the header. Reading stops at the first short row or unreadable date, so later
        // rows are ignored even if they hold valid dates.
        for (size_t row = 1; row < grid.size(); ++row) {
            const std::vector<std::string>& cells = grid[row];
            double date = 0;
            // A cell that is no date ends the scores.
            if (cells.size() < 3 || !ReadGridDateTime(cells[1], date)) break;
            // std::stol throws when the cell does not start with a number; the catch below then
            // logs it and the scores read so far are kept.
            v.Add({date, static_cast<int32_t>(std::stol(cells[2]))});
        }
    } catch (const std::exception& e) {
        histogram_analysis::LogException("THistogramVector.CreateFromDataGrid", e);
    }
    return v;
}

int32_t THistogramVector::MaxValue() const {
    // Starting from the first entry rather than 0 keeps an all-negative vector right: -5 and -2
    // give -2.
    int32_t max = entries_.empty() ? 0 : entries_.front().Score;
    for (const TBarDateAndScore& e : entries_) max = std::max(max, e.Score);
    return max;
}

std::string HistogramReportTypeCode(int report_type) {
    switch (report_type) {
        case 0: return "DTP";
        case 1: return "FTB";
        case 2: return "CTP";
        default: return {};
    }
}

// ---- THistogramAnalysis ----

THistogramAnalysis::THistogramAnalysis(TChartView* view, TTimeStudyPaneLink* pane, int report_type, int32_t number)
    : TTITimeStudyAnalysis(view, pane), number_(number), report_type_(static_cast<uint8_t>(report_type)) {
    properties_caption_.clear();
    details_caption_.clear();
    // The title stays the bare code until SetHistogramName adds a name, which the factories for
    // computed scores do not do.
    title_ = HistogramReportTypeCode(report_type_);
}

THistogramAnalysis::THistogramAnalysis(TChartView* view, TTimeStudyPaneLink* pane,
                                       const std::filesystem::path& db_folder, int32_t number)
    : THistogramAnalysis(view, pane, 0, number) {
    try {
        std::string name;
        int type = 0;
        // The result is not needed: without a row, name stays empty and type stays 0, so the title
        // becomes "DTP : " and the histogram has that type.
        GetNameAndReportType(db_folder, number, name, type);
        // Must come before SetHistogramName, which builds the title from report_type_.
        report_type_ = static_cast<uint8_t>(type);
        SetHistogramName(name);
        vector_ = THistogramVector::CreateFromDatabase(db_folder, number);
    } catch (const std::exception& e) {
        histogram_analysis::LogException("THistogramAnalysis.Create", e);
    }
}

std::unique_ptr<THistogramAnalysis> THistogramAnalysis::CreateFromScores(TChartView* view, TTimeStudyPaneLink* pane,
                                                                         THistogramVector scores, int report_type,
                                                                         int32_t number) {
    // The constructor is private, so std::make_unique cannot reach it and new is used here.
    std::unique_ptr<THistogramAnalysis> a(new THistogramAnalysis(view, pane, report_type, number));
    a->vector_ = std::move(scores);
    return a;
}

std::unique_ptr<THistogramAnalysis> THistogramAnalysis::CreateFromDataGrid(TChartView* view, TTimeStudyPaneLink* pane,
                                                                           const THistogramGrid& grid,
                                                                           int report_type, int32_t number) {
    return CreateFromScores(view, pane, THistogramVector::CreateFromDataGrid(grid), report_type, number);
}

std::unique_ptr<THistogramAnalysis> THistogramAnalysis::CreateForXml(TChartView* view, const pugi::xml_node& element,
                                                                     TTimeStudyPaneLink* pane,
                                                                     const std::filesystem::path& db_folder) {
    // Read ahead of construction because the constructor needs the number to look up name, type
    // and scores. The default of -1 makes IsValid answer false.
    const int32_t number = ReadXmlInt(element, "histogramNumber", -1);
    auto a = std::make_unique<THistogramAnalysis>(view, pane, db_folder, number);
    // The qualified call goes straight to TQvAnalysis and so passes over this class's own
    // override; number_ was already set by the constructor.
    a->TQvAnalysis::ReadElementAttributes(element);
    return a;
}

// Only the number is stored here. Name, type and scores are looked up in the tables again when
// CreateForXml rebuilds the analysis.
void THistogramAnalysis::WriteElementAttributes(pugi::xml_node element) {
    TTITimeStudyAnalysis::WriteElementAttributes(element);
    element.append_attribute("histogramNumber") = number_;
}

// Changes the number alone; scores and title already loaded stay as they are.
void THistogramAnalysis::ReadElementAttributes(const pugi::xml_node& element) {
    TTITimeStudyAnalysis::ReadElementAttributes(element);
    number_ = ReadXmlInt(element, "histogramNumber", -1);
}

// The index range is ignored: the maximum is taken over all scores, also those outside the visible
// bars. The minimum is 0 because each line starts there.
void THistogramAnalysis::GetIndicatorValueRange(int, int, float& min, float& max) {
    min = 0;
    max = static_cast<float>(vector_.MaxValue());
}

void THistogramAnalysis::Paint(TAnalysisCanvas& canvas) {
    try {
        DrawTitle(canvas, title_);
        TChartView* view = View();
        TChart* chart = GetChart();
        // Scores fall between the bars of a daily chart counted in bars.
        const bool hidden = view && chart && view->GetState().CountsBars() && chart->GetIntervalCode() == 'D';
        if (view && Pane() && !hidden) {
            TAnalysisPenScope keep(canvas);
            canvas.SetPenColor(kBgrFuchsia);
            const TGraphScale& scale = Pane()->Scale();
            for (const TBarDateAndScore& e : vector_.Entries()) {
                const double x = view->DateToXValue(e.Date);
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                // A score the scale cannot place is skipped on its own; without this inner block
                // the outer catch would end the painting at that score.
                try {
                    // Both ends share the same x value, which makes the line vertical, from 0 up
                    // to the score.
                    scale.PointToPixel(x, 0, x0, y0);
                    scale.PointToPixel(x, e.Score, x1, y1);
                } catch (const std::exception&) {
                    continue;
                }
                canvas.MoveTo(x0, y0);
                canvas.LineTo(x1, y1);
            }
        }
        // Drawn a second time so that the title lies over lines that cross it.
        DrawTitle(canvas, title_);
    } catch (const std::exception& e) {
        histogram_analysis::LogException("THistogramAnalysis.Paint", e);
    }
}

void THistogramAnalysis::SetHistogramName(const std::string& name) {
    title_ = HistogramReportTypeCode(report_type_) + " : " + name;
}

void THistogramAnalysis::UpdateScores(THistogramVector scores, int32_t number) {
    vector_ = std::move(scores);
    if (number != -1) number_ = number;
    // The analysis may have no pane, in which case there is nothing to redraw.
    if (Pane()) Pane()->Invalidate();
}

void THistogramAnalysis::UpdateFromDataGrid(const THistogramGrid& grid, int32_t number) {
    try {
        // The old scores are replaced even when the grid yields none, because CreateFromDataGrid
        // handles its own exceptions and returns what it could read.
        UpdateScores(THistogramVector::CreateFromDataGrid(grid), number);
    } catch (const std::exception& e) {
        histogram_analysis::LogException("THistogramAnalysis.UpdateFromDataGrid", e);
    }
}

// Without a matching row both outputs keep the caller's values, which the constructor relies on
// for its defaults.
bool THistogramAnalysis::GetNameAndReportType(const std::filesystem::path& db_folder, int32_t number,
                                              std::string& name, int& report_type) {
    try {
        TTableDb db(db_folder, {"HISTGRMS"});
        const TTableRef& t = db.Table("HISTGRMS");
        // Should several rows carry the same number, the one with the lowest rowid wins.
        TStatement q = db.Prepare(t, "SELECT " + t.Col("Name") + " AS Name, " + t.Col("ReportType") +
                                         " AS ReportType FROM " + t.Q() + " WHERE " + t.Col("HistogramNumber") +
                                         " = ?1 ORDER BY rowid LIMIT 1");
        q.Bind(1, number);
        if (!q.Step()) {
            Log().LogDebug("No histogram data for " + std::to_string(number));
            return false;
        }
        report_type = static_cast<int>(q.Int("ReportType"));
        name = q.Text("Name");
        return true;
    } catch (const std::exception& e) {
        histogram_analysis::LogException("THistogramAnalysis.GetNameAndReportType", e);
        return false;
    }
}

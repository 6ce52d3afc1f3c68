// rhythm_zone_reports.cpp — building, describing and painting the price and
// time rhythm-zone reports.
#include "swings/ui/rhythm_zone_reports.h"

#include "chart/chart_view.h"
#include "chart/ui/canvas.h"
#include "chart/ui/time_study_pane_manager.h"
#include "common/utf8_text.h"
#include "core/chart.h"
#include "core/qv_state.h"
#include "core/xml_attr.h"
#include "studies/ui/qt_analysis_canvas.h"
#include "swings/swings_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// ---- shared ----

std::unique_ptr<TPivotInfoList> MakeRhythmZonePivots(int selection, int first, int last, TSwingsManager& manager) {
    // Any value but 5 and 6 falls through to the full list, so an unexpected selection still gives
    // pivots. Only that full list is told the degree here; the two reference-swing lists get just
    // the index range and the manager.
    if (selection == 6) return TPivotInfoList::CreateInBullSwings(first, last, manager);
    if (selection == 5) return TPivotInfoList::CreateInBearSwings(first, last, manager);
    return TPivotInfoList::Create(first, last, manager, manager.PrimaryDegree);
}

std::string RhythmZoneSelectionText(int selection) {
    if (selection == 5) return "Bear";
    if (selection == 6) return "Bull";
    return "All";
}

namespace rz_reports {

// The dynamic_cast gives null when the pane's swings are absent or of another type. Both reports
// accept that null: they skip reading pivots and keep empty candidate lists.
TSwingsManager* ManagerOf(TChartView& view) { return dynamic_cast<TSwingsManager*>(view.Host().PaneSwings()); }

std::string ChartName(const TChart* chart) { return chart ? Utf8Prefix(chart->GetName(), 60) : std::string(); }

std::string SwingFile(TSwingsManager* manager) {
    std::string name;
    if (manager) manager->GetPrimaryName(name);
    return Utf8Prefix(name, 24);
}

std::string BarLongDate(const TChart* chart, int bar) { return chart ? chart->FormatBarLongDate(bar) : std::string(); }

// Items that may be none: the position of the list's LWR item counted off the count.
int CountFromLower(const TRZStatList* list) {
    // A missing list counts as 0. With 10 items and LWR at index 2 the result is 8; a negative
    // index is raised to 0, so the whole count comes back when LWR has no place in the list.
    if (!list) return 0;
    const int at = list->IndexOf(list->GetLower());
    return list->Count() - std::max(at, 0);
}

const TRZSwingStat* ItemByName(const TRZStatList& list, std::string name, bool& known) {
    // The name is a copy, so the caller's string stays as it was. The lambda takes unsigned char
    // because toupper is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    // A null result has two meanings, and this flag tells them apart: true with null means the
    // list lacks that item, false means the name itself is not one of the five. ValueText turns
    // the two into different texts.
    known = true;
    if (name == "MIN") return list.GetMin();
    if (name == "LWR") return list.GetLower();
    if (name == "MED") return list.GetMedian();
    if (name == "UPR") return list.GetUpper();
    if (name == "MAX") return list.GetMax();
    known = false;
    return nullptr;
}

// A primary pivot's date, its bar and (when asked) its type.
void ReadPivot(const TQvAnalysis& analysis, TSwingsManager& manager, int index, double& date, int& bar, char* type) {
    TPivotPoint p;
    // The pivot supplies only the date and type; the bar is looked up from the date through the
    // analysis, so it is an index in that analysis's chart.
    manager.GetPrimaryPivot(index, p);
    date = p.Date();
    bar = analysis.BarIndexOfDate(date);
    if (type) *type = p.Type;
}

// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4, where std::round would give 3 and 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Bytes run blue, green, red, as in the kBgr colours: 0x808000 is blue and green without red. Read
// as red-green-blue it would be olive.
constexpr int32_t kTeal = 0x808000, kPurple = 0x800080;

// The fields of the canvas a report's drawing changes, put back however it ends.
class TCanvasKeep {
public:
    // Must be constructed before the first change to the canvas, since it records the values it
    // finds. The pen is left to its own scope object, which is released after the destructor body
    // below has put back font, colours and brush.
    explicit TCanvasKeep(TAnalysisCanvas& c)
        : c_(c), pen_(c), font_(c.FontName()), size_(c.FontSize()), font_color_(c.FontColor()),
          brush_(c.BrushColor()), solid_(c.BrushSolid()) {}
    ~TCanvasKeep() {
        c_.SetFont(font_, size_);
        c_.SetFontColor(font_color_);
        c_.SetBrush(brush_, solid_);
    }
    // A copy would put the same canvas state back a second time, possibly over later changes, so
    // copying is ruled out.
    TCanvasKeep(const TCanvasKeep&) = delete;
    TCanvasKeep& operator=(const TCanvasKeep&) = delete;

private:
    TAnalysisCanvas& c_;
    TAnalysisPenScope pen_;
    std::string font_;
    int size_;
    int32_t font_color_;
    int32_t brush_;
    bool solid_;
};

}  // namespace rz_reports

// ---- TPRZReport ----

TPRZReport::TPRZReport(TChartView& view, TQVGraphBox* pane, int first_index, int project_from_index,
                       int discard_percent, bool retrace_by_percent, uint8_t alternate_method, uint8_t selection)
    : TQvAnalysis(&view), FirstIndex(first_index), ProjectFromIndex(project_from_index),
      DiscardPercent(discard_percent), RetraceByPercent(retrace_by_percent), AlternateMethod(alternate_method),
      Selection(selection), Pane(pane), Manager(rz_reports::ManagerOf(view)) {
    properties_caption_ = "PRZ Properties...";
    if (Manager) {
        // The pivot list has to exist before Build runs, because Build adds no candidates without
        // it. The base class and Manager are already initialised here, which ReadPivot needs to
        // turn the date into a bar.
        rz_reports::ReadPivot(*this, *Manager, ProjectFromIndex, ProjectFromDate, ProjectFromBar, &ProjectFromType);
        Pivots = MakeRhythmZonePivots(Selection, FirstIndex, ProjectFromIndex, *Manager);
    }
    Build();
}

void TPRZReport::Build() {
    // Both lists are created before the early return, so they are never null after construction.
    // Paint and the value texts dereference them without a check and rely on this.
    Retracements = std::make_unique<TRZStatList>(*View(), DiscardPercent);
    Alternates = std::make_unique<TRZStatList>(*View(), DiscardPercent);
    if (!Manager || !Pivots) return;
    const TPivotInfo p(ProjectFromIndex, *Manager, Manager->PrimaryDegree);
    AddPriceZoneCandidates(*View(), *Pivots, p, *Retracements, *Alternates);
    // The sort follows the same method as RetraceValue, so the order of the list and the prices
    // read from it agree. Sorting comes before Compute, and CountFromLower later depends on an
    // item's position in this order.
    if (RetraceByPercent) Retracements->SortByPercentTarget();
    else Retracements->SortByKey();
    // Method 2 orders by key and every other value by percent target, the same split that
    // AlternateValue makes. Change the two together.
    if (AlternateMethod == 2) Alternates->SortByKey();
    else Alternates->SortByPercentTarget();
    Retracements->Compute();
    Alternates->Compute();
}

float TPRZReport::RetraceValue(const TRZSwingStat& s) const {
    // The cast is unchecked: it is valid only for items of this report's own lists, which
    // AddPriceZoneCandidates fills. An item of a time report must not be passed in.
    const auto& p = static_cast<const TPRZSwingStat&>(s);
    return RetraceByPercent ? p.PercentTarget : p.RangeTarget;
}

float TPRZReport::AlternateValue(const TRZSwingStat& s) const {
    const auto& p = static_cast<const TPRZSwingStat&>(s);
    return AlternateMethod == 2 ? p.RangeTarget : p.PercentTarget;
}

std::string TPRZReport::ValueText(const TRZStatList& list, bool percent, const std::string& name) const {
    bool known = false;
    const TRZSwingStat* s = rz_reports::ItemByName(list, name, known);
    if (!known) return PriceText(0);
    if (!s) return std::string();
    const auto& p = static_cast<const TPRZSwingStat&>(*s);
    return PriceText(percent ? p.PercentTarget : p.RangeTarget);
}

std::string TPRZReport::RetraceValueText(const std::string& name) const {
    return ValueText(*Retracements, RetraceByPercent, name);
}

std::string TPRZReport::AlternateValueText(const std::string& name) const {
    return ValueText(*Alternates, AlternateMethod != 2, name);
}

int TPRZReport::RetraceCount() const { return rz_reports::CountFromLower(Retracements.get()); }
int TPRZReport::AlternateCount() const { return rz_reports::CountFromLower(Alternates.get()); }
std::string TPRZReport::ChartNameText() const { return rz_reports::ChartName(GetChart()); }
std::string TPRZReport::SwingFileText() const { return rz_reports::SwingFile(Manager); }
std::string TPRZReport::ProjectFromDateText() const { return rz_reports::BarLongDate(GetChart(), ProjectFromBar); }
std::string TPRZReport::OverlapTopText() const { return PriceText(OverlapTop); }
std::string TPRZReport::OverlapBottomText() const { return PriceText(OverlapBottom); }

// Rows and columns of the pane drawn in: on a printed page its rectangle
// there, not the chart pane's rows on screen.
int TPRZReport::PriceRow(double price) const { return Pane ? Pane->PriceToPixel(price) : View()->PriceToY(price); }

// Without a pane all four edges are 0, while PriceRow still answers from the chart view, so a
// useful drawing needs a pane.
int TPRZReport::GetAreaLeft() const { return Pane ? Pane->GetDrawLeft() : 0; }
int TPRZReport::GetAreaTop() const { return Pane ? Pane->GetDrawTop() : 0; }
int TPRZReport::GetAreaRight() const { return Pane ? Pane->GetDrawLeft() + Pane->GetDrawWidth() : 0; }
int TPRZReport::GetAreaBottom() const { return Pane ? Pane->GetDrawTop() + Pane->GetDrawHeight() : 0; }

void TPRZReport::Paint(TCanvas& canvas, TQVGraphBox& column) {
    // Has to be set before the drawing call, because the area edges and PriceRow read Pane. It
    // stays on this column afterwards, until another paint replaces it.
    Pane = &column;
    TQtAnalysisCanvas c(canvas);
    Paint(c);
}

void TPRZReport::Paint(TAnalysisCanvas& canvas) {
    using namespace rz_reports;
    // This flag also drives HasDetails. It is cleared first and set once the retracement list has
    // LWR, MED and UPR, so a report whose alternates are missing still offers its details although
    // nothing is drawn.
    has_properties_ = false;
    const TRZStatList& ret = *Retracements;
    const TRZStatList& alt = *Alternates;
    if (!ret.GetUpper() || !ret.GetMedian() || !ret.GetLower()) return;
    has_properties_ = true;

    // A twentieth of an inch in whole pixels, for example 96 / 20 = 4. The figure then reaches
    // from mid - 8 to mid + 8, and it keeps its physical size on a printer.
    const int a = canvas.PixelsPerInchX() / 20;
    const int mid = (GetAreaLeft() + GetAreaRight()) / 2;
    // Placed ahead of the colour changes and the next early return, so the canvas is restored on
    // that path too.
    TCanvasKeep keep(canvas);
    canvas.SetFontColor(kBgrNavy);
    canvas.SetBrush(kBgrSilver, true);
    if (!alt.GetUpper() || !alt.GetMedian() || !alt.GetLower()) return;
    const float ret_lwr = RetraceValue(*ret.GetLower()), ret_upr = RetraceValue(*ret.GetUpper());
    const float alt_lwr = AlternateValue(*alt.GetLower()), alt_upr = AlternateValue(*alt.GetUpper());
    // Two ranges overlap unless one lies wholly beyond the other, so ranges that only touch count
    // as overlapping. Retracements 100 to 110 with alternates 105 to 120 give top 110, the lower
    // of the upper ends, and bottom 105, the higher of the lower ends. Without overlap the two
    // fields are left as they were.
    if (!(alt_lwr > ret_upr) && !(alt_upr < ret_lwr)) {
        OverlapTop = alt_upr < ret_upr ? alt_upr : ret_upr;
        OverlapBottom = std::max(ret_lwr, alt_lwr);
        canvas.SetPen(kBgrSilver, kAnalysisPenSolid, 1);
        canvas.SetBrush(kBgrSilver, true);
        // The higher price comes first because rows grow downward. The extra pixel keeps some
        // height when both prices fall on the same row.
        canvas.Rectangle(mid - a, PriceRow(OverlapTop), mid + a, PriceRow(OverlapBottom) + 1);
    }
    // Drawn after the shading so the lines lie on top of it. Here teal on the left is the
    // retracements and purple on the right the alternates; the time report uses these two colours
    // the other way round.
    canvas.SetPen(kTeal, kAnalysisPenSolid, 2);
    canvas.MoveTo(mid - a, PriceRow(ret_lwr));
    canvas.LineTo(mid - a, PriceRow(ret_upr));
    const int ret_med = PriceRow(RetraceValue(*ret.GetMedian()));
    // The median tick points outward, away from the shaded middle; the alternates' tick mirrors it
    // on the right.
    canvas.MoveTo(mid - 2 * a, ret_med);
    canvas.LineTo(mid - a, ret_med);
    canvas.SetPen(kPurple, kAnalysisPenSolid, 2);
    canvas.MoveTo(mid + a, PriceRow(alt_lwr));
    canvas.LineTo(mid + a, PriceRow(alt_upr));
    const int alt_med = PriceRow(AlternateValue(*alt.GetMedian()));
    canvas.MoveTo(mid + 2 * a, alt_med);
    canvas.LineTo(mid + a, alt_med);
}

// ---- TTRZReport ----

TTRZReport::TTRZReport(TChartView& view, TQvTimeStudyBox* pane) : TQvAnalysis(&view), Pane(pane) {
    // Common part of new and restored reports. It leaves the lists null and Computed false, so
    // whoever calls it must either build the lists or read the dates.
    properties_caption_.clear();
    details_caption_.clear();
    Manager = rz_reports::ManagerOf(view);
}

TTRZReport::TTRZReport(TChartView& view, TQvTimeStudyBox* pane, int first_index, int project_from_index,
                       int discard_percent, uint8_t selection)
    : TTRZReport(view, pane) {
    FirstIndex = first_index;
    ProjectFromIndex = project_from_index;
    DiscardPercent = discard_percent;
    Selection = selection;
    if (Manager) {
        rz_reports::ReadPivot(*this, *Manager, ProjectFromIndex, ProjectFromDate, ProjectFromBar, &ProjectFromType);
        // Alternates are measured from the pivot just before the project-from pivot, so its date
        // and bar are kept as well. Its type is not needed, hence the null.
        rz_reports::ReadPivot(*this, *Manager, ProjectFromIndex - 1, PreviousPivotDate, PreviousPivotBar, nullptr);
        Pivots = MakeRhythmZonePivots(Selection, FirstIndex, ProjectFromIndex, *Manager);
    }
    Build();
    // Computed tells Paint that the lists exist and may be dereferenced. It is set even when they
    // hold no candidates; Paint tests for the needed items itself.
    Computed = true;
    // The dates are those the pane paints; a report saved before its pane
    // was ever painted (a hidden tab) still writes them.
    ComputeDates();
}

std::unique_ptr<TTRZReport> TTRZReport::CreateFromXml(TChartView& view, TQvTimeStudyBox* pane,
                                                      const pugi::xml_node& element) {
    // The constructor is private, so std::make_unique cannot reach it and plain new is used, owned
    // at once by the unique_ptr.
    std::unique_ptr<TTRZReport> report(new TTRZReport(view, pane));
    report->ReadElementAttributes(element);
    report->Computed = false;
    return report;
}

void TTRZReport::Build() {
    Retracements = std::make_unique<TRZStatList>(*View(), DiscardPercent);
    Alternates = std::make_unique<TRZStatList>(*View(), DiscardPercent);
    // As in the price report, the lists are already created here, so an early return leaves them
    // empty and not null.
    if (!Manager || !Pivots || Pivots->Count() == 0) return;
    const TPivotInfo p(ProjectFromIndex, *Manager, Manager->PrimaryDegree);
    AddTimeZoneCandidates(*View(), *Pivots, p, *Retracements, *Alternates);
    Retracements->SortByKey();
    Alternates->SortByKey();
    Retracements->Compute();
    Alternates->Compute();
}

double TTRZReport::ProjectFrom(double date, int bar, int n) const {
    // Dates count in days, so calendar mode simply adds n. Otherwise the length is in bars: bar
    // 200 with n = 15 gives the date of bar 215. Both terms are whole, so the rounding does not
    // alter the sum. Without a chart the date is 0.
    if (View()->GetState().IsCalendarDays()) return date + n;
    const TChart* chart = GetChart();
    return chart ? chart->GetBar(rz_reports::RoundHalfEven(static_cast<double>(bar) + n)).Date : 0;
}

double TTRZReport::ProjectedDate(int n) const { return ProjectFrom(ProjectFromDate, ProjectFromBar, n); }
double TTRZReport::AlternateProjectedDate(int n) const {
    return ProjectFrom(PreviousPivotDate, PreviousPivotBar, n);
}

std::string TTRZReport::DateText(double date) const {
    const TChart* chart = GetChart();
    return chart ? chart->FormatLongDate(date) : std::string();
}

int TTRZReport::RetraceCount() const { return rz_reports::CountFromLower(Retracements.get()); }
int TTRZReport::AlternateCount() const { return rz_reports::CountFromLower(Alternates.get()); }
std::string TTRZReport::ChartNameText() const { return rz_reports::ChartName(GetChart()); }
std::string TTRZReport::SwingFileText() const { return rz_reports::SwingFile(Manager); }
std::string TTRZReport::ProjectFromDateText() const { return rz_reports::BarLongDate(GetChart(), ProjectFromBar); }
std::string TTRZReport::PreviousPivotDateText() const {
    return rz_reports::BarLongDate(GetChart(), PreviousPivotBar);
}

int TTRZReport::DateColumn(double date) const {
    const TChartView& view = *View();
    // With a pane the date goes to a bar, then to that bar's x value, then to the pane's own
    // pixel, which keeps a printed page independent of the screen. The view's column is only the
    // fallback.
    return Pane ? Pane->XToPixel(view.GetBarXValue(view.DateToBar(date))) : view.DateToX(date);
}

int TTRZReport::GetAreaLeft() const { return Pane ? Pane->GetDrawLeft() : 0; }
int TTRZReport::GetAreaTop() const { return Pane ? Pane->GetDrawTop() : 0; }
int TTRZReport::GetAreaRight() const { return Pane ? Pane->GetDrawLeft() + Pane->GetDrawWidth() : 0; }
int TTRZReport::GetAreaBottom() const { return Pane ? Pane->GetDrawTop() + Pane->GetDrawHeight() : 0; }

pugi::xml_node TTRZReport::WriteXml(pugi::xml_node parent) const {
    // Writing the element has the base refresh the alert part of the
    // settings; the report's own fields are not touched.
    return const_cast<TTRZReport*>(this)->WriteToXml(parent);
}

void TTRZReport::WriteElementAttributes(pugi::xml_node element) {
    TQvAnalysis::WriteElementAttributes(element);
    // Only the six dates are stored. The overlap is left out because Draw derives it again, and
    // the attribute names must stay equal to those in ReadElementAttributes.
    WriteXmlFloat(element, "retraceMin", RetraceMin);
    WriteXmlFloat(element, "retraceMax", RetraceMax);
    WriteXmlFloat(element, "retraceMedian", RetraceMedian);
    WriteXmlFloat(element, "alternateMin", AlternateMin);
    WriteXmlFloat(element, "alternateMax", AlternateMax);
    WriteXmlFloat(element, "alternateMedian", AlternateMedian);
}

void TTRZReport::ReadElementAttributes(const pugi::xml_node& element) {
    TQvAnalysis::ReadElementAttributes(element);
    // The defaults repeat the fields' initial values. If all six are absent, every date is 1, and
    // since Overlaps needs start before end, no overlap is shown.
    RetraceMin = ReadXmlFloat(element, "retraceMin", 1.0);
    RetraceMax = ReadXmlFloat(element, "retraceMax", 1.0);
    RetraceMedian = ReadXmlFloat(element, "retraceMedian", 1.0);
    AlternateMin = ReadXmlFloat(element, "alternateMin", 1.0);
    AlternateMax = ReadXmlFloat(element, "alternateMax", 1.0);
    AlternateMedian = ReadXmlFloat(element, "alternateMedian", 1.0);
}

void TTRZReport::Paint(TCanvas& canvas, TQvTimeStudyBox& pane) {
    Pane = &pane;
    TQtAnalysisCanvas c(canvas);
    Paint(c);
}

void TTRZReport::Paint(TAnalysisCanvas& canvas) {
    // Stays false for a restored report, which has no lists for a detail window to show.
    has_properties_ = false;
    if (Computed) {
        const TRZStatList& ret = *Retracements;
        const TRZStatList& alt = *Alternates;
        if (!ret.GetLower() || !ret.GetUpper() || !alt.GetLower() || !alt.GetUpper()) return;
        has_properties_ = true;
        // Repeated at each paint because the projection depends on the view's current calendar-day
        // state and on the chart's bars, both of which may have changed since construction.
        ComputeDates();
    }
    Draw(canvas);
}

bool TTRZReport::ComputeDates() {
    const TRZStatList* ret = Retracements.get();
    const TRZStatList* alt = Alternates.get();
    // The constructor calls this too, possibly with empty lists; then the six dates keep their
    // initial value of 1.
    if (!ret || !alt || !ret->GetLower() || !ret->GetUpper() || !alt->GetLower() || !alt->GetUpper()) return false;
    // Traced in bars: from pivot 200, retracement lengths 10 to 20 give 210 to 220; from the
    // previous pivot 190, alternate lengths 15 to 35 give 205 to 225. The overlap is then 210 to
    // 220.
    RetraceMin = ProjectedDate(ret->GetLower()->Duration());
    RetraceMax = ProjectedDate(ret->GetUpper()->Duration());
    AlternateMin = AlternateProjectedDate(alt->GetLower()->Duration());
    AlternateMax = AlternateProjectedDate(alt->GetUpper()->Duration());
    RetraceMedian = ProjectedDate(ret->GetMedian()->Duration());
    AlternateMedian = AlternateProjectedDate(alt->GetMedian()->Duration());
    OverlapEnd = RetraceMax >= AlternateMax ? AlternateMax : RetraceMax;
    OverlapStart = RetraceMin > AlternateMin ? RetraceMin : AlternateMin;
    return true;
}

void TTRZReport::Draw(TAnalysisCanvas& canvas) {
    using namespace rz_reports;
    // Worked out again because a restored report never passes through ComputeDates. The earlier
    // end and the later start are taken, so for ranges 210 to 220 and 225 to 240 the start is 225,
    // the end 220, and Overlaps is false.
    OverlapEnd = RetraceMax >= AlternateMax ? AlternateMax : RetraceMax;
    OverlapStart = RetraceMin > AlternateMin ? RetraceMin : AlternateMin;
    const int f = canvas.PixelsPerInchY() / 20;
    const int mid = (GetAreaTop() + GetAreaBottom()) / 2;
    const int y1 = mid - f, y2 = mid + f;
    const TChart* chart = GetChart();
    auto label = [chart](double date) { return chart ? chart->FormatDateLabel(date) : std::string(); };

    TCanvasKeep keep(canvas);
    canvas.SetFont("Tahoma", 7);
    canvas.SetBrush(kBgrWhite, false);
    int x = GetAreaLeft() + 7;
    // Each call moves x on by the width of its text, so the order of the calls is the order on the
    // line. The font must already be set, or the widths would not match what is drawn.
    auto text = [&](int32_t color, const std::string& s) {
        canvas.SetFontColor(color);
        canvas.TextOut(x, GetAreaTop(), s);
        x += canvas.TextWidth(s);
    };
    text(kBgrBlack, "TRZ  ");
    text(kPurple, label(RetraceMin) + "--" + label(RetraceMax));
    if (Overlaps()) text(kBgrBlack, "  " + label(OverlapStart) + "--" + label(OverlapEnd));
    text(kTeal, "  " + label(AlternateMin) + "--" + label(AlternateMax));

    // Overlaps is strict, so ranges that share just one date are not shaded, unlike touching
    // ranges in the price report. The shading precedes the lines, which form its upper and lower
    // edges.
    if (Overlaps()) {
        canvas.SetPen(kBgrSilver, kAnalysisPenSolid, 1);
        canvas.SetBrush(kBgrSilver, true);
        canvas.Rectangle(DateColumn(OverlapStart), y1, DateColumn(OverlapEnd), y2);
    }
    // Retracements run along the upper line with the median tick pointing up, alternates along the
    // lower one with the tick pointing down, in the colours of their dates in the text above.
    canvas.SetPen(kPurple, kAnalysisPenSolid, 2);
    canvas.MoveTo(DateColumn(RetraceMin), y1);
    canvas.LineTo(DateColumn(RetraceMax), y1);
    canvas.MoveTo(DateColumn(RetraceMedian), y1);
    canvas.LineTo(DateColumn(RetraceMedian), y1 - f);
    canvas.SetPen(kTeal, kAnalysisPenSolid, 2);
    canvas.MoveTo(DateColumn(AlternateMin), y2);
    canvas.LineTo(DateColumn(AlternateMax), y2);
    canvas.MoveTo(DateColumn(AlternateMedian), y2);
    canvas.LineTo(DateColumn(AlternateMedian), y2 + f);
}

// ---- registration ----

void RegisterRhythmZoneReports() {
    // Makes repeated calls harmless: the maker is registered once under the tag that the report's
    // Tag also returns.
    if (HasTimeStudyAnalysisMaker("trz")) return;
    RegisterTimeStudyAnalysisMaker(
        "trz", [](const std::string&, const pugi::xml_node& element, TChartView& view, TQvTimeStudyBox& pane) {
            // The report keeps only a raw pointer to the pane, which it does not own; each paint
            // through the pane sets it anew.
            return std::unique_ptr<TTimeStudyAnalysis>(TTRZReport::CreateFromXml(view, &pane, element));
        });
}

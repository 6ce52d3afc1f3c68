// monotonic_atr_analysis.cpp — see monotonic_atr_analysis.h.
#include "studies/monotonic_atr_analysis.h"

#include "common/number_text.h"

#include "chart/chart_view.h"
#include "chart/line_xml.h"
#include "core/chart.h"
#include "core/iso_date_time.h"
#include "core/price_array.h"
#include "core/xml_attr.h"
#include "studies/indicator_series.h"

#include <cstdio>
#include <stdexcept>

namespace monotonic_atr {

// The maker lives in a function-local static, built at the first call, so it can be installed at
// any point of start-up without depending on the order in which other statics are built. It is
// empty until then.
TMonotonicATRFormMaker& FormMaker() {
    static TMonotonicATRFormMaker maker;
    return maker;
}

}  // namespace monotonic_atr

double MonotonicATRTimeFromText(const std::string& text) {
    double date = 0;
    // An empty text leaves here with the initial 0. The ISO form is tried first because it is what
    // WriteElementAttributes writes.
    if (text.empty() || ParseIsoDateTime(text, date)) return date;
    try {
        return ParseDateTimeText(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

// Replaces any maker installed before; an empty one makes CreateAlertForm answer null again.
void SetMonotonicATRFormMaker(TMonotonicATRFormMaker maker) { monotonic_atr::FormMaker() = std::move(maker); }

TTIMonotonicATRAnalysis::TTIMonotonicATRAnalysis(TChartView* view, const TMonotonicATRSettings& settings,
                                                 const TAlertParameters& alert_settings, bool alert_test_suspended)
    : TTIMainWindowAnalysis(view) {
    properties_caption_.clear();
    details_caption_.clear();
    AlertSettings = alert_settings;
    // The settings are applied and the stop computed before CreateAlert below, so the new alert
    // finds a finished analysis. The test suspension is likewise set before the alert exists.
    SetParameters(settings);
    if (alert_test_suspended) SuspendAlertTest();
    CreateAlert();
    if (IIndicatorAlert* alert = Alert()) {
        if (AlertSettings.Active)
            alert->Rearm();
        else
            alert->SetTriggered(AlertSettings.TriggerTime);
        alert->RefreshFromAnalysis();
    }
}

TTIMonotonicATRAnalysis::~TTIMonotonicATRAnalysis() {
    RemoveAlertQuietly();
    // The handler is moved into a local first, so it runs from there even if it touches the
    // member. Members are still alive during the call, but the reference it receives must not be
    // kept afterwards.
    if (std::function<void(TQvAnalysis&)> told = std::move(on_destroyed_)) told(*this);
}

std::unique_ptr<TTIMonotonicATRAnalysis> TTIMonotonicATRAnalysis::CreateForXml(TChartView* view,
                                                                             const pugi::xml_node& element) {
    // Everything is read before construction because the constructor computes and registers the
    // alert at once.
    return std::make_unique<TTIMonotonicATRAnalysis>(view, ReadSettings(element), ReadAlertSettings(element), false);
}

TMonotonicATRSettings TTIMonotonicATRAnalysis::ReadSettings(const pugi::xml_node& element) {
    TMonotonicATRSettings s;
    s.Length = ReadXmlInt(element, "length", s.Length);
    s.Factor = ReadXmlFloat(element, "factor", s.Factor);
    s.StartBar = MonotonicATRTimeFromText(ReadXmlString(element, "startBar", ""));
    s.IsBull = ReadXmlBool(element, "isBull", s.IsBull);
    return s;
}

void TTIMonotonicATRAnalysis::SetParameters(const TMonotonicATRSettings& settings) {
    settings_ = settings;
    // Refresh comes before the alert is told, so the alert sees the stop that belongs to the new
    // settings.
    Refresh();
    if (IIndicatorAlert* alert = Alert()) alert->RefreshFromAnalysis();
}

void TTIMonotonicATRAnalysis::Recompute() {
    series_ = NewSeries(bar_count_);
    // Cleared before the early return below, or a stop from an earlier run would still count as
    // valid. With Length 10, 9 bars leave quietly and 10 go on.
    valid_ = false;
    // A stop longer than the chart is simply not drawn.
    if (bar_count_ < settings_.Length) return;
    TChart* chart = GetChart();
    if (chart && series_)
        valid_ = ComputeMonotonicATRSeries(*chart, *series_, bar_count_, settings_.StartBar, settings_.IsBull,
                                           settings_.Length, settings_.Factor);
    // A start so late that no bar holds a stop counts as a failure and is reported, unlike the
    // short chart above.
    if (valid_ && series_->FirstValid() > bar_count_) valid_ = false;
    if (!valid_) ReportConstructionFailure();
}

bool TTIMonotonicATRAnalysis::AlertTriggered() const {
    if (!valid_ || !series_ || series_->Count() < 3) return false;
    TChart* chart = GetChart();
    // With 100 bars this is bar 99, whose stop is held against the low or high of bar 100.
    const int bar = bar_count_ - 1;
    // A bar before the stop's start holds no stop: 0 there would read as
    // reached by every bear stop.
    if (!chart || bar < series_->FirstValid() || bar > series_->Count()) return false;
    const double stop = series_->ValueAtBar(bar);
    const TBar& last = chart->GetLastBar();
    // Touching is enough: a bull stop of 50.0 triggers on a low of 50.0 or 49.8, but not on 50.1.
    // A bear stop mirrors this with the high.
    return settings_.IsBull ? stop >= last.Low : stop <= last.High;
}

QWidget* TTIMonotonicATRAnalysis::CreateAlertForm(QWidget* owner) {
    const TMonotonicATRFormMaker& make = monotonic_atr::FormMaker();
    return make ? make(*this, owner) : nullptr;
}

std::string TTIMonotonicATRAnalysis::GetAlertFormulaText() const {
    const bool bull = settings_.IsBull;
    const char* word = bull ? "low" : "high";
    // The shared piece starts with "=" and completes "<" or ">". A bear stop with factor 1.5 and
    // length 10 gives "high >= Prev high + 1.50 * ATR(10)".
    return std::string(word) + (bull ? " <" : " >") + "= Prev " + word + (bull ? " - " : " + ") +
           numtext::Fixed(settings_.Factor, 2) + " * ATR(" + std::to_string(settings_.Length) + ")";
}

void TTIMonotonicATRAnalysis::Paint(TAnalysisCanvas& canvas) {
    TChartView* view = View();
    if (!valid_ || !series_ || !view) return;
    DrawSeriesLine(canvas, *series_, 0, kBgrFuchsia, kAnalysisPenSolid, 1);
    int first = 0, last = 0;
    GetDrawRange(*series_, first, last);
    if (first > last) return;
    // Takes the newest stop even when the chart is scrolled back, while x below comes from the
    // last drawn bar.
    const double v = series_->GetValue(series_->Count());
    const int x = view->TimeToX(view->GetBarXValue(last));
    const int y = view->PriceToY(v);
    TAnalysisPenScope keep_pen(canvas);
    const int32_t font_color = canvas.FontColor();
    canvas.SetPenColor(kBgrFuchsia);
    canvas.SetFontColor(kBgrFuchsia);
    const std::string text = PriceText(v);
    const int h = canvas.TextHeight(text);
    // The text ends at x. With a height of 12 and y 200, it starts at 206 for a bull stop and at
    // 188 for a bear one, so it ends just at the line.
    canvas.TextOut(x - canvas.TextWidth(text), settings_.IsBull ? y + h / 2 : y - h, text);
    canvas.SetFontColor(font_color);
}

void TTIMonotonicATRAnalysis::WriteElementAttributes(pugi::xml_node element) {
    TTIMainWindowAnalysis::WriteElementAttributes(element);
    element.append_attribute("length") = settings_.Length;
    WriteXmlFloat(element, "factor", settings_.Factor);
    // pugixml copies the text, so the temporary string need only last for this statement. These
    // names must match the ones in ReadSettings.
    element.append_attribute("startBar") = FormatIsoDateTime(settings_.StartBar).c_str();
    WriteXmlBool(element, "isBull", settings_.IsBull);
}

void TTIMonotonicATRAnalysis::ReadElementAttributes(const pugi::xml_node& element) {
    TTIMainWindowAnalysis::ReadElementAttributes(element);
    // Only replaces the settings; the series stays as it was until the next Recompute.
    settings_ = ReadSettings(element);
}

// qv_analysis.cpp — see qv_analysis.h.
#include "studies/qv_analysis.h"

#include "chart/chart_view.h"
#include "common/utf8_text.h"
#include "core/alert_interval.h"
#include "core/chart.h"
#include "core/iso_date_time.h"
#include "core/log.h"
#include "core/xml_attr.h"

#include <exception>

namespace {
// Gives every analysis its common base: the link to the chart, the refresh sequence, the value
// boxes, the stored settings and the life of an alert. Refresh takes the bar count and hands over
// to the derived Recompute. Alerts are made and deleted through one shared list, held here as a
// plain pointer that is null until set and is not freed here. An analysis keeps only a plain
// pointer to its alert, so RemoveAlert and AlertDestroyed must both clear it.
IIndicatorAlertList* g_alert_list = nullptr;
}  // namespace

IIndicatorAlertList* IndicatorAlertList() { return g_alert_list; }
void SetIndicatorAlertList(IIndicatorAlertList* list) { g_alert_list = list; }

TQvAnalysis::TQvAnalysis(TChartView* view) : view_(view) {
    // Only the count is taken; Recompute waits for Refresh, because a virtual call here would not
    // reach the derived class.
    if (TChart* chart = GetChart()) bar_count_ = chart->LastBarIndex();
}

TQvAnalysis::~TQvAnalysis() {
    // Called from the base destructor the override of SupportsAlert is gone;
    // an analysis that owns an alert removes it in its own destructor, and
    // here any alert still held is removed whatever the class.
    RemoveAlertQuietly();
}

void TQvAnalysis::RemoveAlertQuietly() noexcept {
    // Reached from the destructor, where an escaping exception would end the program, so whatever
    // is raised is logged and dropped.
    if (!alert_) return;
    try {
        RemoveAlert();
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Exception removing the alert of an analysis: ") + e.what());
    } catch (...) {
        Log().LogDebug("Exception removing the alert of an analysis");
    }
}

TChart* TQvAnalysis::GetChart() const { return view_ ? view_->GetChart() : nullptr; }

void TQvAnalysis::Refresh() {
    TChart* chart = GetChart();
    // The count is set before Recompute because the derived classes size their series by it.
    // Without a chart it is 0.
    bar_count_ = chart ? chart->LastBarIndex() : 0;
    Recompute();
}

bool TQvAnalysis::IsBarInRange(int bar) const {
    TChart* chart = GetChart();
    // Asks the chart instead of bar_count_, so a bar added since the last Refresh is already in
    // range. Only the upper end is tested; HasValueAt guards the lower one.
    return (chart ? chart->LastBarIndex() : 0) >= bar;
}

std::function<void()> TQvAnalysis::GetPropertiesHandler() {
    // The handler holds a bare pointer to this analysis and must not be called after it is
    // destroyed.
    return [this] { PropertiesClick(); };
}

void TQvAnalysis::DrawValueBox(const std::string& name, const std::string& value_text, int32_t name_color,
                               int32_t value_color, TAnalysisCanvas& canvas, int& y) const {
    const std::string label = "  " + name + " = ";
    // The font name, size and colour are saved and put back at the end; the pen style and brush
    // stay as set here.
    const std::string font_name = canvas.FontName();
    const int font_size = canvas.FontSize();
    const int32_t font_color = canvas.FontColor();
    canvas.SetFont("Tahoma", 8);
    canvas.SetPenStyle(kAnalysisPenClear);
    canvas.SetBrush(kBgrWhite, true);
    const int label_width = canvas.TextWidth(label);
    const int line_height = canvas.TextHeight("Q");
    // At the left of the drawing area: on a printed page, the pane's rectangle.
    const int left = GetAreaLeft();
    // The extra "XXX" leaves room to the right of the value.
    canvas.Rectangle(left + 2, y, left + label_width + canvas.TextWidth(value_text + "XXX"), y + line_height + 2);
    canvas.SetFontColor(name_color);
    canvas.TextOut(left + 2, y, label);
    canvas.SetFontColor(value_color);
    canvas.TextOut(left + label_width, y, value_text);
    // Moves the caller's row down for the next box. With a line height of 13, a box at 10 reaches
    // 25 and the next starts at 23, overlapping by 2.
    y += line_height;
    canvas.SetFont(font_name, font_size);
    canvas.SetFontColor(font_color);
}

void TQvAnalysis::ShowValuesAt(int bar, TAnalysisCanvas& canvas, int& y) {
    if (IsBarInRange(bar)) DisplayValues(bar, canvas, y);
}

std::string TQvAnalysis::PriceText(double value) const {
    TChart* chart = GetChart();
    if (!chart) return {};
    return Utf8Prefix(chart->FormatPrice(false, false, value), 20);
}

int TQvAnalysis::BarIndexOfDate(double date) const { return view_ ? view_->DateToBar(date) : 0; }

pugi::xml_node TQvAnalysis::WriteToXml(pugi::xml_node parent) {
    // Both the element name and the attributes come from virtual calls, so a derived class adds
    // its own fields by overriding WriteElementAttributes.
    pugi::xml_node element = parent.append_child(GetAnalysisTag().c_str());
    WriteElementAttributes(element);
    return element;
}

void TQvAnalysis::WriteElementAttributes(pugi::xml_node element) {
    if (!alert_) return;
    // Writing also updates AlertSettings from the live alert. An alert that has not fired is
    // active and stores an empty trigger time.
    AlertSettings.Active = !alert_->IsTriggered();
    // The stored form reads back the same under every locale.
    AlertSettings.TriggerTime = AlertSettings.Active ? std::string() : FormatIsoDateTime(alert_->TriggeredAt());
    WriteXmlBool(element, "AltertActive", AlertSettings.Active);  // the stored name is spelled so
    element.append_attribute("TriggerTime") = AlertSettings.TriggerTime.c_str();
    element.append_attribute("AlertSound") = AlertSettings.Sound.c_str();
    WriteXmlBool(element, "AlertEmail", AlertSettings.Email);
    element.append_attribute("AlertComment") = AlertSettings.Comment.c_str();
}

void TQvAnalysis::ReadElementAttributes(const pugi::xml_node& element) { AlertSettings = ReadAlertSettings(element); }

TAlertParameters TQvAnalysis::ReadAlertSettings(const pugi::xml_node& element) {
    TAlertParameters p;
    p.Active = ReadXmlBool(element, "AltertActive", false);
    p.TriggerTime = ReadXmlString(element, "TriggerTime", "");
    p.Email = ReadXmlBool(element, "AlertEmail", false);
    p.Sound = ReadXmlString(element, "AlertSound", "");
    p.Comment = ReadXmlString(element, "AlertComment", "");
    return p;
}

void TQvAnalysis::CreateAlert() {
    IIndicatorAlertList* list = IndicatorAlertList();
    // Without a list the analysis simply goes on with no alert.
    if (!list) {
        Log().LogDebug("The alert list is not available: no alert was made for " + GetAnalysisTag());
        return;
    }
    TIndicatorAlertRequest request;
    if (TChart* chart = GetChart()) {
        request.symbol = chart->GetSymbol();
        request.interval = AlertIntervalOf(*chart);
        request.live = chart->IsLive();
    }
    request.has_bhl_option = AlertHasBhlOption();
    request.complete_bar_only = AlertCompleteBarOnly();
    alert_ = list->AddIndicatorAlert(request, *this);
    // The new alert knows nothing of the stored comment, sound and email choice until they are
    // handed over here.
    ApplyAlertSettings();
}

void TQvAnalysis::ApplyAlertSettings() {
    if (alert_) alert_->TakeSettings(AlertSettings.Comment, AlertSettings.Sound, AlertSettings.Email);
}

void TQvAnalysis::RemoveAlert() {
    if (!alert_ || alert_->IsDestroying()) return;
    IIndicatorAlert* alert = alert_;
    // Set before the deletion so that AlertDestroyed, if called meanwhile, does not release the
    // analysis as though the user had deleted the alert.
    removing_alert_ = true;
    // Clearing in a destructor makes it happen even when DeleteAlert raises, so no pointer to the
    // old alert is kept.
    struct TClear {
        TQvAnalysis& a;
        ~TClear() {
            a.alert_ = nullptr;
            a.removing_alert_ = false;
        }
    } clear{*this};
    if (IIndicatorAlertList* list = IndicatorAlertList()) list->DeleteAlert(*alert);
}

void TQvAnalysis::RearmAlert() {
    if (alert_) alert_->Rearm();
}

std::string TQvAnalysis::GetAlertTriggerTimeText() const { return alert_ ? alert_->TriggerTimeText() : std::string(); }

double TQvAnalysis::GetAlertTriggerTime() const { return alert_ ? alert_->TriggeredAt() : 0; }

void TQvAnalysis::AlertDestroyed() {
    alert_ = nullptr;
    if (removing_alert_) return;
    // The user deleted the alert: the analysis goes with it, freed by its
    // owner. The handler is taken out first, since it frees this object.
    if (!release_) return;
    // The function moves to a local because the call destroys this object and its members; nothing
    // may touch the object afterwards.
    std::function<void(TQvAnalysis&)> release = std::move(release_);
    release(*this);
}

// chart_child_window_update.cpp — live bars merged into the chart, automatic
// update from files on a timer, and the window's workspace element and
// indicator templates.
// Before any Qt header: the element model has a member named like a Qt keyword.
#include "chart/chart_element.h"
#include "chart/indicator_template.h"

#include "chart/ui/chart_child_window.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/ui/file_dialogs.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

// ---- live bars ----

bool TChartChildWindow::MergeLiveBar(const std::string& request, const TBar& bar, bool update_only, bool own_feed,
                                     bool no_takeover) {
    return merge_.MergeLiveBar({request, bar, update_only, own_feed, no_takeover});
}

bool TChartChildWindow::ChartBusy() const { return chart_box_->IsBusy(); }

void TChartChildWindow::PostRetry() { QCoreApplication::postEvent(this, new QEvent(kRetryParkedBarEvent)); }

void TChartChildWindow::RetryLater() { parked_retry_timer_->start(); }

void TChartChildWindow::NotifyAlertsOfBar(bool live) {
    if (OnNotifyAlerts) {
        OnNotifyAlerts(*this, live);
        return;
    }
    IChartAlertList* alerts = ChartWindowServices().AlertList;
    TChart* chart = GetChart();
    if (alerts && chart) alerts->CheckBar(*chart, live);
}

bool TChartChildWindow::IsScrollLocked() const { return lock_scroll_button_->isChecked(); }

void TChartChildWindow::KeepLastBarInSight() {
    TChart* chart = GetChart();
    if (!chart) return;
    TChartView& view = chart_box_->View();
    const int last = chart->LastBarIndex();
    if (last >= view.FirstVisibleBar && last <= view.LastVisibleBar) return;
    const int width = view.LastVisibleBar - view.FirstVisibleBar;
    view.SetRange(std::max(last - width, 1), last);
}

void TChartChildWindow::AfterBarAppended() {
    if (!UserBusy() && !IsScrollLocked()) KeepLastBarInSight();
    UpdateLastBarPanel();
    computations_pending_ = true;
    UpdateComputations();
    RepaintChart();
}

void TChartChildWindow::AfterLastBarChanged() {
    UpdateLastBarPanel();
    computations_pending_ = true;
    price_box_->Invalidate();
}

// ---- automatic update ----

void TChartChildWindow::SetAutoUpdateColor(const QColor& color) {
    auto_update_color_ = color;
    auto_update_button_->setStyleSheet(QString("color: %1; font-weight: bold;").arg(color.name()));
}

void TChartChildWindow::SetAutoUpdate(bool on) {
    auto_update_button_->setChecked(on);
    UpdateTimerAction();
}

void TChartChildWindow::UpdateTimerAction() {
    if (training_) {
        ShowMessageBox("Please exit from Training Mode before using Auto Update.");
        auto_update_button_->setChecked(false);
        return;
    }
    const bool on = auto_update_button_->isChecked();
    SetAutoUpdateColor(on ? Qt::green : Qt::red);
    auto_update_.On = on;
    auto_update_timer_->setInterval(auto_update_.TimerMs());
    if (on) {
        auto_update_timer_->start();
    } else {
        auto_update_timer_->stop();
        retry_timer_->stop();
    }
    if (IShellHost* host = Host()) host->UpdateMainCommands();
}

void TChartChildWindow::AutoUpdateTick() {
    retry_timer_->stop();
    const bool running = auto_update_timer_->isActive();
    auto_update_timer_->stop();
    UpdateFromFile();
    if (auto_update_.On || running) {
        if (auto_update_color_ != Qt::white) SetAutoUpdateColor(Qt::green);
        auto_update_timer_->start();
    }
}

void TChartChildWindow::UpdateFromFile() {
    TChart* chart = GetChart();
    if (!chart) return;
    const QColor before = auto_update_color_;
    bool reloaded = false;
    TAutoUpdate::TStep step = TAutoUpdate::TStep::kGiveUp;
    {
        TQvChartBox::TBusyScope busy(*chart_box_);
        try {
            step = auto_update_.UpdateChart(*chart, reloaded);
        } catch (const std::exception& e) {
            Log().LogError(e.what());
        }
    }
    if (step == TAutoUpdate::TStep::kRetry) {
        SetAutoUpdateColor(Qt::white);
        if (auto_update_timer_->interval() > 1000) retry_timer_->start();
        return;
    }
    if (step != TAutoUpdate::TStep::kReload) return;
    SetAutoUpdateColor(Qt::yellow);
    if (reloaded) {
        if (!UserBusy()) KeepLastBarInSight();
        AfterBarsChanged();
    } else {
        RepaintChart();   // the bars kept, in case a paint was skipped meanwhile
    }
    SetAutoUpdateColor(before == Qt::white ? QColor(Qt::green) : before);
}

// ---- the workspace element ----

void TChartChildWindow::WriteUndo(pugi::xml_node element) { chart_box_->WriteUndo(element); }

// The price-label column may come or go with the objects restored.
void TChartChildWindow::ReadUndo(const pugi::xml_node& element) {
    chart_box_->ReadUndo(element);
    ArrangePanes();
    RepaintChart();
}

namespace {

// The pane's price-pane analyses into the kept "indicators" slots, when
// their owner has registered; otherwise the slots stay as read.
void TakePaneIndicators(TQvChartBox& box, TIndicatorSet& kept) {
    const TChartBoxIndicators& part = ChartBoxIndicators();
    if (!part.write) return;
    pugi::xml_document doc;
    pugi::xml_node indicators = doc.append_child("indicators");
    part.write(box, indicators);
    kept = TIndicatorSet{};
    kept.Read(indicators);
}

// The kept "indicators" slots become the pane's analyses.
void GivePaneIndicators(TQvChartBox& box, const TIndicatorSet& kept) {
    const TChartBoxIndicators& part = ChartBoxIndicators();
    if (!part.read) return;
    pugi::xml_document doc;
    kept.Write(doc);
    part.read(box, doc.child("indicators"));
}

}  // namespace

void TChartChildWindow::FillElement(TChartElement& e) const {
    TakePaneIndicators(*chart_box_, e.indicators);
    pugi::xml_document parts;
    chart_box_->WriteElement(parts);
    e.chartbox.Set(parts.child("chartbox"));
    // Time studies still waiting for a broker chart's history go back as read.
    if (!restoring_) {
        time_studies_->WriteXml(parts);
        e.time_studies.Set(parts.child("timeStudies"));
    }
    e.update = {auto_update_.On, auto_update_.Frequency, auto_update_.Interval};
    e.state = chart_box_->GetState();
    e.has_state = true;
    if (const TPriceStudyAnalysis* cpp = cpp_column_->Analysis()) {
        pugi::xml_document written;
        cpp->WriteElement(written);
        e.cpp.Set(written.first_child());
        if (!written.first_child()) e.cpp.Clear();
    }
}

void TChartChildWindow::WriteContent(pugi::xml_node element) {
    FillElement(*element_);
    element_->WriteContent(element);
}

// A copy of the kept element takes what the window shows, so that asking
// leaves the kept parts (and so the next save) exactly as they were.
std::string TChartChildWindow::ComparableElementText() const {
    TChartElement e = *element_;
    FillElement(e);
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child(ElementName().c_str());
    node.append_attribute("userTitle") = UserTitle().c_str();
    e.WriteContent(node);
    return ComparableChartElementText(node);
}

void TChartChildWindow::TakeSavedElement() { saved_text_ = ComparableElementText(); }

bool TChartChildWindow::IsSavedElement() const { return saved_text_ && ComparableElementText() == *saved_text_; }

void TChartChildWindow::MarkSaved() { TakeSavedElement(); }

bool TChartChildWindow::LoadChartElement(const pugi::xml_node& element, bool connected, std::string& reason) {
    reason.clear();
    awaits_placement_ = true;
    TChartElement e = TChartElement::Read(element, element_->id);
    ReadPlacement(element);
    element_->notes = e.notes;
    element_->id = e.id;
    // An element without its chart's part (a damaged file) is no chart: the
    // window would open empty and be saved as a chart that reads back as none.
    if (!e.chartbox.Has()) {
        reason = "the workspace names no chart for this window";
        return false;
    }
    {
        std::string chart_name;
        const bool loaded = chart_box_->ReadElement(e.chartbox.Node(), connected, chart_name);
        training_ = chart_box_->IsTraining();
        training_last_bar_ = chart_box_->GetTrainingLastBar();
        if (!loaded) {
            reason = chart_name;
            return false;
        }
    }
    live_ = chart_box_->Request.live;
    restoring_ = chart_box_->AwaitsHistory();
    element_->time_studies = e.time_studies;
    element_->indicators = e.indicators;
    GivePaneIndicators(*chart_box_, element_->indicators);
    element_->cpp = e.cpp;
    element_->unread = e.unread;
    if (e.cpp.Has() && CppGridHooks().read_element) CppGridHooks().read_element(*this, e.cpp.Node());
    auto_update_.On = e.update.auto_update;
    auto_update_.Frequency = e.update.frequency;
    auto_update_.Interval = e.update.interval;
    // An element without a state (a built workspace's) shows the chart as a
    // newly opened one: an empty state would hide its bars.
    if (e.has_state) chart_box_->GetState() = e.state;
    else chart_box_->ResetState();
    // A time band needs the chart's swings: a broker chart's time studies
    // wait for its history (AfterRestoredHistory).
    if (restoring_) LayOutTimeStudies();
    else RestoreTimeStudies();
    TChartView& view = chart_box_->View();
    if (view.FirstVisibleBar < view.LastVisibleBar) KeepLastBarInSight();
    else ShowLastBars();
    if (auto_update_.On) SetAutoUpdate(true);
    notes_label_->setVisible(!element_->notes.empty());
    ShowTopPanel(Host() ? Host()->LastBarDisplay() : true);
    // A broker chart's bars are still to come: AfterRestoredHistory derives then.
    if (GetChart() && GetChart()->LastBarIndex() >= 1) AfterBarsArrived();
    // Laid out now at the size the window has for the moment; the range
    // stays as stored until the window stands (SettleRestoredRange).
    ArrangePanes();
    // A broker chart's element is taken again once its history has arrived.
    TakeSavedElement();
    showed_chart_ = true;
    TakeKeyboardFocus();
    return true;
}

void TChartChildWindow::RestoreTimeStudies() {
    if (element_->time_studies.Has()) time_studies_->RestoreXml(element_->time_studies.Node(), chart_box_->View());
    LayOutTimeStudies();
}

void TChartChildWindow::LayOutTimeStudies() {
    if (chart_box_->GetState().IndicatorsTabbed()) time_studies_->SetTabbed();
    else time_studies_->SetStacked();
}

void TChartChildWindow::ApplyTemplate(const std::string& path) { LoadTemplate(path); }

void TChartChildWindow::LoadTemplate(const std::string& path) {
    TIndicatorTemplate t;
    if (!t.Load(path)) return;   // the log has the reason
    if (t.time_studies.Has()) time_studies_->RestoreXml(t.time_studies.Node(), chart_box_->View());
    if (t.has_state) {
        chart_box_->GetState() = t.state;
        // A template's state says nothing of the day levels: the chart's own lines do.
        chart_box_->DayLevelStateFollowsLines();
        LayOutTimeStudies();
    }
    // The template's indicators replace those of their kinds the pane shows.
    TakePaneIndicators(*chart_box_, element_->indicators);
    pugi::xml_document indicators;
    t.indicators.Write(indicators);
    element_->indicators.Read(indicators.child("indicators"));
    GivePaneIndicators(*chart_box_, element_->indicators);
    RepaintChart();
    // The panes it added name their tabs now, not only once each is chosen.
    time_studies_->NameTabs();
}

bool TChartChildWindow::SaveTemplate(const std::string& path, std::string* error) const {
    TIndicatorTemplate t;
    pugi::xml_document parts;
    time_studies_->WriteXml(parts);
    t.time_studies.Set(parts.child("timeStudies"));
    TakePaneIndicators(*chart_box_, element_->indicators);
    t.indicators = element_->indicators;
    t.state = const_cast<TQvChartBox*>(chart_box_)->GetState();
    t.has_state = true;
    return t.Save(path, error);
}

void TChartChildWindow::SaveTemplateAs() {
    const std::string path = BrowseSaveFile(this, GetTemplatesFolder(), kTemplateFilter, kTemplateExtension, "");
    std::string why;
    if (!path.empty() && !SaveTemplate(path, &why)) Log().LogError("Unable to save \"" + path + "\": " + why);
}

void TChartChildWindow::LoadTemplateAs() {
    const std::string path = BrowseOpenFile(this, GetTemplatesFolder(), kTemplateFilter, kTemplateExtension, "");
    if (path.empty()) return;
    LoadTemplate(path);
    if (IShellHost* host = Host()) host->UpdateMainCommands();
}

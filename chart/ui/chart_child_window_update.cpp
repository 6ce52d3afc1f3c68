// chart_child_window_update.cpp — live bars merged into the chart, automatic
// update from files on a timer, and the window's workspace element and
// indicator templates.
// Before any Qt header: the element model has a member named like a Qt keyword.
#include "chart/chart_element.h"
#include "chart/indicator_template.h"

#include "chart/ui/chart_child_window.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/ui/file_dialogs.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/xml_attr.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

// ---- live bars ----

bool TChartChildWindow::MergeLiveBar(const std::string& request, const TBar& bar, bool update_only, bool own_feed,
                                     bool no_takeover) {
    return merge_.MergeLiveBar({request, bar, update_only, own_feed, no_takeover});
}

bool TChartChildWindow::ChartBusy() const { return chart_box_->IsBusy(); }

void TChartChildWindow::PostRetry() { QCoreApplication::postEvent(this, new QEvent(kRetryParkedBarEvent)); }

void TChartChildWindow::RetryLater() { parked_retry_timer_->start(); }

void TChartChildWindow::NotifyAlertsOfBar(bool live) {
    if (OnNotifyAlerts) OnNotifyAlerts(*this, live);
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
        if (TChart* chart = GetChart())
            auto_update_.Prime(FileToWatch(chart->GetVendor(), chart->GetDataDirectory(), chart->GetDataFileName()));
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

void TChartChildWindow::WriteChartBox(pugi::xml_node parent) const {
    TChart* chart = GetChart();
    pugi::xml_node n = parent.append_child("chartbox");
    const TChartView& view = const_cast<TQvChartBox*>(chart_box_)->View();
    n.append_attribute("firstVisibleBar") = view.FirstVisibleBar;
    n.append_attribute("lastVisibleBar") = view.LastVisibleBar;
    n.append_attribute("topMargin") = view.TopMargin;
    n.append_attribute("bottomMargin") = view.BottomMargin;
    WriteXmlBool(n, "grid", chart_box_->GridShown());
    WriteXmlBool(n, "freezeScale", chart_box_->FreezeScale);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", chart_box_->FrozenLow);
    n.append_attribute("freezeScaleMin") = text;
    std::snprintf(text, sizeof text, "%.3f", chart_box_->FrozenHigh);
    n.append_attribute("freezeScaleMax") = text;
    WriteXmlBool(n, "live", live_);
    n.append_attribute("chartNumber") = request_.chart_no;
    n.append_attribute("chartType") = std::string(1, request_.bar_type ? request_.bar_type : 'D').c_str();
    const TChartRec* rec = chart ? chart->ChartRecord() : nullptr;
    n.append_attribute("name") = rec ? rec->GetName().c_str() : "";
    n.append_attribute("vendor") = rec ? rec->Vendor.c_str() : "";
    n.append_attribute("dir") = rec ? rec->Dir.c_str() : "";
    n.append_attribute("file") = rec ? rec->File.c_str() : "";
    WriteXmlFloat(n, "firstBarF", chart ? chart->GetFirstBarDate() : 0);
    n.append_attribute("barCount") = chart ? chart->LastBarIndex() : 0;
    WriteXmlBool(n, "requestByDays", false);
    n.append_attribute("numberOfDays") = 0;
    WriteXmlBool(n, "isTraining", training_);
    n.append_attribute("trainingLastBar") = training_last_bar_;
    WriteXmlBool(n, "isSpread", request_.spread);
    n.append_attribute("spreadDir") = request_.spread_dir.c_str();
    n.append_attribute("spreadFile") = request_.spread_file.c_str();
    n.append_attribute("spreadChartName") = request_.spread_name.c_str();
    n.append_attribute("spreadVendor") = request_.spread_vendor.c_str();
    n.append_attribute("spreadOperation") = std::string(1, request_.operation ? request_.operation : ' ').c_str();
    WriteXmlFloat(n, "spreadFactor1", request_.factor1);
    WriteXmlFloat(n, "spreadFactor2", request_.factor2);
    WriteXmlFloat(n, "spreadFactor3", request_.factor3);
    n.append_attribute("swings") = chart_box_->HasManualSwings() ? "manual" : "atr";
    WriteXmlBool(n, "logScale", chart_box_->IsLogScale());
    chart_box_->WriteParts(n);
}

bool TChartChildWindow::ReadChartBox(const pugi::xml_node& n) {
    TChartView& view = chart_box_->View();
    view.DefaultTopMargin = 6;
    view.DefaultBottomMargin = 3;
    const int first = ReadXmlInt(n, "firstVisibleBar", 0), last = ReadXmlInt(n, "lastVisibleBar", 0);
    view.TopMargin = ReadXmlInt(n, "topMargin", 7);
    view.BottomMargin = ReadXmlInt(n, "bottomMargin", 4);
    chart_box_->SetGrid(ReadXmlBool(n, "grid", false));
    chart_box_->FreezeScale = ReadXmlBool(n, "freezeScale", false);
    chart_box_->FrozenLow = static_cast<float>(ReadXmlFloat(n, "freezeScaleMin", 0));
    chart_box_->FrozenHigh = static_cast<float>(ReadXmlFloat(n, "freezeScaleMax", 0));
    // Live charts come with the feeds; a live element opens nothing here.
    if (ReadXmlBool(n, "live", false)) return false;
    TChartOpenRequest r;
    r.chart_no = ReadXmlInt(n, "chartNumber", 0);
    r.bar_type = ReadXmlChar(n, "chartType", ' ');
    const std::string name = ReadXmlString(n, "name", "");
    if (r.chart_no > 0 && !name.empty() && !ChartExists(GetDbFolder(), r.chart_no)) {
        const std::string vendor = ReadXmlString(n, "vendor", ""), dir = ReadXmlString(n, "dir", "");
        const std::string file = ReadXmlString(n, "file", "");
        const int32_t found = FindChart(GetDbFolder(), name, vendor, file);
        if (found < 0) {
            const std::string br = "\n\r";
            ShowMessageBox("Cannot find chart \"" + name + "\" in your portfolio." + br + "The original chart was \"" +
                           file + "\" in folder \"" + dir + "\"." + br + "Type: \"" + std::string(1, r.bar_type) +
                           "\" Vendor: \"" + vendor + "\"" + br + br + "1) You can add the chart to a portfolio and "
                           "then try to load this workspace again," + br +
                           "2) or you can select a different chart from your existing porfolios.");
        } else {
            r.chart_no = found;
            Log().LogWarning("Original chart for \"" + name + "\" was probably removed and replaced in your portfolio.\r"
                             "Corrections have been made in your workspace.\rBe sure to save this workspace to keep "
                             "this correction.");
        }
    }
    const double first_bar = ReadXmlFloat(n, "firstBarF", 0);
    training_ = ReadXmlBool(n, "isTraining", false);
    training_last_bar_ = ReadXmlInt(n, "trainingLastBar", 0);
    chart_box_->SetLogScale(ReadXmlBool(n, "logScale", false));
    r.spread = ReadXmlBool(n, "isSpread", false);
    r.spread_dir = ReadXmlString(n, "spreadDir", "");
    r.spread_file = ReadXmlString(n, "spreadFile", "");
    r.spread_name = ReadXmlString(n, "spreadChartName", "");
    r.spread_vendor = ReadXmlString(n, "spreadVendor", "");
    r.operation = ReadXmlChar(n, "spreadOperation", ' ');
    r.factor1 = ReadXmlFloat(n, "spreadFactor1", 1);
    r.factor2 = ReadXmlFloat(n, "spreadFactor2", 1);
    r.factor3 = ReadXmlFloat(n, "spreadFactor3", 1);
    request_ = r;
    TChartRequest& q = chart_box_->Request;
    q.chart_number = r.chart_no;
    q.chart_type = r.bar_type;
    q.live = false;
    q.training = training_;
    q.training_last_bar = training_last_bar_;
    q.spread = {r.spread, r.spread_dir, r.spread_file, r.spread_name, r.spread_vendor, r.operation,
                r.factor1, r.factor2, r.factor3};
    chart_box_->ReadPartsBeforeLoad(n);
    bool ok = false;
    {
        TQvChartBox::TBusyScope busy(*chart_box_);
        ok = training_ ? chart_box_->CreateChart(r.chart_no, r.bar_type, 0, training_last_bar_, 0) == 0
                       : chart_box_->LoadBars(first_bar) == 0;
    }
    if (ok) request_.chart_no = q.chart_number;
    if (!ok) return false;
    if (first < last) view.SetRange(first, last);
    chart_box_->ReadPartsAfterLoad(n);
    return true;
}

void TChartChildWindow::WriteUndo(pugi::xml_node element) { chart_box_->WriteUndo(element); }

// The price-label column may come or go with the objects restored.
void TChartChildWindow::ReadUndo(const pugi::xml_node& element) {
    chart_box_->ReadUndo(element);
    ArrangePanes();
    RepaintChart();
}

void TChartChildWindow::WriteContent(pugi::xml_node element) {
    pugi::xml_document parts;
    WriteChartBox(parts);
    element_->chartbox.Set(parts.child("chartbox"));
    time_studies_->WriteXml(parts);
    element_->time_studies.Set(parts.child("timeStudies"));
    element_->update = {auto_update_.On, auto_update_.Frequency, auto_update_.Interval};
    element_->state = chart_box_->GetState();
    element_->WriteContent(element);
    changed_ = false;
}

bool TChartChildWindow::LoadChartElement(const pugi::xml_node& element, bool /*connected*/, std::string& reason) {
    reason.clear();
    TChartElement e = TChartElement::Read(element, element_->id);
    ReadPlacement(element);
    element_->notes = e.notes;
    element_->id = e.id;
    if (e.chartbox.Has()) {
        if (!ReadChartBox(e.chartbox.Node())) {
            reason = ReadXmlString(e.chartbox.Node(), "symbol", "");
            return false;
        }
    }
    live_ = false;
    if (e.time_studies.Has()) time_studies_->RestoreXml(e.time_studies.Node(), chart_box_->View());
    element_->indicators = e.indicators;
    element_->cpp = e.cpp;
    element_->unread = e.unread;
    auto_update_.On = e.update.auto_update;
    auto_update_.Frequency = std::clamp(e.update.frequency, 1, 9999);
    auto_update_.Interval = e.update.interval;
    chart_box_->GetState() = e.state;
    if (e.state.IndicatorsTabbed()) time_studies_->SetTabbed();
    else time_studies_->SetStacked();
    TChartView& view = chart_box_->View();
    if (view.FirstVisibleBar < view.LastVisibleBar) KeepLastBarInSight();
    else ShowLastBars();
    if (auto_update_.On) SetAutoUpdate(true);
    notes_label_->setVisible(!element_->notes.empty());
    ShowTopPanel(Host() ? Host()->LastBarDisplay() : true);
    if (GetChart()) AfterBarsChanged();
    changed_ = false;
    chart_box_->setFocus();
    return true;
}

void TChartChildWindow::ApplyTemplate(const std::string& path) { LoadTemplate(path); }

void TChartChildWindow::LoadTemplate(const std::string& path) {
    TIndicatorTemplate t;
    if (!t.Load(path)) return;   // the log has the reason
    if (t.time_studies.Has()) time_studies_->RestoreXml(t.time_studies.Node(), chart_box_->View());
    if (t.has_state) {
        chart_box_->GetState() = t.state;
        if (t.state.IndicatorsTabbed()) time_studies_->SetTabbed();
        else time_studies_->SetStacked();
    }
    pugi::xml_document indicators;
    t.indicators.Write(indicators);
    element_->indicators.Read(indicators.child("indicators"));
    RepaintChart();
    changed_ = true;
}

bool TChartChildWindow::SaveTemplate(const std::string& path) const {
    TIndicatorTemplate t;
    pugi::xml_document parts;
    time_studies_->WriteXml(parts);
    t.time_studies.Set(parts.child("timeStudies"));
    t.indicators = element_->indicators;
    t.state = const_cast<TQvChartBox*>(chart_box_)->GetState();
    t.has_state = true;
    return t.Save(path);
}

void TChartChildWindow::SaveTemplateAs() {
    const std::string path = BrowseSaveFile(this, GetTemplatesFolder(), kTemplateFilter, kTemplateExtension, "");
    if (!path.empty() && !SaveTemplate(path)) Log().LogError("Unable to save \"" + path + "\"");
}

void TChartChildWindow::LoadTemplateAs() {
    const std::string path = BrowseOpenFile(this, GetTemplatesFolder(), kTemplateFilter, kTemplateExtension, "");
    if (path.empty()) return;
    LoadTemplate(path);
    if (IShellHost* host = Host()) host->UpdateMainCommands();
}

// main_form_studies.cpp — the Setups submenu (one trade-setup study on the
// active pane, chosen by the item's tag) and the Indicators menu (the
// price-overlay dialogs with their check marks, the pane indicators
// forwarded to the chart window, the two "Show last values" switches).
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "core/qv_ini_file.h"
#include "shell/base/pending_forms.h"
#include "shell/base/study_services.h"
#include "shell/study_items.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/status_panel.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

void TQuovaneMainForm::CreateStudyMenus() {
    QMenu* setups = CommandMenu(TCommandId::StudiesMenuItem);
    // The two commands first, then the studies under their group headings.
    // The trade scanner of the portfolio manager, as the Scans menu starts it.
    QAction* scanner = setups->addAction("QV Trade Scanner...");
    scanner->setObjectName("mnuStudiesGotoStudyScanner");
    connect(scanner, &QAction::triggered, this, [this] { RunCommand(TCommandId::QVSetupScannerItem); });
    QAction* erase = setups->addAction("Erase current item");
    erase->setObjectName("mnuStudiesErase");
    connect(erase, &QAction::triggered, this, [this] { mnuStudiesEraseClick(); });
    setups->addSeparator();
    for (const TStudyItem& item : StudyItems()) {
        for (const TStudyHeading& heading : StudyHeadings())
            if (std::string_view(heading.before) == item.name) {
                QAction* h = setups->addAction(heading.caption);
                h->setEnabled(false);
                h->setVisible(!heading.hidden);
            }
        QAction* a = setups->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(item.name);
        a->setProperty("tag", item.tag);
        a->setVisible(!item.hidden);
        connect(a, &QAction::triggered, this, [this, a] { mnuAllStudiesClick(a); });
    }

    QMenu* indicators = CommandMenu(TCommandId::Indicators1);
    const auto overlays = OverlayItems();
    for (std::size_t i = 0; i < overlays.size(); ++i) {
        QAction* a = indicators->addAction(QString::fromUtf8(overlays[i].caption));
        a->setObjectName(overlays[i].name);
        a->setCheckable(true);
        const int which = static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, which] { OverlayItemClick(which); });
    }
    for (const char* name : {"XGO1", "mnuFormulaiInChart"}) {
        QAction* a = indicators->addAction(std::string_view(name) == "XGO1" ? "" : "Formula...");
        a->setObjectName(name);
        a->setVisible(false);
    }
    indicators->addAction(CommandAction(TCommandId::ShowChartIndicatorValuesAction));
    indicators->addSeparator();
    for (const TPaneIndicatorItem& item : PaneIndicatorItems()) {
        QAction* a = indicators->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(item.name);
        a->setProperty("tag", 0);   // a new time-study pane
        a->setVisible(!item.hidden);
        const std::string indicator = item.indicator;
        connect(a, &QAction::triggered, this, [this, indicator] { PaneIndicatorClick(indicator); });
    }
    indicators->addAction(CommandAction(TCommandId::ShowIndicatorValueAction));
}

void TQuovaneMainForm::CheckOverlayItems() {
    const auto& has_lines = StudyServices().overlay_has_visible_lines;
    const auto overlays = OverlayItems();
    for (std::size_t i = 0; i < overlays.size(); ++i)
        if (QAction* a = CommandMenu(TCommandId::Indicators1)->findChild<QAction*>(overlays[i].name))
            a->setChecked(active_chart_box_ && has_lines && has_lines(*active_chart_box_, static_cast<int>(i)));
}

void TQuovaneMainForm::mnuAllStudiesClick(QAction* item) {
    TQvChartBox* box = active_chart_box_;
    if (!box || !item) return;
    const int tag = item->property("tag").toInt();
    const std::string name = StudyNameFromCaption(item->text().toStdString());
    // The option store lives for this click.
    TQVIniFile store("StudyOptions", GetBaseFolder() + "QvDesk.Ini");
    TStudyServices& services = StudyServices();
    // The previous study goes before the new one is made; its hits stay
    // until the new study's scan replaces them.
    SetPaneStudy(*box, nullptr, name);
    std::unique_ptr<IStudy> made =
        services.make_study ? services.make_study(tag, StudyTakesOptionStore(tag) ? &store : nullptr) : nullptr;
    IStudy* study = made.get();
    SetPaneStudy(*box, std::move(made), name);
    if (!study) {
        RepaintActiveChart();
        return;
    }
    // Cancelled options leave the new study on the pane uncomputed: no hits,
    // least of all the previous study's under the new study's name.
    if ((study->HasOptionForm() || study->IsFormulaStudy()) && !study->EditOptionsIfAny(this)) {
        if (const auto& erase = services.erase_hits) erase(*box);
        RepaintActiveChart();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        study->Recompute(*box);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    RepaintActiveChart();
}

void TQuovaneMainForm::mnuStudiesEraseClick() {
    TQvChartBox* box = active_chart_box_;
    if (!box) return;
    ClearPaneStudy(*box);
    if (const auto& erase = StudyServices().erase_hits) erase(*box);
    if (auto* panel = findChild<QLabel*>("panSwingFileName")) panel->clear();
    RepaintActiveChart();
}

void TQuovaneMainForm::OverlayItemClick(int which) {
    CancelCrossHair();
    if (!active_chart_box_ || which < 0 || which >= 5) return;
    RunPendingDialog(StudyServices().overlay_dialogs[static_cast<std::size_t>(which)], this, *active_chart_box_);
}

void TQuovaneMainForm::PaneIndicatorClick(const std::string& indicator) {
    // Tag 0: the chart window asks for a new time-study pane.
    if (TChartChildWindow* w = GetActiveChartWindow()) w->ShowIndicatorOptions(0, indicator);
}

void TQuovaneMainForm::FillChartWindowServices() {
    TChartWindowServices& services = ChartWindowServices();
    services.NewChart.Fill([this] { screen_manager_->NewChart(); });
    services.NewWorkspace.Fill([this] { screen_manager_->NewWorkspace(); });
    services.OpenWorkspace.Fill([this] { screen_manager_->OpenWorkspace(); });
    services.SaveWorkspaceAs.Fill([this] { screen_manager_->SaveWorkspaceAs(); });
    // The chart popup's price indicators are this window's overlay items.
    services.PriceIndicator.Fill([this](TPriceIndicator which) { OverlayItemClick(which); });
    services.PriceIndicatorOn = [](TChartChildWindow& window, TPriceIndicator which) {
        const auto& has_lines = StudyServices().overlay_has_visible_lines;
        return window.ChartBox() && has_lines && has_lines(*window.ChartBox(), which);
    };
    services.RemovePriceIndicator = [this](TChartChildWindow& window, TPriceIndicator which) {
        const auto& remove = StudyServices().remove_overlay;
        if (window.ChartBox() && remove) remove(*window.ChartBox(), which);
        CheckOverlayItems();
        UpdateCommandStates();
    };
    services.UpdateSwingFilePanels = [this] {
        if (auto* panel = findChild<TStatusPanel*>()) panel->ShowSwingPanels();
    };
}

void TQuovaneMainForm::ClearChartWindowServices() {
    TChartWindowServices& services = ChartWindowServices();
    for (auto* call : {&services.NewChart, &services.NewWorkspace, &services.OpenWorkspace, &services.SaveWorkspaceAs})
        call->Clear();
    services.PriceIndicator.Clear();
    services.PriceIndicatorOn = nullptr;
    services.RemovePriceIndicator = nullptr;
    services.UpdateSwingFilePanels = nullptr;
}

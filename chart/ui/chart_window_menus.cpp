// chart_window_menus.cpp — the chart window's top-panel controls and its
// popup menus: the chart pane's, the drawn object's with its edits, the
// cross-hair's, the matrix-cycle point's, the wave band's, the time-study
// pane's and the two price-study columns'; and the alerts they make.
#include "chart/line_set.h"
#include "chart/text_objects.h"

#include "chart/ui/chart_child_window.h"

#include "chart/clause_encoders.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/object_color_prompt.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/alert_interval.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/grouped_menu.h"
#include "core/ui/popup_shortcuts.h"
#include "shell/base/pending_forms.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <vector>

namespace {

// The index is the size code given to SetSize. Both size submenus are built in this order and
// ticked by position, so the order here must match the codes.
constexpr const char* kSizeCaptions[5] = {"Tiny", "Small", "Medium", "Large", "Extra Large"};

// The alert formulas as menu entries, each in its menu group.
std::vector<TMenuEntry> AlertMenuEntries(const std::vector<TAlertFormulaItem>& formulas) {
    // One entry per formula, in the same order: the menu hands back an entry's index, and the
    // click handlers use it to look up the formula in their own copy of the list.
    std::vector<TMenuEntry> entries;
    for (const TAlertFormulaItem& f : formulas)
        entries.push_back({QString::fromStdString(f.name), QString::fromStdString(f.hint),
                           QString::fromStdString(f.group)});
    return entries;
}

// The five price-pane indicators of the "Indicators" menus.
struct TPriceIndicatorItem {
    // Object name of the chart popup's item. The submenu finds the action by it each time it
    // opens, to refresh its tick.
    const char* chart_item;
    const char* chart_caption;
    const char* pane_caption;
    TPriceIndicator which;
};
// The pane popup refers to these rows by index through kPanePriceIndicatorOrder, so moving a row
// here changes that popup too.
constexpr TPriceIndicatorItem kPriceIndicators[] = {
    {"mnutiATRBND5", "&Keltner Average True Range Bands", "&Keltner Average True Range Bands", kKeltnerBands},
    {"mnutiMALIN5", "Moving Average Lines", "Moving  Average &Lines...", kMovingAverageLines},
    {"mnutiDMA5", "Dynamic Moving &Average...", "Dynamic Moving &Average...", kDynamicMovingAverage},
    {"mnutiMAPCT5", "Moving Average Bands...", "Moving Average Bands...", kMovingAverageBands},
    {"mnutiBOLL5", "Standard Deviation (&Bollinger) Bands", "Standard Deviation (&Bollinger) Bands", kBollingerBands},
};
// The pane popup lists them in its own order.
constexpr int kPanePriceIndicatorOrder[5] = {0, 2, 1, 3, 4};

// The menu is the connection's context, so a handler cannot run after its menu is destroyed. With
// an empty `run` nothing is connected, which lets a caller connect the action itself when it needs
// the checked flag or the action's own data.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, std::function<void()> run) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (run) QObject::connect(a, &QAction::triggered, menu, std::move(run));
    return a;
}

// The submenu and its entry in the parent menu get separate names: "WindowSize1" for the menu,
// "WindowSize1Action" for the entry.
QMenu* AddSubmenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(QString(name) + "Action");
    return sub;
}

// The set the width and colour of a group edit go to: the price-time square
// itself, else the object's own set when it is not the top set.
TLineSet* GroupOf(TLine* object, TLineSet* parent, TLineSet& top) {
    // A square counts as its own group even when it lies directly in the top set. For any other
    // object there, the result is null and the group edits leave widths and colours alone, so a
    // group edit cannot spread over the whole chart.
    if (auto* square = dynamic_cast<TPTSqrLineSet*>(object)) return square;
    return parent && parent != &top ? parent : nullptr;
}

}  // namespace

// ---- the top panel ----

void TChartChildWindow::BuildTopPanelControls(QWidget* panel) {
    // The cast is unchecked: the panel must already have a QHBoxLayout, and notes_label_ must be
    // in it for the button below to find its place.
    auto* layout = static_cast<QHBoxLayout*>(panel->layout());
    for (int i = 0; i < 6; ++i) {
        // The tips run parallel to last_labels_: date, open, high, low, close, change.
        static const char* hints[6] = {"Date (time) of last bar", "Open of last bar", "High of last bar",
                                       "Low of last bar",         "Close of last bar", "Change of last bar"};
        last_labels_[i]->setToolTip(hints[i]);
    }
    notes_label_->setToolTip("Note");
    auto* reset = new QToolButton(panel);
    reset->setObjectName("ResetMargins");
    reset->setText("R");
    reset->setToolTip("Reset Margins");
    reset->setAutoRaise(true);
    connect(reset, &QToolButton::clicked, this, [this] { ResetMargins(); });
    // Inserting at the note label's own index puts the button just before it and moves the label
    // one place to the right.
    layout->insertWidget(layout->indexOf(notes_label_), reset);
    // The live chart's bar count and its "Add 50".
    quote_panel_ = new QWidget(panel);
    quote_panel_->setObjectName("QuoteComPanel");
    auto* quote = new QHBoxLayout(quote_panel_);
    quote->setContentsMargins(0, 0, 0, 0);
    bar_count_label_ = new QLabel("? bars", quote_panel_);
    bar_count_label_->setObjectName("BarCountLabel");
    quote->addWidget(bar_count_label_);
    // The action belongs to the window and not to the quote panel, so Ctrl+5 can arrive while that
    // panel is hidden. That is why the handler checks for a chart and for live_ itself. The button
    // shares the action, so key and click run the same code.
    auto* add_bars = new QAction("Add 50", this);
    add_bars->setObjectName("AddBarsAction");
    add_bars->setShortcut(QKeySequence("Ctrl+5"));
    add_bars->setShortcutContext(Qt::WindowShortcut);
    connect(add_bars, &QAction::triggered, this, [this] {
        TChart* chart = GetChart();
        if (!chart || !live_) return;
        chart->RequestMoreBars(50);
        // The bars may all be new ones: the pane takes them again.
        chart_box_->AttachChart();
        AfterBarsChanged();
    });
    addAction(add_bars);
    auto* add_button = new QToolButton(quote_panel_);
    add_button->setObjectName("AddBarsButton");
    add_button->setDefaultAction(add_bars);
    add_button->setAutoRaise(true);
    quote->addWidget(add_button);
    quote_panel_->hide();
    layout->addWidget(quote_panel_);
    // The options dialog's results come back through the main ini file: once the service reports
    // true, the values are read again from there. A false result leaves the current settings
    // untouched.
    connect(auto_update_button_, &QWidget::customContextMenuRequested, this, [this] {
        if (!ChartWindowServices().AutoUpdateOptions(this)) return;
        // Out-of-range values are pulled to the nearest end: 0 becomes 1 and 20000 becomes 9999. A
        // missing entry gives 10.
        auto_update_.Frequency = std::clamp(ReadMainIniInteger("AutoUpdate", "Frequency", 10), 1, 9999);
        // Only 1 and 60 are accepted; anything else, 30 for example, falls back to 1.
        auto_update_.Interval = ReadMainIniInteger("AutoUpdate", "Interval", 1) == 60 ? 60 : 1;
        // Applied again only when auto-update is already on, so changing the options does not
        // switch it on.
        if (auto_update_.On) SetAutoUpdate(true);
    });
}

// ---- building the menus ----

void TChartChildWindow::BuildMenus() {
    // The methods that refresh these menus find most items by the object names given here and use
    // the result without a null check. A name changed or dropped here must be changed there as
    // well.
    TChartWindowServices& services = ChartWindowServices();
    // The chart pane's popup.
    QMenu* m = pic_menu_;
    // The argument is the erase mode, with the same codes as EraseHitObject: 0 stands for a single
    // object.
    AddItem(m, "EraseMenuItem", "Erase", [] {
        if (ChartMouseServices().start_erase_tool) ChartMouseServices().start_erase_tool(0);
    })->setToolTip("Erase a single line");
    AddItem(m, "CrosshairItem", "Crosshair", [this] { ToggleCrossHairMode(); });
    QMenu* indicators = AddSubmenu(m, "Indicators1", "Indicators");
    for (const TPriceIndicatorItem& item : kPriceIndicators) {
        QAction* a = AddItem(indicators, item.chart_item, item.chart_caption, [this, which = item.which] {
            ChartWindowServices().PriceIndicator(which);
        });
        a->setCheckable(true);
    }
    for (const TIndicatorMenuItem& item : IndicatorMenuItems()) {
        // Index 0 makes ShowIndicatorOptions treat the pane as made for the form, so Cancel
        // removes it again. The tag is copied into the handler, which therefore does not depend on
        // the item table.
        QAction* a = AddItem(indicators, item.chart_item, item.caption,
                             [this, tag = std::string(item.tag)] { ShowIndicatorOptions(0, tag); });
        if (*item.hint) a->setToolTip(item.hint);
    }
    // A click flips a checkable item's tick by itself, whether or not the indicator was really
    // added. Asking the service at each opening puts the ticks right; without that service they
    // are all off.
    connect(indicators, &QMenu::aboutToShow, this, [this, indicators] {
        for (const TPriceIndicatorItem& item : kPriceIndicators)
            if (auto* a = indicators->findChild<QAction*>(item.chart_item))
                a->setChecked(ChartWindowServices().PriceIndicatorOn &&
                              ChartWindowServices().PriceIndicatorOn(*this, item.which));
    });
    // The main window's formulas, then the built-in alerts.
    QMenu* alerts = AddSubmenu(m, "AlertsItems", "Alerts");
    // These formulas are read while the menus are being built, and the handler keeps its own copy.
    // "My Alerts" differs: RebuildMyAlerts reads its formulas anew at each opening of the popup.
    if (services.AlertFormulas.Filled()) {
        const std::vector<TAlertFormulaItem> formulas = services.AlertFormulas();
        AddGroupedItems(alerts, AlertMenuEntries(formulas), [this, formulas](int i) {
            const TAlertFormulaItem& f = formulas[static_cast<size_t>(i)];
            MakeFormulaAlert(f.formula, f.name, false, f.option1, f.option2);
        });
    }
    alerts->addSeparator();
    QAction* atr = AddItem(alerts, "TrailingATRAlertItem", "Trailing ATR Alert", [this] {
        if (cross_hair_) ToggleCrossHairMode();
        ChartWindowServices().TrailingATRAlert(*this);
    });
    atr->setCheckable(true);
    alerts->addSeparator();
    AddItem(alerts, "DualTimeFrameAlertItem", "Dual Time Frame Momentum Alert", [this] {
        // Only the kind and the name are set here; AddAlert fills in the window, symbol, interval
        // and live flag. The kind tells the alerts apart: 6 and 7 for these two, 4 in
        // MakeFormulaAlert, 1 for the cross-hair's, and a drawn object supplies its own.
        TNewAlert alert;
        alert.kind = 6;
        alert.name = "QV Dual Time Frame Momentum Alert";
        AddAlert(alert);
    });
    AddItem(alerts, "OscillatorAlertItem", "QV Oscillator OB/OS Alert", [this] {
        TNewAlert alert;
        alert.kind = 7;
        alert.name = "QV Oscillator Alert";
        AddAlert(alert);
    });
    // The tick follows the service and not the click, as with the price indicators above.
    connect(alerts, &QMenu::aboutToShow, this, [this, atr] {
        atr->setChecked(ChartWindowServices().TrailingATROn && ChartWindowServices().TrailingATROn(*this));
    });
    // Left empty here; RebuildMyAlerts fills it when the chart popup opens.
    my_alerts_menu_ = AddSubmenu(m, "MyAlertsItem", "My Alerts");
    AddItem(m, "EditMyAlertsItem", "Edit My Alerts...", [this] { ChartWindowServices().EditMyAlerts(this); });
    m->addSeparator();
    AddItem(m, "mnuFileNew2", "New Chart...", [] { ChartWindowServices().NewChart(); });
    AddItem(m, "NewWorkspace2", "New &Workspace...", [] { ChartWindowServices().NewWorkspace(); });
    AddItem(m, "mnuFileOpen2", "Open Workspace...", [] { ChartWindowServices().OpenWorkspace(); });
    AddItem(m, "mnuFileSave2", "Save Workspace", [this] {
        if (IShellHost* host = Host()) host->SaveWorkspace();
    });
    AddItem(m, "mnuFileSaveAs2", "Save Workspace As...", [] { ChartWindowServices().SaveWorkspaceAs(); });
    m->addSeparator();
    AddItem(m, "MakeSwingFile", "Make Manual Swing File...", [this] { MakeManualSwingFile(); });
    AddItem(m, "mnuSwingsLoadPriSwings", "Load Primary Manual Swing File...", [this] { LoadPrimarySwingFile(); });
    QAction* export_bars = AddItem(m, "ExportMenuItem", "Export bars as CSV...", [this] {
        if (TChart* chart = GetChart()) ChartWindowServices().ExportBarsToCsv(*chart, -1, -1);
    });
    export_bars->setShortcut(QKeySequence("Ctrl+E"));
    AddItem(m, "LoadTemplate1", "Load Template...", [this] {
        LoadTemplateAs();
        if (IShellHost* host = Host()) host->UpdateMainCommands();
    });
    AddItem(m, "mnuGoToPortfolioManager2", "Portfolio Manager...", [] { ChartWindowServices().PortfolioManager(); });
    m->addSeparator();
    QAction* show_all = AddItem(m, "ShowAllTimeWindows", "Show All Indicator Windows", [this] {
        time_studies_->ShowAll();
    });
    show_all->setShortcut(QKeySequence("Ctrl+T"));
    QAction* hide_all = AddItem(m, "Hidealltimewindows", "Hide All Indicator Windows", [this] {
        time_studies_->HideAll();
    });
    // Both items carry Ctrl+T and so act as one toggle. Qt treats a key shared by two enabled
    // actions as ambiguous and triggers neither, so UpdateChartPopupItems has to keep at most one
    // of them enabled.
    hide_all->setShortcut(QKeySequence("Ctrl+T"));
    AddItem(m, "CloseAllTimeWindowsMenuItem", "Remove All Indicator Windows", [this] {
        time_studies_->CloseAll();
        if (IShellHost* host = Host()) host->UpdateMainCommands();
    });
    QMenu* size = AddSubmenu(m, "WindowSize1", "Indicator Window Size");
    // These items have no object name. An item's position in the submenu is its size code, so
    // nothing else may be added to this submenu.
    for (int code = 0; code < 5; ++code)
        AddItem(size, "", kSizeCaptions[code], [this, code] { time_studies_->SetSize(code); })->setCheckable(true);
    // The new state is worked out from the column's visibility, not from the item's tick, because
    // the column can also be switched from its own popup. The tick is brought into line when the
    // popup is refreshed.
    QAction* prz = AddItem(m, "PRZ1", "Show Price Rhythm Zone", [this] { ShowPRZColumn(!prz_column_->isVisible()); });
    prz->setCheckable(true);
    QAction* cpp = AddItem(m, "ShowCustomPriceProjection1", "Show Custom Price Projection",
                           [this] { ShowCPPColumn(!cpp_column_->isVisible()); });
    cpp->setCheckable(true);
    connect(m, &QMenu::aboutToShow, this, [this] { ChartPopupOpening(); });

    // The drawn object's popup.
    line_hit_menu_ = new QMenu(this);
    line_hit_menu_->setObjectName("LineHitPopupMenu");
    QMenu* h = line_hit_menu_;
    // The number is the erase mode: 0 the object, 1 its group, 2 everything.
    AddItem(h, "EraseLineMenuItem", "Erase", [this] { EraseHitObject(0); });
    AddItem(h, "EraseGroupItem", "Erase Group", [this] { EraseHitObject(1); });
    AddItem(h, "KeepmeItem", "Keep me", [this] { KeepHitObjectOnly(); });
    AddItem(h, "EraseAllMenuItem", "Erase All", [this] { EraseHitObject(2); });
    h->addSeparator();
    AddItem(h, "MakeAlertItem", "Make Alert", [this] {
        // The object supplies the whole alert, so it is read before ReleaseHitObject lets go of it
        // at the end.
        TLine* object = HitObject();
        if (!object || !object->CanMakeAlert()) return;
        TNewAlert alert;
        alert.kind = object->AlertKind();
        alert.formula = object->AlertFormula();
        alert.condition = object->AlertCondition();
        alert.option1 = object->AlertFlagA();
        alert.option2 = object->AlertFlagB();
        AddAlert(alert);
        ReleaseHitObject();
    });
    AddItem(h, "ColorItem", "Color", [this] { RecolorHitObject(false); });
    AddItem(h, "GroupColorItem", "Group Color", [this] { RecolorHitObject(true); });
    AddItem(h, "CopyLineItem", "Copy", [this] { CopyHitObject(false); });
    AddItem(h, "MoveLineItem", "Move", [this] { CopyHitObject(true); });
    AddItem(h, "ThickItem", "Thick", [this] { ThickenHitObject(false); })->setCheckable(true);
    AddItem(h, "GroupThickItem", "Group Thick", [this] { ThickenHitObject(true); })->setCheckable(true);
    AddItem(h, "EditTextItem", "Edit...", [this] { EditHitText(); });
    AddItem(h, "ShiftGroupVerticallyItem", "Move Group Vertically", [this] { ShiftHitObject(false); });
    AddItem(h, "ShiftSelectionItem", "Move Selection", [this] { ShiftHitObject(true); });
    h->addSeparator();
    AddItem(h, "CancelpopMenuItem", "Cancel", [this] { ReleaseHitObject(); });

    // Cross-hair mode's popup.
    AddItem(cross_hair_menu_, "MakePriceAlertItem", "Make Price Alert", [this] { MakeCrossHairAlert(true); });
    AddItem(cross_hair_menu_, "MakeTimeAlertItem", "Make Time Alert", [this] { MakeCrossHairAlert(false); });
    cross_hair_menu_->addSeparator();
    // It has no handler: choosing it just closes the popup, and cross-hair mode stays on.
    AddItem(cross_hair_menu_, "Cancel1", "Cancel", nullptr);

    // A matrix-cycle point's popup.
    matrix_cycle_menu_ = new QMenu(this);
    matrix_cycle_menu_->setObjectName("MatrixCyclePopupMenu");
    AddItem(matrix_cycle_menu_, "MatrixCycleInvertItem", "Invert", [this] {
        // The point was stored by OpenHitPopup when the right click found it. Its callbacks are
        // optional, so a point that offers no inversion is simply repainted. It stays stored
        // afterwards, until Cancel or the next lookup replaces it.
        if (hit_matrix_point_ && hit_matrix_point_->toggle_inversion) hit_matrix_point_->toggle_inversion();
        RepaintChart();
    });
    AddItem(matrix_cycle_menu_, "MatrixCycleClearAllInversionsItem", "Clear All Inversions", [this] {
        if (hit_matrix_point_ && hit_matrix_point_->clear_all_inversions) hit_matrix_point_->clear_all_inversions();
        RepaintChart();
    });
    AddItem(matrix_cycle_menu_, "MatrixCycleSetupItem", "Setup...",
            [this] { ChartWindowServices().MatrixCycleSetup(*this); });
    AddItem(matrix_cycle_menu_, "MatrixCycleCancelItem", "Cancel", [this] { hit_matrix_point_.reset(); });

    // A wave band's popup.
    wave_band_menu_ = new QMenu(this);
    wave_band_menu_->setObjectName("WaveBandPopUpMenu");
    AddItem(wave_band_menu_, "MakePriceTimeAlert1", "Make Price Time Alert...", [this] { MakeWaveBandAlert(); });

    // The time-study pane's popup.
    QMenu* t = time_study_menu_;
    AddItem(t, "Properties1", "Properties...", [this] {
        // The pane is looked up by the position that TimeStudyPopupOpening stored, not through a
        // kept pointer, and the result is checked because there may be no pane there by the time
        // of the click.
        TQvTimeStudyBox* pane = time_studies_->PaneAt(popup_pane_);
        if (pane && pane->Analysis()) pane->Analysis()->ShowProperties(this);
    });
    AddItem(t, "DetailsItem", "Details...", nullptr);
    pane_indicators_menu_ = AddSubmenu(t, "TechnicalIndicatorsSubMenu", "Technical Indicators");
    // Checking one opens the main window's dialog of that indicator for the
    // chart pane; unchecking takes the indicator off it.
    for (int k : kPanePriceIndicatorOrder) {
        // These five must stay first in the submenu, because TimeStudyPopupOpening ticks them by
        // position. The order table turns a position into a row: the second item takes entry 1,
        // which is 2, and so shows "Dynamic Moving Average".
        QAction* a = AddItem(pane_indicators_menu_, "", kPriceIndicators[k].pane_caption, nullptr);
        a->setCheckable(true);
        // Connected here and not through AddItem, whose handlers take no argument: `checked` is
        // the state after the click and decides between adding and removing.
        connect(a, &QAction::triggered, this, [this, which = kPriceIndicators[k].which](bool checked) {
            TChartWindowServices& s = ChartWindowServices();
            if (checked) s.PriceIndicator(which);
            else if (s.RemovePriceIndicator) s.RemovePriceIndicator(*this, which);
        });
    }
    for (const TIndicatorMenuItem& item : IndicatorMenuItems()) {
        QAction* a = AddItem(pane_indicators_menu_, item.pane_item, item.caption, nullptr);
        if (*item.hint) a->setToolTip(item.hint);
        // The pane's position is read from the action's data at click time, since
        // TimeStudyPopupOpening sets it afresh for the pane that was clicked.
        connect(a, &QAction::triggered, this, [this, a, tag = std::string(item.tag)] {
            ShowIndicatorOptions(a->data().toInt(), tag);
        });
    }
    QAction* reports = AddItem(t, "TimeReports1", "Time Reports...", nullptr);
    connect(reports, &QAction::triggered, this, [this, reports] {
        // The report manager service gets the pane's position along with the window; the pending
        // form used in its place gets neither.
        if (ChartWindowServices().ReportManager.Filled())
            ChartWindowServices().ReportManager(this, reports->data().toInt());
        else
            ShowStartupWindow(PendingForms().ReportManager);
    });
    AddItem(t, "TimeBandsMenuItem", "Time Bands", [this] {
        if (cross_hair_) ToggleCrossHairMode();
        // Time bands are reckoned from the marker's bar, so besides a pane the chart needs primary
        // swings. The menu item is greyed on the same condition.
        TQvTimeStudyBox* pane = time_studies_->PaneAt(popup_pane_);
        if (pane && chart_box_->HasPrimarySwings())
            ChartWindowServices().TimeBands(*this, *pane, chart_box_->MarkerBarNumber());
    });
    AddItem(t, "TurnOffTimeBandsMenuItem", "Remove Time Bands", [this] {
        if (TQvTimeStudyBox* pane = time_studies_->PaneAt(popup_pane_)) {
            pane->HideTimeBand();
            pane->Invalidate();
        }
    });
    AddItem(t, "TabbedMenuItem", "Tabbed", [this] { ToggleTabbedStudies(); })->setCheckable(true);
    AddItem(t, "RemoveThisWindow1", "Remove This Window", [this] {
        TQvTimeStudyBox* pane = time_studies_->PaneAt(popup_pane_);
        if (!pane) return;
        // The histogram's number has to be read and reported before ClosePane, since it comes from
        // the analysis the pane holds. A negative number means there is no histogram to report.
        if (pane->Analysis() && pane->Analysis()->HistogramNumber() >= 0 && ChartWindowServices().HistogramGoes)
            ChartWindowServices().HistogramGoes(pane->Analysis()->HistogramNumber());
        time_studies_->ClosePane(pane);
        if (IShellHost* host = Host()) host->UpdateMainCommands();
    });
    QMenu* pane_size = AddSubmenu(t, "TimeWindowSize1", "Indicator Window Size");
    for (int code = 0; code < 5; ++code)
        AddItem(pane_size, "", kSizeCaptions[code], [this, code] { time_studies_->SetSize(code); })->setCheckable(true);
    connect(t, &QMenu::aboutToShow, this, [this] { TimeStudyPopupOpening(); });

    // The two price-study columns' popups.
    prz_menu_ = new QMenu(this);
    prz_menu_->setObjectName("PRZManagementMenu");
    AddItem(prz_menu_, "ShowPRZItem", "Show PRZ", [this] { ShowPRZColumn(!prz_column_->isVisible()); });
    AddItem(prz_menu_, "RunPRZItem", "Run PRZ...", [this] { RunPriceRhythmZones(); });
    QAction* prz_detail = AddItem(prz_menu_, "ShowPRZDetailItem", "Show PRZ Detail...", [this] { ShowPRZDetail(); });
    // Checked at each opening, because the column's analysis can be replaced or missing between
    // two clicks.
    connect(prz_menu_, &QMenu::aboutToShow, this, [this, prz_detail] {
        TPriceStudyAnalysis* a = prz_column_->Analysis();
        prz_detail->setEnabled(a && a->HasDetails());
    });
    prz_column_->installEventFilter(this);
    // Qt emits customContextMenuRequested only under this policy. The position it passes is in the
    // column's own coordinates, so it is mapped to the screen before the popup is placed.
    prz_column_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(prz_column_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { prz_menu_->popup(prz_column_->mapToGlobal(p)); });
    cpp_menu_ = new QMenu(this);
    cpp_menu_->setObjectName("CPPManagementMenu");
    AddItem(cpp_menu_, "showCPPItem", "Show CPP", [this] { ShowCPPColumn(!cpp_column_->isVisible()); });
    QAction* update_cpp = AddItem(cpp_menu_, "UpdateCPP1", "Update CPP...", [] { ChartWindowServices().ShowFibPriceTool(); });
    QAction* cpp_detail = AddItem(cpp_menu_, "ShowCPPDetailItem", "Show CPP Detail...",
                                  [this] { ChartWindowServices().ShowCPPGrid(*this); });
    connect(cpp_menu_, &QMenu::aboutToShow, this, [this, update_cpp, cpp_detail] {
        // Updating needs primary swings, while the detail grid needs only a chart.
        update_cpp->setEnabled(chart_box_->HasPrimarySwings());
        cpp_detail->setEnabled(GetChart() != nullptr);
    });
    cpp_column_->installEventFilter(this);   // a click highlights the bin under it
    cpp_column_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cpp_column_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { cpp_menu_->popup(cpp_column_->mapToGlobal(p)); });

    // The keys the popups show ("Export bars as CSV..." Ctrl+E, the indicator
    // windows' Ctrl+T) work from the window and its panes with the menus closed.
    ReachPopupShortcuts(*this,
                        {pic_menu_, line_hit_menu_, cross_hair_menu_, matrix_cycle_menu_, wave_band_menu_,
                         time_study_menu_, prz_menu_, cpp_menu_},
                        [this] { UpdateChartPopupItems(); });
}

// ---- the chart pane's popup ----

void TChartChildWindow::ChartPopupOpening() {
    // The preparation service runs first, so the item states below are read after anything it
    // changes. The personal alerts are rebuilt here and not in UpdateChartPopupItems, because the
    // shortcut keys run that method too and have no use for them.
    ChartWindowServices().PrepareChartPopup();
    UpdateChartPopupItems();
    RebuildMyAlerts();
}

// Runs when the popup opens and also for the shortcut keys while it is closed, so it must leave
// every item correct without relying on the popup being shown.
void TChartChildWindow::UpdateChartPopupItems() {
    QMenu* m = pic_menu_;
    auto item = [m](const char* name) { return m->findChild<QAction*>(name); };
    // The list holds separators and submenu entries too, each counting as one position. As
    // BuildMenus adds them, Erase, Crosshair, Indicators and Alerts come first and are left as
    // they are.
    const QList<QAction*> actions = m->actions();
    // Every item from the fifth on is enabled, then the panes' items follow them.
    for (int i = 4; i < actions.size(); ++i) actions[i]->setEnabled(true);
    const bool panes = time_studies_->HasPanes();
    // Without panes both items are off. With panes, AllHidden picks exactly one of the two, which
    // is what keeps their shared key unambiguous.
    item("ShowAllTimeWindows")->setEnabled(panes && time_studies_->AllHidden());
    item("Hidealltimewindows")->setEnabled(panes && !time_studies_->AllHidden());
    item("CloseAllTimeWindowsMenuItem")->setEnabled(panes);
    // The check is optional: when nobody has supplied one, the portfolio manager counts as
    // available.
    const auto& available = ChartWindowServices().PortfolioManagerAvailable;
    item("mnuGoToPortfolioManager2")->setEnabled(!available || available());
    item("PRZ1")->setChecked(prz_column_->isVisible());
    item("ShowCustomPriceProjection1")->setChecked(cpp_column_->isVisible());
    if (QMenu* size = m->findChild<QMenu*>("WindowSize1")) {
        const QList<QAction*> codes = size->actions();
        for (int code = 0; code < codes.size(); ++code) codes[code]->setChecked(code == time_studies_->SizeCode());
    }
}

void TChartChildWindow::RebuildMyAlerts() {
    // Cleared before the service is checked, so a service that has gone leaves an empty menu and
    // not entries from the last opening.
    ClearGroupedItems(my_alerts_menu_);
    TChartWindowServices& services = ChartWindowServices();
    if (!services.PersonalAlertFormulas.Filled()) return;
    const std::vector<TAlertFormulaItem> formulas = services.PersonalAlertFormulas();
    AddGroupedItems(my_alerts_menu_, AlertMenuEntries(formulas), [this, formulas](int i) {
        const TAlertFormulaItem& f = formulas[static_cast<size_t>(i)];
        // A personal alert may have no formula of its own; its `other` text is then used instead.
        // The `true` marks the alert as personal.
        MakeFormulaAlert(f.formula.empty() ? f.other : f.formula, f.name, true, f.option1, f.option2);
    });
}

// ---- the time-study pane's popup ----

void TChartChildWindow::TimeStudyPopupOpening() {
    // On locked charts the rhythm zone windows are hidden as soon as this popup opens, whatever is
    // chosen from it.
    IShellHost* host = Host();
    TChartWindowServices& services = ChartWindowServices();
    if (host && host->ChartsLocked() && services.HideRhythmZoneWindows) services.HideRhythmZoneWindows(false);
    QMenu* t = time_study_menu_;
    auto item = [t](const char* name) { return t->findChild<QAction*>(name); };
    if (QMenu* size = t->findChild<QMenu*>("TimeWindowSize1")) {
        const QList<QAction*> codes = size->actions();
        for (int code = 0; code < codes.size(); ++code) codes[code]->setChecked(code == time_studies_->SizeCode());
    }
    item("TimeBandsMenuItem")->setEnabled(chart_box_->HasPrimarySwings());
    item("TabbedMenuItem")->setChecked(chart_box_->GetState().IndicatorsTabbed());
    const QList<QAction*> pane_items = pane_indicators_menu_->actions();
    // Only the five price indicators are ticked; the form-based indicators behind them in the
    // submenu are not checkable. Position k goes through the same order table that BuildMenus
    // used, so tick and caption agree.
    for (int k = 0; k < 5 && k < pane_items.size(); ++k) {
        const TPriceIndicator which = kPriceIndicators[kPanePriceIndicatorOrder[k]].which;
        pane_items[k]->setChecked(services.PriceIndicatorOn && services.PriceIndicatorOn(*this, which));
    }
    // IndexOfPane is negative for a pane the manager does not hold, and that is stored as 0.
    // PaneAt then decides whether there is a pane to describe; if not, the pane's own items are
    // left alone.
    popup_pane_ = std::max(0, time_studies_->IndexOfPane(time_studies_->PopupPane()));
    TQvTimeStudyBox* pane = time_studies_->PaneAt(popup_pane_);
    if (!pane) return;
    QAction* properties = item("Properties1");
    QAction* details = item("DetailsItem");
    item("TurnOffTimeBandsMenuItem")->setEnabled(pane->TimeBand().shown);
    if (TTimeStudyAnalysis* analysis = pane->Analysis()) {
        // The analysis words both items itself, and an empty caption hides the item. Details can
        // also be shown but greyed, when the analysis has a caption for them but nothing to show
        // yet.
        const QString p = QString::fromStdString(analysis->PropertiesCaption());
        const QString d = QString::fromStdString(analysis->DetailsCaption());
        properties->setText(p);
        properties->setEnabled(true);
        properties->setVisible(!p.isEmpty());
        details->setText(d);
        details->setEnabled(analysis->HasDetails());
        details->setVisible(!d.isEmpty());
    } else {
        // The text must be put back, as the last opening may have left another analysis's caption
        // on the item. A pane without an analysis shows "Properties..." greyed and no details
        // item.
        properties->setText("Properties...");
        properties->setEnabled(false);
        properties->setVisible(true);
        details->setVisible(false);
    }
    // The items that act on this pane carry its position.
    properties->setData(popup_pane_);
    item("TimeReports1")->setData(popup_pane_);
    for (QAction* a : pane_items) a->setData(popup_pane_);
}

// The panes are arranged after the visibility changes, so the layout is worked out with the column
// already in its new state.
void TChartChildWindow::ShowPRZColumn(bool on) {
    prz_column_->setVisible(on);
    ArrangePanes();
}

void TChartChildWindow::ShowCPPColumn(bool on) {
    cpp_column_->setVisible(on);
    ArrangePanes();
}

// ---- right clicks that hit something ----

bool TChartChildWindow::OpenHitPopup(int x, int y, const QPoint& global) {
    // Tries a drawn object, then a matrix-cycle point, then a wave band, and the first hit wins;
    // false means that no popup was opened. Locked charts skip only the drawn objects, whose popup
    // edits them. With no host the chart counts as unlocked.
    IShellHost* host = Host();
    if (!host || !host->ChartsLocked()) {
        if (TLine* object = chart_box_->ObjectAt(x, y)) {
            // popup() returns at once, before anything is chosen, so what was hit is kept in
            // members for the handlers. The object must be set before SetupLineHitMenu, which
            // reads it, and the click's screen position is kept for placing the arrow pad.
            SetHitObject(object);
            hit_point_ = global;
            object->Select();
            SetupLineHitMenu();
            line_hit_menu_->popup(global);
            return true;
        }
    }
    if (ChartWindowServices().MatrixCyclePointAt) {
        // Stored even when nothing was hit, which drops the point of an earlier click.
        hit_matrix_point_ = ChartWindowServices().MatrixCyclePointAt(*this, x, y);
        if (hit_matrix_point_) {
            matrix_cycle_menu_->popup(global);
            return true;
        }
    }
    // A hit fills hit_band_, which MakeWaveBandAlert reads when the item is chosen.
    if (chart_box_->WaveBandAt(x, y, hit_band_)) {
        wave_band_menu_->popup(global);
        return true;
    }
    return false;
}

// Null means the object belongs to no group: nothing is hit, no owner was found, or the owner is
// the top set, which holds everything on the chart and must not be edited as a group.
TLineSet* TChartChildWindow::HitGroup() const {
    if (!HitObject()) return nullptr;
    TLineSet& top = chart_box_->Lines();
    TLineSet* parent = top.FindOwner(HitObject());
    return parent && parent != &top ? parent : nullptr;
}

void TChartChildWindow::SetupLineHitMenu() {
    TLine* object = HitObject();
    if (!object) return;
    QMenu* h = line_hit_menu_;
    auto item = [h](const char* name) { return h->findChild<QAction*>(name); };
    TLineSet* group = HitGroup();
    // An object that is itself a group counts too, even when it lies directly in the top set and
    // HitGroup is null.
    const bool in_group = group || object->IsGroup();
    item("GroupColorItem")->setVisible(in_group);
    item("EraseGroupItem")->setEnabled(in_group);
    item("KeepmeItem")->setEnabled(in_group);
    item("ColorItem")->setVisible(object->CanRecolor());
    item("EraseLineMenuItem")->setEnabled(object->CanErase());
    item("EditTextItem")->setVisible(dynamic_cast<TText*>(object) != nullptr);
    item("CopyLineItem")->setEnabled(object->CanCopy());
    item("MoveLineItem")->setEnabled(object->CanCopy());
    QAction* alert = item("MakeAlertItem");
    if (object->CanMakeAlert()) {
        alert->setText(QString::fromStdString("Make " + object->AlertCaption() + " alert ..."));
        alert->setEnabled(true);
    } else {
        alert->setText("Alert");
        alert->setEnabled(false);
    }
    QAction* thick = item("ThickItem");
    thick->setVisible(object->CanThicken());
    // Thick means any width above 1. ThickenHitObject tests for exactly 1 and switches to the
    // other state, so tick and click agree. The group item shows the hit object's width, not that
    // of the whole group.
    thick->setChecked(object->Width > 1);
    QAction* group_thick = item("GroupThickItem");
    group_thick->setVisible(object->CanThicken() && in_group);
    group_thick->setChecked(object->Width > 1);
    // ShiftHitObject moves the group when there is one, so a move is offered when either the
    // object or its group allows it.
    TLine* whole = group ? static_cast<TLine*>(group) : object;
    item("ShiftSelectionItem")->setVisible(object->CanShiftSelection() || whole->CanShiftSelection());
    item("ShiftGroupVerticallyItem")->setVisible(object->CanShiftVertically() || whole->CanShiftVertically());
}

// The bare pointer is stored together with the object's life watch, which expires when the object
// is destroyed. Both must change together, so hit_object_ should be set only through here; null
// clears the two.
void TChartChildWindow::SetHitObject(TLine* object) {
    hit_object_ = object;
    hit_watch_ = object ? object->LifeWatch() : std::weak_ptr<const void>();
}

void TChartChildWindow::ReleaseHitObject() {
    // The object is taken out before the member is cleared, and Deselect comes last. If
    // deselecting throws, nothing is left marked as hit.
    TLine* object = HitObject();
    SetHitObject(nullptr);
    if (!object) return;
    try {
        object->Deselect();
        RepaintChart();
    } catch (...) {
        // Releasing never disturbs the user.
    }
}

// ---- the drawn object's edits ----

void TChartChildWindow::BeginObjectEdit() {
    // Must run before the first change of an edit, since the snapshot is what undo returns to.
    SaveUndoSnapshot();
}

// Modes 0 and 1 remove the object or its group at once and then start the erase tool in the same
// mode. Mode 2 removes nothing itself and leaves the work to the erase-all service.
void TChartChildWindow::EraseHitObject(int mode) {
    TLine* object = HitObject();
    if (!object) return;
    TLineSet& top = chart_box_->Lines();
    auto& mouse = ChartMouseServices();
    if (mode == 2) {
        // The erase-all question comes first; the objects go only on Yes.
        ReleaseHitObject();
        if (mouse.erase_all_lines) {
            SaveUndoSnapshot();
            mouse.erase_all_lines();
        } else {
            LogNotBuiltYet("Erase All");
        }
        return;
    }
    BeginObjectEdit();
    // Cleared directly, without ReleaseHitObject: the object is about to be removed, so there is
    // no point in deselecting it, and no pointer to it may stay behind.
    SetHitObject(nullptr);
    if (mode == 0) {
        top.Remove(object);
    } else {
        TLineSet* group = top.FindOwner(object);
        // The top set is never removed. An object lying directly in it is removed alone, which
        // also covers a group that was itself the object hit.
        top.Remove(group && group != &top ? static_cast<TLine*>(group) : object);
    }
    RepaintChart();
    ArrangePanes();
    if (mouse.start_erase_tool) mouse.start_erase_tool(mode);
    else LogNotBuiltYet("Erase");
}

void TChartChildWindow::KeepHitObjectOnly() {
    TLine* object = HitObject();
    if (!object) return;
    BeginObjectEdit();
    // The top set is no group: keeping one object there would erase every other.
    if (TLineSet* group = HitGroup()) group->KeepOnly(object);
    // The kept object is still on the chart, so here it is properly deselected, unlike in
    // EraseHitObject.
    ReleaseHitObject();
    ArrangePanes();
    if (ChartMouseServices().start_erase_tool) ChartMouseServices().start_erase_tool(3);
    else LogNotBuiltYet("Erase");
}

void TChartChildWindow::RecolorHitObject(bool group) {
    TLine* object = HitObject();
    if (!object) return;
    // No value means the user chose no colour: the object is released unchanged and no undo step
    // is saved.
    const std::optional<int32_t> color = AskObjectColor(this, object->Color);
    if (color) {
        BeginObjectEdit();
        if (!group) {
            object->Color = *color;
        } else if (TLineSet* set = GroupOf(object, HitGroup(), chart_box_->Lines())) {
            set->SetColorAll(*color);
        }
    }
    ReleaseHitObject();
    RepaintChart();
}

void TChartChildWindow::ThickenHitObject(bool group) {
    TLine* object = HitObject();
    if (!object) return;
    BeginObjectEdit();
    // Width 1 becomes 3, and any other width, 2 or 3 alike, becomes 1. In a group edit the hit
    // object decides for all: if it has width 1, the whole set gets 3, including members that were
    // already thick.
    const int32_t width = object->Width == 1 ? 3 : 1;
    if (!group) {
        object->Width = width;
    } else if (TLineSet* set = GroupOf(object, HitGroup(), chart_box_->Lines())) {
        set->SetWidthAll(width);
    }
    ReleaseHitObject();
    RepaintChart();
}

void TChartChildWindow::CopyHitObject(bool move) {
    TLine* object = HitObject();
    if (!object) return;
    // Checked before anything changes, so a missing copy tool costs no undo step and leaves the
    // object in place.
    auto& start = ChartMouseServices().start_copy_tool;
    if (!start) {
        LogNotBuiltYet(move ? "Move" : "Copy");
        ReleaseHitObject();
        return;
    }
    // Only a move takes something off the chart here, so only a move saves an undo step, and it
    // does so while the object is still in its set.
    if (move) BeginObjectEdit();
    ReleaseHitObject();
    if (!move) {
        // For a copy the original stays on the chart, so there is nothing to give back and no
        // callback is passed.
        start(*chart_box_, *object, nullptr);
        return;
    }
    // The copy tool is made from the object, which leaves the chart but is
    // kept until the copy is placed: a cancelled move gives it back.
    FinishHeldObject(true);
    // The release above cleared the hit object. It is set again because HoldHitObjectUntilPlaced
    // takes the object from there.
    SetHitObject(object);
    HoldHitObjectUntilPlaced();
    // Nothing is held when the object's owner could not be found; the move then ends here.
    if (!held_object_) return;
    // The tool may report back after the window has gone; the QPointer is null by then and the
    // call does nothing.
    start(*chart_box_, *held_object_->object, [self = QPointer(this)](bool placed) {
        if (self) self->FinishHeldObject(placed);
    });
}

void TChartChildWindow::EditHitText() {
    auto* text = dynamic_cast<TText*>(HitObject());
    if (!text) return;
    // The snapshot comes before the text is taken out, so undo brings back the original text in
    // its old place.
    BeginObjectEdit();
    ReleaseHitObject();
    // Text and font are copied while the object is certainly alive, because the add-text tool
    // works from these copies and not from the object.
    const std::string lines = text->GetLines();
    const TTextFont font = text->Font;
    FinishHeldObject(true);
    SetHitObject(text);
    HoldHitObjectUntilPlaced();
    RepaintChart();
    TChartWindowServices& services = ChartWindowServices();
    if (!services.StartAddText.Filled()) {
        // Nothing can place the text again: it stays where it was.
        services.StartAddText(*chart_box_, lines, font, nullptr);
        FinishHeldObject(false);
        return;
    }
    // The tool places a new text. When it reports true the held original is dropped, and when it
    // reports false the original goes back to its old position.
    services.StartAddText(*chart_box_, lines, font, [self = QPointer(this)](bool placed) {
        if (self) self->FinishHeldObject(placed);
    });
}

// Takes the hit object out of its set and remembers set and position, so that FinishHeldObject can
// put it back. If no owner is found nothing is held, yet the hit object is cleared all the same,
// so callers check held_object_.
void TChartChildWindow::HoldHitObjectUntilPlaced() {
    TLine* object = HitObject();
    SetHitObject(nullptr);
    TLineSet& top = chart_box_->Lines();
    TLineSet* owner = top.FindOwner(object);
    if (!owner) return;
    // The position must be counted before Extract, which takes the object out of the set. Extract
    // also passes ownership to the held record.
    int index = 0;
    while (index < owner->Count() && owner->GetLine(index) != object) ++index;
    auto held = std::make_unique<THeldObject>();
    held->object = owner->Extract(object);
    held->owner = owner;
    held->index = index;
    held_object_ = std::move(held);
    RepaintChart();
}

void TChartChildWindow::FinishHeldObject(bool placed) {
    // Moving the record out empties the member first, so a second call does nothing. When the
    // object was placed, the record goes out of scope here and the original is destroyed with it;
    // callers also use this to drop an object left from an earlier edit.
    std::unique_ptr<THeldObject> held = std::move(held_object_);
    if (!held || placed) return;
    // Back where it was, unless its set went meanwhile (then at the top).
    TLineSet& top = chart_box_->Lines();
    // The top set is compared separately because no set in the tree owns it, so FindOwner could
    // not confirm it.
    const bool owner_alive = held->owner == &top || top.FindOwner(held->owner) != nullptr;
    TLineSet* owner = owner_alive ? held->owner : &top;
    // The set may have shrunk meanwhile. An object held from position 5 goes in at 3, the end,
    // when only three lines are left.
    owner->Insert(std::min(held->index, owner->Count()), std::move(held->object));
    ArrangePanes();
    RepaintChart();
}

void TChartChildWindow::ShiftHitObject(bool sideways) {
    TLine* object = HitObject();
    if (!object) return;
    // Checked before the snapshot, so a missing arrow pad adds no empty undo step.
    if (!ChartWindowServices().ArrowPad.Filled()) {
        LogNotBuiltYet(ChartWindowServices().ArrowPad.Name());
        ReleaseHitObject();
        return;
    }
    BeginObjectEdit();
    TLineSet* group = HitGroup();
    TLine* whole = group ? static_cast<TLine*>(group) : object;
    // At the mouse's x and the object's first point's height.
    const int y = chart_box_->PriceToPixel(object->Point1.Price);
    // hit_point_ is already a screen position, while the price's height is in the chart pane's
    // coordinates, so only the height needs mapping.
    const QPoint global(hit_point_.x(), chart_box_->mapToGlobal(QPoint(0, y)).y());
    // The pad holds the moved object's life watch, never the bare address:
    // an object freed meanwhile is not moved, and the pad closes.
    const std::weak_ptr<const void> watch = whole->LifeWatch();
    ChartWindowServices().ArrowPad(
        *this, global, sideways,
        [self = QPointer(this), whole, watch](int dx, int dy) {
            // Returning false tells the pad that there is nothing left to move. Both checks are
            // needed, because the window or the object alone may have gone.
            if (!self || watch.expired()) return false;
            whole->MoveBy(dx, dy);
            self->RepaintChart();
            return true;
        },
        [self = QPointer(this)] {
            if (self) self->ReleaseHitObject();
        });
}

// ---- alerts ----

bool TChartChildWindow::AddAlert(TNewAlert alert) {
    // The alert is taken by value, so the window's identity and the chart's data are filled in on
    // a copy. Without a chart the symbol and interval are empty and the alert is not live.
    TChart* chart = GetChart();
    alert.window_id = ChartId();
    alert.symbol = chart ? chart->GetSymbol() : std::string();
    alert.interval = chart ? AlertIntervalOf(*chart) : std::string();
    alert.live = chart && chart->IsLive();
    IChartAlertList* list = ChartWindowServices().AlertList;
    if (!list) {
        LogNotBuiltYet("Alert List");
        return false;
    }
    // A failure ends here: it is logged, shown to the user and returned as false, so the menu
    // handlers that call this need no handling of their own.
    try {
        list->AddAlert(alert);
        return true;
    } catch (const std::exception& e) {
        Log().LogError(std::string("Unable to make the alert: ") + e.what());
        ShowMessageBox(e.what());
        return false;
    }
}

bool TChartChildWindow::MakeFormulaAlert(const std::string& formula, const std::string& name, bool personal,
                                         bool option1, bool option2) {
    TChart* chart = GetChart();
    TNewAlert alert;
    alert.kind = 4;
    // The chart's price type is written into the formula's clauses, so a formula not made for this
    // chart reads prices in its format; without a chart the type is 0.
    alert.condition = ReplaceClauseNumber(formula, chart ? chart->GetPriceType() : 0);
    alert.name = name;
    alert.personal = personal;
    alert.option1 = option1;
    alert.option2 = option2;
    return AddAlert(alert);
}

void TChartChildWindow::MakeCrossHairAlert(bool price) {
    TChart* chart = GetChart();
    if (!chart) return;
    // The cross-hair's place is read before leaving its mode.
    const double date = chart_box_->CrosshairDate();
    const double at_price = chart_box_->CrosshairPrice();
    if (cross_hair_) ToggleCrossHairMode();
    TClauseEncoders* e = InstalledClauseEncoders();
    if (!e) {
        LogNotBuiltYet("Formula clauses");
    } else {
        TNewAlert alert;
        alert.kind = 1;
        const bool intraday = chart->IsIntraday();
        // Both alerts compare with ">": the price one sets a bar's close against the cross-hair's
        // price, the time one sets the time against its date. Whether the chart is intraday
        // selects the matching time clause.
        alert.condition = price ? e->EncodeBarPriceClause("close") + e->EncodeCompareClause(">") +
                                      e->EncodePriceClause(chart->GetPriceType(), at_price)
                                : e->EncodeFixedTimeTypeClause(intraday) + e->EncodeCompareClause(">") +
                                      e->EncodeTimeClause(intraday, date);
        AddAlert(alert);
    }
    // Pending events are handled before the last toggle, while cross-hair mode is still off. That
    // toggle then restores the mode the popup was opened in, also when no alert could be made.
    QApplication::processEvents();
    ToggleCrossHairMode();
}

void TChartChildWindow::MakeWaveBandAlert() {
    TChart* chart = GetChart();
    TClauseEncoders* e = InstalledClauseEncoders();
    if (!chart) return;
    if (!e) {
        LogNotBuiltYet("Formula clauses");
        return;
    }
    const TPriceTimeRect& band = hit_band_;
    // The band's corners may come in either order: with a first price of 98 and a second of 105,
    // high is 105 and low is 98.
    const float high = std::max(band.FirstPrice, band.SecondPrice);
    const float low = std::min(band.FirstPrice, band.SecondPrice);
    // The band holds bar numbers, which are turned into dates here because the clause is written
    // in dates.
    const double first = chart->GetBar(band.FirstBar).Date, second = chart->GetBar(band.SecondBar).Date;
    // Each pair lower bound first, as the clause shows it and its formula reads it.
    const std::string clause = e->EncodeTimeAndPriceBetweenClause(chart->IsIntraday(), chart->GetPriceType(), low,
                                                                  high, std::min(first, second), std::max(first, second));
    // Sent through MakeFormulaAlert, so a wave band becomes an ordinary formula alert of kind 4,
    // not a personal one, with both options off.
    MakeFormulaAlert(clause, "Wave band: " + band.Caption, false, false, false);
}

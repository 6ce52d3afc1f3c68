// chart_child_window.cpp — creation, layout, opening a chart, the common tail
// after new bars, computations and repainting, training, the title and the
// base form's answers. The mouse is in chart_child_window_mouse.cpp; live
// bars, automatic update and the workspace element in
// chart_child_window_update.cpp.
// Before any Qt header: the element model has a member named like a Qt keyword.
#include "chart/chart_element.h"
#include "chart/line_set.h"

#include "chart/ui/chart_child_window.h"
#include "chart/ui/tick_setup_prompt.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "chart/zoom_tool.h"
#include "core/alert_interval.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "shell/base/study_services.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <algorithm>
#include <utility>
#include <cstdio>

namespace {

constexpr int kTimeAxisHeight = 18;
constexpr int kPrzWidth = 20;
constexpr int kCppWidth = 30;
constexpr int kLastBarLabelGap = 10;  // pixels between two texts of the last-bar panel

// The room the last-bar panel leaves its texts: its width less its margins,
// the gaps between the texts and the small buttons after them.
int LastBarLabelRoom(const QWidget* panel, QLabel* const (&labels)[6]) {
    const QMargins margins = panel->layout()->contentsMargins();
    int room = panel->width() - margins.left() - margins.right() - 5 * kLastBarLabelGap;
    for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && std::find(std::begin(labels), std::end(labels), w) == std::end(labels))
            room -= w->sizeHint().width();
    return room;
}

// The width the panel's texts take all shown.
int LastBarLabelsNeed(QLabel* const (&labels)[6]) {
    int need = 0;
    for (const QLabel* l : labels) need += l->sizeHint().width();
    return need;
}

// A narrow window shows as many of the last bar's texts as fit whole: the
// date, then the close, high, low, change and open as room allows; a text
// that would be cut is left out.
void FitLastBarLabels(QWidget* panel, QLabel* const (&labels)[6]) {
    if (!panel || !panel->layout()) return;
    int room = LastBarLabelRoom(panel, labels);
    bool fits = true;
    for (int k : {0, 4, 2, 3, 5, 1}) {
        const int need = labels[k]->sizeHint().width();
        fits = fits && need <= room;
        if (fits) room -= need;
        labels[k]->setVisible(fits);
    }
}
constexpr int kParkedRetryMs = 100;

std::string NewWindowId() {
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    uint32_t first = 0;
    for (int i = 0; i < 4; ++i) first = (first << 8) | static_cast<uint8_t>(bytes[i]);
    return std::to_string(static_cast<int32_t>(first));
}

}  // namespace

TChartMouseServices& ChartMouseServices() {
    static TChartMouseServices services;
    return services;
}

TChartChildWindow::TChartChildWindow(QWidget* parent) : TQVMDIBaseForm(parent) {
    setObjectName("ChartChildWindow");
    client_ = new QWidget;
    client_->setObjectName("ChartClient");
    client_->installEventFilter(this);
    setWidget(client_);

    auto_update_.Frequency = std::clamp(ReadMainIniInteger("AutoUpdate", "Frequency", 10), 1, 9999);
    auto_update_.Interval = ReadMainIniInteger("AutoUpdate", "Interval", 1) == 60 ? 60 : 1;

    // The last-bar panel with the window's small buttons.
    top_panel_ = new QWidget(client_);
    top_panel_->setObjectName("TopPanel");
    top_panel_->setAutoFillBackground(true);
    QPalette pal = top_panel_->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 232));
    top_panel_->setPalette(pal);
    auto* top = new QHBoxLayout(top_panel_);
    top->setContentsMargins(3, 1, 3, 1);
    // Ten pixels between the labels; the small buttons after them sit close,
    // so a window of the size a new one has shows the labels whole.
    top->setSpacing(0);
    const char* names[6] = {"lastDate", "lastOpen", "lastHIgh", "lastLow", "lastClose", "lastChange"};
    for (int i = 0; i < 6; ++i) {
        last_labels_[i] = new QLabel(top_panel_);
        last_labels_[i]->setObjectName(names[i]);
        if (i > 0) top->addSpacing(kLastBarLabelGap);
        top->addWidget(last_labels_[i]);
    }
    top->addStretch(1);
    notes_label_ = new QLabel("N", top_panel_);
    notes_label_->setObjectName("HasNotesLabel");
    notes_label_->hide();
    notes_label_->installEventFilter(this);   // a click opens the notes
    top->addWidget(notes_label_);
    auto make_button = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(top_panel_);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setAutoRaise(true);
        top->addWidget(b);
        return b;
    };
    freeze_scale_button_ = make_button("FreezeScaleButton", " F", "Freeze Scale [F]");
    auto* overlay_action = new QAction("+", this);
    overlay_action->setObjectName("ChartOverlayAction");
    overlay_action->setToolTip("Manage Chart Overlays");
    connect(overlay_action, &QAction::triggered, this, [this] { ManageOverlays(); });
    chart_overlays_button_ = new QToolButton(top_panel_);
    chart_overlays_button_->setObjectName("ChartOverlaysButton");
    chart_overlays_button_->setDefaultAction(overlay_action);
    chart_overlays_button_->setAutoRaise(true);
    top->addWidget(chart_overlays_button_);
    lock_scroll_button_ = make_button("LockScrollButton", "L", "Prevent auto-scroll when new bar arrives");
    auto_update_button_ = make_button("AutoUpdateButton", QString::fromUtf8("\u2022"), "Auto Update");
    auto_update_button_->setContextMenuPolicy(Qt::CustomContextMenu);
    SetAutoUpdateColor(Qt::red);
    auto_update_button_->setVisible(GlobalOptions().TimerVisible);
    connect(auto_update_button_, &QToolButton::clicked, this, [this] { UpdateTimerAction(); });
    connect(freeze_scale_button_, &QToolButton::clicked, this, [this] {
        chart_box_->FreezeScale = freeze_scale_button_->isChecked();
        if (!chart_box_->FreezeScale) RepaintChart();
    });
    BuildTopPanelControls(top_panel_);
    for (QToolButton* b : top_panel_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->setFixedWidth(std::max(16, b->fontMetrics().horizontalAdvance(b->text().trimmed()) + 10));
    top_panel_->setFixedHeight(top_panel_->sizeHint().height());
    top_panel_->hide();

    // The chart pane first, then the columns and axes bound to it.
    chart_box_ = new TQvChartBox(client_);
    chart_box_->SetLiveChartWindow(this);
    chart_box_->setObjectName("ChartBox");
    chart_box_->setMouseTracking(true);
    chart_box_->installEventFilter(this);
    chart_box_->setContextMenuPolicy(Qt::CustomContextMenu);
    pic_menu_ = new QMenu(this);
    pic_menu_->setObjectName("PicManagementMenu");
    cross_hair_menu_ = new QMenu(this);
    cross_hair_menu_->setObjectName("CrossHairPopupMenu");
    IShellHost* host = Host();
    if (!host || !host->ChartsLocked()) chart_popup_ = pic_menu_;
    connect(chart_box_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (std::exchange(suppress_chart_popup_, false)) return;
        // While a window holds the charts the chart has no popup: its items
        // (swing files, templates, workspaces) would change what the window
        // measures, however the popup was given back meanwhile.
        if (IShellHost* host = Host(); host && host->ChartsLocked()) return;
        if (chart_popup_ && MouseMode() == kMouseNormal) chart_popup_->popup(chart_box_->mapToGlobal(p));
    });
    chart_box_->OnRestoredHistory = [this] { unchanged_at_history_ = IsSavedElement(); };
    chart_box_->OnAfterPaint = [this] {
        if (time_studies_) time_studies_->PaintShown();
        FollowPriceLabels();
    };
    // The main window's swing panels and commands follow the pane's swings.
    chart_box_->SetSwingsChangedStep(TSwingsChangedStep::kChartWindow, [this] { SwingsChanged(); });
    // The main window's bar panels follow the keyboard marker.
    marker_slot_ = chart_box_->Marker().AddListener(
        [this](int bar) {
            if (IShellHost* h = Host(); h && IsActiveChart()) h->ShowBarInfo(bar);
        },
        this);
    chart_box_->LoadFonts();
    chart_box_->setGeometry(0, 0, 100, 100);
    chart_box_->lower();

    prz_column_ = new TQvPriceStudyBox(client_);
    prz_column_->setObjectName("PRZColumn");
    prz_column_->hide();
    cpp_column_ = new TQvPriceStudyBox(client_);
    cpp_column_->setObjectName("CPPColumn");
    cpp_column_->hide();
    price_box_ = new TQvPriceBox(client_);
    price_box_->setObjectName("PriceBox");
    price_box_->installEventFilter(this);
    price_label_box_ = new TQvPriceLabelBox(client_);
    price_label_box_->setObjectName("PriceLabelBox");
    price_label_box_->hide();
    time_box_ = new TQvTimeBox(client_);
    time_box_->setObjectName("TimeBox");
    time_box_->installEventFilter(this);
    for (TQVGraphBox* pane : std::initializer_list<TQVGraphBox*>{prz_column_, cpp_column_, price_box_,
                                                                 price_label_box_, time_box_})
        pane->SetChartBox(chart_box_);
    price_box_->LoadFont();
    price_label_box_->LoadFont();
    time_box_->LoadFont();
    chart_box_->SetTimeBox(time_box_);
    chart_box_->SetPriceBox(price_box_);
    chart_box_->SetPriceStudyBox1(prz_column_);
    chart_box_->SetPriceStudyBox2(cpp_column_);
    chart_box_->SetPriceLabelBox(price_label_box_);

    tab_control_ = new QTabBar(client_);
    tab_control_->setObjectName("IndicatorTabControl");
    tab_control_->setDrawBase(false);
    time_study_menu_ = new QMenu(this);
    time_study_menu_->setObjectName("TimeStudyPopUpMenu");
    time_studies_ = std::make_unique<TTimeStudyManager>(client_, chart_box_, tab_control_, time_study_menu_, 3,
                                                        [this] { ArrangePanes(); });
    BuildMenus();

    element_ = std::make_unique<TChartElement>();
    element_->id = NewWindowId();

    computations_timer_ = new QTimer(this);
    computations_timer_->setInterval(std::max(1, GlobalOptions().ComputationUpdateInterval));
    connect(computations_timer_, &QTimer::timeout, this, [this] {
        if (computations_pending_) UpdateComputations();
    });
    auto_update_timer_ = new QTimer(this);
    auto_update_timer_->setObjectName("AutoUpdateTimer");
    connect(auto_update_timer_, &QTimer::timeout, this, [this] { AutoUpdateTick(); });
    retry_timer_ = new QTimer(this);
    retry_timer_->setInterval(1000);
    retry_timer_->setSingleShot(true);
    connect(retry_timer_, &QTimer::timeout, this, [this] { AutoUpdateTick(); });
    // Parked live bars that found the chart still busy look again a little
    // later rather than at once, so a long load costs no processor time.
    parked_retry_timer_ = new QTimer(this);
    parked_retry_timer_->setObjectName("ParkedBarRetryTimer");
    parked_retry_timer_->setInterval(kParkedRetryMs);
    parked_retry_timer_->setSingleShot(true);
    connect(parked_retry_timer_, &QTimer::timeout, this, [this] { merge_.RetryParked(); });
    // Activation makes this chart pane the main window's; leaving the window
    // ends its cross-hair and the current tool.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        const bool was = before & Qt::WindowActive, is = now & Qt::WindowActive;
        if (is && !was) {
            if (IShellHost* host = Host()) {
                host->SetActiveChartBox(chart_box_);
                if (ready_) {
                    host->UpdateMainCommands();
                    host->SyncChartButtons();
                }
            }
            // The panels show this chart's bar once the activation is
            // complete (the main window's active child is this one by then).
            QTimer::singleShot(0, this, [this] {
                if (IShellHost* h = Host(); h && ready_ && IsActiveChart()) h->ShowBarInfo(chart_box_->HotBarNumber());
            });
            // However the window came forward (a click on its title bar, a
            // tab, the next-window key, a chart opened), its keys work at once.
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == this || !isAncestorOf(focus)) chart_box_->setFocus(Qt::ActiveWindowFocusReason);
        } else if (was && !is) {
            if (cross_hair_) ToggleCrossHairMode();
            if (ChartMouseServices().cancel_tool) ChartMouseServices().cancel_tool();
        }
    });
    resize(kBaseFormWidth, kBaseFormHeight);
}

TChartChildWindow::~TChartChildWindow() {
    // Windows of ours that close with us (the arrow pad) find nothing to release.
    SetHitObject(nullptr);
    chart_box_->Marker().RemoveListener(marker_slot_);
    chart_box_->SetSwingsChangedStep(TSwingsChangedStep::kChartWindow, nullptr);
    if (IShellHost* host = Host(); host && host->ActiveChartBox() == chart_box_)
        host->SetActiveChartBox(nullptr);
    time_studies_.reset();
    // A live chart goes while the window it hands bars to is still whole,
    // so its feed requests are cancelled before anything of ours is gone.
    chart_box_->SetLiveChartWindow(nullptr);
    if (TChart* chart = chart_box_->GetChart(); chart && chart->IsLive()) chart_box_->FreeChart();
}

TChart* TChartChildWindow::GetChart() const { return chart_box_ ? chart_box_->GetChart() : nullptr; }

bool TChartChildWindow::IsActiveChart() const {
    IShellHost* host = Host();
    return host && host->ActiveChartBox() == chart_box_;
}

void TChartChildWindow::TakeKeyboardFocus() {
    IShellHost* host = Host();
    if (!host || host->GetActiveChild() == this) chart_box_->setFocus();
}

// ---- opening ----

bool TChartChildWindow::OpenChart(const TChartOpenRequest& request) {
    if (request.vendor == "XT" && TickSetupPrompt().Filled()) {
        // A tick chart is built from its ticks as the user asks now; a
        // cancelled question cancels the tool too and opens nothing.
        const std::optional<TTickSetupAnswer> answer = TickSetupPrompt()(this);
        if (!answer) {
            if (ChartMouseServices().cancel_tool) ChartMouseServices().cancel_tool();
            return false;
        }
        TTickBarSettings& ticks = chart_box_->Request.tick_bars;
        ticks.bars_per_day = answer->bars_per_day;
        ticks.bars = answer->size;
        ticks.extend_percent = answer->merge_percent;
    }
    template_path_ = request.template_path;
    live_ = false;
    top_panel_->hide();
    // No command reaches the pane while it loads.
    if (IShellHost* host = Host(); host && IsActiveChart()) host->SetActiveChartBox(nullptr);
    TSpreadRequest spread;
    spread.is_spread = request.spread;
    spread.dir = request.spread_dir;
    spread.file = request.spread_file;
    spread.chart_name = request.spread_name;
    spread.vendor = request.spread_vendor;
    spread.operation = request.operation;
    spread.factor1 = request.factor1;
    spread.factor2 = request.factor2;
    spread.factor3 = request.factor3;
    int result = -1;
    {
        TQvChartBox::TBusyScope busy(*chart_box_);
        result = chart_box_->OpenChart(request.chart_no, request.bar_type, spread);
    }
    if (result != 0) return false;
    AfterChartOpened();
    return true;
}

bool TChartChildWindow::OpenLiveChart(const TLiveChartRequest& request, const std::string& template_path) {
    template_path_ = template_path;
    live_ = true;
    int result = -1;
    {
        // Bars the feed hands over while the history loads wait for the retry.
        TQvChartBox::TBusyScope busy(*chart_box_);
        result = chart_box_->OpenLiveChart(request, TSpreadRequest{});
    }
    if (result != 0) return false;
    AfterChartOpened();
    return true;
}

bool TChartChildWindow::OpenBrokerChart(const TBrokerContract& contract, const std::string& request,
                                        const std::string& template_path) {
    template_path_ = template_path;
    live_ = true;
    if (chart_box_->OpenBrokerChart(contract, request) != 0) return false;
    AfterChartOpened();   // shows nothing until the history has arrived
    return true;
}

void TChartChildWindow::PostBrokerHistoryEnd() {
    // The pane has read the rest of the element: what it read counts as saved
    // when nothing had changed the window before.
    if (restoring_ && unchanged_at_history_) TakeSavedElement();
    QCoreApplication::postEvent(this, new QEvent(kBrokerHistoryEvent));
}

void TChartChildWindow::AfterChartOpened() {
    // A chart that arrives while another window is active (a broker's
    // history) leaves that window the active chart.
    IShellHost* host = Host();
    if (host && host->GetActiveChild() == this) host->SetActiveChartBox(chart_box_);
    TChart* chart = GetChart();
    UpdateOverlaysButton();
    if (!chart || chart->LastBarIndex() < 1) return;
    // A chart new to the window is in no file yet.
    saved_text_.reset();
    showed_chart_ = true;
    TakeKeyboardFocus();
    chart_box_->ResetState();
    if (!template_path_.empty()) ApplyTemplate(template_path_);
    ShowTopPanel(Host() ? Host()->LastBarDisplay() : true);
    ShowLastBars();
    AfterBarsArrived();
    // Measured once the window shows and its panel has its width.
    widen_for_last_bar_ = true;
    WidenForLastBar();
}

void TChartChildWindow::WidenForLastBar() {
    if (!widen_for_last_bar_ || !isVisible()) return;
    widen_for_last_bar_ = false;
    // Only a window at the size every new one has: one the user, a
    // workspace or an arrangement sized keeps its size.
    if (isMaximized() || isMinimized() || top_panel_->isHidden() || !top_panel_->layout() ||
        size() != QSize(kBaseFormWidth, kBaseFormHeight))
        return;
    const int short_by = LastBarLabelsNeed(last_labels_) - LastBarLabelRoom(top_panel_, last_labels_);
    if (short_by <= 0) return;
    int width = this->width() + short_by;
    // Within its work area, where it has one: a window that opened too far
    // right to grow there moves left as far as it must (a cascade's second
    // window), never past the area's left edge.
    if (const QWidget* area = parentWidget()) {
        width = std::min(width, std::max(this->width(), area->width()));
        if (x() + width > area->width()) move(std::max(area->width() - width, 0), y());
    }
    resize(width, height());
    ArrangePanes();
    // The wider pane kept the bar spacing: it shows the last bars a new
    // window shows, as one that did not widen does.
    ShowLastBars();
    RepaintChart();
}

// A broker chart read from a workspace has its bars now and its pane has
// read the rest of its element: it shows what it was saved with, neither
// starting afresh nor counting as changed.
void TChartChildWindow::AfterRestoredHistory() {
    // Asked before anything is derived, the time studies still as read: a
    // change the user made while the history was on its way stays a change.
    const bool unchanged = std::exchange(unchanged_at_history_, false) && IsSavedElement();
    restoring_ = false;
    // Read now even when no bar came, so that the next save still holds them.
    RestoreTimeStudies();
    TChart* chart = GetChart();
    if (chart && chart->LastBarIndex() >= 1) {
        const TChartView& view = chart_box_->View();
        if (view.FirstVisibleBar < view.LastVisibleBar) KeepLastBarInSight();
        else ShowLastBars();
        AfterBarsArrived();
    }
    // A history that came while the workspace still opens waits, as the
    // other windows' ranges do, until the window stands.
    if (awaits_placement_) ArrangePanes();
    else SettleKeptRange();
    // What it was saved with, and what its history derived, is now written
    // from the window itself.
    if (unchanged) TakeSavedElement();
}

void TChartChildWindow::AfterBarsArrived() {
    // The lines came with the bars (or with the template or workspace read
    // before them): the switches that rebuild them after new bars follow them.
    chart_box_->DayLevelStateFollowsLines();
    ArrangePanes();
    AfterBarsChanged();
    UpdateOverlaysButton();
    // Each tab shown once names itself; a tab named while there were no bars said "No Data".
    time_studies_->NameTabs();
    IShellHost* host = Host();
    if (host && IsActiveChart()) host->ShowBarInfo(chart_box_->HotBarNumber());
}

void TChartChildWindow::ShowLastBars() {
    TChart* chart = GetChart();
    if (!chart) return;
    IShellHost* host = Host();
    const int show = host ? host->BarsToShow() : ReadMainIniInteger("options", "BarsToShow", 263);
    const int count = chart->LastBarIndex();
    chart_box_->View().SetRange(std::max(count - show, 1), count);
}

void TChartChildWindow::AfterBarsChanged() {
    computations_timer_->stop();
    merge_.ForceNewBar = false;
    UpdateLastBarPanel();
    computations_pending_ = true;
    UpdateComputations();
    UpdateCaption();
    ready_ = true;
    if (IShellHost* host = Host()) {
        host->UpdateMainCommands();
        host->SyncChartButtons();
    }
    freeze_scale_button_->setChecked(chart_box_->FreezeScale);
    RepaintChart();
    if (!merge_.HasParkedBar()) NotifyAlertsOfBar(false);
    computations_timer_->start();
}

void TChartChildWindow::UpdateComputations() {
    computations_timer_->stop();
    IShellHost* host = Host();
    const bool hidden_behind = host && host->IsChildMaximized() && host->GetActiveChild() != this;
    if (!hidden_behind && !chart_box_->IsBusy()) {
        try {
            chart_box_->BarsUpdated();
            time_studies_->Recompute();
            computations_pending_ = false;
            RepaintChart();
        } catch (const std::exception& e) {
            Log().LogDebug(std::string("exception in UpdateComputations. ") + e.what());
        }
    }
    computations_timer_->start();
}

void TChartChildWindow::RepaintChart() {
    if (chart_box_->IsBusy()) return;
    chart_box_->RepaintNow();
    if (MouseMode() == kMouseLineTool && ChartMouseServices().line_tool_redraw) ChartMouseServices().line_tool_redraw();
    if (zoom_tool_) zoom_tool_->Redraw();
    if (cross_hair_) chart_box_->RedrawCrosshair();
    time_studies_->RepaintOverlays();
}

// ---- layout ----

void TChartChildWindow::ArrangePanes() {
    if (!isVisible() || !client_) return;
    price_label_box_->setVisible(chart_box_->Lines().NeedsPriceLabel());
    const int top = top_panel_->isVisible() ? top_panel_->height() : 0;
    const int client_width = client_->width(), client_height = client_->height();
    if (top_panel_->isVisible()) top_panel_->setGeometry(0, 0, client_width, top);
    int width = client_width - price_box_->width();
    if (price_label_box_->isVisible()) width -= price_label_box_->width();
    if (prz_column_->isVisible()) width -= kPrzWidth;
    if (cpp_column_->isVisible()) width -= kCppWidth;
    int chart_height = client_height - top - kTimeAxisHeight;
    time_studies_->Layout(chart_height, width, client_height);
    chart_box_->setGeometry(0, top, width, std::max(chart_height, 0));
    time_box_->setGeometry(0, top + std::max(chart_height, 0), width, kTimeAxisHeight);
    int x = width;
    const int h = std::max(chart_height, 0);
    price_label_box_->setGeometry(x, top, price_label_box_->width(), h);
    if (price_label_box_->isVisible()) x += price_label_box_->width();
    prz_column_->setGeometry(x, top, kPrzWidth, h);
    if (prz_column_->isVisible()) x += kPrzWidth;
    cpp_column_->setGeometry(x, top, kCppWidth, h);
    if (cpp_column_->isVisible()) x += kCppWidth;
    price_box_->setGeometry(x, top, price_box_->width(), h);
    chart_box_->View().AdjustToWidth();
    FitLastBarLabels(top_panel_, last_labels_);
    WidenForLastBar();
}

void TChartChildWindow::SettleKeptRange() {
    ArrangePanes();
    chart_box_->View().EndKeepingRange();
}

void TChartChildWindow::SettleRestoredRange() {
    awaits_placement_ = false;
    SettleKeptRange();
}

// Whatever adds or takes away drawn objects (a tool, the day levels, undo,
// a template) ends with a paint; the price-label column follows the objects
// from there, laid out once the paint is over.
void TChartChildWindow::FollowPriceLabels() {
    const auto matches = [this] {
        const bool shown = !price_label_box_->isHidden();
        return shown == chart_box_->Lines().NeedsPriceLabel();
    };
    if (labels_relayout_queued_ || matches()) return;
    labels_relayout_queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, matches] {
            labels_relayout_queued_ = false;
            if (matches()) return;
            ArrangePanes();
            RepaintChart();
        },
        Qt::QueuedConnection);
}

void TChartChildWindow::ShowTopPanel(bool on) {
    top_panel_->setVisible(on);
    ArrangePanes();
}

void TChartChildWindow::ToggleTabbedStudies() {
    if (time_studies_->IsTabbed()) {
        time_studies_->SetStacked();
        chart_box_->GetState().ClearIndicatorsTabbed();
    } else {
        time_studies_->SetTabbed();
        chart_box_->GetState().SetIndicatorsTabbed();
    }
}

void TChartChildWindow::ShowAllTimeStudyPanes() { time_studies_->ShowAll(); }
void TChartChildWindow::HideAllTimeStudyPanes() { time_studies_->HideAll(); }
void TChartChildWindow::ToggleTimeStudyPanes() {
    if (time_studies_->AllHidden()) time_studies_->ShowAll();
    else time_studies_->HideAll();
}

void TChartChildWindow::ScrollOneBar(int direction) {
    if (direction == 1) chart_box_->View().ScrollBack(1);
    else chart_box_->View().ScrollForward(1);
    RepaintChart();
}

void TChartChildWindow::ScrollPage(int direction) {
    const int n = std::max(chart_box_->View().VisibleBarCount() - 1, 1);
    if (direction == 1) chart_box_->View().ScrollBack(n);
    else chart_box_->View().ScrollForward(n);
    RepaintChart();
}

void TChartChildWindow::ResetMargins() {
    chart_box_->View().ResetMargins();
    chart_box_->View().ScrollToEnd();
    RepaintChart();
}

void TChartChildWindow::ResetView() {
    // The defaults themselves go back to 6 and 3 pixels first, so margins a
    // template or a font change widened are undone too.
    chart_box_->View().SetDefaultMargins();
    ResetMargins();
}

void TChartChildWindow::ToggleFreezeScale() {
    freeze_scale_button_->setChecked(!freeze_scale_button_->isChecked());
    chart_box_->FreezeScale = freeze_scale_button_->isChecked();
    if (!chart_box_->FreezeScale) RepaintChart();
}

void TChartChildWindow::MarkBar(int bar) {
    time_studies_->MarkerMoved(bar);
    if (const auto& mark = ChartBoxIndicators().mark_bar) mark(*chart_box_, bar);
}

bool TChartChildWindow::HasTimeIndicators() const { return time_studies_->HasIndicatorPane(); }

void TChartChildWindow::RefreshPanes() {
    chart_box_->LoadFonts();
    price_label_box_->LoadFont();
    price_box_->LoadFont();
    time_box_->LoadFont();
    ArrangePanes();
    RepaintChart();
}

// ---- what the shell reads of the pane ----

TQvState* TChartChildWindow::PaneState() const { return &chart_box_->GetState(); }
std::string TChartChildWindow::PaneVisibleBarsText() const { return chart_box_->View().GetVisibleBarsText(); }
bool TChartChildWindow::PaneMarkerShown() const { return chart_box_->Marker().IsShown(); }
int TChartChildWindow::PaneMarkerBar() const { return chart_box_->MarkerBarNumber(); }
QWidget* TChartChildWindow::CPPStudyColumn() const { return cpp_column_; }

QWidget* TChartChildWindow::CPPGridForm() {
    if (!cpp_grid_form_ && CppGridHooks().make_grid) cpp_grid_form_ = CppGridHooks().make_grid(*this);
    return cpp_grid_form_;
}

std::string TChartChildWindow::PaneStudyName() const { return chart_box_ ? ::PaneStudyName(*chart_box_) : std::string(); }

void TChartChildWindow::UpdateLastBarPanel() {
    TChart* chart = GetChart();
    // Live charts show their bar count beside "Add 50".
    quote_panel_->setVisible(live_);
    if (live_ && chart) bar_count_label_->setText(QString::number(chart->LastBarIndex()) + " bars");
    if (!chart || chart->LastBarIndex() < 1) {
        for (QLabel* l : last_labels_) l->clear();
        return;
    }
    const int i = chart->LastBarIndex();
    const float change = chart->GetNetChange(i);
    const std::string texts[6] = {chart->FormatBarLongDate(i), chart->FormatOpenText(i), chart->FormatHighText(i),
                                  chart->FormatLowText(i),     chart->FormatCloseText(i), chart->FormatNetChange(i)};
    for (int k = 0; k < 6; ++k) last_labels_[k]->setText(QString::fromStdString(texts[k]));
    const QString colour = change >= 0 ? "color: green;" : "color: red;";
    last_labels_[4]->setStyleSheet(colour);
    last_labels_[5]->setStyleSheet(colour);
    FitLastBarLabels(top_panel_, last_labels_);
}

const std::string& TChartChildWindow::Notes() const { return element_->notes; }
std::string TChartChildWindow::ChartId() const { return element_->id; }

void TChartChildWindow::SetNotes(const std::string& notes) {
    element_->notes = notes;
    notes_label_->setVisible(!notes.empty());
}

// ---- training ----

void TChartChildWindow::SetTrainingMode(bool on) {
    TChart* chart = GetChart();
    if (!chart) return;
    if (on && IsModified()) {
        const int answer = ShowMessageDialog(
            "Do you want to save your workspace (and all of its charts)\n\rbefore entering training mode?",
            TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo | kBtnCancel);
        if (answer == kMrCancel) return;
        if (answer == kMrYes) {
            if (IShellHost* host = Host()) host->SaveWorkspace();
            if (IsModified()) return;
        }
    }
    training_ = on;
    if (on) {
        training_last_bar_ = chart->LastBarIndex();
        chart_box_->SetTraining(true);
        chart_box_->SetTrainingLastBar(training_last_bar_);
        // The cut-off tool's click on a bar ends in TrainingCut.
        if (ChartMouseServices().start_training_cutoff) ChartMouseServices().start_training_cutoff(*chart_box_);
        return;
    }
    chart_box_->SetTraining(false);
    {
        TQvChartBox::TBusyScope busy(*chart_box_);
        chart_box_->ReloadBars();   // on failure the training bars stay shown
    }
    AfterBarsChanged();
}

void TChartChildWindow::TrainingCut(int bar) {
    TChart* chart = GetChart();
    if (!chart || bar < 1) return;
    bool ok = false;
    {
        TQvChartBox::TBusyScope busy(*chart_box_);
        ok = chart_box_->ReloadWithCount(bar) == 0;
    }
    if (!ok) {
        if (IShellHost* host = Host()) host->SetActiveChartBox(nullptr);
        RepaintChart();   // the bars kept, in case a paint was skipped meanwhile
        return;
    }
    training_last_bar_ = chart->LastBarIndex();
    chart_box_->SetTrainingLastBar(training_last_bar_);
    AfterBarsChanged();
    TakeKeyboardFocus();
}

bool TChartChildWindow::TrainingStep(int step) {
    TChart* chart = GetChart();
    if (!chart) return false;
    if (training_last_bar_ + step <= 0) return true;
    chart_box_->SetTrainingLastBar(training_last_bar_);
    bool ok = false;
    {
        TQvChartBox::TBusyScope busy(*chart_box_);
        ok = chart_box_->StepTraining(step);
    }
    training_last_bar_ = chart_box_->GetTrainingLastBar();
    if (!ok) {
        if (IShellHost* host = Host()) host->SetActiveChartBox(nullptr);
        RepaintChart();   // the bars kept, in case a paint was skipped meanwhile
        return false;
    }
    chart_box_->View().ScrollToEnd();
    AfterBarsChanged();
    TakeKeyboardFocus();
    return true;
}

// ---- title and base form ----

std::string TChartChildWindow::DefaultTitle() const {
    TChart* chart = GetChart();
    if (!chart) return {};
    const std::string title = chart_box_->GetChartCaption();
    const TChartRequest& request = chart_box_->Request;
    if (request.tick_chart)
        return title + " (" + std::to_string(request.tick_bars.bars) + " " +
               (request.tick_bars.bars_per_day ? "bpd" : "min") + ")";
    if (live_) return title;
    return title + "-" + std::string(1, chart->GetIntervalCode());
}

void TChartChildWindow::ReadPlacement(const pugi::xml_node& element) { TQVMDIBaseForm::ReadPlacement(element); }

void TChartChildWindow::WritePlacement(pugi::xml_node element) { TQVMDIBaseForm::WritePlacement(element); }

void TChartChildWindow::Refresh() {
    chart_box_->LoadColors();
    RepaintChart();
}

// Asked only where a question or a save decides: writing the element costs
// about what a save of this window costs.
bool TChartChildWindow::IsModified() const {
    if (!showed_chart_) return false;
    return HasUnsavedSwings() || !IsSavedElement();
}

bool TChartChildWindow::HasUnsavedSwings() const {
    return (chart_box_->HasPrimarySwings() && chart_box_->PrimarySwingsModified()) ||
           (chart_box_->HasReferenceSwings() && chart_box_->ReferenceSwingsModified());
}

const ISwingsStatus* TChartChildWindow::PaneSwings() const {
    const TChartBoxSwings* swings = chart_box_->SwingsManager();
    return swings ? swings->Status() : nullptr;
}

std::string TChartChildWindow::ChartSymbol() const {
    TChart* chart = GetChart();
    return chart ? chart->GetSymbol() : std::string();
}

std::string TChartChildWindow::ChartIntervalText() const {
    TChart* chart = GetChart();
    return chart ? AlertIntervalOf(*chart) : std::string();
}

// ---- events ----

bool TChartChildWindow::event(QEvent* e) {
    switch (static_cast<int>(e->type())) {
        case kRestorePopupEvent:
            chart_popup_ = pic_menu_;
            return true;
        case kRetryParkedBarEvent:
            merge_.RetryParked();
            return true;
        case kRemoveOverlayEvent:
            if (auto* remove = static_cast<TRemoveOverlayEvent*>(e); remove->remove_overlay) {
                remove->remove_overlay();
                RepaintChart();
            }
            return true;
        case kBrokerHistoryEvent:
            if (restoring_) AfterRestoredHistory();
            else AfterChartOpened();
            return true;
        default:
            return TQVMDIBaseForm::event(e);
    }
}

void TChartChildWindow::showEvent(QShowEvent* e) {
    TQVMDIBaseForm::showEvent(e);
    ArrangePanes();
    time_studies_->NameTabs();
}

// Every question before anything goes, in the order the workspace's roads
// ask them: the windows working on this chart, as their own Close asks (a
// window that stays keeps its chart), then the workspace; a Cancel at any
// keeps all. Only then do they close, as answered.
bool TChartChildWindow::CloseQuery() {
    TLeaveSteps steps;
    if (!AskBeforeLeaving(steps)) return false;
    IShellHost* host = Host();
    if (IsModified() && !(host && host->IsClosingWorkspace())) {
        const int answer = AskSaveWorkspace();
        if (answer == kMrCancel) return false;
        if (answer == kMrYes && host) {
            host->SaveWorkspace();
            if (host->HasModifiedCharts()) return false;
        }
    }
    steps.Run();
    return true;
}

// The windows working on this chart that keep files of their own, in the
// one order every way out asks them: the report and the projection, then
// Time Bands.
bool TChartChildWindow::AskBeforeLeaving(TLeaveSteps& steps) {
    const TChartWindowServices& services = ChartWindowServices();
    for (const auto* ask : {&services.AskReportsOf, &services.AskTimeBandsOf})
        if (*ask && !(*ask)(*this, steps)) return false;
    return true;
}

void TChartChildWindow::closeEvent(QCloseEvent* e) {
    TQVMDIBaseForm::closeEvent(e);
    if (!e->isAccepted()) return;
    auto_update_timer_->stop();
    retry_timer_->stop();
    parked_retry_timer_->stop();
    computations_timer_->stop();
    if (ChartMouseServices().cancel_tool) ChartMouseServices().cancel_tool();
    // A closed window's pane takes no more commands, even before the window
    // is freed: the window the area activates next, if any, names its own.
    if (IShellHost* host = Host(); host && host->ActiveChartBox() == chart_box_) {
        host->SetActiveChartBox(nullptr);
        host->UpdateMainCommands();
    }
}

TTickSetupPrompt& TickSetupPrompt() {
    static TTickSetupPrompt prompt{"Tamtick Setup"};
    return prompt;
}

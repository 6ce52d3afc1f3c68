// main_form.cpp — see main_form.h. The layout and the controls are built
// from the command table (command_table.h); this file holds the window's
// life, the command states and the charts lock; the commands' handlers are
// in main_form_commands.cpp.
#include "shell/ui/main_form.h"

#include "chart/point_tools.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/ui/action_buttons.h"
#include "core/ui/cursor_table.h"
#include "core/ui/speed_button_group.h"
#include "core/text_utils.h"
#include "platform/named_mutex.h"
#include "shell/ui/live_panel.h"
#include "shell/panel_placement.h"
#include "shell/print_layout.h"
#include "shell/base/undo_manager.h"
#include "shell/ui/about_box.h"
#include "shell/ui/add_text_on_top.h"
#include "shell/ui/command_table.h"
#include "shell/ui/main_window_keys.h"
#include "shell/base/button_makers.h"
#include "shell/base/command_entries.h"
#include "shell/base/line_tool_prompts.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/program_host.h"
#include "shell/base/shell_prompts.h"
#include "shell/base/study_services.h"
#include "shell/ui/capture_services.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

TMainFormServices& MainFormServices() {
    static TMainFormServices services;
    return services;
}

namespace {

constexpr int kButtonWidth = 20;
constexpr int kSideButtonWidth = 28;
constexpr int kButtonHeight = 22;
// The idle updater runs at most this often.
constexpr int kIdleIntervalMs = 200;

// A button that runs an action shows exactly the action's state.
void MirrorAction(QToolButton* button, QAction* action) {
    // Its down state is the action's; a right press leaves it alone.
    ShowAction(button, action);
}

// Holds a button off (the charts lock, a tool that runs) or lets it go: a
// button of an action then shows its action's state again, another button is
// enabled until the command states say otherwise.
void HoldOff(QWidget* widget, bool held) {
    auto* button = qobject_cast<QToolButton*>(widget);
    if (button && ShownAction(button)) HoldOffActionButton(button, held);
    else if (widget) widget->setEnabled(!held);
}

// An X window manager minimizes a tool window together with the window it
// stands over: minimizing a floating panel took the main window along. To
// the window manager a panel is a tool bar, which it offers no minimizing
// of and keeps over the main window, with its title bar and close box. The
// X platform takes the type from a property of the panel's window as it
// gives the window its flags; the native window is made just before the
// panel's first showing, so the property is set then, before the window
// manager sees the window, and the flags are given again (a window takes
// no flags it already holds). Other platforms pass the property by.
class TToolBarToWindowManager final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        QWindow* window = static_cast<QWidget*>(watched)->windowHandle();
        if (!window || window->property(kWindowTypeProperty).isValid()) return false;
        window->setProperty(kWindowTypeProperty, kToolBarType);
        const Qt::WindowFlags flags = window->flags();
        window->setFlags(flags ^ Qt::WindowTitleHint);
        window->setFlags(flags);
        return false;
    }

private:
    static constexpr const char* kWindowTypeProperty = "_q_xcb_wm_window_type";
    static constexpr int kToolBarType = 0x8;
};

QToolButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
    // A subsystem's own button class (the set buttons) where it installed one;
    // such a button keeps the hint it gives itself.
    QToolButton* b = MakeInstalledButton(name.toStdString(), parent);
    if (!b) {
        b = new QToolButton(parent);
        b->setToolTip(hint);
    }
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    // Short captions share one width; a longer one gets room for its text.
    b->setFixedSize(std::max(kButtonWidth, b->fontMetrics().horizontalAdvance(text) + 8), kButtonHeight);
    return b;
}

// The controls of training mode.
constexpr TCommandId kTrainingControls[] = {TCommandId::AddTrainingBarButton, TCommandId::RemoveTrainingBarButton,
                                            TCommandId::TrainingModeCutoffButton, TCommandId::TrainingModeOffButton,
                                            TCommandId::TrainingLabel};

QString IdName(TCommandId id) {
    const std::string_view name = CommandName(id);
    return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
}

}  // namespace

TQuovaneMainForm::TQuovaneMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("QuovaneMainForm");
    setWindowTitle("QV6");
    resize(1163, 712);
    // "Shortcut Computations" is not stored: every start begins unchecked.
    GlobalOptions().ShortcutComputations = false;

    // Opened, never taken here: it guards the bridge table of the trading
    // platform. A second copy of the program opens the same one and starts.
    bridge_mutex_ = std::make_unique<platform::TNamedMutex>("QV_TS");

    CreateLayout();
    screen_manager_ = new TScreenManager(this, tab_bar_);
    CreateCommands();
    live_panel_ = new TLivePanel(*this);
    CreateStudyMenus();
    InstallRepeatButtons();
    InstallMainWindowKeys(*this);
    // The drawing tools reach this window's buttons while it exists.
    SetMainToolHost(this);
    SetMainChartServices(this);
    FillChartWindowServices();
    InstallCaptureServices(this);

    snap_weight_ = ReadMainIniInteger("options", "snap weight", 5);
    SetLineSnapWeight(snap_weight_);  // new trend and time lines snap with it
    bars_to_show_ = ReadMainIniInteger("options", "BarsToShow", 263);
    request_by_days_ = ReadMainIniBool("options", "RequestByDays", false);

    LoadCursors();
    LoadWindowPlacement();
    LoadPanelPlacement();

    idle_timer_ = new QTimer(this);
    idle_timer_->setSingleShot(true);
    idle_timer_->setInterval(kIdleIntervalMs);
    connect(idle_timer_, &QTimer::timeout, this, &TQuovaneMainForm::HandleAppIdle);
    // The "Add Text" window comes back on top whenever the program does.
    add_text_hook_ = InstallKeepAddTextOnTop(*qApp);
    connect(mdi_area_, &QMdiArea::subWindowActivated, this, [this] {
        UpdateCommandStates();
        ScheduleIdleUpdate();
    });
    // The user's input re-arms the idle updater.
    qApp->installEventFilter(this);

    UpdateCommandStates();
    HandleAppIdle();

    // Undo copies of earlier runs that have ended go; never another running copy's.
    DeleteUndoFiles();
}

TQuovaneMainForm::~TQuovaneMainForm() {
    // Nothing is held once the window goes: the holders that go with it
    // (its windows, the flip) let go of nothing.
    lock_holders_.clear();
    // The start-up windows outlive the screen manager by a moment as the
    // window's children go: they must not reach it then.
    if (ProgramHost() == screen_manager_) SetProgramHost(nullptr);
    if (MainToolHost() == this) SetMainToolHost(nullptr);
    if (MainChartServices() == this) SetMainChartServices(nullptr);
    ClearChartWindowServices();
    RemoveCaptureServices();
    disconnect(add_text_hook_);
    // The child windows go after this part of the window: their last
    // activation changes must not reach it.
    disconnect(mdi_area_, nullptr, this, nullptr);
    if (auto& free_lists = MainFormServices().free_lists) {
        try {
            free_lists();
        } catch (...) {
            // The rest of the shutdown must run.
        }
    }
}

QWidget* TQuovaneMainForm::CreatePanel(TCommandId id, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(IdName(id));
    widgets_[id] = panel;
    return panel;
}

void TQuovaneMainForm::CreateLayout() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto* center = new QVBoxLayout;
    center->setContentsMargins(0, 0, 0, 0);
    center->setSpacing(0);

    // Side panels: two columns of tool buttons each.
    doc_left_ = CreatePanel(TCommandId::DocLeft, central);
    doc_right_ = CreatePanel(TCommandId::DocRight, central);
    for (QWidget* side : {doc_left_, doc_right_}) {
        auto* grid = new QGridLayout(side);
        grid->setContentsMargins(1, 2, 1, 2);
        grid->setSpacing(1);
        grid->setAlignment(Qt::AlignTop);
        static_cast<QFrame*>(side)->setFrameShape(QFrame::StyledPanel);
    }

    tab_bar_ = new QTabBar(central);
    tab_bar_->setObjectName("ChartTabBar");
    // Dragging a tab reorders the workspace: the tab order is the order of
    // the windows in the file and in tiling.
    tab_bar_->setMovable(true);
    tab_bar_->setExpanding(false);
    tab_bar_->setDrawBase(false);
    tab_bar_->setToolTip("Select Chart");
    tab_bar_->setStyleSheet(
        "QTabBar::tab { background: palette(button); color: black; border: none; padding: 0 4px; }"
        "QTabBar::tab:selected { background: palette(base); color: navy; }");
    tab_bar_->installEventFilter(this);
    widgets_[TCommandId::ChartsTabControl] = tab_bar_;
    tab_separator_ = new QFrame(central);
    tab_separator_->setObjectName("TabSeparator");
    tab_separator_->setFixedHeight(2);
    tab_separator_->setStyleSheet("background-color: black;");

    // The top control bar: its four panels sit where LoadPanelPlacement puts them.
    top_bar_ = CreatePanel(TCommandId::TopControlBar, central);
    top_bar_->setFixedHeight(kTopBarRowHeight * kTopBarMaxRows);
    panel_slots_ = {{{TCommandId::LiveDataPanel, "liveDataPanel", 32, 11},
                     {TCommandId::BasicButtonPanel, "basicPanel", 2, 11},
                     {TCommandId::FibPriceButtonPanel, "fibPricePanel", 1, 364},
                     {TCommandId::FibTimeButtonPanel, "fibTimePanel", 1, 364}}};
    for (const TPanelSlot& slot : panel_slots_) {
        QWidget* panel = CreatePanel(slot.id, top_bar_);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(2, 1, 2, 1);
        row->setSpacing(1);
        static_cast<QFrame*>(panel)->setFrameShape(QFrame::StyledPanel);
        panel->setFixedHeight(kTopBarRowHeight - 2);
        // A smaller face keeps the panels within their places on the bar.
        QFont font = panel->font();
        font.setPointSize(8);
        panel->setFont(font);
    }
    QWidget* basic = widgets_[TCommandId::BasicButtonPanel];
    auto* swings_label = new QLabel("Swings", basic);
    swings_label->setObjectName("SwingsLabel");
    basic->layout()->addWidget(swings_label);
    // The Fib price panel's Auto box; its tool buttons come with the drawing tools.
    QWidget* fib = widgets_[TCommandId::FibPriceButtonPanel];
    auto* auto_check = new QCheckBox(fib);
    auto_check->setObjectName("AutoFibPriceCheckBox");
    auto* auto_label = new QLabel("Auto", fib);
    auto_label->setObjectName("AutoFibPriceLabel");
    fib->layout()->addWidget(auto_check);
    fib->layout()->addWidget(auto_label);
    widgets_[TCommandId::AutoFibPriceCheckBox] = auto_check;
    widgets_[TCommandId::AutoFibPriceLabel] = auto_label;
    auto* time_label = new QLabel("Fib Time", widgets_[TCommandId::FibTimeButtonPanel]);
    time_label->setObjectName("FibTimeLabel");
    widgets_[TCommandId::FibTimeButtonPanel]->layout()->addWidget(time_label);

    workspace_tabs_ = new QTabBar(central);
    workspace_tabs_->setObjectName("WorkspaceTabControl");
    workspace_tabs_->hide();
    widgets_[TCommandId::WorkspaceTabControl] = workspace_tabs_;

    mdi_area_ = new QMdiArea(central);
    mdi_area_->setObjectName("MdiArea");
    // A window beyond the area's edge (a main window made smaller) stays in reach.
    mdi_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    center->addWidget(tab_bar_);
    center->addWidget(tab_separator_);
    center->addWidget(top_bar_);
    center->addWidget(workspace_tabs_);
    center->addWidget(mdi_area_, 1);
    middle->addWidget(doc_left_);
    middle->addLayout(center, 1);
    middle->addWidget(doc_right_);
    outer->addLayout(middle, 1);

    // The status panel's region: the training "T" is the window's own; the
    // key map's status panel (bar info, swing files, study name) goes in
    // beside it when the keys are installed.
    status_panel_ = CreatePanel(TCommandId::panStatus, central);
    auto* status_row = new QHBoxLayout(status_panel_);
    status_row->setContentsMargins(2, 1, 2, 1);
    auto* training_label = new QLabel("T", status_panel_);
    training_label->setObjectName("TrainingModeLabel");
    training_label->setFrameShape(QFrame::Panel);
    training_label->setFrameShadow(QFrame::Sunken);
    training_label->setMinimumWidth(24);
    status_row->addWidget(training_label);
    widgets_[TCommandId::TrainingLabel] = training_label;
    training_label->hide();
    status_panel_->hide();
    outer->addWidget(status_panel_);
    setCentralWidget(central);

    // The floating panels, hidden until their buttons show them.
    const std::pair<TCommandId, const char*> floating[] = {
        {TCommandId::CombinedTimeAndPricePanel, "Time and Price"},
        {TCommandId::WaveBandsPanel, "Wave Bands"},
        {TCommandId::LineToolsPanel, "Line Tools"}};
    for (const auto& [id, title] : floating) {
        QWidget* panel = CreatePanel(id, this);
        // A title and a close box only.
        panel->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        panel->setWindowTitle(title);
        panel->installEventFilter(new TToolBarToWindowManager(panel));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(1);
        panel->hide();
    }
}

void TQuovaneMainForm::CreateCommands() {
    // The "PDL" and "DPL" switches are the workspace's; their buttons sit on the left panel.
    pdl_action_ = new QAction("PDL", this);
    pdl_action_->setObjectName("PdlAction");
    pdl_action_->setCheckable(true);
    dpl_action_ = new QAction("DPL", this);
    dpl_action_->setObjectName("DplAction");
    dpl_action_->setCheckable(true);
    // The chart subsystem brings what the switches do to the active chart.
    for (QAction* a : {pdl_action_, dpl_action_})
        connect(a, &QAction::triggered, this, [this, a](bool down) {
            const auto* command = FindSwitchEntry(a->objectName().toStdString());
            if (command && screen_manager_) (*command)(*screen_manager_, down);
        });
    swings_popup_ = new QMenu(this);
    swings_popup_->setObjectName("SwingsPopupMenu");

    std::map<QWidget*, int> panel_counts;
    for (const TCommandRow& row : CommandTable()) {
        const TCommandId id = row.id;
        const QString name = IdName(id);
        const QString caption = QString::fromUtf8(row.caption);
        const QString hint = *row.hint ? QString::fromUtf8(row.hint) : caption;
        auto make_action = [&]() {
            auto* a = new QAction(caption, this);
            a->setObjectName(name);
            if (*row.shortcut) a->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(row.shortcut)));
            a->setToolTip(hint);
            a->setCheckable(row.flags & kCheckable);
            if (row.flags & kHidden) a->setVisible(false);
            connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
            return a;
        };
        switch (row.kind) {
        case TCommandKind::kAction: {
            QAction* a = make_action();
            a->setProperty("category", QString::fromUtf8(row.category));
            // The action list's keys work wherever the window has the focus,
            // also while the menus are hidden.
            addAction(a);
            actions_[id] = a;
            break;
        }
        case TCommandKind::kMenu: {
            QMenu* menu = row.parent == TCommandId::kNone ? menuBar()->addMenu(caption)
                                                           : menus_.at(row.parent)->addMenu(caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            menu->setToolTipsVisible(true);
            if (row.flags & kHidden) menu->menuAction()->setVisible(false);
            connect(menu, &QMenu::aboutToShow, this, [this, id] { MenuOpening(id); });
            menus_[id] = menu;
            actions_[id] = menu->menuAction();
            break;
        }
        case TCommandKind::kSeparator:
            menus_.at(row.parent)->addSeparator();
            break;
        case TCommandKind::kItem:
        case TCommandKind::kSwingsItem: {
            QAction* a = row.action != TCommandId::kNone ? actions_.at(row.action) : make_action();
            if (row.action != TCommandId::kNone && (row.flags & kHidden)) a->setVisible(false);
            if (row.kind == TCommandKind::kSwingsItem) swings_popup_->addAction(a);
            else if (row.parent == TCommandId::kNone) menuBar()->addAction(a);
            else menus_.at(row.parent)->addAction(a);
            if (id != TCommandId::kNone) actions_[id] = a;
            break;
        }
        case TCommandKind::kButton: {
            QWidget* panel = widgets_.at(row.parent);
            QToolButton* b = MakeButton(panel, name, caption, hint);
            if (row.action != TCommandId::kNone) {
                QAction* action = actions_.at(row.action);
                // A button without a caption of its own shows its action's.
                if (caption.isEmpty() && !action->text().isEmpty()) {
                    b->setText(action->text());
                    b->setFixedWidth(std::max(kButtonWidth, b->fontMetrics().horizontalAdvance(action->text()) + 8));
                }
                MirrorAction(b, action);
            } else if (id == TCommandId::PreviousDayProjectionButton) {
                MirrorAction(b, pdl_action_);
            } else if (id == TCommandId::DailyPivotLevelsButton) {
                MirrorAction(b, dpl_action_);
            } else {
                b->setCheckable(row.flags & kCheckable);
                if (row.flags & kOnMouseDown) {
                    connect(b, &QToolButton::pressed, this, [this, id] { RunCommand(id); });
                    // The release changes nothing: the button keeps what mouse-down set.
                    const bool kept_state = b->isCheckable();
                    connect(b, &QToolButton::clicked, b, [b, kept_state](bool checked) {
                        if (kept_state) b->setChecked(!checked);
                    });
                } else {
                    connect(b, &QToolButton::clicked, this, [this, id] { RunCommand(id); });
                }
            }
            // Any button of a group may be released again, leaving none down.
            if (row.group) TSpeedButtonGroup::Of(panel, row.group)->AddButton(b);
            if (row.flags & kHidden) b->hide();
            if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
                // The side panels' columns are a little wider, so captions stay apart.
                b->setFixedWidth(std::max(b->width(), kSideButtonWidth));
                const int n = panel_counts[panel]++;
                grid->addWidget(b, n / 2, n % 2);
            } else {
                panel->layout()->addWidget(b);
            }
            widgets_[id] = b;
            break;
        }
        }
    }
    for (const TPanelSlot& slot : panel_slots_) widgets_[slot.id]->adjustSize();
    for (TCommandId id : {TCommandId::CombinedTimeAndPricePanel, TCommandId::WaveBandsPanel,
                          TCommandId::LineToolsPanel})
        widgets_[id]->adjustSize();

    actions_[TCommandId::OpenLastWorkspaceAction]->setChecked(ReadMainIniBool("Open", "OpenLast", false));
    qobject_cast<QToolButton*>(widgets_.at(TCommandId::SetSnapToButton))->setChecked(GlobalOptions().UseSnap);
    // "Edit Primary" and "Edit Reference": the clicked one gets the check mark, the other loses it.
    auto* edit_choice = new QActionGroup(this);
    for (TCommandId id : {TCommandId::EditPrimaryMenuItem, TCommandId::EditReferenceMenuItem})
        edit_choice->addAction(actions_.at(id));
    actions_.at(TCommandId::EditPrimaryMenuItem)->setChecked(true);
    // The wave bands' anchor: one of two, the last confirmed pivot until told otherwise.
    auto* anchor = new QButtonGroup(this);
    anchor->setExclusive(true);
    for (TCommandId id : {TCommandId::WaveBandsOnLastConfirmedPivotButton, TCommandId::WaveBandsOnMarkerPivotButton})
        anchor->addButton(qobject_cast<QToolButton*>(widgets_.at(id)));
    qobject_cast<QToolButton*>(widgets_.at(TCommandId::WaveBandsOnLastConfirmedPivotButton))->setChecked(true);
    // The manual-swings button opens the swings popup at the mouse.
    QWidget* manual = widgets_[TCommandId::MakeSwingsButton];
    manual->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(manual, &QWidget::customContextMenuRequested, this,
            [this, manual](const QPoint& at) { swings_popup_->popup(manual->mapToGlobal(at)); });
    connect(qobject_cast<QCheckBox*>(widgets_.at(TCommandId::AutoFibPriceCheckBox)), &QCheckBox::toggled, this,
            [this] { BindSetButtonSections(); });
    BindSetButtonSections();
}

void TQuovaneMainForm::BindSetButtonSections() {
    // By property name: a button of the set-button class takes it as its
    // section (reloading its current set); a plain button just keeps it.
    auto bind = [this](TCommandId id, const char* property, const QVariant& value) {
        if (QWidget* w = CommandWidget(id)) w->setProperty(property, value);
    };
    const auto* auto_box = qobject_cast<const QCheckBox*>(CommandWidget(TCommandId::AutoFibPriceCheckBox));
    const bool auto_on = auto_box && auto_box->isChecked();
    bind(TCommandId::cmdAPPdn, "IniSection", QString(auto_on ? "AutoFibPriceAPPRatios" : "FibPriceAPPRatios"));
    bind(TCommandId::cmdRETdn, "IniSection", QString(auto_on ? "AutoFibPriceRETRatios" : "FibPriceRETRatios"));
    for (auto [up, down] : {std::pair{TCommandId::cmdAPPup, TCommandId::cmdAPPdn},
                            std::pair{TCommandId::cmdRETup, TCommandId::cmdRETdn}})
        if (QWidget* twin = CommandWidget(down)) bind(up, "IniSection", twin->property("IniSection"));
    const bool calendar_days = active_chart_box_ && active_chart_box_->GetState().IsCalendarDays();
    bind(TCommandId::xcmdTimeCounts, "Extension", QString(calendar_days ? "CDC" : "TDC"));
    bind(TCommandId::xcmdTimeCounts, "IniSection", QString(calendar_days ? "CDTimeCounts" : "TDTimeCounts"));
}

QAction* TQuovaneMainForm::CommandAction(TCommandId id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TQuovaneMainForm::CommandMenu(TCommandId id) const {
    if (id == TCommandId::kNone) return swings_popup_;
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : it->second;
}

QWidget* TQuovaneMainForm::CommandWidget(TCommandId id) const {
    auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second;
}

void TQuovaneMainForm::SetCommandEntry(TCommandId id, std::function<void()> command) {
    entries_[id] = std::move(command);
}

bool TQuovaneMainForm::HasCommandEntry(TCommandId id) const {
    if (auto it = entries_.find(id); it != entries_.end() && it->second) return true;
    const std::string name(CommandName(id));
    return FindCommandEntry(name) || FindSwitchEntry(name);
}

void TQuovaneMainForm::RunCommand(TCommandId id) {
    const TCommandRow* row = FindCommandRow(id);
    if (!row || (row->flags & kNoCommand)) return;
    if (auto it = entries_.find(id); it != entries_.end() && it->second) {
        it->second();
    } else if (const auto* installed = FindCommandEntry(std::string(CommandName(id)));
               installed && screen_manager_) {
        (*installed)(*screen_manager_);
    } else if (row->handler) {
        (this->*row->handler)();
    } else if (row->flags & kEntryPoint) {
        const std::string caption = *row->caption ? row->caption : std::string(CommandName(id));
        Log().LogInfo(caption + " is not built yet");
        return;
    }
    ScheduleIdleUpdate();
}

bool TQuovaneMainForm::RunRightButtonCommand(QObject* watched) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button || !button->isEnabled() || !screen_manager_) return false;
    const std::optional<TCommandId> id = CommandFromName(button->objectName().toStdString());
    if (!id || CommandWidget(*id) != button) return false;
    if (id == TCommandId::PreviousDayProjectionButton) return RunSwitchDialog(pdl_action_);
    if (id == TCommandId::DailyPivotLevelsButton) return RunSwitchDialog(dpl_action_);
    const auto* command = FindRightButtonEntry(std::string(CommandName(*id)));
    if (!command) return false;
    const bool tool_button = button->isCheckable() && !ShownAction(button);
    if (tool_button) button->setChecked(true);
    // A copy: the command may run a modal dialog, during which the entry could be replaced.
    const std::function<void(IShellHost&)> run = *command;
    run(*screen_manager_);
    // A dialog that ended without starting a tool leaves the button up again.
    if (tool_button && !CurrentLineToolPrompts()) button->setChecked(false);
    ScheduleIdleUpdate();
    return true;
}

bool TQuovaneMainForm::RunSwitchDialog(QAction* action) {
    const std::string name = action->objectName().toStdString();
    const auto* dialog = FindSwitchDialogEntry(name);
    if (!dialog) return false;
    // Copies: the dialog is modal, and the entries could be replaced while it is open.
    const std::function<bool(IShellHost&)> run = *dialog;
    const bool down = run(*screen_manager_);
    // Confirmed settings are shown at once; otherwise the switch is left up, its lines gone.
    action->setChecked(down);
    if (const auto* command = FindSwitchEntry(name)) {
        const std::function<void(IShellHost&, bool)> apply = *command;
        apply(*screen_manager_, down);
    }
    ScheduleIdleUpdate();
    return true;
}

void TQuovaneMainForm::MenuOpening(TCommandId menu) {
    switch (menu) {
    case TCommandId::File1:
    case TCommandId::Statistics1:
    case TCommandId::Tools1:
        CancelCrossHair();
        UpdateCommandStates();
        break;
    case TCommandId::Indicators1:
        CancelCrossHair();
        UpdateCommandStates();
        CheckOverlayItems();
        break;
    case TCommandId::Chart1:
        // The updater and the pane's bar-type mark; nothing while the charts are locked.
        if (!ChartsLocked()) ApplyCommandStates(MenuOpeningStates(menu, GatherCommandInputs()));
        break;
    case TCommandId::Workspaces1:
        ApplyCommandStates(MenuOpeningStates(menu, GatherCommandInputs()));
        break;
    default:
        break;
    }
}

// ---- command states ----

TChartChildWindow* TQuovaneMainForm::GetActiveChartWindow() const {
    return screen_manager_ ? qobject_cast<TChartChildWindow*>(screen_manager_->GetActiveChild()) : nullptr;
}

bool TQuovaneMainForm::HasIndicators() const {
    TChartChildWindow* w = GetActiveChartWindow();
    if (!w) return false;
    // An indicator in a time-study pane, an analysis over the prices, or a
    // shown custom price projection column with its histogram.
    if (screen_manager_->ActiveChartHasTimeIndicators()) return true;
    const auto& over_prices = StudyServices().pane_has_price_analyses;
    if (w->ChartBox() && over_prices && over_prices(*w->ChartBox())) return true;
    const auto* cpp = dynamic_cast<const TQvPriceStudyBox*>(w->CPPStudyColumn());
    return cpp && !cpp->isHidden() && cpp->Analysis() != nullptr;
}

TCommandInputs TQuovaneMainForm::GatherCommandInputs() const {
    TCommandInputs in;
    TQvChartBox* box = active_chart_box_;
    TChartChildWindow* w = GetActiveChartWindow();
    in.has_pane = box != nullptr;
    in.has_chart = box && box->GetChart();
    if (box) {
        in.has_primary = box->HasPrimarySwings();
        in.has_reference = box->HasReferenceSwings();
        in.has_matrix_cycles = box->MatrixCycles() != nullptr;
        in.interval = box->GetIntervalCode();
        in.state = box->GetState();
        in.hot_pivots_on = box->IsHotPivotsOn();
        in.draws_overlay_indicators = box->ShowOverlayAnalyses;
        in.log_scale = box->IsLogScale();
        in.auto_swings = box->HasAutoSwings();
        in.manual_swings = box->HasManualSwings();
        if (TChartBoxSwings* swings = box->SwingsManager()) {
            in.primary_degree = swings->GetPrimaryDegree();
            in.reference_degree = swings->GetReferenceDegree();
            in.primary_stored = swings->IsPrimaryStored();
            in.reference_stored = swings->IsReferenceStored();
        }
        for (std::size_t k = 0; k < in.band_visible.size(); ++k)
            in.band_visible[k] = box->IsWaveBandVisible(static_cast<int>(k));
        in.bands_follow_marker = box->WaveBandsFollowMarker();
    }
    if (w) {
        in.has_indicators = HasIndicators();
        in.training_mode = screen_manager_->ActiveChartInTraining();
        in.live_chart = w->IsLive();
        in.auto_update_on = w->IsAutoUpdateOn();
        in.cross_hair_on = w->CrossHairOn();
    }
    in.locked = ChartsLocked();
    if (screen_manager_) {
        in.can_undo = screen_manager_->CanUndoActiveWindow();
        in.any_child_window = screen_manager_->HasWindows();
        in.workspace_file_open = screen_manager_->HasWorkspaceFile();
        in.flipping_enabled = screen_manager_->FlippingEnabled();
        in.last_bar_display_on = screen_manager_->LastBarDisplay();
    }
    if (QAction* edit_reference = CommandAction(TCommandId::EditReferenceMenuItem))
        in.edit_reference_checked = edit_reference->isChecked();
    const TGlobalOptions& options = GlobalOptions();
    in.show_auto_timer = options.TimerVisible;
    in.show_indicator_values = options.ShowIndicatorValues;
    in.show_chart_indicator_values = options.ShowChartIndicatorValues;
    in.alert_popup = options.AlertPopUp;
    in.line_labels_wanted = options.LineValueHints;
    in.shortcut_computations = options.ShortcutComputations;
    if (live_panel_) live_panel_->FillCommandInputs(in);
    return in;
}

void TQuovaneMainForm::ApplyCommandStates(const TCommandStates& states) {
    for (std::size_t i = 1; i < kCommandCount; ++i) {
        const auto id = static_cast<TCommandId>(i);
        const TElementState& e = states[id];
        if (e.Empty()) continue;
        // No rule gives back what the charts lock refuses while it stands.
        const bool refused = ChartsLocked() && lock_refused_.test(i);
        if (QAction* a = CommandAction(id)) {
            if (e.enabled) a->setEnabled(*e.enabled && !refused);
            if (e.checked && a->isCheckable()) a->setChecked(*e.checked);
            if (e.down && a->isCheckable()) a->setChecked(*e.down);
            if (e.visible) a->setVisible(*e.visible);
            if (e.hint) {
                a->setToolTip(QString::fromStdString(*e.hint));
                a->setStatusTip(QString::fromStdString(*e.hint));
            }
            if (e.caption) a->setText(QString::fromStdString(*e.caption));
        }
        if (QWidget* w = CommandWidget(id)) {
            if (e.visible) w->setVisible(*e.visible);
            if (e.hint) w->setToolTip(QString::fromStdString(*e.hint));
            auto* b = qobject_cast<QToolButton*>(w);
            if (QAction* shown = ShownAction(b)) {
                // A button of an action: what a rule says of the button is
                // said of its command, which the button then shows.
                const auto shown_id = CommandFromName(shown->objectName().toStdString());
                const bool shown_refused =
                    refused || (ChartsLocked() && shown_id && lock_refused_.test(static_cast<std::size_t>(*shown_id)));
                if (e.enabled) shown->setEnabled(*e.enabled && !shown_refused);
                for (const auto& pressed : {e.checked, e.down}) {
                    if (!pressed) continue;
                    if (shown->isCheckable()) shown->setChecked(*pressed);
                    else b->setDown(*pressed);
                }
                ShowActionState(b);
                continue;
            }
            if (e.enabled) w->setEnabled(*e.enabled && !refused);
            if (b) {
                for (const auto& pressed : {e.checked, e.down}) {
                    if (!pressed) continue;
                    if (b->isCheckable()) b->setChecked(*pressed);
                    else b->setDown(*pressed);
                }
            }
        }
    }
}

void TQuovaneMainForm::UpdateCommandStates() {
    if (!screen_manager_ || ChartsLocked()) return;
    const TCommandInputs in = GatherCommandInputs();
    // A shown matrix-cycle dialog follows the active pane (none without a
    // chart); it is bound again only when the pane or its interval changed, so
    // the idle updates do not reload what the user is choosing in it.
    const TMainFormServices& services = MainFormServices();
    if (services.matrix_cycles_visible && services.bind_matrix_cycles && services.matrix_cycles_visible()) {
        static QPointer<TQvChartBox> bound_pane;
        static char bound_interval = 0;
        const char interval = active_chart_box_ ? active_chart_box_->GetIntervalCode() : ' ';
        if (bound_pane.data() != active_chart_box_ || bound_interval != interval) {
            services.bind_matrix_cycles(active_chart_box_, interval);
            bound_pane = active_chart_box_;
            bound_interval = interval;
        }
    }
    ApplyCommandStates(UpdaterStates(in));
    // Printing and the last-bar panels are the chart window's own, with or
    // without a pane the main window can reach.
    const bool chart_window = screen_manager_->ActiveIsChartWindow();
    CommandAction(TCommandId::mnuFilePrint)->setEnabled(chart_window);
    auto* last_bar = static_cast<QToolButton*>(CommandWidget(TCommandId::LastBarDisplayToggleButton));
    last_bar->setEnabled(chart_window);
    last_bar->setChecked(chart_window && screen_manager_->LastBarDisplay());
    // The flip items, and so the page keys, follow flipping at once, not only
    // when their menu opens: a disabled item takes no key.
    ApplyCommandStates(MenuOpeningStates(TCommandId::Workspaces1, in));
    CommandAction(TCommandId::CopyChartAction)->setEnabled(screen_manager_->CanCopyChart());
    CommandAction(TCommandId::PasteChartAction)->setEnabled(screen_manager_->CanPasteChart());
    CommandAction(TCommandId::AutoFlipAction)->setEnabled(screen_manager_->HasWorkspaceFile());
    CommandAction(TCommandId::AutoFlipAction)
        ->setChecked(screen_manager_->AutoFlipRunning() && screen_manager_->HasWorkspaceFile());
    // The actions' own rules (undo and the rest) follow at once, not at the next idle.
    ApplyCommandStates(ActionStates(in));
}

void TQuovaneMainForm::SetMainCaption(const QString& caption) {
    caption_ = caption;
    setWindowTitle(caption);
}

void TQuovaneMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A maximized MDI child writes " - [its title]" after the frame's caption;
    // the caption stays the workspace's alone.
    if (event->type() == QEvent::WindowTitleChange && !caption_.isNull() && windowTitle() != caption_)
        setWindowTitle(caption_);
}

void TQuovaneMainForm::UpdateActionStates() {
    if (!screen_manager_) return;
    ApplyCommandStates(ActionStates(GatherCommandInputs()));
    PlaceTopBarPanels();
}

void TQuovaneMainForm::ScheduleIdleUpdate() {
    if (idle_timer_ && !idle_timer_->isActive()) idle_timer_->start();
}

void TQuovaneMainForm::HandleAppIdle() {
    if (!screen_manager_) return;
    UpdateActionStates();
    const int count = static_cast<int>(screen_manager_->WindowsInTabOrder().size());
    // The pane's display state changed under the mouse or the keys (a zoom,
    // a scroll): the commands follow it.
    const uint64_t pane = active_chart_box_ && active_chart_box_->GetChart()
                              ? (uint64_t{1} << 32) | active_chart_box_->GetState().DisplaySet()
                              : 0;
    if (pane != last_pane_state_) {
        last_pane_state_ = pane;
        UpdateCommandStates();
    }
    if (count != last_child_count_) {
        last_child_count_ = count;
        screen_manager_->RefreshAlertWindows();
    }
    // The selected feed, its submenus and the live-data panel's commands.
    if (live_panel_) live_panel_->IdleUpdate();
}

void TQuovaneMainForm::SyncChartButtons() {
    // The chart buttons follow the active chart.
    BindSetButtonSections();
    UpdateCommandStates();
    ScheduleIdleUpdate();
}

void TQuovaneMainForm::ShowSidePanels(bool visible) {
    doc_left_->setVisible(visible);
    doc_right_->setVisible(visible);
    top_bar_->setVisible(visible);
}

void TQuovaneMainForm::ShowMainMenus(bool visible) {
    QAction* stop = CommandAction(TCommandId::AutoFlip1);
    for (QAction* a : menuBar()->actions()) {
        if (a == stop) a->setVisible(!visible);
        // The hidden Backtest menu stays hidden.
        else if (a != CommandAction(TCommandId::Backtest1)) a->setVisible(visible);
    }
}

void TQuovaneMainForm::ShowTrainingButtons() {
    for (TCommandId id : kTrainingControls) {
        widgets_[id]->setVisible(true);
        // The close button shows its command's state, as every button of an action.
        if (!ShownAction(widgets_[id])) widgets_[id]->setEnabled(true);
    }
}

void TQuovaneMainForm::HideTrainingButtons() {
    for (TCommandId id : kTrainingControls) widgets_[id]->setVisible(false);
}

void TQuovaneMainForm::SetTabSeparatorVisible(bool visible) { tab_separator_->setVisible(visible); }

void TQuovaneMainForm::LockToActiveChart(const TChartsLock& holder) {
    if (!holder.KeepsArmedTool() && HasCommandEntry(TCommandId::xcmdArrow)) RunCommand(TCommandId::xcmdArrow);
    lock_holders_.insert(&holder);
    // Every holder's take confines the user anew (nothing of it counts):
    // the floating panels go and release their buttons.
    for (TCommandId id : {TCommandId::LineToolsPanel, TCommandId::WaveBandsPanel,
                          TCommandId::CombinedTimeAndPricePanel}) {
        widgets_[id]->hide();
        for (QToolButton* b : widgets_[id]->findChildren<QToolButton*>()) b->setChecked(false);
    }
    tab_bar_->setEnabled(false);
    RefuseLockedCommands();
    pdl_action_->setEnabled(false);
    dpl_action_->setEnabled(false);
    // The swings popup goes with the button that opens it: its items, and
    // so their keys, are out of reach until the lock ends.
    swings_popup_->setEnabled(false);
    // The active chart window gives up its popup menu while ChartsLocked() says so.
    screen_manager_->DisableInactiveWindows();
    // The actions' own rules that test the lock (the swing degrees, the
    // reports) hold at once, not at the next idle.
    UpdateActionStates();
}

void TQuovaneMainForm::UnlockCharts(const TChartsLock& holder) {
    // Only a holder lets go, and only of its own hold; the others keep the lock.
    if (lock_holders_.erase(&holder) == 0 || !lock_holders_.empty()) return;
    tab_bar_->setEnabled(true);
    screen_manager_->EnableAllWindows();
    RestoreLockedCommands();
    pdl_action_->setEnabled(true);
    dpl_action_->setEnabled(true);
    swings_popup_->setEnabled(true);
    if (TChartChildWindow* w = GetActiveChartWindow()) QCoreApplication::postEvent(w, new QEvent(kRestorePopupEvent));
    UpdateCommandStates();
    UpdateActionStates();
}

void TQuovaneMainForm::RefuseLockedCommands() {
    // The named commands, and every button of the left and right panels.
    const TLockRefusals refusals = LockRefusals();
    std::vector<TCommandId> commands(refusals.commands.begin(), refusals.commands.end());
    for (QWidget* side : {doc_left_, doc_right_})
        for (QToolButton* b : side->findChildren<QToolButton*>())
            if (const auto id = CommandFromName(b->objectName().toStdString())) commands.push_back(*id);
    for (TCommandId id : ControlsOffering(refusals.menus, commands)) {
        lock_refused_.set(static_cast<std::size_t>(id));
        if (QAction* a = CommandAction(id)) {
            enabled_before_lock_.emplace(id, a->isEnabled());
            a->setEnabled(false);
        }
        HoldOff(CommandWidget(id), true);
    }
    // The side panels' buttons without a command of the table too.
    for (QWidget* side : {doc_left_, doc_right_})
        for (QToolButton* b : side->findChildren<QToolButton*>()) HoldOff(b, true);
}

void TQuovaneMainForm::RestoreLockedCommands() {
    for (const auto& [id, enabled] : enabled_before_lock_)
        if (QAction* a = CommandAction(id)) a->setEnabled(enabled);
    for (std::size_t i = 1; i < kCommandCount; ++i)
        if (lock_refused_.test(i)) HoldOff(CommandWidget(static_cast<TCommandId>(i)), false);
    for (QWidget* side : {doc_left_, doc_right_})
        for (QToolButton* b : side->findChildren<QToolButton*>()) HoldOff(b, false);
    enabled_before_lock_.clear();
    lock_refused_.reset();
}

void TQuovaneMainForm::DisableSideButtons(bool disable) {
    if (!disable && ChartsLocked()) return;
    for (QWidget* side : {doc_left_, doc_right_})
        for (QToolButton* b : side->findChildren<QToolButton*>()) HoldOff(b, disable);
    // Let go, each button shows its command's state again, not merely enabled.
    if (!disable) {
        UpdateCommandStates();
        UpdateActionStates();
    }
}

void TQuovaneMainForm::SelectTab(int index) {
    if (index < 0 || index >= tab_bar_->count()) return;
    tab_bar_->setCurrentIndex(index);
    if (TQVMDIBaseForm* w = screen_manager_->WindowOfTab(index)) screen_manager_->BringWindowToFront(w->Handle());
}

void TQuovaneMainForm::RenameSelectedTab() {
    const int index = tab_bar_->currentIndex();
    TQVMDIBaseForm* w = screen_manager_->WindowOfTab(index);
    if (!w) return;
    bool ok = false;
    const QString title = QInputDialog::getText(this, "Title", "Enter title for this window", QLineEdit::Normal,
                                                tab_bar_->tabText(index), &ok);
    if (!ok) return;
    screen_manager_->SetWindowTitle(w->Handle(), title.toStdString());
}

bool TQuovaneMainForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        ScheduleIdleUpdate();
        break;
    default:
        break;
    }
    // However a floating panel goes (its "X", its frame, the charts lock of
    // an automatic flip), the button that shows it comes up.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        const std::pair<TCommandId, TCommandId> shown_by[] = {
            {TCommandId::LineToolsPanel, TCommandId::ShowLineToolsButton},
            {TCommandId::WaveBandsPanel, TCommandId::WaveBandButton}};
        for (const auto& [panel, button] : shown_by)
            if (watched == CommandWidget(panel))
                if (auto* show = qobject_cast<QToolButton*>(CommandWidget(button))) show->setChecked(false);
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        if (watched == tab_bar_) {
            RenameSelectedTab();
            return true;
        }
        // A right press on a set button's corner opens its menu of sets, not the options.
        const auto* corner = dynamic_cast<const ICornerMenuButton*>(watched);
        if (!(corner && corner->InCornerMenu(static_cast<QMouseEvent*>(event)->position().toPoint())) &&
            RunRightButtonCommand(watched))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TQuovaneMainForm::AutoFlipActionExecute() {
    const bool start = !screen_manager_->AutoFlipRunning();
    if (start && !screen_manager_->HasWorkspaceFile()) return;
    if (start) {
        // The flip holds the lock of its own: stopping it lets go of that
        // hold alone, and a window that holds the charts keeps them.
        auto_flip_lock_.Take(screen_manager_);
        ShowSidePanels(false);
        ShowMainMenus(false);
        screen_manager_->StartAutoFlip();
    } else {
        screen_manager_->StopAutoFlip();
        auto_flip_lock_.Release();
        ShowSidePanels(true);
        ShowMainMenus(true);
    }
    UpdateCommandStates();
}

void TQuovaneMainForm::SetAutoFlipIntervalItemClick() {
    int seconds = screen_manager_->AutoFlipInterval();
    if (ShellPrompts().GetInteger(this, "Auto Flipping", "Interval (seconds):", TScreenManager::kAutoFlipSeconds.hi,
                                   TScreenManager::kAutoFlipSeconds.lo, seconds))
        screen_manager_->SetAutoFlipInterval(seconds);
}

namespace {
QPrinter& Printer() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
void SetPrinterOrientationFromIniFile(QPrinter& p) {
    p.setPageOrientation(ReadPrintLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
}
void WritePrinterOrientationToIniFile(const QPrinter& p) {
    WritePrintLandscape(p.pageLayout().orientation() == QPageLayout::Landscape);
}
}  // namespace

void TQuovaneMainForm::PrintSetup() {
    QPrinter& printer = Printer();
    SetPrinterOrientationFromIniFile(printer);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) WritePrinterOrientationToIniFile(printer);
}

void TQuovaneMainForm::PrintChart() {
    if (!screen_manager_->ActiveIsChartWindow()) return;
    QPrinter& printer = Printer();
    SetPrinterOrientationFromIniFile(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    WritePrinterOrientationToIniFile(printer);
    screen_manager_->PrintActiveChart(printer);
}

namespace {
std::vector<TRect> AvailableScreens() {
    std::vector<TRect> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        const QRect g = primary->availableGeometry();
        screens.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    for (QScreen* s : QGuiApplication::screens()) {
        if (s == primary) continue;
        const QRect g = s->availableGeometry();
        screens.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    return screens;
}
}  // namespace

void TQuovaneMainForm::LoadWindowPlacement() {
    const auto screens = AvailableScreens();
    TSavedPlacement saved;
    saved.force_position = ReadMainIniBool("Window", "ForcePosition", false);
    saved.force_left = ReadMainIniInteger("Window", "ForceLeft", 0);
    saved.force_top = ReadMainIniInteger("Window", "ForceTop", 0);
    saved.force_height = ReadMainIniInteger("Window", "ForceHeight", -1);
    saved.force_width = ReadMainIniInteger("Window", "ForceWidth", -1);
    saved.state = ReadMainIniInteger("Window", "State", -1);
    saved.left = ReadMainIniInteger("Window", "left", -1);
    saved.top = ReadMainIniInteger("Window", "top", -1);
    saved.width = ReadMainIniInteger("Window", "width", -1);
    saved.height = ReadMainIniInteger("Window", "height", -1);

    // Centred on the primary screen at the first start.
    TRect design{0, 0, width(), height()};
    if (!screens.empty()) {
        design.left = screens.front().left + (screens.front().width - design.width) / 2;
        design.top = screens.front().top + (screens.front().height - design.height) / 2;
    }
    const TPlacementResult r = ComputeWindowPlacement(saved, design, screens);
    // Until the window manager frames the window its frame is not known:
    // the inside takes the place for now, and the frame is put there as
    // soon as it exists (else the title bar would stand above the place, and
    // above the screen for a place at its top).
    setGeometry(r.bounds.left, r.bounds.top, r.bounds.width, r.bounds.height);
    frame_to_place_ = QRect(r.bounds.left, r.bounds.top, r.bounds.width, r.bounds.height);
    place_read_ = frame_to_place_;
    inside_placed_ = geometry();
    frame_waits_ = 0;
    if (r.state == TWindowState::Maximized) setWindowState(Qt::WindowMaximized);
    else if (r.state == TWindowState::Minimized) setWindowState(Qt::WindowMinimized);
}

namespace {
// A window manager frames a new window within moments, and the start waits
// that long for it; a busy desktop may frame it later, and a platform without
// frames never does: the start then goes on, and the frame, should it come,
// is looked for at a slower pace.
constexpr int kFrameWaits = 40, kFrameWaitMs = 50, kLateFrameWaitMs = 250;
}  // namespace

void TQuovaneMainForm::PlaceFrameOnceFramed() {
    if (!frame_to_place_) return;
    const QRect frame = frameGeometry(), inside = geometry();
    if (frame == inside && isVisible()) {
        // Not framed yet. A place or size given meanwhile stands.
        if (inside != inside_placed_) {
            frame_to_place_.reset();
            if (shown_once_) QMetaObject::invokeMethod(this, &TQuovaneMainForm::DeferredStart, Qt::QueuedConnection);
            return;
        }
        if (++frame_waits_ == kFrameWaits && shown_once_)
            QMetaObject::invokeMethod(this, &TQuovaneMainForm::DeferredStart, Qt::QueuedConnection);
        QTimer::singleShot(frame_waits_ < kFrameWaits ? kFrameWaitMs : kLateFrameWaitMs, this,
                           &TQuovaneMainForm::PlaceFrameOnceFramed);
        return;
    }
    const QRect want = *frame_to_place_;
    frame_to_place_.reset();
    // A maximized or minimized window was not given a place of its own.
    if (windowState() == Qt::WindowNoState) {
        const QSize extra = frame.size() - inside.size();
        resize(std::max(1, want.width() - extra.width()), std::max(1, want.height() - extra.height()));
        move(want.topLeft());  // a framed window's position is its frame's
        place_read_.reset();
    }
    // The start that waited for the frame goes on, from the event loop once
    // the new size has reached the window's panes.
    if (shown_once_) QMetaObject::invokeMethod(this, &TQuovaneMainForm::DeferredStart, Qt::QueuedConnection);
}

void TQuovaneMainForm::SaveWindowPlacement() {
    const int state = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    // The frame's edges, as they are read back.
    const QRect frame = frameGeometry(), inside = geometry();
    const QMargins m(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                     frame.bottom() - inside.bottom());
    QRect r = state == 0 ? frame : normalGeometry().marginsAdded(m);
    // A window whose frame was never put on the place read (the frame has
    // not come, or it started maximized and was never restored) keeps that
    // place: the frame it has now stands around the inside put there for the
    // time being, and writing it would move the window at every start.
    if (place_read_ && (state == 0 ? inside : normalGeometry()) == inside_placed_) r = *place_read_;
    WriteMainIniInteger("Window", "State", state);
    WriteMainIniInteger("Window", "left", r.left());
    WriteMainIniInteger("Window", "top", r.top());
    WriteMainIniInteger("Window", "width", r.width());
    WriteMainIniInteger("Window", "Height", r.height());
    // The tool panels of the top bar where they sit now; start-up puts them back.
    for (const TPanelSlot& slot : panel_slots_) {
        const QWidget* panel = widgets_[slot.id];
        WriteMainIniInteger(slot.section, "Top", panel->y());
        WriteMainIniInteger(slot.section, "Left", panel->x());
    }
}

void TQuovaneMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_once_) return;
    shown_once_ = true;
    // A place or size given since the settings were read stands.
    if (geometry() != inside_placed_) frame_to_place_.reset();
    PlaceFrameOnceFramed();
    // The deferred start runs from the event loop once the window is on screen.
    QMetaObject::invokeMethod(this, &TQuovaneMainForm::DeferredStart, Qt::QueuedConnection);
}

void TQuovaneMainForm::DeferredStart() {
    if (deferred_start_done_) return;
    // The last workspace opens into the window as it stands: once its frame
    // is placed (PlaceFrameOnceFramed then runs this again). Opened before,
    // its charts would be laid out at the inside's passing size and scale
    // their stored ranges when the frame's placing resizes them.
    if (frame_to_place_ && frame_waits_ < kFrameWaits) return;
    deferred_start_done_ = true;
    QCoreApplication::processEvents();
    auto& services = MainFormServices();
    const bool connected = services.confirm_feed_connection ? services.confirm_feed_connection() : false;
    if (services.create_alert_list) services.create_alert_list(connected);
    if (services.create_quote_list) services.create_quote_list();
    if (ReadMainIniBool("Open", "OpenLast", false)) screen_manager_->OpenLastWorkspace(connected);
}

void TQuovaneMainForm::closeEvent(QCloseEvent* event) {
    if (!screen_manager_->CloseWorkspace(true)) {
        event->ignore();
        return;
    }
    QCoreApplication::processEvents();
    SaveWindowPlacement();
    event->accept();
}

void TQuovaneMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlaceTopBarPanels();
    if (active_chart_box_) screen_manager_->ArrangeActiveChart();
}

void TQuovaneMainForm::LoadPanelPlacement() {
    for (TPanelSlot& slot : panel_slots_) {
        slot.stored_top = ReadMainIniInteger(slot.section, "Top", 0);
        slot.stored_left = ReadMainIniInteger(slot.section, "Left", 0);
    }
    PlaceTopBarPanels();
}

void TQuovaneMainForm::PlaceTopBarPanels() {
    // The bar is as wide as the window less the side panels until it is laid out.
    const int bar_width = top_bar_->width() > 100 ? top_bar_->width()
                                                  : width() - doc_left_->sizeHint().width() -
                                                        doc_right_->sizeHint().width();
    std::vector<TPanelBox> boxes;
    for (const TPanelSlot& slot : panel_slots_) {
        QWidget* panel = widgets_[slot.id];
        panel->adjustSize();  // the buttons shown change with the swings
        const TPanelPosition p = PlaceTopBarPanel({slot.stored_top, slot.stored_left}, {slot.top, slot.left}, bar_width,
                                                  panel->width(), panel->height());
        boxes.push_back({p, panel->width(), !panel->isHidden()});
    }
    // A window too narrow for a row of panels gets more rows: every tool button stays in reach.
    const int rows = std::max(kTopBarMaxRows, KeepPanelsApart(boxes, bar_width));
    for (size_t i = 0; i < panel_slots_.size(); ++i)
        widgets_[panel_slots_[i].id]->move(boxes[i].position.left, boxes[i].position.top);
    if (top_bar_->height() != kTopBarRowHeight * rows) top_bar_->setFixedHeight(kTopBarRowHeight * rows);
}

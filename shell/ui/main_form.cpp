// main_form.cpp — see main_form.h.
#include "shell/ui/main_form.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/text_utils.h"
#include "platform/named_mutex.h"
#include "shell/undo_manager.h"
#include "shell/ui/about_box.h"
#include "shell/ui/mdi_base_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

TMainFormServices& MainFormServices() {
    static TMainFormServices services;
    return services;
}

TQuovaneMainForm::TQuovaneMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("QuovaneMainForm");
    resize(1163, 712);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tab_bar_ = new QTabBar(central);
    tab_bar_->setObjectName("ChartTabBar");
    tab_bar_->setMovable(true);
    tab_bar_->setExpanding(false);
    tab_separator_ = new QFrame(central);
    tab_separator_->setObjectName("TabSeparator");
    tab_separator_->setFixedHeight(2);
    tab_separator_->setStyleSheet("background-color: black;");
    mdi_area_ = new QMdiArea(central);
    mdi_area_->setObjectName("MdiArea");
    layout->addWidget(tab_bar_);
    layout->addWidget(tab_separator_);
    layout->addWidget(mdi_area_, 1);
    setCentralWidget(central);

    // Opened, never taken here: it guards the bridge table of the trading
    // platform. A second copy of the program opens the same one and starts.
    bridge_mutex_ = std::make_unique<platform::TNamedMutex>("QV_TS");

    screen_manager_ = new TScreenManager(this, tab_bar_);
    CreateMenus();
    UpdateCommandStates();

    snap_weight_ = ReadMainIniInteger("options", "snap weight", 5);
    bars_to_show_ = ReadMainIniInteger("options", "BarsToShow", 263);
    request_by_days_ = ReadMainIniBool("options", "RequestByDays", false);

    LoadWindowPlacement();

    // Undo copies of earlier runs that have ended go; never another running copy's.
    DeleteUndoFiles();
}

TQuovaneMainForm::~TQuovaneMainForm() {
    if (auto& free_lists = MainFormServices().free_lists) {
        try {
            free_lists();
        } catch (...) {
            // The rest of the shutdown must run.
        }
    }
}

void TQuovaneMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    new_chart_action_ = file->addAction("&New Chart...");
    new_chart_action_->setShortcut(QKeySequence("Ctrl+N"));
    new_chart_action_->setToolTip("New Chart [Ctrl]+[N]");
    connect(new_chart_action_, &QAction::triggered, this, [this] { screen_manager_->NewChart(); });
    file->addSeparator();
    open_last_action_ = file->addAction("Open Last Workspace on Startup");
    open_last_action_->setCheckable(true);
    open_last_action_->setChecked(ReadMainIniBool("Open", "OpenLast", false));
    connect(open_last_action_, &QAction::triggered, this,
            [](bool checked) { WriteMainIniBool("Open", "OpenLast", checked); });
    file->addSeparator();
    exit_action_ = file->addAction("E&xit");
    connect(exit_action_, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu("&Edit");
    undo_action_ = edit->addAction("&Undo");
    undo_action_->setShortcut(QKeySequence::Undo);
    connect(undo_action_, &QAction::triggered, this, [this] { screen_manager_->UndoActiveWindow(); });

    QMenu* window = menuBar()->addMenu("&Window");
    log_action_ = window->addAction("&Log");
    connect(log_action_, &QAction::triggered, this, [] { ShowLogWindow(); });

    QMenu* help = menuBar()->addMenu("&Help");
    connect(help->addAction("&About QV..."), &QAction::triggered, this, &TQuovaneMainForm::ShowAbout);
}

void TQuovaneMainForm::ShowAbout() {
    TAboutQV about(this);
    about.exec();
}

void TQuovaneMainForm::UpdateCommandStates() {
    if (undo_action_) undo_action_->setEnabled(screen_manager_ && screen_manager_->CanUndoActiveWindow());
}

void TQuovaneMainForm::SyncChartButtons() {
    // The chart buttons follow the active chart once chart windows exist.
    UpdateCommandStates();
}

void TQuovaneMainForm::SetTabSeparatorVisible(bool visible) { tab_separator_->setVisible(visible); }

bool TQuovaneMainForm::SaveWorkspace() {
    auto& save = MainFormServices().save_workspace;
    return save ? save() : false;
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
    setGeometry(r.bounds.left, r.bounds.top, r.bounds.width, r.bounds.height);
    if (r.state == TWindowState::Maximized) setWindowState(Qt::WindowMaximized);
    else if (r.state == TWindowState::Minimized) setWindowState(Qt::WindowMinimized);
}

void TQuovaneMainForm::SaveWindowPlacement() {
    const int state = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    const QRect r = state == 0 ? geometry() : normalGeometry();
    WriteMainIniInteger("Window", "State", state);
    WriteMainIniInteger("Window", "left", r.left());
    WriteMainIniInteger("Window", "top", r.top());
    WriteMainIniInteger("Window", "width", r.width());
    WriteMainIniInteger("Window", "Height", r.height());
}

void TQuovaneMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_once_) return;
    shown_once_ = true;
    // The deferred start runs from the event loop once the window is on screen.
    QMetaObject::invokeMethod(this, &TQuovaneMainForm::DeferredStart, Qt::QueuedConnection);
}

void TQuovaneMainForm::DeferredStart() {
    if (deferred_start_done_) return;
    deferred_start_done_ = true;
    QCoreApplication::processEvents();
    auto& services = MainFormServices();
    const bool connected = services.confirm_feed_connection ? services.confirm_feed_connection() : false;
    if (services.create_alert_list) services.create_alert_list(connected);
    if (services.create_quote_list) services.create_quote_list();
    if (ReadMainIniBool("Open", "OpenLast", false) && services.open_last_workspace)
        services.open_last_workspace(connected);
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
    if (active_chart_box_) screen_manager_->ArrangeActiveChart();
}

// main_form.cpp — see main_form.h.
#include "shell/ui/main_form.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/text_utils.h"
#include "platform/named_mutex.h"
#include "shell/print_layout.h"
#include "shell/base/undo_manager.h"
#include "shell/ui/about_box.h"
#include "shell/ui/main_window_keys.h"
#include "shell/base/mdi_base_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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
    connect(mdi_area_, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });

    // Opened, never taken here: it guards the bridge table of the trading
    // platform. A second copy of the program opens the same one and starts.
    bridge_mutex_ = std::make_unique<platform::TNamedMutex>("QV_TS");

    screen_manager_ = new TScreenManager(this, tab_bar_);
    CreateMenus();
    InstallMainWindowKeys(*this);
    UpdateCommandStates();

    snap_weight_ = ReadMainIniInteger("options", "snap weight", 5);
    bars_to_show_ = ReadMainIniInteger("options", "BarsToShow", 263);
    request_by_days_ = ReadMainIniBool("options", "RequestByDays", false);

    LoadWindowPlacement();

    // Undo copies of earlier runs that have ended go; never another running copy's.
    DeleteUndoFiles();
}

TQuovaneMainForm::~TQuovaneMainForm() {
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

void TQuovaneMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    new_chart_action_ = file->addAction("&New Chart...");
    new_chart_action_->setShortcut(QKeySequence("Ctrl+N"));
    new_chart_action_->setToolTip("New Chart [Ctrl]+[N]");
    connect(new_chart_action_, &QAction::triggered, this, [this] { screen_manager_->NewChart(); });
    // The "New Chart" tool button of the basic button panel runs the same command.
    auto* basic_buttons = addToolBar("BasicButtonPanel");
    basic_buttons->setObjectName("BasicButtonPanel");
    auto* new_button = new QToolButton(basic_buttons);
    new_button->setObjectName("xcmdNew");
    new_button->setDefaultAction(new_chart_action_);
    new_button->setText("New");
    new_button->setToolTip("New Chart [Ctrl]+[N]");
    basic_buttons->addWidget(new_button);
    file->addSeparator();
    connect(file->addAction("Print Set&up..."), &QAction::triggered, this, &TQuovaneMainForm::PrintSetup);
    print_action_ = file->addAction("&Print Chart...");
    print_action_->setShortcut(QKeySequence("Ctrl+P"));
    connect(print_action_, &QAction::triggered, this, &TQuovaneMainForm::PrintChart);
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

    QMenu* ws = menuBar()->addMenu("Wor&kspaces");
    QAction* a = ws->addAction("&New Workspace...");
    a->setShortcut(QKeySequence("Ctrl+W"));
    a->setToolTip("New Workspace [Ctrl]+[W]");
    connect(a, &QAction::triggered, this, [this] { screen_manager_->NewWorkspace(); });
    a = ws->addAction("&Open Workspace...");
    a->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence("Ctrl+O")});
    a->setToolTip("Open workspace [Ctrl]+[O]");
    connect(a, &QAction::triggered, this, [this] { screen_manager_->OpenWorkspace(); });
    save_workspace_action_ = ws->addAction("&Save Workspace");
    save_workspace_action_->setShortcut(QKeySequence("Ctrl+S"));
    connect(save_workspace_action_, &QAction::triggered, this, &TQuovaneMainForm::SaveWorkspaceMenuItemClick);
    connect(ws->addAction("Save Workspace &As..."), &QAction::triggered, this,
            [this] { screen_manager_->SaveWorkspaceAs(); });
    close_workspace_action_ = ws->addAction("&Close Workspace");
    connect(close_workspace_action_, &QAction::triggered, this, [this] { screen_manager_->CloseWorkspace(); });
    ws->addSeparator();
    copy_chart_action_ = ws->addAction("Copy Chart");
    connect(copy_chart_action_, &QAction::triggered, this, [this] { screen_manager_->CopyChart(); });
    paste_chart_action_ = ws->addAction("Paste Chart");
    connect(paste_chart_action_, &QAction::triggered, this, [this] { screen_manager_->PasteChart(); });
    ws->addSeparator();
    connect(ws->addAction("New Group..."), &QAction::triggered, this,
            [this] { screen_manager_->ChooseWorkspaceGroup(); });
    connect(ws->addAction("Delete Workspace..."), &QAction::triggered, this,
            [this] { screen_manager_->DeleteWorkspaceDialog(); });
    ws->addSeparator();
    flipping_action_ = ws->addAction("&Flipping Workspace");
    flipping_action_->setCheckable(true);
    flipping_action_->setChecked(screen_manager_->FlippingEnabled());
    connect(flipping_action_, &QAction::triggered, this, [this](bool on) {
        on ? screen_manager_->EnableFlipping() : screen_manager_->DisableFlipping();
        UpdateCommandStates();
    });
    // The page keys flip only while flipping is on: a disabled item takes no key.
    flip_next_action_ = ws->addAction("Flip &Next");
    flip_next_action_->setShortcut(QKeySequence(Qt::Key_PageDown));
    connect(flip_next_action_, &QAction::triggered, this, [this] {
        if (screen_manager_->FlippingEnabled()) screen_manager_->FlipNext();
    });
    flip_previous_action_ = ws->addAction("Flip &Previous");
    flip_previous_action_->setShortcut(QKeySequence(Qt::Key_PageUp));
    connect(flip_previous_action_, &QAction::triggered, this, [this] {
        if (screen_manager_->FlippingEnabled()) screen_manager_->FlipPrevious();
    });
    connect(ws, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
    auto_flip_action_ = ws->addAction("Auto Flip");
    auto_flip_action_->setCheckable(true);
    auto_flip_action_->setShortcut(QKeySequence(Qt::Key_F8));
    addAction(auto_flip_action_);  // F8 still works while its menu is hidden by auto-flip
    connect(auto_flip_action_, &QAction::triggered, this, [this] { AutoFlipActionExecute(); });
    connect(ws->addAction("Set Auto Flip Interval..."), &QAction::triggered, this,
            &TQuovaneMainForm::SetAutoFlipIntervalItemClick);

    pdl_action_ = new QAction("PDL", this);
    pdl_action_->setCheckable(true);
    dpl_action_ = new QAction("DPL", this);
    dpl_action_->setCheckable(true);

    // The view buttons down the right side.
    auto* view_buttons = new QToolBar("DocRight", this);
    view_buttons->setObjectName("DocRight");
    addToolBar(Qt::RightToolBarArea, view_buttons);
    last_bar_info_action_ = view_buttons->addAction("Last Bar Info");
    last_bar_info_action_->setObjectName("LastBarDisplayToggleButton");
    last_bar_info_action_->setCheckable(true);
    connect(last_bar_info_action_, &QAction::triggered, this, [this] { screen_manager_->ToggleLastBarDisplay(); });

    QMenu* window = menuBar()->addMenu("&Window");
    connect(window->addAction("Cascade"), &QAction::triggered, this, [this] { screen_manager_->Cascade(); });
    connect(window->addAction("Arrange Icons"), &QAction::triggered, this,
            [this] { screen_manager_->ArrangeIcons(); });
    connect(window->addAction("Tile &Horizontal"), &QAction::triggered, this,
            [this] { screen_manager_->TileHorizontal(); });
    connect(window->addAction("Tile &Vertical"), &QAction::triggered, this,
            [this] { screen_manager_->TileVertical(); });
    window->addSeparator();
    log_action_ = window->addAction("&Log");
    connect(log_action_, &QAction::triggered, this, [] { ShowLogWindow(); });

    QMenu* help = menuBar()->addMenu("&Help");
    connect(help->addAction("&About QV..."), &QAction::triggered, this, &TQuovaneMainForm::ShowAbout);

    // While auto-flip runs this is the only top-level item shown.
    stop_auto_flip_action_ = menuBar()->addAction("Stop Auto Flip  -  F8");
    stop_auto_flip_action_->setVisible(false);
    connect(stop_auto_flip_action_, &QAction::triggered, this, [this] { AutoFlipActionExecute(); });
}

void TQuovaneMainForm::ShowAbout() {
    TAboutQV about(this);
    about.exec();
}

void TQuovaneMainForm::UpdateCommandStates() {
    if (!screen_manager_) return;
    if (undo_action_) undo_action_->setEnabled(screen_manager_->CanUndoActiveWindow());
    if (copy_chart_action_) copy_chart_action_->setEnabled(screen_manager_->CanCopyChart());
    if (paste_chart_action_) paste_chart_action_->setEnabled(screen_manager_->CanPasteChart());
    if (auto_flip_action_) {
        auto_flip_action_->setEnabled(screen_manager_->HasWorkspaceFile());
        auto_flip_action_->setChecked(screen_manager_->AutoFlipRunning() && screen_manager_->HasWorkspaceFile());
    }
    const bool chart_active = screen_manager_->ActiveIsChartWindow();
    if (print_action_) print_action_->setEnabled(chart_active);
    if (last_bar_info_action_) {
        last_bar_info_action_->setEnabled(chart_active);
        last_bar_info_action_->setChecked(chart_active && screen_manager_->LastBarDisplay());
    }
    const bool flipping = screen_manager_->FlippingEnabled();
    if (flipping_action_) flipping_action_->setChecked(flipping);
    if (flip_next_action_) flip_next_action_->setEnabled(flipping);
    if (flip_previous_action_) flip_previous_action_->setEnabled(flipping);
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

void TQuovaneMainForm::SyncChartButtons() {
    // The chart buttons follow the active chart once chart windows exist.
    UpdateCommandStates();
}

void TQuovaneMainForm::SetTabSeparatorVisible(bool visible) { tab_separator_->setVisible(visible); }

void TQuovaneMainForm::SaveWorkspaceMenuItemClick() { screen_manager_->SaveWorkspace(); }

void TQuovaneMainForm::LockToActiveChart() {
    charts_locked_ = true;
    tab_bar_->setEnabled(false);
    screen_manager_->DisableInactiveWindows();
}

void TQuovaneMainForm::UnlockCharts() {
    charts_locked_ = false;
    tab_bar_->setEnabled(true);
    screen_manager_->EnableAllWindows();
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
    if (watched == tab_bar_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        RenameSelectedTab();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TQuovaneMainForm::AutoFlipActionExecute() {
    const bool start = !screen_manager_->AutoFlipRunning();
    if (start && !screen_manager_->HasWorkspaceFile()) return;
    if (start) {
        LockToActiveChart();
        for (QAction* a : menuBar()->actions()) a->setVisible(a == stop_auto_flip_action_);
        screen_manager_->StartAutoFlip();
    } else {
        screen_manager_->StopAutoFlip();
        UnlockCharts();
        for (QAction* a : menuBar()->actions()) a->setVisible(a != stop_auto_flip_action_);
    }
    UpdateCommandStates();
}

void TQuovaneMainForm::SetAutoFlipIntervalItemClick() {
    bool ok = false;
    const int seconds = QInputDialog::getInt(this, "Auto Flipping", "Interval (seconds):",
                                             screen_manager_->AutoFlipInterval(), 1, 60, 1, &ok);
    if (ok) screen_manager_->SetAutoFlipInterval(seconds);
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
    if (active_chart_box_) screen_manager_->ArrangeActiveChart();
}

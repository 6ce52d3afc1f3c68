// portfolio_main_form.cpp — see portfolio_main_form.h.
#include "portfolio/ui/portfolio_main_form.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/guarded_action.h"
#include "core/ui/help.h"
#include "portfolio/portfolio_rec.h"
#include "portfolio/ui/port_edit_form.h"
#include "portfolio/ui/portfolio_entries.h"
#include "portfolio/ui/portfolio_wait.h"
#include "swings/swing_file_tables.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// Runs the portfolio list window and chooses at start between it and the trade scanner. Start
// first syncs the chart sequence, then builds the window; in manager mode closing it leads through
// closed to quit, while in the other modes a queued RunScanner shows the scanner and quits itself.
// The window holds the portfolio numbers in numbers_, in step with the grid rows, and the
// selection methods turn the current row into a number and a name. Editing and deleting work from
// that selection and then read the whole table again.
TfrmFolimar::TfrmFolimar(const std::filesystem::path& dbFolder, const std::string& iniPath, QWidget* parent)
    : QMainWindow(parent), db_(dbFolder), ini_path_(iniPath) {
    setObjectName("frmFolimar");
    setWindowTitle("Portfolio Manager");

    QMenu* file = menuBar()->addMenu("&File");
    actExit = file->addAction("E&xit");
    QMenu* tools = menuBar()->addMenu("&Tools");
    actAsciiSetup = tools->addAction("&Ascii Setup...");
    QMenu* options = menuBar()->addMenu("&Options");
    actStudiesSetup = options->addAction("&Studies Setup");
    QMenu* help = menuBar()->addMenu("&Help");
    actAbout = help->addAction("&About...");

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    lblSelect = new QLabel(" &Select a Portfolio:", central);
    grdPortfolios = new QTableWidget(0, 1, central);
    grdPortfolios->setObjectName("grdPortfolios");
    grdPortfolios->setHorizontalHeaderLabels({"Name"});
    grdPortfolios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPortfolios->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPortfolios->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPortfolios->verticalHeader()->hide();
    grdPortfolios->horizontalHeader()->setStretchLastSection(true);
    lblSelect->setBuddy(grdPortfolios);
    left->addWidget(lblSelect);
    left->addWidget(grdPortfolios);
    row->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    // Each call appends to the same column, so the order of the calls below is the order on
    // screen; the stretch pushes Help and Close to the bottom.
    auto make = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(text, central);
        b->setObjectName(name);
        if (hint) b->setToolTip(hint);
        buttons->addWidget(b);
        return b;
    };
    btnNew = make("btnNew", "&New...", "Make a new portfolio");
    btnEdit = make("btnEdit", "&Edit...", "Edit the selected portolio");
    btnDelete = make("btnDelete", "&Delete...", "Delete the selected portolio");
    btnAscii = make("btnAscii", "&ASCII Setup...", "Setup your ASCII files");
    buttons->addStretch();
    btnHelp = make("btnHelp", "Help", nullptr);
    btnClose = make("btnClose", "Close", nullptr);
    row->addLayout(buttons);
    setCentralWidget(central);
    resize(420, 320);
    // Must follow the resize, because rect() supplies the half size: with 420 x 320 its centre is
    // (209, 159), so an available area of 1920 x 1040 at the origin, centre (959, 519), puts the
    // window at (750, 360).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(btnNew, &QPushButton::clicked, this, [this] { EditPortfolio(true); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditPortfolio(false); });
    connect(grdPortfolios, &QTableWidget::cellDoubleClicked, this, [this] { EditPortfolio(false); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(btnAscii, &QPushButton::clicked, this, [this] { ShowAsciiDataSetup(this); });
    connect(actAsciiSetup, &QAction::triggered, this, [this] { ShowAsciiDataSetup(this); });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(2005); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    // "&Studies Setup" and "&About..." carry no command.

    LoadPortfolios();
}

void TfrmFolimar::LoadPortfolios() {
    // Taken before the grid and numbers_ are emptied, since afterwards there is no current row to
    // ask.
    const int32_t keep = SelectedNumber();
    grdPortfolios->setRowCount(0);
    numbers_.clear();
    std::vector<TNamedRow> rows;
    try {
        rows = ReadNamedRows(db_, {"Portfols", "PortfolioNo", "PortfolioNo", "", {}, true});
    } catch (const std::exception& e) {
        // The list is already empty here and rows stays empty, so after the message nothing is
        // filled or selected.
        ShowMessageBox(e.what());
    }
    for (const TNamedRow& r : rows) {
        const int at = grdPortfolios->rowCount();
        grdPortfolios->insertRow(at);
        grdPortfolios->setItem(at, 0, new QTableWidgetItem(QString::fromStdString(r.name)));
        numbers_.push_back(r.key);
    }
    // Falls back to the first row when the former number is gone. With numbers 4, 7, 9 and 7 kept,
    // row 1 is selected; once 7 has been deleted, row 0 is.
    int select = rows.empty() ? -1 : 0;
    for (size_t i = 0; i < numbers_.size(); ++i)
        if (numbers_[i] == keep) select = static_cast<int>(i);
    if (select >= 0) grdPortfolios->setCurrentCell(select, 0);
}

void TfrmFolimar::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (closed) closed();
}

int TfrmFolimar::RowCount() const { return grdPortfolios->rowCount(); }

int32_t TfrmFolimar::SelectedNumber() const {
    const int row = grdPortfolios ? grdPortfolios->currentRow() : -1;
    // numbers_ is indexed by grid row, so both must be filled in the same order and the grid must
    // not be sorted on its own. The bounds check also covers the moment in loading when a row is
    // inserted before its number.
    return row >= 0 && row < static_cast<int>(numbers_.size()) ? numbers_[static_cast<size_t>(row)] : 0;
}

std::string TfrmFolimar::SelectedName() const {
    const int row = grdPortfolios->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grdPortfolios->item(row, 0) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

void TfrmFolimar::EditPortfolio(bool isNew) {
    const int32_t number = isNew ? 0 : SelectedNumber();
    // The dialog takes 0 as a request for a new portfolio. The reload stands outside the guarded
    // call, so it also follows a dialog closed without saving.
    RunGuarded([&] { ShowModalAndFree(std::make_unique<TfrmPortEdit>(number, db_, ini_path_, this)); });
    LoadPortfolios();
}

void TfrmFolimar::DeleteSelected() {
    RunGuarded([&] {
        TQVPortfolio portfolio(SelectedNumber(), SelectedName());
        // Lives only inside the lambda, so the wait box is destroyed before the list is loaded
        // again.
        TPleaseWaitBox wait(this);
        portfolio.DeleteWithConfirmation(db_, &wait);
    });
    LoadPortfolios();
}

TFolimarProgram::TFolimarProgram(std::vector<std::string> args, std::filesystem::path dbFolder, std::string iniPath)
    : mode_(ParsePortfolioMode(args)),
      db_(dbFolder.empty() ? std::filesystem::path(GetDbFolder()) : std::move(dbFolder)),
      ini_path_(iniPath.empty() ? GetMainIniPath() : std::move(iniPath)) {
    // Set as a default that the owner may replace; it is looked up at the moment of quitting, so a
    // replacement made after Start still counts.
    quit = [] { QCoreApplication::exit(0); };
}

TFolimarProgram::~TFolimarProgram() = default;

bool TFolimarProgram::Start() {
    try {
        // Comes before the window is built: if it throws, main_ stays null and Start returns
        // false.
        SyncChartSequence(db_, ini_path_);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
        return false;
    }
    main_ = std::make_unique<TfrmFolimar>(db_, ini_path_);
    if (mode_ == TPortfolioMode::kManager) {
        main_->closed = [this] {
            if (quit) quit();
        };
        main_->show();
    } else {
        // No window of its own: the scanner opens once the event loop runs.
        main_->hide();
        // Start can return before the modal scanner blocks. With main_ as the context object, the
        // call is dropped if the window is destroyed first.
        QTimer::singleShot(0, main_.get(), [this] { RunScanner(); });
    }
    return true;
}

void TFolimarProgram::RunScanner() {
    // The scanner runs modally inside this call, so events are still handled meanwhile; the flag
    // stops a second entry from opening another one.
    if (scanner_open_) return;
    scanner_open_ = true;
    main_->hide();
    ShowTradeScanner(PortfolioModeText(mode_), nullptr);
    scanner_open_ = false;
    // Start sets closed only in manager mode, so this close does not quit by itself and the call
    // below is needed. An empty scanner slot returns at once, and the program then ends straight
    // away.
    main_->close();
    if (quit) quit();
}

void TFolimarProgram::ComeForward() {
    QWidget* front = main_.get();
    // In the scan modes main_ is hidden, so the active modal window is raised instead; before the
    // scanner opens there may be none, and the request is then ignored.
    if (mode_ != TPortfolioMode::kManager) front = QApplication::activeModalWidget();
    if (!front) return;
    if (front->isMinimized()) front->showNormal();
    front->raise();
    front->activateWindow();
}

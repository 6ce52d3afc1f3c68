// port_edit_form.cpp — see port_edit_form.h.
#include "portfolio/ui/port_edit_form.h"

#include "common/utf8_text.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/guarded_action.h"
#include "core/ui/help.h"
#include "libs/marketdata/quotelink4.h"
#include "portfolio/portfolio_charts.h"
#include "portfolio/portfolio_program.h"
#include "portfolio/ui/portfolio_wait.h"
#include "swings/ui/new_name_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace {

// Lets the user gather charts from a folder or from a TC2000 list into a portfolio and save it
// under its own or a new name. choices_ holds the available and the chosen charts, and the two
// list widgets are redrawn from it, so a row number in a widget is also an index into it. A change
// of folder or data type runs through ListCharts and FillAvailable into choices_, and then
// ShowLists. The add and remove buttons change choices_, redraw the portfolio list and refresh the
// button states. The chosen charts are written by SaveClick and SaveAsClick, while the folder and
// data type are kept in the ini file by ConfigClick.
constexpr const char* kPortEditSection = "Portfolio";
constexpr const char* kPortEditSaving =
    "Saving all charts in your portfolio.\r\nThis may take a few minutes for large portfolios.";

// The hour-glass while a listing runs.
struct TPortEditBusy {
    // Override cursors stack, so the destructor takes off just the one set here. It also runs when
    // a listing throws, so the wait cursor does not stay behind.
    TPortEditBusy() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TPortEditBusy() { QGuiApplication::restoreOverrideCursor(); }
};

// Rows come back in ascending order, whatever order they were clicked in. AddClick relies on this
// when it takes the first entry as the topmost row.
std::vector<int> PortEditSelectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

// Item i must stay chart i, since the click, add and remove handlers use rows as indexes into
// choices_. Sorting or filtering the widget alone would make them act on the wrong chart.
void FillPortEditList(QListWidget* list, const TChartRecList& charts) {
    list->clear();
    for (const auto& c : charts) list->addItem(QString::fromStdString(c->GetName()));
}

}  // namespace

// A number of zero or less means a new portfolio, which starts from an empty TPortFolio and is
// marked as new in choices_. A positive number loads the stored portfolio from `dbFolder`.
TfrmPortEdit::TfrmPortEdit(int32_t number, const std::filesystem::path& dbFolder, const std::string& iniPath,
                           QWidget* parent)
    : QDialog(parent), db_(dbFolder), ini_path_(iniPath), choices_(number <= 0) {
    setObjectName("frmPortEdit");
    BuildControls();
    if (number <= 0) {
        setWindowTitle("New Portfolio");
        portfolio_ = std::make_unique<TPortFolio>();
    } else {
        portfolio_ = std::make_unique<TPortFolio>(db_, number);
        setWindowTitle(QString::fromStdString("Edit " + PortfolioCaption(portfolio_->GetName())));
    }
    // Adding the first item moves the combo box from index -1 to 0, which signals a change. The
    // flag stops that, and the selection made below, from listing charts before the folder and the
    // chosen charts are ready.
    filling_ = true;
    for (const auto& t : kPortfolioDataTypes) cboDataType->addItem(t.name);
    // The drop-down is made tall enough for the whole table, so it opens without scrolling.
    cboDataType->setMaxVisibleItems(kPortfolioDataTypeCount);
    // A stored folder that is gone falls back to the user's home folder.
    QString dir = QString::fromStdString(ReadSetting("DefaultDir", "c:\\"));
    // The stored folder may come from another machine or a removed drive, and the listing needs
    // one that exists.
    if (!QDir(dir).exists()) dir = QDir::homePath();
    folder_ = QDir(dir).absolutePath();
    edtFolder->setText(folder_);
    cboDataType->setCurrentIndex(PortfolioDataTypeIndex(ReadSetting("DefaultType", "CSI (name)")));
    // The three labels show the types kept under DefaultType1 to DefaultType3. The array counts
    // from 0 and the keys from 1.
    for (int i = 0; i < 3; ++i)
        pnlConfig[i]->setText(QString::fromStdString(ReadSetting(("DefaultType" + std::to_string(i + 1)).c_str(),
                                                                 "CSI (name)")));
    filling_ = false;
    // Must come before ListCharts, which ends in ShowLists and draws the chosen list from choices_
    // as well.
    choices_.SetChosen(portfolio_->Charts());
    ListCharts();
    lblDrive->setText("2. Drive");
}

TfrmPortEdit::~TfrmPortEdit() = default;

// Creates the widgets, lays them out in four columns over a button row, and connects the signals.
// The constructor calls it first, because everything after it fills these widgets.
void TfrmPortEdit::BuildControls() {
    auto* grid = new QGridLayout(this);

    lblDataType = new QLabel("1. Data &Type:", this);
    cboDataType = new QComboBox(this);
    cboDataType->setObjectName("cboDataType");
    lblDataType->setBuddy(cboDataType);
    lblDrive = new QLabel("2. Dri&ve", this);
    edtFolder = new QLineEdit(this);
    edtFolder->setObjectName("edtFolder");
    lblDrive->setBuddy(edtFolder);
    btnBrowse = new QPushButton("...", this);
    btnBrowse->setObjectName("btnBrowse");
    btnBrowse->setFixedWidth(28);
    lblFolder = new QLabel("3. &Folder", this);
    lstFolders = new QListWidget(this);
    lstFolders->setObjectName("lstFolders");
    lblFolder->setBuddy(lstFolders);

    grpConfig = new QGroupBox("Load / Save Data Type and Path", this);
    auto* cfg = new QGridLayout(grpConfig);
    for (int i = 0; i < 3; ++i) {
        btnConfig[i] = new QPushButton(QString::number(i + 1), grpConfig);
        btnConfig[i]->setObjectName(QString("btnConfig%1").arg(i + 1));
        btnConfig[i]->setFixedWidth(28);
        pnlConfig[i] = new QLabel(grpConfig);
        pnlConfig[i]->setObjectName(QString("pnlConfig%1").arg(i + 1));
        pnlConfig[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        cfg->addWidget(btnConfig[i], i, 0);
        cfg->addWidget(pnlConfig[i], i, 1);
        // `i` is captured by value, as the loop variable is gone when the click comes. ConfigClick
        // counts from 1, so it receives 1 to 3.
        connect(btnConfig[i], &QPushButton::clicked, this, [this, i] { RunGuarded([&] { ConfigClick(i + 1); }); });
    }
    rbLoad = new QRadioButton("Load", grpConfig);
    rbLoad->setObjectName("rbLoad");
    rbSave = new QRadioButton("Save", grpConfig);
    rbSave->setObjectName("rbSave");
    // Load is the starting choice, so a click on a numbered button overwrites nothing unless Save
    // was picked first.
    rbLoad->setChecked(true);
    cfg->addWidget(rbLoad, 3, 0, 1, 1);
    cfg->addWidget(rbSave, 3, 1, 1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(lblDataType);
    left->addWidget(cboDataType);
    left->addWidget(lblDrive);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtFolder);
    folderRow->addWidget(btnBrowse);
    left->addLayout(folderRow);
    left->addWidget(lblFolder);
    left->addWidget(lstFolders, 1);
    // The outside program's chart lists take the folder widgets' place in the
    // column while its data type is chosen.
    lstTC2000 = new QListWidget(this);
    lstTC2000->setObjectName("lstTC2000");
    // Without mouse tracking, itemEntered comes only while a mouse button is held. The handler
    // connected below needs it on plain hovering, to show the name under the pointer as a hint.
    lstTC2000->setMouseTracking(true);
    lstTC2000->hide();
    left->addWidget(lstTC2000, 1);
    left->addWidget(grpConfig);
    grid->addLayout(left, 0, 0);

    lblAvailable = new QLabel(this);
    lstAvailable = new QListWidget(this);
    lstAvailable->setObjectName("lstAvailable");
    lstAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblAvailable->setBuddy(lstAvailable);
    lblAvailableRefused = new QLabel(this);
    lblAvailableRefused->setObjectName("lblAvailableRefused");
    lblAvailableRefused->setWordWrap(true);
    lblAvailableRefused->setTextFormat(Qt::PlainText);
    lblAvailableRefused->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path has no blank to wrap at: the label takes the column's width
    // rather than widening the dialog, and its hint shows the text whole.
    lblAvailableRefused->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblAvailableRefused->hide();
    auto* mid = new QVBoxLayout;
    mid->addWidget(lblAvailable);
    mid->addWidget(lstAvailable, 1);
    mid->addWidget(lblAvailableRefused);
    grid->addLayout(mid, 0, 1);

    btnAdd = new QPushButton("A&dd", this);
    btnAdd->setObjectName("btnAdd");
    btnAddAll = new QPushButton("Add Al&l", this);
    btnAddAll->setObjectName("btnAddAll");
    btnRemove = new QPushButton("&Remove", this);
    btnRemove->setObjectName("btnRemove");
    btnRemoveAll = new QPushButton("Re&move All", this);
    btnRemoveAll->setObjectName("btnRemoveAll");
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {btnAdd, btnAddAll, btnRemove, btnRemoveAll}) moves->addWidget(b);
    moves->addStretch();
    grid->addLayout(moves, 0, 2);

    lblPortfolio = new QLabel(this);
    lstPortfolio = new QListWidget(this);
    lstPortfolio->setObjectName("lstPortfolio");
    lstPortfolio->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sends the list's events through eventFilter, which watches for the pointer leaving it.
    lstPortfolio->installEventFilter(this);
    lblPortfolio->setBuddy(lstPortfolio);
    edtChartPath = new QLineEdit(this);
    edtChartPath->setObjectName("edtChartPath");
    edtChartPath->setReadOnly(true);
    auto* right = new QVBoxLayout;
    right->addWidget(lblPortfolio);
    right->addWidget(lstPortfolio, 1);
    right->addWidget(edtChartPath);
    grid->addLayout(right, 0, 3);

    btnSave = new QPushButton("&Save Portfolio", this);
    btnSave->setObjectName("btnSave");
    btnSaveAs = new QPushButton("Save Portfolio &As...", this);
    btnSaveAs->setObjectName("btnSaveAs");
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnHelp = new QPushButton("Help", this);
    btnHelp->setObjectName("btnHelp");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* b : {btnSave, btnSaveAs, btnClose, btnHelp}) bottom->addWidget(b);
    grid->addLayout(bottom, 1, 0, 1, 4);
    // The two chart lists, in grid columns 1 and 3, share the extra width when the dialog grows.
    // The folder column and the move buttons get no stretch.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Enter in the folder field lists that folder; it presses no button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    resize(860, 480);

    // Changes made by code while filling_ is set are passed over. Those callers run ListCharts
    // themselves once everything is in place.
    connect(cboDataType, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) RunGuarded([&] { ListCharts(); });
    });
    connect(edtFolder, &QLineEdit::returnPressed, this, [this] { SetFolder(edtFolder->text()); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, "Folder", folder_);
        if (!dir.isEmpty()) SetFolder(dir);
    });
    connect(lstTC2000, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { lstTC2000->setToolTip(item->text()); });
    connect(lstTC2000, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = lstTC2000->row(item);
        RunGuarded([&] { TC2000ListClicked(row); });
    });
    connect(lstFolders, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { FolderEntered(lstFolders->row(item)); });
    connect(lstAvailable, &QListWidget::itemDoubleClicked, this, [this] { AddClick(); });
    connect(lstPortfolio, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = lstPortfolio->row(item);
        // The row is checked against choices_ and not against the widget, because it is used as an
        // index there.
        if (row >= 0 && row < static_cast<int>(choices_.Chosen().size()))
            edtChartPath->setText(QString::fromStdString(choices_.Chosen()[static_cast<size_t>(row)]->Dir));
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { AddAllClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { RemoveAllClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunGuarded([&] { SaveClick(); }); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { RunGuarded([&] { SaveAsClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &TfrmPortEdit::reject);
    // A new portfolio and an existing one have separate help topics, and the choice is made at the
    // click.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(choices_.IsNew() ? 2020 : 2030); });
}

// The ini file is opened anew for each call, so no open handle or cached copy is shared with
// WriteSetting.
std::string TfrmPortEdit::ReadSetting(const char* key, const char* def) const {
    return TIniFile(ini_path_).ReadString(kPortEditSection, key, def);
}

void TfrmPortEdit::WriteSetting(const std::string& key, const std::string& value) const {
    TIniFile(ini_path_).WriteString(kPortEditSection, key, value);
}

std::string TfrmPortEdit::DataTypeCode() const {
    const int i = cboDataType->currentIndex();
    // With nothing selected the index is -1, which would read outside the table. The default
    // type's entry is used instead.
    return kPortfolioDataTypes[i >= 0 && i < kPortfolioDataTypeCount ? i : kDefaultDataTypeIndex].code;
}

void TfrmPortEdit::SetFolder(const QString& folder) {
    // The path is made absolute and tidied before the test, so folder_ never holds ".." parts or a
    // relative path that would shift with the current directory.
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QDir(dir).exists()) {
        // The typed text stays, to be mended; the listing stays the last folder's.
        const std::string typed = "\"" + folder.toStdString() + "\"";
        ShowMessageBox(QFileInfo::exists(dir) ? typed + " is a file, not a folder."
                                              : "The folder " + typed + " does not exist.");
        edtFolder->setFocus();
        return;
    }
    // folder_ must be set before ListCharts, which reads the folder from there and not from the
    // edit field.
    folder_ = dir;
    edtFolder->setText(folder_);
    RunGuarded([&] { ListCharts(); });
}

void TfrmPortEdit::FolderEntered(int row) {
    // The path is built as a string of its own before SetFolder runs, since the listing clears
    // lstFolders and deletes this item. With folder_ "C:/data/csi", the row ".." gives
    // "C:/data/csi/..", which SetFolder tidies to "C:/data".
    if (QListWidgetItem* item = lstFolders->item(row)) SetFolder(QDir(folder_).filePath(item->text()));
}

// Rebuilds the left column and the available charts for the current data type and folder. The
// chosen charts are not touched, so one portfolio can be gathered from several folders and types.
void TfrmPortEdit::ListCharts() {
    TPortEditBusy busy;
    // TC2000 offers named lists instead of folders, so this type leaves before folder_ is read.
    // The available list then stays empty until one of those lists is clicked.
    if (cboDataType->currentIndex() == kTC2000DataTypeIndex) {
        ShowTC2000Lists();
        return;
    }
    lstTC2000->hide();
    lblDrive->setText("2. Drive");
    // These widgets may have been hidden by ShowTC2000Lists, so they are brought back on each
    // folder listing.
    for (QWidget* w : {static_cast<QWidget*>(edtFolder), static_cast<QWidget*>(btnBrowse),
                       static_cast<QWidget*>(lblFolder), static_cast<QWidget*>(lstFolders)})
        w->show();
    lstFolders->clear();
    // The parent entry is added by hand, because the filter below leaves out both "." and "..". It
    // stands first and leads up through FolderEntered.
    lstFolders->addItem("..");
    for (const QString& sub : QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        lstFolders->addItem(sub);
    FillAvailable(DataTypeCode(), folder_.toStdString());
}

// Shared by the folder listing and the TC2000 lists. It replaces the available charts as a whole
// and then redraws, so nothing from the previous source is left in view.
void TfrmPortEdit::FillAvailable(const std::string& code, const std::string& folder) {
    TChartRecList list;
    TFolderListing told;
    FillItemList(code, folder, list, &told);
    choices_.SetAvailable(std::move(list));
    // A folder that cannot be read is no empty folder: the list says why.
    ShowRefusal(told.refusal);
    // What the library mended on the way goes to the log as other damage does.
    if (!told.mended.empty()) Log().LogWarning(told.mended);
    ShowLists();
}

// An empty text hides the label, so each new listing also clears the refusal of the one before.
void TfrmPortEdit::ShowRefusal(const std::string& refusal) {
    lblAvailableRefused->setText(QString::fromStdString(refusal));
    lblAvailableRefused->setToolTip(lblAvailableRefused->text());
    lblAvailableRefused->setVisible(!refusal.empty());
}

void TfrmPortEdit::ShowTC2000Lists() {
    lblDrive->setText("Connecting to TC2000");
    for (QWidget* w : {static_cast<QWidget*>(edtFolder), static_cast<QWidget*>(btnBrowse),
                       static_cast<QWidget*>(lblFolder), static_cast<QWidget*>(lstFolders)})
        w->hide();
    lblDrive->setText("2. Choose a list below");
    // Charts of the last folder must not stay on offer while no TC2000 list is chosen. The redraw
    // that follows empties the widget and updates the add buttons.
    choices_.SetAvailable({});
    ShowRefusal({});
    ShowLists();
    lstTC2000->setEnabled(true);
    lstTC2000->clear();
    lstTC2000->show();
    std::vector<std::string> lists;
    // On failure the lists widget stays visible but empty, and the user can go on by choosing
    // another data type.
    if (!GetTC2000ChartLists(lists)) {
        ShowMessageBox("Cannot access TC2000 data. Make sure TC2000 is properly installed.");
        return;
    }
    for (const std::string& name : lists) lstTC2000->addItem(QString::fromStdString(name));
}

void TfrmPortEdit::TC2000ListClicked(int row) {
    TPortEditBusy busy;
    // List numbers count from 1, so the first row selects list 1. The number is set before the
    // fill because FillAvailable has no parameter for it.
    MktTC2000SetListNumber(row + 1);
    FillAvailable("TC4", folder_.toStdString());
}

// Redraws both lists, which drops their selections. The add and remove handlers refill only the
// portfolio list, so the place in the available list is kept.
void TfrmPortEdit::ShowLists() {
    FillPortEditList(lstAvailable, choices_.Available());
    FillPortEditList(lstPortfolio, choices_.Chosen());
    UpdateStates();
}

// Takes counts and button states from choices_ alone, so it has to run after each change there.
// Otherwise a button could stay enabled with nothing to act on.
void TfrmPortEdit::UpdateStates() {
    lblAvailable->setText(QString("Charts available to add: %1").arg(choices_.Available().size()));
    lblPortfolio->setText(QString("Charts in &Portfolio: %1").arg(choices_.Chosen().size()));
    const TPortfolioChoiceStates s = choices_.States();
    btnAdd->setEnabled(s.add);
    btnAddAll->setEnabled(s.addAll);
    btnRemove->setEnabled(s.remove);
    btnRemoveAll->setEnabled(s.removeAll);
    btnSave->setEnabled(s.save);
    btnSaveAs->setEnabled(s.saveAs);
}

// The available list is not refilled, so added charts stay visible there. With nothing selected
// the method returns before it moves the focus.
void TfrmPortEdit::AddClick() {
    const std::vector<int> rows = PortEditSelectedRows(lstAvailable);
    if (rows.empty()) return;
    choices_.Add(rows);
    FillPortEditList(lstPortfolio, choices_.Chosen());
    UpdateStates();
    lstAvailable->setFocus();
    lstAvailable->clearSelection();
    // Puts the cursor back on the topmost row that was added: rows 4 and 7 lead back to row 4. The
    // limit keeps it inside the list and gives -1 for an empty one, which the next line skips.
    const int at = std::min(rows.front(), lstAvailable->count() - 1);
    if (at >= 0) lstAvailable->setCurrentRow(at);
}

void TfrmPortEdit::AddAllClick() {
    choices_.AddAll();
    FillPortEditList(lstPortfolio, choices_.Chosen());
    UpdateStates();
    lstAvailable->setFocus();
    lstAvailable->clearSelection();
    // Goes back to the first row, since no single selected row marks a place to return to. An
    // empty list is left alone.
    if (lstAvailable->count() > 0) lstAvailable->setCurrentRow(0);
}

void TfrmPortEdit::RemoveClick() {
    // The rows are read before the list is refilled, as the refill deletes the items and the
    // selection with them.
    choices_.Remove(PortEditSelectedRows(lstPortfolio));
    FillPortEditList(lstPortfolio, choices_.Chosen());
    UpdateStates();
}

// Only the selection in memory is emptied. The stored portfolio keeps its charts until a save.
void TfrmPortEdit::RemoveAllClick() {
    choices_.RemoveAll();
    FillPortEditList(lstPortfolio, choices_.Chosen());
    UpdateStates();
}

// `n` must be 1 to 3, because it names the ini keys and, less one, picks the label. Save stores
// the current type and folder under that number, and Load brings them back and lists the charts.
void TfrmPortEdit::ConfigClick(int n) {
    const std::string dirKey = "DefaultDir" + std::to_string(n);
    const std::string typeKey = "DefaultType" + std::to_string(n);
    if (rbSave->isChecked()) {
        // The shortened text is used for the ini file and for the label, so the label shows the
        // same text now as after the dialog is opened again.
        const std::string type = Utf8Prefix(cboDataType->currentText().toStdString(), 25);
        WriteSetting(dirKey, Utf8Prefix(folder_.toStdString(), 254));
        WriteSetting(typeKey, type);
        pnlConfig[n - 1]->setText(QString::fromStdString(type));
        // Goes back to Load after one save, so the next click on a numbered button does not
        // overwrite another stored pair by accident.
        rbLoad->setChecked(true);
    } else {
        QString dir = QString::fromStdString(ReadSetting(dirKey.c_str(), n == 2 ? "C:\\" : "c:\\"));
        if (!QDir(dir).exists()) dir = QDir::homePath();
        // Holds back the combo box's own listing, which would pair the new type with the old
        // folder. ListCharts runs once below, when both are set.
        filling_ = true;
        cboDataType->setCurrentIndex(PortfolioDataTypeIndex(ReadSetting(typeKey.c_str(), "CSI (name)")));
        filling_ = false;
        folder_ = QDir(dir).absolutePath();
        edtFolder->setText(folder_);
        ListCharts();
    }
    // After either branch the current pair also becomes the unnumbered default that the
    // constructor reads. If a loaded folder was missing, the home folder is stored here, while the
    // numbered entry keeps its old path.
    WriteSetting("DefaultType", Utf8Prefix(cboDataType->currentText().toStdString(), 25));
    WriteSetting("DefaultDir", Utf8Prefix(folder_.toStdString(), 254));
}

void TfrmPortEdit::SaveClick() {
    // portfolio_ is null after SaveAsClick has failed to reload what it wrote. There is then no
    // portfolio to save into.
    if (!portfolio_) {
        ShowMessageBox("Portfolio is invalid");
        return;
    }
    // Collects the failures reported during the save, so they can be shown together at the end.
    TFailureList failures;
    {
        TPleaseWaitBox wait(this);
        wait.Show(kPortEditSaving);
        SavePortfolioCharts(db_, *portfolio_, choices_.Chosen(), failures, ini_path_);
        // Reached only if the save did not throw. After an exception the changes still count as
        // unsaved, and reject goes on asking about them.
        choices_.MarkSaved();
        UpdateStates();
    }
    ShowPortfolioFailures(failures.items, this);
}

// Asks for a name, writes the chosen charts as a portfolio of that name, and then makes it the one
// being edited. A cancelled or blank name ends the method before anything is written.
void TfrmPortEdit::SaveAsClick() {
    if (!portfolio_) {
        ShowMessageBox("Portfolio is invalid");
        return;
    }
    std::string name;
    {
        TfrmNewName ask(this, db_.string());
        ask.SetupForPortfolio();
        if (ask.exec() != QDialog::Accepted) return;
        name = ask.NewName();
    }
    // The trimming serves only this test. The name goes on as it was entered.
    if (QString::fromStdString(name).trimmed().isEmpty()) return;
    TFailureList failures;
    {
        TPleaseWaitBox wait(this);
        wait.Show(kPortEditSaving);
        const int32_t number = SavePortfolioAs(db_, name, choices_.Chosen(), failures, ini_path_);
        portfolio_->SetName(name);
        setWindowTitle(QString::fromStdString("Edit " + PortfolioCaption(name)));
        try {
            // Reloads from the number just saved, so a later SaveClick goes to the new portfolio
            // and not to the one first opened.
            portfolio_->Load(db_, number);
        } catch (const std::exception& e) {
            // A half-loaded portfolio must not be saved over the stored one. With the pointer
            // empty, both save methods stop at their first check.
            portfolio_.reset();
            ShowMessageBox("Error: \"" + std::string(e.what()) +
                           "\".\n\rPortfolio is invalid. Close this window and try again. ");
        }
        // Done even when the reload failed, because the charts themselves were written before it.
        choices_.MarkSaved();
        UpdateStates();
    }
    ShowPortfolioFailures(failures.items, this);
}

// The Close button, Escape and the window's own close box all come through here. Returning without
// the base call keeps the dialog open, and the question is asked only when choices_ has unsaved
// changes.
void TfrmPortEdit::reject() {
    if (choices_.Changed() &&
        ShowMessageDialog("Portfolio has changed.\r\nDo you still want to quit?", TMsgDlgType::mtConfirmation,
                          kBtnYes | kBtnNo) != kMrYes)
        return;
    QDialog::reject();
}

bool TfrmPortEdit::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the portfolio list clears the folder shown for its chart.
    if (watched == lstPortfolio && event->type() == QEvent::Leave) edtChartPath->clear();
    // The event is passed on in any case, so the list still handles the pointer leaving it as
    // usual.
    return QDialog::eventFilter(watched, event);
}

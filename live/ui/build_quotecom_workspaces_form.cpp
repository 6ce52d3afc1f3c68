// build_quotecom_workspaces_form.cpp — see build_quotecom_workspaces_form.h.
#include "live/ui/build_quotecom_workspaces_form.h"

#include "common/utf8_text.h"
#include "core/ui/number_field.h"

#include "core/ini_access.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/ini_controls.h"
#include "live/live_workspace_files.h"
#include "platform/file_lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

namespace build_quotecom_workspaces_form {

const char* const kSection = "QuoteComBuild";
const char* const kDefaultFolder = "C:\\Program Files\\Quote.com\\QCharts4.0\\Symbols";
const char* const kNone = "None";
// The intervals take the four columns from 3 to 6, which makes 7 in all. The header labels in the
// constructor and the cell reads in BuildAll rely on this order.
enum TColumn { kSymbolColumn, kBarsColumn, kSessionsColumn, kInterval1Column, kColumnCount = kInterval1Column + 4 };

// The index counts from 0 and the key from 1: combo 0 is kept under "interval1", combo 3 under
// "interval4".
std::string IntervalKey(int i) { return "interval" + std::to_string(i + 1); }

QPushButton* ArrowButton(QWidget* parent, const char* text, const char* name) {
    QPushButton* b = MakeDialogButton(parent, text, name);
    b->setFixedWidth(40);
    return b;
}

}  // namespace build_quotecom_workspaces_form

namespace bqw = build_quotecom_workspaces_form;

std::string QuoteComSymbolFolder() {
    namespace fs = std::filesystem;
    const std::string stored = ReadIniString(GetMainIniName(), bqw::kSection, "dir", bqw::kDefaultFolder);
    // With the error code, a folder that cannot be examined gives false instead of throwing, and
    // the home folder is taken.
    std::error_code ec;
    const fs::path folder = platform::ResolvePathNoCase(platform::NativeSeparators(stored));
    if (!stored.empty() && fs::is_directory(folder, ec)) return folder.string();
    return QDir::homePath().toStdString();
}

TBuildQuoteComWorkspacesForm::TBuildQuoteComWorkspacesForm(QWidget* parent, std::function<std::string()> choose_group)
    : TWorkspaceBuilderForm(parent, std::move(choose_group)) {
    setObjectName("BuildQuoteComWorkspacesForm");
    setWindowTitle("Build Workspaces");
    browse_file = [](QWidget* owner, const std::string& folder) {
        return BrowseOpenFile(owner, folder, "All files|*.*", "", "");
    };
    auto* layout = new QVBoxLayout(this);
    auto* file_row = new QHBoxLayout;
    QPushButton* browse = MakeDialogButton(this, "Browse...", "BrowseButton");
    file_label_ = new QLabel;
    file_label_->setObjectName("FileLabel");
    file_row->addWidget(browse);
    file_row->addWidget(file_label_, 1);
    layout->addLayout(file_row);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });

    auto* middle = new QHBoxLayout;
    symbols_ = new QListWidget;
    symbols_->setObjectName("SymbolList");
    symbols_->setMaximumWidth(160);
    middle->addWidget(symbols_);
    // A double click adds the clicked row just as ">" adds the current one; both end in AddSymbol.
    connect(symbols_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AddSymbol(symbols_->row(item)); });

    auto* options = new QGridLayout;
    bars_ = new TNumberField(nullptr, {1, 999999, 0, std::nullopt, std::nullopt});
    bars_->setText("500");
    bars_->setObjectName("BarsEdit");
    SetNumberFieldCaption(bars_, "Number of bars");
    all_sessions_ = new QCheckBox("All Sessions");
    all_sessions_->setObjectName("AllSessionsCheckBox");
    options->addWidget(new QLabel("Number of bars"), 0, 0);
    options->addWidget(bars_, 0, 1);
    options->addWidget(all_sessions_, 1, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        QComboBox* combo = new QComboBox;
        combo->setObjectName(QString("Interval%1Combo").arg(i + 1));
        combo->addItems({"1", "5", "10", "15", "30", "60", "Daily", "Weekly", "Monthly"});
        AppendComboFromIni("Intervals", combo);
        // Sorting comes before "None" is inserted, so "None" stays first in combos 2 to 4 and is
        // their starting choice. The first combo never offers it, so a row always has a first
        // interval.
        SortIntervalCombo(combo);
        if (i > 0) combo->insertItem(0, bqw::kNone);
        combo->setCurrentIndex(0);
        intervals_[i] = combo;
        options->addWidget(new QLabel(QString("Interval %1").arg(i + 1)), 2 + i, 0);
        options->addWidget(combo, 2 + i, 1);
    }
    auto* arrows = new QVBoxLayout;
    QPushButton* add = bqw::ArrowButton(this, ">", "AddButton");
    QPushButton* add_all = bqw::ArrowButton(this, ">>", "AddAllButton");
    QPushButton* remove = bqw::ArrowButton(this, "<", "RemoveButton");
    QPushButton* remove_all = bqw::ArrowButton(this, "<<", "RemoveAllButton");
    for (QPushButton* b : {add, add_all, remove, remove_all}) arrows->addWidget(b);
    connect(add, &QPushButton::clicked, this, [this] { AddSymbol(symbols_->currentRow()); });
    connect(add_all, &QPushButton::clicked, this, [this] { AddAll(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveCurrent(); });
    connect(remove_all, &QPushButton::clicked, this, [this] { RemoveAll(); });
    auto* side = new QVBoxLayout;
    side->addLayout(options);
    side->addLayout(arrows);
    side->addStretch();
    middle->addLayout(side);

    grid_ = new QTableWidget(0, bqw::kColumnCount);
    grid_->setObjectName("SymbolGrid");
    grid_->setHorizontalHeaderLabels({"Symbol", "Bars", "All", "Interval 1", "Interval 2", "Interval 3", "Interval 4"});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited by hand, so BuildAll reads back what AddSymbol wrote.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    // This sets the mode of every column, so the stretch of the symbol column has to follow it.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(bqw::kSymbolColumn, QHeaderView::Stretch);
    auto* right = new QVBoxLayout;
    right->addWidget(grid_);
    count_ = new QLabel;
    count_->setObjectName("SymbolCountLabel");
    right->addWidget(count_);
    middle->addLayout(right, 1);
    layout->addLayout(middle);
    AddCommonRows(layout);
    // The count comes last because it writes to count_ and also updates the build button, after
    // the common rows have been added.
    UpdateCount();
    resize(860, 520);
}

void TBuildQuoteComWorkspacesForm::showEvent(QShowEvent* event) {
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. The choices made since then must not be overwritten by the stored ones.
    for (int i = 0; i < 4 && !event->spontaneous(); ++i) {
        const std::string last = ReadIniString(GetMainIniName(), bqw::kSection, bqw::IntervalKey(i), "");
        const int at = intervals_[i]->findText(QString::fromStdString(last));
        // A stored interval that the combo does not list, or none stored at all, gives -1 and
        // leaves the current choice alone.
        if (at >= 0) intervals_[i]->setCurrentIndex(at);
    }
    TWorkspaceBuilderForm::showEvent(event);
}

// Accepting and rejecting a dialog both pass through done, so the interval choices are kept even
// when the user cancels. "None" is stored like any other choice.
void TBuildQuoteComWorkspacesForm::done(int result) {
    for (int i = 0; i < 4; ++i)
        WriteIniString(GetMainIniName(), bqw::kSection, bqw::IntervalKey(i), intervals_[i]->currentText().toStdString());
    TWorkspaceBuilderForm::done(result);
}

void TBuildQuoteComWorkspacesForm::Browse() {
    const std::string path = browse_file ? browse_file(this, QuoteComSymbolFolder()) : std::string();
    // A cancelled dialog leaves the symbol list, the label and the stored folder as they were.
    if (path.empty()) return;
    // The folder is stored before the file is read, so it is remembered whatever the file turns
    // out to hold.
    WriteIniString(GetMainIniName(), bqw::kSection, "dir", std::filesystem::path(path).parent_path().string());
    file_label_->setText(QString::fromStdString(std::filesystem::path(path).filename().string()));
    LoadSymbolFile(path);
}

bool TBuildQuoteComWorkspacesForm::LoadSymbolFile(const std::string& path) {
    // The old symbols go first, so a file that fails to load leaves the list empty.
    symbols_->clear();
    // Binary mode passes carriage returns through unchanged on every platform; the loop below
    // strips them from the line ends.
    std::ifstream in(platform::ResolvePathNoCase(path), std::ios::binary);
    if (!SkipUtf8ByteOrderMark(in)) return false;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // Only one leading sign is dropped: "=ABC" becomes "ABC", and a line holding just "="
        // becomes empty and is skipped.
        if (!line.empty() && line.front() == '=') line.erase(0, 1);
        if (!line.empty()) symbols_->addItem(QString::fromStdString(line));
    }
    // With the first row current, ">" works at once without a click in the list.
    if (symbols_->count() > 0) symbols_->setCurrentRow(0);
    return true;
}

// Appends one grid row from the option controls as they stand now; later changes to them do not
// touch rows already added. A symbol already in the grid simply gets another row, for example with
// other intervals.
void TBuildQuoteComWorkspacesForm::AddSymbol(int row) {
    const QListWidgetItem* symbol = symbols_->item(row);
    // The list returns null for a row outside its range, such as the -1 of a list without a
    // current row.
    if (!symbol) return;
    // A row takes the count it will be built with, never a text that is none.
    double bars = 0;
    // An empty problem text means the field is good and bars holds its value.
    if (const QString problem = bars_->Problem(bars); !problem.isEmpty()) {
        RefuseNumberField(bars_, problem);
        return;
    }
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    // The grid takes ownership of each new cell item.
    auto set = [this, r](int column, const QString& text) { grid_->setItem(r, column, new QTableWidgetItem(text)); };
    set(bqw::kSymbolColumn, symbol->text());
    set(bqw::kBarsColumn, QString::number(static_cast<int>(bars)));
    set(bqw::kSessionsColumn, all_sessions_->isChecked() ? "x" : "");
    // "None" becomes an empty cell but keeps its place: the choices 5, None, 60, None give "5",
    // "", "60", "".
    for (int i = 0; i < 4; ++i) {
        const QString interval = intervals_[i]->currentText();
        set(bqw::kInterval1Column + i, i > 0 && interval == bqw::kNone ? QString() : interval);
    }
    // The new row becomes the current one, so "<" right after an add takes that row out again.
    grid_->setCurrentCell(r, 0);
    UpdateCount();
}

void TBuildQuoteComWorkspacesForm::AddAll() {
    // A count that is none is told once, not once for each symbol.
    double bars = 0;
    if (const QString problem = bars_->Problem(bars); !problem.isEmpty()) {
        RefuseNumberField(bars_, problem);
        return;
    }
    // AddSymbol checks the count again for each symbol, but it was found good above and nothing
    // here changes it.
    for (int i = 0; i < symbols_->count(); ++i) AddSymbol(i);
}

void TBuildQuoteComWorkspacesForm::RemoveCurrent() {
    const int row = grid_->currentRow();
    // The current row is -1 when the grid is empty or has no current cell.
    if (row < 0) return;
    grid_->removeRow(row);
    UpdateCount();
}

void TBuildQuoteComWorkspacesForm::RemoveAll() {
    grid_->setRowCount(0);
    UpdateCount();
}

void TBuildQuoteComWorkspacesForm::ClearRows() { RemoveAll(); }

// Every change to the number of rows must end here, or the label and the build button fall behind
// the grid.
void TBuildQuoteComWorkspacesForm::UpdateCount() {
    count_->setText(QString("%1 symbols selected.").arg(grid_->rowCount()));
    UpdateBuildButton();
}

bool TBuildQuoteComWorkspacesForm::HasRows() const { return grid_->rowCount() > 0; }

// Writes one workspace for each grid row. A failing row does not stop the ones after it: the
// result is false if at least one failed, and an empty grid gives true.
bool TBuildQuoteComWorkspacesForm::BuildAll(std::string& failure) {
    // The template is read once, so all rows of a run are built from the same file.
    const std::string template_file = TemplateFile();
    bool all = true;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        auto text = [this, r](int column) {
            const QTableWidgetItem* item = grid_->item(r, column);
            // A cell without an item reads as empty text, and for an interval that is the same as
            // "None".
            return item ? item->text().trimmed().toStdString() : std::string();
        };
        const std::string symbol = text(bqw::kSymbolColumn);
        // A row without a symbol is passed over and does not count as a failure.
        if (symbol.empty()) continue;
        bool number = false;
        const int bars = QString::fromStdString(text(bqw::kBarsColumn)).toInt(&number);
        std::string why;
        if (!number || bars <= 0 ||
            !WriteLiveWorkspace(GroupFolder(), symbol, bars, text(bqw::kSessionsColumn) == "x",
                                text(bqw::kInterval1Column), text(bqw::kInterval1Column + 1),
                                text(bqw::kInterval1Column + 2), text(bqw::kInterval1Column + 3), template_file,
                                &why)) {
            // The first reason given is the one reported: if rows 2 and 5 both fail with a text,
            // the caller gets that of row 2.
            if (failure.empty()) failure = why;
            all = false;
        }
    }
    return all;
}

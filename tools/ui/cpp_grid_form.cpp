// cpp_grid_form.cpp — the detail table of a custom price projection.
#include "tools/ui/cpp_grid_form.h"

#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/price_box.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/histogram_tables.h"
#include "core/message_dialogs.h"
#include "core/qv_table.h"
#include "core/ui/grid_columns.h"
#include "shell/base/main_chart_services.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_prompts.h"
#include "tools/histogram_store.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/price_histogram.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/roll_bar.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace cpp_grid_form {

// Includes one trailing column without title or width: the view hides it and the printout stops
// before it, yet the model and Table() carry it.
constexpr int kColumns = TProjectionRow::kCells;
// One value for the whole program, read at each step of a load, so a change also affects a load
// already running.
int g_progress_delay_ms = 500;

// Titles and widths in widths of "X" (plus pixels) of the table's columns.
struct TColumnDef {
    // With an "X" 8 pixels wide, {"1st", 16, -2} comes to 16 * 8 - 2 = 126 pixels. These are
    // starting widths; refreshing the table may widen the columns.
    const char* title;
    int x;
    int extra;
};
constexpr TColumnDef kColumnDefs[kColumns] = {
    {"Projection", 9, 0}, {"Ratio", 6, 0},  {"Type", 4, 0},     {"Project", 16, 0}, {"from", 8, 0},
    {"H/L", 3, -1},       {"1st", 16, -2},  {" from", 8, 0},    {"H/L", 3, -1},     {"2nd", 16, -2},
    {"from", 8, 0},       {"H/L", 3, -1},   {"", 0, 0},
};

// The projection's rows as the table shows them, read in place: a refresh
// after a tool's commit only tells the view that the rows changed.
}  // namespace cpp_grid_form

// Keeps a reference, not a copy, so the projection object must outlive the model and stay the same
// object. Rows can change without a signal to the view; whoever changes them has to call Reset
// before the view can be relied on to show them.
class TCppRowsModel : public QAbstractTableModel {
public:
    TCppRowsModel(const TCppProjection& projection, QObject* parent)
        : QAbstractTableModel(parent), projection_(projection) {}
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : projection_.RowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cpp_grid_form::kColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Between a change of the rows and the next Reset the view may still ask for a row that is
        // gone; it gets an empty value.
        if (!index.isValid() || index.row() >= projection_.RowCount()) return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(projection_.Row(index.row()).Cells[static_cast<size_t>(index.column())]);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(index.column() == 0 ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                                           : Qt::Alignment(Qt::AlignCenter));
        case Qt::ForegroundRole:
            // Text and background are set together, black on yellow, so a highlighted row stays
            // readable under a dark palette. Other rows return an empty value and keep the view's
            // own colours.
            return projection_.IsRowHighlighted(index.row()) ? QVariant(QColor(Qt::black)) : QVariant();
        case Qt::BackgroundRole:
            return projection_.IsRowHighlighted(index.row()) ? QVariant(QColor(Qt::yellow)) : QVariant();
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= cpp_grid_form::kColumns)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString(cpp_grid_form::kColumnDefs[section].title);
    }

private:
    const TCppProjection& projection_;
};

namespace cpp_grid_form {

TChartChildWindow* ActiveChartWindow() {
    // Climbs from the active box through its parents until a chart window turns up; with no active
    // box the loop does not start and the result is null.
    for (QWidget* w = LineToolSlot().ActiveBox(); w; w = w->parentWidget())
        if (auto* window = dynamic_cast<TChartChildWindow*>(w)) return window;
    return nullptr;
}

TQvPriceStudyBox* CppColumn(TChartChildWindow& window) {
    // A missing column, or one of another type, gives null, so callers have to test the result.
    return dynamic_cast<TQvPriceStudyBox*>(window.CPPStudyColumn());
}

}  // namespace cpp_grid_form

TCPPGridForm::TCPPGridForm(TChartChildWindow& window)
    : QWidget(&window, Qt::Tool), window_(window), projection_(std::make_shared<TCppProjection>()) {
    setObjectName("CPPGridForm");
    setWindowTitle("Custom Price Projection");
    roll_bar_ = new TQVRollBar(this);
    roll_bar_->setObjectName("CPPRollBar");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);

    // The model binds to this very object, so projection_ has to be changed in place; pointing it
    // at a new projection would leave the model on the old one.
    model_ = new TCppRowsModel(*projection_, this);
    view_ = new QTableView(this);
    view_->setObjectName("PriceListGrid");
    view_->setModel(model_);
    view_->verticalHeader()->hide();
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->horizontalHeader()->setSectionsClickable(true);
    const int x = view_->fontMetrics().horizontalAdvance('X');
    for (int c = 0; c < cpp_grid_form::kColumns; ++c)
        view_->setColumnWidth(c, cpp_grid_form::kColumnDefs[c].x * x + cpp_grid_form::kColumnDefs[c].extra);
    view_->setColumnHidden(cpp_grid_form::kColumns - 1, true);
    // The viewport is watched, not the form, because a vertical scroll bar appearing narrows the
    // viewport while the form keeps its size.
    view_->viewport()->installEventFilter(this);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TCPPGridForm::HeaderClicked);
    outer->addWidget(view_, 1);

    auto* buttons = new QHBoxLayout;
    remove_ = new QPushButton("Remove highlighted rows...", this);
    remove_->setObjectName("RemoveRowsButton");
    keep_ = new QPushButton("Keep only highlighted rows...", this);
    keep_->setObjectName("KeepRowsButton");
    print_ = new QPushButton("Print Table...", this);
    print_->setObjectName("PrintTableButton");
    borders_ = new QCheckBox("Print with col/row borders", this);
    borders_->setObjectName("PrintBordersCheckBox");
    for (QWidget* w : std::initializer_list<QWidget*>{remove_, keep_, print_, borders_}) buttons->addWidget(w);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveRows(false); });
    connect(keep_, &QPushButton::clicked, this, [this] { RemoveRows(true); });
    connect(print_, &QPushButton::clicked, this, &TCPPGridForm::PrintTable);

    resize(900, 320);
    projection_->Clear();
    UpdateRowButtons();
    UpdateCaption();
}

TCPPGridForm::~TCPPGridForm() = default;

void TCPPGridForm::SetProgressDelayMs(int ms) { cpp_grid_form::g_progress_delay_ms = ms; }

void TCPPGridForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    // Showing the form from the program drops the highlight, so code that wants rows highlighted
    // has to show the form first, as HighlightBinAt does.
    projection_->ClearHighlight();
    UpdateRowButtons();
    model_->Reset();
    WidenColumnsToContents(view_);
    // Comes after the other columns have their widths, since the price column takes what they
    // leave.
    WidenPriceColumn();
}

bool TCPPGridForm::eventFilter(QObject* watched, QEvent* event) {
    // The table's visible width changes with the window and its scroll bar.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) WidenPriceColumn();
    return QWidget::eventFilter(watched, event);
}

// Gives the first column the width the others leave, but not less than its designed width, its
// widest cell or its header need. With a viewport of 900 and others of 700 it gets 200; with a
// viewport of 750 and a least width of 72 it gets 72, and the table scrolls sideways.
void TCPPGridForm::WidenPriceColumn() {
    const int x = view_->fontMetrics().horizontalAdvance('X');
    int others = 0;
    for (int c = 1; c < cpp_grid_form::kColumns; ++c)
        if (!view_->isColumnHidden(c)) others += view_->columnWidth(c);
    // QTableView overrides sizeHintForColumn as protected; through the base class it is public and
    // still reaches the override.
    const QAbstractItemView* cells = view_;  // the view's own measure of its cells
    const int least = std::max({cpp_grid_form::kColumnDefs[0].x * x + cpp_grid_form::kColumnDefs[0].extra,
                                cells->sizeHintForColumn(0), view_->horizontalHeader()->sectionSizeHint(0)});
    view_->setColumnWidth(0, std::max(least, view_->viewport()->width() - others));
}

void TCPPGridForm::AddProjectionRow(const TProjectionRow& row) {
    // The view is not told about the row here, so several rows can be added in a run; SortByPrice
    // then resets the model and shows them.
    projection_->AddRow(row);
    UpdateRowButtons();
}

void TCPPGridForm::SortByPrice() {
    projection_->SortByPrice();
    RefreshTable();
}

void TCPPGridForm::BuildBins() {
    // A false result leaves the column as it is: no histogram is made and nothing is repainted.
    if (!projection_->BuildBins()) return;
    EnsureHistogram();
    RepaintColumn();
}

void TCPPGridForm::AddToReportSet(std::unique_ptr<TLineSet> set) {
    // A null set is accepted and ignored; otherwise ownership passes to the chart box's set.
    if (!set) return;
    TQvChartBox* box = window_.ChartBox();
    using TSet = TQvChartBox::TFurtherSet;
    // The containing set is made on first use and kept, so later calls add to the lines already
    // there.
    if (!box->FurtherSet(TSet::kCustomPriceLines)) box->SetFurtherSet(TSet::kCustomPriceLines, std::make_unique<TLineSet>(box->View()));
    box->FurtherSet(TSet::kCustomPriceLines)->Add(std::move(set));
}

void TCPPGridForm::SetBinSize(double size) {
    projection_->SetBinSize(size);
    // The size is read back from the projection instead of trusting the argument; at 0 no
    // histogram is made and the column is not repainted.
    if (projection_->BinSize() != 0) {
        EnsureHistogram();
        RepaintColumn();
    }
}

void TCPPGridForm::Clear() {
    projection_->Clear();
    RefreshTable();
    UpdateRowButtons();
    UpdateCaption();
    // The histogram object stays in its column; since it shares the projection, a repaint is
    // enough to show the cleared state.
    RepaintColumn();
}

void TCPPGridForm::HighlightBinAt(double price) {
    // Has to come before the highlighting: showing a hidden form runs showEvent, which clears the
    // highlight and would wipe out one set earlier.
    show();
    raise();
    projection_->HighlightBinAt(price);
    ScrollToHighlight();
    model_->Reset();
    UpdateRowButtons();
}

// Counts from 1: a first visible row of index 4 gives 5. An empty table gives 0, since rowAt
// returns -1 there.
int TCPPGridForm::TopRow() const { return view_->rowAt(0) + 1; }

void TCPPGridForm::ScrollToHighlight() {
    const int visible = view_->viewport()->height() / (view_->verticalHeader()->defaultSectionSize() + 1);
    // The projection counts rows from 1 and the scroll bar from 0, so a top row of 7 sets the bar
    // to 6. A result below 1 leaves the scrolling alone.
    const int top = projection_->ScrollTopRow(visible);
    if (top >= 1) view_->verticalScrollBar()->setValue(top - 1);
}

void TCPPGridForm::HeaderClicked(int section) {
    // The price column alone sorts the table; clicks on other headers do nothing.
    if (section != 0) return;
    projection_->SetAscending(!projection_->Ascending());
    SortByPrice();
    // Reversing the order moves the highlighted rows, so the table scrolls after them; without a
    // highlight it goes back to the top.
    if (projection_->HasHighlight()) ScrollToHighlight();
    else view_->scrollToTop();
}

TPriceHistogram* TCPPGridForm::Histogram() const {
    TQvPriceStudyBox* column = cpp_grid_form::CppColumn(window_);
    // Null when there is no column, when the column holds no analysis or when it holds one of
    // another kind.
    return column ? dynamic_cast<TPriceHistogram*>(column->Analysis()) : nullptr;
}

void TCPPGridForm::EnsureHistogram() {
    TQvPriceStudyBox* column = cpp_grid_form::CppColumn(window_);
    // An analysis already in the column is kept, whatever its kind. With no bins there is nothing
    // to show, so none is made until a later call finds some.
    if (!column || column->Analysis() || projection_->Bins().empty()) return;
    // The histogram gets projection_ itself, so later changes of rows or bins need a repaint, not
    // a new histogram.
    column->SetAnalysis(std::make_unique<TPriceHistogram>(&window_.ChartBox()->View(), projection_, column));
}

void TCPPGridForm::RepaintColumn() {
    if (TQvPriceStudyBox* column = cpp_grid_form::CppColumn(window_)) column->RepaintNow();
}

void TCPPGridForm::RefreshTable() {
    model_->Reset();
    // A row's texts may be wider than the designed widths (" App" under a
    // wider font): the columns widen to show them whole.
    WidenColumnsToContents(view_);
    WidenPriceColumn();
}

TStringTable TCPPGridForm::Table() const {
    // One row more than the projection has: row 0 holds the titles, so projection row r lands in
    // table row r + 1. SetCell takes the column first.
    TStringTable table(projection_->RowCount() + 1, cpp_grid_form::kColumns, 0);
    for (int c = 0; c < cpp_grid_form::kColumns; ++c) table.SetCell(c, 0, cpp_grid_form::kColumnDefs[c].title);
    for (int r = 0; r < projection_->RowCount(); ++r)
        for (int c = 0; c < cpp_grid_form::kColumns; ++c)
            table.SetCell(c, r + 1, projection_->Row(r).Cells[static_cast<size_t>(c)]);
    return table;
}

void TCPPGridForm::UpdateRowButtons() {
    // The answer depends on both the rows and the highlight, so this has to be called again after
    // either changes.
    const bool on = projection_->CanEditHighlighted();
    remove_->setEnabled(on);
    keep_->setEnabled(on);
}

void TCPPGridForm::RemoveRows(bool keep) {
    const TCppRowEdit done = keep ? projection_->KeepHighlightedRows() : projection_->RemoveHighlightedRows();
    // Any other result leaves the table, the buttons and the histogram as they were.
    if (done != TCppRowEdit::kDone) return;
    RefreshTable();
    UpdateRowButtons();
    EnsureHistogram();
    RepaintColumn();
}

void TCPPGridForm::UpdateCaption() {
    QString caption = "Custom Price Projection";
    // The projection's name is appended only behind a chart name; without a chart the plain title
    // stays even if the projection has a name.
    if (TChart* chart = window_.GetChart()) {
        caption += " - " + QString::fromStdString(chart->GetName());
        if (!projection_->Name().empty()) caption += " - " + QString::fromStdString(projection_->Name());
    }
    setWindowTitle(caption);
    // PrintOptions takes the printed title from the roll bar, so this also decides the heading on
    // paper.
    roll_bar_->SetCaption(caption);
}

TTablePrintOptions TCPPGridForm::PrintOptions() const {
    TTablePrintOptions o;
    o.title = roll_bar_->Caption().toStdString();
    o.header_size = 127;
    o.borders = borders_->isChecked();
    o.first_col = 0;
    // Stops one column before the last, leaving out the untitled hidden one.
    o.last_col = cpp_grid_form::kColumns - 2;
    // Widths are given for the hidden column too, so that position c in the list stays the width
    // of column c.
    for (int c = 0; c < cpp_grid_form::kColumns; ++c) o.col_widths.push_back(view_->columnWidth(c));
    return o;
}

void TCPPGridForm::PrintTable() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restoring in a destructor brings the cursor back on every way out, an exception from the
    // printing included.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    PrintStringTableWithDialog(this, Table(), PrintOptions());
}

bool TCPPGridForm::SaveWithName() {
    TChart* chart = window_.GetChart();
    const int chart_no = chart ? chart->ChartNumber() : 0;
    const std::optional<std::string> name =
        PendingForms().NewCppHistogramName(this, chart_no, kCustomPriceReport, projection_->Name());
    // No name means the user gave none: nothing is written and the caller is told the projection
    // is not saved.
    if (!name) return false;
    int32_t number = 0;
    try {
        number = SaveCppProjection(GetDbFolder(), *name, chart_no, projection_->BinSize(), projection_->SortedRows());
    } catch (const ETableError& e) {
        // The transaction left the projection saved before whole.
        ShowMessageBox(e.what());
        return false;
    }
    // The name, the histogram's number and the changed flag are touched only after the save
    // succeeded, so a failed one leaves the form still counting as unsaved under its old name.
    projection_->SetName(*name);
    if (TPriceHistogram* h = Histogram()) h->SetHistogramNumber(number);
    UpdateCaption();
    projection_->SetChanged(false);
    return true;
}

void TCPPGridForm::LoadHistogram(int number) {
    // Clearing comes before reading, so a failed read or an unknown number leaves an empty form,
    // not the previous projection.
    Clear();
    // A long load shows how far it is once it has taken longer than the delay.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<IProgressWindow> progress;
    // Called after three stages: record read, rows sorted and shown, bins made. With a delay of
    // 500 and stages ending at 200, 600 and 900 ms, the window appears at the second and is
    // stepped there and at the third. A quick load never shows it, and leaving the function frees
    // it.
    auto step = [&] {
        if (!progress && clock.elapsed() >= cpp_grid_form::g_progress_delay_ms && ShellPrompts().Progress.Filled()) {
            progress = ShellPrompts().Progress(this);
            if (!progress) return;
            progress->SetMax(3);
            progress->Widget()->show();
        }
        if (progress) progress->StepIt();
    };
    std::optional<TSavedCppProjection> saved;
    try {
        saved = LoadCppProjection(GetDbFolder(), number);
    } catch (const ETableError& e) {
        ShowMessageBox(e.what());
        return;
    }
    if (!saved) return;
    step();
    projection_->SetRows(std::move(saved->Rows));
    projection_->SortByPrice();
    RefreshTable();
    step();
    // The rows have to be in place by now: the EnsureHistogram call inside makes no histogram
    // while the bins are empty.
    SetBinSize(saved->BinSize);
    step();
    // Comes after SetBinSize because that call may just have made the histogram which is to carry
    // the number.
    if (TPriceHistogram* h = Histogram()) h->SetHistogramNumber(number);
    projection_->SetName(saved->Name);
    UpdateCaption();
}

TCPPGridForm* ActiveCppGridForm() {
    TChartChildWindow* window = cpp_grid_form::ActiveChartWindow();
    // With no chart window, or one whose grid is missing or of another type, the result is null.
    return window ? qobject_cast<TCPPGridForm*>(window->CPPGridForm()) : nullptr;
}

void InstallCppGridForm() {
    // The functions installed here capture nothing; they find the form through the window or
    // widget they are given, so they stay valid as forms come and go.
    TCppGridHooks& hooks = CppGridHooks();
    // The form is constructed as a child of the window, which therefore deletes it.
    hooks.make_grid = [](TChartChildWindow& window) -> QWidget* { return new TCPPGridForm(window); };
    hooks.highlight_bin = [](QWidget& grid, double price) {
        if (auto* form = qobject_cast<TCPPGridForm*>(&grid)) form->HighlightBinAt(price);
    };
    // A reopened workspace loads the projection its histogram was saved as.
    hooks.read_element = [](TChartChildWindow& window, const pugi::xml_node& cpp) {
        const int number = TPriceHistogram::ReadHistogramNumber(cpp);
        // A negative number means the element names no saved projection, so the grid is left
        // untouched.
        if (number < 0) return;
        auto* form = qobject_cast<TCPPGridForm*>(window.CPPGridForm());
        if (!form) return;
        form->LoadHistogram(number);
        // LoadHistogram reports failure only to the user, so the histogram's presence is the test:
        // without one the column is not shown and the panes are not rearranged.
        if (form->Histogram()) {
            window.CPPStudyColumn()->show();
            window.ArrangePanes();
        }
    };
    SetCppHistogramLoader([](QWidget& grid, int number) {
        if (auto* form = qobject_cast<TCPPGridForm*>(&grid)) form->LoadHistogram(number);
    });
    ChartWindowServices().ShowCPPGrid.Fill([](TChartChildWindow& window) {
        // Showing a grid that is already visible sends no new showEvent, so its highlight
        // survives; raise then brings it to the front.
        if (QWidget* grid = window.CPPGridForm()) {
            grid->show();
            grid->raise();
        }
    });
    // The report manager's "Load" of a saved price projection: the grid
    // takes it, the column shows, and the Fib price window keeps working on it.
    LoadCppHistogram().Fill([](int number) {
        // The main window's service takes precedence; the form of the active chart is the fallback
        // when there is no such service, and without either nothing is loaded.
        if (IMainChartServices* main = MainChartServices()) main->LoadCppHistogram(number);
        else if (TCPPGridForm* form = ActiveCppGridForm()) form->LoadHistogram(number);
        LineToolSlot().ShowFibPriceTool(false);
    });
    CustomPriceProjectionWindow().Fill([] { LineToolSlot().ShowFibPriceTool(true); });
}

// swing_table_form.cpp — the swing table, graph and statistics window.
#include "swings/ui/swing_table_form.h"

#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "core/message_dialogs.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help.h"
#include "platform/file_replace.h"
#include "shell/base/pending_forms.h"
#include "swings/swings_manager.h"
#include "swings/ui/stats_printing.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/string_table_model.h"
#include "tools/ui/table_printer.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <stdexcept>

namespace {

// Shows a swings manager's pivots as a sortable table, a bar graph and statistics, saves the table
// as text and prints all three. BuildPivotList fetches one list for the chosen swings, and the
// pages are worked out from it; the table and the graph sort it in place. grid_sort_column_ is the
// column last picked in the table, sort_column_ the one the histogram was built with. ShowPage
// rebuilds only the page in view, so the others catch up when they are opened. Printing reads what
// the Show methods left in labels and members, so those run first.
constexpr int kSwingTablePageTable = 0;
// These numbers are tab positions and must follow the order of the addTab calls in BuildControls.
constexpr int kSwingTablePageGraph = 1;
constexpr int kSwingTablePageStats = 2;

// Widths of the grid's columns on screen (column 2 fills what is left).
constexpr int kSwingTableWidths[kSwColCount] = {36, 36, 120, 63, 36, 54, 54, 36, 36, 54, 54, 0, 0};

// Parts of label names as well as an order: BuildStatsPage joins side, measure and statistic into
// names such as lblAdvPricePctMin, and ShowStatistics finds the labels by the same join. The order
// must match the `rows` array there and the texts from SwingStatTexts.
const char* const kSwingStatMeasures[] = {"PricePct", "PriceRet", "Time", "TimeRet"};
const char* const kSwingStatNames[] = {"Min", "Lwr", "Med", "Upr", "Max"};

QString SwingTableQ(const std::string& s) { return QString::fromStdString(s); }

// For the labels on screen; the printed page takes the same texts untrimmed, since blanks keep
// their width in its fixed-pitch font.
QString SwingTableTrimQ(const std::string& s) { return QString::fromStdString(s).trimmed(); }

// The five texts of a statistics row in label order.
std::array<std::string, 5> SwingStatTexts(const TSwingStatRow& r) { return {r.min, r.lower, r.median, r.upper, r.max}; }

}  // namespace

TfrmSwingTable::TfrmSwingTable(QWidget* owner, TSwingsManager* manager) : QDialog(owner), manager_(manager) {
    setObjectName("frmSwingTable");
    setWindowTitle("Swings: Table  Graphs  Statistics");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // A null manager is allowed: the chart and the pivot list then stay null too, and the methods
    // below test for that.
    chart_ = manager_ ? manager_->Chart() : nullptr;
    BuildControls();
    has_reference_ = manager_ && manager_->HasReference();
    // Without a reference only the table of the Trading Range choice can be reached, so both other
    // pages and the Bull and Bear buttons are shut off.
    notebook_->setTabEnabled(kSwingTablePageGraph, has_reference_);
    notebook_->setTabEnabled(kSwingTablePageStats, has_reference_);
    bull_->setEnabled(has_reference_);
    bear_->setEnabled(has_reference_);
    // Needs the model and the view that BuildControls made, and must come before FillTable, which
    // counts on the grid's columns being there.
    SetUpGrid();
    BuildPivotList();
    if (pivot_list_) FillTable();
    // Connected last, because adding the first tab already changes the current index and
    // PageChanging should not run before there is a pivot list.
    connect(notebook_, &QTabWidget::currentChanged, this, &TfrmSwingTable::PageChanging);
}

TfrmSwingTable::~TfrmSwingTable() {
    // The view and its model read the table, which goes before the child widgets do.
    delete table_view_;
    delete model_;
}

void TfrmSwingTable::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    notebook_ = new QTabWidget(this);
    notebook_->setObjectName("ovcNotebook");
    notebook_->addTab(BuildTablePage(), "&Table");
    notebook_->addTab(BuildGraphPage(), "&Graph");
    notebook_->addTab(BuildStatsPage(), "&Statistics");
    layout->addWidget(notebook_, 1);

    auto* bottom = new QHBoxLayout;
    auto* group = new QGroupBox("Swings to use:", this);
    auto* group_layout = new QHBoxLayout(group);
    all_ = new QRadioButton("Trading Range", group);
    all_->setObjectName("optAll");
    all_->setChecked(true);
    bull_ = new QRadioButton("Bull", group);
    bull_->setObjectName("optBull");
    bear_ = new QRadioButton("Bear", group);
    bear_->setObjectName("optBear");
    for (QRadioButton* b : {all_, bull_, bear_}) {
        group_layout->addWidget(b);
        // `clicked` comes once, from the button the user pressed. `toggled` would also come from
        // the button that went off, and the list would be built twice.
        connect(b, &QRadioButton::clicked, this, &TfrmSwingTable::SwingsChoiceClicked);
    }
    bottom->addWidget(group);
    bottom->addStretch();
    auto* close = new QPushButton("Close", this);
    close->setObjectName("cmdClose");
    auto* help = new QPushButton("Help", this);
    help->setObjectName("cmdHelp");
    // Close leaves: a text a field refuses is dropped, the table and the
    // graph showing what the last numbers given made.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    bottom->addWidget(close);
    bottom->addWidget(help);
    layout->addLayout(bottom);
    resize(780, 520);
}

QWidget* TfrmSwingTable::BuildTablePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The model reads grid_, so code that changes grid_ has to call model_->Reset() afterwards, as
    // SetUpGrid and FillTable do.
    model_ = new TStringTableModel(grid_, this);
    table_view_ = new QTableView(page);
    table_view_->setObjectName("grdSwTable");
    table_view_->setModel(model_);
    table_view_->verticalHeader()->hide();
    table_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_view_->horizontalHeader()->setSectionsClickable(true);
    connect(table_view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByHeader(section); });
    layout->addWidget(table_view_, 1);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("&Ascii Save", page);
    save->setObjectName("cmdAsciiSave");
    auto* print = new QPushButton("Print Table", page);
    print->setObjectName("cmdPrintTable");
    connect(save, &QPushButton::clicked, this, &TfrmSwingTable::AsciiSaveClick);
    connect(print, &QPushButton::clicked, this, [this] { PrintTable(); });
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget* TfrmSwingTable::BuildGraphPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    // The chart view below takes ownership of the chart, and the chart owns the series and axes
    // added to it, so the members kept here are plain pointers that nobody deletes.
    graph_ = new QChart;
    graph_->legend()->hide();
    auto* series = new QBarSeries;
    series_ = new QBarSet("Series1");
    series->append(series_);
    graph_->addSeries(series);
    auto* x_axis = new QBarCategoryAxis;
    x_axis->setTruncateLabels(false);  // a bin's range is read whole (see FitBinLabels)
    auto* y_axis = new QValueAxis;
    y_axis->setTruncateLabels(false);  // the axis makes room for its numbers whole
    graph_->addAxis(x_axis, Qt::AlignBottom);
    graph_->addAxis(y_axis, Qt::AlignLeft);
    // An axis can be attached to a series only when both already belong to the same chart, hence
    // this comes after addSeries and addAxis.
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
    graph_view_ = new QChartView(graph_, page);
    graph_view_->setObjectName("grfSwings");
    graph_view_->setRenderHint(QPainter::Antialiasing);
    connect(series_, &QBarSet::clicked, this, &TfrmSwingTable::GraphBarClicked);
    // Label angle and mark positions depend on the plot's size in pixels, so both are worked out
    // again whenever a resize or a new layout changes it.
    connect(graph_, &QChart::plotAreaChanged, this, [this] {
        FitBinLabels();
        PlaceMarks();
    });
    layout->addWidget(graph_view_, 1);

    auto* side = new QVBoxLayout;
    auto label = [&](const char* name) {
        auto* l = new QLabel(page);
        l->setObjectName(name);
        side->addWidget(l);
        return l;
    };
    graph_swing_file_ = label("lblGrfSwingFileName");
    graph_chart_name_ = label("lblGrfChartName");
    graph_date_range_ = label("lblGrfDateRange");
    graph_swings_used_ = label("lblGrfSwingsUsed");
    graph_sorted_by_ = label("lblGrfSortedBy");
    bin_count_label_ = new QLabel("Bins:", page);
    bin_count_label_->setObjectName("lblBinCount");
    bin_count_ = new TIntSpinBox(page);
    bin_count_->setObjectName("txtBinCount");
    bin_count_->setRange(1, 99);
    // Set before valueChanged is connected further down, so the starting value does not ask for a
    // graph while the page is still being built. The percent field of the statistics page keeps
    // the same order.
    bin_count_->setValue(8);
    bin_count_label_->setBuddy(bin_count_);
    TakeNumberWhenGiven(bin_count_);  // the graph follows only a bin count the user has given
    side->addWidget(bin_count_label_);
    side->addWidget(bin_count_);
    // This button and the next exclude each other because they share the page as parent. The
    // swings choice has a group box of its own as parent and is not disturbed by them.
    advances_ = new QRadioButton("Use swing advances", page);
    advances_->setObjectName("optAdvances");
    advances_->setChecked(true);
    declines_ = new QRadioButton("Use swing declines", page);
    declines_->setObjectName("optDeclines");
    side->addWidget(advances_);
    side->addWidget(declines_);
    side->addStretch();
    auto* print = new QPushButton("Print Graph", page);
    print->setObjectName("cmdPrintGraph");
    side->addWidget(print);
    layout->addLayout(side);
    connect(bin_count_, &QSpinBox::valueChanged, this, [this] { ShowGraph(); });
    connect(advances_, &QRadioButton::clicked, this, [this] { ShowGraph(); });
    connect(declines_, &QRadioButton::clicked, this, [this] { ShowGraph(); });
    connect(print, &QPushButton::clicked, this, [this] { PrintGraph(); });
    return page;
}

QWidget* TfrmSwingTable::BuildStatsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // No member keeps these labels; ShowStatistics and PaintStatsPage look them up by object name,
    // so a renamed label must be renamed there too.
    for (const char* name : {"lblStatSwingFileName", "lblStatChartName", "lblStatDateRange", "lblStatSwingsUsed"}) {
        auto* l = new QLabel(page);
        l->setObjectName(name);
        top->addWidget(l);
    }
    layout->addLayout(top);
    auto* lower_row = new QHBoxLayout;
    auto* lower_label = new QLabel("Lower percent:", page);
    lower_row->addWidget(lower_label);
    lower_pct_ = new TIntSpinBox(page);
    lower_pct_->setObjectName("txtLowerPct");
    // With 50 as the limit the upper percent, shown as 100 - lower, cannot fall below the lower
    // one: 20 gives 20% and 80%, and 50 gives 50% twice.
    lower_pct_->setRange(1, 50);
    lower_pct_->setValue(10);
    lower_label->setBuddy(lower_pct_);
    TakeNumberWhenGiven(lower_pct_);  // the statistics follow only a percent the user has given
    lower_row->addWidget(lower_pct_);
    lower_row->addStretch();
    layout->addLayout(lower_row);
    for (const char* side : {"Adv", "Dec"}) {
        const bool adv = std::string(side) == "Adv";
        auto* box = new QGroupBox(adv ? "Swing Advances" : "Swing Declines", page);
        auto* grid = new QGridLayout(box);
        auto* count = new QLabel(box);
        count->setObjectName(adv ? "lblSwAdvCnt" : "lblSwDecCnt");
        grid->addWidget(new QLabel("Count:", box), 0, 0);
        grid->addWidget(count, 0, 1);
        // The third caption stays blank here because it depends on the interval of the swings;
        // ShowStatistics writes it through the object name set below.
        const char* captions[] = {adv ? "Advance%" : "Decline%", "Retrace%", "", "Retrace%"};
        for (int m = 0; m < 4; ++m) {
            auto* caption = new QLabel(captions[m], box);
            if (m == 2) caption->setObjectName(QString("lbl%1TimeCaption").arg(side));
            grid->addWidget(caption, 1, m + 1);
        }
        for (int s = 0; s < 5; ++s) {
            auto* row_label = new QLabel(s == 0 ? "Min" : s == 2 ? "50%" : s == 4 ? "Max" : "", box);
            // This row and the upper one get a name in place of a fixed text, since their captions
            // follow the percent field.
            if (s == 1) row_label->setObjectName(QString("lbl%1Lower").arg(side));
            if (s == 3) row_label->setObjectName(QString("lbl%1Upper").arg(side));
            // Grid row 0 holds the count and row 1 the captions, so statistic s sits in row s + 2.
            // Column 0 holds the row labels, so measure m sits in column m + 1.
            grid->addWidget(row_label, s + 2, 0);
            for (int m = 0; m < 4; ++m) {
                auto* value = new QLabel(box);
                value->setObjectName(QString("lbl%1%2%3").arg(side, kSwingStatMeasures[m], kSwingStatNames[s]));
                value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(value, s + 2, m + 1);
            }
        }
        layout->addWidget(box);
    }
    auto* print = new QPushButton("Print Stats", page);
    print->setObjectName("cmdPrintStats");
    connect(print, &QPushButton::clicked, this, [this] { PrintStats(); });
    layout->addWidget(print, 0, Qt::AlignLeft);
    layout->addStretch();
    connect(lower_pct_, &QSpinBox::valueChanged, this, [this] { ShowStatistics(); });
    return page;
}

void TfrmSwingTable::SetUpGrid() {
    // Row 0 of grid_ is the header row and data starts at row 1; a row count of 1 therefore means
    // an empty table.
    grid_.SetRowCount(1);
    grid_.SetColCount(kSwColCount);
    for (int c = 0; c < kSwColCount; ++c) grid_.SetCell(c, 0, SwingTableHeaders()[static_cast<size_t>(c)]);
    for (int c = 0; c < kSwColCount; ++c) {
        const bool left = c == kSwColDay || c == kSwColType;
        model_->SetColumnAlignment(c, (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    model_->Reset();
    for (int c = 0; c < kSwColCount; ++c) table_view_->setColumnWidth(c, kSwingTableWidths[c]);
    table_view_->setColumnHidden(kSwColRawChange, true);
    table_view_->setColumnHidden(kSwColRawPercent, true);
    // From here on the date column takes the room left over, whatever width the loop above gave
    // it. FitNarrowColumns leaves it out for this reason.
    table_view_->horizontalHeader()->setSectionResizeMode(kSwColDate, QHeaderView::Stretch);
}

void TfrmSwingTable::BuildPivotList() {
    pivot_list_.reset();
    // The histogram was made from the list just dropped. Without this, a click on a bar would
    // still tell of the former choice of swings; ShowGraph builds a new one.
    histogram_.reset();
    if (!manager_) return;
    // The Trading Range button is not asked: whenever neither Bull nor Bear is checked the mode is
    // 0, which is also the state when the window opens.
    const int mode = bull_->isChecked() ? 1 : bear_->isChecked() ? 2 : 0;
    pivot_list_ = manager_->CreatePivotInfoList(mode, true);
}

void TfrmSwingTable::FillTable() {
    // Cut back to the header first, so that without a list or a chart the table ends up empty and
    // does not keep old rows.
    grid_.SetRowCount(1);
    if (pivot_list_ && chart_) {
        // This reorders the shared list itself, not a copy. Item i then goes to grid row i + 1,
        // behind the header.
        SortSwingTableList(*pivot_list_, grid_sort_column_);
        grid_.SetRowCount(pivot_list_->Count() + 1);
        for (int i = 0; i < pivot_list_->Count(); ++i) {
            const std::vector<std::string> row = SwingTableRow(pivot_list_->Item(i), *chart_);
            for (int c = 0; c < kSwColCount; ++c) grid_.SetCell(c, i + 1, row[static_cast<size_t>(c)]);
        }
    }
    model_->Reset();
    // Comes after the reset, because the widths are measured from the rows the model now shows.
    FitNarrowColumns();
    table_view_->scrollToTop();
}

void TfrmSwingTable::FitNarrowColumns() {
    // The fixed widths suit the designed font; a wider font would cut texts
    // such as " High" and " Wed", so a column grows to its header and cells.
    QHeaderView* header = table_view_->horizontalHeader();
    // sizeHintForColumn is protected in QTableView but public in its base class. Called through
    // the base pointer, it still runs the table's own version.
    const QAbstractItemView* cells = table_view_;
    for (int c = 0; c < kSwColCount; ++c) {
        if (c == kSwColDate || table_view_->isColumnHidden(c)) continue;
        const int need = std::max(cells->sizeHintForColumn(c), header->sectionSizeHint(c));
        // Measured against the designed width and not the present one, so a column can also shrink
        // back. A designed 36 with a need of 44 gives 44; with a need of 30 it stays 36.
        table_view_->setColumnWidth(c, std::max(kSwingTableWidths[c], need));
    }
}

void TfrmSwingTable::SortByHeader(int column) {
    // Price range and percent sort by their hidden raw values; both orders agree.
    const int shown = column == kSwColRawChange ? kSwColChange : column == kSwColRawPercent ? kSwColPercent : column;
    // A click on a header outside this set, such as the day or the type, leaves the order as it
    // is.
    if (shown != kSwColDate && shown != kSwColChange && shown != kSwColPercent && shown != kSwColDays &&
        shown != kSwColBars)
        return;
    // sort_column_ is left alone here; it follows when ShowGraph next runs, so the graph's texts
    // keep naming the column its bars were made from.
    grid_sort_column_ = shown;
    FillTable();
}

void TfrmSwingTable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    if (!pivot_list_ || pivot_list_->Count() == 0) {
        // Only the pages are shut off. The buttons below the notebook, Close among them, still
        // work.
        notebook_->setEnabled(false);
        ShowMessageBox("No pivots available");
    }
}

void TfrmSwingTable::PageChanging(int index) {
    if (!pivot_list_ || pivot_list_->Count() == 0) {
        if (index != kSwingTablePageTable) {
            ShowMessageBox("No pivots available");
            // The signal comes after the tab has changed, so refusing a page means going back to
            // the table. The blocker keeps that step from calling PageChanging again.
            const QSignalBlocker block(notebook_);
            notebook_->setCurrentIndex(kSwingTablePageTable);
        }
        current_page_ = kSwingTablePageTable;
        return;
    }
    current_page_ = index;
    ShowPage(index);
}

// Each page is worked out anew when it comes up; this is how it takes in a sort or a choice of
// swings made while another page was showing.
void TfrmSwingTable::ShowPage(int index) {
    if (index == kSwingTablePageGraph) ShowGraph();
    else if (index == kSwingTablePageStats) ShowStatistics();
    else FillTable();
}

void TfrmSwingTable::SwingsChoiceClicked() {
    BuildPivotList();
    // An empty choice goes back to the table without a message, with signals blocked so that
    // PageChanging does not show one. ShowPage then leaves just the header in the table.
    if (!pivot_list_ || pivot_list_->Count() == 0) {
        const QSignalBlocker block(notebook_);
        notebook_->setCurrentIndex(kSwingTablePageTable);
        current_page_ = kSwingTablePageTable;
    }
    ShowPage(notebook_->currentIndex());
}

std::string TfrmSwingTable::FormatPrice(float value) const {
    // Without a chart there is no price format to follow, and %g drops trailing zeros: 12.50 reads
    // 12.5.
    return chart_ ? chart_->FormatPrice(false, false, value) : FormatNumber("%g", value);
}

// Bull with advances and 12 values gives "Bull adv (12)" when sorted by price, but "Bull (12)"
// when sorted by date, where the kind is not named. The statistics page asks without the kind and
// gets the bare word. It reads sort_column_, so ShowGraph sets that first.
std::string TfrmSwingTable::SwingsUsedText(int counted, bool with_kind) const {
    std::string text = bull_->isChecked() ? "Bull" : bear_->isChecked() ? "Bear" : "All";
    if (!with_kind) return text;
    if (sort_column_ != kSwColDate) text += advances_->isChecked() ? " adv" : " dec";
    return text + " (" + std::to_string(counted) + ")";
}

void TfrmSwingTable::ShowGraph() {
    if (!pivot_list_) return;
    // Taken over once at the start, so that the sort, the histogram, the "sorted by" text and the
    // count text all speak of the same column.
    sort_column_ = grid_sort_column_;
    SortSwingTableList(*pivot_list_, sort_column_);
    histogram_ = std::make_unique<TSwingHistogram>(*pivot_list_, sort_column_, bin_count_->value(),
                                                   advances_->isChecked());
    for (int i = 0; i < histogram_->Dropped(); ++i) QApplication::beep();
    const bool date_mode = histogram_->DateMode();
    const int shown = histogram_->Shown();
    auto format = [this](float v) { return FormatPrice(v); };

    // The bar set is emptied and kept, not replaced, so its click connection and the axes attached
    // to its series stay in force.
    series_->remove(0, series_->count());
    QStringList categories;
    // The axis takes in 0 and 1 in every case: values 2, 7 and 4 give 0 to 7, a value of -3.5
    // moves the low end to -3.5, and an empty histogram still has a range from 0 to 1.
    double low = 0, high = 1;
    if (histogram_->ValuesCounted() > 0) {
        // The histogram counts its bins from 1 while the bar set counts from 0, so bin i becomes
        // bar i - 1.
        for (int i = 1; i <= shown; ++i) {
            const double v = histogram_->Value(i);
            series_->append(v);
            low = std::min(low, v);
            high = std::max(high, v);
            // Categories must differ: empty labels are told apart by their blanks.
            QString text = SwingTableQ(histogram_->BinLabel(i, format));
            while (categories.contains(text)) text += ' ';
            categories << text;
        }
    }
    // In date mode the bars stand for swing percentages and not for numbers of swings; the colour
    // here and the axis title below tell the two apart.
    series_->setColor(date_mode ? QColor(0, 128, 128) : QColor(128, 0, 0));
    const auto x_axes = graph_->axes(Qt::Horizontal);
    if (!x_axes.isEmpty()) {
        // The cast holds because BuildGraphPage gives the chart a single horizontal axis, of this
        // class; the vertical one below rests on the same rule.
        auto* x = static_cast<QBarCategoryAxis*>(x_axes.front());
        x->clear();
        x->append(categories);
        // An axis left without categories lays out no labels and so keeps
        // drawing those of the last histogram: an empty graph shows none.
        x->setLabelsVisible(!categories.isEmpty());
    }
    const auto y_axes = graph_->axes(Qt::Vertical);
    if (!y_axes.isEmpty()) {
        auto* y = static_cast<QValueAxis*>(y_axes.front());
        y->setRange(low, high);
        y->setTitleText(date_mode ? "Swing %" : "Number of Swings");
    }

    std::string name;
    if (manager_) manager_->GetPrimaryName(name);
    graph_swing_file_->setText(SwingTableQ(name));
    graph_chart_name_->setText(chart_ ? SwingTableQ(chart_->GetName()) : QString());
    graph_date_range_->setText(SwingTableQ(pivot_list_->DateRangeText()));
    graph_swings_used_->setText(SwingTableQ(SwingsUsedText(histogram_->ValuesCounted(), true)));
    graph_sorted_by_->setText(SwingTableQ(SwingSortedByText(sort_column_)));
    // These fields are only hidden in date mode. They keep their values, which are still handed to
    // the histogram, and come back as they were with the next sort by another column.
    for (QWidget* w : std::initializer_list<QWidget*>{bin_count_label_, bin_count_, advances_, declines_})
        w->setVisible(!date_mode);
    // Called directly as well, since new bars need not change the plot area and its signal may not
    // come. Labels go first: turning them can move the plot that the marks are placed on.
    FitBinLabels();
    PlaceMarks();
}

void TfrmSwingTable::FitBinLabels() {
    const auto x_axes = graph_->axes(Qt::Horizontal);
    if (x_axes.isEmpty()) return;
    auto* x = static_cast<QBarCategoryAxis*>(x_axes.front());
    // An axis without categories has nothing to fit, and the width per bin below divides by this
    // count.
    if (x->count() == 0) return;
    // Side by side while the widest range fits its bar's width, else upright.
    const QFontMetrics metrics(x->labelsFont());
    int widest = 0;
    for (const QString& label : x->categories()) widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal per_bin = graph_->plotArea().width() / x->count();
    // The average character width is the gap kept between neighbours. In a plot 640 pixels wide
    // with 8 bins each has 80: a widest label of 70 plus 7 stays flat, while 75 plus 7 makes 82
    // and turns all labels upright.
    const int angle = widest + metrics.averageCharWidth() <= per_bin ? 0 : -90;
    // A new angle can change the plot area, and its signal leads back into this method. Setting
    // only an angle that differs lets that come to rest.
    if (x->labelsAngle() != angle) x->setLabelsAngle(angle);
}

void TfrmSwingTable::PlaceMarks() {
    // Marks are made anew each time because the number of bars may have changed. Deleting an item
    // also takes it out of the scene.
    for (QGraphicsSimpleTextItem* m : marks_) delete m;
    marks_.clear();
    if (!histogram_ || histogram_->DateMode() || graph_->series().isEmpty()) return;
    QAbstractSeries* series = graph_->series().front();
    for (int i = 0; i < series_->count(); ++i) {
        auto* mark = new QGraphicsSimpleTextItem(SwingTableQ(histogram_->PercentMark(i + 1)), graph_);
        // On a category axis bar i is centred at x = i. The result is in the chart's own
        // coordinates, which are also those of the mark, as graph_ is its parent.
        const QPointF top = graph_->mapToPosition(QPointF(i, series_->at(i)), series);
        const QRectF box = mark->boundingRect();
        // Centres the text over its bar with a gap of 2 pixels. A bar top at (100, 80) and a text
        // of 30 by 14 put the mark at (85, 64).
        mark->setPos(top.x() - box.width() / 2, top.y() - box.height() - 2);
        marks_.push_back(mark);
    }
}

void TfrmSwingTable::GraphBarClicked(int k) {
    // In date mode a click is ignored, as there is no bin whose swings could be told.
    if (!histogram_ || histogram_->DateMode()) return;
    ShowMessageBox(histogram_->BinMessage(k, [this](float v) { return FormatPrice(v); }));
}

void TfrmSwingTable::ShowStatistics() {
    if (!pivot_list_) return;
    std::string name;
    if (manager_) manager_->GetPrimaryName(name);
    auto set = [this](const char* object, const QString& text) {
        // A name that matches no label is passed over without a word, so a misspelt one shows up
        // only as a label that never changes.
        if (auto* l = findChild<QLabel*>(object)) l->setText(text);
    };
    set("lblStatSwingFileName", SwingTableQ(name));
    set("lblStatChartName", chart_ ? SwingTableQ(chart_->GetName()) : QString());
    set("lblStatSwingsUsed", SwingTableQ(SwingsUsedText(0, false)));
    // Block 0 receives the advances and block 1 the declines. The loop below and PaintStatsPage
    // both pick their captions by this order.
    ComputeSwingStatistics(*pivot_list_, static_cast<float>(lower_pct_->value()), stat_blocks_[0], stat_blocks_[1]);
    const TPivotInfo* first = pivot_list_->Count() ? &pivot_list_->Item(0) : nullptr;
    // Both pointers are null together when the list is empty, so testing `first` alone is enough
    // below and the range stays blank.
    const TPivotInfo* last = pivot_list_->Count() ? &pivot_list_->Item(pivot_list_->Count() - 1) : nullptr;
    set("lblStatDateRange", first ? SwingTableQ(first->ShortDateText() + "-" + last->ShortDateText()) : QString());
    const char interval = manager_ ? manager_->GetPrimaryInterval() : 'D';
    const int lower = lower_pct_->value();
    for (int b = 0; b < 2; ++b) {
        const QString side = b == 0 ? "Adv" : "Dec";
        const TSwingStatBlock& block = stat_blocks_[b];
        set(b == 0 ? "lblSwAdvCnt" : "lblSwDecCnt", QString::number(block.count));
        set(QString("lbl%1Lower").arg(side).toUtf8().constData(), QString("%1%").arg(lower));
        set(QString("lbl%1Upper").arg(side).toUtf8().constData(), QString("%1%").arg(100 - lower));
        set(QString("lbl%1TimeCaption").arg(side).toUtf8().constData(), SwingTableQ(SwingTimeCaption(b == 0, interval)));
        // In the order of kSwingStatMeasures, because m picks both the row here and the name of
        // the label it goes to.
        const TSwingStatRow* rows[] = {&block.price_pct, &block.price_ret, &block.time, &block.time_ret};
        for (int m = 0; m < 4; ++m) {
            const auto texts = SwingStatTexts(*rows[m]);
            for (int s = 0; s < 5; ++s)
                set(QString("lbl%1%2%3").arg(side, kSwingStatMeasures[m], kSwingStatNames[s]).toUtf8().constData(),
                    SwingTableTrimQ(texts[static_cast<size_t>(s)]));
        }
    }
}

// ---- text save and printing ----

void TfrmSwingTable::AsciiSaveClick() {
    // The dialog asks before an existing file is replaced.
    const std::string path = BrowseSaveFile(this, "", "Swing Table Files (*.txt)|*.txt", "txt", "",
                                            {.title = "Save Swing Table as ASCII/Text File"});
    // An empty path means that no file was chosen, which is not an error.
    if (path.empty()) return;
    // SaveAscii reports a failed write by throwing. It is caught here and shown, since an
    // exception must not leave a slot and run into Qt's event loop.
    try {
        SaveAscii(path);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void TfrmSwingTable::SaveAscii(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    // Starts at 1 to pass over the header row. Rows are handed on whole, hidden columns included,
    // in the order the table was last sorted.
    for (int r = 1; r < grid_.RowCount(); ++r) rows.push_back(grid_.Row(r));
    const std::string text = SwingTableAsciiText(rows);
    std::string why;
    if (!platform::ReplaceFileContents(path, text, &why)) throw std::runtime_error("Cannot Create file " + path + ": " + why);
}

// Range, swings used and sort come from the graph page's labels, so ShowGraph must have filled
// them before. Each caption ends in a blank, which is the gap before its value on paper.
TStatsHeaderLines TfrmSwingTable::GraphHeaderLines() const {
    std::string name;
    if (manager_) manager_->GetPrimaryName(name);
    return {{"Swing file name: ", SwingTableQ(name)},
            {"Chart name: ", chart_ ? SwingTableQ(chart_->GetName()) : QString()},
            {"Date range: ", graph_date_range_->text()},
            {"Swings used: ", graph_swings_used_->text()},
            {"Sorted by: ", graph_sorted_by_->text()},
            {"Date printed: ", StatsPrintedNow()}};
}

bool TfrmSwingTable::PrintTable() {
    if (!pivot_list_ || pivot_list_->Count() == 0) return false;
    // Run for the graph page's labels, which the header reads next. It sorts the list again, but
    // by the column the table already uses.
    ShowGraph();
    const TStatsHeaderLines lines = GraphHeaderLines();
    TTablePrintOptions options;
    options.first_col = kSwColDay;
    options.last_col = kSwColBarRoc;
    options.font_family = "Arial";
    options.font_points = 12;
    // Read from the view as it stands, with any width the user dragged; a hidden column gives 0.
    for (int c = 0; c < kSwColCount; ++c) options.col_widths.push_back(table_view_->columnWidth(c));
    // The same left and right rule as in SetUpGrid. A change has to be made in both places to keep
    // paper and screen alike.
    for (int c = 0; c < kSwColCount; ++c)
        options.alignments.push_back((c == kSwColDay || c == kSwColType ? Qt::AlignLeft : Qt::AlignRight) |
                                     Qt::AlignVCenter);
    return PrintStatsPages([&](QPainter& painter, QPrinter& printer) {
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        const int dpi_x = printer.logicalDpiX();
        // The page header on every page, the table below it.
        auto header = [&]() {
            QFont title("Arial", 11, QFont::Bold);
            int y = PaintStatsTitle(painter, "Quovane Swing File Table", title, page.width(), 0);
            // The captions end two inches from the left edge, and the block starts half a title
            // height below the title: a title 40 high puts it at 60.
            return PaintStatsHeader(painter, lines, QFont("Arial", 9), 2 * dpi_x, y + y / 2);
        };
        // The first page's header is painted here, and where it ends fixes the table area. Later
        // pages paint the same lines, so the one area fits them too.
        const int top = header();
        const QRectF area = TablePrintArea(printer, top);
        PaintStringTable(painter, area, grid_, options, [&] {
            // False tells the table painter that there is no further page; on success the header
            // is painted before any rows go on the new page.
            if (!printer.newPage()) return false;
            header();
            return true;
        });
    });
}

void TfrmSwingTable::PaintGraphPage(QPainter& painter, QPrinter& printer) {
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int dpi_x = printer.logicalDpiX(), dpi_y = printer.logicalDpiY();
    const int title_height =
        PaintStatsTitle(painter, "Quovane Swing File Graph", QFont("Arial", 13, QFont::Bold), page.width(), dpi_y / 4);
    const QFont font("Arial", 11);
    const int line = QFontMetrics(font, painter.device()).height();
    const TStatsHeaderLines lines = GraphHeaderLines();
    const int bottom = PaintStatsHeader(painter, lines, font, 2 * dpi_x, dpi_y / 4 + title_height + line);
    QSize on_screen = graph_view_->size();
    // A page that was never opened may not have been laid out yet, so a very small view is taken
    // as 640 by 400.
    if (on_screen.width() < 50 || on_screen.height() < 50) on_screen = QSize(640, 400);
    const int width = page.width() - 2 * dpi_x;
    // One inch is left free on each side and the height follows the shape on screen. At 600 dpi a
    // page 6000 wide leaves 4800, and a view of 640 by 400 makes that 3000 high.
    const QRectF target(dpi_x, bottom + dpi_y, width, static_cast<double>(width) * on_screen.height() / on_screen.width());
    // A hidden view is brought to the size rendered below, so that the chart lays itself out for
    // it. A visible one is left alone, as its layout rules its size.
    if (!graph_view_->isVisible()) graph_view_->resize(on_screen);
    graph_view_->render(&painter, target, QRect(QPoint(0, 0), on_screen));
}

bool TfrmSwingTable::PrintGraph() {
    // There is no histogram until ShowGraph has run for the present list, because BuildPivotList
    // drops the old one. The same call fills the labels that the printed header reads.
    if (!histogram_) ShowGraph();
    return PrintStatsPages([this](QPainter& p, QPrinter& printer) { PaintGraphPage(p, printer); });
}

void TfrmSwingTable::PaintStatsPage(QPainter& painter, QPrinter& printer) {
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int dpi_x = printer.logicalDpiX(), dpi_y = printer.logicalDpiY();
    const int title_height = PaintStatsTitle(painter, "Quovane Swing File Statistics",
                                             QFont("Arial", 13, QFont::Bold), page.width(), dpi_y / 4);
    std::string name;
    if (manager_) manager_->GetPrimaryName(name);
    // The texts are taken from the screen labels and not worked out again, so paper and screen
    // agree. PrintStats runs ShowStatistics beforehand to fill them along with stat_blocks_.
    auto text_of = [this](const char* object) {
        auto* l = findChild<QLabel*>(object);
        return l ? l->text() : QString();
    };
    const QFont font("Arial", 11);
    const int line = QFontMetrics(font, painter.device()).height();
    PaintStatsHeader(painter,
                     {{"Swing file name: ", SwingTableQ(name)},
                      {"Chart name: ", chart_ ? SwingTableQ(chart_->GetName()) : QString()},
                      {"Date range: ", text_of("lblStatDateRange")},
                      {"Swings used: ", text_of("lblStatSwingsUsed")},
                      {"Date printed: ", StatsPrintedNow()}},
                     font, 2 * dpi_x, dpi_y / 4 + title_height + line);
    QFont bold("Courier New", 11, QFont::Bold);
    QFont normal("Courier New", 11);
    const QFontMetrics fm(bold, painter.device());
    // The unit of the layout below: in a fixed-pitch font one character's width places every
    // column, so the x positions are counted in characters.
    const int w = fm.horizontalAdvance('X');
    const int h = fm.height();
    const int x0 = 10 * w;
    const char interval = manager_ ? manager_->GetPrimaryInterval() : 'D';
    const int lower = lower_pct_->value();
    for (int b = 0; b < 2; ++b) {
        const bool adv = b == 0;
        const TSwingStatBlock& block = stat_blocks_[b];
        // The blocks sit at fixed heights and do not follow the header, which must end above 2.5
        // inches. At 600 dpi with a line of 100 the first baselines are 1500 + 200 = 1700 and 3000
        // + 200 = 3200.
        int y = static_cast<int>(std::trunc((adv ? 2.5 : 5.0) * dpi_y)) + 2 * h;
        painter.setFont(bold);
        painter.drawText(x0, y, adv ? "Swing Advances: " : "Swing Declines: ");
        painter.drawText(x0 + 22 * w, y, QString::number(block.count));
        y += h;
        // The blanks inside this text put "Time" over the second pair of columns, so it has to be
        // changed together with the offsets below.
        painter.drawText(x0 + 13 * w, y, "Price                         Time");
        y += h;
        painter.drawText(x0 + 7 * w, y,
                         SwingTableQ(std::string(adv ? "Advance%" : "Decline%") + "  Retrace%      " +
                                     SwingTimeCaption(adv, interval) + "  Retrace%"));
        const QString labels[] = {"Min", QString("%1%").arg(lower), "50%", QString("%1%").arg(100 - lower), "Max"};
        const TSwingStatRow* rows[] = {&block.price_pct, &block.price_ret, &block.time, &block.time_ret};
        // Characters from x0, in the order of `rows`. The wide step from 18 to 38 makes room for
        // the time caption, which starts at 7 + 24 = 31 in the line above.
        const int offsets[] = {8, 18, 38, 48};
        for (int s = 0; s < 5; ++s) {
            y += h;
            painter.setFont(bold);
            painter.drawText(x0, y, labels[s]);
            painter.setFont(normal);
            for (int m = 0; m < 4; ++m)
                painter.drawText(x0 + offsets[m] * w, y,
                                 SwingTableQ(SwingStatTexts(*rows[m])[static_cast<size_t>(s)]));
        }
    }
}

bool TfrmSwingTable::PrintStats() {
    // Worked out afresh, so that the blocks and labels are filled even when the statistics page
    // was never opened.
    ShowStatistics();
    return PrintStatsPages([this](QPainter& p, QPrinter& printer) { PaintStatsPage(p, printer); });
}

void InstallSwingTableForm() {
    // The manager is asked for at each opening, so a window shows the swings the box has at that
    // moment; the constructor copes with there being none.
    PendingForms().SwingTable.Fill([](QWidget* owner, TQvChartBox& box) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmSwingTable>(owner, PaneSwingsManager(box));
    });
}

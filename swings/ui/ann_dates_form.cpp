// ann_dates_form.cpp — the anniversary statistics window.
#include "swings/ui/ann_dates_form.h"

#include "chart/ui/chart_box.h"
#include "core/bar_list.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/grid_columns.h"
#include "core/ui/help.h"
#include "platform/file_replace.h"
#include "shell/base/pending_forms.h"
#include "swings/swing_table.h"
#include "swings/swings_manager.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/string_table_model.h"
#include "core/ui/number_field.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <stdexcept>

namespace {

// The window counts the pivots of a chart's primary swing set by month, day of the week or time of
// day, and shows the counts as a bar graph above a table of the pivots. A choice in the controls
// goes into counter_; Recompute then reads the pivots from the manager, counts them and has
// ShowGraph build new series. FillTable works apart from that: it sorts pivot_list_ and writes it
// into grid_, which the table view, the text file and the printed table all read. Both printouts
// share the lines from HeaderLines. InstallAnnDatesForm registers the function that creates the
// window.
constexpr const char* kAnnIni = "QV.INI";
constexpr const char* kAnnSection = "Ann Dates";
constexpr const char* kAnnClosingBars = "Closing Bars";
constexpr int kAnnHelpContext = 0;

// Widths of the table's columns in widths of "X".
constexpr int kAnnWidths[10] = {4, 29, 10, 7, 10, 10, 7, 7, 10, 10};
// Right edges of the printed columns in widths of "X", after half an inch.
constexpr int kAnnPrintEdges[10] = {3, 18, 27, 32, 42, 51, 56, 63, 71, 82};

QString AnnQ(const std::string& s) { return QString::fromStdString(s); }

// Columns counted from 0: the date left, H/L, CDs and Bars centred.
Qt::Alignment AnnAlignment(int col) {
    if (col == 1) return Qt::AlignLeft | Qt::AlignVCenter;
    if (col == 3 || col == 6 || col == 7) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}

}  // namespace

TfrmAnnDates::TfrmAnnDates(QWidget* owner, TSwingsManager* manager) : QDialog(owner), manager_(manager) {
    setObjectName("frmAnnDates");
    chart_ = manager_ ? manager_->Chart() : nullptr;
    BuildControls();
    {
        const QSignalBlocker block(closing_bars_);
        closing_bars_->setChecked(ReadIniBool(kAnnIni, kAnnSection, kAnnClosingBars, false));
    }
    counter_.Mode = TAnnGrouping::kMonth;
    // Without a chart the window is set up as for daily data.
    const bool intraday = chart_ && chart_->IsIntraday();
    if (intraday) {
        counter_.BinMinutes = 30;
        {
            // A value change would run Recompute in the middle of the setup, before the mode is
            // settled and the pivot list exists.
            const QSignalBlocker block(bin_minutes_);
            bin_minutes_->setValue(30);
        }
        // Intraday charts offer no grouping by month, so they start with the day of the week.
        month_->hide();
        weekday_->setChecked(true);
        counter_.Mode = TAnnGrouping::kDayOfWeek;
        // Without a bar list the counter keeps the day span and bar length it was created with.
        if (const TBarList* bars = chart_->BarList()) {
            bars->GetTimeOfDaySpan(counter_.FirstMinute, counter_.LastMinute);
            counter_.BarMinutes = bars->FindBarMinutes();
        }
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{time_of_day_, bin_minutes_, interval_label_, minutes_label_})
            w->hide();
        month_->setChecked(true);
    }
    // Both starting modes group by something other than time of day, so these two controls begin
    // disabled until ModeClicked enables them.
    const bool by_time = counter_.Mode == TAnnGrouping::kTimeOfDay;
    bin_minutes_->setEnabled(by_time);
    closing_bars_->setEnabled(intraday && by_time);
    setWindowTitle(AnnQ(FormatCaption()));
    // Whatever fails while the first view is built leaves the window as far as it got.
    try {
        // The list must exist before the next two calls. Both accept its absence and then show an
        // empty table and a graph without pivots.
        if (manager_) pivot_list_ = manager_->CreatePivotInfoList(0, false);
        FillTable();
        Recompute();
    } catch (const std::exception&) {
    }
}

TfrmAnnDates::~TfrmAnnDates() {
    // The view and its model read the table, which goes before the child widgets do.
    delete table_view_;
    delete model_;
}

// A missing manager or chart leaves its part of the caption empty.
std::string TfrmAnnDates::FormatCaption() const {
    std::string name;
    if (manager_) manager_->GetPrimaryName(name);
    return "Anniversary Statistics - " + name + " - [" + (chart_ ? chart_->GetName() : std::string()) + "]";
}

void TfrmAnnDates::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    pivot_count_ = new QLabel(this);
    pivot_count_->setObjectName("PivotCountLabel");
    layout->addWidget(pivot_count_);

    // The chart is created without a parent because the QChartView below takes ownership of it.
    // The two axes are added once here; ShowGraph finds them by orientation and only changes their
    // contents.
    graph_ = new QChart;
    auto* x_axis = new QBarCategoryAxis;
    auto* y_axis = new QValueAxis;
    y_axis->setTruncateLabels(false);  // the axis makes room for its numbers whole
    graph_->addAxis(x_axis, Qt::AlignBottom);
    graph_->addAxis(y_axis, Qt::AlignLeft);
    graph_view_ = new QChartView(graph_, this);
    graph_view_->setObjectName("grfAnnDates");
    graph_view_->setMinimumHeight(220);
    // As a child of the graph view the hint is placed in the view's own coordinates, which
    // BarPressed relies on.
    hint_ = new QLabel(graph_view_);
    hint_->setObjectName("HintLabel");
    hint_->setStyleSheet("background: #FFFFE1; border: 1px solid black;");
    hint_->hide();
    layout->addWidget(graph_view_, 3);

    model_ = new TStringTableModel(grid_, this);
    table_view_ = new QTableView(this);
    table_view_->setObjectName("grdAnnDates");
    table_view_->setModel(model_);
    table_view_->verticalHeader()->hide();
    table_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(table_view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByHeader(section); });
    for (int c = 0; c < 10; ++c) {
        // Row 0 of the grid holds the headings, so the saved and printed tables can take them from
        // the same place as the pivots.
        grid_.SetCell(c, 0, AnnDatesHeaders()[static_cast<size_t>(c)]);
        model_->SetColumnAlignment(c, AnnAlignment(c));
    }
    // The cells are written straight into grid_, and the model learns of them only through Reset.
    model_->Reset();
    const int x_width = QFontMetrics(table_view_->font()).horizontalAdvance('X');
    for (int c = 0; c < 10; ++c) table_view_->setColumnWidth(c, kAnnWidths[c] * x_width);
    ShowAllColumns(table_view_);
    layout->addWidget(table_view_, 2);

    auto* bottom = new QHBoxLayout;
    auto* group = new QGroupBox(this);
    group->setObjectName("BinSelectionGroupBox");
    auto* group_layout = new QHBoxLayout(group);
    month_ = new QRadioButton("Month", group);
    weekday_ = new QRadioButton("Day of Week", group);
    time_of_day_ = new QRadioButton("Time of Day", group);
    interval_label_ = new QLabel("Interval", group);
    bin_minutes_ = new TIntSpinBox(group);
    bin_minutes_->setObjectName("BinMinutesEdit");
    // A bin of no minutes counts nothing: refused as out of range, never taken in silence.
    bin_minutes_->setRange(1, 1440);
    interval_label_->setBuddy(bin_minutes_);
    // The graph follows a bin size the user has given, never "1" on the way to "15".
    TakeNumberWhenGiven(bin_minutes_);
    SetNumberFieldUnreadWhileDisabled(bin_minutes_);  // grouped by another choice, the bins count nothing
    minutes_label_ = new QLabel("minutes", group);
    closing_bars_ = new QCheckBox("Closing Bars", group);
    for (QWidget* w : std::initializer_list<QWidget*>{month_, weekday_, time_of_day_, interval_label_, bin_minutes_,
                                                      minutes_label_, closing_bars_})
        group_layout->addWidget(w);
    bottom->addWidget(group);
    // The clicked signal comes from the user alone. Setting a button checked in the constructor
    // therefore does not run ModeClicked, and the button that goes off does not report either.
    connect(month_, &QRadioButton::clicked, this, [this] { ModeClicked(TAnnGrouping::kMonth); });
    connect(weekday_, &QRadioButton::clicked, this, [this] { ModeClicked(TAnnGrouping::kDayOfWeek); });
    connect(time_of_day_, &QRadioButton::clicked, this, [this] { ModeClicked(TAnnGrouping::kTimeOfDay); });
    connect(bin_minutes_, &QSpinBox::valueChanged, this, [this](int minutes) {
        // The range already starts at 1; this check keeps a size of zero or less out of the
        // counter in any case.
        if (minutes <= 0) return;
        counter_.BinMinutes = minutes;
        // The table is left alone because its order depends on the mode and not on the bin size.
        Recompute();
    });
    connect(closing_bars_, &QCheckBox::clicked, this, &TfrmAnnDates::ClosingBarsClicked);

    // Buttons appear from left to right in the order of these calls. The lambda holds references
    // to local variables and is used only inside this method.
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        bottom->addWidget(b);
        return b;
    };
    connect(button("cmdPrintGraph", "Print &Graph"), &QPushButton::clicked, this, [this] { PrintGraph(); });
    connect(button("cmdPrintTable", "Print &Table"), &QPushButton::clicked, this, [this] { PrintTable(); });
    connect(button("cmdSave", "&Save as File"), &QPushButton::clicked, this, &TfrmAnnDates::SaveClick);
    // Close leaves: a bin size the field refuses is dropped.
    connect(button("cmdClose", "&Close"), &QPushButton::clicked, this, &QDialog::accept);
    connect(button("cmdHelp", "Help"), &QPushButton::clicked, this, [] { ShowHelp(kAnnHelpContext); });
    layout->addLayout(bottom);
    resize(820, 600);
}

void TfrmAnnDates::ModeClicked(TAnnGrouping mode) {
    counter_.Mode = mode;
    const bool by_time = mode == TAnnGrouping::kTimeOfDay;
    bin_minutes_->setEnabled(by_time);
    closing_bars_->setEnabled(by_time);
    // The mode also decides how the pivots are sorted, so the table is filled again along with the
    // graph.
    FillTable();
    Recompute();
}

void TfrmAnnDates::ClosingBarsClicked() {
    WriteIniBool(kAnnIni, kAnnSection, kAnnClosingBars, closing_bars_->isChecked());
    // The box changes only the labels and the hint text, which read it directly. Recompute is used
    // here because it redraws the graph.
    Recompute();
}

void TfrmAnnDates::Recompute() {
    std::vector<TAnnPivot> pivots;
    if (pivot_list_ && manager_) {
        // The pivot at FirstIndex is left out of the count. Pivots are read from the manager by
        // index, so the current sort order of pivot_list_ has no effect.
        for (int i = pivot_list_->FirstIndex + 1; i <= pivot_list_->LastIndex; ++i) {
            TPivotPoint p;
            manager_->GetPrimaryPivot(i, p);
            if (p.Type == 'H' || p.Type == 'L') pivots.push_back({p.Date(), p.Type == 'H'});
        }
    }
    // The count runs for an empty list too, so old results are replaced and the graph is redrawn.
    counter_.Count(pivots);
    ShowGraph();
}

void TfrmAnnDates::ShowGraph() {
    for (QAbstractSeries* s : graph_->series()) {
        // removeSeries hands ownership back to the caller, hence the delete. The bar sets go with
        // their series, so the set pointers and average_ are stale from here until they are
        // assigned again below.
        graph_->removeSeries(s);
        delete s;
    }
    const bool by_time = counter_.Mode == TAnnGrouping::kTimeOfDay;
    const int n = counter_.BinCount();
    totals_ = new QBarSet("Totals");
    highs_ = new QBarSet("Highs");
    lows_ = new QBarSet("Lows");
    totals_->setColor(QColor(0, 128, 0));
    highs_->setColor(QColor(0, 0, 255));
    lows_->setColor(QColor(255, 0, 0));
    QStringList labels;
    // The counter numbers its bins from 1, while the bar sets and axis categories count from 0.
    for (int i = 1; i <= n; ++i) {
        totals_->append(counter_.All(i));
        highs_->append(counter_.Highs(i));
        lows_->append(counter_.Lows(i));
        QString label = AnnQ(counter_.Label(i, closing_bars_->isChecked()));
        label.replace('\r', '\n');
        while (labels.contains(label)) label += ' ';
        // The axis does not accept a category twice. The spaces added above keep equal labels
        // apart; otherwise a label would be missing and the later ones would stand under the wrong
        // bars.
        labels << label;
    }
    QAbstractBarSeries* bars = nullptr;
    if (by_time) {
        auto* stacked = new QStackedBarSeries;
        stacked->append(highs_);
        stacked->append(lows_);
        // Highs and lows stacked on each other already show the total. The set was given to no
        // series, so nobody else would delete it, and the null pointer makes the connecting loop
        // at the end skip it.
        delete totals_;
        totals_ = nullptr;
        // Half a bin's share of the graph's width, within 5 to 30 pixels.
        const double bin_width = n > 0 ? graph_view_->width() / static_cast<double>(n) : 30.0;
        const double pixels = std::clamp(bin_width / 2, 5.0, 30.0);
        // The bar width is a share of the bin. At 800 pixels and 10 bins a bin has 80, half of
        // that is cut to 30, and the share is 0.375. With 200 bins a bin has 4 pixels, the minimum
        // of 5 exceeds it, and the share is held at 1.
        stacked->setBarWidth(bin_width > 0 ? std::min(1.0, pixels / bin_width) : 0.5);
        bars = stacked;
        graph_->legend()->setVisible(true);
    } else {
        auto* side = new QBarSeries;
        side->append(totals_);
        side->append(highs_);
        side->append(lows_);
        bars = side;
        graph_->legend()->setVisible(false);
    }
    graph_->addSeries(bars);
    average_ = new QLineSeries;
    average_->setName(AnnQ(counter_.AverageTitle()));
    // Categories are centred on 0 to n - 1, so the line must run half a bin further at both ends
    // to cover the whole graph: from -0.5 to 11.5 for twelve bins.
    average_->append(-0.5, counter_.Average());
    average_->append(n - 0.5, counter_.Average());
    graph_->addSeries(average_);
    auto* x = static_cast<QBarCategoryAxis*>(graph_->axes(Qt::Horizontal).front());
    auto* y = static_cast<QValueAxis*>(graph_->axes(Qt::Vertical).front());
    x->clear();
    x->append(labels);
    // Starting at 1 keeps the axis from shrinking to an empty range when no pivot was counted. By
    // time of day the stacked height, highs plus lows, is what has to fit.
    int high = 1;
    for (int i = 1; i <= n; ++i) high = std::max(high, by_time ? counter_.Highs(i) + counter_.Lows(i) : counter_.All(i));
    y->setRange(0, high);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(average_)}) {
        // An axis can be attached only to a series that is already in the chart, so this follows
        // both addSeries calls.
        s->attachAxis(x);
        s->attachAxis(y);
    }
    graph_->setTitle(AnnQ(counter_.AverageTitle()));
    for (QBarSet* set : {totals_, highs_, lows_}) {
        if (!set) continue;
        // The sets are new each time the graph is built, so they are connected each time; the old
        // connections ended with the old sets.
        connect(set, &QBarSet::pressed, this, &TfrmAnnDates::BarPressed);
        connect(set, &QBarSet::released, this, [this](int) { BarReleased(); });
    }
}

void TfrmAnnDates::BarPressed(int index) {
    // Qt counts the bars from 0 and the counter its bins from 1.
    QString text = AnnQ(counter_.ClickText(index + 1, closing_bars_->isChecked()));
    text.replace("\n\r", "\n");
    hint_->setText(text);
    // The hint must have its final size before the position is worked out from its width and
    // height.
    hint_->adjustSize();
    QPoint at = graph_view_->mapFromGlobal(QCursor::pos());
    at.setX(std::clamp(at.x(), 0, graph_view_->width()));
    // The inner max keeps the upper limit from falling below 0 when the hint is taller than the
    // view, since std::clamp needs its limits in order.
    at.setY(std::clamp(at.y(), 0, std::max(0, graph_view_->height() - hint_->height())));
    int x = at.x() + 10;
    // Too near the right edge, the hint goes to the left of the cursor. In a view 800 wide with a
    // hint of 100 and the cursor at 700, 710 + 100 passes 775, so x becomes 590.
    if (x + hint_->width() > graph_view_->width() - 25) x = at.x() - 10 - hint_->width();
    hint_->move(std::max(0, x), at.y());
    hint_->show();
    hint_->raise();
}

void TfrmAnnDates::BarReleased() { hint_->hide(); }

void TfrmAnnDates::FillTable() {
    // Cutting the grid down to its heading first drops the old pivot rows, even when there is no
    // list to show.
    grid_.SetRowCount(1);
    if (pivot_list_ && chart_) {
        // The list is sorted in place, and the numeric value of the mode selects the order, so the
        // numbers behind TAnnGrouping must match what SortByTimeOfDay expects.
        pivot_list_->SortByTimeOfDay(static_cast<int>(counter_.Mode));
        const int n = pivot_list_->Count();
        grid_.SetRowCount(n + 1);
        for (int i = 0; i < n; ++i) {
            // Descending order reads the sorted list from its end: with five pivots, row 1 shows
            // item 4 and row 5 shows item 0.
            const int item = descending_ ? n - 1 - i : i;
            const std::vector<std::string> row = AnnDatesRow(pivot_list_->Item(item), *chart_);
            for (int c = 0; c < 10; ++c) grid_.SetCell(c, i + 1, row[static_cast<size_t>(c)]);
        }
    }
    model_->Reset();
    table_view_->scrollToTop();
    pivot_count_->setText(QString("Total pivots: %1").arg(pivot_list_ ? pivot_list_->Count() : 0));
}

void TfrmAnnDates::SortByHeader(int column) {
    // Only the date column changes the order. The direction is kept in descending_ and so survives
    // a change of mode.
    if (column != 1) return;
    descending_ = !descending_;
    FillTable();
}

// ---- text save and printing ----

void TfrmAnnDates::SaveClick() {
    const std::string path = BrowseSaveFile(this, "", "Text files|*.txt", "txt", "");
    // An empty path means that no file was chosen.
    if (path.empty()) return;
    try {
        SaveToFile(path);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void TfrmAnnDates::SaveToFile(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    // The rows come from grid_, heading included, so the file has the order currently shown on
    // screen.
    for (int r = 0; r < grid_.RowCount(); ++r) rows.push_back(grid_.Row(r));
    const std::string text = GridAsciiText(rows, 0, 9);
    std::string why;
    // The failure is thrown with its reason, and SaveClick turns it into a message box; other
    // callers must catch it themselves.
    if (!platform::ReplaceFileContents(path, text, &why)) throw std::runtime_error("Cannot Create file " + path + ": " + why);
}

TStatsHeaderLines TfrmAnnDates::HeaderLines() const {
    std::string name;
    if (manager_) manager_->GetPrimaryName(name);
    return {{"Swing file name: ", AnnQ(name)},
            {"Chart name: ", chart_ ? AnnQ(chart_->GetName()) : QString()},
            {"Date range: ", pivot_list_ ? AnnQ(pivot_list_->DateRangeText()) : QString()},
            {"Pivots used: ", QString::number(pivot_list_ ? pivot_list_->Count() : 0)},
            {"Date printed: ", StatsPrintedNow()}};
}

void TfrmAnnDates::PaintGraphPage(QPainter& painter, QPrinter& printer) {
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int dpi_x = printer.logicalDpiX(), dpi_y = printer.logicalDpiY();
    const int title = PaintStatsTitle(painter, "Quovane Anniversary Dates Statistics", QFont("Arial", 14, QFont::Bold),
                                      page.width(), dpi_y / 4);
    const int bottom = PaintStatsHeader(painter, HeaderLines(), QFont("Arial", 12), 2 * dpi_x, dpi_y / 4 + 2 * title);
    QSize on_screen = graph_view_->size();
    // A view that has never been laid out can be almost without size, which would spoil the
    // proportions below, so a size of 640 by 300 stands in.
    if (on_screen.width() < 50 || on_screen.height() < 50) on_screen = QSize(640, 300);
    // Only a hidden view is resized; one on screen keeps its layout.
    if (!graph_view_->isVisible()) graph_view_->resize(on_screen);
    const int width = page.width() - 2 * dpi_x;
    // The graph has a margin of one inch on both sides and keeps its proportions. At 600 dots per
    // inch a page 4800 wide leaves 3600, and a view of 640 by 300 is then 1687.5 high.
    const QRectF target(dpi_x, bottom + dpi_y, width, static_cast<double>(width) * on_screen.height() / on_screen.width());
    graph_view_->render(&painter, target, QRect(QPoint(0, 0), on_screen));
}

bool TfrmAnnDates::PrintGraph() {
    return PrintStatsPages([this](QPainter& p, QPrinter& printer) { PaintGraphPage(p, printer); });
}

void TfrmAnnDates::PaintTablePages(QPainter& painter, QPrinter& printer) {
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int dpi_x = printer.logicalDpiX(), dpi_y = printer.logicalDpiY();
    const int title = PaintStatsTitle(painter, "Quovane Anniversary Dates Statistics",
                                      QFont("Courier New", 13, QFont::Bold), page.width(), dpi_y / 4);
    int y = PaintStatsHeader(painter, HeaderLines(), QFont("Courier New", 10), 2 * dpi_x, dpi_y / 4 + 2 * title);
    const QFont font("Courier New", 10);
    QFont head = font;
    head.setBold(true);
    head.setUnderline(true);
    // The metrics are taken for the printer, because widths measured for the screen would put the
    // columns in the wrong places.
    const QFontMetrics fm(font, painter.device());
    const int w = fm.horizontalAdvance('X');
    const int line = fm.height();
    const int left = dpi_x / 2;
    auto cell_right = [&](int c) { return left + kAnnPrintEdges[c] * w; };
    // Draws the headings and returns the height at which the first row below them begins. It
    // leaves the bold underlined font set, so the caller has to put the plain one back.
    auto header = [&](int top) {
        painter.setFont(head);
        const QFontMetrics hm(head, painter.device());
        for (int c = 0; c < 10; ++c) {
            const QString text = AnnQ(grid_.Cell(c, 0));
            int x = cell_right(c) - 2 - hm.horizontalAdvance(text);
            // These two headings start at a fixed place instead of ending at their column's right
            // edge: the date just after column 0, at 3 widths, and column 3 just after column 2,
            // at 27.
            if (c == 1) x = left + 3 * w;
            if (c == 3) x = left + 27 * w;
            painter.drawText(x, top + hm.ascent(), text);
        }
        return top + line + dpi_y / 16;
    };
    y = header(y + line);
    painter.setFont(font);
    for (int r = 1; r < grid_.RowCount(); ++r) {
        // A row is drawn only if a further line would still fit below it, which keeps the last
        // line of the page free.
        if (y + 2 * line > page.height()) {
            // If the printer gives no new page, the rest of the table is given up, since it would
            // be drawn over the current page.
            if (!printer.newPage()) return;
            // Later pages repeat the column headings but not the title and the details, so they
            // begin a quarter of an inch from the top.
            y = header(dpi_y / 4);
            painter.setFont(font);
        }
        for (int c = 0; c < 10; ++c) {
            const QString text = AnnQ(grid_.Cell(c, r));
            painter.drawText(cell_right(c) - fm.horizontalAdvance(text), y + fm.ascent(), text);
        }
        y += line;
    }
}

bool TfrmAnnDates::PrintTable() {
    return PrintStatsPages([this](QPainter& p, QPrinter& printer) { PaintTablePages(p, printer); });
}

void InstallAnnDatesForm() {
    // The manager is looked up when the window is opened, so it belongs to the chart box passed in
    // at that moment. The window itself accepts a null manager.
    PendingForms().AnnDates.Fill([](QWidget* owner, TQvChartBox& box) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmAnnDates>(owner, PaneSwingsManager(box));
    });
}

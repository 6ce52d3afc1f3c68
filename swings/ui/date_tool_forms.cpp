// date_tool_forms.cpp — see date_tool_forms.h.
#include "swings/ui/date_tool_forms.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/ui/help.h"
#include "swings/ui/swings_plugin.h"
#include "core/ui/number_field.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds the three measuring windows and turns clicked bars into text. When one shows, its base
// finds the pane and calls Prepare, which sets headers or labels and empties the old results;
// clicks then arrive through ClickBar. The two-click windows share a grid, a prompt and step_: the
// first click is stored, the second is measured against it. The dates window keeps one bar instead
// and works its dates out again when the bar or the count changes. The measuring itself is left to
// the Measure and Compare functions, so the code here only chooses their input and places their
// text.
constexpr int kButtonMargin = 5;

// The height is worked out once from `rows`, and there are no scroll bars, so a row added later
// would be cut off with no way to reach it. The column count may still change.
QTableWidget* MakeGrid(QWidget* parent, int rows, int columns) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName("StringGrid1");
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row in sight: the windows are sized to their grids.
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() +
                         rows * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
    return grid;
}

// The columns after the first share the grid's width.
void SpreadColumns(QTableWidget* grid, int first_width) {
    // The mode for the whole header goes first, because it overwrites the mode of each section;
    // set afterwards, it would undo the fixed first column.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    if (first_width > 0) {
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        grid->setColumnWidth(0, first_width);
    }
}

// Every cell gets a centred item (kept while the cell is cleared).
void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
    // item() is null for a cell that was never filled. The grid owns the item once it is set, so
    // later calls only change its text.
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
}

// Goes by the grid's present column count, so columns added since the last call get their items
// too. Starting at column 1 spares row titles kept in column 0.
void ClearCells(QTableWidget* grid, int first_column) {
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = first_column; c < grid->columnCount(); ++c) SetCell(grid, r, c, "");
}

bool CountsCalendarDays(TQvChartBox& box) { return box.GetState().IsCalendarDays(); }

}  // namespace

// ---- the two-click windows ----

TTwoClickWindow::TTwoClickWindow(uint8_t mouse_mode, const QString& caption, int rows, int columns, QWidget* parent)
    : TMeasuringWindow(mouse_mode, caption, parent) {
    grid_ = MakeGrid(this, rows, columns);
    prompt_ = new QLabel(this);
    prompt_->setObjectName("PromptLabel");
    // "Clear" and "Close" at the bottom right, "Close" 5 pixels from the edge.
    auto* clear = new QPushButton("Clear", this);
    clear->setObjectName("ClearButton");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addSpacing(kButtonMargin);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kButtonMargin, kButtonMargin, kButtonMargin, kButtonMargin);
    layout->addWidget(grid_);
    layout->addWidget(prompt_);
    layout->addLayout(buttons);
    // Reset is pure virtual in this class. It is safe to name it in the lambda, which runs at a
    // click when the derived window is complete; a direct call in this constructor would not reach
    // the derived version.
    connect(clear, &QPushButton::clicked, this, [this] { Reset(); });
    // The base switches off deletion on close, so this only hides the window, and its hide event
    // then gives the chart back.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

// ---- Time Between Dates ----

TTimeBetweenDatesForm::TTimeBetweenDatesForm(QWidget* parent)
    : TTwoClickWindow(kMousePickBetween, "Time Between Dates", 1, 3, parent) {
    setObjectName("TimeBetweenDatesForm");
    SpreadColumns(grid_, 0);
    resize(238, 130);
}

void TTimeBetweenDatesForm::Prepare(TQvChartBox& box) {
    // Read once for each showing and kept, so the columns made below and the cells filled by
    // ClickBar agree until the window is shown again.
    calendar_days_ = CountsCalendarDays(box);
    const bool intraday = Chart() && Chart()->IsIntraday();
    QStringList headers{intraday ? "1st Date-Time" : "1st Date", intraday ? "2nd Date-Time" : "2nd Date", "Bars"};
    if (calendar_days_) headers << "CDs" << "Weeks" << "Months";
    // Three columns for bars alone, six with calendar days. The count must be set before Reset,
    // which gives any new columns their empty items.
    grid_->setColumnCount(static_cast<int>(headers.size()));
    grid_->setHorizontalHeaderLabels(headers);
    resize(calendar_days_ ? 466 : 238, height());
    Reset();
}

void TTimeBetweenDatesForm::Reset() {
    ClearCells(grid_, 0);
    prompt_->setText("Click on first bar.");
    // first_ may keep an old bar here: it is not read until step 1 has set it again.
    step_ = 1;
}

// The two bars are passed on in click order, not sorted by date. With clicks on bar 25 and then
// bar 10, first_ is 25 and the measure is asked for 25 to 10.
void TTimeBetweenDatesForm::ClickBar(int bar) {
    const TChart* chart = Chart();
    if (!chart || step_ > 2) return;
    if (step_ == 1) {
        first_ = bar;
        prompt_->setText("Click on second bar.");
        SetCell(grid_, 0, 0, chart->FormatBarDateLabel(bar));
        step_ = 2;
        return;
    }
    prompt_->setText("");
    SetCell(grid_, 0, 1, chart->FormatBarDateLabel(bar));
    const TTimeBetween t = MeasureTimeBetween(*chart, first_, bar, calendar_days_);
    SetCell(grid_, 0, 2, t.Bars);
    // Columns 3 to 5 exist only when Prepare saw calendar days, so this tests the kept flag and
    // not the pane's present setting.
    if (calendar_days_) {
        SetCell(grid_, 0, 3, t.CDs);
        SetCell(grid_, 0, 4, t.Weeks);
        SetCell(grid_, 0, 5, t.Months);
    }
    step_ = 3;
}

// ---- Future and Past Dates ----

TfrmFuturePastDates::TfrmFuturePastDates(QWidget* parent)
    : TMeasuringWindow(kMousePickDates, "Future and Past Dates", parent) {
    setObjectName("frmFuturePastDates");
    // The three date fields only show results; the count is the one value the user types in this
    // window.
    auto make_field = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setReadOnly(true);
        return field;
    };
    reference_ = make_field("inpReferenceDate");
    before_ = make_field("editDateBefore");
    after_ = make_field("editDateAfter");
    units_ = new TIntSpinBox(this);
    units_->setObjectName("inpTimeUnits");
    units_->setRange(0, 100000);
    units_label_ = new QLabel("Bars", this);
    units_label_->setObjectName("LabelTimeUnits");
    units_label_->setBuddy(units_);
    // The dates follow a count the user has given, never "1" on the way to "15".
    TakeNumberWhenGiven(units_);
    auto* form = new QFormLayout;
    form->addRow("Reference date", reference_);
    form->addRow(units_label_, units_);
    form->addRow("Date before", before_);
    form->addRow("Date after", after_);
    auto* help = new QPushButton("Help", this);
    help->setObjectName("HelpButton");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    // Close leaves: a count the field refuses is dropped, and the dates stay
    // those of the last count given.
    connect(close, &QPushButton::clicked, this, [this] { QWidget::close(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // A count given before a bar is picked does no harm: bar_ is still 0 and Recompute returns at
    // once.
    connect(units_, &QSpinBox::valueChanged, this, &TfrmFuturePastDates::Recompute);
}

void TfrmFuturePastDates::Prepare(TQvChartBox& box) {
    const TChart* chart = Chart();
    // The unit's name depends on the chart's interval and on the calendar-day setting; a pane
    // without a chart is labelled as for 'D'.
    units_label_->setText(
        QString::fromStdString(::TimeUnitsLabel(chart ? chart->GetIntervalCode() : 'D', CountsCalendarDays(box))));
    // Zero means that no bar is picked, since Recompute refuses numbers below 1. The count in
    // units_ is left alone and carries over to the next showing.
    bar_ = 0;
    reference_->clear();
    before_->clear();
    after_->clear();
}

void TfrmFuturePastDates::SetBar(int bar) {
    bar_ = bar;
    Recompute();
}

// Runs after a click and after a new count. All three fields are filled from one result, so they
// describe the same bar and count; if the pane, chart or bar is missing they keep their text.
void TfrmFuturePastDates::Recompute() {
    TQvChartBox* box = ChartBox();
    const TChart* chart = Chart();
    if (!box || !chart || bar_ < 1) return;
    const TFuturePastDates d = MeasureFuturePastDates(*chart, bar_, box->View().GetBarXValue(bar_), units_->value(),
                                                      CountsCalendarDays(*box));
    reference_->setText(QString::fromStdString(d.Reference));
    before_->setText(QString::fromStdString(d.Before));
    after_->setText(QString::fromStdString(d.After));
}

// ---- Compare Two Swings ----

TCompareTwoSwingsForm::TCompareTwoSwingsForm(QWidget* parent)
    : TTwoClickWindow(kMousePickCompare, "Compare Two Swings", 3, 8, parent) {
    setObjectName("CompareTwoSwingsForm");
    grid_->setObjectName("ComparisonStringGrid");
    SpreadColumns(grid_, 55);
    const char* rows[] = {"Swing 1", "Swing 2", "Sw 2/1"};
    // The row titles are written once here; Reset clears from column 1 and so leaves them
    // standing.
    for (int r = 0; r < 3; ++r) grid_->setItem(r, 0, new QTableWidgetItem(rows[r]));
    resize(620, 150);
}

void TCompareTwoSwingsForm::Prepare(TQvChartBox& box) {
    calendar_days_ = CountsCalendarDays(box);
    // The time column's title follows the same flag that ClickBar hands to the measure, so the
    // heading names the unit that was counted.
    grid_->setHorizontalHeaderLabels(
        {"", "1st Pivot", "2nd Pivot", calendar_days_ ? "CDs" : "Bars", "1st Price", "2nd Price", "P Range", "P% Chg"});
    Reset();
}

void TCompareTwoSwingsForm::Reset() {
    ClearCells(grid_, 1);
    prompt_->setText("Click on bar to select first swing.");
    step_ = 1;
    first_ = {};
}

// The order of the cells must match the headers, one column to the right: Time at index 2 lands in
// column 3, and Percent at index 6 in column 7.
void TCompareTwoSwingsForm::FillRow(int row, const TSwingMeasure& swing) {
    const std::string cells[] = {swing.StartLabel, swing.EndLabel, swing.Time,   swing.StartPrice,
                                 swing.EndPrice,   swing.Range,    swing.Percent};
    for (int c = 0; c < 7; ++c) SetCell(grid_, row, c + 1, cells[c]);
}

void TCompareTwoSwingsForm::ClickBar(int bar) {
    TQvChartBox* box = ChartBox();
    const TChart* chart = Chart();
    TSwingsManager* swings = box ? PaneSwingsManager(*box) : nullptr;
    if (!chart || !swings || step_ > 2) return;
    // The pane's swings are read at each click: they may have been replaced.
    const TSwingMeasure swing = MeasurePrimarySwing(*swings, *chart, bar, calendar_days_);
    // A click that finds no swing changes neither the step nor the prompt, so the user can simply
    // click again.
    if (!swing.Found) return;
    if (step_ == 1) {
        FillRow(0, swing);
        // The measure is kept by value, so the second click compares with the numbers shown in row
        // 0 even if the pane's swings were replaced in between.
        first_ = swing;
        prompt_->setText("Click on bar to select second swing.");
        step_ = 2;
        return;
    }
    FillRow(1, swing);
    prompt_->setText("");
    const TSwingRatios ratios = CompareSwings(first_, swing);
    // Ratios go under the time, range and percent columns only; the pivot and price cells of this
    // row stay blank.
    SetCell(grid_, 2, 3, ratios.Time);
    SetCell(grid_, 2, 6, ratios.Range);
    SetCell(grid_, 2, 7, ratios.Percent);
    step_ = 3;
}

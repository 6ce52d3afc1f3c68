// rhythm_zone_detail.cpp — the two rhythm-zone detail windows and the swing grid.
#include "swings/ui/rhythm_zone_detail.h"

#include "core/ui/tool_window_places.h"
#include "core/ui/grid_columns.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "tools/ui/table_printer.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace rz_detail {

// Shows what a rhythm-zone report found, as a summary and as the list of swings behind it. The
// price window is filled by ShowReport, the time window takes its report in SetReport and fills
// when shown, and both open a modal swing grid from their detail buttons. The windows keep plain
// pointers to the caller's report and its lists, so the report must outlive their use. For
// printing, the grid's texts are copied to a table, LayoutZoneGridPrint turns them into positions
// by page, and PrintTo draws those.
QTableWidget* MakeGrid(QWidget* parent, const char* name, int cols, int rows) {
    auto* grid = new QTableWidget(rows, cols, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// Takes the column first, while QTableWidget takes the row first. The table owns the new item and
// deletes the one it replaces, so cells can be refilled freely.
void SetCell(QTableWidget* grid, int col, int row, const std::string& text) {
    grid->setItem(row, col, new QTableWidgetItem(QString::fromStdString(text)));
}

QLabel* AddLine(QFormLayout* form, const char* caption, const char* name) {
    // Made without a parent: the label gets the dialog as parent once the form is part of the
    // dialog's layout.
    auto* label = new QLabel;
    label->setObjectName(name);
    form->addRow(caption, label);
    return label;
}

void SetHeaderRow(QTableWidget* grid) {
    // The "0" and "100" heads hold columns 3 and 5 until a report is filled in, when the discard
    // percent replaces them.
    const char* const heads[] = {"Type", "# Swings", " Min", "0", "Median", "100", " Max"};
    for (int c = 0; c < 7; ++c) SetCell(grid, c, 0, heads[c]);
}

// A dialog that stays on top, with its grid, a form of labels above it and
// its buttons below; it opens maximized (see OpenMaximized).
void LayOutDetail(QDialog* dialog, QFormLayout* form, QTableWidget* grid, QHBoxLayout* buttons) {
    // Changing window flags hides a visible widget, so this belongs in the constructors, before
    // the first show.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(grid);
    layout->addLayout(buttons);
}

// As a detail window shows, with its labels and grid filled: gives it the
// size and place its restore brings back, large enough for all it shows and
// beside the main window, then maximizes it. Sized any earlier, it would be
// restored at the size of the empty window.
void OpenMaximized(QDialog* dialog) {
    // Makes the layout take in the texts just set, so that the size hint below is that of the
    // filled window.
    if (QLayout* layout = dialog->layout()) layout->activate();
    FitWidthToTitle(dialog);
    ResizeWithinScreen(dialog, dialog->sizeHint().expandedTo(dialog->minimumSize()));
    PlaceBesideMainWindow(dialog);
    // Restored, the window takes the size its window-system window had when
    // it was maximized, which a widget updates only when its own size changes:
    // it may still be the size the window was made with.
    if (QWindow* handle = dialog->windowHandle()) handle->setGeometry(dialog->geometry());
    // Adds the maximized bit and keeps the other state bits as they are.
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
}

QPushButton* AddButton(QHBoxLayout* row, QWidget* parent, const char* text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

}  // namespace rz_detail

// ---- price detail ----

TfrmZoneDetail::TfrmZoneDetail(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Price Rhythm Zone Detail");
    auto* form = new QFormLayout;
    swing_file_ = rz_detail::AddLine(form, "Swing file:", "lblSwingFile");
    swings_used_ = rz_detail::AddLine(form, "Swings used:", "lblSwingsUsed");
    project_from_ = rz_detail::AddLine(form, "Project from:", "lblProjectFrom");
    overlap_ = rz_detail::AddLine(form, "Price overlap:", "lblOverlap");
    // Row 0 holds the heads, row 1 the retracements and row 3 the alternates; row 2 stays blank as
    // a gap.
    grid_ = rz_detail::MakeGrid(this, "grdZoneDet", 7, 4);
    rz_detail::SetHeaderRow(grid_);
    rz_detail::SetCell(grid_, 0, 1, " Ret%");
    rz_detail::SetCell(grid_, 0, 3, " Alt%");
    auto* buttons = new QHBoxLayout;
    QPushButton* ret = rz_detail::AddButton(buttons, this, "More Detail...", "cmdRetDetail");
    QPushButton* alt = rz_detail::AddButton(buttons, this, "More Detail...", "cmdAltDetail");
    QPushButton* close = rz_detail::AddButton(buttons, this, "Close", "cmdClose");
    rz_detail::LayOutDetail(this, form, grid_, buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto open_grid = [this](bool alternates) {
        // The report is looked up at the click, not when the button is connected, so the buttons
        // follow the latest ShowReport.
        if (!Report) return;
        // The grid lives on the stack and exec() blocks until it closes, so its pointers into the
        // report are gone before this handler returns.
        TfrmZoneGrid grid(this);
        if (alternates) grid.ShowAlternates(*Report, project_from_->text());
        else grid.ShowRetracements(*Report, project_from_->text());
        grid.exec();
    };
    // open_grid is copied into each handler, because the local one ends with the constructor.
    connect(ret, &QPushButton::clicked, this, [open_grid] { open_grid(false); });
    connect(alt, &QPushButton::clicked, this, [open_grid] { open_grid(true); });
}

void TfrmZoneDetail::showEvent(QShowEvent* event) {
    // The window is measured here, so ShowReport should have filled it before it is shown.
    if (!event->spontaneous()) rz_detail::OpenMaximized(this);
    QDialog::showEvent(event);
}

void TfrmZoneDetail::ShowReport(TPRZReport& report) {
    Report = &report;
    swing_file_->setText(QString::fromStdString(report.SwingFileText()));
    swings_used_->setText(QString::fromStdString(report.SelectionText()));
    project_from_->setText(QString::fromStdString(report.ProjectFromDateText() + " " + report.GetProjectFromType()));
    const std::string top = report.OverlapTopText(), bottom = report.OverlapBottomText();
    // The range starts at the side nearer a low or a high pivot: with a bottom of 95 and a top of
    // 100 it reads "95 - 100" from a low and "100 - 95" from a high.
    overlap_->setText(QString::fromStdString(report.GetProjectFromType() == 'L' ? bottom + " - " + top
                                                                                : top + " - " + bottom));
    // A discard percent of 10 gives the heads "10%" and "90%" over the Lwr and Upr values.
    rz_detail::SetCell(grid_, 3, 0, std::to_string(report.DiscardPercent) + "%");
    rz_detail::SetCell(grid_, 5, 0, std::to_string(100 - report.DiscardPercent) + "%");
    const char* const names[] = {"Min", "Lwr", "Med", "Upr", "Max"};
    auto row = [&](int r, const std::string& title, int count, bool empty, auto value) {
        rz_detail::SetCell(grid_, 0, r, " " + title);
        rz_detail::SetCell(grid_, 1, r, std::to_string(count));
        // An empty list leaves its five value cells blank, and `value` is not called for it.
        // Column c + 2 skips the title and the count.
        for (int c = 0; c < 5; ++c) rz_detail::SetCell(grid_, c + 2, r, empty ? std::string() : value(names[c]));
    };
    row(1, report.RetraceTitle(), report.RetraceCount(), report.Retracements->Count() == 0,
        [&](const char* n) { return report.RetraceValueText(n); });
    row(3, report.AlternateTitle(), report.AlternateCount(), report.Alternates->Count() == 0,
        [&](const char* n) { return report.AlternateValueText(n); });
    ShowWholeGrid(grid_);
}

// ---- time detail ----

TTimeRhythmZoneDetailForm::TTimeRhythmZoneDetailForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Time Rhythm Zone Detail");
    auto* form = new QFormLayout;
    swing_file_ = rz_detail::AddLine(form, "Swing file:", "lblSwingFile");
    swings_used_ = rz_detail::AddLine(form, "Swings used:", "lblSwingsUsed");
    project_from_ = rz_detail::AddLine(form, "Project from:", "lblProjectFrom");
    alternate_from_ = rz_detail::AddLine(form, "Alternate from:", "lblAlternateFrom");
    days_from_ = new QLabel(this);
    days_from_->setObjectName("DaysFromLabel");
    days_from_hl_ = new QLabel(this);
    days_from_hl_->setObjectName("DaysFromHLLabel");
    // The caption is a label of its own because its text names the pivot type, which is known only
    // in Fill.
    form->addRow(days_from_, days_from_hl_);
    overlap_ = rz_detail::AddLine(form, "Time overlap:", "lblOverlap");
    // One row more than the price grid: each row of values, 1 and 3, has a row of projected dates
    // under it, 2 and 4.
    grid_ = rz_detail::MakeGrid(this, "grdZoneDet", 7, 5);
    rz_detail::SetHeaderRow(grid_);
    auto* buttons = new QHBoxLayout;
    QPushButton* ret = rz_detail::AddButton(buttons, this, "More detail...", "cmdRetDetail");
    QPushButton* alt = rz_detail::AddButton(buttons, this, "More detail...", "cmdAltDetail");
    QPushButton* close = rz_detail::AddButton(buttons, this, "Close", "cmdClose");
    rz_detail::LayOutDetail(this, form, grid_, buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The flag has the opposite sense of the one in the price window: true opens the retracements
    // here, the alternates there.
    auto open_grid = [this](bool retracements) {
        if (!Report || !Report->Computed) return;
        TfrmZoneGrid grid(this);
        grid.ShowTimeSwings(*Report, retracements, project_from_->text());
        grid.exec();
    };
    connect(ret, &QPushButton::clicked, this, [open_grid] { open_grid(true); });
    connect(alt, &QPushButton::clicked, this, [open_grid] { open_grid(false); });
}

// Only stores its arguments. A window that is already visible keeps its old texts until it is next
// shown by the program.
void TTimeRhythmZoneDetailForm::SetReport(TTRZReport& report, bool calendar_days) {
    Report = &report;
    CalendarDays = calendar_days;
}

void TTimeRhythmZoneDetailForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // Must come before OpenMaximized, which sizes the window from the texts.
        Fill();
        rz_detail::OpenMaximized(this);
    }
    QDialog::showEvent(event);
}

void TTimeRhythmZoneDetailForm::Fill() {
    // Without a computed report the labels and cells keep what they had.
    if (!Report || !Report->Computed) return;
    TTRZReport& r = *Report;
    const char t = r.GetProjectFromType();
    // The pivot before the one projected from is of the other type: H for L, and L for H.
    const char o = t == 'L' ? 'H' : 'L';
    swing_file_->setText(QString::fromStdString(r.SwingFileText()));
    swings_used_->setText(QString::fromStdString(r.SelectionText()));
    project_from_->setText(QString::fromStdString(r.ProjectFromDateText() + " " + t));
    alternate_from_->setText(QString::fromStdString(r.PreviousPivotDateText() + " " + o));
    days_from_->setText(QString("Days from %1:").arg(QChar(t)));
    const int from = r.BarIndexOfDate(r.ProjectFromDate);
    // Both numbers are differences of bar indexes. With the starting pivot at index 100 and an
    // overlap from 110 to 115, the label shows 10 and 15.
    days_from_hl_->setText(QString::asprintf("     %d            %d", r.BarIndexOfDate(r.OverlapStart) - from,
                                             r.BarIndexOfDate(r.OverlapEnd) - from));
    // An overlap that starts and ends at the same point also counts as none.
    overlap_->setText(r.OverlapStart >= r.OverlapEnd
                          ? QString("none")
                          : QString::fromStdString(r.OverlapStartText() + " - " + r.OverlapEndText()));
    rz_detail::SetCell(grid_, 3, 0, std::to_string(r.DiscardPercent) + "%");
    rz_detail::SetCell(grid_, 5, 0, std::to_string(100 - r.DiscardPercent) + "%");
    // The std::string is needed, as adding a char to a literal would move the pointer. From a low,
    // row 1 reads "L- H" and row 3 "H- H".
    rz_detail::SetCell(grid_, 0, 1, std::string(1, t) + "- " + o);
    rz_detail::SetCell(grid_, 0, 3, std::string(1, o) + "- " + o);
    auto rows = [&](int row, const TRZStatList& list, int count, bool alternate) {
        rz_detail::SetCell(grid_, 1, row, std::to_string(count));
        const TRZSwingStat* items[] = {list.GetMin(), list.GetLower(), list.GetMedian(), list.GetUpper(),
                                       list.GetMax()};
        for (int c = 0; c < 5; ++c) {
            // An empty list blanks all five columns, whatever its getters returned above.
            const TRZSwingStat* s = list.Count() ? items[c] : nullptr;
            rz_detail::SetCell(grid_, c + 2, row, s ? s->ValueText() : std::string());
            std::string date;
            // The same duration leads to a date through a different call for alternates than for
            // retracements, so the flag must match the list passed in.
            if (s) date = alternate ? r.AlternateProjectedDateText(s->Duration()) : r.ProjectedDateText(s->Duration());
            rz_detail::SetCell(grid_, c + 2, row + 1, date);
        }
    };
    rows(1, *r.Retracements, r.RetraceCount(), false);
    rows(3, *r.Alternates, r.AlternateCount(), true);
    ShowWholeGrid(grid_);
}

// ---- swing grid ----

void TStrikeOutDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cell is painted first, so that the line lies on top of its text.
    QStyledItemDelegate::paint(painter, option, index);
    if (!struck_ || !struck_(index.row())) return;
    // The view paints other cells with the same painter, so the pen must not leak out of this
    // call.
    painter->save();
    painter->setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
    const int y = option.rect.center().y();
    // Drawn over the full width of each cell, so the pieces join into one line across the row.
    painter->drawLine(option.rect.left(), y, option.rect.right(), y);
    painter->restore();
}

TfrmZoneGrid::TfrmZoneGrid(QWidget* parent) : QDialog(parent) {
    auto* form = new QFormLayout;
    chart_name_ = rz_detail::AddLine(form, "Chart:", "lblChartName");
    swing_file_ = rz_detail::AddLine(form, "Swing file:", "lblSwingFileName");
    swings_used_ = rz_detail::AddLine(form, "Swings used:", "lblSwingsUsed");
    swing_type_ = rz_detail::AddLine(form, "Type:", "lblSwingType");
    project_from_ = rz_detail::AddLine(form, "Project from:", "lblProjectFromDate");
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName("grdZoneStats");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setHorizontalHeaderLabels({"1st Pivot Date", "2nd Pivot Date", ""});
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The view does not take ownership of a delegate; the grid as its parent deletes it. List is
    // null until a Show method has run, hence the test.
    grid_->setItemDelegate(new TStrikeOutDelegate(grid_, [this](int row) {
        return List && row >= 0 && row < List->Count() && List->Item(row).Outside;
    }));
    auto* buttons = new QHBoxLayout;
    QPushButton* print = rz_detail::AddButton(buttons, this, "Print", "cmdPrint");
    QPushButton* close = rz_detail::AddButton(buttons, this, "Close", "cmdClose");
    sort_date_ = rz_detail::AddButton(buttons, this, "Sort Date", "cmdSortDate");
    sort_time_ = rz_detail::AddButton(buttons, this, "Sort Time", "cmdSortTime");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(520, 420);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(sort_date_, &QPushButton::clicked, this, [this] {
        if (!List) return;
        // List points into the report, so the sort reorders the report's own list and the order
        // outlasts this window.
        List->SortByDate();
        FillTimeRows();
    });
    connect(sort_time_, &QPushButton::clicked, this, [this] {
        if (!List) return;
        List->SortByKey();
        FillTimeRows();
    });
}

void TfrmZoneGrid::showEvent(QShowEvent* event) {
    // The Show methods must have filled the rows by now, since the column widths are taken from
    // them.
    if (!event->spontaneous()) {
        // Every column whole, the window no smaller than it was, centred.
        ShowAllColumns(grid_);
        layout()->activate();
        // The largest of the present size, the layout's hint and the minimum in each direction, so
        // a window of 520 by 420 can grow here but not shrink below that, unless the screen is too
        // small.
        ResizeWithinScreen(this, size().expandedTo(sizeHint()).expandedTo(minimumSize()));
        CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}

void TfrmZoneGrid::ShowPriceList(TPRZReport& report, bool alternates, const QString& project_from_text) {
    PriceMode = true;
    PriceReport = &report;
    // The sort buttons refill through FillTimeRows, which writes time values, so they are not
    // offered for a price list.
    sort_date_->hide();
    sort_time_->hide();
    setWindowTitle("PRZ Swings");
    project_from_->setText(project_from_text);
    grid_->setHorizontalHeaderItem(
        2, new QTableWidgetItem(QString::fromStdString(alternates ? report.AlternateMethodText()
                                                                  : report.RetraceMethodText())));
    chart_name_->setText(QString::fromStdString(report.ChartNameText()));
    swing_file_->setText(QString::fromStdString(report.SwingFileText()));
    swings_used_->setText(QString::fromStdString(report.SelectionText()));
    swing_type_->setText(QString::fromStdString(alternates ? report.AlternateTitle() : report.RetraceTitle()));
    // ShowPercent and List are both read by FillPriceRows, so they are set before it runs.
    ShowPercent = alternates ? report.AlternateMethod == 3 : report.RetraceByPercent;
    List = alternates ? report.Alternates.get() : report.Retracements.get();
    FillPriceRows();
}

void TfrmZoneGrid::ShowAlternates(TPRZReport& report, const QString& project_from_text) {
    ShowPriceList(report, true, project_from_text);
}

void TfrmZoneGrid::ShowRetracements(TPRZReport& report, const QString& project_from_text) {
    ShowPriceList(report, false, project_from_text);
}

void TfrmZoneGrid::ShowTimeSwings(TTRZReport& report, bool retracements, const QString& project_from_text) {
    PriceMode = false;
    TimeReport = &report;
    sort_date_->show();
    sort_time_->show();
    setWindowTitle("TRZ Swings");
    project_from_->setText(project_from_text);
    grid_->setHorizontalHeaderItem(2, new QTableWidgetItem("Time"));
    chart_name_->setText(QString::fromStdString(report.ChartNameText()));
    swing_file_->setText(QString::fromStdString(report.SwingFileText()));
    swings_used_->setText(QString::fromStdString(report.SelectionText()));
    const bool high = report.GetProjectFromType() == 'H';
    // The same pairs as in the detail window: from a high, "H - L" for retracements and "L - L"
    // for alternates; from a low, "L - H" and "H - H".
    swing_type_->setText(high ? (retracements ? "H - L" : "L - L") : (retracements ? "L - H" : "H - H"));
    List = retracements ? report.Retracements.get() : report.Alternates.get();
    FillTimeRows();
}

void TfrmZoneGrid::FillPriceRows() {
    const int n = List ? List->Count() : 0;
    grid_->setRowCount(n);
    const bool high = PriceReport && PriceReport->GetProjectFromType() == 'H';
    for (int i = 0; i < n; ++i) {
        // The cast is unchecked. It holds because ShowPriceList has just taken List from a price
        // report; a time list must not reach this method.
        const auto& s = static_cast<const TPRZSwingStat&>(List->Item(i));
        // From a high the list is written bottom up: of 5 items, item 0 goes to row 4 and item 4
        // to row 0.
        const int row = high ? n - 1 - i : i;
        rz_detail::SetCell(grid_, 0, row, s.FromDateText());
        rz_detail::SetCell(grid_, 1, row, s.ToDateText());
        rz_detail::SetCell(grid_, 2, row, ShowPercent ? s.PercentTargetText() : s.RangeTargetText());
    }
}

void TfrmZoneGrid::FillTimeRows() {
    const int n = List ? List->Count() : 0;
    grid_->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const TRZSwingStat& s = List->Item(i);
        rz_detail::SetCell(grid_, 0, i, s.FromDateText());
        rz_detail::SetCell(grid_, 1, i, s.ToDateText());
        rz_detail::SetCell(grid_, 2, i, s.ValueText());
    }
    // The strike-out lines depend on List and not on the cell texts, so the whole view is
    // repainted after a sort.
    grid_->viewport()->update();
}

TStringTable TfrmZoneGrid::AsTable() const {
    // One row more than the grid, because the column heads become row 0 and grid row r becomes
    // table row r + 1. Reading the grid and not List gives the print the order on screen.
    TStringTable table(grid_->rowCount() + 1, 3, 0);
    for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem* head = grid_->horizontalHeaderItem(c);
        table.SetCell(c, 0, head ? head->text().toStdString() : std::string());
        for (int r = 0; r < grid_->rowCount(); ++r) {
            const QTableWidgetItem* item = grid_->item(r, c);
            // A cell without an item yields a null pointer and is copied as an empty text.
            table.SetCell(c, r + 1, item ? item->text().toStdString() : std::string());
        }
    }
    return table;
}

std::vector<std::pair<std::string, std::string>> TfrmZoneGrid::PrintHeaderLines() const {
    auto text = [](const QLabel* l) { return l->text().toStdString(); };
    return {{"Chart: ", text(chart_name_)},
            {"Swing file: ", text(swing_file_)},
            {"Project from: ", text(project_from_)},
            {"Swings used: ", text(swings_used_)},
            {"Type: ", text(swing_type_)}};
}

// Computes positions only and draws nothing, so it needs no printer. Lines are a sixth of an inch
// high, with half an inch kept free above the first. At 600 dpi both ways a line is 100, the top
// is 300, labels end at 900 and the cells start at 300, 1200 and 2100.
std::vector<TZoneGridPrintText> LayoutZoneGridPrint(const std::vector<std::pair<std::string, std::string>>& header,
                                                    const TStringTable& table, int dpi_x, int dpi_y,
                                                    int page_height) {
    auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    // nearbyint rounds halves to the even number in the default mode: 75 dpi gives 12.5 and so 12.
    // The minimum of 1 makes y advance at any resolution.
    const int line = std::max(1, round(dpi_y / 6.0));
    const int top = round(dpi_y / 2.0);
    const int label_end = round(1.5 * dpi_x);
    const int cell_x[3] = {round(dpi_x / 2.0), round(2.0 * dpi_x), round(3.5 * dpi_x)};
    std::vector<TZoneGridPrintText> out;
    int page = 0, y = top;
    auto next_line = [&] {
        y += line;
        // A line must fit whole: with a height of 6600 and lines of 100, the last one on a page
        // starts at 6500, and 6600 opens the next page.
        if (y + line > page_height && y > top) {
            ++page;
            y = top;
        }
    };
    for (const auto& [label, value] : header) {
        // Label and value share one x: the label is right-aligned and ends there, the value begins
        // there, and the space that ends the label keeps them apart.
        out.push_back({page, label_end, y, label, true, true});
        out.push_back({page, label_end, y, value, false, false});
        next_line();
    }
    // Leaves one blank line before the table. At 600 dpi five header lines take 300 to 700, so the
    // heads of the table stand at 900.
    next_line();
    for (int r = 0; r < table.RowCount(); ++r) {
        // cell_x has three entries, which limits the columns. Row 0, the heads, is the bold one
        // and is not repeated on later pages.
        for (int c = 0; c < std::min(3, table.ColCount()); ++c)
            out.push_back({page, cell_x[c], y, table.Cell(c, r), r == 0, false});
        next_line();
    }
    return out;
}

int TfrmZoneGrid::PrintTo(QPrinter& printer) const {
    printer.setDocName("Quovane");
    QPainter painter;
    // Returns 0 pages when the printer cannot be opened.
    if (!painter.begin(&printer)) return 0;
    // The document is ended however the printing goes.
    struct TEnd {
        QPainter& p;
        ~TEnd() {
            if (p.isActive()) p.end();
        }
    } end{painter};
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const std::vector<TZoneGridPrintText> texts =
        LayoutZoneGridPrint(PrintHeaderLines(), AsTable(), printer.logicalDpiX(), printer.logicalDpiY(), page.height());
    QFont normal("Courier New", 11);
    QFont bold = normal;
    bold.setBold(true);
    int page_no = 0;
    for (const TZoneGridPrintText& t : texts) {
        if (t.page != page_no) {
            // When no further page can be had, the rest is dropped. page_no is not yet advanced,
            // so the result counts only the pages begun.
            if (!printer.newPage()) break;
            page_no = t.page;
        }
        painter.setFont(t.bold ? bold : normal);
        const QString text = QString::fromStdString(t.text);
        // Measured for the printer, because screen widths would put the right-aligned labels in
        // the wrong place.
        const QFontMetrics metrics(painter.font(), &printer);
        const int x = t.right_aligned ? t.x - metrics.horizontalAdvance(text) : t.x;
        // drawText takes the baseline, while t.y is the top of the line, so the ascent is added.
        painter.drawText(x, t.y + metrics.ascent(), text);
    }
    return page_no + 1;
}

void TfrmZoneGrid::Print() {
    QPrinter printer(QPrinter::HighResolution);
    // Nothing is printed unless ChoosePrinter returns true.
    if (ChoosePrinter(printer, this)) PrintTo(printer);
}

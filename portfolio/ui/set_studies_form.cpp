// set_studies_form.cpp — see set_studies_form.h.
#include "portfolio/ui/set_studies_form.h"

#include "common/civil_date.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/prompt.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "live/scan_tables.h"
#include "live/ui/scan_grid_view.h"
#include "portfolio/scanner.h"
#include "portfolio/portfolio_program.h"
#include "portfolio/ui/portfolio_wait.h"
#include "portfolio/ui/scan_results_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace set_studies_form {

const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// Feeds the window caption; a mode other than 2 or 3 gives an empty word.
QString ModeWord(int mode) { return mode == 2 ? "Setup" : mode == 3 ? "Alert" : ""; }

}  // namespace set_studies_form

// ---- the calendar ----

TScanCalendar::TScanCalendar(QWidget* parent) : TDayCalendar(parent) {
    setObjectName("ScanCalendar");
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The month's name with no menu arrow drawn under its last letter, which
    // reads as "December_ 2026"; a click still opens the list of months.
    if (auto* month = findChild<QToolButton*>("qt_calendar_monthbutton"))
        month->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
}

// Paints from back to front: frame, fill, bevel, then the number. The painter is shared by the
// cells, so its state is saved and put back for the next one.
void TScanCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    painter->save();
    painter->setPen(set_studies_form::kButtonFace);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height. Shrinking by 1 keeps the frame of a 40 by 20 cell inside those 40 by 20 pixels.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    const QRect cell = rect.adjusted(1, 1, -1, -1);
    // The grid also shows days of the neighbouring months. Month and year are both compared, and
    // days outside the shown month get a flat cell without a bevel.
    if (date.month() == monthShown() && date.year() == yearShown()) {
        const bool selected = date == selectedDate();
        painter->fillRect(cell, selected ? QColor(0xFF, 0xFF, 0xFF) : set_studies_form::kButtonFace);
        // Raised cells: light above and left; the selected one sunken the other way.
        const QColor light(0xFF, 0xFF, 0xFF), dark(0x80, 0x80, 0x80);
        // Swapping the two colours is all that makes the selected cell look pressed in.
        painter->setPen(selected ? dark : light);
        painter->drawLine(cell.topLeft(), cell.topRight());
        painter->drawLine(cell.topLeft(), cell.bottomLeft());
        painter->setPen(selected ? light : dark);
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->drawLine(cell.topRight(), cell.bottomRight());
    } else {
        painter->fillRect(cell, set_studies_form::kButtonFace);
    }
    painter->setPen(Qt::black);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

// ---- the window ----

TfrmSetStudies::TfrmSetStudies(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    setObjectName("frmSetStudies");
    setWindowTitle("QV Trade Scanner");
    auto* top = new QVBoxLayout(this);

    mode_label_ = new QLabel(mode == 2 ? "Scan For Setups" : mode == 3 ? "Scan For Alerts" : "", this);
    mode_label_->setObjectName("ModeLabel");
    mode_label_->setVisible(mode == 2 || mode == 3);
    QFont bold = mode_label_->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    mode_label_->setFont(bold);
    top->addWidget(mode_label_);
    // Never shown and in no layout, this box only holds the choice between setups and alerts:
    // FormShow sets it from the mode and BuildLists reads it.
    kind_box_ = new QComboBox(this);
    kind_box_->setObjectName("KindBox");
    kind_box_->addItems({"Scan for Setups", "Scan for Alerts"});
    kind_box_->hide();

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    portfolios_ = new QTableWidget(this);
    portfolios_->setObjectName("PortfolioGrid");
    portfolios_->setColumnCount(1);
    portfolios_->setHorizontalHeaderLabels({"Portfolio Name"});
    portfolios_->verticalHeader()->hide();
    portfolios_->setSelectionBehavior(QAbstractItemView::SelectRows);
    portfolios_->setSelectionMode(QAbstractItemView::SingleSelection);
    portfolios_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(portfolios_, &QTableWidget::cellClicked, this, [this] { UpdateCaption(); });
    // Covers row changes by keyboard or code, while cellClicked also reports a click on the row
    // that is already current.
    connect(portfolios_, &QTableWidget::currentCellChanged, this, [this] { UpdateCaption(); });
    left->addWidget(portfolios_, 1);
    calendar_ = new TScanCalendar(this);
    calendar_->setSelectedDate(QDate::currentDate());
    left->addWidget(calendar_);
    middle->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    pages_ = new QTabWidget(this);
    pages_->setObjectName("Pages");
    // Made without a parent because addTab hands it to the tab widget, which then owns it.
    daily_list_ = new QListWidget;
    daily_list_->setObjectName("DailyList");
    pages_->addTab(daily_list_, "Daily");
    auto* weekly_page = new QWidget;
    auto* weekly_layout = new QVBoxLayout(weekly_page);
    weekly_list_ = new QListWidget(weekly_page);
    weekly_list_->setObjectName("WeeklyList");
    weekly_layout->addWidget(weekly_list_, 1);
    assume_complete_ = new QCheckBox("Assume last weekly bar is complete", weekly_page);
    assume_complete_->setObjectName("AssumeComplete");
    weekly_layout->addWidget(assume_complete_);
    pages_->addTab(weekly_page, "Weekly");
    right->addWidget(pages_, 1);
    for (QListWidget* list : {daily_list_, weekly_list_}) {
        // Mouse presses in a list arrive at its viewport, so the filter goes there and eventFilter
        // compares against the viewports.
        list->viewport()->installEventFilter(this);
        // This signal also fires while FillListWidget sets up items; ItemChanged tells the two
        // apart by filling_.
        connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
            ItemChanged(list, list == daily_list_ ? lists_.Daily() : lists_.Weekly(), list->row(item));
        });
    }
    auto* all_none = new QHBoxLayout;
    QPushButton* all = MakeDialogButton(this, "&All", "AllButton");
    QPushButton* none = MakeDialogButton(this, "&None", "NoneButton");
    connect(all, &QPushButton::clicked, this, [this] { CheckActivePage(true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckActivePage(false); });
    all_none->addWidget(all);
    all_none->addWidget(none);
    all_none->addStretch(1);
    right->addLayout(all_none);
    middle->addLayout(right, 2);
    top->addLayout(middle, 1);

    progress_label_ = new QLabel(this);
    progress_label_->setObjectName("ProgressLabel");
    progress_bar_ = new QProgressBar(this);
    progress_bar_->setObjectName("ProgressBar");
    progress_bar_->setVisible(false);
    top->addWidget(progress_label_);
    top->addWidget(progress_bar_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    scan_ = MakeDialogButton(this, "Scan", "ScanButton");
    cancel_ = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* help = MakeDialogButton(this, "&Help", "HelpButton");
    buttons->addWidget(scan_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help);
    top->addLayout(buttons);
    connect(scan_, &QPushButton::clicked, this, &TfrmSetStudies::Scan);
    connect(cancel_, &QPushButton::clicked, this, &TfrmSetStudies::CancelClicked);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(HelpContext()); });
    // Stays disabled until UpdateButtons finds a checked entry.
    scan_->setEnabled(false);
    resize(760, 520);
}

TfrmSetStudies::~TfrmSetStudies() = default;

void TfrmSetStudies::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes again whenever the window is hidden and reshown. The flag keeps that from
    // reloading the portfolios and rebuilding the lists over the user's checks.
    if (!shown_once_) {
        shown_once_ = true;
        FormShow();
    }
}

void TfrmSetStudies::FormShow() {
    LoadPortfolios();
    // Leaves room for a vertical scroll bar and 4 more pixels: a grid 250 wide with a 17 pixel bar
    // gives a column of 229. The floor of 0 guards a very narrow grid.
    portfolios_->setColumnWidth(0, std::max(0, portfolios_->width() - GetScrollBarWidth() - 4));
    // Must come before BuildLists, which picks the lists by this index.
    kind_box_->setCurrentIndex(mode_ == 3 ? 1 : 0);
    UpdateCaption();
    BuildLists();
    pages_->setCurrentIndex(0);
}

void TfrmSetStudies::LoadPortfolios() {
    // Emptied first, so after a failed load there is no row left and SelectedPortfolio reports
    // number 0 with an empty name.
    portfolios_->setRowCount(0);
    try {
        const std::vector<TPortfolioRow> rows = LoadScanPortfolios(GetDbFolder());
        portfolios_->setRowCount(static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            auto* item = new QTableWidgetItem(QString::fromStdString(rows[r].name));
            // The portfolio number travels with the item, so SelectedPortfolio can return name and
            // number from the same cell.
            item->setData(Qt::UserRole, rows[r].number);
            portfolios_->setItem(static_cast<int>(r), 0, item);
        }
        if (!rows.empty()) portfolios_->setCurrentCell(0, 0);
    } catch (const std::exception& e) {
        // The cause goes to the log; the user sees only the fixed message.
        Log().LogError(e.what());
        CurrentPrompt().ShowMessage("Unable to open portfolios", "");
    }
}

int32_t TfrmSetStudies::SelectedPortfolio(std::string& name) const {
    // With no current row the index is -1 and item() returns null, which is the "nothing selected"
    // case below.
    const QTableWidgetItem* item = portfolios_->item(portfolios_->currentRow(), 0);
    if (!item) {
        name.clear();
        return 0;
    }
    name = item->text().toStdString();
    return item->data(Qt::UserRole).toInt();
}

void TfrmSetStudies::UpdateCaption() {
    std::string name;
    // Only the name is wanted here, so the returned number is dropped.
    SelectedPortfolio(name);
    setWindowTitle(QString("QV %1 Scanner - ").arg(set_studies_form::ModeWord(mode_)) +
                   QString::fromStdString(PortfolioCaption(name)));
}

void TfrmSetStudies::BuildLists() {
    // The kind box decides which lists are built.
    lists_.Build(kind_box_->currentIndex() == 1);
    FillListWidget(daily_list_, lists_.Daily());
    FillListWidget(weekly_list_, lists_.Weekly());
    UpdateButtons();
}

void TfrmSetStudies::FillListWidget(QListWidget* widget, TScanCheckList& list) {
    // The item is in the widget from its creation, so setFlags already fires itemChanged. Without
    // this flag ItemChanged would read the still missing check state as unchecked and overwrite
    // e.checked before it is used below.
    filling_ = true;
    widget->clear();
    for (int i = 0; i < list.Count(); ++i) {
        const TScanListEntry& e = list.Entry(i);
        auto* item = new QListWidgetItem(QString::fromStdString(e.text), widget);
        if (e.heading) {
            // A heading takes no selection and no check box, yet it still fills a row, which keeps
            // widget rows and list entries on the same index.
            item->setFlags(Qt::NoItemFlags);
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    filling_ = false;
}

void TfrmSetStudies::ItemChanged(QListWidget* widget, TScanCheckList& list, int row) {
    // Ignores changes made while filling and rows outside the list. The row indexes the entries
    // directly, since FillListWidget adds one item for each entry.
    if (filling_ || row < 0 || row >= list.Count()) return;
    TScanListEntry& e = list.Entry(row);
    if (!e.heading) e.checked = widget->item(row)->checkState() == Qt::Checked;
    UpdateButtons();
}

void TfrmSetStudies::CheckActivePage(bool checked) {
    const bool weekly = pages_->currentIndex() == 1;
    TScanCheckList& list = weekly ? lists_.Weekly() : lists_.Daily();
    // The entries are changed first and the widget is refilled from them. Filling silences
    // ItemChanged, so the Scan button has to be updated here by hand.
    list.SetAllChecked(checked);
    FillListWidget(weekly ? weekly_list_ : daily_list_, list);
    UpdateButtons();
}

// One checked entry in either list is enough, whichever tab is open.
void TfrmSetStudies::UpdateButtons() { scan_->setEnabled(!scanning_ && lists_.AnyChecked()); }

bool TfrmSetStudies::eventFilter(QObject* watched, QEvent* event) {
    // While a scan runs, right clicks open no editor, because the scanner is working with these
    // same lists.
    if (event->type() == QEvent::MouseButtonPress && !scanning_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidget* list = watched == daily_list_->viewport()   ? daily_list_
                            : watched == weekly_list_->viewport() ? weekly_list_
                                                                  : nullptr;
        if (list && mouse->button() == Qt::RightButton) {
            TScanCheckList& entries = list == daily_list_ ? lists_.Daily() : lists_.Weekly();
            // Below the last row itemAt gives null and the row becomes -1, which the next test
            // turns away along with entries that have no item.
            const int row = list->row(list->itemAt(mouse->position().toPoint()));
            if (row >= 0 && row < entries.Count() && entries.Entry(row).item) {
                entries.Entry(row).item->Edit(this);
                // Swallows the press, so the list does not also handle the right click that opened
                // the editor.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSetStudies::SetScanDate(const QDate& date) { calendar_->setSelectedDate(date); }
QDate TfrmSetStudies::ScanDate() const { return calendar_->selectedDate(); }

bool TfrmSetStudies::Progress(int position, int total, const std::string& name) {
    progress_label_->setText(QString("Scanning chart %1 of %2: %3").arg(position).arg(total).arg(QString::fromStdString(name)));
    progress_bar_->setMaximum(total);
    progress_bar_->setValue(position);
    // The window repaints and Cancel stays live.
    QApplication::processEvents();
    // Read after the events have run, so a Cancel click handled just above stops the scan at this
    // chart and not one later.
    return !cancel_requested_;
}

void TfrmSetStudies::Scan() {
    // Scan is public, and Progress runs events in the middle of a scan, so a disabled button alone
    // would not keep out a second start or one with nothing checked.
    if (scanning_ || !lists_.AnyChecked()) return;
    // Done before the portfolio is opened, so the checks are stored even if that fails or the scan
    // is cancelled.
    lists_.StoreChecks();
    std::string name;
    const int32_t portfolio = SelectedPortfolio(name);
    TScanner scanner(GetDbFolder());
    TfrmScanResults results(this);
    results.SetColumns(lists_.Columns());
    try {
        // Done before the cursor, the flags and the progress bar are touched, so the early return
        // below has nothing to undo.
        scanner.SetPortfolio(portfolio, name);
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        CurrentPrompt().ShowMessage(e.what(), "");
        return;
    }
    scanner.SetProgress([this](int n, int total, const std::string& chart) { return Progress(n, total, chart); });
    scanner.SetFailuresShower([this](const std::vector<std::string>& failures) { ShowPortfolioFailures(failures, this); });
    TScanRequest request;
    // Both lists go to the scanner, and the open tab decides whether the request is weekly.
    request.weekly = pages_->currentIndex() == 1;
    request.assume_weekly_complete = assume_complete_->isChecked();
    request.bar_count = 500;
    const QDate date = calendar_->selectedDate();
    // The scan date is passed as a whole day number with no time of day.
    request.scan_date = static_cast<double>(civil::SerialFromYmd(date.year(), date.month(), date.day()));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set before the scan starts, because CancelClicked, reject and closeEvent can run from within
    // Progress and use this flag to choose between stopping the scan and closing the window.
    scanning_ = true;
    cancel_requested_ = false;
    UpdateButtons();
    progress_bar_->setVisible(true);
    bool finished = false;
    try {
        finished = scanner.ScanPortfolio(results.Results(), lists_.Daily(), lists_.Weekly(), request);
    } catch (const std::exception& e) {
        // The exception ends here, so the lines below still reset the flag, the bar and the
        // cursor, and the rows collected so far are shown.
        Log().LogError(e.what());
    }
    scanning_ = false;
    progress_bar_->setVisible(false);
    progress_label_->clear();
    UpdateButtons();
    // Pairs with the override set before the scan, and comes before exec so the result window
    // opens with the normal cursor.
    QApplication::restoreOverrideCursor();

    // finished is true only when ScanPortfolio returned true; otherwise the period label gets "
    // (cancelled)" after it.
    results.SetPeriodText(QString::fromStdString(results.Results().period_text) + (finished ? "" : " (cancelled)"));
    results.ShowRows();
    // Print uses this caption as its title, so the printout carries the portfolio and the scan
    // date too.
    results.setWindowTitle(QString::fromStdString("Scan Results - " + PortfolioCaption(name) + " ") +
                           QString::fromStdString(ScanDateTimeText(request.scan_date)));
    results.exec();
    // Carries out a close asked for during the scan, now that the results were closed. The flag is
    // cleared first, so a window shown again does not close itself after its next scan.
    if (close_after_scan_) {
        close_after_scan_ = false;
        QDialog::reject();
    }
}

void TfrmSetStudies::CancelClicked() {
    // Unlike closing the window, this only stops the scan: close_after_scan_ stays unset, so the
    // window remains open after the results.
    if (scanning_) cancel_requested_ = true;
    else QDialog::reject();
}

// QDialog sends the Esc key here as well. Returning without the base call keeps the dialog open
// while Scan is still on the stack and using its members.
void TfrmSetStudies::reject() {
    // Closing while a scan runs stops it; the window goes once its results were shown.
    if (scanning_) {
        cancel_requested_ = true;
        close_after_scan_ = true;
        return;
    }
    QDialog::reject();
}

void TfrmSetStudies::closeEvent(QCloseEvent* event) {
    if (scanning_) {
        cancel_requested_ = true;
        close_after_scan_ = true;
        // An ignored close event leaves the window open; Scan closes it later through
        // close_after_scan_.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// time_bands_form.cpp — the time bands window.
#include "tools/ui/time_bands_form.h"

#include "chart/chart_box_swings.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/markee.h"
#include "chart/ui/time_study_pane.h"
#include "core/chart.h"
#include "core/message_dialogs.h"
#include "core/pivot.h"
#include "core/ui/grid_columns.h"
#include "core/ui/help.h"
#include "shell/base/startup_forms.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/string_table_model.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Edits a table of markets and turns the selected cells into a band on a chart's study pane. The
// current row and the checked group button pick four neighbouring cells, and ApplyBand hands them
// over with two dates. SetBar works out those dates from a marker bar, first when the window is
// opened and then from a marker listener that is dropped on hiding. Pane, chart window and bar
// must be set before show(), because showEvent loads the table and applies the band at once. The
// changed_ flag decides whether closing asks first.
QPointer<TTradeBnd> g_time_bands;

struct TTimeBandButton {
    // Doubles as the button's id in groups_ and as the first table column of the group's four
    // cells.
    TTimeBandGroup group;
    const char* caption;
    const char* name;
};
const TTimeBandButton kTimeBandButtons[] = {{kBullHigh, "Bull High", "btnBullHigh"},
                                            {kBullLow, "Bull Low", "btnBullLow"},
                                            {kBearHigh, "Bear High", "btnBearHigh"},
                                            {kBearLow, "Bear Low", "btnBearLow"}};

// The partner of a group: the same market's other pivot kind.
TTimeBandGroup TimeBandPartner(TTimeBandGroup g) {
    switch (g) {
        case kBullHigh: return kBullLow;
        case kBullLow: return kBullHigh;
        case kBearHigh: return kBearLow;
        case kBearLow: return kBearHigh;
        default: return kTimeBandNoGroup;
    }
}

}  // namespace

TTradeBnd::TTradeBnd(QWidget* owner) : QDialog(owner) {
    setObjectName("TradeBnd");
    setWindowTitle("Time Bands");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    // The small tool windows' caption, with its roll-up and close buttons.
    roll_bar_ = new TQVRollBar(this);
    roll_bar_->setObjectName("TimeBandsRollBar");
    roll_bar_->SetCaption(windowTitle());
    auto* layout = new QVBoxLayout(this);

    auto* group_row = new QHBoxLayout;
    groups_ = new QButtonGroup(this);
    groups_->setExclusive(true);
    for (const TTimeBandButton& b : kTimeBandButtons) {
        auto* button = new QToolButton(this);
        button->setText(b.caption);
        button->setObjectName(b.name);
        button->setCheckable(true);
        groups_->addButton(button, b.group);
        group_row->addWidget(button);
    }
    // The grid does not exist yet, but setChecked() does not emit idClicked, so the handler below
    // is not run by this.
    GroupButton(kBullHigh)->setChecked(true);
    group_row->addStretch();
    layout->addLayout(group_row);
    // Only clicks arrive here. When SetBar switches the group with setChecked(), it has to call
    // ApplyBand itself.
    connect(groups_, &QButtonGroup::idClicked, this, [this] {
        grid_->viewport()->update();
        ApplyBand();
    });

    // The model works on table_ itself, so code that changes the table directly must call Reset()
    // before it uses the model's indexes or expects the view to follow.
    model_ = new TStringTableModel(table_, this);
    model_->SetEditable(true);
    model_->SetCellColors([this](int col, int row) -> std::optional<TCellColors> {
        // Marks the cells that ApplyBand uses: a group starting at column 2 colours columns 2 to 5
        // of the current row. The colours depend on selection, not on table data, so the viewport
        // is updated by hand whenever the group or current cell changes.
        const int first = GroupColumn();
        if (row != CurrentRow() || first == 0 || col < first || col > first + 3) return std::nullopt;
        return TCellColors{QColor(), QColor(0xFF, 0xFF, 0x80)};
    });
    grid_ = new QTableView(this);
    grid_->setObjectName("grdTable");
    grid_->setModel(model_);
    grid_->verticalHeader()->hide();
    for (int c = 0; c < kTimeBandCols; ++c) {
        model_->SetColumnAlignment(c, (c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        grid_->setColumnWidth(c, c < 2 ? 80 : 40);
    }
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Covers cell edits only. NewRow and DeleteRow set the flag themselves, and sorting leaves it
    // alone.
    connect(model_, &TStringTableModel::CellEdited, this, [this] { changed_ = true; });
    // setModel() creates the selection model, so this must follow it; another setModel() call
    // would leave the connection on the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        grid_->viewport()->update();
        ApplyBand();
    });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section != 0) return;
        // The flag holds the direction for the next click and is flipped after use: the first
        // click sorts ascending, the second descending.
        table_.SortByColumn(0, TSortStyle::kText, sort_ascending_);
        sort_ascending_ = !sort_ascending_;
        model_->Reset();
    });
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // one while the user works in the grid.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("cmdNewRow", "&New Row"), &QPushButton::clicked, this, &TTradeBnd::NewRow);
    connect(button("cmdDeleteRow", "&Delete Row"), &QPushButton::clicked, this, &TTradeBnd::DeleteRow);
    connect(button("cmdSave", "&Save"), &QPushButton::clicked, this, &TTradeBnd::Save);
    connect(button("cmdClose", "&Close"), &QPushButton::clicked, this, &TTradeBnd::CloseApplying);
    connect(button("cmdCancel", "Cancel"), &QPushButton::clicked, this, &TTradeBnd::CancelBand);
    connect(button("cmdHelp", "&Help"), &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    layout->addLayout(buttons);
    resize(820, 300);
}

TTradeBnd::~TTradeBnd() {
    // The listener captured this, so it has to leave the marker before the members are destroyed.
    StopFollowingMarker();
    // The grid and its model read the table, which goes before the child widgets do.
    delete grid_;
    delete model_;
}

QToolButton* TTradeBnd::GroupButton(TTimeBandGroup group) const {
    return qobject_cast<QToolButton*>(groups_->button(group));
}

int TTradeBnd::GroupColumn() const {
    const int id = groups_->checkedId();
    // checkedId() is -1 with no button checked; the cell colours take the resulting 0 as no group.
    return id < 0 ? 0 : id;
}

int TTradeBnd::CurrentRow() const {
    const QModelIndex current = grid_->currentIndex();
    // Market rows start at 1, so a table with one row has no market and gives 0. Without a current
    // cell the first market counts as current.
    return current.isValid() ? model_->TableRow(current) : (table_.RowCount() > 1 ? 1 : 0);
}

// Held in a QPointer, which turns null when the pane is destroyed; ApplyBand and CancelBand test
// it for that reason.
void TTradeBnd::SetStudyPane(TQvTimeStudyBox* pane) { pane_ = pane; }

void TTradeBnd::SetChartWindow(TChartChildWindow* window) {
    // Left in place, the old chart's marker would keep calling SetBar with bar indexes that belong
    // to another chart.
    if (window != window_) StopFollowingMarker();
    window_ = window;
}

void TTradeBnd::SetBar(int index) {
    TQvChartBox* box = window_ ? window_->ChartBox() : nullptr;
    TChart* chart = box ? box->GetChart() : nullptr;
    // Without a chart the previous bar, dates and band stay as they were.
    if (!chart) return;
    bar_index_ = index;
    bar_ = chart->GetBar(index);
    TChartBoxSwings* swings = box->SwingsManager();
    // Falls back in steps: the primary pivot before the bar, else the first primary pivot, else
    // the bar's own date. With the second choice pivot_date_ can lie after the bar.
    std::optional<TPivot> before = swings ? swings->GetPrimaryPivotBefore(bar_.Date) : std::nullopt;
    if (!before && swings) before = swings->GetFirstPrimaryPivot();
    pivot_date_ = before ? before->GetDate() : bar_.Date;
    const std::optional<TPivot> near = swings ? swings->GetPrimaryPivotNearBar(index) : std::nullopt;
    // Looked up separately from the pivot above. With no pivot near the bar this is false, so the
    // high groups are enabled.
    is_high_ = near && near->IsHigh();
    // After a high the lows are due, after a low the highs.
    const bool lows = is_high_;
    for (const TTimeBandButton& b : kTimeBandButtons) {
        QToolButton* button = GroupButton(b.group);
        // Compares two bools: when lows are due, Bull Low and Bear Low are enabled and both high
        // groups disabled; otherwise the reverse.
        const bool enabled = (b.group == kBullLow || b.group == kBearLow) == lows;
        button->setEnabled(enabled);
        // Keeps the market and changes only the pivot kind: Bull High checked after a high becomes
        // Bull Low. The exclusive group unchecks the old button, and the partner is an enabled
        // one, so the loop does not switch back.
        if (!enabled && button->isChecked()) GroupButton(TimeBandPartner(b.group))->setChecked(true);
    }
    grid_->viewport()->update();
    ApplyBand();
}

void TTradeBnd::ApplyBand() {
    if (!pane_ || !window_) return;
    // Reads the table, not the file, so unsaved cells count. An edit alone does not call this; its
    // value reaches the pane with the next cell change, group click, marker move, Save or Close.
    const TTimeBandValues v = TimeBandValuesOf(table_, CurrentRow(), GroupColumn());
    pane_->SetTimeBand(is_high_, bar_.Date, pivot_date_, v.top_left, v.top_right, v.bottom_left, v.bottom_right,
                       v.name);
    pane_->Invalidate();
}

void TTradeBnd::LoadTable() {
    const std::string path = TimeBandFilePath();
    unread_file_ = false;
    try {
        LoadTimeBandTable(table_, path);
    } catch (const std::exception&) {
        // Loading may have stopped halfway, so the table is replaced by a fresh one.
        table_ = NewTimeBandTable();
        std::error_code ec;
        // Tells an unreadable file from a missing one: only the first makes Save ask before
        // replacing it. The error_code form keeps a failing check from throwing out of this
        // handler.
        unread_file_ = std::filesystem::exists(path, ec);
        ShowMessageBox("Unable to load " + path);
    }
    RemoveEmptyTimeBandRows(table_);
    model_->Reset();
    ShowAllColumns(grid_);
    if (table_.RowCount() > 1) grid_->setCurrentIndex(model_->IndexOfCell(0, 1));
}

void TTradeBnd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    LoadTable();
    ApplyBand();
    changed_ = false;
    // A negative listener_ means none is registered, which prevents a second one. listened_
    // records whose marker issued the id, for its removal.
    if (window_ && window_->ChartBox() && listener_ < 0) {
        listened_ = window_;
        listener_ = window_->ChartBox()->Marker().AddListener([this](int bar) { SetBar(bar); }, this);
    }
}

void TTradeBnd::StopFollowingMarker() {
    // If the chart has gone first there is nothing to remove from, and only the id is dropped.
    // Repeated calls do nothing more.
    if (listener_ >= 0 && listened_ && listened_->ChartBox()) listened_->ChartBox()->Marker().RemoveListener(listener_);
    listener_ = -1;
    listened_ = nullptr;
}

void TTradeBnd::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) StopFollowingMarker();  // minimized, it still follows
    QDialog::hideEvent(event);
}

// The close box and Esc both come here (the dialog's close event rejects):
// edited cells are not dropped without the question.
void TTradeBnd::reject() {
    if (changed_ && !ConfirmCloseWithoutSaving()) return;
    QDialog::reject();
}

bool TTradeBnd::AskBeforeChartCloses(const TChartChildWindow& window, TLeaveSteps& steps) {
    if (!isVisible() || window_ != &window) return true;
    if (changed_) {
        // The question is about this window's table: it shows it.
        if (isMinimized()) showNormal();
        raise();
        if (!ConfirmCloseWithoutSaving()) return false;
    }
    // The pane it serves goes with the chart: so does the window, its edits
    // dropped as answered (the table is read again at the next showing).
    steps.Add([self = QPointer<TTradeBnd>(this)] {
        if (!self) return;
        // close() leads to reject(), which would otherwise ask the question already answered.
        self->changed_ = false;
        self->close();
    });
    return true;
}

void TTradeBnd::NewRow() {
    // The new row takes this index and becomes current. With no markets CurrentRow() gives 0, so 1
    // is used instead.
    const int row = table_.RowCount() > 1 ? CurrentRow() : 1;
    InsertTimeBandRow(table_, row);
    model_->Reset();
    const QModelIndex at = model_->IndexOfCell(0, row);
    grid_->setCurrentIndex(at);
    grid_->setFocus();
    changed_ = true;
}

void TTradeBnd::DeleteRow() {
    const int row = CurrentRow();
    // The range is tested before the question, so with no market row the user is not asked about
    // deleting one.
    if (row < 1 || row >= table_.RowCount() || !ConfirmDelete("this row")) return;
    table_.DeleteRow(row);
    model_->Reset();
    changed_ = true;
}

void TTradeBnd::Save() {
    // The band stays on the market shown: the current row, or when it goes
    // as empty, the row that takes its place.
    const QModelIndex current = grid_->currentIndex();
    const int row = RemoveEmptyTimeBandRows(table_, CurrentRow());
    model_->Reset();
    // After the reset only the old column number is taken from current, 0 if there was none; the
    // row is looked up afresh. A result below 1 leaves no row to select.
    if (row >= 1)
        grid_->setCurrentIndex(model_->index(model_->IndexOfCell(0, row).row(), current.isValid() ? current.column() : 0));
    const std::string path = TimeBandFilePath();
    // A file that could not be read may still hold the user's markets.
    if (unread_file_ && !ConfirmYesNo(path + " could not be read. Do you want to replace it?")) return;
    try {
        SaveTimeBandTable(table_, path);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
        return;
    }
    // Both flags are cleared only once the write has succeeded, so a refusal or an error leaves
    // the questions in force.
    unread_file_ = false;
    ApplyBand();
    changed_ = false;
}

void TTradeBnd::CloseApplying() {
    // Applied before close() can ask about edits, so answering No keeps the window open with the
    // edited band on the chart.
    ApplyBand();
    close();
}

void TTradeBnd::CancelBand() {
    // Asked before the band goes: a No keeps the window and its band.
    if (changed_ && !ConfirmCloseWithoutSaving()) return;
    if (pane_) {
        pane_->HideTimeBand();
        pane_->Invalidate();
    }
    // The base class is called directly, because this class's reject() would ask a second time.
    QDialog::reject();
}

// Null until the start-up maker has run, and again once the window is destroyed with its owner.
TTradeBnd* TimeBandsWindow() { return g_time_bands; }

void InstallTimeBandsWindow() {
    AddStartupFormMaker([](IStartupHost& host) { g_time_bands = new TTradeBnd(host.MainWindow()); });
    ChartWindowServices().TimeBands.Fill([](TChartChildWindow& window, TQvTimeStudyBox& pane, int marker_bar) {
        TTradeBnd* form = TimeBandsWindow();
        if (!form) return;
        form->SetStudyPane(&pane);
        form->SetChartWindow(&window);
        // Finds the chart through the window set just above. It also applies the band, so the new
        // pane gets one even if the form is already showing.
        form->SetBar(marker_bar);
        form->show();
        form->raise();
    });
    ChartWindowServices().AskTimeBandsOf = [](TChartChildWindow& window, TLeaveSteps& steps) {
        TTradeBnd* form = TimeBandsWindow();
        // With no form there are no edits to lose, and true lets the chart close.
        return !form || form->AskBeforeChartCloses(window, steps);
    };
}

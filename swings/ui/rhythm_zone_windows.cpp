// rhythm_zone_windows.cpp — the price and time rhythm-zone windows and the
// chart window's slots they fill.
#include "swings/ui/rhythm_zone_windows.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/program_host.h"
#include "shell/base/shell_host.h"
#include "swings/swings_manager.h"
#include "swings/ui/rhythm_zone_detail.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/rz_roll_bar.h"
#include "swings/ui/swings_plugin.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace rz_windows {

// Puts the price and time rhythm-zone windows to work on a chart. Bind ties a window to a chart
// and two primary pivots and must come before showing, because showEvent draws from the bound
// chart. Showing takes the charts lock and starts listening to the marker; hiding undoes both.
// Choices, marker moves and new bars lead to ReadChoicesAndRedraw, which drops the old report and
// sets a new one on the pane. Pivots are held by date and kind beside their indexes, and
// BuildPivotList finds the indexes again before a report is made.
QRadioButton* Option(QWidget* parent, QLayout* layout, const char* text, const char* name, bool checked = false) {
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(name);
    o->setChecked(checked);
    layout->addWidget(o);
    return o;
}

// The windows' buttons are dialog buttons: "Ok" takes Return.
QPushButton* Button(QWidget* parent, const char* text, const char* name) { return MakeDialogButton(parent, text, name); }

// Without a manager the empty text clears the label. The pattern gives nine characters, so the cut
// at 15 leaves an ordinary date whole.
QString PivotDateText(TSwingsManager* m, int index) {
    if (!m) return {};
    TPivotPoint p;
    m->GetPrimaryPivot(index, p);
    return QString::fromStdString(FormatDatePattern("dd-mmm-yy", p.Date())).left(15);
}

// The primary pivot of `kind` ('H' or 'L') nearest `date`, the later of two
// as near; 0 when the swings have none of that kind.
int NearestPivotOfKind(TSwingsManager& m, double date, char kind) {
    int found = 0;
    double best = 0;
    for (int i = m.GetPrimaryFirstIndex(); i <= m.GetPrimaryLastIndex(); ++i) {
        TPivotPoint p;
        m.GetPrimaryPivot(i, p);
        // A pivot without a bar is passed over before its date is read.
        if (p.Type != kind || !p.Bar) continue;
        const double distance = std::fabs(p.Date() - date);
        // With highs three days before and three days after the date, the second also passes "<="
        // and replaces the first.
        if (!found || distance <= best) {
            found = i;
            best = distance;
        }
    }
    return found;
}

}  // namespace rz_windows

// ---- shared ----

TRhythmZoneWindow::TRhythmZoneWindow(QWidget* parent, const QString& caption, const QString& project_label)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(caption);
    // The callback closes the window, and hideEvent then releases the lock and drops the marker
    // listener.
    lock_.EndWithChart([this] { close(); });
    auto* layout = new QVBoxLayout(this);
    // Rolled up, the focus goes back to the chart pane.
    roll_bar_ = MakeRhythmZoneRollBar(this, caption, [this] {
        if (ChartBox) ChartBox->setFocus();
    });
    layout->addWidget(roll_bar_);
    auto* group = new QGroupBox("Swings to use", this);
    auto* g = new QHBoxLayout(group);
    opt_all_ = rz_windows::Option(group, g, "Trading Range", "optAll", true);
    opt_bull_ = rz_windows::Option(group, g, "Bull", "optBull");
    opt_bear_ = rz_windows::Option(group, g, "Bear", "optBear");
    layout->addWidget(group);
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel("Date of first pivot:", this), 0, 0);
    start_date_ = new QLabel(this);
    start_date_->setObjectName("lblStartPivotDate");
    dates->addWidget(start_date_, 0, 1);
    dates->addWidget(new QLabel(project_label, this), 1, 0);
    project_from_date_ = new QLabel(this);
    project_from_date_->setObjectName("lblProjectFromDate");
    dates->addWidget(project_from_date_, 1, 1);
    auto* discard_label = new QLabel("High-Low discard:", this);
    dates->addWidget(discard_label, 2, 0);
    discard_ = new TIntSpinBox(this);
    discard_->setObjectName("txtHighLowDiscard");
    discard_->setRange(0, 49);
    discard_->setSuffix("%");
    // Set before valueChanged is connected below, so building the window starts no redraw.
    discard_->setValue(10);
    discard_label->setBuddy(discard_);
    // The report follows a percent the user has given, never "1" on the way to "15".
    TakeNumberWhenGiven(discard_);
    dates->addWidget(discard_, 2, 1);
    layout->addLayout(dates);
    // This holder and the button row stay empty here. The derived constructors fill them, which
    // keeps the shared controls above and the buttons last in both windows.
    extra_ = new QWidget(this);
    layout->addWidget(extra_);
    buttons_ = new QWidget(this);
    new QHBoxLayout(buttons_);
    layout->addWidget(buttons_);
    // One click toggles two options, the old one off and the new one on. Acting on the "on" signal
    // alone rebuilds the report once.
    for (QRadioButton* o : {opt_all_, opt_bull_, opt_bear_})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ChoiceChanged();
        });
    connect(discard_, &QSpinBox::valueChanged, this, [this] { ChoiceChanged(); });
}

// A window destroyed while shown still has its listener registered. After a hide ListenerId is -1
// and there is nothing to remove.
TRhythmZoneWindow::~TRhythmZoneWindow() {
    // The chart pane may have gone first (both are children of the chart window).
    if (ListenerId >= 0 && box_alive_) box_alive_->Marker().RemoveListener(ListenerId);
}

void TRhythmZoneWindow::TakeChoicesAndHide() {
    // A discard that is no percent of the field is told and the window stays with it.
    if (!CheckNumberFields(this)) return;
    // The report outlives the window on its pane: hideEvent touches the lock and the listener, not
    // the analysis.
    ReadChoicesAndRedraw();
    hide();
}

void TRhythmZoneWindow::AddButton(QPushButton* button) { buttons_->layout()->addWidget(button); }

// Does nothing while showEvent resets the discard, nor while the window is hidden. Options changed
// in a hidden window are read at its next showing.
void TRhythmZoneWindow::ChoiceChanged() {
    if (!redrawing_blocked_ && isVisible()) ReadChoicesAndRedraw();
}

TSwingsManager* TRhythmZoneWindow::Manager() const { return ChartBox ? PaneSwingsManager(*ChartBox) : nullptr; }

int TRhythmZoneWindow::Discard() const { return discard_->value(); }

// The three options share a parent and so exclude each other. Trading Range is the fall-through,
// so a code comes back even with none checked.
int TRhythmZoneWindow::Selection() const {
    if (opt_bear_->isChecked()) return 5;
    if (opt_bull_->isChecked()) return 6;
    return 4;
}

// The indexes are found again first, since swings computed anew may have shifted them. PivotList
// stays null without a manager, so callers test it before counting.
void TRhythmZoneWindow::BuildPivotList() {
    FindNamedPivots();
    PivotList.reset();
    if (TSwingsManager* m = Manager()) PivotList = MakeRhythmZonePivots(Selection(), FirstIndex, ProjectFromIndex, *m);
}

// All the checks that raise ECreateError come before the first member is changed, so a refused
// bind leaves the window tied to the chart and pivots it had.
void TRhythmZoneWindow::Bind(TChartChildWindow& window) {
    TQvChartBox* box = window.ChartBox();
    TSwingsManager* m = box ? PaneSwingsManager(*box) : nullptr;
    if (!m || !m->HasReference()) throw ECreateError("Reference Pivots are not loaded");
    TPivotPoint r;
    m->GetFirstVisibleReferencePivot(r);
    // The -1 never reaches GetPivotBar: the test below stops at the missing bar first. Nearest is
    // not enough either, as the bars must be the same: a reference pivot on bar 120 with its
    // nearest primary pivot on bar 118 is refused.
    int first = r.Bar ? m->FindPrimaryPivotNearest(*r.Bar) : -1;
    if (!r.Bar || r.Type == 'N' || m->GetPivotBar(m->PrimaryDegree, first) != r.BarNumber())
        throw ECreateError("First Reference Pivot does not coincide with a Primary Pivot");
    const TChart* chart = box->GetChart();
    const int marker_bar = box->Marker().BarIndex();
    // Again only the nearest pivot, so its date is compared with that of the marker's bar before
    // it is accepted.
    const int from = m->FindPrimaryPivotNearest(chart->GetBar(marker_bar));
    TPivotPoint p;
    m->GetPrimaryPivot(from, p);
    if (p.Type == 'N' || p.Date() != chart->GetBar(marker_bar).Date)
        throw ECreateError("Markee is not positioned on a Primary Pivot");
    // Hidden first: a window bound to another chart stops following the old marker.
    hide();
    ChartWindow = &window;
    ChartBox = box;
    // Turns null when the box is destroyed, while ChartBox would keep the old address. Listener
    // removal tests this one for that reason.
    box_alive_ = box;
    FirstIndex = first;
    ProjectFromIndex = from;
    // NamePivot reaches the swings through ChartBox, so the pivots can be named only after it is
    // set.
    first_named_ = NamePivot(first);
    project_from_named_ = NamePivot(from);
    // New bars compute the swings again: the shown windows of this chart
    // window rebuild their reports from the pivots they name.
    box->SetBarsUpdatedStep(TBarsUpdatedStep::kRhythmZones, [owner = QPointer<TChartChildWindow>(&window)] {
        if (!owner) return;
        // The windows are looked up when the step runs instead of being captured. One step thus
        // reaches both the price and the time window and holds no pointer to a form.
        for (auto* form : owner->findChildren<TRhythmZoneWindow*>(QString(), Qt::FindDirectChildrenOnly))
            if (form->ChartWindow == owner) form->BarsUpdated();
    });
}

// The type stays 'N' when there is no manager, pivot or bar. FindNamedPivots leaves the index of
// such a name alone.
TRhythmZoneWindow::TNamedPivot TRhythmZoneWindow::NamePivot(int index) const {
    TNamedPivot named;
    TSwingsManager* m = Manager();
    if (!m) return named;
    TPivotPoint p;
    m->GetPrimaryPivot(index, p);
    if (p.Type == 'N' || !p.Bar) return named;
    named.date = p.Date();
    named.type = p.Type;
    return named;
}

void TRhythmZoneWindow::FindNamedPivots() {
    TSwingsManager* m = Manager();
    if (!m || !m->HasPrimary()) return;
    const auto find = [&](TNamedPivot& named, int& index) {
        if (named.type == 'N') return;
        const int found = rz_windows::NearestPivotOfKind(*m, named.date, named.type);
        // With no pivot of the kind left, both the index and the name stay, so a later computation
        // can still find the pivot.
        if (!found) return;
        index = found;
        // Takes the name of the pivot really found. If a high named on the 3rd is gone and the
        // nearest high is on the 5th, the next search starts from the 5th.
        named = NamePivot(found);
    };
    find(first_named_, FirstIndex);
    find(project_from_named_, ProjectFromIndex);
    ShowPivotDates();
}

void TRhythmZoneWindow::ShowPivotDates() {
    start_date_->setText(rz_windows::PivotDateText(Manager(), FirstIndex));
    project_from_date_->setText(rz_windows::PivotDateText(Manager(), ProjectFromIndex));
}

// A hidden window can skip this, since showEvent rebuilds the report anyway.
void TRhythmZoneWindow::BarsUpdated() {
    if (isVisible()) ReadChoicesAndRedraw();
}

void TRhythmZoneWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    lock_.Take();
    // The test on ListenerId keeps one window from registering twice.
    if (ChartBox && ListenerId < 0)
        ListenerId = ChartBox->Marker().AddListener([this](int bar) { MarkerMoved(bar); }, this);
    // Must precede the redraw: the price window notes here whether its column was visible, and the
    // redraw itself shows the column.
    Showing();
    ShowPivotDates();
    // Without the block, going from 15 back to 10 would redraw through ChoiceChanged and then once
    // more below.
    redrawing_blocked_ = true;
    discard_->setValue(10);
    redrawing_blocked_ = false;
    ReadChoicesAndRedraw();
}

void TRhythmZoneWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;  // minimized: the chart stays as the window left it
    // Released ahead of the marker call, so a failure there cannot leave the user confined to this
    // chart.
    lock_.Release();
    try {
        if (ListenerId >= 0 && box_alive_) box_alive_->Marker().RemoveListener(ListenerId);
    } catch (...) {
        // Hiding goes on whatever the chart says.
    }
    // Reached even after an exception; a value left at 0 or above would keep the next showing from
    // registering a listener.
    ListenerId = -1;
}

void TRhythmZoneWindow::MarkerMoved(int bar) {
    TSwingsManager* m = Manager();
    if (!m || !ChartBox || !ChartBox->GetChart()) return;
    const TBar& at = ChartBox->GetChart()->GetBar(bar);
    // The nearest pivot may lie on another bar, so the dates are compared below. With the marker
    // on bar 205 and the nearest pivot on bar 200, the projection stays where it was.
    const int index = m->FindPrimaryPivotNearest(at);
    TPivotPoint p;
    m->GetPrimaryPivot(index, p);
    // After the first pivot by date: its place in the list may be out of date.
    if (p.Type == 'N' || p.Date() != at.Date || p.Date() <= first_named_.date) return;
    ProjectFromIndex = index;
    // The new name is needed as well as the index: the redraw runs FindNamedPivots, which would
    // otherwise set the index back to the pivot named before.
    project_from_named_ = NamePivot(index);
    ShowPivotDates();
    ReadChoicesAndRedraw();
}

// ---- price ----

TfrmPriceRhythmZones::TfrmPriceRhythmZones(QWidget* parent)
    : TRhythmZoneWindow(parent, "Price Rhythm Zones", "Project from date:") {
    setObjectName("frmPriceRhythmZones");
    auto* row = new QHBoxLayout(extra_);
    // Each method has its own group box, so its two options exclude each other without touching
    // the other method or the swings.
    auto* alt = new QGroupBox("Alternate method", extra_);
    auto* a = new QVBoxLayout(alt);
    alt_range_ = rz_windows::Option(alt, a, "Price range", "optAltRange", true);
    alt_pct_ = rz_windows::Option(alt, a, " % Change", "optAltPct");
    auto* ret = new QGroupBox("Retracement method", extra_);
    auto* r = new QVBoxLayout(ret);
    ret_pct_ = rz_windows::Option(ret, r, "% Change", "optRetPct");
    ret_range_ = rz_windows::Option(ret, r, "Price range", "optRetRange", true);
    row->addWidget(alt);
    row->addWidget(ret);
    for (QRadioButton* o : {alt_range_, alt_pct_, ret_pct_, ret_range_})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ChoiceChanged();
        });
    QPushButton* close_prz = rz_windows::Button(this, "Close PRZ", "cmdClosePRZ");
    QPushButton* ok = rz_windows::Button(this, "Ok", "cmdOk");
    QPushButton* help = rz_windows::Button(this, "Help", "cmdHelp");
    AddButton(close_prz);
    AddButton(ok);
    AddButton(help);
    connect(ok, &QPushButton::clicked, this, [this] { TakeChoicesAndHide(); });
    // Ok leaves the column up, while this takes it away. It is hidden before ArrangePanes so that
    // the panes are arranged without it.
    connect(close_prz, &QPushButton::clicked, this, [this] {
        if (TQvPriceStudyBox* column = Column()) column->hide();
        if (ChartWindow) ChartWindow->ArrangePanes();
        close();
    });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(8050); });
}

// Looked up by object name at each call, not kept, so callers must handle null when there is no
// chart window or no such column.
TQvPriceStudyBox* TfrmPriceRhythmZones::Column() const {
    return ChartWindow ? ChartWindow->findChild<TQvPriceStudyBox*>("PRZColumn") : nullptr;
}

void TfrmPriceRhythmZones::SetChartWindow(TChartChildWindow& window) { Bind(window); }

void TfrmPriceRhythmZones::Showing() {
    TQvPriceStudyBox* column = Column();
    // Read before show(), after which the earlier state could no longer be told.
    PaneWasVisible = column && column->isVisible();
    if (column) column->show();
}

void TfrmPriceRhythmZones::ReadChoicesAndRedraw() {
    TQvPriceStudyBox* column = Column();
    if (!column || !ChartBox) return;
    // Dropped first, so the column is left empty when the pivots below do not suffice for a new
    // report.
    column->SetAnalysis(nullptr);
    const int selection = Selection();
    column->show();
    // A column already visible when the window was shown has its place, and the panes need no new
    // arrangement.
    if (!PaneWasVisible && ChartWindow) ChartWindow->ArrangePanes();
    BuildPivotList();
    // The project-from pivot must lie at least three places after the first: with first 4, 7
    // passes (4 < 5) and 6 does not (4 < 4). The alternate method goes to the report as 3 for %
    // change and 2 for price range.
    if (PivotList && PivotList->Count() >= 3 && FirstIndex < ProjectFromIndex - 2)
        column->SetAnalysis(std::make_unique<TPRZReport>(ChartBox->View(), column, FirstIndex, ProjectFromIndex,
                                                         Discard(), ret_pct_->isChecked(),
                                                         alt_pct_->isChecked() ? 3 : 2, selection));
    column->RepaintNow();
    column->update();
}

// ---- time ----

TfrmTimeRhythmZones::TfrmTimeRhythmZones(QWidget* parent)
    : TRhythmZoneWindow(parent, "Time Rhythm Zones", "Project from:") {
    setObjectName("frmTimeRhythmZones");
    QPushButton* ok = rz_windows::Button(this, "Ok", "cmdOk");
    QPushButton* cancel = rz_windows::Button(this, "Cancel TRZ", "cmdCancelTRZ");
    QPushButton* help = rz_windows::Button(this, "Help", "cmdHelp");
    QPushButton* details = rz_windows::Button(this, "Details...", "cmdDetails");
    for (QPushButton* b : {ok, cancel, help, details}) AddButton(b);
    connect(ok, &QPushButton::clicked, this, [this] { TakeChoicesAndHide(); });
    // Pane is cleared once closed, so ReadChoicesAndRedraw returns at once until SetChartWindow
    // supplies another pane.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (ChartWindow && Pane) ChartWindow->TimeStudies().ClosePane(Pane);
        Pane = nullptr;
        close();
    });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(8030); });
    connect(details, &QPushButton::clicked, this, [this] { ShowDetails(); });
}

void TfrmTimeRhythmZones::SetChartWindow(TChartChildWindow& window, TQvTimeStudyBox& pane) {
    // Bind may throw, and then Pane keeps its former value along with the rest of the binding.
    Bind(window);
    Pane = &pane;
}

void TfrmTimeRhythmZones::ReadChoicesAndRedraw() {
    if (!Pane || !ChartBox) return;
    Pane->SetAnalysis(nullptr);
    const int selection = Selection();
    BuildPivotList();
    // The same limits as for prices, three pivots and three places. Here the pane is shown and
    // arranged only when there is a report to put in it, while the price column is shown in either
    // case.
    if (PivotList && PivotList->Count() > 2 && FirstIndex < ProjectFromIndex - 2) {
        Pane->show();
        if (ChartWindow) ChartWindow->ArrangePanes();
        Pane->SetAnalysis(
            std::make_unique<TTRZReport>(ChartBox->View(), Pane, FirstIndex, ProjectFromIndex, Discard(), selection));
    }
    Pane->RepaintNow();
    Pane->update();
}

void TfrmTimeRhythmZones::ShowDetails() {
    // The cast gives null for an empty pane and for an analysis of another kind.
    auto* report = Pane ? dynamic_cast<TTRZReport*>(Pane->Analysis()) : nullptr;
    // A report restored from a workspace has no lists to show.
    if (!report || !report->Computed) return;
    TTimeRhythmZoneDetailForm form(this);
    form.SetReport(*report, ChartBox && ChartBox->GetState().IsCalendarDays());
    form.exec();
}

// ---- the chart window's slots ----

namespace rz_windows {

// Reuses the chart window's direct child of this type, so choices such as the swings last from one
// opening to the next. A new window gets the chart window as its Qt parent, which deletes it.
template <class TWindow>
TWindow& WindowOf(TChartChildWindow& w) {
    if (auto* existing = w.findChild<TWindow*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new TWindow(&w);
}

}  // namespace rz_windows

void InstallRhythmZoneWindows() {
    TChartWindowServices& s = ChartWindowServices();
    s.PriceRhythmZones.Fill([](TChartChildWindow& w) {
        auto& form = rz_windows::WindowOf<TfrmPriceRhythmZones>(w);
        // Bound before it is shown; an ECreateError leaves this slot before ShowToolWindow is
        // reached.
        form.SetChartWindow(w);
        ShowToolWindow(&form);
    });
    s.TimeRhythmZones.Fill([](TChartChildWindow& w, TQvTimeStudyBox& pane) {
        auto& form = rz_windows::WindowOf<TfrmTimeRhythmZones>(w);
        form.SetChartWindow(w, pane);
        ShowToolWindow(&form);
    });
    // Goes through all widgets of the application, so the windows of every chart window are
    // hidden. The flag is not used.
    s.HideRhythmZoneWindows = [](bool) {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* form = qobject_cast<TRhythmZoneWindow*>(widget)) form->hide();
    };
    s.PriceRhythmZoneDetail.Fill([](TChartChildWindow& w) {
        auto* column = w.findChild<TQvPriceStudyBox*>("PRZColumn");
        auto* report = column ? dynamic_cast<TPRZReport*>(column->Analysis()) : nullptr;
        // Without the column, or with no price report on it, no detail window opens.
        if (!report) return;
        TfrmZoneDetail form(&w);
        form.ShowReport(*report);
        form.exec();
    });
}

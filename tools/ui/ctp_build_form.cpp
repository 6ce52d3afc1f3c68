// ctp_build_form.cpp — see ctp_build_form.h.
#include "tools/ui/ctp_build_form.h"

#include "chart/line_set.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/prompt.h"
#include "core/ui/help.h"
#include "shell/base/main_tool_host.h"
#include "shell/base/startup_forms.h"
#include "tools/add_to_report.h"
#include "tools/fib_time_tools.h"
#include "tools/primary_pivots.h"
#include "tools/report_rows.h"
#include "tools/report_sets.h"
#include "tools/ui/edit_sets_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/run_report_form.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Drives the tool window where the user picks time spans and pivots for a custom time report and
// sees them on the chart. Open binds it to the active chart box and gives that box two line sets,
// one for the preview and one for the lines of the time tools. Button clicks rebuild the preview
// from the button states, while a tool that has its bars comes back through ProjectionSet and
// OfferToolResult. DoneClick hands the choices to the report window, and closeEvent frees both
// sets. The pointer kept here turns null by itself when the window is destroyed.
QPointer<TfrmCTPbuild> g_ctp_builder;

constexpr const char* kCtpToolCaptions[4] = {"Time2", "Time3", "CD Counts", "TD Counts"};
// The set kind (and kind code) of each tool button, by tag 2..5.
constexpr int kCtpToolKinds[4] = {6, 7, 8, 9};
constexpr int kCtpHelpTopic = 8040;

// The caption doubles as the object name, so callers whose captions repeat, like the numbered
// pivot rows, must set a distinct name afterwards.
QToolButton* CtpToggle(const QString& caption, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setCheckable(true);
    b->setObjectName(caption);
    b->setMinimumWidth(26);
    return b;
}

}  // namespace

TfrmCTPbuild* CtpBuilderWindow() { return g_ctp_builder.data(); }

TfrmCTPbuild::TfrmCTPbuild(TfrmRunReport& report, QWidget* parent) : QWidget(parent, Qt::Tool), report_(report) {
    setObjectName("frmCTPbuild");
    setWindowTitle("Cust Time Proj.");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(3);

    auto* spans = new QGridLayout;
    for (int i = 0; i < kCtpSpanCount; ++i) {
        QToolButton* b = CtpToggle(CtpSpans()[static_cast<size_t>(i)].Caption, this);
        spans_[static_cast<size_t>(i)] = b;
        // Five buttons to a row: index 7 lands in row 1, column 2.
        spans->addWidget(b, i / 5, i % 5);
        // The clicked signal comes from a press by the user, not from setChecked, so SetFirstGroup
        // and ReleaseTools can change buttons without re-entering the handlers.
        connect(b, &QToolButton::clicked, this, &TfrmCTPbuild::FirstGroupClicked);
    }
    outer->addLayout(spans);
    const struct {
        const char* label;
        std::array<QToolButton*, kCtpPivotButtons>* buttons;
    } pivot_rows[] = {{"CD:", &cd_}, {"TD:", &td_}};
    for (const auto& row : pivot_rows) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(row.label, this));
        for (int n = 1; n <= kCtpPivotButtons; ++n) {
            QToolButton* b = CtpToggle(QString::number(n), this);
            b->setObjectName(QString(row.label).remove(':') + QString::number(n));
            (*row.buttons)[static_cast<size_t>(n - 1)] = b;
            h->addWidget(b);
            connect(b, &QToolButton::clicked, this, &TfrmCTPbuild::FirstGroupClicked);
        }
        h->addStretch(1);
        outer->addLayout(h);
    }

    auto* tools = new QGridLayout;
    for (int t = 0; t < 4; ++t) {
        QToolButton* b = CtpToggle(kCtpToolCaptions[t], this);
        // The tag is the index plus 2, so "CD Counts" at index 2 gets 4. The event filter reads it
        // back to learn which button was right-clicked.
        b->setProperty("tag", t + 2);
        b->installEventFilter(this);
        tools_[static_cast<size_t>(t)] = b;
        tools->addWidget(b, t / 2, t % 2);
        connect(b, &QToolButton::clicked, this, [this, t] { ToolClicked(t + 2); });
    }
    outer->addLayout(tools);

    auto* plain = new QGridLayout;
    all_ = new QPushButton("All", this);
    none_ = new QPushButton("None", this);
    sets_ = new QPushButton("Sets", this);
    clear_ = new QPushButton("Clear", this);
    clear_->setToolTip("Start over");
    done_ = new QPushButton("Done", this);
    done_->setToolTip("Close and build report");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setToolTip("Close without building report");
    help_ = new QPushButton("Help", this);
    hot_ = CtpToggle("Hot pivots", this);
    hot_->setObjectName("HotPivotsButton");
    const std::array<QWidget*, 8> cells{all_, none_, sets_, clear_, done_, cancel_, help_, hot_};
    // Two columns filled row by row: index 5, "Cancel", goes to row 2, column 1.
    for (size_t i = 0; i < cells.size(); ++i) plain->addWidget(cells[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    outer->addLayout(plain);

    connect(all_, &QPushButton::clicked, this, [this] {
        // Setting the buttons from code sends no click, so the click handler is called by hand to
        // release the tools and redraw.
        SetFirstGroup(true);
        FirstGroupClicked();
    });
    connect(none_, &QPushButton::clicked, this, [this] {
        SetFirstGroup(false);
        RedrawPreview();
    });
    connect(sets_, &QPushButton::clicked, this, [this] { EditReportSets(this, GetLastSetKind()); });
    connect(clear_, &QPushButton::clicked, this, &TfrmCTPbuild::ClearClick);
    connect(done_, &QPushButton::clicked, this, &TfrmCTPbuild::DoneClick);
    // Closing goes through closeEvent, so the sets are freed just as after "Done", but no report
    // is built.
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(help_, &QPushButton::clicked, this, [] { ShowHelp(kCtpHelpTopic); });
    connect(hot_, &QToolButton::clicked, this, &TfrmCTPbuild::HotPivotsClick);

    roll_bar_ = new TQVRollBar(this);
    roll_bar_->SetCaption("Cust Time Proj.");
    g_ctp_builder = this;
}

// The chart boxes go with the main window that owns this one: nothing to free here.
TfrmCTPbuild::~TfrmCTPbuild() = default;

TQvChartBox* TfrmCTPbuild::Box() const { return box_.data(); }

TCtpChoices TfrmCTPbuild::Choices() const {
    TCtpChoices c;
    for (size_t i = 0; i < spans_.size(); ++i) c.Spans[i] = spans_[i]->isChecked();
    // The enabled test matters after "All" on a chart that is not daily: the CD buttons are then
    // checked though disabled, and would otherwise count as chosen.
    for (size_t i = 0; i < cd_.size(); ++i) c.Cd[i] = cd_[i]->isEnabled() && cd_[i]->isChecked();
    for (size_t i = 0; i < td_.size(); ++i) c.Td[i] = td_[i]->isChecked();
    return c;
}

// May be called while the window is already open, so it resets the buttons, the custom time values
// and the sets instead of relying on a close in between.
void TfrmCTPbuild::Open() {
    TChartChildWindow* window = report_.Host().ActiveChartWindow();
    TQvChartBox* box = window ? window->ChartBox() : nullptr;
    // The old box must give up its sets before box_ is replaced, because FreeSets reaches them
    // through box_. On the same box they are simply replaced further down.
    if (open_ && box_ && box_ != box) FreeSets();
    if (QWidget* main = report_.Host().MainWindow()) {
        const int top = MainToolHost() ? MainToolHost()->ClientOrigin().y() : main->geometry().top();
        move(main->frameGeometry().left() + 10, top + 23);
    }
    // Rolled up to make room while choosing; closeEvent rolls it down again.
    report_.SetRolledUp(true);
    SetFirstGroup(false);
    ReleaseTools();
    report_.ClearCustomTimeValues();
    box_ = box;
    stray_.reset();
    // Without a box or a chart this is false, and the CD pivots and the "CD Counts" tool (tag 4)
    // are disabled as on an intraday or weekly chart.
    const bool daily = box && box->GetChart() && box->GetChart()->GetIntervalCode() == 'D';
    for (QToolButton* b : cd_) b->setEnabled(daily);
    ToolButton(4)->setEnabled(daily);
    hot_->setChecked(box && box->IsHotPivotsOn());
    if (box) {
        box->SetFurtherSet(TQvChartBox::TFurtherSet::kPreview, std::make_unique<TLineSet>(box->View()));
        box->SetFurtherSet(TQvChartBox::TFurtherSet::kCustomProjection, std::make_unique<TLineSet>(box->View()));
        box->Invalidate();
    }
    // Tells closeEvent that there is something to undo.
    open_ = true;
    show();
    raise();
}

// Changes the buttons without redrawing; the callers see to the preview themselves.
void TfrmCTPbuild::SetFirstGroup(bool down) {
    for (QToolButton* b : spans_) b->setChecked(down);
    for (auto* group : {&cd_, &td_})
        for (QToolButton* b : *group) b->setChecked(down);
}

// Lifts the buttons and no more: a tool already running in the line tool slot goes on.
void TfrmCTPbuild::ReleaseTools() {
    for (QToolButton* b : tools_) b->setChecked(false);
}

void TfrmCTPbuild::FirstGroupClicked() {
    ReleaseTools();
    RedrawPreview();
}

// Builds a whole new set from the button states instead of editing the old one, so the lines of a
// released button vanish without being looked for.
void TfrmCTPbuild::RedrawPreview() {
    TQvChartBox* box = box_.data();
    if (!box) return;
    auto set = std::make_unique<TLineSet>(box->View());
    // With no bar past index 0 the set stays empty, but it still replaces the old preview below.
    if (TChart* chart = box->GetChart(); chart && chart->LastBarIndex() > 0) {
        const TReportChart report_chart = TReportChart::FromChart(*chart, box->GetState().IsCalendarDays(),
                                                                  TPrimaryPivots(box->PaneSwings()));
        const auto lines = CtpPreviewLines(report_chart, box->MarkerBarNumber(), Choices(), [chart](int bar) {
            const TBar& b = chart->GetBar(bar);
            return TBarHighLow{b.High, b.Low};
        });
        for (const TCtpPreviewLine& l : lines) {
            const TChartPoint p1{l.Date1, l.Price1, 0, 0};
            const TChartPoint p2{l.Date2, l.Price2, 0, 0};
            std::unique_ptr<TTrend> line;
            // A marked line becomes a TTime. Both kinds are held through the TTrend base, so the
            // common fields are set once for either.
            if (l.Mark) line = std::make_unique<TTime>(box->View(), p1);
            else line = std::make_unique<TTrend>(box->View(), p1);
            line->Point1 = p1;
            line->Point2 = p2;
            line->Color = l.Color;
            line->Width = l.Width;
            line->Extension = l.Extension;
            set->Add(std::move(line));
        }
    }
    box->SetFurtherSet(TQvChartBox::TFurtherSet::kPreview, std::move(set));
    box->Invalidate();
}

bool TfrmCTPbuild::eventFilter(QObject* watched, QEvent* event) {
    // A right press on a tool button edits the sets of its kind.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // An object without the property gives 0, which is outside 2 to 5 and falls through to the
        // base class.
        const int tag = watched->property("tag").toInt();
        if (tag >= 2 && tag <= 5) {
            // Tag 5 reads entry 3 of the table, kind 9.
            EditReportSets(this, static_cast<TSetKind>(kCtpToolKinds[tag - 2]));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCTPbuild::ToolClicked(int tag) {
    // Sets the four buttons by comparison, so a second click on a pressed tool leaves it down and
    // starts the tool afresh.
    for (QToolButton* b : tools_) b->setChecked(b == ToolButton(tag));
    TQvChartBox* box = box_.data();
    if (!box) return;
    // The tool receives this window as its builder; that is how it later reaches ProjectionSet and
    // OfferToolResult. The tag is captured by value because the maker is handed on to the tool
    // slot.
    TLineToolMaker maker = [this, tag](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
        switch (tag) {
        case 2: return std::make_unique<TTime2ForCustomPriceReportTool>(view, services, *this);
        case 3: return std::make_unique<TTime3ForCustomPriceReportTool>(view, services, *this);
        // The last argument is the set kind, 8 here and 9 for the TD tool, matching kCtpToolKinds
        // for tags 4 and 5.
        case 4: return std::make_unique<TTimeLineForCustomPriceReportTool>(view, services, *this, 8);
        default: return std::make_unique<TTimeLineForCustomPriceReportTool>(view, services, *this, 9);
        }
    };
    // The builder stays on screen: it is not one of the floating tool windows.
    LineToolSlot().StartTool(maker, box, TToolStart{kReleaseNone, false, true});
}

// Looks for the view first in the box the window was opened on, then in the box of the running
// tool. If neither shows it, a new stray set takes the place of the previous one, so a reference
// to an earlier stray set must not be kept.
TLineSet& TfrmCTPbuild::ProjectionSet(TChartView& view) {
    TQvChartBox* box = nullptr;
    if (box_ && &box_->View() == &view) box = box_.data();
    else if (TQvChartBox* tool_box = LineToolSlot().ToolBox(); tool_box && &tool_box->View() == &view) box = tool_box;
    if (!box) {
        stray_ = std::make_unique<TLineSet>(view);
        return *stray_;
    }
    // A tool box other than box_ was not prepared by Open, so its set is made on first need.
    if (!box->FurtherSet(TQvChartBox::TFurtherSet::kCustomProjection))
        box->SetFurtherSet(TQvChartBox::TFurtherSet::kCustomProjection, std::make_unique<TLineSet>(view));
    return *box->FurtherSet(TQvChartBox::TFurtherSet::kCustomProjection);
}

TLineSet* TfrmCTPbuild::CustomSet() const {
    return box_ ? box_->FurtherSet(TQvChartBox::TFurtherSet::kCustomProjection) : nullptr;
}

// On Yes the lines stay on the chart and the bars go to the report; on any other answer the lines
// are taken out of the set that holds them.
void TfrmCTPbuild::OfferToolResult(int first_bar, int second_bar, int kind, TLine& set, int origin_bar) {
    ReleaseTools();
    if (CurrentPrompt().AskButtons(kAddToReportQuestion, kAddToReportButtons) == kMrYes) {
        report_.AddCustomTimeValues(first_bar, second_bar, kind, origin_bar);
        return;
    }
    // The lines may be in the box's set or in the stray one, and either can be null. The loop
    // stops after the removal, so the line is not used again.
    for (TLineSet* owner : {CustomSet(), stray_.get()}) {
        if (owner && owner->FindOwner(&set)) {
            owner->Remove(&set);
            break;
        }
    }
    if (box_) box_->Invalidate();
}

// The buttons, the report's custom values and the custom lines are emptied together, so none of
// them outlasts the others; the final redraw also repaints the chart.
void TfrmCTPbuild::ClearClick() {
    SetFirstGroup(false);
    ReleaseTools();
    report_.ClearCustomTimeValues();
    if (TLineSet* custom = CustomSet()) custom->Clear();
    RedrawPreview();
}

// The choices must be in the request before the report is built. Closing comes last, since it
// releases the chart box.
void TfrmCTPbuild::DoneClick() {
    ApplyCtpFlags(Choices(), report_.Request());
    report_.BuildReport();
    close();
}

void TfrmCTPbuild::HotPivotsClick() {
    if (IMainToolHost* main = MainToolHost()) main->RunControlCommand("cmdHotPivots");
    // The click has already flipped the button, so its state is set again from the chart box after
    // the command. Without a box it ends up released.
    hot_->setChecked(box_ && box_->IsHotPivotsOn());
}

// Cancelling must come before the sets go. The casts pick out this window's three tool classes, so
// a different tool in the slot keeps running.
void TfrmCTPbuild::FreeSets() {
    // A custom tool still waiting for its clicks would hand its lines to sets that are gone.
    if (TLineTool* tool = LineToolSlot().CurrentTool();
        tool && (dynamic_cast<TTimeLineForCustomPriceReportTool*>(tool) ||
                 dynamic_cast<TTime2ForCustomPriceReportTool*>(tool) ||
                 dynamic_cast<TTime3ForCustomPriceReportTool*>(tool)))
        LineToolSlot().CancelCurrentTool();
    // A chart box destroyed in the meantime reads as null here and is skipped.
    if (TQvChartBox* box = box_.data()) {
        box->SetFurtherSet(TQvChartBox::TFurtherSet::kPreview, nullptr);
        box->SetFurtherSet(TQvChartBox::TFurtherSet::kCustomProjection, nullptr);
        box->Invalidate();
    }
    box_ = nullptr;
    stray_.reset();
}

void TfrmCTPbuild::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A close that does not follow Open has nothing to undo; without this test it would roll the
    // report window down for no reason.
    if (!open_) return;
    open_ = false;
    FreeSets();
    report_.update();
    report_.SetRolledUp(false);
}

void InstallCtpBuilderWindow() {
    AddStartupFormMaker([](IStartupHost& host) {
        // Runs when the start-up forms are made and needs the report window by then, otherwise no
        // builder comes into being. The main window is the parent and deletes the builder.
        if (TfrmRunReport* report = RunReportWindow()) new TfrmCTPbuild(*report, host.MainWindow());
    });
    // The builder is looked up at the time of the call, so this can be filled before the window
    // exists; without one the call does nothing.
    CustomTimeBuilderWindow().Fill([] {
        if (TfrmCTPbuild* builder = CtpBuilderWindow()) builder->Open();
    });
}

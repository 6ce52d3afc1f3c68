/*
 * Runs the small floating window that starts wave and Fib price tools and supplies their colours
 * and options. It has two modes, end of wave and custom price, told apart by custom_, which
 * ApplyLayout sets; only in custom price mode does ReportGrid hand out the grid that collects
 * projections. Both ways of opening it store the shell host first, because loading the settings
 * already asks that host for the active chart. Tools are started through the shared line tool
 * slot. Closing asks about unsaved rows, closes the grid, saves the settings and only then leaves
 * custom price mode.
 */
#include "tools/ui/fib_price_form.h"

#include "chart/ui/chart_box.h"
#include "shell/base/command_entries.h"
#include "shell/base/main_tool_host.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_host.h"
#include "chart/line_set.h"
#include "chart/ui/chart_child_window.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "shell/base/main_chart_services.h"
#include "shell/base/startup_forms.h"
#include "tools/fib_price_settings.h"
#include "tools/fib_price_tools.h"
#include "tools/ui/cpp_grid_form.h"
#include "tools/ui/price_histogram.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/tool_option_form.h"
#include "tools/line_tool_factory.h"
#include "tools/ui/color_button.h"
#include "tools/ui/end_of_wave_forms.h"
#include "tools/ui/line_tool_slot.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The one window of the run. The QPointer turns null by itself when the widget is destroyed, so
// callers test it and MakeFibPriceWindow can make a new one.
QPointer<TfrmFibPrice>& Window() {
    static QPointer<TfrmFibPrice> window;
    return window;
}

constexpr int kEndOfWaveHeight = 202;
constexpr int kCustomPriceHeight = 288;
constexpr double kDefaultCppBinSize = 0.25;

// Starts with the widget itself and climbs through its parents; a null widget or one outside a
// chart window gives null.
TChartChildWindow* ChartWindowOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<TChartChildWindow*>(w)) return window;
    return nullptr;
}

}  // namespace

TfrmFibPrice::TfrmFibPrice(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("frmFibPrice");
    setWindowTitle("Fib Price");
    roll_bar_ = new TQVRollBar(this);
    roll_bar_->setObjectName("FibPriceRollBar");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(3);

    auto* colours = new QGridLayout;
    const struct {
        const char* label;
        const char* name;
        // Each row holds the address of a member pointer, so the loop below can create the button
        // and store it in the right member.
        TWin95ColorButton** button;
    } colour_rows[] = {{"Ret:", "RetColorButton", &ret_}, {"App:", "AppColorButton", &app_},
                       {"Exp:", "ExpColorButton", &exp_}};
    int row = 0;
    for (const auto& c : colour_rows) {
        colours->addWidget(new QLabel(c.label, this), row, 0);
        *c.button = new TWin95ColorButton(this);
        (*c.button)->setObjectName(c.name);
        (*c.button)->setFixedSize(40, 20);
        colours->addWidget(*c.button, row++, 1);
    }
    outer->addLayout(colours);

    auto* basis = new QHBoxLayout;
    hilo_ = new QRadioButton("H-L", this);
    hilo_->setObjectName("HLRadioButton");
    // The price basis starts at H-L. Neither LoadSettings nor SaveSettings touches it, so a choice
    // of Closes lasts only as long as this window object.
    hilo_->setChecked(true);
    closes_ = new QRadioButton("Closes", this);
    closes_->setObjectName("ClosesRadioButton");
    basis->addWidget(hilo_);
    basis->addWidget(closes_);
    outer->addLayout(basis);
    labels_ = new QCheckBox("Labels on", this);
    labels_->setObjectName("LabelsOnCheckBox");
    show_all_ = new QCheckBox("Show all proj.", this);
    show_all_->setObjectName("ShowAllCheckBox");
    reference_ = new QCheckBox("Show reference lines", this);
    reference_->setObjectName("ReferenceLinesCheckBox");
    for (QCheckBox* box : {labels_, show_all_, reference_}) outer->addWidget(box);

    auto* waves = new QGridLayout;
    waves->setSpacing(1);
    // The buttons take the same index as WaveTools(). WaveButton and eventFilter rely on this to
    // get from a button to its wave and back.
    for (size_t i = 0; i < std::size(waves_); ++i) {
        const TWaveTool& tool = WaveTools()[i];
        auto* b = new QToolButton(this);
        b->setText(tool.Name);
        b->setObjectName(QString("%1Button").arg(tool.Name));
        if (tool.Wave == 7) b->setToolTip("Gartley");
        b->setFixedWidth(30);
        const int wave = tool.Wave;
        connect(b, &QToolButton::clicked, this, [this, wave] { StartWaveTool(wave); });
        // Lets eventFilter see right clicks, which open the wave's ratio dialog instead of
        // starting the tool.
        b->installEventFilter(this);
        waves->addWidget(b, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
        waves_[i] = b;
    }
    outer->addLayout(waves);

    hot_pivots_ = new QToolButton(this);
    hot_pivots_->setText("Hot pivots");
    hot_pivots_->setObjectName("HotPivotsButton");
    hot_pivots_->setCheckable(true);
    connect(hot_pivots_, &QToolButton::clicked, this, [this] {
        // The main window's command flips the mode; its button tells this one.
        if (IMainToolHost* main = MainToolHost()) main->RunControlCommand("cmdHotPivots");
        else if (TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr) box->HotPivots = !box->HotPivots;
        // The click has already flipped this checkable button, so its state is read back from the
        // chart, which may not have followed.
        if (TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr) SetHotPivotsDown(box->IsHotPivotsOn());
        ReleaseToolButtons();
    });
    outer->addWidget(hot_pivots_);

    auto* bins = new QHBoxLayout;
    bin_label_ = new QLabel("Bar width", this);
    bin_size_ = new TRealSpinBox(this);
    bin_size_->setObjectName("BinSizeEdit");
    bin_size_->setDecimals(3);
    bin_size_->setRange(0.001, 9.999);
    bin_size_->setSingleStep(0.1);
    bin_size_->setValue(kDefaultCppBinSize);
    bin_label_->setBuddy(bin_size_);
    // The grid takes a bin size the user has given, never "1" on the way to "12".
    TakeNumberWhenGiven(bin_size_);
    bins->addWidget(bin_label_);
    bins->addWidget(bin_size_);
    outer->addLayout(bins);
    // Connected after the default value was set, so building the window sends no bin size to a
    // grid.
    connect(bin_size_, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        if (!custom_) return;
        if (TCPPGridForm* grid = ReportGrid()) grid->SetBinSize(size);
    });
    auto* cpp_buttons = new QGridLayout;
    detail_ = new QPushButton("Detail table...", this);
    detail_->setObjectName("DetailTableButton");
    detail_->setToolTip("Show Detail table");
    save_ = new QPushButton("Save...", this);
    save_->setObjectName("SaveButton");
    clear_ = new QPushButton("Clear", this);
    clear_->setObjectName("ClearButton");
    clear_->setToolTip("Start over");
    cpp_buttons->addWidget(detail_, 0, 0, 1, 2);
    cpp_buttons->addWidget(save_, 1, 0);
    cpp_buttons->addWidget(clear_, 1, 1);
    outer->addLayout(cpp_buttons);
    connect(detail_, &QPushButton::clicked, this, [this] {
        if (TCPPGridForm* grid = ReportGrid()) {
            grid->show();
            grid->raise();
        }
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        if (TCPPGridForm* grid = ReportGrid()) grid->SaveWithName();
    });
    // Both places are emptied: the projection lines drawn on the chart and the rows in the grid.
    connect(clear_, &QPushButton::clicked, this, [this] {
        EmptyCustomPriceLines();
        if (TCPPGridForm* grid = ReportGrid()) grid->Clear();
    });

    outer->addStretch(1);
    auto* footer = new QHBoxLayout;
    close_ = new QPushButton("Close", this);
    close_->setObjectName("CloseButton");
    help_ = new QPushButton("Help", this);
    help_->setObjectName("HelpButton");
    footer->addWidget(close_);
    footer->addWidget(help_);
    outer->addLayout(footer);
    outer->addSpacing(10);
    connect(close_, &QPushButton::clicked, this, &TfrmFibPrice::CloseClick);
    connect(help_, &QPushButton::clicked, this, [this] { ShowToolDialogHelp(help_context_); });
    // Must come after all controls exist, since it shows, hides and captions them.
    ApplyLayout(false);
}

// Switches more than the looks: custom_ also decides whether ReportGrid returns a grid, and with
// it whether tools run in report mode and whether closing asks about unsaved rows. The width is
// left as it is.
void TfrmFibPrice::ApplyLayout(bool custom) {
    custom_ = custom;
    help_context_ = custom ? 8060 : 5110;
    roll_bar_->SetCaption(custom ? "Cust Price Proj." : "EOW");
    labels_->setVisible(!custom);
    for (QWidget* w : std::initializer_list<QWidget*>{bin_size_, bin_label_, detail_, clear_, save_})
        w->setVisible(custom);
    resize(width(), custom ? kCustomPriceHeight : kEndOfWaveHeight);
}

void TfrmFibPrice::ShowEndOfWaveMode(IShellHost& host) {
    host_ = &host;
    ApplyLayout(false);
    LoadSettings();
    if (IMainToolHost* main = MainToolHost())
        move(main->ClientOrigin());
    else if (QWidget* owner = parentWidget())
        move(owner->mapToGlobal(QPoint(0, 0)));
    ShowTakingKeyboard(this);
}

// Begins an empty projection. The shared set-up may put the bin size of a loaded projection into
// the field, so the stored size is read and set after it.
void TfrmFibPrice::StartCustomPriceProjection(IShellHost& host) {
    ShowCustomPriceMode(host);
    const double size = ReadDeskFloat("CPP", "BinSize", kDefaultCppBinSize);
    {
        // The field's own signal would rebuild the old rows once more.
        const QSignalBlocker quiet(bin_size_);
        bin_size_->setValue(size);
    }
    if (TCPPGridForm* grid = ReportGrid()) {
        // Takes the size from the field and not from the stored number, because the field clamps
        // it: a stored 12 reaches the grid as 9.999.
        grid->SetBinSize(bin_size_->value());
        grid->Clear();
    }
    EmptyCustomPriceLines();
}

void TfrmFibPrice::ShowCustomPriceMode(IShellHost& host) {
    host_ = &host;
    ApplyLayout(true);
    LoadSettings();
    TQvChartBox* box = host.ActiveChartBox();
    SetHotPivotsDown(box && box->IsHotPivotsOn());
    // The main window shows the column when its services are there; otherwise the chart window
    // around the active box shows its own column and lays out its panes again.
    if (IMainChartServices* main = MainChartServices()) {
        main->ShowCppColumn();
    } else if (TChartChildWindow* window = ChartWindowOf(box)) {
        window->CPPStudyColumn()->show();
        window->ArrangePanes();
    }
    // A loaded projection shows its bin size.
    if (TCPPGridForm* grid = ReportGrid(); grid && grid->BinSize() > 0 && grid->BinSize() < 10) {
        // Blocked because the size comes from the grid, and the field's signal would only send it
        // back there.
        const QSignalBlocker quiet(bin_size_);
        bin_size_->setValue(grid->BinSize());
    }
    EmptyCustomPriceLines();
}

void TfrmFibPrice::LoadSettings() {
    const TFibPriceSettings s = TFibPriceSettings::Load();
    ret_->SetColor(s.RetColor);
    app_->SetColor(s.AppColor);
    exp_->SetColor(s.ExpColor);
    labels_->setChecked(s.LabelsOn);
    show_all_->setChecked(s.ShowAllProjections);
    reference_->setChecked(s.ShowReferenceLines);
    ReleaseToolButtons();
    TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr;
    // The button is offered only for a chart that has primary swings; with no active chart it is
    // hidden.
    hot_pivots_->setVisible(box && box->HasPrimarySwings());
    if (box) SetHotPivotsDown(box->IsHotPivotsOn());
    FollowMainHotPivots();
}

// Called with every loading of the settings, since the main window's button may not exist at the
// first one. The flag is set only once the button is found, so later calls try again until then
// and never connect twice.
void TfrmFibPrice::FollowMainHotPivots() {
    if (following_main_hot_pivots_) return;
    IMainToolHost* main = MainToolHost();
    QToolButton* button = main ? main->ToolButton("cmdHotPivots") : nullptr;
    if (!button) return;
    following_main_hot_pivots_ = true;
    connect(button, &QToolButton::toggled, this, [this](bool down) { SetHotPivotsDown(down); });
}

// Only mirrors a state decided elsewhere, so the button's signals are held back while it changes.
void TfrmFibPrice::SetHotPivotsDown(bool down) {
    const QSignalBlocker quiet(hot_pivots_);
    hot_pivots_->setChecked(down);
}

// Null in end-of-wave mode even when a grid is active, so callers need no mode check of their own.
TCPPGridForm* TfrmFibPrice::ReportGrid() const { return custom_ ? ActiveCppGridForm() : nullptr; }

// Puts a fresh empty line set in place of the old one and repaints. Without an active chart there
// is nothing to do.
void TfrmFibPrice::EmptyCustomPriceLines() {
    TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr;
    if (!box) return;
    box->SetFurtherSet(TQvChartBox::TFurtherSet::kCustomPriceLines, std::make_unique<TLineSet>(box->View()));
    box->Invalidate();
}

void TfrmFibPrice::CloseClick() {
    close();
    // Still visible means closeEvent was refused by a Cancel, so the running tool and its buttons
    // are left alone.
    if (isVisible()) return;
    ReleaseToolButtons();
    LineToolSlot().ArrowClick();
}

// Settles what closing means without closing anything: OK when there is nothing to ask, otherwise
// the user's Yes, No or Cancel. CloseAsAnswered acts on the result, so a caller may ask now and
// close later.
int TfrmFibPrice::AskToClose() {
    if (!custom_) return kMrOk;
    // Closing always leaves: a bin size the field refuses is dropped, and
    // the one written last stays.
    if (NumberFieldProblem(bin_size_).isEmpty()) {
        // Takes over text still being typed. This may change the value and pass it on to the grid,
        // so it comes before the grid is asked whether it has changed.
        bin_size_->interpretText();
        WriteDeskFloat("CPP", "BinSize", bin_size_->value());
    }
    TCPPGridForm* grid = ReportGrid();
    if (!grid || !grid->Changed()) return kMrOk;
    const int answer = ShowMessageDialog(kCppChangedQuestion, TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo | kBtnCancel);
    // A Yes whose saving does not succeed counts as Cancel, so the rows stay open and are not
    // lost.
    if (answer == kMrYes && !grid->SaveWithName()) return kMrCancel;
    return answer;
}

void TfrmFibPrice::CloseAsAnswered(int answer) {
    if (!custom_) return;
    TCPPGridForm* grid = ReportGrid();
    if (!grid) return;
    // Unsaved rows do not belong to any saved projection: the workspace must
    // not point the column at the old one.
    if (answer == kMrNo)
        if (TPriceHistogram* h = grid->Histogram()) h->SetHistogramNumber(-1);
    // Reached for OK, Yes and No alike; closeEvent has already turned back on Cancel.
    grid->close();
}

void TfrmFibPrice::SaveSettings() const {
    TFibPriceSettings s;
    s.RetColor = ret_->Color();
    s.AppColor = app_->Color();
    s.ExpColor = exp_->Color();
    s.LabelsOn = labels_->isChecked();
    s.ShowAllProjections = show_all_->isChecked();
    s.ShowReferenceLines = reference_->isChecked();
    s.Save();
}

// Gathers the options a wave tool works with from the controls as they stand, including choices
// not yet saved. HideReached is the opposite of the "Show all proj." box, and report mode is on
// exactly when there is a grid.
TWaveToolOptions TfrmFibPrice::WaveOptions() const {
    TWaveToolOptions options;
    options.AppColor = app_->Color();
    options.RetColor = ret_->Color();
    options.HideReached = !show_all_->isChecked();
    options.LabelsOn = labels_->isChecked();
    options.UseCloses = closes_->isChecked();
    options.Grid = ReportGrid();
    options.ReportMode = options.Grid != nullptr;
    return options;
}

QToolButton* TfrmFibPrice::WaveButton(int wave) const {
    for (size_t i = 0; i < std::size(waves_); ++i)
        if (WaveTools()[i].Wave == wave) return waves_[i];
    return nullptr;
}

void TfrmFibPrice::ReleaseToolButtons() {
    for (QToolButton* b : waves_) b->setDown(false);
}

void TfrmFibPrice::closeEvent(QCloseEvent* e) {
    // Its Close button, its close box and the window manager's close all
    // come here, and all ask the same before the window goes.
    if (isVisible()) {
        // An answer left by CloseAnswered is used as it is, so the user is not asked a second
        // time. A window that is already hidden skips the question altogether.
        const int answer = answered_ ? *answered_ : AskToClose();
        if (answer == kMrCancel) {
            e->ignore();
            return;
        }
        CloseAsAnswered(answer);
    }
    // Placed after the question, so a cancelled close stores no settings.
    SaveSettings();
    if (custom_) EmptyCustomPriceLines();
    // Reset last, because closing the grid and emptying the lines above both depend on the custom
    // price mode.
    custom_ = false;
    QWidget::closeEvent(e);
}

// A right click on an enabled wave button opens that wave's ratio dialog, and returning true keeps
// the press from the button. The event type is tested first, which is what makes the cast to a
// mouse event valid.
bool TfrmFibPrice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        for (size_t i = 0; i < std::size(waves_); ++i)
            if (watched == waves_[i] && waves_[i]->isEnabled()) {
                RunEndOfWaveForm(WaveTools()[i].Wave, this);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void TfrmFibPrice::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Opened locked by a report, it gives the charts back as it goes.
    if (!e->spontaneous()) LineToolSlot().FibPriceWindowHidden();
}

// These six differ only in the tool they name. The flag tells StartFibTool whether the main window
// asked, which affects the colours and the automatic mode.
void TfrmFibPrice::cmdRETupClick(bool from_main) { StartFibTool(TFibButton::kRetUp, from_main); }
void TfrmFibPrice::cmdRETdnClick(bool from_main) { StartFibTool(TFibButton::kRetDn, from_main); }
void TfrmFibPrice::cmdAPPupClick(bool from_main) { StartFibTool(TFibButton::kAppUp, from_main); }
void TfrmFibPrice::cmdAPPdnClick(bool from_main) { StartFibTool(TFibButton::kAppDn, from_main); }
void TfrmFibPrice::cmdEXPupClick(bool from_main) { StartFibTool(TFibButton::kExpUp, from_main); }
void TfrmFibPrice::cmdEXPdnClick(bool from_main) { StartFibTool(TFibButton::kExpDn, from_main); }

void TfrmFibPrice::StartFibTool(TFibButton which, bool from_main) {
    // The colours as the user last chose them, unless the window shows its own now.
    if (from_main && !isVisible()) LoadSettings();
    IShellHost* host = host_;
    // Before the window was ever opened it has no host, so the tool slot names the chart instead.
    TQvChartBox* box = host ? host->ActiveChartBox() : LineToolSlot().ActiveBox();
    if (!box) return;
    IProjectionGrid* grid = ReportGrid();
    const bool report = grid != nullptr;
    const bool auto_mode = from_main && host && host->AutoFibPriceChecked();
    // The colours are copied into the maker, so the tool gets those chosen at the click, whatever
    // the buttons show afterwards.
    const int32_t ret = ret_->Color(), app = app_->Color(), exp = exp_->Color();
    TLineToolMaker maker = [which, grid, report, auto_mode, ret, app, exp](
                               TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
        switch (which) {
            case TFibButton::kRetUp: return std::make_unique<TFibRetUpTool>(view, services, grid, ret, report, auto_mode);
            case TFibButton::kRetDn: return std::make_unique<TFibRetDnTool>(view, services, grid, ret, report, auto_mode);
            case TFibButton::kAppUp: return std::make_unique<TFibAppUpTool>(view, services, grid, app, report, auto_mode);
            case TFibButton::kAppDn: return std::make_unique<TFibAppDnTool>(view, services, grid, app, report, auto_mode);
            // The two expansion tools take no automatic flag, unlike the four above.
            case TFibButton::kExpUp: return std::make_unique<TFibExpUpTool>(view, services, grid, exp, report);
            case TFibButton::kExpDn: return std::make_unique<TFibExpDnTool>(view, services, grid, exp, report);
        }
        // Satisfies the return type for a value outside the listed buttons.
        return nullptr;
    };
    // The other set buttons go up; a Fib price window opened for a projection stays.
    LineToolSlot().StartTool(maker, box, TToolStart{kReleaseFibTime | kReleaseCombined, true});
}

void TfrmFibPrice::StartWaveTool(int wave) {
    TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr;
    if (!box) return;
    // Wave 2 gives kFibWave2 itself and wave 7 the kind five places further on, so the enumerators
    // must stay consecutive and in wave order.
    const auto kind = static_cast<TLineToolKind>(static_cast<int>(TLineToolKind::kFibWave2) + wave - 2);
    // The window's own tools leave it (and the main window's set buttons)
    // alone; "End Of Wave Price" comes up when the tool ends.
    if (LineToolSlot().StartTool(kind, box, TToolStart{kReleaseNone, false, false, true}))
        LineToolSlot().RaiseWhenToolEnds("xcmdFibPrice");
}

TfrmFibPrice* FibPriceWindow() { return Window(); }

// Asks on behalf of a chart window that is about to go, and returns false only when the user
// cancels. Closing the Fib price window is queued as a step and not done here, because a later
// question on the same way out may still be cancelled.
bool AskFibPriceWindowOf(TChartChildWindow& window, TLeaveSteps& steps) {
    TfrmFibPrice* fib = Window();
    if (!fib || !fib->isVisible() || !fib->CustomPriceMode()) return true;
    TCPPGridForm* grid = fib->ReportGrid();
    // Only the grid that belongs to the leaving chart window matters; rows collected for another
    // chart are not asked about.
    if (!grid || grid != window.CPPGridForm()) return true;
    const int answer = fib->AskToClose();
    if (answer == kMrCancel) return false;
    // Declined rows belong to no saved projection: a workspace saved by a
    // later Yes of this way out must not point the column at the old one
    // (its reopened chart would show what the user did not keep). A Cancel
    // later gives the number back with the rows.
    if (TPriceHistogram* h = answer == kMrNo ? grid->Histogram() : nullptr) {
        const int number = h->HistogramNumber();
        h->SetHistogramNumber(-1);
        // Holds the grid through a QPointer, since it may be gone by the time the step is undone.
        steps.Undo([grid = QPointer<TCPPGridForm>(grid), number] {
            if (TPriceHistogram* kept = grid ? grid->Histogram() : nullptr) kept->SetHistogramNumber(number);
        });
    }
    // Carries the answer along, so the window can close later without asking again, and does
    // nothing if the window has been destroyed meanwhile.
    steps.Add([fib = QPointer<TfrmFibPrice>(fib), answer] {
        if (fib) fib->CloseAnswered(answer);
    });
    return true;
}

void TfrmFibPrice::CloseAnswered(int answer) {
    // Its own road, so that the tools are let go and the charts unlocked as
    // after its "Close".
    answered_ = answer;
    CloseClick();
    // Cleared at once, so that the next ordinary close asks its own question.
    answered_.reset();
}

// The owner counts only when the window is made; a call that finds it existing returns it under
// its first owner.
TfrmFibPrice* MakeFibPriceWindow(QWidget* owner) {
    if (!Window()) Window() = new TfrmFibPrice(owner);
    return Window();
}

void InstallFibPriceWindow() {
    // One window for the whole run, made with the other start-up windows.
    AddStartupFormMaker([](IStartupHost& host) { MakeFibPriceWindow(host.MainWindow()); });
    // "End Of Wave Price": the Fib time and combined buttons raised, set up, the window shown.
    InstallCommandEntry("xcmdFibPrice", [](IShellHost& host) {
        if (IMainToolHost* main = MainToolHost()) main->ReleaseSetButtons(kReleaseFibTime | kReleaseCombined);
        LineToolSlot().SetupForNewTool();
        TQvChartBox* box = host.ActiveChartBox();
        // Normally finds the window made at start-up; the chart's window serves as owner only if
        // it has to be made here.
        MakeFibPriceWindow(box ? box->window() : nullptr)->ShowEndOfWaveMode(host);
    });
    // Wave tools ask for their options through this source: a visible window answers with its
    // controls, otherwise the stored desk settings are used.
    SetWaveToolOptionsSource([]() -> TWaveToolOptions {
        if (TfrmFibPrice* w = Window(); w && w->isVisible()) return w->WaveOptions();
        return WaveToolOptionsFromDesk();
    });
}

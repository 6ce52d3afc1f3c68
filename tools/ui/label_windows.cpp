// label_windows.cpp — see label_windows.h.
#include "tools/ui/label_windows.h"

#include "chart/ui/canvas_surface.h"
#include "chart/ui/chart_box.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "shell/base/main_tool_host.h"
#include "tools/ui/line_tool_slot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The palette's width in pixels; buttons wrap to rows of width div button width.
constexpr int kLabelPanelWidth = 210;
// Help contexts of the two palettes.
constexpr int kMatrixLabelsHelp = 10004;
constexpr int kPivotLabelsHelp = 10005;

// One tab's button set.
struct TLabelButtonSet {
    const char* tab;
    int width;
    int font_size;
    int32_t font_color;  // 0x00BBGGRR
    int count;
    bool extra_first;    // "(1)" after 1
    bool extra_last;     // "(n)" after the last
};

// The order here is the tab order, since BuildButtons uses the tab index as the subscript. A set
// with both extras has count + 2 buttons: "MC1" shows 1, (1), 2 to 11, (11), which makes 13.
constexpr TLabelButtonSet kMatrixLabelSets[] = {
    {"MCI", 25, 10, 0x008080, 12, true, true},  {"MC0", 25, 10, 0x008000, 8, false, false},
    {"MC1", 29, 11, 0xFF0000, 11, true, true},  {"MC2", 29, 12, 0x0000FF, 12, true, true},
    {"MC3", 35, 14, 0, 18, true, true},         {"MC4", 35, 14, 0xFF00FF, 8, false, false},
    {"MC5", 35, 14, 0x808000, 16, false, false}, {"MC6", 37, 14, 0xFFFF00, 16, true, true},
};

// The wave labels of the pivot palette.
constexpr const char* kPivotLabelCaptions[] = {"1", "2", "3", "4",  "5",   "A",  "B", "C", "D", "E", "W",
                                               "X", "Y", "Z", "i",  "ii",  "iii", "iv", "v", "a", "b", "c"};

}  // namespace

// ---- a palette button ----

TLabelPaletteButton::TLabelPaletteButton(QWidget* parent, int font_size, int32_t font_color)
    : QToolButton(parent), font_size_(font_size), font_color_(font_color) {
    setAutoRaise(true);
    setCheckable(true);
    QFont f("Arial");
    f.setBold(true);
    f.setPointSize(font_size);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, ColorFromBgr(font_color));
    setPalette(p);
}

std::string TLabelPaletteButton::Caption() const { return text().toStdString(); }

// Repeats the constructor's face, size, weight and colour as a TTextFont. Change both together, or
// the button no longer looks like the font it reports.
TTextFont TLabelPaletteButton::Font() const {
    TTextFont f;
    f.Name = "Arial";
    f.Size = font_size_;
    f.Bold = true;
    f.Color = font_color_;
    return f;
}

// ---- the base ----

TUserLabelsBaseForm::TUserLabelsBaseForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
    // The labels go on the chart that was active: the palette goes with it.
    lock_.EndWithChart([this] { CloseClick(); });
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPanel->setFixedWidth(kLabelPanelWidth);
    extra_row_ = new QWidget(this);
    auto* extra = new QHBoxLayout(extra_row_);
    extra->setContentsMargins(0, 0, 0, 0);
    QPushButton* help = MakeDialogButton(this, "Help", "cmdHelp");
    QPushButton* close = MakeDialogButton(this, "Close", "cmdClose");
    // The help context is read at the click, so the derived constructors can set it after this one
    // has run.
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(help_context_); });
    connect(close, &QPushButton::clicked, this, &TUserLabelsBaseForm::CloseClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ButtonPanel);
    layout->addWidget(extra_row_);
    layout->addLayout(buttons);
}

void TUserLabelsBaseForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taken at each show and released at each hide, so a hidden palette holds no lock.
    lock_.Take();
}

void TUserLabelsBaseForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    lock_.Release();
}

TLabelPaletteButton* TUserLabelsBaseForm::AddButton(int index, int width, const QString& caption, int font_size,
                                                    int32_t font_color) {
    auto* button = new TLabelPaletteButton(ButtonPanel, font_size, font_color);
    button->setText(caption);
    // For width 29 the height is 20 and a row holds 210 / 29 = 7 buttons, so index 8 sits in the
    // second column of the second row, at x 29, y 20.
    const int height = static_cast<int>(std::nearbyint(width * 0.7));
    const int per_row = std::max(1, kLabelPanelWidth / width);
    button->setGeometry((index % per_row) * width, (index / per_row) * height, width, height);
    button->setObjectName(QString("LabelButton%1").arg(index));
    connect(button, &QToolButton::toggled, this, [this, button](bool down) { ButtonToggled(button, down); });
    buttons_.push_back(button);
    // A child added to a parent that is already visible stays hidden until shown, as happens when
    // a tab change rebuilds the set.
    button->show();
    // Rounds up: 13 buttons at 7 a row give 2 rows. This counts on indexes running from 0 without
    // gaps and on one width for the whole set.
    const int rows = (static_cast<int>(buttons_.size()) + per_row - 1) / per_row;
    ButtonPanel->setFixedHeight(rows * height);
    return button;
}

void TUserLabelsBaseForm::ClearButtons() {
    // The tool must not keep a button that goes.
    if (auto* tool = dynamic_cast<TPivotLabelsTool*>(LineToolSlot().CurrentTool()))
        for (TLabelPaletteButton* b : buttons_)
            if (tool->Button == b) {
                LineToolSlot().CancelCurrentTool();
                // Stops at once, because `tool` may no longer exist after the cancel.
                break;
            }
    // Deleted immediately, so this must not be called from inside a signal of one of these
    // buttons.
    for (TLabelPaletteButton* b : buttons_) delete b;
    buttons_.clear();
    ButtonPanel->setFixedHeight(0);
}

TLabelPaletteButton* TUserLabelsBaseForm::PressedButton() const {
    for (TLabelPaletteButton* b : buttons_)
        if (b->isChecked()) return b;
    return nullptr;
}

void TUserLabelsBaseForm::ButtonToggled(TLabelPaletteButton* button, bool down) {
    if (!down) return;  // a click that raises a button does nothing
    // One button down at a time; all may be up.
    for (TLabelPaletteButton* b : buttons_)
        if (b != button && b->isChecked()) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
    // While NextButton moves the press on, the running tool is the one asking for the next button;
    // starting another here would replace it.
    if (!pressing_) StartTool(button);
}

void TUserLabelsBaseForm::StartTool(TLabelPaletteButton* button) {
    TLineToolSlot& slot = LineToolSlot();
    TQvChartBox* box = slot.ActiveBox();
    // Without an active pane no tool starts, though the button stays down.
    if (!box) return;
    slot.SuspendChartPopup();
    slot.StartTool(
        [this, button](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
            // The tool keeps a plain pointer to the button and a callback into this form, which is
            // why ClearButtons cancels it before deleting its button.
            return std::make_unique<TPivotLabelsTool>(view, services, button,
                                                      [this]() -> IPivotLabelButton* { return NextButton(); });
        },
        box, TToolStart{kReleaseNone, false, false});
}

TLabelPaletteButton* TUserLabelsBaseForm::NextButton() {
    TLabelPaletteButton* pressed = PressedButton();
    if (!pressed || buttons_.empty()) return nullptr;
    const auto it = std::find(buttons_.begin(), buttons_.end(), pressed);
    // Moves in palette order and wraps, so after the last button comes the first: on the pivot
    // palette "c" is followed by "1". The search always succeeds because PressedButton returns a
    // member of the same list.
    TLabelPaletteButton* next = it + 1 == buttons_.end() ? buttons_.front() : *(it + 1);
    pressing_ = true;
    // The toggled signal still reaches ButtonToggled, which raises the previous button; only the
    // tool start is held back by pressing_.
    next->setChecked(true);
    pressing_ = false;
    return next;
}

void TUserLabelsBaseForm::ReactivateTool() {
    if (TLabelPaletteButton* pressed = PressedButton()) StartTool(pressed);
}

// Reached from the "Close" button and from lock_ when its chart goes. The buttons are raised
// silently so the palette holds no pressed label, close() hides the window and so releases the
// lock, and ArrowClick then acts on the shared tool slot.
void TUserLabelsBaseForm::CloseClick() {
    if (TQvChartBox* box = LineToolSlot().ActiveBox()) box->unsetCursor();
    for (TLabelPaletteButton* b : buttons_) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    close();
    LineToolSlot().ArrowClick();
}

// ---- "MC Labels" ----

TMatrixCyclesLabelForm::TMatrixCyclesLabelForm(QWidget* parent) : TUserLabelsBaseForm(parent) {
    setObjectName("MatrixCyclesLabelForm");
    setWindowTitle("MC Labels");
    help_context_ = kMatrixLabelsHelp;
    TabControl = new QTabBar(this);
    TabControl->setObjectName("TabControl");
    for (const TLabelButtonSet& set : kMatrixLabelSets) TabControl->addTab(set.tab);
    // The cast relies on the base constructor having installed a QVBoxLayout; position 0 puts the
    // tabs above the buttons.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, TabControl);
    // Connected after the tabs are added, since the first addTab already changes the current tab.
    // The direct call below builds the first set once.
    connect(TabControl, &QTabBar::currentChanged, this, [this] { BuildButtons(); });
    BuildButtons();
}

void TMatrixCyclesLabelForm::showEvent(QShowEvent* event) {
    TUserLabelsBaseForm::showEvent(event);
    // Each show makes the current tab's buttons afresh, so all start up, and a tool still tied to
    // an old button is cancelled.
    BuildButtons();
}

void TMatrixCyclesLabelForm::BuildButtons() {
    ClearButtons();
    const int tab = TabControl->currentIndex();
    // The current index is -1 when no tab is selected; the panel then stays empty.
    if (tab < 0 || tab >= static_cast<int>(std::size(kMatrixLabelSets))) return;
    const TLabelButtonSet& set = kMatrixLabelSets[tab];
    int index = 0;
    for (int k = 1; k <= set.count; ++k) {
        AddButton(index++, set.width, QString::number(k), set.font_size, set.font_color);
        // The extras take an index of their own, so positions run ahead of k: with "(1)" present,
        // caption 2 gets index 2 rather than 1.
        if ((k == 1 && set.extra_first) || (k == set.count && set.extra_last))
            AddButton(index++, set.width, QString("(%1)").arg(k), set.font_size, set.font_color);
    }
    // The panel's height changes with the set, so the window is fitted again.
    adjustSize();
}

// ---- "Pivot Labels" ----

TfrmPivotLabels::TfrmPivotLabels(QWidget* parent) : TUserLabelsBaseForm(parent) {
    setObjectName("frmPivotLabels");
    setWindowTitle("Pivot Labels");
    help_context_ = kPivotLabelsHelp;
    int index = 0;
    // The 22 captions at width 35 stand 6 to a row in 4 rows. They are made once and, unlike the
    // matrix sets, not rebuilt at each show.
    for (const char* caption : kPivotLabelCaptions) AddButton(index++, 35, caption, 12, 0xFF0000);
    hot_pivots_ = new QToolButton(extra_row_);
    hot_pivots_->setObjectName("cmdHotPivots");
    hot_pivots_->setText("Hot pivots");
    hot_pivots_->setCheckable(true);
    extra_row_->layout()->addWidget(hot_pivots_);
    // Listens to clicked, which setChecked does not send, so SetHotPivotsDown cannot run the
    // command.
    connect(hot_pivots_, &QToolButton::clicked, this, &TfrmPivotLabels::HotPivotsClick);
}

void TfrmPivotLabels::showEvent(QShowEvent* event) {
    TUserLabelsBaseForm::showEvent(event);
    TQvChartBox* box = LineToolSlot().ActiveBox();
    // With no active pane, or one without primary swings, the button is both hidden and up.
    const bool swings = box && box->HasPrimarySwings();
    hot_pivots_->setVisible(swings);
    SetHotPivotsDown(swings && box->HotPivots);
}

void TfrmPivotLabels::SetHotPivotsDown(bool down) {
    const QSignalBlocker block(hot_pivots_);
    hot_pivots_->setChecked(down);
}

void TfrmPivotLabels::HotPivotsClick() {
    if (IMainToolHost* main = MainToolHost()) main->RunControlCommand("cmdHotPivots");
    TQvChartBox* box = LineToolSlot().ActiveBox();
    // The click has already flipped the button, so its state is set again from the pane, which may
    // not have followed the command.
    SetHotPivotsDown(box && box->IsHotPivotsOn());
    // If no tool is current after the command, the pressed label's tool is started again; with no
    // label down nothing happens.
    if (!LineToolSlot().CurrentTool()) ReactivateTool();
}

// chart_overlays_dialog.cpp — see chart_overlays_dialog.h.
#include "chart/ui/chart_overlays_dialog.h"

#include "chart/chart_overlay.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/open_chart_dialog.h"
#include "core/chart.h"
#include "core/message_dialogs.h"
#include "core/prompt.h"
#include "core/ui/help.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

QToolButton* ArrowButton(QWidget* parent, const char* name, const QString& glyph, bool repeat) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(glyph);
    b->setFixedSize(20, 20);
    // With repeat on, a held button keeps sending clicks, each of which is one more shift and one
    // more change notice. The reset button passes false, since one click does all it can.
    b->setAutoRepeat(repeat);
    return b;
}

// "Remove", red, 50 pixels wide or wider when the font needs it for the caption.
QPushButton* RemoveButton(QWidget* parent) {
    auto* b = new QPushButton("Remove", parent);
    b->setObjectName("btnRemove");
    b->setFixedWidth(std::max(50, b->fontMetrics().horizontalAdvance(b->text()) +
                                      2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin)));
    QPalette red = b->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    b->setPalette(red);
    return b;
}

// Finds the combo box row for a bar type, the reverse of the kOverlayBarTypeOrder lookup made when
// the user picks one. A type not in the table gives 0, so the row shows "OHLC".
int BarTypeIndex(int bar_type) {
    const auto* it = std::find(std::begin(kOverlayBarTypeOrder), std::end(kOverlayBarTypeOrder), bar_type);
    return it == std::end(kOverlayBarTypeOrder) ? 0 : static_cast<int>(it - std::begin(kOverlayBarTypeOrder));
}

}  // namespace

// ---- one row ----

TChartOverlayEdit::TChartOverlayEdit(TChartOverlay& overlay, std::function<void()> on_change,
                                     std::function<void(TChartOverlay*)> on_remove, QWidget* parent)
    : QFrame(parent), overlay_(overlay), on_change_(std::move(on_change)) {
    // The row edits its overlay in place through a reference, with no OK or Cancel step, so the
    // overlay must live as long as the row does. Controls get their starting values before the
    // signals are connected, so building a row reports no change.
    setObjectName("ChartOverlayEdit");
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(2);
    // An overlay without a chart gets an empty caption instead of failing.
    chkVisible = new QCheckBox(QString::fromStdString(overlay.Chart() ? overlay.Chart()->GetName() : ""), this);
    chkVisible->setObjectName("chkVisible");
    chkVisible->setChecked(overlay.Visible());
    outer->addWidget(chkVisible);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    outer->addLayout(row);
    cbBarType = new QComboBox(this);
    cbBarType->setObjectName("cbBarType");
    // The order of these five captions must match kOverlayBarTypeOrder, because only the index
    // links the two.
    cbBarType->addItems({"OHLC", "Candle Sticks", "Line through Closes", "Color Bars", "Color by Period"});
    // 130 pixels, wider when the font needs it for its longest item.
    cbBarType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbBarType->setMinimumWidth(130);
    cbBarType->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cbBarType->setCurrentIndex(BarTypeIndex(overlay.BarType()));
    row->addWidget(cbBarType);
    btnUp = ArrowButton(this, "btnUp", QString::fromUtf8("\u25B2"), true);
    btnDown = ArrowButton(this, "btnDown", QString::fromUtf8("\u25BC"), true);
    btnLeft = ArrowButton(this, "btnLeft", QString::fromUtf8("\u25C0"), true);
    btnRight = ArrowButton(this, "btnRight", QString::fromUtf8("\u25B6"), true);
    btnReset = ArrowButton(this, "btnReset", QString::fromUtf8("\u21BA"), false);
    btnReset->setToolTip("Reset Shift");
    for (QToolButton* b : {btnUp, btnDown, btnLeft, btnRight, btnReset}) row->addWidget(b);
    btnRemove = RemoveButton(this);
    row->addWidget(btnRemove);
    row->addStretch(1);

    connect(chkVisible, &QCheckBox::toggled, this, [this](bool on) {
        overlay_.SetVisible(on);
        Changed();
    });
    // The activated signal comes from the user's choice only, not from setCurrentIndex, so setting
    // the box in code does not write back to the overlay.
    connect(cbBarType, &QComboBox::activated, this, [this](int index) {
        // The clamp keeps the lookup within the five entries: -1 becomes 0 and 7 becomes 4.
        overlay_.SetBarType(kOverlayBarTypeOrder[std::clamp(index, 0, 4)]);
        Changed();
    });
    // Connects a button to one step followed by Changed. The step is captured by value because
    // this helper and its argument are gone by the time a click comes.
    auto shift = [this](QToolButton* b, std::function<void()> step) {
        connect(b, &QToolButton::clicked, this, [this, step] {
            step();
            Changed();
        });
    };
    shift(btnUp, [this] { overlay_.ShiftPrice(2); });
    shift(btnDown, [this] { overlay_.ShiftPrice(-2); });
    shift(btnLeft, [this] { overlay_.ShiftTime(-1); });
    shift(btnRight, [this] { overlay_.ShiftTime(1); });
    shift(btnReset, [this] { overlay_.ResetShift(); });
    // Only asks for the removal. The dialog posts it for later, since carrying it out deletes this
    // row and the very button whose click is still being handled.
    connect(btnRemove, &QPushButton::clicked, this, [this, on_remove] {
        if (on_remove) on_remove(&overlay_);
    });
    UpdateControls();
}

// The owner hears of the change first, then the controls are set again from the overlay, so the
// first shift enables Reset and a reset disables it.
void TChartOverlayEdit::Changed() {
    if (on_change_) on_change_();
    UpdateControls();
}

// A hidden overlay cannot be restyled or shifted, but its check box and Remove stay enabled so
// that it can be shown again or taken away.
void TChartOverlayEdit::UpdateControls() {
    const bool visible = overlay_.Visible();
    for (QWidget* w : std::initializer_list<QWidget*>{cbBarType, btnUp, btnDown, btnLeft, btnRight})
        w->setEnabled(visible);
    btnReset->setEnabled(visible && overlay_.IsShifted());
}

// ---- the row of a kept overlay ----

TKeptOverlayEdit::TKeptOverlayEdit(const TKeptOverlay& kept, std::function<void(const TKeptOverlay*)> on_remove,
                                   QWidget* parent)
    : QFrame(parent) {
    // The texts are copied into the labels and tooltips, so after construction the row needs only
    // the address of the kept entry.
    setObjectName("KeptOverlayEdit");
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(2);
    lblChart = new QLabel(QString::fromStdString(kept.chart + " (did not open)"), this);
    lblChart->setObjectName("lblChart");
    lblChart->setToolTip(QString::fromStdString(kept.why));
    outer->addWidget(lblChart);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    outer->addLayout(row);
    btnRemove = RemoveButton(this);
    btnRemove->setToolTip(QString::fromStdString(kept.why));
    row->addWidget(btnRemove);
    row->addStretch(1);
    // The address serves to name the entry to on_remove; the row does not read through it again.
    const TKeptOverlay* which = &kept;
    connect(btnRemove, &QPushButton::clicked, this, [which, on_remove] {
        if (on_remove) on_remove(which);
    });
}

// ---- the dialog ----

TEditChartOverlays::TEditChartOverlays(TChartOverlayList& list, std::function<void()> on_change,
                                       QObject* remove_target, QWidget* parent)
    : QDialog(parent), list_(list), on_change_(std::move(on_change)), remove_target_(remove_target) {
    // The dialog works directly on the caller's list, which must outlive it. Its rows are a
    // snapshot of that list, so whatever adds or removes an entry has to call BuildRows
    // afterwards.
    setObjectName("EditChartOverlays");
    setWindowTitle("Overlays");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    EditListPanel = new QWidget(this);
    EditListPanel->setObjectName("EditListPanel");
    rows_layout_ = new QVBoxLayout(EditListPanel);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(0);
    rows_layout_->setAlignment(Qt::AlignTop);
    layout->addWidget(EditListPanel);
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(4, 4, 4, 4);
    xcmdNew = new QPushButton("Open Chart", BottomPanel);
    xcmdNew->setObjectName("xcmdNew");
    xcmdNew->setToolTip("Add Overlay Chart");
    cmdHelp = new QPushButton("Help", BottomPanel);
    cmdHelp->setObjectName("cmdHelp");
    bottom->addWidget(xcmdNew);
    bottom->addStretch(1);
    bottom->addWidget(cmdHelp);
    layout->addWidget(BottomPanel);
    connect(xcmdNew, &QPushButton::clicked, this, [this] { OpenChartClick(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    // Built now too, so the dialog has its size before the caller places it.
    BuildRows();
}

void TEditChartOverlays::showEvent(QShowEvent* event) {
    // Showing the dialog again rebuilds the rows, as the list may have changed while it was
    // hidden. Spontaneous events come from the window system, for example on restoring a minimized
    // window, and keep the rows.
    if (!event->spontaneous()) BuildRows();
    QDialog::showEvent(event);
}

// Pins the right edge from now on, where a resize would otherwise move it. With x = 1000 and a
// frame 300 wide the left side goes to 700; if the frame grows to 340, resizeEvent moves it to
// 660.
void TEditChartOverlays::KeepRightEdgeAt(int x) {
    right_edge_ = x;
    move(x - frameGeometry().width(), y());
}

void TEditChartOverlays::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Until KeepRightEdgeAt has been called there is no edge to hold, and the dialog resizes as
    // usual.
    if (right_edge_) move(*right_edge_ - frameGeometry().width(), y());
}

void TEditChartOverlays::BuildRows() {
    // Rows are deleted at once, not later, so this must never run inside a signal from one of
    // them. That is why removals go through PostRemove.
    for (QFrame* row : rows_) delete row;
    rows_.clear();
    int height = 0;
    auto add = [this, &height](QFrame* row) {
        rows_layout_->addWidget(row);
        rows_.push_back(row);
        // Heights are added up from the size hints, because new rows have not been laid out yet
        // and have no real size.
        height += row->sizeHint().height();
    };
    for (int i = 0; i < list_.Count(); ++i)
        add(new TChartOverlayEdit(
            *list_.Item(i), on_change_,
            [this](TChartOverlay* o) { PostRemove([o](TChartOverlayList& list) { list.Remove(o); }); },
            EditListPanel));
    // Those whose charts did not open, after them: each can only be removed.
    for (int i = 0; i < list_.KeptCount(); ++i)
        add(new TKeptOverlayEdit(
            *list_.Kept(i),
            [this](const TKeptOverlay* k) { PostRemove([k](TChartOverlayList& list) { list.Remove(k); }); },
            EditListPanel));
    // The 2 is the layout's top and bottom margin of 1 pixel each. Three rows of 50 with a bottom
    // panel of 32 give 150 + 32 + 2 = 184; with no rows only the bottom panel is left.
    setFixedHeight(height + BottomPanel->sizeHint().height() + 2);
}

void TEditChartOverlays::OpenChartClick() {
    TOpenChartChoice choice;
    {
        // The inner block destroys the chooser before a message appears or a chart is loaded; only
        // the copied choice is kept.
        TfrmOpenChart dialog(this);
        if (dialog.ShowWithoutSpreadAndTemplate() != kMrOk) return;
        choice = dialog.Choice();
    }
    // Refused before Add, so the list stays untouched.
    if (choice.vendor == "XT") {
        ShowMessageBox("Tamtick data is not supported for Overlays");
        return;
    }
    // A chart that does not load is told in the log as any chart's open
    // tells it, and adds no row.
    if (!list_.Add(choice.chart_no, choice.bar_type)) return;
    // The owner is told first, then the new overlay gets its row. Calling BuildRows directly is
    // fine here, as the click came from the bottom panel and not from a row.
    if (on_change_) on_change_();
    BuildRows();
}

// Puts off a removal until the row's click handler has returned. The work goes as a function
// inside an event, so overlays and kept entries share this one path.
void TEditChartOverlays::PostRemove(std::function<void(TChartOverlayList&)> removal) {
    // The dialog may be closed before the event arrives. The guarded pointer turns null then,
    // while the list is held by its own pointer and does not depend on the dialog.
    QPointer<TEditChartOverlays> self(this);
    TChartOverlayList* list = &list_;
    auto remove = [self, list, removal] {
        // Runs even when the dialog is gone, so a removal already asked for still reaches the
        // list.
        removal(*list);
        if (!self) return;
        // The rows still refer to the removed entry, so they are replaced before the change
        // callback can run.
        self->BuildRows();
        if (self->on_change_) self->on_change_();
    };
    // With a remove_target_ the event outlives the dialog. Without one it goes to the dialog
    // itself, and Qt discards it if the dialog is destroyed first.
    QCoreApplication::postEvent(remove_target_ ? remove_target_ : this, new TRemoveOverlayEvent(remove));
}

// Receives the posted removals when the dialog is its own target; another target has to run the
// event's function itself.
bool TEditChartOverlays::event(QEvent* e) {
    if (e->type() == kRemoveOverlayEvent) {
        // The event type vouches for the cast, so kRemoveOverlayEvent may be used for
        // TRemoveOverlayEvent objects only. An empty function is skipped, as calling one would
        // throw.
        if (auto* remove = static_cast<TRemoveOverlayEvent*>(e); remove->remove_overlay) remove->remove_overlay();
        return true;
    }
    return QDialog::event(e);
}

// swing_update_form.cpp — see swing_update_form.h.
#include "swings/ui/swing_update_form.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/qv_state.h"
#include "shell/base/mdi_base_form.h"
#include "swings/ui/swings_plugin.h"
#include "core/ui/control_helpers.h"
#include "core/ui/number_field.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Runs a modeless dialog that asks for a swing percent and a bar count and answers through one of
// two callbacks. The pane has to be set before Select Swing is offered, because the charts lock is
// taken through that pane's window. Picking puts the pane into kMousePickSwing; a picked bar,
// entering a field or closing the form puts it back. OK and Cancel meet in done(), while Abandon()
// leaves without an answer.
QPointer<TfrmSwingUpdate> g_form;

// The host of the chart window holding the pane.
IShellHost* HostOf(QWidget* w) {
    TQVMDIBaseForm* form = WindowOf(w);
    return form ? form->Host() : nullptr;
}

}  // namespace

TQVMDIBaseForm* WindowOf(QWidget* w) {
    // The walk starts at `w` itself, so a chart window passed in is its own answer; a null `w`
    // gives null.
    for (; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TQVMDIBaseForm*>(w)) return form;
    return nullptr;
}

TfrmSwingUpdate::TfrmSwingUpdate(QWidget* owner) : QDialog(owner) {
    setObjectName("frmSwingUpdate");
    setWindowTitle("Swing File Update Parameters:");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setPlainText(
        "By default, QV uses the same minimum \npercent and minimum number of bars \nwhen updating a swing file that "
        "were \nused when the swing file was initially \ncreated. To use a different set of \nparameters, enter "
        "them here.");
    Memo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(Memo);
    auto* fields = new QFormLayout;
    txtUpdatePct = new TRealSpinBox(this);
    txtUpdatePct->setObjectName("txtUpdatePct");
    txtUpdatePct->setDecimals(2);
    txtUpdatePct->setRange(0.01, 1000.0);
    txtUpdatePct->setSingleStep(0.1);
    txtMinBars = new TIntSpinBox(this);
    txtMinBars->setObjectName("txtMinBars");
    txtMinBars->setRange(1, 9999);
    fields->addRow("Swing Update Percent:", txtUpdatePct);
    fields->addRow("Minimum Number Bars:", txtMinBars);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    // From the dialogs' one button maker: OK is the default, so Return in
    // either field presses it.
    SelectSwingButton = MakeDialogButton(this, "Select Swing", "SelectSwingButton");
    SelectSwingButton->hide();
    cmdOK = MakeDialogButton(this, "OK", "cmdOK");
    cmdCancel = MakeDialogButton(this, "Cancel", "cmdCancel");
    for (QPushButton* b : {SelectSwingButton, cmdOK, cmdCancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // A click into either field ends picking a swing on the chart.
    for (QWidget* field : {static_cast<QWidget*>(txtUpdatePct), static_cast<QWidget*>(txtMinBars)}) {
        field->installEventFilter(this);
        // The spin box's inner line edit receives the mouse presses itself, so a filter on the
        // spin box alone would miss them.
        for (QObject* child : field->children()) child->installEventFilter(this);
    }
    connect(SelectSwingButton, &QPushButton::clicked, this, &TfrmSwingUpdate::SelectSwingClick);
    connect(cmdOK, &QPushButton::clicked, this, [this] { AcceptWhenNumbersRead(this); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSwingUpdate::~TfrmSwingUpdate() = default;

// The spin boxes clamp to their ranges: 0 bars becomes 1 and 0 percent becomes 0.01, so the
// getters may return other numbers than were set.
void TfrmSwingUpdate::SetValues(int32_t min_bars, double percent) {
    txtMinBars->setValue(min_bars);
    txtUpdatePct->setValue(percent);
}

float TfrmSwingUpdate::GetPercent() const { return static_cast<float>(txtUpdatePct->value()); }
int32_t TfrmSwingUpdate::GetMinBars() const { return txtMinBars->value(); }

void TfrmSwingUpdate::SetChartBox(TQvChartBox* box) { box_ = box; }

void TfrmSwingUpdate::SetCallbacks(std::function<void()> on_ok, std::function<void()> on_cancel) {
    on_ok_ = std::move(on_ok);
    on_cancel_ = std::move(on_cancel);
}

void TfrmSwingUpdate::SetSelectSwing(bool offer) {
    offer_select_ = offer;
    SelectSwingButton->setVisible(offer);
    // Withdrawing the offer only hides the button; a lock already held stays until done() or
    // Abandon().
    if (!offer || lock_.Held()) return;
    if (IShellHost* host = box_ ? HostOf(box_) : nullptr) lock_.Take(host);
}

void TfrmSwingUpdate::ReleaseLock() { lock_.Release(); }

void TfrmSwingUpdate::SelectSwingClick() {
    if (!box_) return;
    box_->GetState().SetToolMode(kMousePickSwing);
    box_->setCursor(Qt::PointingHandCursor);
}

void TfrmSwingUpdate::EndSelectMode() {
    // Any other tool's mode and cursor are left alone, which lets the event filter and done() call
    // this freely.
    if (!box_ || box_->GetState().ToolMode() != kMousePickSwing) return;
    box_->GetState().SetToolMode(kMouseNormal);
    box_->unsetCursor();
}

void TfrmSwingUpdate::TakeSwingPercent(int bar) {
    if (!box_) return;
    // The field keeps two decimals, so 12.346 is entered as 12.35. Without a manager the field
    // stays as it was, but picking still ends.
    if (TSwingsManager* m = PaneSwingsManager(*box_)) txtUpdatePct->setValue(m->GetSwingPercent(true, bar));
    EndSelectMode();
}

bool TfrmSwingUpdate::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and then passed on, so the click still places the cursor in the
    // field.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) EndSelectMode();
    return QDialog::eventFilter(watched, event);
}

void TfrmSwingUpdate::done(int result) {
    EndSelectMode();
    ReleaseLock();
    // Closing the frame counts as Cancel, so a caller waiting for an answer
    // is never left waiting.
    std::function<void()> callback = result == QDialog::Accepted ? on_ok_ : on_cancel_;
    on_ok_ = nullptr;
    on_cancel_ = nullptr;
    QDialog::done(result);
    if (callback) callback();
}

void TfrmSwingUpdate::Abandon() {
    // Hiding bypasses done(), so the callbacks, pick mode and lock are cleared here by hand.
    on_ok_ = nullptr;
    on_cancel_ = nullptr;
    EndSelectMode();
    ReleaseLock();
    hide();
}

TfrmSwingUpdate* SwingUpdateForm() { return g_form; }

TfrmSwingUpdate* MakeSwingUpdateForm(QWidget* owner) {
    // The QPointer turns null when the owner deletes the form, and the next call then makes a new
    // one; while a form lives, `owner` is ignored.
    if (!g_form) g_form = new TfrmSwingUpdate(owner);
    return g_form;
}

// small_prompts.cpp — see small_prompts.h.
#include "tools/ui/small_prompts.h"

#include "chart/ui/chart_child_window.h"
#include "core/ui/help.h"
#include "tools/key_shortcut_list.h"
#include "core/ui/number_field.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kNotesHelp = 10019;

// The box takes ownership of the button, and the role decides what a click does: AcceptRole makes
// the box emit accepted, RejectRole rejected. A button with ActionRole triggers neither, so Clear
// needs a clicked connection of its own.
QPushButton* AddButton(QDialogButtonBox* box, const char* text, const char* name, QDialogButtonBox::ButtonRole role) {
    QPushButton* b = box->addButton(text, role);
    b->setObjectName(name);
    return b;
}

}  // namespace

// ---- notes ----

TNotesForm::TNotesForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Notes");
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("NotesMemo");
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = AddButton(box, "OK", "OKButton", QDialogButtonBox::AcceptRole);
    AddButton(box, "Cancel", "CancelButton", QDialogButtonBox::RejectRole);
    QPushButton* clear = AddButton(box, "Clear", "ClearButton", QDialogButtonBox::ActionRole);
    QPushButton* help = AddButton(box, "Help", "HelpButton", QDialogButtonBox::HelpRole);
    // Return belongs to the memo's new lines, not to a button.
    for (QPushButton* b : box->findChildren<QPushButton*>()) b->setAutoDefault(false);
    ok->setDefault(false);
    connect(box, &QDialogButtonBox::accepted, this, [this] { AcceptWhenNumbersRead(this); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kNotesHelp); });
    auto* column = new QVBoxLayout(this);
    column->addWidget(memo_);
    column->addWidget(box);
    resize(360, 240);
    // Focus given to the form goes on to the memo, so typing can start at once.
    setFocusProxy(memo_);
}

std::string TNotesForm::GetNotes() const { return memo_->toPlainText().toStdString(); }
// setPlainText also resets the undo history, so Undo in a freshly opened dialog cannot take the
// stored notes away.
void TNotesForm::SetNotes(const std::string& notes) { memo_->setPlainText(QString::fromStdString(notes)); }

// The form works on a copy of the notes. Clear empties only the memo, so the window's notes change
// only when OK follows; Cancel drops the edits.
void EditChartNotes(TChartChildWindow& window) {
    TNotesForm form(&window);
    form.SetNotes(window.Notes());
    if (form.exec() == QDialog::Accepted) window.SetNotes(form.GetNotes());
}

// ---- whole-number prompt ----

TGetIntegerForm::TGetIntegerForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Enter");
    prompt_ = new QLabel(this);
    prompt_->setObjectName("PromptLabel");
    spin_ = new TIntSpinBox(this);
    spin_->setObjectName("ValueSpin");
    prompt_->setBuddy(spin_);
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = AddButton(box, "OK", "OKButton", QDialogButtonBox::AcceptRole);
    AddButton(box, "Cancel", "CancelButton", QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, [this] { AcceptWhenNumbersRead(this); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(prompt_);
    row->addWidget(spin_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(box);
}

// Returns the dialog's result code, not the number: the caller compares it with QDialog::Accepted
// and then asks GetValue. Note that the maximum comes before the minimum here, the reverse of
// setRange.
int TGetIntegerForm::Execute(const std::string& caption, const std::string& prompt, int maximum, int minimum,
                             int value) {
    setWindowTitle(QString::fromStdString(caption));
    prompt_->setText(QString::fromStdString(prompt));
    // The range goes in before the value, because setValue clamps to the range in force. With 1 to
    // 50 left from an earlier call, a value of 200 would be cut to 50 even if the new maximum were
    // 500.
    spin_->setRange(minimum, maximum);
    spin_->setValue(value);
    // With the old number selected, the first digit typed replaces it.
    spin_->selectAll();
    spin_->setFocus();
    return exec();
}

// Gives what the field holds even after Cancel, so the result of Execute has to be checked first.
int TGetIntegerForm::GetValue() const { return spin_->value(); }

// ---- progress ----

TprogressForm::TprogressForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Loading...");
    bar_ = new QProgressBar(this);
    bar_->setObjectName("ProgressBar");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(bar_);
    resize(300, 28);
}

void TprogressForm::SetMax(int count) {
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 turns into a busy
    // indicator. A count of 0 thus gives an empty bar that one step fills.
    bar_->setMaximum(std::max(count, 1));
    bar_->setValue(0);
}

void TprogressForm::StepIt() {
    // Extra steps leave the bar full: with a maximum of 3, four calls give 1, 2, 3, 3.
    bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
    // repaint() draws immediately, whereas update() would wait for the event loop, which a caller
    // busy loading may not reach between steps.
    bar_->repaint();
}

// ---- keyboard shortcut list ----

TfrmKeyShortcuts::TfrmKeyShortcuts(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Keyboard Shortcut Keys");
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("ShortcutsMemo");
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The columns line up only in a font of even widths.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo->setPlainText(QString::fromStdString(KeyShortcutText()));
    auto* box = new QDialogButtonBox(this);
    QPushButton* close = AddButton(box, "Close", "CloseButton", QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(memo);
    column->addWidget(box);
    // Wide enough for about 60 characters of the fixed font, plus 40 pixels for frame and scroll
    // bar: at 8 pixels a character, 520. Longer lines scroll, as wrapping is off.
    resize(memo->fontMetrics().horizontalAdvance(QString(60, 'M')) + 40, 480);
}

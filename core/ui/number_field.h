// number_field.h — the one way a number typed into a dialog is read. Every
// field that takes a number (a line edit, a spin box, a grid cell) reads its
// text here: "." and "," are both the decimal point, as the ini files are
// read; a group separator, letters, a blank or a number outside the field's
// range is refused with a message that names the field, the field takes the
// focus and the dialog writes nothing. A refused text is never swapped for
// an earlier value behind the user's back: the spin boxes here keep what was
// typed when they lose the focus or Enter is pressed, where Qt's own would
// put their previous value back. Numbers are shown as the files hold them,
// with "." as the decimal point, so a field reads back what it shows.
#pragma once
#include <QDialog>
#include <QDoubleSpinBox>
#include <QHideEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

class QAbstractButton;
class QComboBox;
class QKeyEvent;

// What a field takes.
struct TNumberRule {
    double minimum = -1e12;
    double maximum = 1e12;
    int decimals = 0;             // 0: whole numbers only
    std::optional<double> blank;  // a field whose blank text counts as this number
    // A field whose own rule reads any text that is no number of it as this
    // number (blank included, unless `blank` says otherwise): never refused.
    std::optional<double> otherwise;
    // Above 0: a number of more digits before its decimal point is refused
    // for its length (a field that holds a fixed number of digits).
    int max_digits = 0;
};

// Reads `text` for the field called `caption`. Empty when the text is a
// number the field takes (then in `value`), else the message saying why not.
QString ReadFieldNumber(const QString& caption, const QString& text, const TNumberRule& rule, double& value);
// `value` as a field shows it: "." as the decimal point, `decimals` decimals.
QString FieldNumberText(double value, int decimals);

// A spin box's text without its prefix and suffix ("%").
QString SpinNumberText(const QString& text, const QString& prefix, const QString& suffix);
bool IsEnterKey(const QKeyEvent* event);
bool IsDeletingKey(const QKeyEvent* event);  // Delete or Backspace
bool IsBackspaceKey(const QKeyEvent* event);
void IgnoreKey(QKeyEvent* event);

// The name a field is reported by: the caption it was given, else the text
// of the label that names it (its buddy), else its accessible name, else its
// object name.
QString NumberFieldCaption(const QWidget* field);
void SetNumberFieldCaption(QWidget* field, const QString& caption);

// The width a line edit for a number needs to show `widest` whole, in the
// font and frame of `field` (or of the widget the fields will stand on): the
// text, the edit's inner margins and room for the cursor. Fields that are laid
// out by hand take at least this, so that their largest value is not cut.
int NumberFieldWidth(const QWidget* field, const QString& widest);
// The widest text of a number of `whole_digits` digits before the point,
// signed, with `decimals` decimals ("-999.999" for 3 and 3).
QString WidestNumberText(int whole_digits, int decimals);

// A line edit for one number. It takes any text while the user types; the
// dialog's OK asks it (through CheckNumberFields) whether the text is a number.
class TNumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumberField(QWidget* parent = nullptr, const TNumberRule& rule = {});

    const TNumberRule& Rule() const { return rule_; }
    void SetRule(const TNumberRule& rule) { rule_ = rule; }
    // A mark the field shows after its number ("%"); read past.
    void SetSuffix(const QString& suffix) { suffix_ = suffix; }
    QString Suffix() const { return suffix_; }
    void SetRange(double minimum, double maximum) {
        rule_.minimum = minimum;
        rule_.maximum = maximum;
    }
    // Shows `value` with the rule's decimals.
    void SetNumber(double value);
    // Empty when the text is a number of the rule (then in `value`), else why not.
    QString Problem(double& value) const;
    // Why the text is no number of the field, its own fall-back (`otherwise`)
    // aside: for an action that needs a real number.
    QString StrictProblem(double& value) const;
    bool IsNumber() const;
    // The number of a text that is one; callers check first (CheckNumberFields).
    double Number() const;
    int IntNumber() const { return static_cast<int>(Number()); }

private:
    QString NumberText() const;

    TNumberRule rule_;
    QString suffix_;
};

// Spin boxes with the same reading. Their value follows the text while it
// is a number of the range; a text that is not stays as typed (the value
// then is the last number) until CheckNumberFields reports it. The work is
// shared by the integer and the decimal box.
template <class Spin, class Value>
class TNumberSpin : public Spin {
public:
    explicit TNumberSpin(QWidget* parent) : Spin(parent) {}
    // A box whose own rule reads a text that is no number of it as `value`.
    void SetNoNumberValue(Value value) { no_number_ = double(value); }
    // The box's reading of any text, its own rule included.
    TNumberRule Rule() const { return {double(this->minimum()), double(this->maximum()), Decimals(), {}, no_number_}; }
    // Empty when the text is a number of the range, else why not.
    QString Problem() const {
        double v = 0;
        return ReadFieldNumber(NumberFieldCaption(this), Typed(this->text()), Rule(), v);
    }

protected:
    QValidator::State validate(QString& input, int&) const override {
        double v = 0;
        return ReadFieldNumber({}, Typed(input), Rule(), v).isEmpty() ? QValidator::Acceptable
                                                                      : QValidator::Intermediate;
    }
    void fixup(QString&) const override {}  // a refused text is never swapped for another
    Value valueFromText(const QString& text) const override {
        double v = 0;
        if (!ReadFieldNumber({}, Typed(text), Rule(), v).isEmpty()) return this->value();
        return static_cast<Value>(v);
    }
    QString textFromValue(Value value) const override { return FieldNumberText(double(value), Decimals()); }
    // Leaving the box or Enter keeps a refused text, to be reported by OK;
    // Enter then goes on to the dialog.
    void focusOutEvent(QFocusEvent* event) override {
        if (this->hasAcceptableInput()) Spin::focusOutEvent(event);
        else QWidget::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (IsEnterKey(event) && !this->hasAcceptableInput()) IgnoreKey(event);
        else if (!(IsDeletingKey(event) && DeleteKeepingMarks(event))) Spin::keyPressEvent(event);
    }
    // A box on a tab page the user leaves, or comes back to, keeps a refused
    // text too: the toolkit would put its last number back in silence. A
    // window left (Cancel, Close, Esc, its close box) drops it: shown again,
    // the box shows the number in force.
    void hideEvent(QHideEvent* event) override {
        if (this->window()->isVisible() || event->spontaneous()) {
            KeepingRefusedText([&] { Spin::hideEvent(event); });
            return;
        }
        Spin::hideEvent(event);
        if (!this->hasAcceptableInput()) this->setValue(this->value());
    }
    void showEvent(QShowEvent* event) override {
        // A box whose value was never set has no text until the toolkit
        // writes it on the first show: nobody typed that empty text.
        if (!shown_ && this->lineEdit()->text().isEmpty()) Spin::showEvent(event);
        else KeepingRefusedText([&] { Spin::showEvent(event); });
        shown_ = true;
    }

private:
    // Delete or Backspace in a box with a prefix or a suffix ("%") removes
    // digits only: over the whole text the number goes and the marks stay,
    // the cursor between them; on a mark alone it does nothing. (The toolkit
    // would put a second suffix behind what is left of the first.) True when
    // the key was dealt with here.
    bool DeleteKeepingMarks(const QKeyEvent* event) {
        QLineEdit* edit = this->lineEdit();
        const qsizetype before = this->prefix().size(), after = this->suffix().size(), size = edit->text().size();
        if (before == 0 && after == 0) return false;
        if (edit->hasSelectedText()) {
            if (edit->selectedText() != edit->text()) return false;
            edit->setText(this->prefix() + this->suffix());
            edit->setCursorPosition(static_cast<int>(before));
            return true;
        }
        const qsizetype cut = edit->cursorPosition() - (IsBackspaceKey(event) ? 1 : 0);
        return cut >= 0 && cut < size && (cut < before || cut >= size - after);
    }
    template <class Act>
    void KeepingRefusedText(Act act) {
        if (this->hasAcceptableInput()) {
            act();
            return;
        }
        const QString typed = this->lineEdit()->text();
        act();
        if (this->lineEdit()->text() != typed) this->lineEdit()->setText(typed);
    }
    int Decimals() const {
        if constexpr (std::is_same_v<Value, int>) return 0;
        else return this->decimals();
    }
    QString Typed(const QString& text) const { return SpinNumberText(text, this->prefix(), this->suffix()); }

    std::optional<double> no_number_;
    bool shown_ = false;
};

class TIntSpinBox : public TNumberSpin<QSpinBox, int> {
    Q_OBJECT
public:
    explicit TIntSpinBox(QWidget* parent = nullptr) : TNumberSpin(parent) {}
};

class TRealSpinBox : public TNumberSpin<QDoubleSpinBox, double> {
    Q_OBJECT
public:
    explicit TRealSpinBox(QWidget* parent = nullptr) : TNumberSpin(parent) {}
};

// The problem of one number field of any of the kinds above, a price edit or
// a date field (empty for a value it takes, and for any other widget).
QString NumberFieldProblem(QWidget* field);
// Every number field on `form` that is shown on its page, in the order of the
// focus chain: the first whose text is refused is reported
// (RefuseNumberField) and false returned; true when every one is a number,
// and the spin boxes then hold their texts as their values. A field a check
// box or a choice has disabled is checked too: its dialog keeps its number
// all the same, and a text it refuses is never stored as some other number.
// (Read-only fields are not checked: nobody typed them.)
bool CheckNumberFields(QWidget* form);
// For a field whose number its dialog does not read while a check box or a
// choice disables it (a spread's factor while no spread is made): the check
// passes it by while it is disabled, and checks it again once it is enabled.
void SetNumberFieldUnreadWhileDisabled(QWidget* field);
// The check box (or radio button) that enables `field` while it is checked,
// or the choice that enables it while `index` is chosen. A refusal of the
// field while it is disabled names that control, checks or chooses it as
// the user would, and gives the field the focus to mend it.
void SetNumberFieldEnabledBy(QWidget* field, QAbstractButton* check);
void SetNumberFieldEnabledBy(QWidget* field, QComboBox* choice, int index);
// Why a field takes no more than its range, where the range is not the
// field's own (a length held to the chart's bars): said after every refusal
// of the field.
void SetNumberFieldNote(QWidget* field, const QString& note);
// Brings the tab page of `field` forward, gives it the focus with its text
// selected and shows `problem` in the program's message box. A disabled
// field is first enabled by the control that enables it (a check box, a
// choice, a checkable group box around it), and the message names that
// control; a field with no such control known is named alone.
void RefuseNumberField(QWidget* field, const QString& problem);
// The focus part of the above, for a window that tells a refusal in a line
// of its own: the page forward, the focus on the field, its text selected.
void FocusRefusedField(QWidget* field);
// Runs `check` once the focus has settled after the user moved it from
// `field` to another widget of the field's window (Tab, Shift+Tab, a click
// or a mnemonic on another field), unless the field has the focus back by
// then. A check that refuses the field's text gives the field the focus back
// from there: a focus given while the toolkit is still moving it would be
// lost, and the next key would go to the widget after the field. Not run
// for a click on a button (the button does its own work: OK refuses, Cancel
// and Close leave the window dropping the text), nor when the window loses
// the keyboard, nor while a box is up over the window.
void CheckWhenLeft(QWidget* field, std::function<void()> check);
// OK's work for a dialog read after it closes: accepts it when
// CheckNumberFields passes, else it stays open on the refused field.
void AcceptWhenNumbersRead(QDialog* dialog);
// For a field whose window acts on its number at once, with no OK to press
// (statistics, a grid's bin size): the number is taken when the user gives
// it (Enter, leaving the field, the arrows), never halfway through typing a
// longer one. Enter gives the number and presses no button; Enter, or
// leaving the field for another of its window, on a text the field refuses
// says why, naming the field, which keeps the text and the focus. The
// window's Close, its close box and Esc always leave it: a refused text is
// dropped there, and the window keeps acting on the last number it took.
void TakeNumberWhenGiven(QAbstractSpinBox* field);
// A grid cell's editor is read by the grid's TFieldCellDelegate
// (core/ui/field_cell_delegate.h).

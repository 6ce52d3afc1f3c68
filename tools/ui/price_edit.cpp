// price_edit.cpp — see price_edit.h.
#include "tools/ui/price_edit.h"

#include "core/ui/number_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// One guard for every price control of the program.
bool g_price_setting = false;

// Used both for the fixed height and for sizeHint, so that a layout asks for exactly the height
// the control has.
constexpr int kPanelHeight = 22;

// Up and down buttons stacked in 14 by 18 pixels.
QWidget* MakeSpin(QWidget* parent, const char* name, QToolButton*& up, QToolButton*& down) {
    // Hands the two buttons back through up and down, for the constructor to connect.
    auto* spin = new QWidget(parent);
    spin->setObjectName(name);
    spin->setFixedSize(kPriceSpinWidth, kPriceSpinHeight);
    auto* column = new QVBoxLayout(spin);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tuples carry the addresses of the caller's pointers, so assigning through button fills
    // up and down themselves. Each button gets half the height, 9 of 18 pixels. With NoFocus, a
    // click leaves the keyboard focus in the field, so editingFinished does not fire; the fraction
    // spins allow for that.
    for (auto [button, arrow, suffix] : {std::tuple{&up, Qt::UpArrow, "Up"}, std::tuple{&down, Qt::DownArrow, "Down"}}) {
        *button = new QToolButton(spin);
        (*button)->setObjectName(QString(name) + suffix);
        (*button)->setArrowType(arrow);
        (*button)->setAutoRaise(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->setFixedSize(kPriceSpinWidth, kPriceSpinHeight / 2);
        column->addWidget(*button);
    }
    return spin;
}

// The whole part holds at most this many digits: the count of a price's
// unit it stands for fits the part whatever the unit.
constexpr int kWholeFieldDigits = 9;

// The field type shows only in the result, so it cannot be deduced: the whole part names
// TNumberField, and the fraction takes the plain default. The field is frameless and transparent
// to let the white panel show through.
template <class Field = QLineEdit>
Field* MakeField(QWidget* parent, const char* name) {
    auto* field = new Field(parent);
    field->setObjectName(name);
    field->setFrame(false);
    field->setAlignment(Qt::AlignRight);
    field->setAutoFillBackground(false);
    field->setStyleSheet("background: transparent;");
    return field;
}

// Drops what is not a digit from a field as it is typed, keeping the caret
// where it was among the digits.
void KeepDigits(QLineEdit* field, const QString& text) {
    const std::string typed = text.toStdString();
    const std::string digits = DigitsOnly(typed);
    // Text that is already clean is left untouched, since setText would move the caret and drop
    // the undo history.
    if (digits == typed) return;
    // Counted before setText, which puts the caret at the end. With "1a2" typed and the caret
    // after the "a", one digit lies before it, so the caret lands after the 1 in "12". setText
    // does not emit textEdited, so the handler is not entered again.
    const int caret = DigitsBefore(typed, field->cursorPosition());
    field->setText(QString::fromStdString(digits));
    field->setCursorPosition(caret);
}

}  // namespace

TPriceEdit::TPriceEdit(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Without this the frame would not fill itself, and the white set for the Window role below
    // would not appear.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(90, kPanelHeight);
    setFixedHeight(kPanelHeight);
    setMinimumWidth(60);

    // The whole part is read as every number field is: a text longer than
    // the part holds is refused for its length, never taken as some other
    // number, and said when the user leaves the field or presses OK.
    auto* whole = MakeField<TNumberField>(this, "WholeField");
    // The digit limit takes effect long before the maximum: nine digits reach at most 999,999,999,
    // which also fits the int that WholeEdited converts to. A blank field reads as 0.
    whole->SetRule({.minimum = 0,
                    .maximum = 1e12,
                    .decimals = 0,
                    .blank = 0.0,
                    .otherwise = std::nullopt,
                    .max_digits = kWholeFieldDigits});
    whole_ = whole;
    CheckWhenLeft(whole_, [this] {
        if (const QString problem = NumberFieldProblem(whole_); !problem.isEmpty()) RefuseNumberField(whole_, problem);
    });
    QToolButton *whole_up, *whole_down, *fraction_up, *fraction_down;
    whole_spin_ = MakeSpin(this, "WholeSpin", whole_up, whole_down);
    separator_ = new QLabel(this);
    separator_->setObjectName("SeparatorLabel");
    QFont big = separator_->font();
    big.setPointSize(18);
    separator_->setFont(big);
    separator_->setAlignment(Qt::AlignCenter);
    separator_->setAttribute(Qt::WA_TranslucentBackground);
    fraction_ = MakeField(this, "FractionField");
    fraction_spin_ = MakeSpin(this, "FractionSpin", fraction_up, fraction_down);

    // textEdited fires for the user's typing but not for setText, so Show can rewrite the fields
    // without coming back here. The whole part is taken at each keystroke; the fraction is only
    // stripped to digits while typed and is taken on Enter or when the field loses focus.
    connect(whole_, &QLineEdit::textEdited, this, &TPriceEdit::WholeEdited);
    connect(fraction_, &QLineEdit::textEdited, this, [this](const QString& t) { KeepDigits(fraction_, t); });
    connect(fraction_, &QLineEdit::editingFinished, this, &TPriceEdit::TakeFractionText);
    connect(whole_up, &QToolButton::clicked, this, [this] { Change([](TPriceEntry& e) { return e.SpinWholeUp(); }); });
    connect(whole_down, &QToolButton::clicked, this,
            [this] { Change([](TPriceEntry& e) { return e.SpinWholeDown(); }); });
    // The click does not take the focus, so a fraction just typed may not be in the entry yet. It
    // is taken first: with 25 in the entry and 30 typed, the spin starts from 30. Both steps run
    // in one Change, so the owner hears of them once.
    connect(fraction_up, &QToolButton::clicked, this, [this] {
        const int typed = entry_.ReadFractionText(fraction_->text().toStdString());
        Change([typed](TPriceEntry& e) {
            const bool taken = e.SetFraction(typed);
            // The spin stands on the left so that it runs even when the typed text already changed
            // the entry; the other way round, || would skip it.
            return e.SpinFractionUp() || taken;
        });
    });
    connect(fraction_down, &QToolButton::clicked, this, [this] {
        const int typed = entry_.ReadFractionText(fraction_->text().toStdString());
        Change([typed](TPriceEntry& e) {
            const bool taken = e.SetFraction(typed);
            return e.SpinFractionDown() || taken;
        });
    });

    // Needs the fields, separator and spins to exist, as both calls show the entry and lay the
    // children out.
    SetDenominator(100);
    SetValue(1.2);   // what a new control holds until its owner sets a price
}

template <class F>
void TPriceEdit::Change(F&& change) {
    // The flag is shared, so an OnChange handler that sets another price control, or this one, has
    // no effect: the entry is not touched and no signal follows.
    if (g_price_setting) return;
    g_price_setting = true;
    const bool changed = change(entry_);
    // Shown even when the entry did not change, so that text the entry did not take is replaced by
    // what it holds.
    Show();
    // Emitted while the guard is still set; clearing it first would let the handler's own settings
    // start further changes.
    if (changed) emit OnChange();
    g_price_setting = false;
}

void TPriceEdit::SetWholeValue(int whole) { Change([whole](TPriceEntry& e) { return e.SetWhole(whole); }); }
void TPriceEdit::SetMaxWhole(int max_whole) { Change([max_whole](TPriceEntry& e) { return e.SetMaxWhole(max_whole); }); }
void TPriceEdit::SetFractionValue(int fraction) {
    Change([fraction](TPriceEntry& e) { return e.SetFraction(fraction); });
}

void TPriceEdit::SetValue(double value) {
    Change([value](TPriceEntry& e) { return e.SetValue(value); });
    LayOut();
}

void TPriceEdit::SetDenominator(int denominator) {
    Change([denominator](TPriceEntry& e) { return e.SetDenominator(denominator); });
    ShowSteps();
}

void TPriceEdit::SetPriceFormat(const TPriceFormat& format) {
    Change([&format](TPriceEntry& e) { return e.SetSteps(format.steps, format.unit); });
    ShowSteps();
}

// Needed after each change of steps, because the separator, the hint and the number of fraction
// digits all depend on them.
void TPriceEdit::ShowSteps() {
    separator_->setText(QString::fromStdString(entry_.Separator()));
    const bool fraction = entry_.HasFraction();
    setToolTip(entry_.IsDecimal() || !fraction ? QString() : QString::fromStdString(entry_.Hint()));
    // The casts give the braced list one element type, which the loop requires.
    for (QWidget* w : {static_cast<QWidget*>(separator_), static_cast<QWidget*>(fraction_), fraction_spin_})
        w->setVisible(fraction);
    // sizeHint depends on the fraction's digits, so a surrounding layout has to be told to ask
    // again.
    updateGeometry();
    LayOut();
}

// Adds up the parts and never goes below 90. With digits 7 pixels wide and no fraction the sum is
// 2 + 49 + 8 + 14 + 7 = 80, so 90 is returned; with digits of 9 pixels it is 94.
QSize TPriceEdit::sizeHint() const {
    const int digit = fraction_->fontMetrics().horizontalAdvance(QLatin1Char('8'));
    constexpr int kWholeDigits = 7;
    const int fraction = entry_.HasFraction()
                             ? kPriceSpinWidth + kPriceSeparatorWidth + digit * entry_.FractionDigits() + 4
                             : 0;
    return {std::max(90, 2 + digit * kWholeDigits + 8 + kPriceSpinWidth + fraction + 7), kPanelHeight};
}

void TPriceEdit::Show() {
    const QString whole = QString::fromStdString(entry_.WholeText());
    // An emptied field stays empty while it is typed into: it stands for 0.
    if (whole_->text() != whole && !(whole_->text().isEmpty() && entry_.Whole() == 0)) whole_->setText(whole);
    fraction_->setText(QString::fromStdString(entry_.FractionText()));
}

// Takes the number as it is typed, so OnChange can fire at each keystroke.
void TPriceEdit::WholeEdited(const QString& text) {
    KeepDigits(whole_, text);
    double number = 0;
    // A text the field refuses changes nothing; it stays to be mended.
    if (!static_cast<TNumberField*>(whole_)->Problem(number).isEmpty()) return;
    // The field has accepted the text, so it has at most nine digits and the conversion cannot
    // overflow.
    const int typed = static_cast<int>(number);
    // Read after KeepDigits has placed it and put back after Change, because Show may call setText
    // and send it to the end. The limit covers a rewritten text that is shorter: a caret at 3 in a
    // text now one character long goes to 1.
    const int caret = whole_->cursorPosition();
    Change([typed](TPriceEntry& e) { return e.SetWhole(typed); });
    whole_->setCursorPosition(std::min(caret, static_cast<int>(whole_->text().size())));
}

// Show runs within Change, so the field is also rewritten in the entry's own format.
void TPriceEdit::TakeFractionText() {
    const int typed = entry_.ReadFractionText(fraction_->text().toStdString());
    Change([typed](TPriceEntry& e) { return e.SetFraction(typed); });
}

// The children are placed by hand, not by a Qt layout, so each new size has to be laid out here.
void TPriceEdit::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    LayOut();
}

void TPriceEdit::LayOut() {
    const int digit = fraction_->fontMetrics().horizontalAdvance(QLatin1Char('8'));
    TPriceEditLayout l = LayOutPriceEdit(width(), digit, entry_.FractionDigits());
    // At a width of 90 the whole field gets 90 - 14 - 5 = 71 pixels, and its spin starts one pixel
    // after it. A very narrow control gives 0, not a negative width.
    if (!entry_.HasFraction()) {
        // No fraction: the whole field takes the room up to its spin.
        l.whole_width = std::max(0, width() - kPriceSpinWidth - 5);
        l.whole_spin_x = l.whole_x + l.whole_width + 1;
    }
    // Centres the 18-pixel fields and spins in the 22-pixel panel, 2 pixels from the top.
    const int field_y = (height() - kPriceSpinHeight) / 2;
    whole_->setGeometry(l.whole_x, field_y, l.whole_width, kPriceSpinHeight);
    whole_spin_->move(l.whole_spin_x, field_y);
    separator_->setGeometry(l.separator_x, 0, kPriceSeparatorWidth, height());
    fraction_->setGeometry(l.fraction_x, field_y, l.fraction_width, kPriceSpinHeight);
    fraction_spin_->move(l.fraction_spin_x, field_y);
}

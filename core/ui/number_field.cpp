// number_field.cpp — see number_field.h.
#include "core/ui/number_field.h"

#include "common/number_text.h"
#include "core/prompt.h"
#include "core/ui/date_field.h"
#include "core/ui/simple_price_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr const char* kCaptionProperty = "numberFieldCaption";
constexpr const char* kUnreadWhileDisabledProperty = "numberFieldUnreadWhileDisabled";
constexpr const char* kNoteProperty = "numberFieldNote";
constexpr const char* kEnablerProperty = "numberFieldEnabledBy";
constexpr const char* kEnablerIndexProperty = "numberFieldEnabledByIndex";

// A range worth telling: the wide default one is not.
bool TellsRange(const TNumberRule& rule) { return rule.minimum > -1e11 || rule.maximum < 1e11; }

QString WhatItTakes(const TNumberRule& rule) {
    QString what = rule.decimals == 0 ? QStringLiteral("a whole number")
                   : rule.decimals == 1 ? QStringLiteral("a number with at most 1 decimal")
                                        : QStringLiteral("a number with at most %1 decimals").arg(rule.decimals);
    if (TellsRange(rule))
        what += QStringLiteral(" from %1 to %2").arg(FieldNumberText(rule.minimum, rule.decimals),
                                                    FieldNumberText(rule.maximum, rule.decimals));
    return what;
}

QString Strip(QString text, const QString& prefix, const QString& suffix) {
    text = text.trimmed();
    if (!prefix.isEmpty() && text.startsWith(prefix.trimmed())) text.remove(0, prefix.trimmed().size());
    if (!suffix.isEmpty() && text.endsWith(suffix.trimmed())) text.chop(suffix.trimmed().size());
    return text;
}

}  // namespace

namespace {

QString ReadStrictly(const QString& caption, const QString& text, const TNumberRule& rule, double& value) {
    const QString named = QStringLiteral("\"%1\"").arg(caption);
    if (text.trimmed().isEmpty()) {
        if (rule.blank) {
            value = *rule.blank;
            return {};
        }
        return QStringLiteral("%1 is blank: it takes %2.").arg(named, WhatItTakes(rule));
    }
    double v = 0;
    // A whole number holds no decimal mark: "1,000" may mean a thousand
    // written with a group separator, and is never taken as 1.
    const bool mark = text.contains('.') || text.contains(',');
    // A whole-number field speaks of whole numbers only: no decimal point is
    // offered where none is taken.
    if ((rule.decimals == 0 && mark) || !numtext::ReadTyped(text.toStdString(), v))
        return rule.decimals == 0
                   ? QStringLiteral("\"%1\" is no whole number for %2: it takes %3, written without a decimal point "
                                    "or group separator.")
                         .arg(text.trimmed(), named, WhatItTakes(rule))
                   : QStringLiteral("\"%1\" is no number for %2: it takes %3, with \".\" or \",\" as the decimal "
                                    "point and no group separator.")
                         .arg(text.trimmed(), named, WhatItTakes(rule));
    const bool in_range = v >= rule.minimum && v <= rule.maximum;
    const auto too_long = [&](int digits) {
        return (rule.decimals == 0
                    ? QStringLiteral("\"%1\" has too many digits for %2: it takes a whole number of at most %3 "
                                     "digits.")
                    : QStringLiteral("\"%1\" has too many digits for %2: it takes at most %3 digits before the "
                                     "decimal point."))
            .arg(text.trimmed(), named)
            .arg(digits);
    };
    // A field that holds so many digits refuses a longer number for its length.
    if (rule.max_digits > 0 && std::fabs(v) >= std::pow(10.0, rule.max_digits)) return too_long(rule.max_digits);
    // Past a range too wide to be worth telling, the number is too long:
    // that is the reason, not its decimals.
    if (!in_range && !TellsRange(rule)) {
        const double bound = std::max(std::fabs(rule.minimum), std::fabs(rule.maximum));
        return too_long(static_cast<int>(std::floor(std::log10(bound))));
    }
    const double scaled = v * std::pow(10.0, rule.decimals);
    const bool fits = std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::fabs(scaled));
    if (!fits || !in_range)
        return QStringLiteral("\"%1\" does not fit %2: it takes %3.").arg(text.trimmed(), named, WhatItTakes(rule));
    value = v == 0 ? 0.0 : v;  // "-0" is 0
    return {};
}

}  // namespace

QString ReadFieldNumber(const QString& caption, const QString& text, const TNumberRule& rule, double& value) {
    const QString problem = ReadStrictly(caption, text, rule, value);
    if (!problem.isEmpty() && rule.otherwise) {
        value = *rule.otherwise;
        return {};
    }
    return problem;
}

QString FieldNumberText(double value, int decimals) {
    return QString::fromStdString(numtext::Fixed(value == 0 ? 0.0 : value, std::max(decimals, 0)));
}

QString NumberFieldCaption(const QWidget* field) {
    if (!field) return {};
    const QString set = field->property(kCaptionProperty).toString();
    if (!set.isEmpty()) return set;
    if (const QWidget* window = field->window())
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == field && !label->text().isEmpty()) {
                QString text = label->text();
                text.remove('&');
                text = text.trimmed();
                if (text.endsWith(':')) text.chop(1);
                return text;
            }
    if (!field->accessibleName().isEmpty()) return field->accessibleName();
    return field->objectName();
}

void SetNumberFieldCaption(QWidget* field, const QString& caption) {
    field->setProperty(kCaptionProperty, caption);
}

int NumberFieldWidth(const QWidget* field, const QString& widest) {
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    constexpr int kInnerMargin = 2;  // a line edit's text stands this far inside its frame, each side
    constexpr int kCursor = 2;
    const QFontMetrics metrics = field->fontMetrics();
    // Each digit as wide as the widest digit of the font.
    QChar wide = '0';
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(wide)) wide = QChar(d);
    QString shown = widest;
    for (QChar& c : shown)
        if (c.isDigit()) c = wide;
    return metrics.horizontalAdvance(shown) + 2 * (frame + kInnerMargin) + kCursor;
}

QString WidestNumberText(int whole_digits, int decimals) {
    QString text = QStringLiteral("-") + QString(std::max(1, whole_digits), '9');
    if (decimals > 0) text += '.' + QString(decimals, '9');
    return text;
}

void SetNumberFieldUnreadWhileDisabled(QWidget* field) { field->setProperty(kUnreadWhileDisabledProperty, true); }

void SetNumberFieldEnabledBy(QWidget* field, QAbstractButton* check) {
    field->setProperty(kEnablerProperty, QVariant::fromValue<QObject*>(check));
}

void SetNumberFieldEnabledBy(QWidget* field, QComboBox* choice, int index) {
    field->setProperty(kEnablerProperty, QVariant::fromValue<QObject*>(choice));
    field->setProperty(kEnablerIndexProperty, index);
}

void SetNumberFieldNote(QWidget* field, const QString& note) { field->setProperty(kNoteProperty, note); }

// ---- the line edit ----

TNumberField::TNumberField(QWidget* parent, const TNumberRule& rule) : QLineEdit(parent), rule_(rule) {}

void TNumberField::SetNumber(double value) { setText(FieldNumberText(value, rule_.decimals) + suffix_); }

QString TNumberField::NumberText() const { return Strip(text(), {}, suffix_); }

QString TNumberField::Problem(double& value) const {
    return ReadFieldNumber(NumberFieldCaption(this), NumberText(), rule_, value);
}

QString TNumberField::StrictProblem(double& value) const {
    TNumberRule strict = rule_;
    strict.otherwise.reset();
    return ReadFieldNumber(NumberFieldCaption(this), NumberText(), strict, value);
}

bool TNumberField::IsNumber() const {
    double v = 0;
    return Problem(v).isEmpty();
}

double TNumberField::Number() const {
    double v = 0;
    return Problem(v).isEmpty() ? v : 0.0;
}

// ---- the spin boxes ----

QString SpinNumberText(const QString& text, const QString& prefix, const QString& suffix) {
    return Strip(text, prefix, suffix);
}

bool IsEnterKey(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

bool IsDeletingKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
}

bool IsBackspaceKey(const QKeyEvent* event) { return event->key() == Qt::Key_Backspace; }

void IgnoreKey(QKeyEvent* event) { event->ignore(); }

// ---- the check of a form ----

namespace {

QString BareProblem(QWidget* field) {
    double v = 0;
    if (auto* edit = qobject_cast<TNumberField*>(field)) return edit->Problem(v);
    if (auto* spin = qobject_cast<TIntSpinBox*>(field)) return spin->Problem();
    if (auto* spin = qobject_cast<TRealSpinBox*>(field)) return spin->Problem();
    if (auto* price = qobject_cast<TSimplePriceEdit*>(field)) return price->Problem();
    return DateFieldProblem(field);  // a date is checked with the numbers
}

}  // namespace

QString NumberFieldProblem(QWidget* field) {
    const QString problem = BareProblem(field);
    const QString note = field ? field->property(kNoteProperty).toString() : QString();
    return problem.isEmpty() || note.isEmpty() ? problem : problem + ' ' + note;
}

namespace {

bool IsNumberField(QWidget* w) {
    return qobject_cast<TNumberField*>(w) || qobject_cast<TIntSpinBox*>(w) || qobject_cast<TRealSpinBox*>(w) ||
           qobject_cast<TSimplePriceEdit*>(w) || qobject_cast<TDateField*>(w);
}

// A field the check reads: not hidden, a page of a tab widget behind another
// page counting as shown, and not read-only. Enabled or not: a check box or
// a choice that disables a field leaves its number to be kept.
bool Reachable(QWidget* field, QWidget* form) {
    if (!field->isEnabled() && field->property(kUnreadWhileDisabledProperty).toBool()) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(field); edit && edit->isReadOnly()) return false;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field); spin && spin->isReadOnly()) return false;
    for (QWidget* w = field; w && w != form; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        const bool page = tabs && tabs->indexOf(w) >= 0;
        if (w->isHidden() && !page) return false;
    }
    return true;
}

}  // namespace

bool CheckNumberFields(QWidget* form) {
    // In the order of the focus chain from the form, then any field outside it.
    QList<QWidget*> fields;
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (IsNumberField(w) && form->isAncestorOf(w) && !fields.contains(w)) fields.append(w);
    for (QWidget* w : form->findChildren<QWidget*>())
        if (IsNumberField(w) && !fields.contains(w)) fields.append(w);
    for (QWidget* field : fields) {
        if (!Reachable(field, form)) continue;
        const QString problem = NumberFieldProblem(field);
        if (!problem.isEmpty()) {
            RefuseNumberField(field, problem);
            return false;
        }
    }
    for (QWidget* field : fields)
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field); spin && Reachable(field, form)) spin->interpretText();
    return true;
}

namespace {

void BringPageForward(QWidget* field) {
    for (QWidget* page = field; page; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
    }
}

void TakeFocus(QWidget* field) {
    // The keyboard goes back to the field's window, whichever window the box
    // that told the refusal left it to.
    if (QWidget* window = field->window(); window->isVisible() && window != QApplication::activeWindow())
        window->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
}

}  // namespace

namespace {

QString ControlText(QString text) {
    text.remove('&');
    text = text.trimmed();
    if (text.endsWith(':')) text.chop(1);
    return text;
}

// Enables a disabled field as the user would, through the control that
// enables it; what to add to its refusal, saying which control that was
// (empty when none is known).
QString EnableRefusedField(QWidget* field) {
    if (field->isEnabled()) return {};
    const QString named = QStringLiteral("\"%1\"").arg(NumberFieldCaption(field));
    QObject* enabler = field->property(kEnablerProperty).value<QObject*>();
    if (auto* check = qobject_cast<QAbstractButton*>(enabler); check && check->isEnabled()) {
        BringPageForward(check);
        if (!check->isChecked()) check->click();
        return QStringLiteral("%1 is read while \"%2\" is checked: it is checked now, to mend %1.")
            .arg(named, ControlText(check->text()));
    }
    if (auto* choice = qobject_cast<QComboBox*>(enabler); choice && choice->isEnabled()) {
        const int index = field->property(kEnablerIndexProperty).toInt();
        BringPageForward(choice);
        if (choice->currentIndex() != index) {
            choice->setCurrentIndex(index);
            emit choice->activated(index);
        }
        return QStringLiteral("%1 is read while \"%2\" is chosen in \"%3\": it is chosen now, to mend %1.")
            .arg(named, choice->itemText(index), NumberFieldCaption(choice));
    }
    // A checkable group box disables what it holds while it is clear.
    for (QWidget* w = field->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(w); group && group->isCheckable() && !group->isChecked()) {
            group->setChecked(true);
            return QStringLiteral("%1 is read while \"%2\" is checked: it is checked now, to mend %1.")
                .arg(named, ControlText(group->title()));
        }
    return {};
}

}  // namespace

void RefuseNumberField(QWidget* field, const QString& problem) {
    const QString enabled = EnableRefusedField(field);
    BringPageForward(field);
    CurrentPrompt().ShowMessage((enabled.isEmpty() ? problem : problem + ' ' + enabled).toStdString(), "");
    TakeFocus(field);
}

void FocusRefusedField(QWidget* field) {
    BringPageForward(field);
    TakeFocus(field);
}

void AcceptWhenNumbersRead(QDialog* dialog) {
    if (CheckNumberFields(dialog)) dialog->accept();
}

namespace {

// The watch of CheckWhenLeft on one field.
class TLeaveWatch : public QObject {
public:
    TLeaveWatch(QWidget* field, std::function<void()> check) : QObject(field), field_(field), check_(std::move(check)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || event->type() != QEvent::FocusOut) return false;
        // The user moving on to another widget of the window: Tab and
        // Shift+Tab always; a click or a mnemonic when it goes to another
        // field. A button clicked does its own work with the text: OK, Save
        // or Apply tell its refusal themselves, Cancel, Close and their kind
        // leave the window dropping it, and a button that needs no number
        // needs none of this one. (The press on the button would otherwise be
        // lost to the field taking the keyboard back, and the click with it.)
        // Not the window losing the keyboard, nor a box coming up over it.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* now = QApplication::focusWidget();
        if (!now || now->window() != field_->window()) return false;
        const bool by_key = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason;
        const bool to_field = (why == Qt::MouseFocusReason || why == Qt::ShortcutFocusReason) &&
                              !qobject_cast<const QAbstractButton*>(now);
        if (!by_key && !to_field) return false;
        // Once the focus has settled: a refusal then gives the field the
        // keyboard back for good.
        QTimer::singleShot(0, this, [this] {
            if (field_->hasFocus() || !field_->isVisible() || !field_->isEnabled()) return;
            // A box already up over the window has told the user what there
            // was to tell: one step of the user's, one refusal at most.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != field_->window()) return;
            check_();
        });
        return false;
    }

private:
    QWidget* field_;
    std::function<void()> check_;
};

}  // namespace

void CheckWhenLeft(QWidget* field, std::function<void()> check) { new TLeaveWatch(field, std::move(check)); }

namespace {

// A field of TakeNumberWhenGiven: Enter gives its number or tells why not;
// so does leaving it for another field of the window.
class TGivenNumber : public QObject {
public:
    explicit TGivenNumber(QAbstractSpinBox* field) : QObject(field), field_(field) {}

    // Tells the field's refusal (and keeps its text and the focus); false then.
    bool Given() {
        if (const QString problem = NumberFieldProblem(field_); !problem.isEmpty()) {
            RefuseNumberField(field_, problem);
            return false;
        }
        field_->interpretText();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || event->type() != QEvent::KeyPress || !IsEnterKey(static_cast<QKeyEvent*>(event)))
            return false;
        // Enter gives the number to the window; it presses no button.
        Given();
        return true;
    }

private:
    QAbstractSpinBox* field_;
};

}  // namespace

void TakeNumberWhenGiven(QAbstractSpinBox* field) {
    field->setKeyboardTracking(false);
    auto* given = new TGivenNumber(field);
    field->installEventFilter(given);
    // Leaving the field for another of its window gives the number too.
    CheckWhenLeft(field, [given] { given->Given(); });
}

// date_field.cpp — see date_field.h.
#include "core/ui/date_field.h"

#include "common/civil_date.h"
#include "core/date_locale.h"
#include "core/text_utils.h"
#include "core/ui/day_calendar.h"
#include "core/ui/number_field.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

enum class TPart { kYear, kMonth, kDay, kHour, kMinute, kSecond, kAmPm, kText };

// One piece of a format: a field or text written as it stands.
struct TToken {
    TPart part = TPart::kText;
    int letters = 1;   // how many letters the format gave the field
    QString text;      // kText: the text; kAmPm: "AP" or "ap"
};

bool IsDatePart(TPart p) { return p == TPart::kYear || p == TPart::kMonth || p == TPart::kDay; }
bool IsNumberPart(TPart p) { return p != TPart::kAmPm && p != TPart::kText; }

std::vector<TToken> Tokens(const QString& format) {
    std::vector<TToken> out;
    auto text = [&](QChar c) {
        if (out.empty() || out.back().part != TPart::kText) out.push_back({TPart::kText, 0, {}});
        out.back().text += c;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n] == c) ++n;
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < format.size() && format[j] != u'\'') text(format[j++]);
            i = j + 1;
            continue;
        }
        TPart part = TPart::kText;
        if (c == u'y') part = TPart::kYear;
        else if (c == u'M') part = TPart::kMonth;
        else if (c == u'd') part = TPart::kDay;
        else if (c == u'h' || c == u'H') part = TPart::kHour;
        else if (c == u'm') part = TPart::kMinute;
        else if (c == u's') part = TPart::kSecond;
        else if (c == u'A' || c == u'a') {
            // "AP", "ap", or the letter alone
            const bool lower = c == u'a';
            n = (i + 1 < format.size() && (format[i + 1] == u'P' || format[i + 1] == u'p')) ? 2 : 1;
            out.push_back({TPart::kAmPm, 2, lower ? QStringLiteral("ap") : QStringLiteral("AP")});
            i += n;
            continue;
        }
        if (part == TPart::kText) {
            for (qsizetype k = 0; k < n; ++k) text(c);
        } else {
            out.push_back({part, static_cast<int>(std::min<qsizetype>(n, 4)), {}});
        }
        i += n;
    }
    return out;
}

// Whether the year is the format's first number ("yyyy-MM-dd").
bool YearLeads(const std::vector<TToken>& tokens) {
    for (const TToken& t : tokens)
        if (IsNumberPart(t.part)) return t.part == TPart::kYear;
    return false;
}

bool HasPart(const std::vector<TToken>& tokens, TPart part) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const TToken& t) { return t.part == part; });
}
bool FormatHasDate(const std::vector<TToken>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(), [](const TToken& t) { return IsDatePart(t.part); });
}
bool FormatHasTime(const std::vector<TToken>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const TToken& t) { return IsNumberPart(t.part) && !IsDatePart(t.part); });
}

// The most digits a field takes: four for a year written with four letters.
int Width(const TToken& t) { return t.part == TPart::kYear && t.letters >= 3 ? 4 : 2; }

const QDate kTimeOnlyDate(1899, 12, 30);

QString Kind(const std::vector<TToken>& tokens) {
    const bool date = FormatHasDate(tokens), time = FormatHasTime(tokens);
    return date && time ? QStringLiteral("date and time") : date ? QStringLiteral("date") : QStringLiteral("time");
}

// The format as the user reads it in a message.
QString Shown(QString format) {
    format.replace(QStringLiteral("AP"), QStringLiteral("AM/PM"));
    format.replace(QStringLiteral("ap"), QStringLiteral("am/pm"));
    format.remove(u'\'');
    return format;
}

// One field of the text shown: where it stands.
struct TSpan {
    TPart part;
    qsizetype start, end;
};

QString Write(const QDateTime& value, const std::vector<TToken>& tokens, std::vector<TSpan>* spans) {
    const bool twelve = HasPart(tokens, TPart::kAmPm);
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    for (const TToken& token : tokens) {
        const qsizetype start = out.size();
        auto number = [&](int v, int digits) { out += QStringLiteral("%1").arg(v, digits, 10, QChar(u'0')); };
        switch (token.part) {
            case TPart::kYear:
                if (token.letters >= 3) number(d.year(), 4);
                else number(d.year() % 100, 2);
                break;
            case TPart::kMonth: number(d.month(), token.letters >= 2 ? 2 : 1); break;
            case TPart::kDay: number(d.day(), token.letters >= 2 ? 2 : 1); break;
            case TPart::kHour: {
                int h = t.hour();
                if (twelve) h = h % 12 == 0 ? 12 : h % 12;
                number(h, token.letters >= 2 ? 2 : 1);
                break;
            }
            case TPart::kMinute: number(t.minute(), 2); break;
            case TPart::kSecond: number(t.second(), 2); break;
            case TPart::kAmPm: {
                const QString mark = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                out += token.text == QStringLiteral("ap") ? mark.toLower() : mark;
                break;
            }
            case TPart::kText: out += token.text; break;
        }
        if (spans && token.part != TPart::kText) spans->push_back({token.part, start, out.size()});
    }
    return out;
}

// How many digits the format's fields write at their widest: the length of
// its digits alone.
qsizetype FullDigits(const std::vector<TToken>& tokens) {
    qsizetype n = 0;
    for (const TToken& t : tokens)
        if (IsNumberPart(t.part)) n += Width(t);
    return n;
}

// The format's one number field written with a single letter ("H" of
// "H:mm"), which may be typed with one digit; none when it has no such field
// or more than one, whose digits alone could then be cut more than one way.
const TToken* SingleLetterField(const std::vector<TToken>& tokens) {
    const TToken* found = nullptr;
    for (const TToken& t : tokens) {
        if (!IsNumberPart(t.part) || t.letters != 1) continue;
        if (found) return nullptr;
        found = &t;
    }
    return found;
}

// The lengths of digits alone the format takes, as a message says them:
// "4", "3 or 4", "8 or 12" (a date whose time is left out).
QString DigitCounts(const std::vector<TToken>& tokens) {
    std::vector<qsizetype> counts;
    const qsizetype full = FullDigits(tokens);
    if (SingleLetterField(tokens)) counts.push_back(full - 1);
    if (FormatHasDate(tokens) && FormatHasTime(tokens)) {
        qsizetype date = 0;
        for (const TToken& t : tokens)
            if (IsDatePart(t.part)) date += Width(t);
        counts.push_back(date);
    }
    counts.push_back(full);
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    QString out;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (i > 0) out += i + 1 == counts.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        out += QString::number(counts[i]);
    }
    return out;
}

}  // namespace

QString FieldDateTimeText(const QDateTime& value, const QString& format) {
    return Write(value, Tokens(format), nullptr);
}

namespace {

// A model pattern ("dd.mm.yyyy") in a field's letters, or empty when a field
// cannot show it in numbers.
QString FieldLettersOf(const std::string& pattern) {
    QString format;
    for (const char c : pattern) {
        switch (c) {
            case 'm': case 'M': format += u'M'; break;
            case 'd': case 'D': format += u'd'; break;
            case 'y': case 'Y': format += u'y'; break;
            default:
                // Another letter (or a quote) would be read as a field of its own.
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'') return {};
                format += QChar::fromLatin1(c);
        }
    }
    int years = 0, months = 0, days = 0;
    for (const TToken& t : Tokens(format)) {
        if (t.part == TPart::kYear) years += (t.letters == 2 || t.letters == 4) ? 1 : 2;
        if (t.part == TPart::kMonth) months += t.letters <= 2 ? 1 : 2;  // a month's name is no number
        if (t.part == TPart::kDay) days += t.letters <= 2 ? 1 : 2;      // nor a day's
    }
    return years == 1 && months == 1 && days == 1 ? format : QString();
}

}  // namespace

QString UserShortDateFormat(bool with_time) {
    // The order a formula reads a date typed in numbers in, too.
    QString format = FieldLettersOf(NumericShortDateFormat());
    if (format.isEmpty()) format = FieldLettersOf(TDateLocale{}.ShortDateFormat);
    return with_time ? format + QStringLiteral(" hh:mm") : format;
}

QString ReadFieldDateTime(const QString& caption, const QString& text, const QString& format, QDate first,
                          QDate last, QDateTime& value) {
    const std::vector<TToken> tokens = Tokens(format);
    const QString named = QStringLiteral("\"%1\"").arg(caption);
    const QString kind = Kind(tokens);
    const QString takes = QStringLiteral("it takes a %1 written as %2").arg(kind, Shown(format));
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return QStringLiteral("%1 is blank: %2.").arg(named, takes);
    const QString refused =
        QStringLiteral("\"%1\" is no %2 for %3: %4, or its %5 digits alone.").arg(typed, kind, named, takes, DigitCounts(tokens));

    // The text's runs of digits and of letters; anything else separates them.
    QStringList digits;
    QString mark;
    for (qsizetype i = 0; i < typed.size();) {
        qsizetype j = i;
        if (typed[i].isDigit()) {
            while (j < typed.size() && typed[j].isDigit() && typed[j].unicode() < 128) ++j;
            if (j == i) return refused;  // a digit of another script
            digits << typed.mid(i, j - i);
        } else if (typed[i].isLetter()) {
            while (j < typed.size() && typed[j].isLetter()) ++j;
            if (!mark.isEmpty()) return refused;
            mark = typed.mid(i, j - i).toUpper();
        } else {
            ++j;
        }
        i = j;
    }
    // AM or PM after the hours reads them on the 12-hour clock, whichever
    // clock the field shows.
    std::optional<bool> pm;
    if (!mark.isEmpty()) {
        if (!HasPart(tokens, TPart::kHour)) return refused;
        if (mark == u"AM" || mark == u"A") pm = false;
        else if (mark == u"PM" || mark == u"P") pm = true;
        else return refused;
    }

    // Digits alone one short of the format's: its one field of a single
    // letter (the hours of "H:mm", so "930" is 9:30) is the field written
    // with one digit.
    const TToken* short_field = nullptr;
    if (digits.size() == 1 && digits.front().size() == FullDigits(tokens) - 1) short_field = SingleLetterField(tokens);

    // Each field takes the digits of its run up to its width; a run longer
    // than a field goes on into the next, so that digits alone read field by field.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    qsizetype run = 0, at = 0;
    bool first_field = true;
    for (const TToken& token : tokens) {
        if (!IsNumberPart(token.part)) continue;
        if (run >= digits.size()) {
            // Only the time may be left out, and then it is midnight.
            if (IsDatePart(token.part)) return refused;
            break;
        }
        const QString& r = digits[run];
        const int width = &token == short_field ? 1 : Width(token);
        const qsizetype take = std::min<qsizetype>(width, r.size() - at);
        const int v = r.mid(at, take).toInt();
        at += take;
        if (at >= r.size()) {
            ++run;
            at = 0;
        }
        const bool leads = first_field;
        first_field = false;
        switch (token.part) {
            case TPart::kYear:
                // A year that leads the format ("yyyy-MM-dd") takes its four
                // digits: two digits there are as likely the day or the month
                // of a date typed in another order ("14.03.27").
                if (take == 2 && !(leads && token.letters >= 3)) year = civil::YearOfTwoDigits(v);
                else if (take == 4) year = v;
                else return refused;
                break;
            case TPart::kMonth: month = v; break;
            case TPart::kDay: day = v; break;
            case TPart::kHour: hour = v; break;
            case TPart::kMinute: minute = v; break;
            case TPart::kSecond: second = v; break;
            default: break;
        }
    }
    if (run < digits.size()) return refused;  // digits no field takes
    if (pm) {
        if (hour < 1 || hour > 12) return refused;
        hour = hour % 12 + (*pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return refused;
    const QTime time(hour, minute, second);
    QDate date = kTimeOnlyDate;
    if (FormatHasDate(tokens)) {
        // Where the field's order gives no day, the other order of day and
        // month is tried, as a formula reads a date typed in numbers; a
        // year-first date reads one way only.
        if (!QDate(year, month, day).isValid() && !YearLeads(tokens) && HasPart(tokens, TPart::kDay) &&
            HasPart(tokens, TPart::kMonth))
            std::swap(day, month);
        date = QDate(year, month, day);
        if (!date.isValid()) return refused;
        if (date < first || date > last) {
            const QString date_format = QStringLiteral("yyyy-MM-dd");
            return QStringLiteral("\"%1\" does not fit %2: it takes a date from %3 to %4.")
                .arg(typed, named, first.toString(date_format), last.toString(date_format));
        }
    }
    value = QDateTime(date, time);
    return {};
}

namespace {

// The calendar of a date field: a popup that Escape closes.
class TCalendarPopup final : public TDayCalendar {
public:
    explicit TCalendarPopup(QWidget* parent) : TDayCalendar(parent) {
        setWindowFlags(Qt::Popup);
        setObjectName("DateFieldCalendar");
        setGridVisible(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        TDayCalendar::keyPressEvent(event);
    }
};

}  // namespace

TDateField::TDateField(const QString& format, QWidget* parent) : QLineEdit(parent), format_(format) {
    last_value_ = QDateTime(HasDate() ? QDate::currentDate() : kTimeOnlyDate, QTime(0, 0));
    if (HasDate()) {
        QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        calendar->setToolTip("Calendar");
        calendar->setObjectName("DateFieldCalendarButton");
        connect(calendar, &QAction::triggered, this, &TDateField::ShowCalendar);
    }
    connect(this, &QLineEdit::textChanged, this, [this] { TakeText(); });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (IsValid()) SetDateTime(DateTime());  // shows what it read, as it is kept
    });
}

void TDateField::SetFormat(const QString& format) {
    const QDateTime value = DateTime();
    format_ = format;
    SetDateTime(value);
}

bool TDateField::HasDate() const { return FormatHasDate(Tokens(format_)); }

void TDateField::SetRange(QDate first, QDate last) {
    first_ = first;
    last_ = last;
}

void TDateField::SetDateTime(const QDateTime& value) {
    if (!value.isValid() && !(value.time().isValid() && !HasDate())) {
        clear();  // no date: nothing shown rather than a day that is none
        return;
    }
    QDateTime v = value;
    if (!HasDate()) v.setDate(kTimeOnlyDate);
    const QString text = FieldDateTimeText(v, format_);
    if (text != this->text()) setText(text);
    else TakeText();
}

QString TDateField::Problem(QDateTime& value) const {
    return ReadFieldDateTime(NumberFieldCaption(this), text(), format_, first_, last_, value);
}

bool TDateField::IsValid() const {
    QDateTime v;
    return Problem(v).isEmpty();
}

QDateTime TDateField::DateTime() const {
    QDateTime v;
    return Problem(v).isEmpty() ? v : last_value_;
}

void TDateField::TakeText() {
    QDateTime v;
    if (!Problem(v).isEmpty() || v == last_value_) return;
    last_value_ = v;
    emit DateTimeChanged(v);
}

void TDateField::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (HasDate() && (event->key() == Qt::Key_F4 || (alt && event->key() == Qt::Key_Down))) {
        ShowCalendar();
        return;
    }
    if (!alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The arrows step the field under the cursor, the others kept: a day past
// the month's end stays in the month, an hour wraps within the day.
void TDateField::Step(int by) {
    QDateTime v;
    if (!Problem(v).isEmpty()) return;  // a text that is no date is for the user to mend
    const std::vector<TToken> tokens = Tokens(format_);
    std::vector<TSpan> spans;
    Write(v, tokens, &spans);
    if (spans.empty()) return;
    const qsizetype cursor = cursorPosition();
    const TSpan* span = &spans.front();
    for (const TSpan& s : spans)
        if (s.start <= cursor) span = &s;
    const TPart part = span->part;
    QDate d = v.date();
    QTime t = v.time();
    switch (part) {
        case TPart::kYear: d = d.addYears(by); break;
        case TPart::kMonth: d = d.addMonths(by); break;
        case TPart::kDay: d = d.addDays(by); break;
        case TPart::kHour: t = t.addSecs(3600 * by); break;
        case TPart::kMinute: t = t.addSecs(60 * by); break;
        case TPart::kSecond: t = t.addSecs(by); break;
        case TPart::kAmPm: t = t.addSecs(12 * 3600); break;
        case TPart::kText: break;
    }
    if (HasDate() && (d < first_ || d > last_)) return;
    SetDateTime(QDateTime(d, t));
    // The cursor stays at the end of the field it stepped.
    std::vector<TSpan> after;
    Write(DateTime(), tokens, &after);
    for (const TSpan& s : after)
        if (s.part == part) {
            setCursorPosition(static_cast<int>(s.end));
            break;
        }
}

void TDateField::ShowCalendar() {
    if (!HasDate()) return;
    if (!calendar_) {
        calendar_ = new TCalendarPopup(this);
        connect(calendar_, &QCalendarWidget::clicked, this, &TDateField::PickDay);
        connect(calendar_, &QCalendarWidget::activated, this, &TDateField::PickDay);
    }
    calendar_->setDateRange(first_, last_);
    calendar_->setSelectedDate(Date());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void TDateField::PickDay(QDate day) {
    if (calendar_) calendar_->close();
    SetDateTime(QDateTime(day, Time()));
    setFocus(Qt::PopupFocusReason);
}

QString DateFieldProblem(QWidget* field) {
    auto* date = qobject_cast<TDateField*>(field);
    if (!date) return {};
    QDateTime v;
    return date->Problem(v);
}

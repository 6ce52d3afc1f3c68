// date_field.h — the one way a date or a time typed into a window is read.
// Every field that takes a date, a time of day or both (a dialog's field, a
// grid cell's editor) is a TDateField: it shows its value in its format
// ("yyyy-MM-dd hh:mm", "M/d/yyyy", "h:mm AP") and reads back exactly what it
// shows. The user types the value with the format's separators or without
// any (digits only, each field as wide as the format writes it, so
// "202703140200" is 2027-03-14 02:00; a format with one field of a single
// letter takes that field's one digit too, so "930" is 9:30 under "H:mm"),
// steps the field under the cursor with the arrow keys, or picks the day from
// the calendar (the button in the field, F4 or Alt+Down), which takes no
// typed date. A year of two digits falls in the one two-digit-year window
// (civil::YearOfTwoDigits), but a year that leads the format takes its four.
// While typing, nothing moves or completes behind the user's back; a text
// that is no date of the field (2027-02-30, a letter, a missing day) is
// refused by the dialog's check with a message naming the field, as a number
// is (CheckNumberFields), and nothing is stored.
#pragma once
#include <QDateTime>
#include <QLineEdit>
#include <QString>

class QCalendarWidget;

// Reads `text` in `format` for the field called `caption`. Empty when the
// text is a date (and time) of the field between `first` and `last` (then in
// `value`; a time-only format gives its time on 30 December 1899), else the
// message saying why not. The text may leave the format's separators out,
// and the time of a date-and-time format out (midnight); hours followed by
// AM or PM are read on the 12-hour clock.
QString ReadFieldDateTime(const QString& caption, const QString& text, const QString& format, QDate first,
                          QDate last, QDateTime& value);
// `value` as a field of `format` shows it.
QString FieldDateTimeText(const QDateTime& value, const QString& format);
// The user's short date (CurrentDateLocale) in a field's letters
// ("dd.MM.yyyy", "M/d/yyyy"), followed by " hh:mm" when `with_time`: the
// format of every field where the user types a date of his own. A short date
// a field cannot show in numbers (a month's name, a day, month or year
// missing or twice) gives the program's own "M/d/yyyy". What a window
// stores from such a field keeps the form of its file.
QString UserShortDateFormat(bool with_time = false);

class TDateField : public QLineEdit {
    Q_OBJECT
public:
    // `format` in the toolkit's letters: yyyy yy M MM d dd H HH h hh mm ss AP ap.
    explicit TDateField(const QString& format, QWidget* parent = nullptr);

    void SetFormat(const QString& format);
    const QString& Format() const { return format_; }
    bool HasDate() const;  // the format shows a date, not a time of day only
    void SetRange(QDate first, QDate last);

    void SetDateTime(const QDateTime& value);
    void SetDate(QDate date) { SetDateTime(QDateTime(date, Time())); }
    void SetTime(QTime time) { SetDateTime(QDateTime(Date(), time)); }

    // Empty when the text is a date of the field (then in `value`), else why not.
    QString Problem(QDateTime& value) const;
    bool IsValid() const;
    // The value of a text that is one (callers check first); else the last
    // value the field was given or read.
    QDateTime DateTime() const;
    QDate Date() const { return DateTime().date(); }
    QTime Time() const { return DateTime().time(); }

    // Opens the calendar on the field's date (the button, F4, Alt+Down).
    void ShowCalendar();
    QCalendarWidget* Calendar() const { return calendar_; }

signals:
    // The text has become a new date of the field, however it was given.
    void DateTimeChanged(const QDateTime& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Step(int by);
    void TakeText();
    void PickDay(QDate day);

    QString format_;
    QDate first_{1800, 1, 1};
    QDate last_{2200, 12, 31};
    QDateTime last_value_;
    QCalendarWidget* calendar_ = nullptr;
};

// The problem of a date field (empty for a date it takes, and for any other widget).
QString DateFieldProblem(QWidget* field);

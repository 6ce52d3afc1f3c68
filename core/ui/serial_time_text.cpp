// serial_time_text.cpp — serial days to and from the dialogs' texts.
#include "core/ui/serial_time_text.h"

#include "common/civil_date.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Milliseconds into the day of a serial date-time, whichever side of the
// epoch it lies (the fraction always counts forward from midnight).
qint64 MsOfDay(double serial) {
    const double day = std::floor(serial);
    // Flooring puts negative serials on the right clock time: -1.25 gives day -2 and fraction
    // 0.75, 18:00 on 28 December 1899. A fraction just under 1 can round to 86400000, which is no
    // valid QTime, so the clamp holds it at 23:59:59.999.
    qint64 ms = std::llround((serial - day) * 86400000.0);
    return std::clamp<qint64>(ms, 0, 86399999);
}

}  // namespace

QDateTime SerialToDateTime(double serial) {
    // Tested before the casts below, since converting NaN or a huge double to an integer is
    // undefined. The result is then an invalid QDateTime, which TimeOfDayText shows as empty text.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return {};
    const QDate epoch(1899, 12, 30);
    const QDate date = epoch.addDays(static_cast<qint64>(std::floor(serial)));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(MsOfDay(serial))));
}

double DateTimeToSerial(const QDateTime& when) {
    if (!when.isValid()) return 0;
    const double day = static_cast<double>(QDate(1899, 12, 30).daysTo(when.date()));
    return day + when.time().msecsSinceStartOfDay() / 86400000.0;
}

QString TimeOfDayText(double serial) {
    return SerialToDateTime(serial).time().toString("H:mm");
}

QString TimeOfDayAmPmText(double serial) {
    const QTime t = SerialToDateTime(serial).time();
    // Hours 0 and 12 both read 12: serial 0 gives "12:00 am", 0.5 "12:00 pm", 0.75 "6:00 pm".
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QString("%1:%2 %3").arg(h12).arg(t.minute(), 2, 10, QChar('0')).arg(t.hour() < 12 ? "am" : "pm");
}

// `serial` is written only on success, so a refused text leaves the caller's value alone.
bool ParseTimeOfDay(const QString& text, double& serial) {
    static const QRegularExpression form(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([aApP][mM])?\s*$)");
    const auto m = form.match(text);
    if (!m.hasMatch()) return false;
    int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString half = m.captured(4).toLower();
    if (!half.isEmpty()) {
        if (h < 1 || h > 12) return false;
        // 12 wraps to 0 before the half day is added: 12 am is 0, 12 pm is 12, 3 pm is 15.
        h = h % 12 + (half == "pm" ? 12 : 0);
    }
    if (h > 23 || min > 59 || sec > 59) return false;
    serial = civil::SerialTime(h, min, sec);
    return true;
}

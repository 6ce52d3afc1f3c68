// serial_time_text.h — the session tables keep times of day and date-times as
// serial days (days since 30 December 1899, the time as the fraction); the
// dialogs show and read them through these conversions.
#pragma once
#include <QDateTime>
#include <QString>

QDateTime SerialToDateTime(double serial);
double DateTimeToSerial(const QDateTime& when);

// A time of day as "h:mm" on the 24-hour clock.
QString TimeOfDayText(double serial);
// A time of day as "h:mm am" / "h:mm pm".
QString TimeOfDayAmPmText(double serial);
// Reads "h:mm", "h:mm:ss", either with "am" or "pm" after it; false for
// anything else, a blank text included.
bool ParseTimeOfDay(const QString& text, double& serial);

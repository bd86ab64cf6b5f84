#pragma once
// Date-times as the wire and the screens carry them: a double counting days from
// 30 December 1899, its fraction being the time of day. No time zone is involved.

#include <QDate>
#include <QDateTime>

using TDateTime = double;

// Raises EConvertError for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
QDate DateOf(TDateTime value);
QDateTime DateTimeOf(TDateTime value);
TDateTime ToDateTime(const QDate& date);
TDateTime ToDateTime(const QDateTime& dateTime);

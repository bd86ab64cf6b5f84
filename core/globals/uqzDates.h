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

// The program's clock: the local wall time, unless a test has fixed it to one moment (an
// invalid moment gives the wall clock back). Everything the screens date by "now" reads it.
QDateTime Now();
QDate Today();
void FixClock(const QDateTime& moment);

// A date-time as the class library's format patterns write it: d dd ddd dddd, m mm mmm mmmm
// (m and mm right after an hour are minutes), yy yyyy, h hh, n nn, s ss, z zzz; "/" is the
// program's date separator "-", ":" its time separator; text in quotes stands as it is.
// Day and month names are the English short and long ones.
QString FormatDateTime(const QString& pattern, TDateTime value);

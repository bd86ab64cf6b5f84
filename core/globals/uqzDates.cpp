#include "uqzDates.h"

#include "uqzGlobals.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
}

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate d(year, month, day);
    if (!d.isValid() || year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return double(kEpoch.daysTo(d));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
}

QDate DateOf(TDateTime value)
{
    return kEpoch.addDays(qint64(std::floor(value)));
}

// Negative day numbers count whole days backwards while the fraction still runs forward from
// midnight, as the class library's date-times do: -1.25 is 29 December 1899, 06:00.
QDateTime DateTimeOf(TDateTime value)
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(frac * kMsecPerDay));
    qint64 days = qint64(whole);
    if (ms >= qint64(kMsecPerDay)) {
        ms -= qint64(kMsecPerDay);
        days += value < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime ToDateTime(const QDate& date)
{
    return double(kEpoch.daysTo(date));
}

TDateTime ToDateTime(const QDateTime& dateTime)
{
    const double days = double(kEpoch.daysTo(dateTime.date()));
    const double frac = dateTime.time().msecsSinceStartOfDay() / kMsecPerDay;
    return days >= 0 ? days + frac : days - frac;
}

#include "uqzDates.h"

#include "uqzGlobals.h"

#include <QTime>

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
// Set once by a test harness before anything runs; read on the window's thread.
QDateTime fixedNow;
}

QDateTime Now()
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void FixClock(const QDateTime& moment)
{
    fixedNow = moment;
}

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate d(year, month, day);
    // The year limits are checked separately because QDate also accepts years outside 1 to 9999. 1
    // January 1900 encodes as 2.0.
    if (!d.isValid() || year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return double(kEpoch.daysTo(d));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // 06:00 is 21600000 ms, which gives 0.25. The range check above keeps the result below 1, so a
    // time never spills into the next day.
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
    // Most times have no exact binary fraction, so rounding to the nearest millisecond is needed;
    // truncating could show a time one millisecond early.
    qint64 ms = qint64(std::llround(frac * kMsecPerDay));
    qint64 days = qint64(whole);
    // A fraction just below 1 can round up to a full 86400000 ms, which QTime cannot hold.
    // 1.9999999999 therefore becomes day 2 at 00:00.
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
    // Before the epoch the fraction is subtracted, to mirror DateTimeOf: 29 December 1899, 06:00
    // is day -1 and gives -1.25.
    return days >= 0 ? days + frac : days - frac;
}

namespace {
const char* const kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr QChar kDateSeparator = QLatin1Char('-');
constexpr QChar kTimeSeparator = QLatin1Char(':');

QString Digits(int value, int width)
{
    // Pads on the left and does not cut: a value longer than the width keeps all its digits.
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}
}  // namespace

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    const QDateTime at = DateTimeOf(value);
    const QDate date = at.date();
    const QTime time = at.time();
    QString out;
    // Separators, quoted text and other literals leave this flag alone, so the mm in "hh:mm" still
    // counts as minutes. With "dd/mm/yyyy hh:mm", 1.25 gives "31-12-1899 06:00".
    bool afterHour = false;   // an m that follows an hour is a minute
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    // Length of the run of one letter from i on, ignoring case; c must be passed in lower case.
    const auto run = [&](QChar c) {
        qsizetype k = i;
        while (k < n && pattern.at(k).toLower() == c)
            ++k;
        return k - i;
    };
    while (i < n) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // A quote without a partner takes the rest of the pattern as literal text.
            const qsizetype end = close < 0 ? n : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += kDateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += kTimeSeparator;
            ++i;
            continue;
        }
        if (!QStringView(u"dmyhnsz").contains(lower)) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype count = run(lower);
        const auto number = [count](int value) { return count == 1 ? QString::number(value) : Digits(value, 2); };
        if (lower == QLatin1Char('d')) {
            // QDate numbers the days 1 for Monday to 7 for Sunday; the name tables start at 0.
            const int weekday = date.dayOfWeek() - 1;
            if (count <= 2)
                out += number(date.day());
            else
                out += QLatin1String(count == 3 ? kShortDays[weekday] : kLongDays[weekday]);
        } else if (lower == QLatin1Char('m')) {
            // Three or more m's give a month name even after an hour.
            if (afterHour && count <= 2)
                out += number(time.minute());
            else if (count <= 2)
                out += number(date.month());
            else
                out += QLatin1String(count == 3 ? kShortMonths[date.month() - 1] : kLongMonths[date.month() - 1]);
        } else if (lower == QLatin1Char('y')) {
            out += count <= 2 ? Digits(date.year() % 100, 2) : Digits(date.year(), 4);
        } else if (lower == QLatin1Char('h')) {
            out += number(time.hour());
        } else if (lower == QLatin1Char('n')) {
            out += number(time.minute());
        } else if (lower == QLatin1Char('s')) {
            out += number(time.second());
        } else {
            // One or two z's write the milliseconds unpadded: 7 ms is "7" with z and "007" with
            // zzz.
            out += count < 3 ? QString::number(time.msec()) : Digits(time.msec(), 3);
        }
        i += count;
        // Each letter run resets the flag, so only the run directly after an hour can be minutes.
        afterHour = lower == QLatin1Char('h');
    }
    return out;
}

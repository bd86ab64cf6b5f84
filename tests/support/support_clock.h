#pragma once
// The one moment every test runs at. The test mains fix the client's clock to it and every test
// gateway starts with its clock fixed to it, so dates the gateway hands out and dates the client
// works out agree, and no result moves with the day the suite runs or a minute it crosses.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// A Wednesday afternoon, away from midnight, the ends of months and the turn of the year, and
// after the fixed dates the screen tests feed (August 2026), which the client counts as past.
inline QDateTime TestMoment()
{
    return QDateTime(QDate(2026, 9, 16), QTime(14, 26, 0));
}

// A day counted from the test moment's, and as the member types it.
inline QDate TestDay(int offset = 0)
{
    return TestMoment().date().addDays(offset);
}
inline QString TestDayText(int offset = 0)
{
    return TestDay(offset).toString(QStringLiteral("dd-MM-yyyy"));
}

// What the screens' charts share: the numbers of packed point lists read the same under any
// locale, the number formats of the axes and captions, and the stairs and bars built from
// the points.
#include "uiCharts.h"
#include "uqzStrings.h"

#include <QCategoryAxis>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

TEST(ChartNumbers, DecimalTextsWithAPointWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");   // where it exists; the reading must not care
    const struct {
        const char* text;
        double value;
    } good[] = {{"1.5", 1.5}, {"-0.25", -0.25}, {"46230.5000", 46230.5}, {" 2 ", 2}, {"1e3", 1000}, {".5", 0.5}, {"+3.", 3}};
    for (const auto& c : good)
        EXPECT_DOUBLE_EQ(DecimalNumber(c.text), c.value) << c.text;
    for (const char* bad : {"", "1,5", "1.5.2", "abc", "nan", "inf", "1e999", "0x10", "1 5", "--1"})
        EXPECT_THROW(DecimalNumber(bad), EConvertError) << bad;
    EXPECT_EQ(DecimalInteger(" 301"), 301);
    EXPECT_THROW(DecimalInteger("3.5"), EConvertError);
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}

TEST(ChartNumbers, PointListsFromPackedTables)
{
    QByteArray packed;
    TSplice::WriteHeader(packed, 2, 2);
    for (const char* cell : {"46230.5", "1.85", "46231.25", "1.9"})
        TSplice::AppendField(packed, cell);
    EXPECT_EQ(UnpackPoints(packed), (QList<QPointF>{{46230.5, 1.85}, {46231.25, 1.9}}));
    EXPECT_TRUE(UnpackPoints(QByteArray()).isEmpty());

    QByteArray narrow;
    TSplice::WriteHeader(narrow, 1, 1);
    TSplice::AppendField(narrow, "46230.5");
    EXPECT_THROW(UnpackPoints(narrow), EConvertError);
    EXPECT_THROW(UnpackPoints("not a table"), ENotPacked);
}

TEST(ChartNumbers, FormatsOfTheScreens)
{
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"0.##", 1.5, "1.5"},     {"0.##", 2, "2"},          {"0.##", 1.925, "1.93"},   {"0.###", 1.23456, "1.235"},
        {"0.###", 1.9275, "1.928"}, {"0.###", 1.84 + 0.0875, "1.928"}, {"0.##", -0.004, "0"}, {"0.##", -2.375, "-2.38"},
        {"0", 87.5, "88"},        {"0.##", 0.999, "1"},      {"0.###", 0.0004, "0"},    {"0.00", 3, "3.00"},
        {"0.##", 123456.789, "123456.79"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.text))
            << c.format << " " << c.value;
}

TEST(ChartShapes, StairsHoldEachValueUntilTheNextPoint)
{
    EXPECT_EQ(StairPoints({{1, 10}, {2, 20}, {4, 5}}),
              (QList<QPointF>{{1, 10}, {2, 10}, {2, 20}, {4, 20}, {4, 5}}));
    EXPECT_EQ(StairPoints({{1, 10}}), (QList<QPointF>{{1, 10}}));
    EXPECT_TRUE(StairPoints({}).isEmpty());
}

TEST(ChartShapes, BarsStandOnTheAxisAtTheirOwnTimes)
{
    // The closest gap is 2, so each bar is 1.4 wide around its x.
    const QList<QPointF> outline = BarOutline({{10, 3}, {12, 5}, {20, 1}});
    ASSERT_EQ(outline.size(), 12);
    EXPECT_EQ(outline.mid(0, 4), (QList<QPointF>{{9.3, 0}, {9.3, 3}, {10.7, 3}, {10.7, 0}}));
    EXPECT_DOUBLE_EQ(outline[8].x(), 19.3);
    EXPECT_DOUBLE_EQ(outline[9].y(), 1);
    EXPECT_EQ(BarOutline({{5, 2}}).size(), 4);   // a lone bar is one unit wide
}

TEST(ChartShapes, ValueAxesHaveNineLabelledTicks)
{
    QCategoryAxis axis;
    SetValueAxis(&axis, 1.84, 2.54, QStringLiteral("0.##"));
    EXPECT_EQ(AxisLabels(&axis), (QStringList{"1.84", "1.93", "2.02", "2.1", "2.19", "2.28", "2.37", "2.45", "2.54"}));
    EXPECT_DOUBLE_EQ(axis.min(), 1.84);
    EXPECT_DOUBLE_EQ(axis.max(), 2.54);
    // Filled again, it keeps no label of before; ticks that read alike keep the first.
    SetValueAxis(&axis, 0, 0.04, QStringLiteral("0.#"));
    EXPECT_EQ(AxisLabels(&axis), (QStringList{"0"}));
    // A range without width is widened.
    SetValueAxis(&axis, 2, 2, QStringLiteral("0.##"));
    EXPECT_DOUBLE_EQ(axis.min(), 1);
    EXPECT_DOUBLE_EQ(axis.max(), 3);
}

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
        {"0.##", 123456.789, "123456.79"}, {"", 2.35, "2.35"}, {"", 1.0 / 3, "0.333333"},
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

TEST(ChartShapes, AxisTicksStepFromAStartOrOnRoundValues)
{
    const auto values = [](const QList<TAxisTick>& ticks) {
        QList<double> out;
        for (const TAxisTick& t : ticks)
            out << t.Value;
        return out;
    };
    const auto labels = [](const QList<TAxisTick>& ticks) {
        QStringList out;
        for (const TAxisTick& t : ticks)
            out << t.Label;
        return out;
    };
    // Steps from a start that lies below the range; an end missed by rounding alone is the end.
    EXPECT_EQ(labels(StepTicks(1.2, 2, 1, 0.25, QStringLiteral("0.##"))), (QStringList{"1.25", "1.5", "1.75", "2"}));
    const QList<TAxisTick> eighths = StepTicks(0.1, 0.8, 0.1, 0.7 / 8, QStringLiteral("0.###"));
    ASSERT_EQ(eighths.size(), 9);
    EXPECT_EQ(eighths.last().Value, 0.8);
    EXPECT_TRUE(StepTicks(1, 2, 1, 0, QStringLiteral("0.##")).isEmpty());
    // Round steps: the smallest of 1, 2 or 5 times a power of ten within the most ticks.
    EXPECT_EQ(values(RoundTicks(-2, 102, 9, QStringLiteral("0"))), (QList<double>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(labels(RoundTicks(0, 1.25, 9, QStringLiteral("0.##"))), (QStringList{"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2"}));
    EXPECT_EQ(labels(RoundTicks(2.13, 2.61, 6, QString())), (QStringList{"2.2", "2.3", "2.4", "2.5", "2.6"}));
    EXPECT_EQ(labels(RoundTicks(-0.35, 0.35, 4, QString())), (QStringList{"-0.2", "0", "0.2"}));
    EXPECT_TRUE(RoundTicks(1, 1, 9, QString()).isEmpty());
}

TEST(ChartShapes, AnAxisHoldsItsTicksInsideItsRangeOnceEach)
{
    QCategoryAxis axis;
    SetAxisTicks(&axis, 1, 3, {{0.5, "0.5"}, {1, "1"}, {2, "2"}, {2, "2 again"}, {2.5, "2"}, {3, "3"}, {4, "4"}});
    EXPECT_EQ(AxisTicks(&axis), (QList<TAxisTick>{{1, "1"}, {2, "2"}, {3, "3"}}));
    EXPECT_DOUBLE_EQ(axis.min(), 1);
    EXPECT_DOUBLE_EQ(axis.max(), 3);
    EXPECT_DOUBLE_EQ(axis.startValue(), 1);
    SetAxisTicks(&axis, 0, 10, {{5, "5"}});
    EXPECT_EQ(AxisTicks(&axis), (QList<TAxisTick>{{5, "5"}}));
    EXPECT_DOUBLE_EQ(axis.max(), 10);
}

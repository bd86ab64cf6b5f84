// What the screens' charts share: the numbers of packed point lists read the same under any
// locale, the number formats of the axes and captions, the stairs and bars built from the
// points, and the charts built when first shown or used.
#include "uiBetDetail.h"
#include "uiChartParts.h"
#include "uiCharts.h"
#include "uqzStrings.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QLocale>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
    // The pattern of a round step writes each of its multiples in full, with no digit more.
    const struct {
        double step;
        const char* format;
    } steps[] = {{100, "0"}, {5, "0"}, {1, "0"}, {0.5, "0.#"}, {0.2, "0.#"}, {0.1, "0.#"},
                 {0.05, "0.##"}, {0.01, "0.##"}, {0.002, "0.###"}, {0.001, "0.###"}};
    for (const auto& c : steps)
        EXPECT_EQ(StepFormat(c.step).toStdString(), c.format) << c.step;
    EXPECT_EQ(StepFormat(RoundStep(2.13, 2.61, 6)).toStdString(), "0.#");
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

namespace {

// A screen's chart as the screens make theirs: a view with one series in a place of its own.
struct TChartHolder {
    explicit TChartHolder(QWidget* parent)
    {
        place = new TChartPlace(parent, builder);
        place->setGeometry(10, 20, 300, 140);
        builder.SetBuild([this] {
            ++builds;
            if (failing)
                throw std::runtime_error("no chart");
            auto* chart = new QChart;
            series = new QLineSeries(chart);
            // A part used while the chart is being built finds what stands so far.
            usedWhileBuilding = view.get();
            chart->addSeries(series);
            auto* v = new TChartView(chart, place);
            view = v;
            place->Hold(v);
        });
    }

    TChartBuilder builder;
    TChartPlace* place;
    TChartPart<TChartView> view{builder};
    TChartPart<QLineSeries> series{builder};
    int builds = 0;
    bool failing = false;
    TChartView* usedWhileBuilding = reinterpret_cast<TChartView*>(1);
};

}  // namespace

TEST(ChartsOnDemand, NothingUntilThePlaceIsShownThenOnceAndFillingIt)
{
    QWidget window;
    window.resize(400, 300);
    TChartHolder c(&window);
    EXPECT_FALSE(c.builder.Built());
    EXPECT_TRUE(window.findChildren<QChartView*>().isEmpty());

    window.show();
    EXPECT_TRUE(c.builder.Built());
    EXPECT_EQ(c.builds, 1);
    EXPECT_EQ(c.usedWhileBuilding, nullptr);
    ASSERT_EQ(window.findChildren<QChartView*>().size(), 1);
    EXPECT_EQ(c.place->View(), c.view.get());
    EXPECT_TRUE(c.view->isVisible());
    EXPECT_EQ(c.view->geometry(), c.place->rect());
    c.place->resize(200, 100);
    EXPECT_EQ(c.view->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(c.view->mapTo(&window, QPoint(0, 0)), QPoint(10, 20));

    c.place->hide();
    c.place->show();
    EXPECT_EQ(c.builds, 1);
}

TEST(ChartsOnDemand, APartUsedFirstBuildsTheChartWhichShowsWithItsPlace)
{
    // The reply came before the chart was ever shown: its points wait in the built chart.
    QWidget window;
    window.resize(400, 300);
    TChartHolder c(&window);
    c.place->hide();
    window.show();
    EXPECT_FALSE(c.builder.Built());

    c.series->append(1, 2);
    c.series->append(2, 3);
    EXPECT_EQ(c.builds, 1);
    EXPECT_FALSE(c.view->isVisible());
    c.place->show();
    EXPECT_TRUE(c.view->isVisible());
    EXPECT_EQ(c.view->chart()->series().value(0), c.series.get());
    EXPECT_EQ(c.series->count(), 2);
    EXPECT_EQ(c.builds, 1);
}

TEST(ChartsOnDemand, ACopyOfAPartIsAUse)
{
    QWidget window;
    TChartHolder c(&window);
    // As in a loop over a list of parts: the copies are made before anything is built.
    int seen = 0;
    for (QLineSeries* s : {c.series, c.series}) {
        EXPECT_NE(s, nullptr);
        seen += s != nullptr;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(c.builds, 1);
}

TEST(ChartsOnDemand, AFailedBuildIsTriedAgainAtTheNextUse)
{
    QWidget window;
    TChartHolder c(&window);
    c.failing = true;
    EXPECT_THROW(c.series.get(), std::runtime_error);
    EXPECT_FALSE(c.builder.Built());
    c.failing = false;
    EXPECT_NE(c.series.get(), nullptr);
    EXPECT_TRUE(c.builder.Built());
    EXPECT_EQ(c.builds, 2);
}

// ---- the views own their charts ----

TEST(ChartViews, EachHoldsTheChartItShowsAndNoOther)
{
    // Views enough that a stray copy of one pointer cannot hide lost charts from the leak check;
    // shown, as the screens show them.
    for (int i = 0; i < 5; ++i) {
        QWidget window;
        window.resize(300, 300);
        auto* chart = new QChart;
        const QPointer<QChart> shown(chart);
        auto* view = new TChartView(chart, &window);
        view->setGeometry(0, 0, 300, 150);
        auto* bet = new TBetChart(&window);
        bet->setGeometry(0, 150, 300, 150);
        const QPointer<QChart> betChart(bet->chart());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.grab();
        EXPECT_EQ(view->chart(), chart);
        delete view;
        delete bet;
        EXPECT_FALSE(shown);
        EXPECT_FALSE(betChart);
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a chart view left a chart behind";
#endif
}

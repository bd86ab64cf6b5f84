// The Analysis screen against the test gateway: the opening lists and criteria, the field,
// metric and bet-type choices that the analysis request carries, the chart with its
// percentile pie, refresh, server codes and replies that do not read.
#include "support_clock.h"
#include "drawn_chart.h"
#include "member_session.h"
#include "uiAnalysis.h"
#include "uiCharts.h"
#include "uqzStateButton.h"

#include <QCategoryAxis>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QRadioButton>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

// Drives the analysis screen through clicks, list choices and refresh commands, then checks the
// requests that reached the test gateway and what the screen shows. Each test gets a new screen in
// the base fixture's host window. Open() shows it and then drops the events and requests so far,
// so the checks after it see what the test's own actions caused. Replies carry the gateway's
// sample data unless Gateway().Next has replaced some fields or the result code, which must happen
// before the action that sends the request. The constant picks this screen's requests out of the
// gateway's record.
constexpr int AnalysisScreen = 12;

class AnalysisTest : public MemberScreenTest {
protected:
    void SetUp() override
    {
        MemberScreenTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so control still
        // arrives here. Without this check the lines below would use a host or master that may not
        // have been set up.
        if (HasFatalFailure())
            return;
        screen = new TfmeAnalysis(host.get(), screenPanel, alClient, master.get(), grid, Recorder());
        // Qt's isVisible() is true only for a widget whose ancestors are shown too, so the
        // visibility checks in the tests depend on a shown window.
        host->show();
    }
    // The clearing has to follow ShowFrame, since showing the screen sends an Open request and
    // raises events of its own. A reply meant for that Open must be queued before this call.
    void Open()
    {
        screen->ShowFrame();
        events.clear();
        Gateway().Clear();
    }
    // Picks an entry by its whole text, case included, as findText matches by default. A missing
    // text fails the test, but the assertion leaves only this helper, so the calling test goes on
    // with the earlier choice.
    void Choose(QComboBox* list, const QString& text)
    {
        const int at = list->findText(text);
        ASSERT_GE(at, 0);
        list->setCurrentIndex(at);
    }
    // Refresh ticks as the area runs them.
    void Refresh()
    {
        // InRefresh is true just for the length of the command, which is how the area's refresh
        // timer calls its current screen. A refresh and a click on Show differ in what they do on
        // failure, so a test must not swap one for the other.
        screen->InRefresh = true;
        screen->Command(TCommandCode::Refresh);
        screen->InRefresh = false;
    }
    // The values come in the pie's own order, largest first, so the first is not necessarily the
    // member's share. The slice colour tells whose it is.
    QList<qreal> Slices()
    {
        QList<qreal> values;
        for (QPieSlice* s : screen->sePie->slices())
            values << s->value();
        return values;
    }

    TfmeAnalysis* screen = nullptr;
};

}  // namespace

TEST(PercentileCaption, EndingsOfTheWholePercentile)
{
    const struct {
        double value;
        const char* caption;
    } cases[] = {{87.2, "88th Percentile"}, {87.0, "87th Percentile"}, {1, "1st Percentile"}, {2, "2nd Percentile"},
                 {3, "3rd Percentile"},     {11, "11th Percentile"},  {12, "12th Percentile"}, {13, "13th Percentile"},
                 {21.5, "22nd Percentile"}, {0, "0th Percentile"},    {100, "100th Percentile"}, {101, "101st Percentile"}};
    for (const auto& c : cases)
        EXPECT_EQ(PercentileCaption(c.value), QString::fromLatin1(c.caption)) << c.value;
}

TEST_F(AnalysisTest, OpeningFillsTheListsAndSelectsTheSavedChoicesWithoutAnAnalysis)
{
    screen->ShowFrame();
    // A single Open request fills the lists and the saved choices; GetAnalysis is not sent until
    // Show is clicked, which is why the chart is still hidden below.
    EXPECT_EQ(CallNames(AnalysisScreen), QStringList{"Open"});
    EXPECT_EQ(grid->Mode, GridMode::Analysis);
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::ServerSetChanged, TOwnerCode::GridHidden}));
    ASSERT_EQ(screen->cbField->count(), 4);
    ASSERT_EQ(screen->cbMetric->count(), 3);
    EXPECT_EQ(screen->cbField->itemText(3), QStringLiteral("Draws"));
    // SelectedID gives the server's ID of the entry, not its place in the list: the entry at index
    // 0 has ID 1, and Draws at index 3 is sent as ID 4.
    EXPECT_EQ(TfmeAnalysis::SelectedID(screen->cbField), 1);
    EXPECT_EQ(TfmeAnalysis::SelectedID(screen->cbMetric), 1);
    EXPECT_TRUE(screen->rbBacking->isChecked());
    EXPECT_FALSE(screen->chAnalysis->isVisible());
    EXPECT_FALSE(screen->AnalysisShown);

    // Hiding sends the choices back and empties the screen.
    Choose(screen->cbField, QStringLiteral("Away wins"));
    Click(screen->lblLaying);
    EXPECT_TRUE(screen->rbLaying->isChecked());
    // The opening request is dropped here, so the single call expected below can only be the
    // Close.
    Gateway().Clear();
    screen->HideFrame();
    const auto calls = Calls(AnalysisScreen);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, QStringLiteral("Close"));
    EXPECT_EQ(calls[0].params.value("FieldID").toInt(), 3);
    EXPECT_EQ(calls[0].params.value("MetricID").toInt(), 1);
    EXPECT_EQ(calls[0].params.value("Backing").toInt(), 0);
    // With the list emptied, the field found after the next ShowFrame cannot be left over in the
    // combo box; it has to come with the new reply.
    EXPECT_EQ(screen->cbField->count(), 0);

    // The next showing gets them back from the server.
    screen->ShowFrame();
    EXPECT_EQ(TfmeAnalysis::SelectedID(screen->cbField), 3);
    EXPECT_TRUE(screen->rbLaying->isChecked());
}

TEST_F(AnalysisTest, TheMetricAxisIsDrawnInNineTicksAndThePercentileOnRoundOnes)
{
    Open();
    const struct {
        double low, high;
        QStringList labels;
    } cases[] = {
        {-10, 54, {"-10", "-2", "6", "14", "22", "30", "38", "46", "54"}},
        {0.5, 1.5, {"0.5", "0.63", "0.75", "0.88", "1", "1.13", "1.25", "1.38", "1.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.low);
        // Only the two ends of the left axis are replaced; the other fields of the reply keep
        // their sample values.
        Gateway().Next({{"fields", QJsonObject{{"LeftMin", c.low}, {"LeftMax", c.high}}}});
        Click(screen->bnShow);
        ASSERT_TRUE(screen->chAnalysis->isVisible());
        EXPECT_TRUE(AxisDrawnAs(screen->chAnalysis, screen->axisLeft, c.low, c.high, NineTicks(c.low, c.high), c.labels));
    }
    // The percentile's fixed range from -2 to 102, labelled "0", without grid lines.
    EXPECT_TRUE(AxisDrawnAs(screen->chAnalysis, screen->axisRight, -2, 102, {0, 20, 40, 60, 80, 100},
                            {"0", "20", "40", "60", "80", "100"}));
    EXPECT_FALSE(screen->axisRight->isGridLineVisible());
}

TEST_F(AnalysisTest, ShowAsksForTheChosenAnalysisAndChartsIt)
{
    Open();
    Click(screen->bnShow);
    auto calls = Calls(AnalysisScreen);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, QStringLiteral("GetAnalysis"));
    EXPECT_EQ(calls[0].params.value("FieldID").toInt(), 1);
    EXPECT_EQ(calls[0].params.value("MetricID").toInt(), 1);
    EXPECT_EQ(calls[0].params.value("Backing").toInt(), 1);

    // Field 1, metric 1 in the sample: value 23.5, percentile 61, left axis -10 to 51.
    EXPECT_TRUE(screen->AnalysisShown);
    EXPECT_TRUE(screen->chAnalysis->isVisible());
    EXPECT_FALSE(screen->lblUnavailable->isVisible());
    EXPECT_EQ(screen->lblPopulation->text(), QStringLiteral("911 members"));
    EXPECT_EQ(screen->lblMetricField->text(), QStringLiteral("All bets: Profit"));
    EXPECT_EQ(screen->lblPercentile->text(), QStringLiteral("61st Percentile"));
    EXPECT_EQ(screen->lblMetric->text(), QStringLiteral("23.5"));
    // The pie holds two slices that add up to 100: the member's percentile and the rest, here 61
    // and 100 - 61 = 39.
    EXPECT_EQ(Slices(), (QList<qreal>{61, 39}));
    EXPECT_EQ(FromQColor(screen->sePie->slices()[0]->color()), TfmeAnalysis::PieMember);
    EXPECT_EQ(FromQColor(screen->sePie->slices()[1]->color()), TfmeAnalysis::PieRest);
    EXPECT_FALSE(screen->sePie->slices()[0]->isLabelVisible());
    // Each point after the first brings a corner with it, so n points become 2n - 1: 8 + 7 = 15.
    EXPECT_EQ(screen->seMetric->count(), 15);      // eight points as stairs
    EXPECT_EQ(screen->sePercentile->count(), 15);
    EXPECT_DOUBLE_EQ(screen->axisLeft->min(), -10);
    EXPECT_DOUBLE_EQ(screen->axisLeft->max(), 51);
    // The 61 in this sum is the span of the axis, 51 - (-10), and not the percentile, which
    // happens to be the same number. The exact tick is -2.375.
    EXPECT_EQ(AxisLabels(screen->axisLeft).at(1), QStringLiteral("-2.38"));   // -10 + 61 / 8
    EXPECT_DOUBLE_EQ(screen->axisRight->min(), -2);
    EXPECT_DOUBLE_EQ(screen->axisRight->max(), 102);
    // The eight points span the bottom axis: the last eight days at noon, today the last.
    const double firstDay = QDate(1899, 12, 30).daysTo(TestDay(-7)) + 0.5;
    // Chart positions are day numbers counted from 30 December 1899, with the time of day as the
    // fraction, so 0.5 is noon. The first point lies seven days back, and firstDay + 7 is noon
    // today. The axis ends are compared in whole milliseconds.
    EXPECT_EQ(screen->axisBottom->min().toMSecsSinceEpoch(), qint64(ChartTime(firstDay)));
    EXPECT_EQ(screen->axisBottom->max().toMSecsSinceEpoch(), qint64(ChartTime(firstDay + 7)));
    EXPECT_DOUBLE_EQ(screen->seMetric->at(0).x(), ChartTime(firstDay));
    EXPECT_DOUBLE_EQ(screen->seMetric->points().last().x(), ChartTime(firstDay + 7));

    // Other choices go with the next request; an empty title gives the default caption.
    Choose(screen->cbField, QStringLiteral("Draws"));
    Choose(screen->cbMetric, QStringLiteral("Mean odds"));
    Click(screen->lblLaying);
    Gateway().Clear();
    EXPECT_TRUE(Calls(AnalysisScreen).empty());   // choosing asks for nothing
    Click(screen->bnShow);
    calls = Calls(AnalysisScreen);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].params.value("FieldID").toInt(), 4);
    EXPECT_EQ(calls[0].params.value("MetricID").toInt(), 3);
    EXPECT_EQ(calls[0].params.value("Backing").toInt(), 0);
    // The default caption joins the texts of the two lists and ends in a letter for the bet type,
    // L for laying and B for backing. Note the two spaces before the bracket.
    EXPECT_EQ(screen->lblMetricField->text(), QStringLiteral("Draws Mean odds  (L)"));
    Click(screen->lblBacking);
    Click(screen->bnShow);
    EXPECT_EQ(screen->lblMetricField->text(), QStringLiteral("Draws Mean odds  (B)"));
}

// The caption rounds the percentile up, but the slices keep the value as sent: 87.2 is captioned
// 88th and drawn as 87.2 against 12.8. At 30 the rest is the larger part, so 70 comes first and
// the member's slice second.
TEST_F(AnalysisTest, ThePercentileAndTheValueAsShown)
{
    Open();
    const struct {
        double percentile, value;
        QList<qreal> slices;   // largest first
        const char* caption;
        const char* metric;
    } cases[] = {
        {87.2, 1.23456, {87.2, 100 - 87.2}, "88th Percentile", "1.235"},
        {87.0, 2, {87, 13}, "87th Percentile", "2"},
        {30, -0.5, {70, 30}, "30th Percentile", "-0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Gateway().Next({{"fields", QJsonObject{{"PercentileValue", c.percentile}, {"Value", c.value}}}});
        Click(screen->bnShow);
        EXPECT_EQ(screen->lblPercentile->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(screen->lblMetric->text(), QString::fromLatin1(c.metric));
        ASSERT_EQ(Slices().size(), 2);
        // 100 - 87.2 has no exact binary value, so the slices are compared with the tolerance of a
        // few last places that EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(Slices()[0], c.slices[0]);
        EXPECT_DOUBLE_EQ(Slices()[1], c.slices[1]);
        // The member's slice leads from half the pie upwards; below that it is the second one.
        // This follows from the order by size.
        const bool memberFirst = c.percentile >= 50;
        EXPECT_EQ(FromQColor(screen->sePie->slices()[memberFirst ? 0 : 1]->color()), TfmeAnalysis::PieMember);
    }
}

TEST_F(AnalysisTest, AFailedAnalysisShowsUnavailableAndKeepsTheResultOnShow)
{
    Open();
    Click(screen->bnShow);
    // Kept for comparison: the field is changed before the failing request, so a caption that
    // followed the list instead of a successful reply would differ from this one.
    const QString title = screen->lblMetricField->text();
    events.clear();
    // The result code applies to one request only. The later click on Show gets a normal reply
    // again without further setup.
    Gateway().Next({{"result", 43}});
    Choose(screen->cbField, QStringLiteral("Draws"));
    Click(screen->bnShow);
    EXPECT_TRUE(screen->lblUnavailable->isVisible());
    const TOwnerRecord* status = Last(TOwnerCode::StatusMessage);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->sender, screen);
    EXPECT_EQ(status->keyword, QStringLiteral("That record is no longer available."));
    EXPECT_EQ(status->context, -1);
    EXPECT_TRUE(screen->chAnalysis->isVisible());
    EXPECT_EQ(screen->lblMetricField->text(), title);
    EXPECT_EQ(screen->seMetric->count(), 15);
    EXPECT_TRUE(screen->AnalysisShown);

    // Draws is still chosen from before the failure, so this success both hides the notice and
    // brings the caption for the new field.
    Click(screen->bnShow);
    EXPECT_FALSE(screen->lblUnavailable->isVisible());
    EXPECT_EQ(screen->lblMetricField->text(), QStringLiteral("Draws: Profit"));
}

TEST_F(AnalysisTest, RefreshRepeatsTheLastAnalysisOnlyOnceOneIsOnShow)
{
    Open();
    // No analysis has been shown yet, so the tick has nothing to repeat and must send nothing.
    Refresh();
    EXPECT_TRUE(Calls(AnalysisScreen).empty());

    Click(screen->bnShow);
    Choose(screen->cbField, QStringLiteral("Home wins"));   // not taken by a refresh
    Gateway().Clear();
    // The reply changes a number and a title together. The screen takes the percentile, 12.5 shown
    // as 13th, and leaves the population text as the click on Show had set it.
    Gateway().Next({{"fields", QJsonObject{{"PercentileValue", 12.5}, {"PopulationText", QStringLiteral("new")}}}});
    Refresh();
    const auto calls = Calls(AnalysisScreen);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].params.value("FieldID").toInt(), 1);
    EXPECT_EQ(screen->lblPercentile->text(), QStringLiteral("13th Percentile"));
    EXPECT_EQ(screen->lblPopulation->text(), QStringLiteral("911 members"));   // titles stay

    // A failed refresh is silent.
    events.clear();
    // The same result code after a click brings up the unavailable label and a status message; on
    // a refresh neither may appear, and the last good figures stay.
    Gateway().Next({{"result", 43}});
    Refresh();
    EXPECT_EQ(Codes(), std::vector<int>{TOwnerCode::ServerSetChanged});   // the request's own notice only
    EXPECT_FALSE(screen->lblUnavailable->isVisible());
    EXPECT_EQ(screen->lblPercentile->text(), QStringLiteral("13th Percentile"));
}

TEST_F(AnalysisTest, WithoutAChoiceInEitherListShowAsksForNothing)
{
    // Queued before Open() because it is the reply to the opening request that must carry it. No
    // entry has ID 99, so nothing is selected and SelectedID gives -1.
    Gateway().Next({{"fields", QJsonObject{{"FieldID", 99}}}});
    Open();
    EXPECT_EQ(screen->cbField->currentIndex(), -1);
    EXPECT_EQ(TfmeAnalysis::SelectedID(screen->cbField), -1);
    Click(screen->bnShow);
    EXPECT_TRUE(Calls(AnalysisScreen).empty());
    // Calls looks at this screen's requests alone; this count covers requests to every screen.
    EXPECT_EQ(Gateway().Requests().size(), 0);
}

TEST_F(AnalysisTest, RepliesThatDoNotReadEndTheEvent)
{
    Open();
    Click(screen->bnShow);
    const QList<QPointF> before = screen->seMetric->points();
    const QJsonArray badPoints{QJsonArray{QStringLiteral("46230.5"), QStringLiteral("1;5")}};
    Gateway().Next({{"fields", QJsonObject{{"MetricPoints", badPoints}}}});
    EXPECT_THROW(RunRequest([&] { screen->ShowAnalysis(); }), EConvertError);
    // The points and the percentile are still those of the first analysis, so a reply has to be
    // converted in full before any of it reaches the chart or the labels.
    EXPECT_EQ(screen->seMetric->points(), before);
    EXPECT_EQ(screen->lblPercentile->text(), QStringLiteral("61st Percentile"));

    screen->HideFrame();
    // An entry is an ID followed by its text, and "one" does not convert to a number. The screen
    // was hidden just before, so that ShowFrame asks for the lists again.
    const QJsonArray badList{QJsonArray{QStringLiteral("one"), QStringLiteral("All bets")}};
    Gateway().Next({{"fields", QJsonObject{{"FieldList", badList}}}});
    EXPECT_THROW(screen->ShowFrame(), EConvertError);
}

// A right click asks for help, and the event names the clicked control and its keyword. The chart
// areas stay silent until an analysis is on show, while the captions and lists of the selection
// answer at once.
TEST_F(AnalysisTest, HelpOnTheChartAreasOnlyWithAResultOnTheSelectionAlways)
{
    Open();
    Click(screen->pnlPercentile, Qt::RightButton);
    Click(screen->lblPopulation, Qt::RightButton);
    EXPECT_TRUE(events.empty());
    Click(screen->capField, Qt::RightButton);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].sender, screen->capField);
    EXPECT_EQ(events[0].keyword, QStringLiteral("Analysis Field Selection"));
    events.clear();
    // The combo box gets a context-menu event directly, not a mouse click. Its keyword is built
    // from the current entry, so it changes with the choice.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), screen->cbField->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(screen->cbField, &menu);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].keyword, QStringLiteral("Field All bets"));
    events.clear();

    Click(screen->bnShow);
    // The analysis request raises events of its own, which have to go before the help events are
    // counted.
    events.clear();
    Click(screen->pnlPercentile, Qt::RightButton);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].keyword, QStringLiteral("Analysis Percentile"));
    events.clear();
    // The pie's centre is the pie's own help.
    QChart* pie = screen->chartPercentile;
    // The plot area has no width until the chart has been laid out, and its centre would mean
    // nothing before that.
    ASSERT_TRUE(RunUntil([&] { return pie->plotArea().width() > 0; }));
    // mapFromScene gives viewport coordinates, which is why the click goes to the viewport and not
    // to the chart view itself.
    const QPoint centre = screen->chPercentile->mapFromScene(pie->mapToScene(pie->plotArea().center()));
    Click(screen->chPercentile->viewport(), Qt::RightButton, centre);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].sender, screen->sePie);
    EXPECT_EQ(events[0].keyword, QStringLiteral("Percentile Pie"));
}

TEST_F(AnalysisTest, Screenshot)
{
    Open();
    Choose(screen->cbMetric, QStringLiteral("Hit rate"));
    Click(screen->bnShow);
    // Gives the event loop time to lay out and paint before the picture is taken.
    RunFor(std::chrono::milliseconds(100));
    const QImage picture = SaveScreenshot(screenPanel, QStringLiteral("analysis.png"));
    // The metric chart draws its axes, labels and series; the percentile chart its pie.
    EXPECT_GT(InkIn(picture, PlaceIn(screenPanel, screen->chAnalysis)), 200);
    const QRect pie = PlaceIn(screenPanel, screen->chPercentile);
    // Counts what is not nearly white: the whole area less the pixels close to white. The limit is
    // a lower bound that shows a pie was drawn, not a measure of its size.
    EXPECT_GT(pie.width() * pie.height() - PixelsNear(picture, pie, Qt::white, 30), 500);
}

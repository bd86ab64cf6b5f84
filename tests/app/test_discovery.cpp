// Odds Discovery against the test gateway: the opening request's keys, the chart built from
// the reply, bookmaker lines and markets driving new requests, the saved settings with their
// colour texts, failed requests, malformed point lists, the readout and the zoom.
#include "support_clock.h"
#include "app_session.h"
#include "drawn_chart.h"
#include "painted.h"
#include "support_wait.h"
#include "support_picture.h"
#include "uiDiscovery.h"
#include "uiODDialog.h"
#include "uqzPanel.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTest>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Packs rows of cells the way the replies carry them, so a test can feed ReadPoints directly or
// put a table into the screen's TDiscovery without a request.
QByteArray Table(const TStringMultiArray& rows)
{
    return PackedTable(rows);
}

// A state button takes the mouse on its face.
void Click(TStateButton* button, Qt::MouseButton which = Qt::LeftButton)
{
    QTest::mouseClick(button->Face(), which, {}, button->Face()->rect().center());
}

// ---- pure chart logic ----

TEST(DiscoveryPoints, MalformedRowsAreLeftOutAndTheRestKept)
{
    // Three of the nine rows can be read: the plain one, " 2.60 " with its blanks trimmed, and
    // "1e1" with its exponent. A decimal comma, an empty cell, nan, inf, a word and a number with
    // a trailing letter each drop their own row and leave the rows after it alone.
    const QByteArray packed = Table({{"46235.5000", "2.10"},
                                     {"abc", "2.20"},
                                     {"46236.5", "2,50"},
                                     {"46237.5", ""},
                                     {"46238.5", "nan"},
                                     {"46239.5", "inf"},
                                     {"46240.5", "2.4x"},
                                     {"46241.5", " 2.60 "},
                                     {"46242.25", "1e1"}});
    const std::vector<TChartPoint> points = ReadPoints(packed);
    // An assertion that ends the test here, because the lines below index three points and would
    // read past the end of a shorter vector.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (TChartPoint{46235.5, 2.10}));
    EXPECT_EQ(points[1], (TChartPoint{46241.5, 2.60}));
    EXPECT_EQ(points[2], (TChartPoint{46242.25, 10}));

    // A row short of its value, bytes that are no table, and no bytes at all.
    EXPECT_TRUE(ReadPoints(Table({{"46235.5"}})).empty());
    // Bytes that do not unpack give an empty list and no exception, so a broken reply costs the
    // chart a line and not the whole screen.
    EXPECT_TRUE(ReadPoints(QByteArrayLiteral("46235.5;2.1")).empty());
    EXPECT_TRUE(ReadPoints(QByteArray()).empty());
}

TEST(DiscoveryPoints, StairsDoubleEveryPointButTheFirst)
{
    // The x values are days with the time of day as the fraction: 46235.5 is noon, 46236.0 the
    // midnight after it and 46237.25 six in the morning.
    const std::vector<TChartPoint> points{{46235.5, 2.0}, {46236.0, 3.0}, {46237.25, 1.5}};
    const QList<QPointF> stairs = StairsPoints(points);
    ASSERT_EQ(stairs.size(), 5);
    // The chart's x axis runs in milliseconds since the epoch, so the day numbers of the points
    // have to be converted before they can be compared with the stairs.
    const qreal t0 = qreal(DateTimeOf(46235.5).toMSecsSinceEpoch());
    const qreal t1 = qreal(DateTimeOf(46236.0).toMSecsSinceEpoch());
    const qreal t2 = qreal(DateTimeOf(46237.25).toMSecsSinceEpoch());
    // At t1 the line first arrives with the old value 2.0 and then rises to 3.0 on the same x; t2
    // does the same from 3.0 to 1.5. Three points so become 2 * 3 - 1 = 5.
    const QList<QPointF> expected{{t0, 2.0}, {t1, 2.0}, {t1, 3.0}, {t2, 3.0}, {t2, 1.5}};
    EXPECT_EQ(stairs, expected);
    EXPECT_TRUE(StairsPoints({}).isEmpty());
    EXPECT_EQ(StairsPoints({{46235.5, 2.0}}).size(), 1);
}

TEST(DiscoveryFormats, NumbersAndColourTexts)
{
    // "0.##" allows up to two decimals and drops trailing zeros, so 2.0 gives "2". The value
    // -0.001 rounds to zero and must lose its minus sign too, or an axis could read "-0".
    struct {
        const char* pattern;
        double value;
        const char* text;
    } numbers[] = {{"0.##", 2.5, "2.5"}, {"0.##", 2.0, "2"}, {"0.##", 2.456, "2.46"}, {"0.###", 0.12345, "0.123"},
                   {"0.##", -0.001, "0"}, {"", 2.25, "2.25"}};
    for (const auto& c : numbers)
        EXPECT_EQ(FormatFloat(QLatin1String(c.pattern), c.value), QLatin1String(c.text)) << c.pattern << " " << c.value;

    // Red sits in the low byte: 0x000080 is maroon, and 0x0060FF is full red with some green. A
    // colour with a name travels as the name, another one as a dollar sign and eight hex digits.
    struct {
        TColour colour;
        const char* text;
    } colours[] = {{0x000080, "clMaroon"}, {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
                   {0x0060FF, "$000060FF"}, {0x238169, "$00238169"}, {0x000000, "clBlack"}};
    for (const auto& c : colours) {
        EXPECT_EQ(ColourToText(c.colour), QLatin1String(c.text));
        // Saved palettes depend on this round trip: both the named and the hex form must read back
        // as the very colour they were written from.
        EXPECT_EQ(ColourFromText(ColourToText(c.colour)), c.colour);
    }
}

// ---- the screen over a real session ----

using TEvent = TOwnerRecord;

// Fixture for the tests that need a logged-in session. The gateway's record shows what the screen
// asked of the server, and the inherited recorder's events show what it told its owner; most tests
// act on a control and then look at one or both.
class DiscoveryTest : public AppSessionTest, protected TOwnerRecorder {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        // Some tests put logos in the cache that are JPEG in name only.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg=false"));
        // A fatal failure inside the login helper would by itself end just the helper. The wrapper
        // ends SetUp as well, so no screen is opened on a master that is not logged in.
        ASSERT_NO_FATAL_FAILURE(LogInDemo(master));
        // Drops the requests of the login, so that the calls a test counts later are those of its
        // own screen.
        Gateway().Clear();
        // Records the address in place of starting a browser. Returning true tells the screen that
        // the opening succeeded.
        TfmeDiscovery::UrlOpener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // Answers at once with chosenColour, where a real colour dialog would stop the test and
        // wait for a user. A test that wants another colour sets the member before the click.
        TfmeDiscovery::ColourChooser = [this](QWidget*, TColour& colour) {
            colour = chosenColour;
            return true;
        };
    }
    void TearDown() override
    {
        // The screen belongs to the dialog, so this pointer is cleared and not deleted. The dialog
        // goes before the master, because the screen inside it was given a plain pointer to that
        // master, and the session itself comes down last.
        screen = nullptr;
        dialog.reset();
        master.reset();
        AppSessionTest::TearDown();
    }

    // A dialog as an opener makes it: keys set, then Show, then the window shown.
    void Open(qint32 kind, qint32 record, qint32 market)
    {
        // Opening a second time in one test builds the new dialog first and then destroys the
        // former one with its screen. Pointers to the old screen, its rows or its frames must not
        // be used after this.
        dialog = std::make_unique<TODDialog>(nullptr);
        screen = new TfmeDiscovery(dialog.get(), dialog.get(), alClient, master.get(), Recorder());
        dialog->DiscoveryScreen = screen;
        dialog->lblTeams->setText(QStringLiteral("Home vs Away"));
        // The three keys have to be set before ShowFrame, which sends them in the opening request.
        screen->RecordKind = kind;
        screen->RecordID = record;
        screen->Market = market;
        // Comes before the window is shown: when the opening request fails, ShowFrame throws
        // EAbort and the dialog stays unseen.
        screen->ShowFrame();
        dialog->show();
        // Lets the pending layout and paint events run, since many tests measure the plot or click
        // on controls right after Open.
        QCoreApplication::processEvents();
    }

    // The table-driven calls of screen 14 since the last clear, and their parameters by name.
    std::vector<QJsonObject> Calls(const QString& name = QString())
    {
        return Gateway().Calls(TDiscovery::ScreenID, name);
    }
    static QJsonValue Param(const QJsonObject& call, const QString& name) { return TestGateway::CallParam(call, name); }
    // Finds the frame that currently displays a row. The list reuses its frames, so a frame is
    // matched by the row index it stands for now and one that is not in use is passed over. The
    // result is null when no frame shows the row, which the callers have to allow for.
    TfmeDiscoveryRow* FrameOf(int row)
    {
        TfmeDiscoveryRow* found = nullptr;
        screen->vcOdds->IterateFrames(
            [&](TVirtualFrame* f, void*, bool& stop) {
                if (f->InUse && screen->vcOdds->IndexOfFrame(f) == row) {
                    found = static_cast<TfmeDiscoveryRow*>(f);
                    stop = true;
                }
            },
            nullptr);
        return found;
    }
    // Counts hidden lines too: best, average and worst make three even while worst is switched
    // off, and each ticked bookmaker adds one.
    int ChartSeriesCount() const { return int(screen->chOdds->chart()->series().size()); }

    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<TODDialog> dialog;
    // Not owned here; valid as long as the dialog it was created in.
    TfmeDiscovery* screen = nullptr;
    QList<QUrl> opened;
    TColour chosenColour = 0x123456;
};

TEST_F(DiscoveryTest, TheOpeningRequestCarriesTheKeysAndTheReplyBuildsTheChart)
{
    Open(DiscoveryRecordKind::Shortlist, 12, DiscoveryMarket::BackX);

    const std::vector<QJsonObject> opens = Calls(QStringLiteral("Open"));
    ASSERT_EQ(opens.size(), 1u);
    // The keys travel as plain numbers: Shortlist goes out as 3 and, two lines on, BackX as 2.
    EXPECT_EQ(Param(opens[0], "Kind").toInt(), 3);
    EXPECT_EQ(Param(opens[0], "RecordID").toInt(), 12);
    EXPECT_EQ(Param(opens[0], "MarketID").toInt(), 2);

    const TDiscovery& d = screen->Discovery();
    TDiscoveryChart* ch = screen->chOdds;
    // Eight points each, as stairs.
    EXPECT_EQ(ch->seBest->count(), 29);
    // Stairs make 2n - 1 points out of n, so a count of 29 stands for fifteen points in the reply.
    EXPECT_EQ(ch->seAverage->count(), 29);
    EXPECT_EQ(ch->seWorst->count(), 29);
    const QList<QPointF> best = ch->seBest->points();
    // Each odd index is the end of a tread: it has the height of the point before it and the x of
    // the point after it. With 29 points i runs from 1 to 27, and the bound keeps i + 1 inside the
    // list.
    for (int i = 1; i + 1 < best.size(); i += 2) {
        EXPECT_EQ(best[i].y(), best[i - 1].y());
        EXPECT_EQ(best[i].x(), best[i + 1].x());
    }
    // The axes: the reply's bounds, eight steps, "0.##"; the date axis the smaller date first.
    EXPECT_DOUBLE_EQ(ch->LeftMin(), 1.0);
    EXPECT_DOUBLE_EQ(ch->LeftMax(), 5.0);
    // Nine labels are the two ends and the seven ticks between them: 1 to 5 in steps of 0.5.
    EXPECT_EQ(DrawnLabels(ch, ch->axisLeft).size(), 9);
    // The axis keeps milliseconds and the reply keeps days, so the conversion may lose a little;
    // 1e-6 of a day is less than a tenth of a second.
    EXPECT_NEAR(ch->BottomMin(), d.FirstTime, 1e-6);
    EXPECT_NEAR(ch->BottomMax(), d.LastTime, 1e-6);
    EXPECT_LT(d.FirstTime, d.LastTime);
    EXPECT_EQ(screen->edOddsHigh->text(), QLatin1String("5"));
    EXPECT_EQ(screen->edOddsLow->text(), QLatin1String("1"));
    // A date box without a date shows just blanks, hence the trimming. Blank means that the axis
    // takes its bound from the reply.
    EXPECT_EQ(screen->dtDateLow->text().trimmed(), QString());

    // The gateway's saved settings: dates on, logos on, worst off, 720 x 480.
    EXPECT_TRUE(screen->cbLabels->isChecked());
    EXPECT_TRUE(ch->axisBottom->isVisible());
    EXPECT_FALSE(screen->cbMarketWorst->isChecked());
    // The worst line was loaded with its 29 points like the others; the setting hides it and does
    // not leave it out.
    EXPECT_FALSE(ch->seWorst->isVisible());
    EXPECT_TRUE(ch->seBest->isVisible());
    EXPECT_EQ(dialog->size(), QSize(720, 480));
    EXPECT_TRUE(screen->SettingsApplied);

    // From the Shortlist only the three back markets are offered.
    for (int k = 0; k < DiscoveryMarket::Count; ++k)
        EXPECT_EQ(screen->sbMarkets[size_t(k)]->isVisibleTo(screen), k < 3) << k;

    EXPECT_FALSE(screen->pnlCaption->text().isEmpty());
    EXPECT_TRUE(screen->lblChartHeader2->text().startsWith(QLatin1String("Back X")));
    ASSERT_EQ(screen->RowCount(), 4);
    EXPECT_EQ(screen->RowAt(0)->BookmakerID, 201);
    EXPECT_EQ(screen->RowAt(0)->Name, QLatin1String("BetHarbour"));
    EXPECT_EQ(screen->RowAt(3)->ColourIndex, 3);
    // One top-book entry a row of the reply's table, as it changed hands over the chart.
    TStringMultiArray topRows;
    TSplice::Unpack(d.TopBookmakers, topRows);
    // Guards the comparison below, which would also hold if the table and the list were both
    // empty.
    EXPECT_GT(topRows.size(), 1);
    EXPECT_EQ(screen->TopBooks.Count(), topRows.size());

    // Logos were on: one request for all four missing ones, then none.
    const std::vector<QJsonObject> logos = Calls(QStringLiteral("GetBookmakerLogos"));
    ASSERT_EQ(logos.size(), 1u);
    TStringMultiArray ids;
    // A binary parameter is sent as hex text, so it is turned back into bytes before the packed
    // table is unpacked.
    TSplice::Unpack(QByteArray::fromHex(Param(logos[0], "MissingLogos").toString().toLatin1()), ids);
    EXPECT_EQ(ids, (TStringMultiArray{{"201"}, {"202"}, {"203"}, {"204"}}));
    EXPECT_FALSE(screen->RowAt(2)->Picture.isEmpty());
}

TEST_F(DiscoveryTest, OnlyTheMissingLogosAreAskedFor)
{
    // Logos are cached under "Book" and the bookmaker's ID. The two leading bytes are those of a
    // JPEG and the rest is no picture, which is enough to count as present. The blank also ends
    // the hex escape; a letter c directly after it would be read as another hex digit.
    master->AddLookup("Book201", "\xff\xd8 cached", QString());
    master->AddLookup("Book203", "\xff\xd8 cached", QString());
    // An entry holding just "-" does not count as a logo, so 204 is asked for again together with
    // 202, which has no entry.
    master->AddLookup("Book204", "-", QString());
    Open(DiscoveryRecordKind::Search, 5, DiscoveryMarket::Back1);
    const std::vector<QJsonObject> logos = Calls(QStringLiteral("GetBookmakerLogos"));
    ASSERT_EQ(logos.size(), 1u);
    TStringMultiArray ids;
    TSplice::Unpack(QByteArray::fromHex(Param(logos[0], "MissingLogos").toString().toLatin1()), ids);
    EXPECT_EQ(ids, (TStringMultiArray{{"202"}, {"204"}}));
    // From Search all six markets are offered.
    for (TStateButton* b : screen->sbMarkets)
        EXPECT_TRUE(b->isVisibleTo(screen));
}

TEST_F(DiscoveryTest, BookmakerLinesAndMarketsDriveNewRequests)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    Gateway().Clear();
    TfmeDiscoveryRow* frame = FrameOf(1);
    ASSERT_NE(frame, nullptr);

    // Ticking a bookmaker fetches its own line, in its palette colour.
    QTest::mouseClick(frame->cbShowing, Qt::LeftButton);
    // The request is sent and answered inside the click, so its effects can be checked straight
    // away without waiting.
    std::vector<QJsonObject> series = Calls(QStringLiteral("GetBookmakerSeries"));
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(Param(series[0], "BookmakerID").toInt(), 202);
    EXPECT_EQ(Param(series[0], "RecordID").toInt(), 7);
    EXPECT_EQ(Param(series[0], "MarketID").toInt(), 1);
    TBookmakerRow* row = screen->RowAt(1);
    ASSERT_TRUE(row->Showing && row->Series);
    // Eleven points as stairs: 2 * 11 - 1 = 21.
    EXPECT_EQ(row->Series->count(), 21);
    // The second row takes the second palette entry. The pen's colour is converted back first,
    // because TColour and QColor order their bytes differently.
    EXPECT_EQ(FromQColor(row->Series->pen().color()), TfmeDiscovery::DefaultPalette[1]);
    EXPECT_EQ(ChartSeriesCount(), 4);

    // Unticking frees it without a request.
    Gateway().Clear();
    QTest::mouseClick(frame->cbShowing, Qt::LeftButton);
    EXPECT_FALSE(row->Showing);
    EXPECT_FALSE(row->Series);
    EXPECT_EQ(ChartSeriesCount(), 3);
    // Asked without a name, Calls covers every request of the screen, so this rules out one of any
    // kind and not just another GetBookmakerSeries.
    EXPECT_TRUE(Calls().empty());

    // Another market: a new chart; every bookmaker line goes.
    QTest::mouseClick(FrameOf(0)->cbShowing, Qt::LeftButton);
    EXPECT_EQ(ChartSeriesCount(), 4);
    Gateway().Clear();
    // The buttons are indexed from 0 and the market numbers start at 1, so button 4 asks for
    // market 5.
    Click(screen->sbMarkets[4]);
    std::vector<QJsonObject> loads = Calls(QStringLiteral("GetDiscovery"));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(Param(loads[0], "MarketID").toInt(), 5);
    // The reload also tells the server which market lines are switched on; worst is still off from
    // the saved settings.
    EXPECT_EQ(Param(loads[0], "MarketBest").toInt(), 1);
    EXPECT_EQ(Param(loads[0], "MarketWorst").toInt(), 0);
    EXPECT_EQ(screen->Market, DiscoveryMarket::LayX);
    EXPECT_EQ(ChartSeriesCount(), 3);
    EXPECT_TRUE(screen->lblChartHeader2->text().startsWith(QLatin1String("Lay X")));
    // The ticked line belonged to the former market, so its tick has to go with it, or the box
    // would claim a line that the chart no longer has.
    EXPECT_FALSE(screen->RowAt(0)->Showing);

    // Log odds: a reload with the flag, "Prob:" and three decimals.
    Gateway().Clear();
    QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
    loads = Calls(QStringLiteral("GetDiscovery"));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(Param(loads[0], "LogOdds").toInt(), 1);
    EXPECT_EQ(screen->capOdds->text(), QLatin1String("Prob:"));

    // A market line off hides it without a request; on again reloads.
    Gateway().Clear();
    QTest::mouseClick(screen->cbMarketBest, Qt::LeftButton);
    EXPECT_FALSE(screen->chOdds->seBest->isVisible());
    EXPECT_TRUE(Calls().empty());
    QTest::mouseClick(screen->cbMarketBest, Qt::LeftButton);
    EXPECT_TRUE(screen->chOdds->seBest->isVisible());
    EXPECT_EQ(Calls(QStringLiteral("GetDiscovery")).size(), 1u);
}

TEST_F(DiscoveryTest, ThePaletteTravelsAsColourTextsAndComesBack)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TfmeDiscoveryRow* frame = FrameOf(1);
    ASSERT_NE(frame, nullptr);
    QTest::mouseClick(frame->cbShowing, Qt::LeftButton);
    // Clicking the colour panel calls the ColourChooser hook, which answers 0x123456.
    QTest::mouseClick(frame->pnlColour, Qt::LeftButton);
    EXPECT_EQ(screen->Palette[1], 0x123456u);
    EXPECT_EQ(ControlColour(frame->pnlColour), 0x123456u);
    // Reads a painted pixel as well as the property above, since a control can hold a colour that
    // its style does not draw.
    EXPECT_EQ(PaintedAt(frame->pnlColour, frame->pnlColour->rect().center()), ToQColor(0x123456));
    EXPECT_EQ(FromQColor(screen->RowAt(1)->Series->pen().color()), 0x123456u);

    Gateway().Clear();
    // The size is taken at closing, so the resize has to come before it.
    dialog->resize(650, 400);
    dialog->close();
    const std::vector<QJsonObject> closes = Calls(QStringLiteral("Close"));
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(Param(closes[0], "WindowWidth").toInt(), 650);
    EXPECT_EQ(Param(closes[0], "WindowHeight").toInt(), 400);
    EXPECT_EQ(Param(closes[0], "ShowLogos").toInt(), 1);
    TStringMultiArray palette;
    TSplice::Unpack(QByteArray::fromHex(Param(closes[0], "Palette").toString().toLatin1()), palette);
    // The whole palette is sent and not just the changed entry: 32 rows of one cell each.
    ASSERT_EQ(palette.size(), 32);
    EXPECT_EQ(palette[0], TStringArray{"clMaroon"});
    // The chosen colour has no name and so goes out in the hex form, while its untouched neighbour
    // above is still "clMaroon".
    EXPECT_EQ(palette[1], TStringArray{"$00123456"});
    EXPECT_EQ(palette[13], TStringArray{"clSilver"});
    EXPECT_EQ(palette[16], TStringArray{"$000060FF"});
    EXPECT_EQ(palette[31], TStringArray{"$00238169"});

    // The next dialog gets the palette and size back; maximised, it saves no size.
    Open(DiscoveryRecordKind::Search, 8, DiscoveryMarket::Back1);
    // The new screen gets this colour from the gateway, which kept the texts of the closing
    // request, so the check covers writing, storing and reading back.
    EXPECT_EQ(screen->Palette[1], 0x123456u);
    EXPECT_EQ(screen->Palette[0], 0x000080u);
    EXPECT_EQ(dialog->size(), QSize(650, 400));
    dialog->Maximize();
    Gateway().Clear();
    dialog->close();
    const std::vector<QJsonObject> again = Calls(QStringLiteral("Close"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Param(again[0], "WindowWidth").toInt(), 0);
    EXPECT_EQ(Param(again[0], "WindowHeight").toInt(), 0);
}

TEST_F(DiscoveryTest, FailedRequestsShowTheServersTextAndKeepTheChart)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    // A copy of the points and not a view of them, so it still holds the old line if a failed
    // request were to alter the series.
    const QList<QPointF> before = screen->chOdds->seBest->points();

    // A refresh that fails: the text, a silent end, the chart as it was.
    events.clear();
    // Next prepares the answer to the coming request alone, which is why each step of this test
    // arms its own failure just before acting.
    Gateway().Next({{"result", 40}});
    Click(screen->bnRefresh);
    // The events were cleared before the click, so a text found here comes from this failure and
    // not from an earlier one.
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(screen->chOdds->seBest->points(), before);
    EXPECT_EQ(screen->RowCount(), 4);

    // A market change that fails: explicitly through LoadDiscovery, the silent abort.
    events.clear();
    Gateway().Next({{"result", 40}});
    // Called directly and not through the button: on a click the abort ends silently, as with the
    // refresh above, while a direct caller gets EAbort and can stop what it was doing.
    EXPECT_THROW(screen->SelectMarket(DiscoveryMarket::Back2), EAbort);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(screen->chOdds->seBest->points(), before);

    // A bookmaker line that fails: the text, no line, no abort.
    events.clear();
    Gateway().Next({{"result", 40}});
    QTest::mouseClick(FrameOf(0)->cbShowing, Qt::LeftButton);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_FALSE(screen->RowAt(0)->Series);
    // The three market lines alone: a refused bookmaker line must not leave an empty series behind
    // in the chart.
    EXPECT_EQ(ChartSeriesCount(), 3);

    // An opening request that fails: the text, then the silent abort to the opener.
    events.clear();
    Gateway().Next({{"result", 40}});
    screen->RecordID = 9;
    // The opener relies on this exception to learn that there is nothing to show. The chart still
    // holds record 7, although RecordID already says 9.
    EXPECT_THROW(screen->ShowFrame(), EAbort);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(screen->chOdds->seBest->points(), before);
}

TEST_F(DiscoveryTest, MalformedPointsAreLeftOutOfTheLine)
{
    // For record 777 the test gateway sends a best line with malformed points in it, while the
    // average line stays whole.
    Open(DiscoveryRecordKind::Search, 777, DiscoveryMarket::Back1);
    // Three good points of seven.
    EXPECT_EQ(screen->chOdds->seBest->count(), 5);
    // Bad points affect their own line alone: best shrinks to 2 * 3 - 1 = 5 points and average
    // keeps its 29.
    EXPECT_EQ(screen->chOdds->seAverage->count(), 29);
}

TEST_F(DiscoveryTest, ReadoutShowsTheLatestTopBookNotAfterTheTime)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TDiscovery& d = screen->Discovery();
    const TDateTime day = EncodeDate(2026, 8, 1);
    d.TopBookmakers = Table({{QByteArray::number(day + 10.0 / 24, 'f', 6), "A"},
                             {QByteArray::number(day + 12.0 / 24, 'f', 6), "B"}});
    screen->RebuildAll();
    ASSERT_EQ(screen->TopBooks.Count(), 2);
    screen->lblTopBook->setText(QStringLiteral("before"));
    screen->ShowReadout(day + 9.0 / 24, 2.0);
    EXPECT_EQ(screen->lblTopBook->text(), QLatin1String("before"));
    screen->ShowReadout(day + 13.0 / 24, 2.0);
    EXPECT_EQ(screen->lblTopBook->text(), QLatin1String("B"));
    screen->ShowReadout(day + (11.0 + 59.0 / 60) / 24, 2.456);
    EXPECT_EQ(screen->lblTopBook->text(), QLatin1String("A"));
    EXPECT_EQ(screen->lblOdds->text(), QLatin1String("2.46"));
    EXPECT_EQ(screen->lblDate->text(), QLatin1String("01-Aug-2026 11:59"));
    screen->ShowReadout(day + 12.0 / 24, 2.0);
    EXPECT_EQ(screen->lblTopBook->text(), QLatin1String("B"));

    // The future reads as now.
    screen->ShowReadout(ToDateTime(TestMoment()) + 30, 2.0);
    EXPECT_EQ(screen->lblDate->text(),
              QLocale::c().toString(TestMoment(), QStringLiteral("dd-MMM-yyyy hh:mm")));

    // The mouse over the plot hides the axis controls and fills the readout.
    screen->lblDate->clear();
    const QPoint centre = screen->chOdds->PlotRect().center().toPoint();
    QTest::mouseMove(screen->chOdds->viewport(), centre);
    QMouseEvent move(QEvent::MouseMove, QPointF(centre), screen->chOdds->mapToGlobal(QPointF(centre)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(screen->chOdds->viewport(), &move);
    EXPECT_FALSE(screen->pnlAxes->isVisible());
    EXPECT_FALSE(screen->lblDate->text().isEmpty());
    EXPECT_NE(screen->lblOdds->text(), QString());
}

// The chart's known span for the date axis tests: 1 August 2026 06:00 to 6 August 18:00.
namespace {
// Neither end lies on a midnight, so a tick at a whole day can't be mistaken for one placed at the
// edge of the axis.
const QDateTime SpanStart(QDate(2026, 8, 1), QTime(6, 0));
const QDateTime SpanEnd(QDate(2026, 8, 6), QTime(18, 0));

QJsonObject SpanFields()
{
    // Fields to put in place of the gateway's own in one reply. The times are day numbers, as in a
    // real reply, and not the milliseconds of the axis.
    return {{"FirstTime", ToDateTime(SpanStart)}, {"LastTime", ToDateTime(SpanEnd)}, {"LeftMin", 1.0}, {"LeftMax", 5.0}};
}

double MSecs(const QDateTime& t)
{
    return double(t.toMSecsSinceEpoch());
}

// The four bounds of the chart's view.
struct TViewBounds {
    double left0, left1, bottom0, bottom1;
};
// Reads the axes themselves, so the bottom bounds are milliseconds, unlike BottomMin and
// BottomMax, which give days.
TViewBounds ViewOf(TDiscoveryChart* ch)
{
    return {ch->axisLeft->min(), ch->axisLeft->max(), ch->axisBottom->min(), ch->axisBottom->max()};
}
// Compares exactly and without a tolerance: it is used where the view must not have moved at all
// or must be back on the very same bounds.
bool Same(const TViewBounds& a, const TViewBounds& b)
{
    return a.left0 == b.left0 && a.left1 == b.left1 && a.bottom0 == b.bottom0 && a.bottom1 == b.bottom1;
}
}  // namespace

TEST_F(DiscoveryTest, TheOddsAxisStepsAnEighthOfTheReplysRangeInItsFormat)
{
    // The steps are an eighth of each range: 0.64 / 8 = 0.08 fits two decimals, while 0.36 / 8 =
    // 0.045 needs the third one that log odds get.
    const struct {
        bool logOdds;
        double low, high;
        QStringList labels;
    } cases[] = {
        {false, 2.0, 2.64, {"2", "2.08", "2.16", "2.24", "2.32", "2.4", "2.48", "2.56", "2.64"}},
        {true, 0.25, 0.61, {"0.25", "0.295", "0.34", "0.385", "0.43", "0.475", "0.52", "0.565", "0.61"}},
    };
    // Armed before Open, so that the opening reply itself carries the first case's bounds.
    Gateway().Next({{"fields", QJsonObject{{"LeftMin", cases[0].low}, {"LeftMax", cases[0].high}}}});
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TDiscoveryChart* ch = screen->chOdds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logOdds);
        // The first case is already on the chart from Open. For the second, ticking the box causes
        // the reload that picks up the new bounds.
        if (screen->cbLogOdds->isChecked() != c.logOdds) {
            Gateway().Next({{"fields", QJsonObject{{"LeftMin", c.low}, {"LeftMax", c.high}}}});
            QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
        }
        EXPECT_TRUE(AxisDrawnAs(ch, ch->axisLeft, c.low, c.high, NineTicks(c.low, c.high), c.labels));
    }
    // New bounds keep the reply's increment, from the new minimum.
    screen->edOddsLow->setValue(0.3);
    screen->edOddsHigh->setValue(0.5);
    Click(screen->sbApply);
    // The step stays 0.045 and starts at the new minimum. After 0.48 the next tick would be 0.525,
    // beyond the maximum, so the axis ends at 0.5 without a label there.
    EXPECT_TRUE(AxisDrawnAs(ch, ch->axisLeft, 0.3, 0.5, {0.3, 0.345, 0.39, 0.435, 0.48},
                            {"0.3", "0.345", "0.39", "0.435", "0.48"}));
}

TEST_F(DiscoveryTest, TheDateAxisTicksOnEveryMidnightAndZoomedOnEveryHour)
{
    Gateway().Next({{"fields", SpanFields()}});
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TDiscoveryChart* ch = screen->chOdds;
    ASSERT_TRUE(screen->cbLabels->isChecked());
    const double low = MSecs(SpanStart), high = MSecs(SpanEnd);
    QList<double> days;
    QStringList dayLabels;
    // The midnights inside the span are those of 2 to 6 August; that of 1 August lies before the
    // start at 06:00.
    for (int d = 2; d <= 6; ++d) {
        days << MSecs(QDateTime(QDate(2026, 8, d), QTime(0, 0)));
        dayLabels << QStringLiteral("0%1-08-2026").arg(d);
    }
    EXPECT_TRUE(AxisDrawnAs(ch, ch->axisBottom, low, high, days, dayLabels));

    // Unticking "Dates" hides the axis and its labels.
    QTest::mouseClick(screen->cbLabels, Qt::LeftButton);
    EXPECT_TRUE(DrawnLabels(ch, ch->axisBottom).isEmpty());
    QTest::mouseClick(screen->cbLabels, Qt::LeftButton);

    // Zoomed onto 3 August 10:30 to 15:30: the whole hours between, "ddd hhnn".
    const auto at = [&](const QDateTime& t, double v) {
        // From a time and a value to a pixel of the viewport: chart position, then scene, then
        // view. The series is passed because it decides which axes the value is measured on.
        return ch->mapFromScene(ch->chart()->mapToScene(ch->chart()->mapToPosition(QPointF(MSecs(t), v), ch->seBest)));
    };
    const QDate third(2026, 8, 3);
    // Higher odds lie higher on the screen, so 4.5 belongs to the top left corner and 1.5 to the
    // bottom right one.
    ch->ZoomTo(QRectF(at(QDateTime(third, QTime(10, 30)), 4.5), at(QDateTime(third, QTime(15, 30)), 1.5)));
    // The zoom runs on a timer; until it has ended, the axes hold bounds on the way and their
    // ticks say nothing about the target.
    ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
    ASSERT_TRUE(ch->Zoomed());
    QList<double> hours;
    QStringList hourLabels;
    for (int h = 11; h <= 15; ++h) {
        hours << MSecs(QDateTime(third, QTime(h, 0)));
        // The zeros are added afterwards because "%100" would be read as place marker 10 followed
        // by a zero. For h = 11 this gives "Mon 1100".
        hourLabels << QStringLiteral("Mon %1").arg(h) + QStringLiteral("00");
    }
    // The axis is compared with its own bounds, since the corners were rounded to whole pixels and
    // the zoom does not end on 10:30 and 15:30 exactly.
    EXPECT_TRUE(AxisDrawnAs(ch, ch->axisBottom, ch->axisBottom->min(), ch->axisBottom->max(), hours, hourLabels));
    // The odds axis automatic: round steps, each label a whole multiple of the one step.
    const QList<TDrawnLabel> odds = DrawnLabels(ch, ch->axisLeft);
    ASSERT_GE(odds.size(), 3);
    const double step = odds[1].Text.toDouble() - odds[0].Text.toDouble();
    // Brings the step to a number from 1 up to 10: for 0.5 the logarithm rounds down to -1, and
    // 0.5 / 0.1 is 5.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9) << step;
    for (const TDrawnLabel& l : odds) {
        EXPECT_NEAR(l.Text.toDouble() / step, std::round(l.Text.toDouble() / step), 1e-9) << l;
        // The label must be the shortest text of its number, so "2.50" would fail where "2.5"
        // passes.
        EXPECT_EQ(l.Text, QString::number(l.Text.toDouble())) << l;
    }

    // Undone: whole days again.
    ch->UndoZoom();
    ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
    EXPECT_TRUE(AxisDrawnAs(ch, ch->axisBottom, low, high, days, dayLabels));
    EXPECT_TRUE(AxisDrawnAs(ch, ch->axisLeft, 1, 5, NineTicks(1, 5), {"1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"}));

    // Three weeks do not fit a label a day: every so many days, still on midnights, the labels
    // apart.
    QJsonObject weeks = SpanFields();
    // Replaces the end of the span; the times are in days, so adding 21 gives three weeks.
    weeks.insert("LastTime", ToDateTime(SpanStart) + 21);
    Gateway().Next({{"fields", weeks}});
    Click(screen->bnRefresh);
    const QList<TDrawnLabel> drawn = DrawnLabels(ch, ch->axisBottom);
    const QList<TDrawnLabel> held = HeldTicks(ch->axisBottom);
    ASSERT_GE(held.size(), 3);
    // The span from 1 August 06:00 to 22 August 06:00 holds 21 midnights, so fewer ticks than that
    // prove that some days were skipped.
    ASSERT_LT(held.size(), 21);
    // Each tick the axis holds must also have its label drawn; one dropped for lack of room would
    // show up as a difference here.
    EXPECT_EQ(DrawnTexts(drawn), DrawnTexts(held));
    const double gap = held[1].Value - held[0].Value;
    for (qsizetype i = 0; i < held.size(); ++i) {
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(held[i].Value)).time(), QTime(0, 0));
        if (i > 0) {
            EXPECT_DOUBLE_EQ(held[i].Value - held[i - 1].Value, gap);
        }
    }
    // 86400000 is a day in milliseconds: the gap has to be a whole number of days and, by the next
    // check, at least two.
    EXPECT_EQ(std::fmod(gap, 86400000.0), 0.0);
    EXPECT_GE(gap, 2 * 86400000.0);
}

TEST_F(DiscoveryTest, TheZoomAndItsUndoMoveTheAxesInFiveSteps)
{
    Gateway().Next({{"fields", SpanFields()}});
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TDiscoveryChart* ch = screen->chOdds;
    // Each step sets the odds axis and then the date axis: the view as the date axis moves.
    QList<TViewBounds> steps;
    QObject::connect(ch->axisBottom, &QValueAxis::rangeChanged, ch, [&] { steps << ViewOf(ch); });
    // Each step halves the way left to go; the fifth lands on the target.
    const double fractions[] = {0.5, 0.75, 0.875, 0.9375, 1};
    const auto expectSteps = [&](const TViewBounds& from, const TViewBounds& to) {
        // Leaves just this lambda when the count is wrong, which keeps the loop from indexing
        // steps that were not recorded.
        ASSERT_EQ(steps.size(), TDiscoveryChart::ZoomSteps);
        for (int k = 0; k < TDiscoveryChart::ZoomSteps; ++k) {
            SCOPED_TRACE(k);
            const double f = fractions[k];
            EXPECT_NEAR(steps[k].left0, from.left0 + (to.left0 - from.left0) * f, 1e-9);
            EXPECT_NEAR(steps[k].left1, from.left1 + (to.left1 - from.left1) * f, 1e-9);
            // Within one millisecond, as the date axis counts in large millisecond values; the
            // odds above are held to 1e-9.
            EXPECT_NEAR(steps[k].bottom0, from.bottom0 + (to.bottom0 - from.bottom0) * f, 1);
            EXPECT_NEAR(steps[k].bottom1, from.bottom1 + (to.bottom1 - from.bottom1) * f, 1);
        }
    };

    const TViewBounds before = ViewOf(ch);
    const QRectF plot = ch->PlotRect();
    bool zoomed = false;
    // The screen's own handler is copied before it is replaced and is then called from the new
    // one, so the screen still reacts to the zoom while the test watches it.
    ch->OnZoom = [&, inner = ch->OnZoom] {
        zoomed = true;
        inner();
    };
    // The lower right quarter of the plot, less five pixels at the edges: the earliest date moves
    // up to the middle and so does the highest odds value downwards, as checked below.
    ch->ZoomTo(QRectF(plot.center(), plot.bottomRight() - QPointF(5, 5)));
    // No jump: the axes are where they were until the ramp ticks.
    EXPECT_TRUE(ch->Animating());
    EXPECT_TRUE(Same(ViewOf(ch), before));
    EXPECT_TRUE(steps.isEmpty());
    ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
    EXPECT_TRUE(zoomed);
    const TViewBounds target = ViewOf(ch);
    EXPECT_GT(target.bottom0, before.bottom0);
    EXPECT_LT(target.left1, before.left1);
    // The target was read after the ramp had ended, so the last step fits by itself; the first
    // four are what proves the halving.
    expectSteps(before, target);

    steps.clear();
    ch->UndoZoom();
    EXPECT_TRUE(steps.isEmpty());
    ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
    EXPECT_FALSE(ch->Zoomed());
    expectSteps(target, before);
    // The undo has to restore the bounds without any rounding left over, or repeated zooming would
    // slowly shift the chart.
    EXPECT_TRUE(Same(ViewOf(ch), before));
}

namespace {
// The decimals a number's text shows.
int Decimals(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}
// Value to at most Decimals places, trailing zeros dropped.
QString Rounded(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}
}  // namespace

TEST_F(DiscoveryTest, TheReadoutWritesTheOddsAsTheAxisDoesAtEveryStepOfAZoomAndItsUndo)
{
    Gateway().Next({{"fields", SpanFields()}});
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TDiscoveryChart* ch = screen->chOdds;
    const QRectF plot = ch->PlotRect();
    // A point whose odds are no round number.
    const QPoint at = (plot.topLeft() + QPointF(plot.width() * 0.37, plot.height() * 0.41)).toPoint();

    // The readout at the point, against what the odds axis draws at that moment: with its
    // format "0.##" two decimals at most; while automatic, the decimals its labels have.
    int seen = 0, automatic = 0;
    const auto check = [&](const char* phase) {
        SCOPED_TRACE(phase);
        const QList<TDrawnLabel> labels = DrawnLabels(ch, ch->axisLeft);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), ch->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(ch->viewport(), &move);
        TDateTime t = 0;
        double v = 0;
        ASSERT_TRUE(ch->PointToValues(at, t, v));
        ASSERT_GE(labels.size(), 2);
        int decimals = 2;
        if (ch->LeftFormat().isEmpty()) {
            decimals = 0;
            for (const TDrawnLabel& l : labels)
                decimals = std::max(decimals, Decimals(l.Text));
            ++automatic;
        }
        ++seen;
        EXPECT_EQ(screen->lblOdds->text().toStdString(), Rounded(v, decimals).toStdString())
            << "the axis: " << DrawnTexts(labels).join(", ").toStdString();
    };
    // Each step the ramp takes asks for a check once it has been drawn, and a last one follows
    // the end of the move.
    const char* phase = "";
    const QMetaObject::Connection stepped = QObject::connect(ch->axisLeft, &QValueAxis::rangeChanged, ch, [&] {
        QMetaObject::invokeMethod(ch, [&] { check(phase); }, Qt::QueuedConnection);
    });
    const auto follow = [&](const char* name) {
        phase = name;
        ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
        QCoreApplication::processEvents();
        check(phase);
    };

    check("before the zoom");
    ch->ZoomTo(QRectF(plot.center() - QPointF(60, 40), plot.center() + QPointF(40, 30)));
    follow("zooming in");
    ASSERT_TRUE(ch->Zoomed());
    EXPECT_GT(automatic, 0);   // zoomed, the axis is automatic
    ch->UndoZoom();
    follow("undoing the zoom");
    QObject::disconnect(stepped);
    ASSERT_FALSE(ch->Zoomed());
    EXPECT_GE(seen, 2 * TDiscoveryChart::ZoomSteps);
    EXPECT_EQ(ch->LeftFormat(), QLatin1String("0.##"));
}

TEST_F(DiscoveryTest, ZoomApplyAndReset)
{
    Gateway().Next({{"fields", SpanFields()}});
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TDiscoveryChart* ch = screen->chOdds;
    const TDateTime low = ch->BottomMin(), high = ch->BottomMax();
    const QRectF plot = ch->PlotRect();

    ch->ZoomTo(QRectF(plot.center(), plot.bottomRight() - QPointF(5, 5)));
    ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
    EXPECT_TRUE(ch->Zoomed());
    // While zoomed, the odds axis has no fixed format, because its round steps may need more or
    // fewer decimals than the reply's.
    EXPECT_EQ(ch->LeftFormat(), QString());
    EXPECT_GT(ch->BottomMin(), low);

    // Apply with only a low date: the zoom goes, the maximum stays unzoomed.
    screen->edOddsLow->setValue(1.5);
    screen->edOddsHigh->setValue(4.5);
    screen->dtDateLow->setDate(DateOf(low).addDays(2));
    EXPECT_EQ(screen->dtDateLow->text(), DateOf(low).addDays(2).toString(QStringLiteral("dd-MM-yyyy")));
    Click(screen->sbApply);
    EXPECT_FALSE(ch->Zoomed());
    // Applying bounds sets the axes at once, without the ramp, so the new bounds can be read right
    // after the click.
    EXPECT_FALSE(ch->Animating());
    EXPECT_EQ(ch->LeftFormat(), QLatin1String("0.##"));
    EXPECT_DOUBLE_EQ(ch->LeftMin(), 1.5);
    EXPECT_DOUBLE_EQ(ch->LeftMax(), 4.5);
    EXPECT_NEAR(ch->BottomMin(), ToDateTime(DateOf(low).addDays(2)), 1e-6);
    EXPECT_NEAR(ch->BottomMax(), high, 1e-6);
    // 3 to 6 August on whole days, but for the first, whose label would stand half outside the
    // plot; the odds from 1.5 in the reply's steps of 0.5.
    EXPECT_EQ(DrawnTexts(DrawnLabels(ch, ch->axisBottom)), (QStringList{"04-08-2026", "05-08-2026", "06-08-2026"}));
    EXPECT_EQ(DrawnTexts(DrawnLabels(ch, ch->axisLeft)), (QStringList{"1.5", "2", "2.5", "3", "3.5", "4", "4.5"}));

    // Reset: the reply's bounds and blank dates.
    Click(screen->sbReset);
    EXPECT_DOUBLE_EQ(ch->LeftMin(), 1.0);
    EXPECT_DOUBLE_EQ(ch->LeftMax(), 5.0);
    EXPECT_NEAR(ch->BottomMin(), low, 1e-6);
    QDate date;
    // A false result stands for a blank box, and date is then of no use.
    EXPECT_FALSE(TfmeDiscovery::DateOfEdit(screen->dtDateLow, date));

    // Dragging with the mouse: down-right zooms, up-left undoes.
    QWidget* vp = ch->viewport();
    const QPoint a = plot.center().toPoint(), b = (plot.center() + QPointF(40, 30)).toPoint();
    QTest::mousePress(vp, Qt::LeftButton, {}, a);
    QTest::mouseMove(vp, b);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
    // The state changes when the button is released, before the axes have moved, so it is checked
    // ahead of the wait; the undo below works the same way.
    EXPECT_TRUE(ch->Zoomed());
    ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
    // The same two points in reverse. Where the button goes down and where it comes up decide the
    // direction, so no move between them is needed.
    QTest::mousePress(vp, Qt::LeftButton, {}, b);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, a);
    EXPECT_FALSE(ch->Zoomed());
    ASSERT_TRUE(RunUntil([&] { return !ch->Animating(); }));
    EXPECT_DOUBLE_EQ(ch->LeftMin(), 1.0);
}

TEST_F(DiscoveryTest, RowsLinksHelpAndScrollButtons)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TfmeDiscoveryRow* frame = FrameOf(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->lblBookmaker->text(), QLatin1String("BetHarbour"));
    EXPECT_EQ(ControlColour(frame->pnlColour), TfmeDiscovery::DefaultPalette[0]);

    // The logo opens the site, the info button the info page; the screen tells its owner
    // nothing of either (its dialog's opener takes help alone).
    events.clear();
    QTest::mouseClick(frame->imgBookmaker, Qt::LeftButton);
    Click(frame->sbAxes);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://betharbour.example/")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("http://betharbour.example/info")));
    EXPECT_TRUE(events.empty()) << events.front().code;
    // Anything but http and https stays closed.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.example/", "http://"})
        screen->OpenOutside(QLatin1String(url));
    EXPECT_EQ(opened.size(), 2);

    // Right button: help on the control's keyword, with the row frame as sender.
    events.clear();
    QTest::mouseClick(frame->lblOdds, Qt::RightButton);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, TOwnerCode::Help);
    EXPECT_EQ(events.back().sender, frame);
    EXPECT_EQ(events.back().keyword, QLatin1String("Provider Odds"));
    events.clear();
    QTest::mouseClick(screen->cbLogOdds, Qt::RightButton);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().sender, screen->cbLogOdds);
    events.clear();
    QTest::mouseClick(screen->edOddsLow->findChild<QLineEdit*>(), Qt::RightButton);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().sender, screen->edOddsLow);
    EXPECT_EQ(events.back().keyword, QLatin1String("Bound Y Axis"));

    // Four rows fit; forty do not, and row 33 takes the first colour again.
    EXPECT_FALSE(screen->bnBookNext->isVisibleTo(screen));
    TStringMultiArray rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({QByteArray::number(300 + i), "Book " + QByteArray::number(i), "", "", "2.00"});
    screen->cbLogos->blockSignals(true);
    screen->cbLogos->setChecked(false);
    screen->cbLogos->blockSignals(false);
    screen->Discovery().Bookmakers = Table(rows);
    screen->RebuildAll();
    EXPECT_EQ(screen->RowCount(), 40);
    EXPECT_EQ(screen->RowAt(32)->ColourIndex, 0);
    EXPECT_TRUE(screen->bnBookNext->isVisibleTo(screen));
    EXPECT_TRUE(screen->bnBookPrior->isVisibleTo(screen));
}

TEST_F(DiscoveryTest, Screenshot)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    QTest::mouseClick(FrameOf(0)->cbShowing, Qt::LeftButton);
    QTest::mouseClick(FrameOf(2)->cbShowing, Qt::LeftButton);
    dialog->resize(760, 460);
    // Lays out and repaints the dialog at its new size before the picture is taken.
    QCoreApplication::processEvents();
    const QImage picture = KeepShot(dialog.get(), QStringLiteral("discovery_dialog.png"));
    // The chart draws its axes and the lines of the bookmakers being shown.
    EXPECT_GT(InkIn(picture, PlaceIn(dialog.get(), screen->chOdds)), 200);
}

}  // namespace

namespace {

TEST_F(DiscoveryTest, ChartHelpOnALineOrOnTheChart)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    TDiscoveryChart* ch = screen->chOdds;
    QWidget* vp = ch->viewport();
    // Odds of 4.9 lie above every line of the sample.
    const QRectF plot = ch->PlotRect();
    // Three pixels below the top edge, on an axis that ends at 5.
    const QPoint empty(int(plot.center().x()), int(plot.top() + 3));
    events.clear();
    QTest::mousePress(vp, Qt::RightButton, {}, empty);
    // The press alone just arms the chart's help; the event follows on the release, so a press on
    // a line can still claim it.
    EXPECT_TRUE(ch->ChartHelpArmed);
    EXPECT_TRUE(events.empty());
    QTest::mouseRelease(vp, Qt::RightButton, {}, empty);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, ch);
    EXPECT_EQ(events[0].keyword, QLatin1String("Odds Discovery Chart"));

    // On the best line: the line is the sender, and the chart's own help stays disarmed.
    const QPointF p = ch->seBest->at(2);
    // Turns a corner of the stairs into a viewport pixel, which puts the mouse on the line
    // whatever the size of the plot.
    const QPoint at = ch->mapFromScene(ch->chart()->mapToScene(ch->chart()->mapToPosition(p, ch->seBest)));
    events.clear();
    QTest::mousePress(vp, Qt::RightButton, {}, at);
    QTest::mouseRelease(vp, Qt::RightButton, {}, at);
    // Exactly one event for press and release together: the line's help must not be followed by
    // the chart's.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, ch->seBest);
    EXPECT_EQ(events[0].keyword, QLatin1String("Best Odds Series"));
}

TEST_F(DiscoveryTest, ShowingAgainOpensTheNewRecordAndKeepsTheMembersChoices)
{
    Open(DiscoveryRecordKind::Search, 7, DiscoveryMarket::Back1);
    QTest::mouseClick(screen->cbMarketAverage, Qt::LeftButton);   // off: no request
    EXPECT_FALSE(screen->chOdds->seAverage->isVisible());
    Gateway().Clear();
    screen->RecordID = 8;
    // The same screen is shown again without a new dialog, so a second opening request goes out
    // for record 8.
    screen->ShowFrame();
    const std::vector<QJsonObject> opens = Calls(QStringLiteral("Open"));
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(Param(opens[0], "RecordID").toInt(), 8);
    // On the first showing the boxes came from the saved settings. From then on the member's own
    // choice counts, and the reply of a later opening must not tick the box again.
    EXPECT_FALSE(screen->cbMarketAverage->isChecked());
    EXPECT_FALSE(screen->chOdds->seAverage->isVisible());

    // The dialog's close button closes it through the screen's closing request.
    Gateway().Clear();
    int closed = 0;
    dialog->OnClose = [&](TODDialog*) { ++closed; };
    QTest::mouseClick(dialog->bnClose->Face(), Qt::LeftButton, {}, dialog->bnClose->Face()->rect().center());
    EXPECT_EQ(Calls(QStringLiteral("Close")).size(), 1u);
    // The unticked average line reaches the server with the closing request, so the choice
    // outlives the dialog.
    EXPECT_EQ(Param(Calls(QStringLiteral("Close"))[0], "MarketAverage").toInt(), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace

// Mouse input goes through the window system layer, so that enter, leave and the implicit
// grab of a pressed button behave as they do for a person.
#define QTEST_QPA_MOUSE_HANDLING
#include "uFormTools.h"
#include "uqzGlobals.h"
#include "uqzStateButton.h"
#include "uqzTimer.h"
#include "uqzWidgets.h"
#include "painted.h"
#include "support_picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <vector>

namespace {

// Clock and cursor under the test's control.
class ButtonTest : public ::testing::Test {
protected:
    // The fake clock and cursor go in before the button exists, so it never sees real values.
    // Hover and down get active looks in distinct colours, which lets a test tell from the face
    // colour which look is applied. The handlers only record what happened; the tests compare the
    // records.
    void SetUp() override
    {
        SetTickSource([this] { return now; });
        SetCursorSource([this] { return cursor; });
        host = new QWidget;
        host->resize(300, 120);
        button = new TStateButton(host);
        button->move(20, 20);
        button->DisplayHover().SetActive(true);
        button->DisplayHover().SetColor(0xE7E7E7);
        button->DisplayDown().SetActive(true);
        button->DisplayDown().SetColor(0xC0C0C0);
        // Reads the state after the change, so the list holds the states entered: 0 is default, 2
        // hover, 3 down.
        button->OnStateChange = [this](QObject*) { states.push_back(button->State()); };
        button->OnClick = [this](QObject* sender) {
            EXPECT_EQ(sender, button);
            ++clicks;
            log.push_back("click");
        };
        button->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            log.push_back("down");
        };
        button->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            log.push_back("up");
        };
        button->OnMouseLeave = [this](QObject*) { log.push_back("leave"); };
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
        // Park the pointer away from the button, with a real move even when the previous
        // test left it at the same place (a move to where it already is is dropped).
        QTest::mouseMove(host, QPoint(251, 101));
        QTest::mouseMove(host, QPoint(250, 100));
    }

    // The order matters: the release needs a living host, and the button goes with the host as its
    // child. A test that destroyed the host itself must have set it to null. The two sources
    // capture this fixture, so they are taken out before it dies.
    void TearDown() override
    {
        // A test that ends with the button held lets go, so the next one starts clean.
        if (host && QGuiApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(250, 100));
        delete host;
        SetTickSource({});
        SetCursorSource({});
    }

    // In the face's own coordinates, not the host's.
    QPoint Inside() const { return QPoint(10, 10); }
    void Press() { QTest::mousePress(button->Face(), Qt::LeftButton, {}, Inside()); }
    // The point is relative to the face as well, and may lie outside it to play a release after
    // dragging off.
    void Release(QPoint at) { QTest::mouseRelease(button->Face(), Qt::LeftButton, {}, at); }
    // Lets the repeat poll run for a while on the real event loop.
    void Spin() { QTest::qWait(25); }

    // The clock stands still unless a test moves it. Real time spent in Spin() therefore brings no
    // repeat closer; it only gives the poll a chance to look at this value.
    quint32 now = 100000;
    // What the cursor source reports, separate from the pointer that QTest moves. The watchdog
    // tests set this one; it starts far outside the host.
    QPoint cursor{-1000, -1000};
    QWidget* host = nullptr;
    TStateButton* button = nullptr;
    std::vector<int> states;
    std::vector<std::string> log;
    int clicks = 0;
};

}

TEST_F(ButtonTest, QuickClickGoesHoverDownDefault)
{
    QTest::mouseMove(button->Face(), Inside());
    EXPECT_EQ(button->State(), TStateButton::stHover);
    EXPECT_EQ(button->Face()->Color(), 0xE7E7E7u);
    Press();
    EXPECT_EQ(button->State(), TStateButton::stDown);
    EXPECT_EQ(button->Face()->Color(), 0xC0C0C0u);
    EXPECT_EQ(clicks, 1);   // at the press, not at the release
    Release(Inside());
    // The release leads to default (0) and not back to hover (2), although the pointer is still
    // over the button.
    EXPECT_EQ(states, (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "click", "up"}));
    EXPECT_EQ(button->ClickSerial(), 1);
    EXPECT_EQ(button->LastMouseUp(), now);
    Spin();
    EXPECT_EQ(clicks, 1);   // no repeat without a RepeatDelay
}

// Sets the clock one millisecond before each repeat is due, where nothing may happen, and then
// exactly onto it, where one click must follow.
TEST_F(ButtonTest, HeldButtonRepeatsAfterTheInitialWaitThenEveryDelay)
{
    button->SetRepeatInitial(200);
    button->SetRepeatDelay(50);
    const quint32 start = now;
    Press();
    EXPECT_EQ(clicks, 1);
    now = start + 199;
    Spin();
    EXPECT_EQ(clicks, 1);
    now = start + 200;
    // The repeat comes from a poll in the event loop, so the count is waited for in real time,
    // although the moment it is due depends on the fake clock alone.
    QTRY_COMPARE_WITH_TIMEOUT(clicks, 2, 5000);
    int expected = 2;
    // For t = 250 the count must still be 2 at 249 and become 3 at 250. The loop runs 16 times,
    // from 250 to 1000, which takes the count from 2 to 18.
    for (quint32 t = 250; t <= 1000; t += 50) {
        now = start + t - 1;
        Spin();
        ASSERT_EQ(clicks, expected) << "early at " << t;
        now = start + t;
        ++expected;
        QTRY_COMPARE_WITH_TIMEOUT(clicks, expected, 5000);
    }
    EXPECT_EQ(clicks, 18);   // the press, 200 ms, then every 50 ms up to one second
    Release(Inside());
    // Ten repeat delays pass after the release, and none of them may click.
    now += 500;
    Spin();
    EXPECT_EQ(clicks, 18);
}

TEST_F(ButtonTest, WithoutAnInitialWaitTheFirstRepeatComesAfterTheDelay)
{
    button->SetRepeatDelay(50);
    const quint32 start = now;
    Press();
    // No initial wait is set, so the first repeat is due 50 ms after the press: nothing at 49, a
    // second click at 50.
    now = start + 49;
    Spin();
    EXPECT_EQ(clicks, 1);
    now = start + 50;
    QTRY_COMPARE_WITH_TIMEOUT(clicks, 2, 5000);
}

TEST_F(ButtonTest, ReleaseOutsideFiresNoMouseUpAndStopsTheRepeat)
{
    button->SetRepeatDelay(50);
    Press();
    // The pressed face keeps the mouse; the release comes to it from outside its bounds.
    QTest::mouseMove(button->Face(), QPoint(150, 60));
    EXPECT_EQ(button->State(), TStateButton::stDown);   // down stays down while dragged off
    Release(QPoint(150, 60));
    EXPECT_EQ(button->State(), TStateButton::stDefault);
    // The serial stands at 1 even though the button was released outside, since the click belongs
    // to the press.
    EXPECT_EQ(button->ClickSerial(), 1);
    // There is no "up" entry: OnMouseUp is reported only for a release within the face.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "click"}));
    // Twenty repeat delays, so a repeat that was still running would show.
    now += 1000;
    Spin();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, HoverStaysOffForHalfASecondAfterARelease)
{
    QTest::mouseMove(button->Face(), Inside());
    Press();
    Release(Inside());
    ASSERT_EQ(button->State(), TStateButton::stDefault);
    // One millisecond short of the guard a move must not bring hover back; at exactly HoverGuard
    // it does. Each move goes to a new point, because a move to the same place would be dropped
    // and prove nothing.
    now += TStateButton::HoverGuard - 1;
    QTest::mouseMove(button->Face(), Inside() + QPoint(3, 0));
    EXPECT_EQ(button->State(), TStateButton::stDefault);
    now += 1;
    // The pointer has not left the face since the release, so a plain move inside is enough to
    // start hover again, without a new enter.
    QTest::mouseMove(button->Face(), Inside() + QPoint(6, 0));
    EXPECT_EQ(button->State(), TStateButton::stHover);
}

TEST_F(ButtonTest, RightPressOnlyReportsTheMouseDown)
{
    QTest::mouseMove(button->Face(), Inside());
    ASSERT_EQ(button->State(), TStateButton::stHover);
    // A right press reaches OnMouseDown but leaves the state, the click count and the serial as
    // they were.
    QTest::mousePress(button->Face(), Qt::RightButton, {}, Inside());
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));
    EXPECT_EQ(button->State(), TStateButton::stHover);
    QTest::mouseRelease(button->Face(), Qt::RightButton, {}, Inside());
    EXPECT_EQ(button->ClickSerial(), 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, DisabledButtonIgnoresTheMouseUntilEnabled)
{
    button->DisplayDisabled().SetActive(true);
    button->DisplayDisabled().SetColor(0x808080);
    button->SetEnabled(false);
    EXPECT_EQ(button->State(), TStateButton::stDisabled);
    EXPECT_EQ(button->Face()->Color(), 0x808080u);
    QTest::mouseMove(button->Face(), Inside());
    Press();
    Release(Inside());
    EXPECT_EQ(button->State(), TStateButton::stDisabled);
    EXPECT_TRUE(log.empty());
    // Enabling goes to the default state even with the pointer over the button; hover is not
    // worked out from the pointer's position here.
    button->SetEnabled(true);
    EXPECT_EQ(button->State(), TStateButton::stDefault);
    EXPECT_EQ(button->Face()->Color(), button->DisplayDefault().Color());
}

TEST_F(ButtonTest, InactiveLooksFallBackToTheDefaultLook)
{
    button->DisplayDefault().SetColor(0x112233);
    button->DisplayDefault().SetBorderStyle(fsFlat);
    button->DisplayHover().SetActive(false);
    // The state does become hover; only the look is borrowed from the default one, both colour and
    // border.
    button->SetState(TStateButton::stHover);
    EXPECT_EQ(button->Face()->Color(), 0x112233u);
    EXPECT_EQ(button->Face()->BorderOuter(), fsFlat);
    button->DisplayHover().SetActive(true);   // a change re-applies the look
    EXPECT_EQ(button->Face()->Color(), 0xE7E7E7u);
    // The hover look's own border style, which no one has set, replaces the borrowed fsFlat.
    EXPECT_EQ(button->Face()->BorderOuter(), fsNone);
    // A number beyond the four states is refused with an exception.
    EXPECT_THROW(button->SetState(7), Exception);
}

// ---- looks as painted ----

TEST_F(ButtonTest, TheFontGoesToTheLabelAndItsTextIsPaintedInItsColour)
{
    button->resize(140, 30);
    button->SetCaption(QStringLiteral("WWWW"));
    button->DisplayDefault().SetColor(0xFFFFFF);
    const QColor red(0xFF, 0, 0);
    const QImage before = button->grab().toImage();
    // Nothing red is painted before the font is set, so the red counted at the end can only come
    // from the label's text.
    EXPECT_EQ(PixelsNear(before, before.rect(), red, 59), 0);
    TFont font;
    font.Face = QFont(QStringLiteral("Arial"));
    font.Face.setPointSize(14);
    font.Face.setBold(true);
    // These colours keep red in the lowest byte, so 0x0000FF is the same red as QColor(0xFF, 0, 0)
    // above.
    font.Color = 0x0000FF;
    button->SetFont(font);
    EXPECT_EQ(button->Label()->font(), font.Face);
    EXPECT_EQ(button->Font().Face, font.Face);
    EXPECT_EQ(button->Font().Color, 0x0000FFu);
    const QImage after = button->grab().toImage();
    EXPECT_GT(PixelsNear(after, after.rect(), red, 59), 20);
}

// Leaving a hovered button: the default look, one OnMouseLeave; a leave without hover reports
// nothing.
TEST_F(ButtonTest, LeavingAHoveredButtonShowsTheDefaultLookAndSaysSoOnce)
{
    button->DisplayDefault().SetColor(0x302010);
    QTest::mouseMove(button->Face(), Inside());
    ASSERT_EQ(button->State(), TStateButton::stHover);
    EXPECT_EQ(PaintedAt(button, {3, 3}), ToQColor(0xE7E7E7));
    // Drops the entry made by the hover, so that only the change caused by leaving is compared.
    states.clear();
    QTest::mouseMove(host, QPoint(250, 100));
    EXPECT_EQ(button->State(), TStateButton::stDefault);
    EXPECT_EQ(states, std::vector<int>{0});
    EXPECT_EQ(log, std::vector<std::string>{"leave"});
    EXPECT_EQ(PaintedAt(button, {3, 3}), ToQColor(0x302010));
    // Called directly while the button is already in its default state, which must not add a
    // second "leave".
    button->FaceMouseLeave();
    EXPECT_EQ(log.size(), 1u);
}

// Assign copies Enabled, the border sides and the four looks, but not a look's transparency.
TEST_F(ButtonTest, AssignCopiesTheLooksButNotTheirTransparency)
{
    TStateButton source;
    source.SetBorderSides(sdLeft | sdTop);
    source.DisplayDefault().SetColor(0x00FF00);
    source.DisplayDefault().SetTransparent(true);
    source.DisplayDisabled().SetActive(true);
    source.DisplayDisabled().SetColor(0x0000FF);
    source.DisplayHover().SetColor(0x445566);
    source.DisplayDown().SetActive(false);
    // Assign takes this over too, so the target becomes disabled and paints the copied disabled
    // look at once.
    source.SetEnabled(false);
    button->Assign(source);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(button->State(), TStateButton::stDisabled);
    EXPECT_EQ(button->BorderSides(), sdLeft | sdTop);
    EXPECT_EQ(PaintedAt(button, {10, 10}), QColor(0xFF, 0, 0)) << "the disabled look";
    // The source's default look was made transparent; the copy stays opaque.
    EXPECT_FALSE(button->DisplayDefault().Transparent());
    EXPECT_EQ(button->DisplayHover().Color(), 0x445566u);
    EXPECT_FALSE(button->DisplayDown().Active());
    button->SetEnabled(true);
    EXPECT_EQ(PaintedAt(button, {10, 10}), QColor(0, 0xFF, 0)) << "the default look";
}

// A look's picture covers the face; made transparent, the picture's key colour (its bottom-left
// pixel's) lets the face show through. A look that is not active shows the default one.
TEST_F(ButtonTest, PicturesAndTransparentPicturesAsPainted)
{
    // The button is as large as its pictures, so a point on the button is the same point in the
    // picture: (8, 8) lies in the yellow square, (30, 15) on the blue ground.
    button->resize(40, 20);
    QPixmap picture(40, 20);
    picture.fill(QColor(0, 0, 0xFF));
    // The temporary painter ends with this statement, so the pixmap is no longer being painted on
    // when it is handed over.
    QPainter(&picture).fillRect(5, 5, 10, 10, QColor(0xFF, 0xFF, 0));
    button->DisplayDefault().SetColor(0x00FF00);
    button->DisplayDefault().SetImage(picture);
    EXPECT_EQ(PaintedAt(button, {30, 15}), QColor(0, 0, 0xFF));
    EXPECT_EQ(PaintedAt(button, {8, 8}), QColor(0xFF, 0xFF, 0));
    // The yellow square covers 5 to 14 both ways and does not reach the bottom-left pixel, so blue
    // is the key colour and yellow stays visible.
    button->DisplayDefault().SetTransparent(true);
    EXPECT_EQ(PaintedAt(button, {30, 15}), QColor(0, 0xFF, 0)) << "the face through the key colour";
    EXPECT_EQ(PaintedAt(button, {8, 8}), QColor(0xFF, 0xFF, 0));

    QPixmap hover(40, 20);
    hover.fill(QColor(0x80, 0, 0x80));
    button->DisplayHover().SetImage(hover);
    button->DisplayHover().SetActive(false);
    button->SetState(TStateButton::stHover);
    EXPECT_EQ(PaintedAt(button, {30, 15}), QColor(0, 0xFF, 0)) << "the default look stands in";
    // Switching the look on repaints the button by itself; the state was hover already and is not
    // set again.
    button->DisplayHover().SetActive(true);
    EXPECT_EQ(PaintedAt(button, {30, 15}), QColor(0x80, 0, 0x80));
}

TEST(DisplaySets, ReportChangesAndCopyAsTheFormsExpect)
{
    TDisplaySet a, b;
    int calls = 0;
    b.OnChange = [&] { ++calls; };
    b.SetColor(0x010203);
    b.SetColor(0x010203);   // unchanged: no call
    EXPECT_EQ(calls, 1);
    b.SetImage(QPixmap());   // always reported
    EXPECT_EQ(calls, 2);
    a.SetActive(true);
    a.SetColor(0x445566);
    a.SetBorderStyle(fsFlatBold);
    a.SetTransparent(true);
    // Only the calls made by Assign count from here. The test asks for at least one and leaves the
    // exact number open.
    calls = 0;
    b.Assign(a);
    EXPECT_TRUE(b.Active());
    EXPECT_EQ(b.Color(), 0x445566u);
    EXPECT_EQ(b.BorderStyle(), fsFlatBold);
    EXPECT_FALSE(b.Transparent());   // not copied
    EXPECT_GE(calls, 1);
    // A TDefaultSet is not accepted as a source for a TDisplaySet; the attempt ends in
    // EConvertError.
    TDefaultSet plain;
    EXPECT_THROW(b.Assign(plain), EConvertError);
}

// The click is fired from within the press, so the button is destroyed while its own mouse
// handling is still on the stack. Nothing that runs after the handler may touch the button any
// more, and neither may the test: its button pointer is dangling from then on.
TEST_F(ButtonTest, AHandlerMayDestroyTheButtonsScreen)
{
    button->SetRepeatDelay(50);
    button->OnClick = [this](QObject*) {
        delete host;   // the click closes the screen that holds the button
        // Tells TearDown that there is nothing left to release on or delete.
        host = nullptr;
    };
    Press();
    EXPECT_EQ(host, nullptr);
    now += 1000;
    Spin();   // no repeat runs into the destroyed button
    // The button went while held: let go of the mouse somewhere else.
    QWidget other;
    // QTest still counts the left button as pressed, and TearDown skips its release when the host
    // is null, so another window has to take it.
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::mouseRelease(&other, Qt::LeftButton);
}

// ---- the watchdog ----

class HoverNetTest : public ButtonTest {
protected:
    // The base part must run first, because the net and the second button are created on its host
    // and go away with it. The short interval of 20 ms keeps the waits in these tests brief.
    void SetUp() override
    {
        ButtonTest::SetUp();
        net = new THoverNet(host);
        net->SetInterval(20);
        button->SetHoverNet(net);
        second = new TStateButton(host);
        second->move(120, 20);
        second->SetHoverNet(net);
        second->show();
    }
    THoverNet* net = nullptr;
    TStateButton* second = nullptr;
};

TEST_F(HoverNetTest, ResetsAButtonTheCursorLeftWithoutALeave)
{
    cursor = button->mapToGlobal(Inside());
    // Called directly, without moving QTest's pointer, so no real leave event follows and the
    // watchdog has only the fake cursor to go by. Entering hover puts the button in the net and
    // starts the timer.
    button->FaceMouseEnter();
    ASSERT_EQ(button->State(), TStateButton::stHover);
    EXPECT_EQ(net->Buttons(), QList<TStateButton*>{button});
    EXPECT_TRUE(net->Timer()->Enabled());
    // About four intervals of 20 ms.
    QTest::qWait(80);   // several checks: the cursor is still inside
    EXPECT_EQ(button->State(), TStateButton::stHover);
    cursor = QPoint(-500, -500);
    QTRY_COMPARE_WITH_TIMEOUT(int(button->State()), int(TStateButton::stDefault), 5000);
    EXPECT_EQ(states, (std::vector<int>{2, 0}));
    EXPECT_TRUE(log.empty());   // the watchdog fires no OnMouseLeave
    // With the last button gone the timer stops as well, so the net does not poll while nothing is
    // hovered.
    EXPECT_TRUE(net->Buttons().isEmpty());
    EXPECT_FALSE(net->Timer()->Enabled());
}

TEST_F(HoverNetTest, OneCheckResetsEveryButtonLeftAndStopsTheTimer)
{
    cursor = QPoint(-500, -500);
    button->FaceMouseEnter();
    second->FaceMouseEnter();
    EXPECT_EQ(net->Buttons().size(), 2);
    // The event loop has not run since the two enters, so the timer cannot have fired first; this
    // single call does all the work.
    net->Check();
    EXPECT_EQ(button->State(), TStateButton::stDefault);
    EXPECT_EQ(second->State(), TStateButton::stDefault);
    EXPECT_TRUE(net->Buttons().isEmpty());
    EXPECT_FALSE(net->Timer()->Enabled());
    // A button that left hover by itself is simply dropped.
    cursor = button->mapToGlobal(Inside());
    button->FaceMouseEnter();
    // Changing the state takes the button out of the net immediately, without waiting for a check.
    button->SetState(TStateButton::stDown);
    EXPECT_TRUE(net->Buttons().isEmpty());
}

TEST_F(HoverNetTest, ADestroyedButtonLeavesTheNet)
{
    cursor = QPoint(-500, -500);
    second->FaceMouseEnter();
    // Deleted while hovered, so it must take itself out of the net, or the check below would run
    // into a dangling pointer. Being a child, it also leaves the host's list and is not deleted
    // again in TearDown.
    delete second;
    EXPECT_TRUE(net->Buttons().isEmpty());
    net->Check();
    EXPECT_FALSE(net->Timer()->Enabled());
}

TEST(FormTools, HoldTheSharedWatchdogAndAnEmptyMenu)
{
    {
        TFormTools tools;
        // The global pointer is set by constructing the object and cleared by destroying it, hence
        // the inner block.
        EXPECT_EQ(FormTools, &tools);
        EXPECT_EQ(tools.HoverNet->Interval(), 500);
        EXPECT_TRUE(tools.popBlank->actions().isEmpty());
    }
    EXPECT_EQ(FormTools, nullptr);
}

// ---- the four looks ----

TEST(StateButtonLooks, Screenshot)
{
    QWidget host;
    // Each button is 80 wide with a gap of 10, so they start at 10, 100, 190 and 280, and the last
    // ends 10 short of the width of 370.
    host.resize(4 * 90 + 10, 42);
    SetControlColour(&host, 0xFFFFFF);
    const char* captions[] = {"Default", "Disabled", "Hover", "Down"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new TStateButton(&host);
        b->setGeometry(10 + i * 90, 10, 80, 22);
        b->SetCaption(QString::fromLatin1(captions[i]));
        b->DisplayDefault().SetColor(SchemeColour(crButtonDefault));
        b->DisplayDefault().SetBorderStyle(fsFlat);
        b->DisplayDefault().SetBorderColor(0x808080);
        b->DisplayDisabled().SetActive(true);
        b->DisplayDisabled().SetColor(SchemeColour(crButtonDisabled));
        b->DisplayDisabled().SetBorderStyle(fsFlat);
        b->DisplayDisabled().SetBorderColor(0xB0B0B0);
        b->DisplayHover().SetActive(true);
        b->DisplayHover().SetColor(SchemeColour(crButtonHover));
        b->DisplayHover().SetBorderStyle(fsFlat);
        b->DisplayHover().SetBorderColor(0xC1A283);
        b->DisplayDown().SetActive(true);
        b->DisplayDown().SetColor(SchemeColour(crButtonDown));
        b->DisplayDown().SetBorderStyle(fsButtonDown);
        // The disabled look is reached through SetEnabled; for the others the loop index is the
        // state number itself: 0 default, 2 hover, 3 down.
        if (i == 1) {
            b->SetEnabled(false);
            b->Label()->setStyleSheet(QStringLiteral("color: #909090"));
        } else {
            b->SetState(quint8(i));
        }
    }
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QString folder = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    // The looks themselves are not compared; the test only makes sure that the picture is written.
    ASSERT_TRUE(host.grab().save(folder + QStringLiteral("/state-button-looks.png")));
}

/*
 * Drives a real form widget with synthetic mouse events and checks what they leave behind:
 * geometry, drag and mini-bar state, cursors and the strips reported for repainting. The fixture
 * replaces the work area and the clock with values the tests own, so the expected rectangles and
 * guard times can be worked out by hand. Those sources are global: they are installed before the
 * form exists and cleared after it is deleted. Tests outside the fixture build their own forms to
 * check the creation step at the first show, and the last one checks how the platform variable is
 * set.
 */
#include "uFormTools.h"
#include "uZVKForm.h"
#include "uqzStateButton.h"
#include "uqzWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <vector>

namespace {

// A work area that does not start at the screen's origin: a panel at the left and the top.
const QRect TestWorkArea(100, 50, 1280, 1000);

// Records each strip instead of passing it to the inherited method, so a test can check the
// rectangles and their order.
class TTestForm : public TZVKForm {
public:
    std::vector<QRect> strips;

protected:
    void RepaintStrip(const QRect& strip) override { strips.push_back(strip); }
};

// Takes a global point and maps it into w at the moment of sending. A drag moves the widget under
// the pointer, so a local point kept from the press would be wrong after the first move. The event
// is handled before the call returns, so the checks need no event loop.
void SendMouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // A move reports the left button as held whichever button was pressed before, so after a right
    // press it still looks like a left drag.
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button,
                  type == QEvent::MouseMove ? held : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The middle of a widget, in global coordinates.
QPoint Centre(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetWorkAreaSource([](const QWidget*) { return TestWorkArea; });
        SetTickSource([this] { return now; });
        form = new TTestForm;
        form->ApplyMinConstraints();
        form->setGeometry(300, 200, 800, 500);
        form->show();
    }
    void TearDown() override
    {
        delete form;
        SetWorkAreaSource({});
        SetTickSource({});
    }

    // A press on w, then moves by each offset in turn (global, from the press), then the
    // release.
    void Drag(QWidget* w, const std::vector<QPoint>& offsets)
    {
        // Taken once, because w travels with the form. Offsets count from the press and do not add
        // up: {10, 0} then {30, 0} ends 30 pixels away, not 40.
        const QPoint start = Centre(w);
        SendMouse(w, QEvent::MouseButtonPress, start);
        for (const QPoint& d : offsets)
            SendMouse(w, QEvent::MouseMove, start + d);
        // Repeats the last position, so the release adds no movement; without offsets the gesture
        // is a plain click.
        SendMouse(w, QEvent::MouseButtonRelease, start + (offsets.empty() ? QPoint() : offsets.back()));
    }

    // Sends the four events Qt delivers for a double click, where the second press arrives as the
    // double click event. The first press is an ordinary one that could start a drag, so its
    // release has to come before the toggle.
    void DoubleClick(QWidget* w)
    {
        const QPoint p = Centre(w);
        SendMouse(w, QEvent::MouseButtonPress, p);
        SendMouse(w, QEvent::MouseButtonRelease, p);
        SendMouse(w, QEvent::MouseButtonDblClick, p);
        SendMouse(w, QEvent::MouseButtonRelease, p);
    }

    quint32 now = 100000;
    TTestForm* form = nullptr;
};

TEST_F(FormTest, TitleBarDragMovesTheWindowAndRepaintsTheUncoveredStrips)
{
    Drag(form->imgTop, {{20, 0}});
    EXPECT_EQ(form->geometry(), QRect(320, 200, 800, 500));
    ASSERT_EQ(form->strips.size(), 1u);
    EXPECT_EQ(form->strips[0], QRect(300, 200, 20, 500));   // left of the new left edge

    form->strips.clear();
    // Starts at (320, 200), where the first drag ended. The right edge goes from 1120 to 1090 and
    // the bottom from 700 to 690: one strip 30 wide, one 10 high.
    Drag(form->lblCaption, {{-30, -10}});
    EXPECT_EQ(form->geometry(), QRect(290, 190, 800, 500));
    ASSERT_EQ(form->strips.size(), 2u);
    EXPECT_EQ(form->strips[0], QRect(1090, 190, 30, 500));   // right of the new right edge
    EXPECT_EQ(form->strips[1], QRect(290, 690, 800, 10));    // below the new bottom edge
    EXPECT_EQ(form->DragMode(), 0);
}

TEST_F(FormTest, ResizeStopsAtTheMinimumAndResumesOnlyPastThePinnedAnchor)
{
    struct TCase {
        const char* name;
        TSkinImage* TTestForm::*grip;
        bool x, y;   // the axes the grip resizes
    };
    const TCase cases[] = {
        {"right edge", &TTestForm::imgRight, true, false},
        {"bottom edge", &TTestForm::imgBottom, false, true},
        {"corner", &TTestForm::imgBottomRight, true, true},
        {"status corner", &TTestForm::imgStatusRight, true, true},
    };
    // The anchor pins at the edge of the minimum size: (300 + 668, 200 + 433).
    const QPoint anchor(300 + 668, 200 + 433);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        form->setGeometry(300, 200, 800, 500);
        QWidget* grip = form->*c.grip;
        const QPoint start = Centre(grip);
        // Measures from the pinned corner. On an axis the grip does not resize, the pointer stays
        // where it was pressed.
        auto at = [&](int fromAnchor) {
            return QPoint(c.x ? anchor.x() + fromAnchor : start.x(), c.y ? anchor.y() + fromAnchor : start.y());
        };
        SendMouse(grip, QEvent::MouseButtonPress, start);
        SendMouse(grip, QEvent::MouseMove, at(-150));   // far inside the minimum
        EXPECT_EQ(form->size(), QSize(c.x ? 668 : 800, c.y ? 433 : 500));
        // If the resize resumed as soon as the pointer turned back, the 140 pixels from -150 to
        // -10 would widen the window to 808 with the pointer still well inside it.
        SendMouse(grip, QEvent::MouseMove, at(-10));    // back outward, still inside the pin
        EXPECT_EQ(form->size(), QSize(c.x ? 668 : 800, c.y ? 433 : 500));
        // Past the pin the size follows the pointer's distance from the pinned edge, 668 + 12 =
        // 680 and 433 + 12 = 445, wherever in the grip the press landed.
        SendMouse(grip, QEvent::MouseMove, at(12));     // past the pin: the resize resumes
        EXPECT_EQ(form->size(), QSize(c.x ? 680 : 800, c.y ? 445 : 500));
        SendMouse(grip, QEvent::MouseMove, at(40));
        EXPECT_EQ(form->size(), QSize(c.x ? 708 : 800, c.y ? 473 : 500));
        SendMouse(grip, QEvent::MouseButtonRelease, at(40));
        EXPECT_EQ(form->pos(), QPoint(300, 200)) << "a resize never moves the window";
    }
}

TEST_F(FormTest, PictureWithoutDragModeMovesAndResizesNothing)
{
    Drag(form->imgLeft, {{40, 30}});
    Drag(form->imgStatusLeft, {{40, 30}});
    EXPECT_EQ(form->geometry(), QRect(300, 200, 800, 500));
}

TEST_F(FormTest, CaptionDoubleClickTogglesTheMiniBarAtTheBottomLeftOfTheWorkArea)
{
    DoubleClick(form->lblCaption);
    ASSERT_TRUE(form->MiniMode());
    // The work area ends at y = 1050, so a bar 43 high starts at 1007; its left edge is the work
    // area's 100, not the screen's 0.
    EXPECT_EQ(form->geometry(), QRect(100, 50 + 1000 - 43, 300, 43));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->SavedBounds(), QRect(300, 200, 800, 500));
    for (QWidget* w : {static_cast<QWidget*>(form->imgRight), static_cast<QWidget*>(form->imgBottom),
                       static_cast<QWidget*>(form->imgHandle)})
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor)) << "resize cursors are off in the mini-bar";
    // The bar is neither resized by its grips.
    now += 1000;
    Drag(form->imgHandle, {{100, 100}});
    EXPECT_EQ(form->size(), QSize(300, 43));

    now += 1000;
    DoubleClick(form->imgCaptionRepeat);
    EXPECT_FALSE(form->MiniMode());
    EXPECT_EQ(form->geometry(), QRect(300, 200, 800, 500));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->imgRight->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(form->imgHandle->cursor().shape(), Qt::SizeFDiagCursor);
    // The bar's height of 43 lies far below the 433 minimum, so these limits cannot hold in the
    // mini-bar and have to return with the normal window.
    EXPECT_EQ(form->minimumSize(), QSize(668, 433));
}

TEST_F(FormTest, PressRightAfterAToggleStartsNoDrag)
{
    DoubleClick(form->lblCaption);   // the double click's own press is guarded too
    ASSERT_TRUE(form->MiniMode());
    const QRect bar = form->geometry();
    EXPECT_EQ(form->DragMode(), 0);

    now += 400;
    Drag(form->lblCaption, {{50, -50}});
    EXPECT_EQ(form->geometry(), bar);

    // The guard counts from the toggle, not from the refused press 200 ms ago, so a refused press
    // does not extend it. The two drags place its end after 400 ms and no later than 600.
    now += 200;   // 600 ms after the toggle
    Drag(form->lblCaption, {{50, -50}});
    EXPECT_EQ(form->geometry(), bar.translated(50, -50));

    // The status grips have no guard.
    now = 100000 + 10;
    // Only 10 ms after the first toggle, yet this one works: the guard holds back drags, not
    // toggles.
    DoubleClick(form->lblCaption);
    ASSERT_FALSE(form->MiniMode());
    Drag(form->imgHandle, {{10, 10}});
    EXPECT_EQ(form->size(), QSize(810, 510));
}

TEST_F(FormTest, MaximiseButtonLeavesTheMiniBarWithoutMaximising)
{
    DoubleClick(form->lblCaption);
    ASSERT_TRUE(form->MiniMode());
    // The bar was entered from a normal window, so the click only leaves it. From the bar of a
    // maximised window the same button leads back to maximised.
    form->bnMaximizeMouseUp(Qt::LeftButton);
    EXPECT_FALSE(form->MiniMode());
    EXPECT_FALSE(form->Maximized());
    EXPECT_EQ(form->geometry(), QRect(300, 200, 800, 500));
    EXPECT_EQ(form->LastToggle(), now);
}

TEST_F(FormTest, MaximiseFillsTheWorkAreaIgnoresDragsAndRestores)
{
    form->bnMaximizeMouseUp(Qt::LeftButton);
    ASSERT_TRUE(form->Maximized());
    EXPECT_EQ(form->geometry(), TestWorkArea);

    Drag(form->imgTop, {{40, 40}});
    Drag(form->imgBottomRight, {{-40, -40}});
    EXPECT_EQ(form->geometry(), TestWorkArea);

    // A caption double click on a maximised window restores it; it never enters the bar.
    DoubleClick(form->lblCaption);
    EXPECT_FALSE(form->MiniMode());
    EXPECT_FALSE(form->Maximized());
    EXPECT_EQ(form->geometry(), QRect(300, 200, 800, 500));

    DoubleClick(form->imgBarLeft);
    EXPECT_TRUE(form->Maximized());
    DoubleClick(form->imgRightRepeat);
    EXPECT_FALSE(form->Maximized());
}

TEST_F(FormTest, TheMiniBarOfAMaximisedWindowLeavesWithOneClick)
{
    form->bnMaximizeMouseUp(Qt::LeftButton);
    ASSERT_TRUE(form->Maximized());
    // The owner asks for the bar (a page opened outside): the window is no longer maximised.
    form->EnterMiniMode();
    ASSERT_TRUE(form->MiniMode());
    EXPECT_FALSE(form->Maximized());
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    const QRect bar(100, 50 + 1000 - 43, 300, 43);
    EXPECT_EQ(form->geometry(), bar);
    // The bar moves by its caption like any window's.
    now += 1000;
    Drag(form->lblCaption, {{30, -20}});
    EXPECT_EQ(form->geometry(), bar.translated(30, -20));

    // One click on maximise: the window as it was, maximised; the next restores it.
    QTest::mouseClick(form->bnMaximize->Face(), Qt::LeftButton, {}, form->bnMaximize->Face()->rect().center());
    EXPECT_FALSE(form->MiniMode());
    EXPECT_TRUE(form->Maximized());
    EXPECT_EQ(form->geometry(), TestWorkArea);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::mouseClick(form->bnMaximize->Face(), Qt::LeftButton, {}, form->bnMaximize->Face()->rect().center());
    EXPECT_FALSE(form->Maximized());
    EXPECT_EQ(form->geometry(), QRect(300, 200, 800, 500));
}

TEST_F(FormTest, OnlyTheLeftButtonActs)
{
    const QPoint p = Centre(form->imgTop);
    SendMouse(form->imgTop, QEvent::MouseButtonPress, p, Qt::RightButton);
    // This move claims a held left button, so the window stays put only because the right press
    // started no drag.
    SendMouse(form->imgTop, QEvent::MouseMove, p + QPoint(30, 0));
    EXPECT_EQ(form->pos(), QPoint(300, 200));
    form->bnMaximizeMouseUp(Qt::RightButton);
    form->bnCloseMouseUp(Qt::RightButton);
    EXPECT_FALSE(form->Maximized());
    EXPECT_TRUE(form->isVisible());
    form->bnCloseMouseUp(Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormTest, SkinLiesAboveContentAfterBringSkinToFront)
{
    // Qt stacks a new child above its older siblings, so this label covers the skin. The assertion
    // below confirms that first; otherwise the test could pass with BringSkinToFront doing
    // nothing.
    auto* content = new QLabel(form);
    content->setAutoFillBackground(true);
    content->setGeometry(form->rect());
    content->show();
    const QPoint button = form->bnClose->geometry().center();
    const QPoint bar = form->pnlBar->geometry().center();
    ASSERT_EQ(form->childAt(button), content);
    form->BringSkinToFront();
    QWidget* atButton = form->childAt(button);
    EXPECT_TRUE(atButton == form->bnClose || form->bnClose->isAncestorOf(atButton));
    QWidget* atBar = form->childAt(bar);
    EXPECT_TRUE(form->pnlBar->isAncestorOf(atBar) || atBar == form->pnlBar);
}

TEST_F(FormTest, TheMinimiseButtonMinimisesOnTheLeftButtonOnly)
{
    QTest::mouseClick(form->bnMinimize->Face(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    QTest::mouseClick(form->bnMinimize->Face(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(form->MiniMode());
}

TEST_F(FormTest, CaptionButtonsStandAtTheTopRight)
{
    // Counted from the right edge: a margin of 20, then buttons 24 wide with gaps of 3. At width
    // 800 they start at 756, 729 and 702.
    EXPECT_EQ(form->bnClose->geometry(), QRect(800 - 20 - 24, 7, 24, 22));
    EXPECT_EQ(form->bnMaximize->geometry(), QRect(800 - 20 - 24 - 3 - 24, 7, 24, 22));
    EXPECT_EQ(form->bnMinimize->geometry(), QRect(800 - 20 - 3 * 24 - 2 * 3, 7, 24, 22));
    form->resize(900, 500);
    EXPECT_EQ(form->bnClose->x(), 900 - 20 - 24);
    EXPECT_EQ(form->imgHandle->geometry().bottomRight(), form->pnlStatus->rect().bottomRight());
}

// A form that adds a button of its own after the skin's constructor has run.
class TFormWithAButton : public TZVKForm {
public:
    // The base constructor is finished when this button is made, so nothing done there can reach
    // it; a step that runs later, at the first show, can.
    TFormWithAButton() { bnOwn = new TStateButton(pnlStatus); }
    TStateButton* bnOwn;
};

TEST(FormTools, EveryButtonOfTheFormJoinsTheSharedHoverNetAtItsCreationStep)
{
    TFormTools tools;
    TFormWithAButton form;
    EXPECT_EQ(form.minimumSize(), QSize(300, 77)) << "design limits until the product's are applied";
    form.show();   // the creation step runs before the first show
    for (TStateButton* b : {form.bnMinimize, form.bnMaximize, form.bnClose, form.bnOwn})
        EXPECT_EQ(b->HoverNet(), tools.HoverNet);

    // So the derived form's own button, left hovered without a leave event, gets its default
    // look back at the watchdog's next check.
    form.bnOwn->DisplayHover().SetActive(true);
    form.bnOwn->DisplayHover().SetColor(0x0000FF);
    form.bnOwn->FaceMouseEnter();
    ASSERT_EQ(form.bnOwn->State(), TStateButton::stHover);
    // A cursor far outside the form makes the button look abandoned. The source is global, so it
    // is cleared right after the check.
    SetCursorSource([] { return QPoint(-500, -500); });
    tools.HoverNet->Check();
    SetCursorSource({});
    EXPECT_EQ(form.bnOwn->State(), TStateButton::stDefault);
    EXPECT_EQ(form.bnOwn->Face()->Color(), form.bnOwn->DisplayDefault().Color());
}

// A form whose own construction runs the step does not get it twice.
TEST(FormTools, TheCreationStepRunsOnce)
{
    struct TCounting : TZVKForm {
        int runs = 0;
        // Inside this constructor the virtual call already reaches the override below, which
        // counts one run. The first show would run the step as well; a total of 1 means it noticed
        // the earlier run.
        TCounting() { FormCreate(); }
        void FormCreate() override
        {
            TZVKForm::FormCreate();
            ++runs;
        }
    } form;
    form.show();
    EXPECT_EQ(form.runs, 1);
}

TEST(PreferX11Platform, AsksForXcbOnlyWhenNoPlatformIsChosen)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    struct TCase {
        const char* env;   // nullptr: unset
        std::vector<const char*> args;
        QByteArray expected;
    };
    // Only the first case writes the variable: it is unset and no platform is given on the command
    // line. The next two expect it to stay unset, which qgetenv reports as empty, and the last
    // keeps the value already there.
    const TCase cases[] = {
        {nullptr, {"kestrano"}, "xcb;wayland"},
        {nullptr, {"kestrano", "-platform", "wayland"}, ""},
        {nullptr, {"kestrano", "--platform", "offscreen"}, ""},
        {"wayland", {"kestrano"}, "wayland"},
    };
    for (const TCase& c : cases) {
        if (c.env)
            qputenv("QT_QPA_PLATFORM", c.env);
        else
            qunsetenv("QT_QPA_PLATFORM");
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        PreferX11Platform(int(argv.size()), argv.data());
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.expected) << (c.args.size() > 1 ? c.args[1] : "");
    }
    qputenv("QT_QPA_PLATFORM", saved);
}

}

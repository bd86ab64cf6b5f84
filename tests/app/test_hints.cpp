// The application's hints under synthetic mouse moves: the pause before a hint shows, the
// shorter pause from one hint to the next, the hide pause, and the hint as it is drawn: Arial
// 8 in the info-text colour on a plain rectangle without margins or width limit, HTML hints
// with their links in black.
#include "support_wait.h"
#include "uHTMLHint.h"
#include "uiGridRules.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

class HintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationHintTimings(ClientHintTimings);
        window = std::make_unique<QWidget>();
        window->resize(500, 300);
        first = Label("First", QStringLiteral("First hint"));
        second = Label("Second", QStringLiteral("<qt><b>Second</b> hint with <a href=\"x\">a link</a></qt>"));
        bare = Label("Bare", QString());
        handler = std::make_unique<THTMLHint>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        handler.reset();
        window.reset();
        SetApplicationHintTimings(DefaultHintTimings);
    }
    QLabel* Label(const char* text, const QString& hint)
    {
        auto* l = new QLabel(QString::fromLatin1(text), window.get());
        l->setGeometry(20 + 150 * int(window->children().size() - 1), 20, 120, 40);
        l->setToolTip(hint);
        return l;
    }
    // Onto the middle of W. The mouse steps there from a pixel away, since a move to where
    // the cursor already stands (as after an earlier test) makes no event.
    void MoveTo(QWidget* w)
    {
        QTest::mouseMove(w, w->rect().center() + QPoint(1, 1));
        QTest::mouseMove(w, w->rect().center());
    }
    bool Shows(const QString& hint) const { return handler->Showing() && handler->Window()->Hint() == hint; }
    // The milliseconds from a move onto W until its hint shows; -1 when it never does.
    qint64 PauseBefore(QWidget* w)
    {
        QElapsedTimer clock;
        clock.start();
        MoveTo(w);
        if (!RunUntil([&] { return Shows(w->toolTip()); }, 3s))
            return -1;
        return clock.elapsed();
    }
    QImage Drawn() const
    {
        QCoreApplication::processEvents();
        return handler->Window()->grab().toImage();
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<THTMLHint> handler;
    QLabel* first = nullptr;
    QLabel* second = nullptr;
    QLabel* bare = nullptr;
};

}  // namespace

TEST(HintTimings, TheClientsThreePauses)
{
    EXPECT_EQ(ClientHintTimings.HidePause, 10000);
    EXPECT_EQ(ClientHintTimings.ShortPause, 250);
    EXPECT_EQ(ClientHintTimings.Pause, 100);
}

TEST_F(HintTest, AHintWaitsThePauseAndTheNextOneTheShortPause)
{
    // Not at once: after the pause of 100 ms.
    QElapsedTimer clock;
    clock.start();
    MoveTo(first);
    EXPECT_FALSE(handler->Showing());
    ASSERT_TRUE(RunUntil([&] { return Shows(first->toolTip()); }, 3s));
    EXPECT_GE(clock.elapsed(), 95);
    // Qt's own tool tip, which would show at once on its event, stays away.
    const QPoint at = first->rect().center();
    QHelpEvent asked(QEvent::ToolTip, at, first->mapToGlobal(at));
    QApplication::sendEvent(first, &asked);
    EXPECT_FALSE(QToolTip::isVisible());

    // Onto the next control while the hint is up: the first stays until the second follows,
    // 250 ms later.
    clock.restart();
    MoveTo(second);
    EXPECT_TRUE(Shows(first->toolTip()));
    ASSERT_TRUE(RunUntil([&] { return Shows(second->toolTip()); }, 3s));
    EXPECT_GE(clock.elapsed(), 245);

    // A control without a hint ends it; back on a hinted one the full pause runs again, and
    // moving within the control does not start it over.
    MoveTo(bare);
    EXPECT_FALSE(handler->Showing());
    EXPECT_EQ(handler->HintControl(), nullptr);
    clock.restart();
    MoveTo(first);
    QTest::mouseMove(first, first->rect().center() + QPoint(5, 2));
    ASSERT_TRUE(RunUntil([&] { return Shows(first->toolTip()); }, 3s));
    EXPECT_GE(clock.elapsed(), 95);

    // A click ends the hint too.
    QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_FALSE(handler->Showing());
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->rect().center());
}

TEST_F(HintTest, AHintGoesAfterTheHidePauseAndStaysAwayOnItsControl)
{
    SetApplicationHintTimings({300, ClientHintTimings.ShortPause, ClientHintTimings.Pause});
    ASSERT_GE(PauseBefore(first), 0);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RunUntil([&] { return !handler->Showing(); }, 3s));
    EXPECT_GE(clock.elapsed(), 295);
    // Still on its control, it does not come back; the next control's hint follows the short
    // pause.
    QTest::mouseMove(first, first->rect().center() + QPoint(3, 3));
    EXPECT_FALSE(RunUntil([&] { return handler->Showing(); }, 200ms));
    EXPECT_GE(PauseBefore(second), 245);
}

TEST_F(HintTest, AHintIsArialEightOnAPlainRectangleWithoutMargins)
{
    ASSERT_GE(PauseBefore(first), 0);
    THintWindow* hint = handler->Window();
    EXPECT_EQ(hint->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(hint->font().pointSize(), 8);
    EXPECT_EQ(hint->Document().defaultFont(), hint->font());
    EXPECT_FALSE(hint->IsHTML());
    // Below the mouse, clear of the cursor.
    const QPoint mouse = first->mapToGlobal(first->rect().center());
    EXPECT_EQ(hint->pos(), mouse + QPoint(0, 20));

    // The text and a one-pixel frame, nothing more: the window is as big as the text.
    const QFontMetrics metrics(hint->font());
    EXPECT_NEAR(hint->width(), metrics.horizontalAdvance(first->toolTip()) + 2, 2);
    EXPECT_NEAR(hint->height(), metrics.height() + 2, 2);
    const QImage image = Drawn();
    const QColor text = hint->TextColour(), back = hint->BackColour();
    ASSERT_NE(text, back);
    // A plain rectangle: the frame in the text colour up to every corner.
    for (const QPoint& p : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                            QPoint(image.width() - 1, image.height() - 1), QPoint(image.width() / 2, 0)})
        EXPECT_EQ(image.pixelColor(p), text) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(1, 1), back);
    // The ink starts right inside the frame: no margin.
    int left = image.width(), top = image.height();
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y) != back) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_LE(left, 3);
    EXPECT_LE(top, 1 + metrics.ascent() - metrics.capHeight() + 1);
}

TEST_F(HintTest, HtmlHintsShowAsHtmlWithBlackLinksAndLongOnesStayOnOneLine)
{
    ASSERT_GE(PauseBefore(second), 0);
    THintWindow* hint = handler->Window();
    EXPECT_TRUE(hint->IsHTML());
    EXPECT_EQ(hint->Document().toPlainText(), QStringLiteral("Second hint with a link"));
    // No blue anywhere: the link is black like the text.
    const QImage image = Drawn();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ASSERT_FALSE(c.blue() > c.red() + 40 && c.blue() > c.green() + 40) << x << "," << y;
        }

    // The result grid's cell hints are HTML tables; no width limit wraps them.
    const QString row = GridRules::HintToRichText(QStringLiteral("<I>Closes at:</I><IND x=\"65\">") + QString(120, QLatin1Char('x')) +
                                       QStringLiteral("<BR><I>Closes in:</I><IND x=\"65\">2 days"));
    first->setToolTip(row);
    MoveTo(bare);
    ASSERT_GE(PauseBefore(first), 0);
    EXPECT_TRUE(hint->IsHTML());
    EXPECT_TRUE(hint->Document().toPlainText().trimmed().startsWith(QStringLiteral("Closes at:")));
    const QFontMetrics metrics(hint->font());
    EXPECT_GT(hint->width(), metrics.horizontalAdvance(QString(120, QLatin1Char('x'))));
    EXPECT_LT(hint->height(), 3 * metrics.height() + 2);   // two lines
}

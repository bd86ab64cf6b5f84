/*
 * Checks that a redraw lock stops a widget's painting at the first Lock and repaints it at the
 * last Unlock, counting the calls in between. The fixture shows a widget that counts its paint
 * events, and the tests compare that count with updatesEnabled() and the lock's own Count().
 */
#include "uqzRedraw.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts its paint events so that a test can tell when it was repainted.
class TPaintCounter : public QWidget {
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

struct RedrawLockTest : ::testing::Test {
    TPaintCounter w;
    void SetUp() override
    {
        w.resize(50, 50);
        w.show();
        QCoreApplication::processEvents();
        // Drops the paints caused by showing the window, so only later ones count.
        w.Paints = 0;
    }
};

TEST_F(RedrawLockTest, NestedLocksStopAtFirstAndRepaintAtLast)
{
    TRedrawLock lock(&w);
    lock.Lock();
    EXPECT_FALSE(w.updatesEnabled());
    lock.Lock();
    lock.Unlock();
    EXPECT_FALSE(w.updatesEnabled());
    EXPECT_EQ(w.Paints, 0);
    lock.Unlock();
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_GE(w.Paints, 1);
    // An unlock too many changes nothing.
    lock.Unlock();
    EXPECT_EQ(lock.Count(), 0);
}

TEST_F(RedrawLockTest, HeldLockStaysOnItsWidget)
{
    TPaintCounter other;
    TRedrawLock lock(&w);
    lock.Lock();
    lock.SetTarget(&other);
    lock.Lock();
    EXPECT_FALSE(w.updatesEnabled());
    EXPECT_TRUE(other.updatesEnabled());
    // Unlike Unlock, one Release ends both nested locks at once.
    lock.Release();
    EXPECT_EQ(lock.Count(), 0);
    EXPECT_TRUE(w.updatesEnabled());
}

TEST_F(RedrawLockTest, SurvivesTheWidgetGoingAway)
{
    TRedrawLock lock;
    {
        QWidget gone;
        lock.SetTarget(&gone);
        lock.Lock();
    }
    lock.Unlock();
    EXPECT_EQ(lock.Count(), 0);
}

}  // namespace

#include "uqzRedraw.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts its paint events so that a test can tell how often it was repainted.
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
        w.Paints = 0;
    }
};

TEST_F(RedrawLockTest, NestedLocksStopAtFirstAndRepaintOnceAtLast)
{
    TRedrawLock lock(&w);
    EXPECT_TRUE(lock.Lock());
    EXPECT_FALSE(w.updatesEnabled());
    EXPECT_FALSE(lock.Lock());
    EXPECT_FALSE(lock.Unlock());
    EXPECT_FALSE(w.updatesEnabled());
    EXPECT_EQ(w.Paints, 0);
    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_GE(w.Paints, 1);
    // An unlock too many changes nothing.
    EXPECT_FALSE(lock.Unlock());
    EXPECT_EQ(lock.Depth(), 0);
}

TEST_F(RedrawLockTest, NestedLockKeepsTheFirstWidget)
{
    TPaintCounter other;
    TRedrawLock lock;
    lock.Lock(&w);
    lock.Lock(&other);
    EXPECT_FALSE(w.updatesEnabled());
    EXPECT_TRUE(other.updatesEnabled());
    lock.Unlock();
    lock.Unlock();
    EXPECT_TRUE(w.updatesEnabled());
}

TEST_F(RedrawLockTest, ReleaseDropsAllLevels)
{
    TRedrawLock lock(&w);
    lock.Lock();
    lock.Lock();
    lock.Lock();
    lock.Release();
    EXPECT_EQ(lock.Depth(), 0);
    EXPECT_TRUE(w.updatesEnabled());
}

TEST_F(RedrawLockTest, SurvivesTheWidgetGoingAway)
{
    TRedrawLock lock;
    {
        QWidget gone;
        lock.Lock(&gone);
    }
    EXPECT_TRUE(lock.Unlock());
}

}  // namespace

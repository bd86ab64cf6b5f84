/*
 * Checks a settings store whose record is read and written under one lock. Apart from the last
 * test, each has a private store and starts at most one worker thread, which copies the record
 * once. The test takes the lock first and starts the worker after it, then shows that the worker
 * waits and that ending the hold, by a commit, an exception or a store for update, lets it
 * through. The last test takes the process-wide store from eight threads and expects one address.
 */
#include "support_wait.h"
#include "uqzGlobals.h"
#include "uqzSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A store of its own with its own lock, and a worker thread that reads it once.
class SettingsStore : public ::testing::Test {
protected:
    // Must stay above the store, which is built from it: members are constructed in declaration
    // order.
    TSync lock;
    TSettings store{lock};
    std::thread worker;
    std::atomic<bool> workerDone{false};
    // Plain data written by the worker, so tests read it only after the worker has been joined.
    TClientSettings workerSaw;

    // Call this while the test already holds the lock. Started earlier, the worker could finish
    // first and ExpectWorkerBlocked would fail.
    void StartReader()
    {
        worker = std::thread([this] {
            workerSaw = store.GetSettings();
            workerDone = true;
        });
    }

    // The worker cannot get past the lock: it has not finished after a while.
    void ExpectWorkerBlocked()
    {
        // A worker held by the lock stays unfinished however slow the machine is, so a long delay
        // cannot make this check fail by mistake.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(workerDone.load());
    }

    void ExpectWorkerFinishes()
    {
        // Waits for the flag first, then joins, after which the worker's write to workerSaw is
        // visible here.
        EXPECT_TRUE(RunUntil([this] { return workerDone.load(); }));
        worker.join();
    }

    void TearDown() override
    {
        // Destroying a std::thread that is still joinable ends the process, so a test that stops
        // early needs this join.
        if (worker.joinable())
            worker.join();
    }
};

} // namespace

TEST_F(SettingsStore, FreshStoreIsEmpty)
{
    EXPECT_EQ(store.GetSettings(), TClientSettings{});
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not end.
    for (int server = 0; server <= 255; ++server)
        EXPECT_FALSE(store.IsServerUp(quint8(server))) << server;
    EXPECT_EQ(store.GetGateMode(), 0);
    EXPECT_EQ(store.GetFlagWord(), 0);
    EXPECT_EQ(store.GetInteger(), 0);
    EXPECT_TRUE(store.GetApplicationFolder().isEmpty());
}

TEST_F(SettingsStore, IsServerUpReadsBitServerMinusTwo)
{
    // Server n is bit n - 2: 0x0014 has bits 2 and 4 set, so servers 4 and 6 are up, and 0x8000 is
    // bit 15, server 17. Servers 0, 1 and 18 to 20 have no bit in the 16-bit word and must read as
    // down.
    const struct {
        quint16 flags;
        std::vector<int> up;
    } cases[] = {
        {0x0001, {2}},
        {0x0040, {8}},
        {0x007F, {2, 3, 4, 5, 6, 7, 8}},
        {0x0014, {4, 6}},
        {0x8000, {17}},
    };
    for (const auto& c : cases) {
        TClientSettings rec;
        rec.ServerFlags = c.flags;
        store.SetSettings(rec, false);
        for (int server = 0; server <= 20; ++server) {
            const bool expected = std::find(c.up.begin(), c.up.end(), server) != c.up.end();
            EXPECT_EQ(store.IsServerUp(quint8(server)), expected) << std::hex << c.flags << " server " << std::dec << server;
        }
    }
}

TEST_F(SettingsStore, CopiesEveryFieldInAndOut)
{
    // The values all differ, so two fields swapped on the way show up in the comparison.
    TClientSettings rec;
    rec.UpgradeOffered = 1;
    rec.IPInfoLevel = 3;
    rec.PublicIP = QStringLiteral("203.0.113.7");
    rec.CPUSpeed = QStringLiteral("2400.0");
    rec.NewsURL = QStringLiteral("http://news");
    rec.GateURL = QStringLiteral("http://gate");
    rec.HelpURL = QStringLiteral("http://help/");
    // The length is passed because the text holds zero bytes; without it the array would end after
    // two bytes.
    rec.IPInfo = QByteArray("P\x01\x00\x00\x00", 5);
    rec.BlockList = "blocked";
    rec.SavedMemberName = QStringLiteral(" ");
    rec.SpareText = "spare";
    rec.GateMode = 9;
    rec.IPInfoWait = 3000;
    rec.ServerFlags = 0x1234;
    rec.RefreshMs = 60000;
    rec.ReservedText1 = QStringLiteral("a");
    rec.ReservedInt1 = 41;
    rec.ReservedText2 = QStringLiteral("b");
    rec.ReservedInt2 = 42;
    store.SetSettings(rec, false);
    EXPECT_EQ(store.GetSettings(), rec);
    EXPECT_EQ(store.GetGateMode(), 9);
    // Both start at -1, so the 0 expected in second has to be written by the call. It is not
    // ReservedInt2, which is 42 here.
    qint32 first = -1, second = -1;
    store.GetIntegerPair(first, second);
    EXPECT_EQ(first, 41);
    EXPECT_EQ(second, 0);
    store.SetApplicationFolder(QStringLiteral("/opt/kestrano/"));
    EXPECT_EQ(store.GetApplicationFolder(), QStringLiteral("/opt/kestrano/"));
}

TEST_F(SettingsStore, UpdateHoldsOutReadersUntilCommit)
{
    {
        TSettingsUpdate update(store);
        StartReader();
        update->PublicIP = QStringLiteral("198.51.100.1");
        ExpectWorkerBlocked();
        // Commit itself must release the lock: the worker finishes while update is still in scope.
        update.Commit();
        ExpectWorkerFinishes();
    }
    EXPECT_EQ(workerSaw.PublicIP, QStringLiteral("198.51.100.1"));
    EXPECT_EQ(store.GetSettings().PublicIP, QStringLiteral("198.51.100.1"));
}

TEST_F(SettingsStore, FailedUpdateReleasesTheLockAndKeepsTheOldRecord)
{
    TClientSettings before;
    before.CPUSpeed = QStringLiteral("1000.0");
    store.SetSettings(before, false);
    try {
        TSettingsUpdate update(store);
        StartReader();
        update->CPUSpeed = QStringLiteral("half-written");
        ExpectWorkerBlocked();
        // Unwinding destroys the update without a commit, which has to free the lock and drop the
        // edited copy.
        throw std::runtime_error("reply malformed");
    } catch (const std::runtime_error&) {
    }
    ExpectWorkerFinishes();
    EXPECT_EQ(workerSaw, before);
    EXPECT_EQ(store.GetSettings(), before);
}

TEST_F(SettingsStore, WriterMayReenterWhileHoldingTheLock)
{
    // Takes its copy while ServerFlags is still 0. The inner commit stores 1, but this copy stays
    // at 0, so the later |= 2 gives 2 and not 3.
    TSettingsUpdate outer(store);
    StartReader();
    // Reads, writes and a nested update of the holder do not wait for themselves.
    EXPECT_FALSE(store.IsServerUp(2));
    store.SetApplicationFolder(QStringLiteral("/x/"));
    {
        TSettingsUpdate inner(store);
        inner->ServerFlags = 1;
        inner.Commit();
    }
    EXPECT_TRUE(store.IsServerUp(2));
    EXPECT_EQ(store.GetSettings().ServerFlags, 1);
    ExpectWorkerBlocked();  // the outer hold still stands

    outer->ServerFlags |= 2;
    outer.Commit();
    ExpectWorkerFinishes();
    EXPECT_EQ(workerSaw.ServerFlags, 2);  // the outer record, read before the inner change, wins
}

TEST_F(SettingsStore, PlainGetAndSetForUpdateReleaseTheLock)
{
    TClientSettings rec;
    // Passing true keeps the lock held after the call returns, until SetSettings is called with
    // true by the same thread.
    store.GetSettings(true, rec);
    StartReader();
    rec.RefreshMs = 45000;
    ExpectWorkerBlocked();
    store.SetSettings(rec, true);
    ExpectWorkerFinishes();
    EXPECT_EQ(workerSaw.RefreshMs, 45000);

    // A stray ForUpdate store by a thread without the hold neither hangs nor unlocks others.
    rec.RefreshMs = 1;
    store.SetSettings(rec, true);
    EXPECT_EQ(store.GetSettings().RefreshMs, 1);
}

TEST(ClientSettings, OneStoreForEveryThreadWithTheApplicationFolder)
{
    // Sized before the threads start, so each writes its own element and the vector needs no lock.
    std::vector<ISettings*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &ClientSettings(); });
    for (auto& t : threads)
        t.join();
    for (ISettings* s : seen)
        EXPECT_EQ(s, &ClientSettings());
    EXPECT_EQ(ClientSettings().GetApplicationFolder(), ApplicationFolder());
    EXPECT_TRUE(ClientSettings().GetApplicationFolder().endsWith(QLatin1Char('/')));
}

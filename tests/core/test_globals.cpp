#include "support_wait.h"
#include "uqzDates.h"
#include "uqzGlobals.h"
#include "uqzTerminate.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

TEST(ProductConstants, AreSetAtStartUp)
{
    EXPECT_EQ(ProductName, QStringLiteral("Kestrano"));
    EXPECT_EQ(ProductPrefix, QStringLiteral("ZVK"));
    EXPECT_EQ(VersionMajor, 1);
    EXPECT_EQ(VersionMinor, 6);
    EXPECT_EQ(VersionText(), QStringLiteral("1-6"));
}

// ---- TSearchList ----

namespace {
// The sign says where the key sorts against the item: key 4 and item 5 give -1, so the key goes in
// front. The test values are small, so the difference fits an int.
int CompareInts(const void* key, const void* item)
{
    return *static_cast<const int*>(key) - *static_cast<const int*>(item);
}

// The list holds pointers into storage, not values, so storage must not grow or be reassigned once
// the constructor has filled the list.
struct IntList {
    std::vector<int> storage;
    TSearchList list;
    explicit IntList(std::initializer_list<int> values) : storage(values)
    {
        list.Compare = CompareInts;
        for (int& v : storage)
            list.Add(&v);
    }
    std::vector<int> Values() const
    {
        std::vector<int> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(*static_cast<int*>(list[i]));
        return out;
    }
};

// Records every index Find probes.
std::vector<int>* probes = nullptr;
const void* probeBase = nullptr;
int CompareIntsRecording(const void* key, const void* item)
{
    // The index is the item's distance from probeBase, so this comparer suits a list whose items
    // lie in one array in list order. Both globals must be set before it runs.
    probes->push_back(int(static_cast<const int*>(item) - static_cast<const int*>(probeBase)));
    return CompareInts(key, item);
}
}

TEST(SearchList, FindWithoutCompareRaises)
{
    TSearchList list;
    int index = 0;
    int key = 1;
    try {
        list.Find(&key, index);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The TSearchList Compare property must be set prior to searching"));
    }
    try {
        list.Sort();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The TSearchList Compare property must be set prior to sorting"));
    }
}

TEST(SearchList, FindResults)
{
    struct Case {
        std::initializer_list<int> items;
        int key;
        int result;  // sign only
        int index;
    };
    const Case cases[] = {
        {{}, 5, -1, -1},          // empty: -1 and Index -1
        {{1, 3, 5, 7}, 5, 0, 2},  // found
        {{1, 3, 5, 7}, 9, 1, 3},  // beyond the last: positive, Index Count - 1
        {{1, 3, 5, 7}, 0, -1, 0}, // before the first
        {{1, 3, 5, 7}, 4, -1, 2}, // between: sorts just before item 2
    };
    for (const Case& c : cases) {
        IntList l(c.items);
        // 99 is no valid answer, so a Find that left index unwritten would show, also for the
        // empty list, where -1 is expected.
        int index = 99;
        const int r = l.list.Find(&c.key, index);
        // Reduces the result to -1, 0 or 1, because the cases fix its sign and not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.result) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
}

TEST(SearchList, AddSortedPlacesItems)
{
    IntList l({});
    std::vector<int> values{5, 1, 9, 3, 7, 9, 0};
    // The loop binds by reference because the list keeps the addresses; a copy would be gone after
    // its round.
    for (int& v : values)
        l.list.AddSorted(&v);
    EXPECT_EQ(l.Values(), (std::vector<int>{0, 1, 3, 5, 7, 9, 9}));
}

TEST(SearchList, SearchBoundLimitsTheProbes)
{
    IntList l({0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    std::vector<int> seen;
    probes = &seen;
    probeBase = l.storage.data();
    l.list.Compare = CompareIntsRecording;
    l.list.SearchBound = 2;
    int index = -1;
    // 25 is above item 2, which holds 20, so Find answers positive without looking at 30.
    // AddSorted then puts 25 at index 3, in front of 30.
    int key = 25;
    EXPECT_GT(l.list.Find(&key, index), 0);
    for (int p : seen)
        EXPECT_LE(p, 2);
    l.list.AddSorted(&key);
    EXPECT_EQ(*static_cast<int*>(l.list[3]), 25);
    // seen dies with this test, so the global must not keep pointing at it.
    probes = nullptr;
}

TEST(SearchList, SortAndClearAndFree)
{
    TSearchList list;
    list.Compare = CompareInts;
    for (int v : {4, 2, 8, 6}) {
        // Each item is a heap block of its own, because ClearAndFree below releases the items
        // along with emptying the list.
        int* p = static_cast<int*>(std::malloc(sizeof(int)));
        *p = v;
        list.Add(p);
    }
    list.Sort();
    EXPECT_EQ(*static_cast<int*>(list[0]), 2);
    EXPECT_EQ(*static_cast<int*>(list[3]), 8);
    list.ClearAndFree();  // leaks show under the sanitizer build
    EXPECT_EQ(list.Count(), 0);
}

// ---- helpers ----

TEST(Helpers, LettersAndBits)
{
    // Indexes 0 to 8 stand for A to I. Index 9 and the letter Z lie outside and fall back to the
    // first entry, so a result of 0 from LetterToIndex does not prove that the letter was A.
    EXPECT_EQ(IndexToLetter(0), 'A');
    EXPECT_EQ(IndexToLetter(8), 'I');
    EXPECT_EQ(IndexToLetter(9), 'A');
    EXPECT_EQ(LetterToIndex('Z'), 0);
    EXPECT_EQ(LetterToIndex('I'), 8);
    EXPECT_EQ(LetterToIndex('C'), 2);

    // Bits are numbered from 1, not 0: bit 1 is the value 1 and bit 16 is 0x8000.
    EXPECT_TRUE(IsBitSet(1, 1));
    EXPECT_FALSE(IsBitSet(2, 1));
    EXPECT_TRUE(IsBitSet(0x8000, 16));
    EXPECT_FALSE(IsBitSet(0x7FFF, 16));
    EXPECT_TRUE(IsBitSet(0, 0));  // a mask of 0
}

TEST(Helpers, StrToDateDMY)
{
    EXPECT_EQ(DateOf(StrToDateDMY(QStringLiteral("05-11-2006"))), QDate(2006, 11, 5));
    EXPECT_EQ(DateOf(StrToDateDMY(QStringLiteral("29/02/2024"))), QDate(2024, 2, 29));  // separators unread
    EXPECT_THROW(StrToDateDMY(QStringLiteral("xx-11-2006")), EConvertError);
    // Digits in the right places are not enough: February has no 31st day, so the date is refused
    // and not rolled over into March.
    EXPECT_THROW(StrToDateDMY(QStringLiteral("31-02-2006")), EConvertError);
    EXPECT_THROW(StrToDateDMY(QString()), EConvertError);
}

TEST(Helpers, DayNumbers)
{
    // Day 0 is 30 December 1899. The whole part counts days from there and the fraction is the
    // time of day, so noon adds 0.5.
    EXPECT_EQ(ToDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(ToDateTime(QDate(2006, 11, 5)), 39026.0);
    const QDateTime noon(QDate(2006, 11, 5), QTime(12, 0));
    EXPECT_DOUBLE_EQ(ToDateTime(noon), 39026.5);
    EXPECT_EQ(DateTimeOf(39026.5), noon);
    // Below zero the fraction still runs forward in the day: -1.25 is one day back, 29 December,
    // and then a quarter of a day, 06:00. Plain arithmetic would give 18:00 on the 28th.
    EXPECT_EQ(DateTimeOf(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(ToDateTime(DateTimeOf(-1.25)), -1.25);
}

TEST(Helpers, DateTimePatterns)
{
    // Sunday 2 August 2026, 07:05:09.004.
    const TDateTime at = ToDateTime(QDateTime(QDate(2026, 8, 2), QTime(7, 5, 9, 4)));
    // The letter m depends on what came before it: "hh:mm" gives the minute 05, while in "mm hh"
    // no hour precedes it and it gives the month 08. The letter n is the minute in either place.
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"dd-mm-yyyy", "02-08-2026"},
        {"ddd hhnn", "Sun 0705"},
        {"dd-mmm-yyyy hh:nn", "02-Aug-2026 07:05"},
        {"dd/mm/yy", "02-08-26"},              // "/" is the program's date separator
        {"d m yyyy h:n:s", "2 8 2026 7:5:9"},
        {"hh:mm", "07:05"},                    // m after an hour is a minute
        {"mm hh", "08 07"},
        {"dddd d mmmm", "Sunday 2 August"},
        {"ss.zzz", "09.004"},
        {"'day' dd \"mm\"", "day 02 mm"},      // quoted text stands as it is
        {"DD-MM-YYYY", "02-08-2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.pattern), at), QString::fromLatin1(c.text)) << c.pattern;
    // Midnight and the last minute of a day.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddd hhnn"), EncodeDate(2026, 8, 3)), QStringLiteral("Mon 0000"));
    // 23:59 is 1439/1440 of a day, so this shows that the fraction is not rounded up into the next
    // date.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), EncodeDate(2026, 8, 3) + EncodeTime(23, 59, 0, 0)),
              QStringLiteral("03-08-2026 23:59"));
}

TEST(Helpers, RandomStringAndMoveBytes)
{
    EXPECT_TRUE(RandomString(0).isEmpty());
    EXPECT_TRUE(RandomString(-3).isEmpty());
    const QByteArray r = RandomString(4000);
    ASSERT_EQ(r.size(), 4000);
    // Goes through quint8 because a plain char may be signed, and bytes from 128 up would then
    // compare as negative.
    for (char c : r)
        EXPECT_GE(quint8(c), 33);

    quint8 src[5] = {1, 2, 3, 4, 5};
    quint8 dst[5] = {0, 0, 0, 0, 0};
    MoveBytes(src, dst, 0);
    EXPECT_EQ(dst[0], 0);
    // The source comes first, unlike in memcpy. With a count of 3 the bytes 1, 2, 3 are copied and
    // dst[3] keeps its 0.
    MoveBytes(src, dst, 3);
    EXPECT_EQ(dst[2], 3);
    EXPECT_EQ(dst[3], 0);
}

TEST(Helpers, ApplicationFolderEndsWithSeparator)
{
    const QString f = ApplicationFolder();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_TRUE(f.endsWith(QLatin1Char('/')));
}

// ---- TSync ----

TEST(Sync, WriterExcludesReadersAndMayReenter)
{
    TSync sync;
    std::atomic<int> phase{0};
    // The writer's nested calls are counted: two BeginWrite calls need two EndWrite calls before
    // another thread gets in.
    sync.BeginWrite();
    sync.BeginWrite();  // re-entry by the writer
    sync.BeginRead();   // the writer may read too
    sync.EndRead();
    std::thread reader([&] {
        sync.BeginRead();
        phase = 2;
        sync.EndRead();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(phase.load(), 0);
    sync.EndWrite();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(phase.load(), 0);  // still held once
    // Marks the time before the final release. A reader that had slipped in earlier would have its
    // 2 overwritten here, and the last check would find 1.
    phase = 1;
    sync.EndWrite();
    reader.join();
    EXPECT_EQ(phase.load(), 2);
}

TEST(Sync, ReadersShareAndBlockAWriter)
{
    TSync sync;
    sync.BeginRead();
    std::atomic<bool> otherRead{false};
    std::thread second([&] {
        sync.BeginRead();
        otherRead = true;
        sync.EndRead();
    });
    // The join comes while this thread still reads, so it can return only if the two reads are
    // held together.
    second.join();
    EXPECT_TRUE(otherRead);

    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        TWriteLock w(sync);
        wrote = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(wrote);
    sync.EndRead();
    writer.join();
    EXPECT_TRUE(wrote);
}

namespace {
// A thread of its own that runs the steps it is given, one after another, so that one thread
// can take a lock, wait, and take it again. A step that blocks for ever leaves the thread
// behind, detached, with everything it touches shared: the test fails instead of hanging.
class TStepThread {
public:
    TStepThread() : state_(std::make_shared<TState>())
    {
        // The thread captures a share of the state and not this object, so the queue and its mutex
        // stay alive after the object has gone.
        std::thread([state = state_] { state->Loop(); }).detach();
    }
    // The empty task is the stop mark. It queues behind the steps already posted, so those still
    // run before the thread ends.
    ~TStepThread() { state_->Post({}); }
    TStepThread(const TStepThread&) = delete;
    TStepThread& operator=(const TStepThread&) = delete;

    // Ready when the step has ended; holds what it raised.
    std::future<void> Run(std::function<void()> step)
    {
        std::packaged_task<void()> task(std::move(step));
        // The future must be taken before the task is moved into the queue.
        std::future<void> done = task.get_future();
        state_->Post(std::move(task));
        // A future from a packaged_task does not block in its destructor, unlike one from
        // std::async, so a test that gives up early can return while the step hangs.
        return done;
    }

private:
    struct TState {
        std::mutex mutex;
        std::condition_variable posted;
        std::deque<std::packaged_task<void()>> steps;
        void Post(std::packaged_task<void()> task)
        {
            std::lock_guard lock(mutex);
            steps.push_back(std::move(task));
            posted.notify_one();
        }
        void Loop()
        {
            for (;;) {
                std::packaged_task<void()> task;
                {
                    // The inner block drops the mutex before the step runs. Held any longer, a
                    // step that waits for the lock under test would also block Post, and with it
                    // the test thread.
                    std::unique_lock lock(mutex);
                    posted.wait(lock, [this] { return !steps.empty(); });
                    task = std::move(steps.front());
                    steps.pop_front();
                }
                if (!task.valid())
                    return;  // the owner has gone
                // An exception thrown by the step is stored in its future and does not escape the
                // thread.
                task();
            }
        }
    };
    std::shared_ptr<TState> state_;
};

bool Ended(std::future<void>& step)
{
    // Ready means ended, not succeeded: a step that threw is ready too, and its exception stays
    // unseen until someone calls get. The ten seconds are an upper bound, spent in full when the
    // step hangs.
    return step.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// For what must not happen: a short look, since there is no event to wait for.
bool StillWaiting(std::future<void>& step)
{
    return step.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

bool WriterWaits(const std::shared_ptr<TSync>& sync)
{
    // Posting a write step does not mean that it has reached the lock yet. Waiting for the count
    // makes sure the writer is queued before the test goes on; otherwise the next read might
    // simply get in first.
    return RunUntil([&] { return sync->WaitingWriters() == 1; });
}
}

TEST(Sync, ReadReentersWhileAWriterWaits)
{
    // The steps capture the pointer by value, so a thread left blocked inside the lock keeps the
    // lock alive.
    auto sync = std::make_shared<TSync>();
    TStepThread reader, writer;
    auto first = reader.Run([sync] { sync->BeginRead(); });
    ASSERT_TRUE(Ended(first));
    auto write = writer.Run([sync] {
        TWriteLock w(*sync);
    });
    ASSERT_TRUE(WriterWaits(sync));

    // The writer waits for this thread's read to end; this thread must not wait for the writer.
    auto again = reader.Run([sync] { sync->BeginRead(); });
    ASSERT_TRUE(Ended(again)) << "a second read behind a waiting writer blocks";
    auto end = reader.Run([sync] { sync->EndRead(); });
    ASSERT_TRUE(Ended(end));
    EXPECT_TRUE(StillWaiting(write));  // one read is still held
    auto last = reader.Run([sync] { sync->EndRead(); });
    ASSERT_TRUE(Ended(last));
    EXPECT_TRUE(Ended(write));
}

TEST(Sync, EachThreadCountsItsOwnReads)
{
    auto sync = std::make_shared<TSync>();
    TStepThread twice, once, late, writer;
    auto a = twice.Run([sync] { sync->BeginRead(); sync->BeginRead(); });
    auto b = once.Run([sync] { sync->BeginRead(); });
    ASSERT_TRUE(Ended(a) && Ended(b));
    // Takes the lock without a TWriteLock, which would release it at the end of the step. The
    // write has to stay open until the test posts EndWrite.
    auto taken = writer.Run([sync] { sync->BeginWrite(); });
    ASSERT_TRUE(WriterWaits(sync));
    // A thread that holds no read queues behind the waiting writer.
    auto lateRead = late.Run([sync] { sync->BeginRead(); });

    // Three reads are open here, two by one thread and one by the other. The next two EndRead
    // calls leave one, so the writer must still wait; the third lets it in.
    auto endOnce = once.Run([sync] { sync->EndRead(); });
    ASSERT_TRUE(Ended(endOnce));
    auto endTwice1 = twice.Run([sync] { sync->EndRead(); });
    ASSERT_TRUE(Ended(endTwice1));
    EXPECT_TRUE(StillWaiting(taken));
    auto endTwice2 = twice.Run([sync] { sync->EndRead(); });
    ASSERT_TRUE(Ended(endTwice2));
    ASSERT_TRUE(Ended(taken));
    // The writer holds the lock by now, so the late reader is kept out by the write itself and not
    // by a queue.
    EXPECT_TRUE(StillWaiting(lateRead));
    auto released = writer.Run([sync] { sync->EndWrite(); });
    ASSERT_TRUE(Ended(released));
    ASSERT_TRUE(Ended(lateRead));
    auto endLate = late.Run([sync] { sync->EndRead(); });
    EXPECT_TRUE(Ended(endLate));
}

TEST(Sync, AReaderAskingToWriteFailsAtOnce)
{
    auto sync = std::make_shared<TSync>();
    TStepThread reader, writer;
    auto read = reader.Run([sync] { sync->BeginRead(); });
    ASSERT_TRUE(Ended(read));
    // Both uses need the reader to hold a read. ASSERT_TRUE returns from the lambda alone, so the
    // calls are wrapped in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto upgradeFails = [&] {
        auto upgrade = reader.Run([sync] { sync->BeginWrite(); });
        ASSERT_TRUE(Ended(upgrade)) << "asking to write while reading waits for itself";
        try {
            // Rethrows in this thread what BeginWrite raised in the reader's thread.
            upgrade.get();
            ADD_FAILURE() << "the upgrade was granted";
        } catch (const EAssertionFailed& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("Assertion failure"))) << qPrintable(e.Message());
            EXPECT_TRUE(e.Message().contains(QLatin1String("read lock"))) << qPrintable(e.Message());
        }
    };
    ASSERT_NO_FATAL_FAILURE(upgradeFails());

    // The same with a writer waiting; the lock is intact afterwards.
    auto write = writer.Run([sync] { TWriteLock w(*sync); });
    ASSERT_TRUE(WriterWaits(sync));
    ASSERT_NO_FATAL_FAILURE(upgradeFails());
    EXPECT_TRUE(StillWaiting(write));
    // One EndRead must be enough to let the writer in: the two refused upgrades may neither drop
    // the read nor add to it.
    auto end = reader.Run([sync] { sync->EndRead(); });
    ASSERT_TRUE(Ended(end));
    EXPECT_TRUE(Ended(write));
    // A refused upgrade that stayed counted as a waiting writer would show here.
    EXPECT_EQ(sync->WaitingWriters(), 0);

    // With the read ended the same thread may write, and read inside its write.
    auto nowWrite = reader.Run([sync] {
        TWriteLock w(*sync);
        TReadLock r(*sync);
        TWriteLock again(*sync);
    });
    EXPECT_TRUE(Ended(nowWrite));
}

// ---- TerminateWithMessage ----

namespace {
struct RecordingPresenter : IPresenter {
    QStringList log;
    void HideMainWindow() override { log << QStringLiteral("hide"); }
    void ShowMessage(const QString& title, const QString& text) override { log << title + QLatin1Char('|') + text; }
    void RequestQuit(int Status) override { log << QStringLiteral("quit %1").arg(Status); }
};
}

TEST(Terminate, ActsOnceInOrder)
{
    RecordingPresenter p;
    SetPresenter(&p);
    ResetTerminatingForTests();
    TerminateWithMessage(QStringLiteral("Version 1-6 is no longer supported."));
    TerminateWithMessage(QStringLiteral("second"));
    EXPECT_TRUE(Terminating);
    EXPECT_EQ(p.log, (QStringList{QStringLiteral("hide"), QStringLiteral("Kestrano|Version 1-6 is no longer supported."),
                                  QStringLiteral("quit 1")}));

    p.log.clear();
    ResetTerminatingForTests();
    TerminateWithMessage(QString());  // an empty message is not shown
    EXPECT_EQ(p.log, (QStringList{QStringLiteral("hide"), QStringLiteral("quit 1")}));
    SetPresenter(nullptr);
    ResetTerminatingForTests();
}

TEST(Terminate, HeldMessagesComeOutWhenReplayedInTheirOrderAndOnlyOnTheirThread)
{
    RecordingPresenter p;
    SetPresenter(&p);
    ResetTerminatingForTests();
    THeldMessages held;
    std::thread([&] {
        const TMessageHold hold(held);
        ShowMessage(QStringLiteral("first"));
        TerminateWithMessage(QStringLiteral("stop"));
        TerminateWithMessage(QStringLiteral("again"));
    }).join();
    // Meanwhile another thread's messages were not held.
    ShowMessage(QStringLiteral("meanwhile"));
    EXPECT_FALSE(Terminating);
    EXPECT_EQ(p.log, QStringList{QStringLiteral("Kestrano|meanwhile")});

    p.log.clear();
    held.Replay();
    EXPECT_TRUE(Terminating);
    EXPECT_TRUE(held.IsEmpty());
    EXPECT_EQ(p.log, (QStringList{QStringLiteral("Kestrano|first"), QStringLiteral("hide"),
                                  QStringLiteral("Kestrano|stop"), QStringLiteral("quit 1")}));
    SetPresenter(nullptr);
    ResetTerminatingForTests();
}

TEST(Terminate, AFatalStopEndsTheLoopAndTheProgramWithTheFailureStatus)
{
    ASSERT_NE(FatalExitStatus, 0);
    ResetTerminatingForTests();
    EXPECT_EQ(ExitStatus(0), 0);
    EXPECT_EQ(ExitStatus(3), 3);
    // The default presenter (no widgets) quits the program's loop with the failure status. It
    // is the application's own loop, which starts and ends clear of the quit it was told, so
    // that no later loop of this process returns at once.
    QTimer guard;   // a guard only
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-77); });
    guard.start(5000);
    QTimer::singleShot(0, [] { TerminateWithMessage(QString()); });
    EXPECT_EQ(QCoreApplication::exec(), FatalExitStatus);
    EXPECT_TRUE(Terminating);
    // A loop that ends with 0 after the stop still ends the program as failed.
    EXPECT_EQ(ExitStatus(0), FatalExitStatus);
    ResetTerminatingForTests();
}

/*
 * Holds the process-wide identity values, the re-entrant read/write lock, the sorted pointer list
 * and small helpers for paths, text and wiping. TSync keeps its whole state under one mutex and
 * one condition variable, and each Begin call must be paired with its End call on the same thread.
 * TSearchList builds on Find, whose result and index together tell AddSorted where an item
 * belongs. The list does no locking of its own.
 */
#include "uqzGlobals.h"

#include "uqzDates.h"
#include "uqzProduct.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

QString ProductName;
QString ProductPrefix;
quint8 VersionMajor = 0;
quint8 VersionMinor = 0;
quint8 BuildKind = 0;
std::atomic<bool> Terminating{false};

namespace {
// Defined after the globals above, so they are constructed before the constants fill them.
[[maybe_unused]] const bool productConstantsSet = (InitializeProductConstants(), true);
}

void AssertionFailure(const QString& what)
{
    throw EAssertionFailed(QStringLiteral("Assertion failure: ") + what);
}

// ---- TSync ----

int* TSync::ReadsOf(std::thread::id thread)
{
    // The pointer returned goes straight into readers_, so it is good only while the caller holds
    // mutex_ and the vector is unchanged.
    for (auto& [id, count] : readers_)
        if (id == thread)
            return &count;
    return nullptr;
}

void TSync::BeginRead()
{
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    if (writeDepth_ > 0 && writer_ == self) {
        ++writeDepth_;  // the writer may read what it is writing
        return;
    }
    // A thread that reads already goes on: a writer waiting for it would otherwise wait for ever.
    if (int* reads = ReadsOf(self)) {
        ++*reads;
        return;
    }
    // Waiting writers go first, so a stream of readers cannot starve them.
    changed_.wait(lock, [this] { return writeDepth_ == 0 && waitingWriters_ == 0; });
    readers_.emplace_back(self, 1);
}

void TSync::EndRead()
{
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    // The writer's nested reads were counted in writeDepth_, so they are taken off there and not
    // from readers_.
    if (writeDepth_ > 0 && writer_ == self) {
        --writeDepth_;
        return;
    }
    int* reads = ReadsOf(self);
    // An EndRead from a thread that holds no read is ignored, and an inner one only lowers the
    // depth.
    if (!reads || --*reads > 0)
        return;
    std::erase_if(readers_, [self](const auto& r) { return r.first == self; });
    if (readers_.empty())
        changed_.notify_all();
}

void TSync::BeginWrite()
{
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    if (writeDepth_ > 0 && writer_ == self) {
        ++writeDepth_;
        return;
    }
    // The wait below needs readers_ to be empty, which this thread's own entry would prevent for
    // ever.
    if (ReadsOf(self))
        AssertionFailure(QStringLiteral("a thread that holds the read lock cannot take the write lock"));
    // Counted before the wait so that BeginRead holds new readers back from this moment on;
    // threads already reading can still nest and finish.
    ++waitingWriters_;
    changed_.wait(lock, [this] { return writeDepth_ == 0 && readers_.empty(); });
    --waitingWriters_;
    writer_ = self;
    writeDepth_ = 1;
}

void TSync::EndWrite()
{
    std::unique_lock lock(mutex_);
    if (writeDepth_ == 0 || writer_ != std::this_thread::get_id())
        return;
    if (--writeDepth_ == 0) {
        writer_ = {};
        // Readers and writers wait on the same condition, so all are woken. Readers go back to
        // waiting while waitingWriters_ is above 0, which lets a writer in first.
        changed_.notify_all();
    }
}

int TSync::WaitingWriters() const
{
    std::lock_guard lock(mutex_);
    return waitingWriters_;
}

// ---- TSearchList ----

int TSearchList::Add(void* item)
{
    items_.append(item);
    return int(items_.size()) - 1;
}

void TSearchList::Insert(int index, void* item)
{
    items_.insert(index, item);
}

void TSearchList::Delete(int index)
{
    items_.removeAt(index);
}

void TSearchList::Clear()
{
    items_.clear();
}

// Returns the last comparison made, with index at the item it was made with: 0 is a match, above 0
// means the key belongs after that item, below 0 before it. In 10, 20, 30 with an ascending
// Compare, key 25 probes index 1, then 2, and ends with index 2 and a negative result. An empty
// list gives -1 with index -1. The items must already be in Compare's order.
int TSearchList::Find(const void* key, int& index) const
{
    if (!Compare)
        throw Exception(QStringLiteral("The TSearchList Compare property must be set prior to searching"));
    index = -1;
    int lower = 0;
    // SearchBound is the last index searched, itself included; a negative or too large one means
    // the whole list.
    int upper = (SearchBound >= 0 && SearchBound < Count()) ? SearchBound : Count() - 1;
    if (upper < 0)
        return -1;
    int c = 0;
    while (lower <= upper) {
        const int middle = (lower + upper) / 2;
        index = middle;
        c = Compare(key, items_[middle]);
        if (c < 0)
            upper = middle - 1;
        else if (c > 0)
            lower = middle + 1;
        else
            break;
    }
    return c;
}

void TSearchList::AddSorted(void* item)
{
    int index = -1;
    const int c = Find(item, index);
    if (index < 0)
        Add(item);
    else if (c > 0)
        Insert(index + 1, item);
    else
        Insert(index, item);
}

void TSearchList::Sort()
{
    if (!Compare)
        throw Exception(QStringLiteral("The TSearchList Compare property must be set prior to sorting"));
    const TCompare compare = Compare;
    // std::sort is not stable, so items that compare equal may change places.
    std::sort(items_.begin(), items_.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}

void TSearchList::ClearAndFree()
{
    // Dispose must suit the way the items were allocated, since std::free is right only for
    // malloc-style blocks. The list's own destructor frees no items, so their owner has to call
    // this.
    for (qsizetype i = items_.size() - 1; i >= 0; --i) {
        if (Dispose)
            Dispose(items_[i]);
        else
            std::free(items_[i]);
    }
    Clear();
}

// ---- helpers ----

QString ApplicationFilePath()
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    // Without an application object, as before main has created one, the path comes from the Linux
    // /proc link.
    if (path.isEmpty())
        path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return path;
}

QString ApplicationFolder()
{
    const QString path = ApplicationFilePath();
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

char IndexToLetter(quint8 index)
{
    return index <= 8 ? char('A' + index) : 'A';
}

quint8 LetterToIndex(char letter)
{
    // An unknown letter gives 0, which the caller cannot tell from A.
    return (letter >= 'A' && letter <= 'I') ? quint8(letter - 'A') : 0;
}

// Bits are numbered from 1: n = 3 tests mask 4, which 6 has and 9 does not.
bool IsBitSet(quint16 value, int n)
{
    // 2 to the power n - 1, truncated: n < 1 gives a mask of 0, which every value "has".
    const quint16 mask = (n >= 1 && n <= 16) ? quint16(1u << (n - 1)) : 0;
    return (value & mask) == mask;
}

namespace {
int DateNumber(const QString& text, int from, int count)
{
    const QString part = text.mid(from, count);
    bool ok = false;
    const int v = part.trimmed().toInt(&ok);
    // Blanks around the digits are refused although the trimmed text would convert, so " 5"
    // raises.
    if (!ok || part.trimmed().size() != part.size())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
    return v;
}
}

double StrToDateDMY(const QString& text)
{
    // Fields sit at fixed places, as in "05-03-2024"; the characters between them are not looked
    // at, and one-digit days or months need a leading zero.
    const int day = DateNumber(text, 0, 2);
    const int month = DateNumber(text, 3, 2);
    const int year = DateNumber(text, 6, 4);
    return EncodeDate(year, month, day);
}

QString VersionText()
{
    return QString::number(VersionMajor) + QLatin1Char('-') + QString::number(VersionMinor);
}

QByteArray RandomString(int n)
{
    QByteArray out;
    if (n <= 0)
        return out;
    out.resize(n);
    auto* rng = QRandomGenerator::global();
    // bounded(223) yields 0 to 222, so the bytes run from 33 to 255 and are never zero, a space or
    // a control character below it.
    for (int i = 0; i < n; ++i)
        out[i] = char(quint8(rng->bounded(223) + 33));
    return out;
}

QByteArray Latin1Bytes(const QString& text)
{
    // One byte per UTF-16 unit, so a character stored as a surrogate pair becomes two NoLatin1Byte
    // bytes.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* o = out.data();
    for (const QChar c : text)
        *o++ = c.unicode() <= 0xFF ? char(c.unicode()) : NoLatin1Byte;
    return out;
}

void SecureWipe(void* p, std::size_t n)
{
    if (p && n)
        explicit_bzero(p, n);
}

namespace {
// The whole allocation, with the room before the first element and after the last.
template <class S>
void WipeAllocation(S& s)
{
    if (!s.isDetached())
        return;
    auto& d = s.data_ptr();
    if (!d.data() || d.constAllocatedCapacity() == 0)
        return;
    // The spare room is wiped too, because it can still hold parts of an earlier, longer value.
    auto* begin = d.data() - d.freeSpaceAtBegin();
    SecureWipe(begin, size_t(d.constAllocatedCapacity()) * sizeof(*begin));
}
}

void SecureWipe(QByteArray& s)
{
    // The wipe has to come before clear(), which lets go of the buffer.
    WipeAllocation(s);
    s.clear();
}

void SecureWipe(QString& s)
{
    WipeAllocation(s);
    s.clear();
}

void MoveBytes(const quint8* source, quint8* dest, int count)
{
    // Copies upwards one byte at a time, so overlap matters: with dest one past source, the first
    // byte is repeated throughout.
    for (int i = 0; i < count; ++i)
        dest[i] = source[i];
}

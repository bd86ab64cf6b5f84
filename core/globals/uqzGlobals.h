#pragma once
// The bottom layer of the client: identity globals, shared string arrays, the read/write lock,
// the client's exception classes, the sorted pointer list and a few small helpers.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// ---- identity globals (filled by the product constants at start-up) ----
extern QString ProductName;
extern QString ProductPrefix;
extern quint8 VersionMajor;
extern quint8 VersionMinor;
extern quint8 BuildKind;
extern std::atomic<bool> Terminating;

// ---- shared types ----
using TStringArray = QList<QByteArray>;
using TStringMultiArray = QList<TStringArray>;

// ---- exceptions ----
// The base of every failure the client raises on purpose. The message may be empty: such an
// exception is silent and only abandons the operation under way.
class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The silent abort: abandons the current operation without telling anybody.
class EAbort : public Exception {
public:
    EAbort() = default;
};

// The server threw the session out (reply status 13).
class Ejection : public Exception {
public:
    Ejection() = default;
};

// The machine's IP geolocation matched the server's block list.
class EIPBlocked : public Exception {
public:
    EIPBlocked() = default;
};

// Text that cannot be converted to a number or a date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A broken precondition of the caller.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// Raises an EAssertionFailed whose message starts "Assertion failure".
[[noreturn]] void AssertionFailure(const QString& what);

// ---- TSync: many readers or one writer; readers and the writer may re-enter ----
class TSync {
public:
    // A thread that already reads reads again at once, even with a writer waiting.
    void BeginRead();
    void EndRead();
    // Raises EAssertionFailed at once when the calling thread holds the read lock: it would
    // wait for its own read to end.
    void BeginWrite();
    void EndWrite();

    // Threads waiting in BeginWrite.
    int WaitingWriters() const;

private:
    // The calling thread's count of reads held, or nullptr.
    int* ReadsOf(std::thread::id thread);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::thread::id, int>> readers_;  // each reading thread, with its depth
    int writeDepth_ = 0;      // nested BeginWrite (and BeginRead) calls of the writer
    int waitingWriters_ = 0;
    std::thread::id writer_;
};

// Scoped holders for TSync, released on every path.
class TReadLock {
public:
    explicit TReadLock(TSync& s) : s_(s) { s_.BeginRead(); }
    ~TReadLock() { s_.EndRead(); }
    TReadLock(const TReadLock&) = delete;
    TReadLock& operator=(const TReadLock&) = delete;

private:
    TSync& s_;
};

class TWriteLock {
public:
    explicit TWriteLock(TSync& s) : s_(s) { s_.BeginWrite(); }
    ~TWriteLock() { s_.EndWrite(); }
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

private:
    TSync& s_;
};

// ---- TSearchList: a sorted list of pointers with binary search ----
class TSearchList {
public:
    using TCompare = int (*)(const void* key, const void* item);
    using TDispose = void (*)(void* item);

    TSearchList() = default;
    virtual ~TSearchList() = default;
    TSearchList(const TSearchList&) = delete;
    TSearchList& operator=(const TSearchList&) = delete;

    int SearchBound = -1;
    TCompare Compare = nullptr;
    // How ClearAndFree releases an item; the default frees a raw memory block (std::free).
    TDispose Dispose = nullptr;

    int Count() const { return int(items_.size()); }
    void* Items(int index) const { return items_.at(index); }
    void* operator[](int index) const { return items_.at(index); }
    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    virtual void Clear();

    int Find(const void* key, int& index) const;
    void AddSorted(void* item);
    void Sort();
    void ClearAndFree();

private:
    QList<void*> items_;
};

// ---- small helpers ----
// The running program's full path, and its folder with the trailing separator.
QString ApplicationFilePath();
QString ApplicationFolder();
char IndexToLetter(quint8 index);
quint8 LetterToIndex(char letter);
bool IsBitSet(quint16 value, int n);
double StrToDateDMY(const QString& text);
QString VersionText();
QByteArray RandomString(int n);
void MoveBytes(const quint8* source, quint8* dest, int count);

// Wire text is one byte per character, the byte being the character's number (Latin-1):
// QString::fromLatin1 one way, Latin1Bytes the other. A character beyond U+00FF has no byte and
// becomes NoLatin1Byte (SUB), a control character that no text of the wire holds.
inline constexpr char NoLatin1Byte = '\x1A';
QByteArray Latin1Bytes(const QString& text);

// ---- secrets ----
// Overwrites the memory with zeros in a way the compiler cannot drop as a dead store.
void SecureWipe(void* p, std::size_t n);
// Overwrites the bytes (or characters) when nothing else shares them, then empties s. A shared
// buffer is left to its other owner, who wipes it in turn.
void SecureWipe(QByteArray& s);
void SecureWipe(QString& s);

// Wipes a string when the scope ends, on every path out of it.
template <class S>
class TWipeOnExit {
public:
    explicit TWipeOnExit(S& s) : s_(s) {}
    ~TWipeOnExit() { SecureWipe(s_); }
    TWipeOnExit(const TWipeOnExit&) = delete;
    TWipeOnExit& operator=(const TWipeOnExit&) = delete;

private:
    S& s_;
};

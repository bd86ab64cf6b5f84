// The member's password does not outlive the login in memory: no block that held it is given
// back to the allocator unwiped, and once it has been sent no copy of it is left anywhere in
// the process.
//
// Without a sanitizer this program puts its own free and realloc in front of the C library's,
// which look into every block given back while the test watches. Under AddressSanitizer the
// sanitizer owns the allocator; its quarantine keeps freed blocks untouched for long enough
// that the scan of the whole memory afterwards finds what was not wiped.
#include "protocol_wire.h"
#include "support_gateway.h"

#include "uMaster.h"
#include "uqzTimings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>

namespace {

// The test keeps only a masked form of the password, so that it does not find itself.
constexpr quint8 kMask = 0x5A;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANO_NO_ASAN __attribute__((no_sanitize("address")))
#endif
#endif
#ifndef KESTRANO_NO_ASAN
#if defined(__SANITIZE_ADDRESS__)
#define KESTRANO_NO_ASAN __attribute__((no_sanitize("address")))
#else
#define KESTRANO_NO_ASAN
#endif
#endif

// Whether the masked text occurs in [begin, end), as bytes (step 1) or as UTF-16 (step 2: each
// character followed by a zero byte). Reads freed memory too, which is the point.
KESTRANO_NO_ASAN bool Occurs(const volatile quint8* begin, const volatile quint8* end,
                             const QByteArray& masked, int step)
{
    const qsizetype n = masked.size() * step;
    const auto* m = reinterpret_cast<const quint8*>(masked.constData());
    for (const volatile quint8* p = begin; end - p >= n; ++p) {
        if (quint8(p[0] ^ kMask) != m[0])
            continue;
        qsizetype k = 1;
        while (k < masked.size() && quint8(p[k * step] ^ kMask) == m[k]
               && (step == 1 || p[k * step - 1] == 0))
            ++k;
        if (k == masked.size())
            return true;
    }
    return false;
}

#ifndef __SANITIZE_ADDRESS__
#define KESTRANO_WATCH_FREES 1
#endif

// The masked password that free and realloc look for, and what they found.
std::atomic<bool> watching{false};
QByteArray watched;  // set before watching starts; never changed while it runs
std::atomic<int> unwipedBlocks{0};

#ifdef KESTRANO_WATCH_FREES
bool HoldsWatched(const void* block)
{
    const auto* b = static_cast<const volatile quint8*>(block);
    const volatile quint8* e = b + malloc_usable_size(const_cast<void*>(block));
    return Occurs(b, e, watched, 1) || Occurs(b, e, watched, 2);
}
#endif

// Every writable private mapping without a file: the heap, the allocators' arenas and the
// threads' stacks. Huge reservations (a sanitizer's shadow) are left out.
QStringList Finds(const QByteArray& masked)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    const QList<QByteArray> lines = maps.readAll().split('\n');
    QStringList found;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5 || !f[1].startsWith("rw") || f[1].at(3) != 'p')
            continue;
        if (f.size() > 5 && f[5] != "[heap]")
            continue;  // files, the main stack, vdso and the like
        const QList<QByteArray> range = f[0].split('-');
        const quintptr begin = range.value(0).toULongLong(nullptr, 16);
        const quintptr end = range.value(1).toULongLong(nullptr, 16);
        if (end <= begin || end - begin > (quintptr(1) << 30))
            continue;
        for (int step : {1, 2})
            if (Occurs(reinterpret_cast<const volatile quint8*>(begin),
                       reinterpret_cast<const volatile quint8*>(end), masked, step))
                found << QString::fromLatin1(line) + (step == 1 ? QStringLiteral(" (UTF-8)")
                                                                  : QStringLiteral(" (UTF-16)"));
    }
    return found;
}

}  // namespace

#ifdef KESTRANO_WATCH_FREES
extern "C" {
void __libc_free(void*);
void* __libc_realloc(void*, size_t);

void free(void* p)
{
    if (p && watching.load(std::memory_order_acquire) && HoldsWatched(p))
        ++unwipedBlocks;
    __libc_free(p);
}

void* realloc(void* p, size_t n)
{
    const bool held = p && watching.load(std::memory_order_acquire) && HoldsWatched(p);
    void* moved = __libc_realloc(p, n);
    if (held && moved != p)
        ++unwipedBlocks;  // the old block went back as it was
    return moved;
}
}
#endif

namespace {

class SecretsTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        ResetRun();
        Gateway().SetSettings({{"ip_info_wait", 0}});
        master = std::make_unique<TZVKMaster>([](TProxy*, int) {});
        ASSERT_TRUE(master->Open());
    }
    void TearDown() override { ResetRun(); }

    TWorkerCapture workers;
    TRecordingPresenter presenter;
    std::unique_ptr<TZVKMaster> master;
};

}  // namespace

TEST_F(SecretsTest, PasswordLeavesNoCopyInMemoryOnceSent)
{
    // A password no literal holds, written straight into the request object's field.
    QByteArray masked;
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 24; ++i)
        masked += char(quint8('a' + rng->bounded(26)) ^ kMask);
    ASSERT_TRUE(Finds(masked).isEmpty());
    master->MemberName = QStringLiteral("demo");
    // The facts that travel after the password, as large as a real login's.
    master->PublicIP = QStringLiteral("203.0.113.7");
    master->CPUSpeed = QStringLiteral("2593.9");
    master->IPInfo = PackedTable({{"203.0.113.7", "United Kingdom", "England", "London", "51.5074",
                                         "-0.1278", "Example Telecom plc", "Example Networks Ltd"}});
    master->Password.reserve(masked.size());
    for (char c : masked)
        master->Password += QChar(char16_t(quint8(c) ^ kMask));
    EXPECT_FALSE(Finds(masked).isEmpty());  // the scan sees it while it is there

    watched = masked;
    unwipedBlocks = 0;
    watching = true;
    Timings().StartOperation();
    master->Login();
    Timings().StopOperation();
    watching = false;
#ifdef KESTRANO_WATCH_FREES
    EXPECT_EQ(unwipedBlocks.load(), 0) << "blocks that held the password went back unwiped";
#endif
    EXPECT_EQ(master->Result, 31);  // it travelled: the gateway judged it
    ASSERT_FALSE(Gateway().MemberLogins().isEmpty());
    EXPECT_FALSE(Gateway().MemberLogins().last().toObject().value("accepted").toBool());

    EXPECT_TRUE(master->Password.isEmpty());
    const QStringList found = Finds(masked);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

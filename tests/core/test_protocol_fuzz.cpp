// Replies damaged at one layer each (the wire text, the deciphered frame, the zlib stream or
// the inflated content) against what each must give: the reader's own failure for that damage,
// or exactly the values it reads from the damaged content. A fixed list of seeds runs every
// time, and one fresh seed, printed with any failure: KESTRANO_FUZZ_SEED=N runs N in its place.
// Runs under the sanitizer build as well.
#include "protocol_wire.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cstring>
#include <string>
#include <vector>

using namespace wire;

namespace {
const QByteArray kServerGUID = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
// The session key at each stage: four characters after the hello is built, eight after its reply,
// and the server's own key after the login. A hello reply is not enciphered under the first one
// but under the outer key.
const QByteArray kHelloKey = "!#$%";
const QByteArray kLoginKey = "!#$%WXYZ";
const QByteArray kBodyKey = "LOGINkey";
// The low byte is zero and the high byte is not. A body reply with flags 0x05 must therefore leave
// 0x5A05, whereas a server-availability reply must replace the whole word.
constexpr quint16 kFlagsBefore = 0x5A00;

const std::vector<quint32> kFixedSeeds = {1, 2, 3, 5, 8, 13, 21, 34, 0x5EED, 20240601u};

// The fixed seeds, then the fresh one (or the one to replay).
std::vector<quint32> Seeds()
{
    // The value is drawn once per process, so every call returns the same list. An unset variable,
    // or one that is not a plain decimal number, leaves ok false and a random seed is used.
    static const quint32 fresh = [] {
        bool ok = false;
        const quint32 replay = qEnvironmentVariable("KESTRANO_FUZZ_SEED").toUInt(&ok);
        return ok ? replay : QRandomGenerator::global()->generate();
    }();
    std::vector<quint32> seeds = kFixedSeeds;
    seeds.push_back(fresh);
    return seeds;
}

std::string SeedName(const testing::TestParamInfo<quint32>& info)
{
    // The last instance is named by its place and not by its value, so the filter '*fresh' finds
    // it in every run, whatever seed it carries.
    return info.index < kFixedSeeds.size() ? "seed" + std::to_string(info.param) : std::string("fresh");
}

// One generator feeds every decision, in the order the calls are made. Adding, dropping or
// reordering a single draw changes all later cases of a seed, so a seed noted earlier no longer
// replays the same replies.
class Mutator {
public:
    explicit Mutator(quint32 seed) : rng_(seed) {}
    // Gives 0 to n - 1. A bound of zero or less gives 0 and draws nothing.
    int Below(int n) { return n <= 0 ? 0 : int(rng_.bounded(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    QByteArray Bytes(int n)
    {
        QByteArray b(n, '\0');
        for (char& c : b)
            c = char(Below(256));
        return b;
    }

    // Truncation, bit flips, inserted or removed bytes, or a 32-bit value overwritten.
    QByteArray Damage(QByteArray s, QString& what)
    {
        switch (Below(5)) {
        case 0: {
            const int k = Below(int(s.size()) + 1);
            what = QStringLiteral("cut to %1 of %2 bytes").arg(k).arg(s.size());
            s.truncate(k);
            break;
        }
        case 1:
            what = QStringLiteral("bits flipped at");
            for (int n = 1 + Below(3); n > 0 && !s.isEmpty(); --n) {
                const int at = Below(int(s.size()));
                s[at] = char(s[at] ^ char(1 << Below(8)));
                what += QStringLiteral(" %1").arg(at);
            }
            break;
        case 2: {
            const int at = Below(int(s.size()) + 1);
            const QByteArray extra = Bytes(1 + Below(4));
            what = QStringLiteral("%1 inserted at %2").arg(QString::fromLatin1(extra.toHex())).arg(at);
            s.insert(at, extra);
            break;
        }
        case 3:
            if (!s.isEmpty()) {
                const int at = Below(int(s.size()));
                const int n = 1 + Below(4);
                what = QStringLiteral("%1 bytes removed at %2").arg(n).arg(at);
                // Near the end fewer than n bytes are left to remove, so the description can name
                // more than were taken.
                s.remove(at, n);
            }
            break;
        default:
            if (s.size() >= 4) {
                static const qint32 lies[] = {-1, 0, 1, 0x7fffffff, qint32(0x80000000), 1 << 24, 255};
                const qint32 v = lies[Below(7)];
                // The highest position is size - 4, so the four bytes always fit. With exactly
                // four bytes the only choice is 0.
                const int at = Below(int(s.size()) - 3);
                what = QStringLiteral("int32 %1 written at %2").arg(v).arg(at);
                std::memcpy(s.data() + at, &v, 4);
            }
            break;
        }
        return s;
    }

private:
    QRandomGenerator rng_;
};

// An independent reading of a layout: raw values and fields in order, the first failure kept
// with the message the reader gives for it.
struct TModel {
    QByteArray s;
    QList<QByteArray> values;
    QString failure;

    TModel& Raw(int n)
    {
        // A failed model ignores every later call in the chain, so the message that stays is the
        // first one, just as a reader stops at its first exception.
        if (!failure.isEmpty())
            return *this;
        if (s.size() < n) {
            failure = QStringLiteral("%1 bytes were expected but only %2 remain").arg(n).arg(s.size());
            return *this;
        }
        values << s.left(n);
        s.remove(0, n);
        return *this;
    }
    TModel& Field()
    {
        if (!failure.isEmpty())
            return *this;
        if (s.size() < 4) {
            failure = QStringLiteral("A field was expected but only %1 bytes remain").arg(s.size());
            return *this;
        }
        qint32 n;
        std::memcpy(&n, s.constData(), 4);
        if (n < 0) {
            failure = QStringLiteral("A field declares the negative length %1").arg(n);
            return *this;
        }
        values << s.mid(4, n);  // a length past the end takes what there is
        // The sum is formed in qsizetype because 0x7fffffff + 4 does not fit an int. If a field
        // declares 10 and only 6 bytes follow, the value takes those 6 and all 10 remaining bytes
        // are removed.
        s.remove(0, qMin<qsizetype>(qsizetype(n) + 4, s.size()));
        return *this;
    }
    // Index i counts raw values and fields together, in reading order. The value must hold at
    // least sizeof(T) bytes, so this is for readings without a failure. Copying avoids reading
    // through a misaligned pointer.
    template <typename T>
    T At(int i) const
    {
        T v;
        std::memcpy(&v, values.at(i).constData(), sizeof v);
        return v;
    }
};

// KindCount is the bound for random draws and not a kind. The order must match the names in
// KindName.
enum Kind { Body, BodyOuter, Flags, Hello, Login, KindCount };

// What a reply must lead to, worked out while it is being damaged. Which of the other members
// count depends on what: the message belongs to Fails, and reading is also used for a failure when
// newKey or orUndamaged is set.
struct TExpected {
    enum What { Read, Fails, Ejected, Aborted } what = Read;
    QString message;           // Fails: the message, or its start when prefix is set
    bool prefix = false;
    bool orUndamaged = false;  // also right: the reading of the undamaged reply
    TModel reading;            // Read: what the reader takes; also the undamaged reading
    bool newKey = false;       // Fails: the key of the reply was taken before the failure
};

struct TCase {
    Kind kind = Body;
    QByteArray reply;
    QString what;
    TExpected expected;
};

QString KindName(Kind k)
{
    static const char* names[] = {"body", "body in an outer block", "server availability", "hello", "login"};
    return QLatin1String(names[k]);
}

// The values come out as 0 flags, 1 session number, 2 next key, 3 server time A, 4 reply number
// and 5 reply text, and CheckReading relies on these places. What remains in s is the screen's own
// reply.
TModel ReadBody(const QByteArray& inflated)
{
    TModel m{inflated, {}, {}};
    m.Raw(1).Raw(4).Raw(8).Raw(8).Raw(4).Field();
    return m;
}

// Seven raw values and six fields fill places 0 to 12. Place 1 is the new key, 11 the spare text
// and 12 the block list.
TModel ReadLogin(const QByteArray& data)
{
    TModel m{data, {}, {}};
    m.Raw(4).Raw(8).Raw(2).Raw(4).Raw(1).Raw(1).Raw(4);
    for (int i = 0; i < 6; ++i)
        m.Field();
    return m;
}

TModel ReadHello(const QByteArray& data)
{
    TModel m{data, {}, {}};
    m.Raw(16).Raw(4);
    return m;
}

TModel ReadFlags(const QByteArray& data)
{
    TModel m{data, {}, {}};
    m.Raw(2);
    return m;
}

// Bytes the weave text of n characters decodes to.
int Decoded(int n)
{
    // Four characters carry three bytes. A tail of two adds one byte, a tail of three adds two,
    // and a single left-over character adds none: 11 characters give 6 + 2 = 8 bytes.
    return n / 4 * 3 + (n % 4 > 1 ? n % 4 - 1 : 0);
}

// What deciphering n characters raises, or an empty text when they would decipher.
QString DecipherFailure(int n)
{
    // Only whole blocks of eight bytes decipher, so 11 characters pass and 12, which decode to 9
    // bytes, do not. The test for less than 8 is needed for a single character, which decodes to 0
    // bytes and would pass the remainder test. No text at all is not a failure here.
    if (n > 0 && (Decoded(n) < 8 || Decoded(n) % 8 != 0))
        return QStringLiteral("weave8");
    return {};
}

TExpected Failing(const QString& message, bool prefix = false)
{
    TExpected e;
    e.what = TExpected::Fails;
    e.message = message;
    e.prefix = prefix;
    return e;
}

// The status table, for four status characters.
TExpected ForStatus(const QByteArray& status, const TExpected& read)
{
    // One character that is not a digit turns the whole status into 10, whatever the others say.
    // For 0 the outcome is the one passed in, so a harmless status keeps what the content already
    // determines.
    bool digits = true;
    for (char c : status)
        digits = digits && c >= '0' && c <= '9';
    const int n = digits ? status.toInt() : 10;
    TExpected e;
    switch (n) {
    case 0:
        return read;
    case 9:
        return Failing(QStringLiteral("No switches available"));
    case 11:
        e.what = TExpected::Aborted;
        return e;
    case 13:
        e.what = TExpected::Ejected;
        return e;
    default:
        return Failing(QStringLiteral("Server error received: %1").arg(n));
    }
}

TExpected FromModel(const TModel& m)
{
    if (!m.failure.isEmpty())
        return Failing(m.failure);
    TExpected e;
    e.reading = m;
    return e;
}

// Shares the caller's Mutator by reference, so the Mutator must outlive it. Draws made by the test
// loop and by the maker interleave in one sequence.
class CaseMaker {
public:
    explicit CaseMaker(Mutator& m) : m_(m), alphabet_(Config::WeaveAlphabet()) {}

    // A damaged reply whose outcome is fully determined (drawing again where it would not be).
    TCase Draw(Kind kind)
    {
        // Make returns false when the outcome of its damage cannot be foretold. The rejected draws
        // stay used up, which keeps the sequence repeatable for a seed.
        for (;;) {
            TCase c;
            c.kind = kind;
            if (Make(c))
                return c;
        }
    }

private:
    char NotInAlphabet()
    {
        for (;;) {
            const char b = char(m_.Below(256));
            if (!alphabet_.contains(b))
                return b;
        }
    }
    QByteArray Status(QString& what)
    {
        static const char* statuses[] = {"0000", "0009", "0011", "0013", "0042", "9999", "00x3", "    ", "0001"};
        // Half of the draws come from the table, which holds the codes with a meaning of their
        // own. The others are any number from 0 to 9999 padded to four digits, so 7 becomes
        // "0007", and 0 leaves the status undamaged.
        QByteArray s = m_.Chance(50) ? QByteArray(statuses[m_.Below(9)]) : QByteArray::number(m_.Below(10000)).rightJustified(4, '0');
        what = QStringLiteral("status ") + QString::fromLatin1(s);
        return s;
    }

    bool Make(TCase& c);

    Mutator& m_;
    QByteArray alphabet_;
};

// Builds a reply from the inside out: content, frame, cipher text, letter and status, then the
// outer block. One layer is picked for damage and the outcome is set there. The layers around it
// are built correctly over the damaged bytes, so the reader gets as far as the damage before it
// fails.
bool CaseMaker::Make(TCase& c)
{
    const Kind kind = c.kind;
    const bool outer = kind == BodyOuter;
    // These letters are all read alike, so exchanging one for another must not change the outcome.
    // 'A' and 'B' are kept out because they announce an outer block and a server-availability
    // reply.
    QByteArray letter(1, "CDEFGHI"[m_.Below(7)]);
    if (kind == Flags)
        letter = "B";
    QByteArray status = "0000";

    // The undamaged layers.
    QByteArray content;  // what the reader takes fields from
    QByteArray salt;
    TModel (*read)(const QByteArray&) = nullptr;
    switch (kind) {
    case Body:
    case BodyOuter: {
        TBody b;
        b.flags = quint8(m_.Below(256));
        b.screenReply = I32(m_.Below(3)) + Field("grid") + PackedTable({{"a", "b"}, {"c", "d"}});
        content = Inflated(b);
        salt = kBodyKey;
        read = ReadBody;
        break;
    }
    case Flags:
        content = U16(quint16(m_.Below(65536))) + I32(0) + Field("s");
        salt = Outer();
        read = ReadFlags;
        break;
    case Hello:
        content = kServerGUID + "WXYZ";
        salt = Outer();
        read = ReadHello;
        break;
    case Login: {
        TLogin l;
        // The fixture supplies the IP information beforehand and its "fr" is not in this pattern,
        // so an undamaged login is neither kept waiting nor blocked.
        l.ipInfoWait = 0;
        l.blockList = PackedTable({{"GB;IE", "1"}});
        content = LoginData(l);
        salt = kLoginKey;
        read = ReadLogin;
        break;
    }
    default:
        break;
    }
    // Kept beside expected because two later steps need it: the zlib bit that changes nothing, and
    // the comparison of the block list before and after damage.
    const TModel undamaged = read(content);
    TExpected expected = FromModel(undamaged);
    QString what;
    enum Layer { Letter, StatusDigits, BadCharacter, CutText, Frame, Zlib, Content, LayerCount };
    const bool body = kind == Body || kind == BodyOuter;
    Layer layer;
    // Only bodies have a zlib stream. A server-availability reply keeps its letter, which is what
    // makes it one, and it has no separate content layer because its frame is the content.
    do
        layer = Layer(m_.Below(LayerCount));
    while ((layer == Zlib && !body) || (layer == Letter && kind == Flags) || (layer == Content && kind == Flags));
    // The damage of an outer block's own cipher text rather than the reply inside it.
    const bool outerText = outer && (layer == BadCharacter || layer == CutText) && m_.Chance(50);

    if (layer == Letter) {
        letter = QByteArray(1, "CDEFGHI"[m_.Below(7)]);
        what = QStringLiteral("kind letter ") + QLatin1Char(letter.at(0));
    } else if (layer == StatusDigits) {
        status = Status(what);
        // A server-availability reply takes its status without judging it.
        if (kind != Flags)
            expected = ForStatus(status, expected);
    } else if (layer == Content) {
        QString how;
        content = m_.Damage(content, how);
        what = QStringLiteral("content: ") + how;
        const TModel damaged = read(content);
        // Damaged content need not fail. A flipped bit in a number simply gives another number,
        // and the reader must then return exactly that value.
        expected = FromModel(damaged);
        if (kind == Login && damaged.failure.isEmpty()) {
            // The block list is unpacked once the login is stored.
            const QByteArray blocks = damaged.values.at(12);
            // Anything shorter than nine bytes or not starting with 'P' is refused as not packed.
            // By then the login's values are stored, so the new key and settings are checked as
            // well as the failure. An empty list is not unpacked at all.
            if (!blocks.isEmpty() && (blocks.size() < 9 || blocks.at(0) != 'P')) {
                expected = Failing(QStringLiteral("Not packed"));
                expected.newKey = true;
                expected.reading = damaged;
            } else if (!blocks.isEmpty() && blocks != undamaged.values.at(12)) {
                return false;  // a table of its own: not this test's to judge
            }
        }
    }

    // Frame, zlib stream, cipher text.
    QByteArray framed;
    if (kind == Flags) {
        framed = content;
        if (layer == Frame) {
            QString how;
            // There is no length field to contradict the damage, so the model judges the result.
            // One remaining byte gives "2 bytes were expected but only 1 remain", while extra
            // bytes at the end just become the screen's reply.
            framed = m_.Damage(framed, how);
            what = QStringLiteral("deciphered: ") + how;
            expected = FromModel(ReadFlags(framed));
        }
    } else {
        QByteArray packed = content;
        if (body) {
            packed = TCompression::Compress(content);
            if (layer == Zlib) {
                switch (m_.Below(3)) {
                case 0: {
                    // k is below the full size, so at least one byte is missing. It can be 0, and
                    // an empty stream counts as truncated too.
                    const int k = m_.Below(int(packed.size()));
                    what = QStringLiteral("zlib stream cut to %1 of %2 bytes").arg(k).arg(packed.size());
                    packed.truncate(k);
                    expected = Failing(QStringLiteral("Decompression error: truncated stream"));
                    break;
                }
                case 1: {
                    const QByteArray tail = m_.Bytes(1 + m_.Below(4));
                    what = QStringLiteral("zlib stream followed by ") + QString::fromLatin1(tail.toHex());
                    packed += tail;
                    expected = Failing(QStringLiteral("Decompression error: data after the end of the stream"));
                    break;
                }
                default: {
                    const int at = m_.Below(int(packed.size()));
                    const int bit = m_.Below(8);
                    what = QStringLiteral("zlib stream bit %1 of byte %2 flipped").arg(bit).arg(at);
                    packed[at] = char(packed[at] ^ char(1 << bit));
                    // Either zlib's own failure, or a bit that no inflater reads (the last
                    // byte's unused bits) and the reply reads as it was.
                    expected = Failing(QStringLiteral("Decompression error: "), true);
                    expected.orUndamaged = true;
                    expected.reading = undamaged;
                    break;
                }
                }
            }
        }
        // The length is written after the zlib damage and therefore agrees with it. Without that
        // the length check would fail first and the decompression would never be reached.
        framed = Counted(packed);
        if (layer == Frame) {
            switch (m_.Below(3)) {
            case 0: {
                // The offset is never 0: half of the draws are 1 or -1, the nearest misses, and
                // the others run from 2 to 1001.
                const int lie = m_.Chance(50) ? (m_.Chance(50) ? 1 : -1) : 2 + m_.Below(1000);
                what = QStringLiteral("length field %1 off").arg(lie);
                framed = Counted(packed, lie);
                break;
            }
            case 1: {
                const int k = m_.Below(int(framed.size()));
                what = QStringLiteral("deciphered frame cut to %1 of %2 bytes").arg(k).arg(framed.size());
                framed.truncate(k);
                break;
            }
            default: {
                // The position runs from 4 to the end of the frame. The length field in front
                // stays as it was and no longer covers the added bytes.
                const int at = 4 + m_.Below(int(framed.size()) - 3);
                const QByteArray extra = m_.Bytes(1 + m_.Below(4));
                what = QStringLiteral("%1 inserted in the frame at %2").arg(QString::fromLatin1(extra.toHex())).arg(at);
                framed.insert(at, extra);
                break;
            }
            }
            expected = Failing(QStringLiteral("Response CRC mismatch"));
        }
    }
    QByteArray text = W(salt, framed);

    if ((layer == BadCharacter || layer == CutText) && !outerText) {
        if (layer == BadCharacter) {
            // The extra byte also changes the length of the text, yet weave9 is due every time, so
            // the characters have to be judged before the block size.
            const int at = m_.Below(int(text.size()) + 1);
            const char bad = NotInAlphabet();
            what = QStringLiteral("byte %1 put into the cipher text at %2").arg(quint8(bad)).arg(at);
            text.insert(at, bad);
            expected = Failing(QStringLiteral("weave9"));
        } else {
            const int k = m_.Below(int(text.size()));
            what = QStringLiteral("cipher text cut to %1 of %2 characters").arg(k).arg(text.size());
            text.truncate(k);
            // With no cipher text left, a server-availability reply misses its two flag bytes,
            // while the other kinds miss their length field. Otherwise the length decides: 12
            // characters fail to decipher, but 11 make one whole block, and such a case is drawn
            // again.
            if (k == 0)
                expected = Failing(kind == Flags ? QStringLiteral("2 bytes were expected but only 0 remain")
                                                 : QStringLiteral("Response CRC mismatch"));
            else if (!DecipherFailure(k).isEmpty())
                expected = Failing(DecipherFailure(k));
            else
                return false;  // whole blocks of other bytes: not a failure of the text
        }
    }
    QByteArray reply = letter + status + text;
    if (outer) {
        // The block holds a text, a number, a value and server time B, followed by the whole inner
        // reply with its own letter and status.
        QByteArray block = Field("outer") + I32(7) + F64(0.5) + F64(2.25) + reply;
        QByteArray outerCipher = W(Outer(), block);
        if (outerText) {
            // The block cannot be read, so the rest is read as a server-availability reply:
            // four status characters, then the flags layer.
            if (layer == BadCharacter) {
                // The first four characters are taken as a status that nobody judges, so a bad
                // byte among them would go unnoticed. It is placed behind them, where it has to be
                // deciphered.
                const int at = 4 + m_.Below(int(outerCipher.size()) - 3);
                const char bad = NotInAlphabet();
                what = QStringLiteral("byte %1 put into the outer block at %2").arg(quint8(bad)).arg(at);
                outerCipher.insert(at, bad);
                expected = Failing(QStringLiteral("weave9"));
            } else {
                const int k = m_.Below(int(outerCipher.size()));
                what = QStringLiteral("outer block cut to %1 of %2 characters").arg(k).arg(outerCipher.size());
                outerCipher.truncate(k);
                // Below four characters the status itself is incomplete, and at four nothing is
                // left for the flags. Beyond that the text must fail twice, once as a whole and
                // once without its first four characters. With 12 characters, both 12 and 8 fail.
                // With 15, the remaining 11 make a whole block and the case is drawn again.
                if (k < 4)
                    expected = Failing(QStringLiteral("4 bytes were expected but only %1 remain").arg(k));
                else if (DecipherFailure(k).isEmpty())
                    return false;
                else if (k == 4)
                    expected = Failing(QStringLiteral("2 bytes were expected but only 0 remain"));
                else if (!DecipherFailure(k - 4).isEmpty())
                    expected = Failing(DecipherFailure(k - 4));
                else
                    return false;
            }
        }
        reply = "A" + outerCipher;
    }
    c.reply = reply;
    c.what = KindName(kind) + QStringLiteral(", ") + (what.isEmpty() ? QStringLiteral("undamaged") : what);
    c.expected = expected;
    return true;
}

QByteArray Hex(const QByteArray& b)
{
    return b.toHex();
}

class ProtocolFuzz : public ::testing::TestWithParam<quint32> {
protected:
    void SetUp() override
    {
        ResetRun();
        // The IP information is present, so a login never waits for it.
        TSettingsUpdate u;
        // This also holds for logins whose level or wait was damaged: the information is already
        // there, so no random wait can stall the run.
        u->IPInfo = PackedTable({{"1.2.3.4", "fr", "", "", "", "", "", ""}});
        u.Commit();
    }
    void TearDown() override { ResetRun(); }

    // Runs before every case, because hundreds of cases share one fixture. It clears what a case
    // leaves behind but keeps the IP information from SetUp. The flags get a known value so that
    // merging and replacing can be told apart.
    void Prepare()
    {
        ResetTerminatingForTests();
        presenter.messages.clear();
        TSettingsUpdate u;
        u->ServerFlags = kFlagsBefore;
        u.Commit();
        Timings().SetServerText({});
    }

    static QString SeedTrace(quint32 seed)
    {
        return QStringLiteral("seed %1; replay it with KESTRANO_FUZZ_SEED=%1 and --gtest_filter='*fresh'").arg(seed);
    }

    TRecordingPresenter presenter;
    TWorkerCapture workers;
};

QString VersionMessage()
{
    return QStringLiteral("Version 1-6 is no longer supported. The latest version can be downloaded from ")
           + QString::fromUtf8(Config::DownloadSite()) + QStringLiteral(".");
}

bool MessageMatches(const TExpected& e, const QString& message)
{
    // A prefix is used only where zlib words the rest of the message and the exact text depends on
    // the damage.
    return e.prefix ? message.startsWith(e.message) : message == e.message;
}

// What the protocol object holds after reading a reply the model read as m.
void CheckReading(const TCase& c, const TModel& m, const TFixedProtocol& p)
{
    const TClientSettings rec = ClientSettings().GetSettings();
    const QByteArray id = c.what.toUtf8();
    switch (c.kind) {
    case Body:
    case BodyOuter:
        EXPECT_EQ(rec.ServerFlags, kFlagsBefore | m.At<quint8>(0)) << id.constData();
        EXPECT_EQ(p.SessionID, m.At<qint32>(1)) << id.constData();
        EXPECT_EQ(p.SessionKey, m.values.at(2)) << id.constData();
        // The bytes are compared and not the doubles, because damaged content may hold a NaN,
        // which is not equal even to itself.
        EXPECT_EQ(F64(Timings().GetServerTimeA()), m.values.at(3)) << id.constData();
        EXPECT_EQ(Timings().GetReplyInt(), m.At<qint32>(4)) << id.constData();
        EXPECT_EQ(Timings().GetReplyText(), m.values.at(5)) << id.constData();
        EXPECT_EQ(Hex(p.Response), Hex(m.s)) << id.constData();
        EXPECT_EQ(Timings().GetServerText(), c.kind == BodyOuter ? QByteArray("outer") : QByteArray()) << id.constData();
        break;
    case Flags:
        EXPECT_EQ(rec.ServerFlags, m.At<quint16>(0)) << id.constData();
        EXPECT_EQ(Hex(p.Response), Hex(m.s)) << id.constData();
        // Server-availability replies carry no key, so the one in use before must still be there.
        EXPECT_EQ(p.SessionKey, kBodyKey) << id.constData();
        break;
    case Hello:
        EXPECT_EQ(Hex(p.ClientGUID), Hex(m.values.at(0))) << id.constData();
        EXPECT_EQ(p.SessionKey, kHelloKey + m.values.at(1)) << id.constData();
        break;
    case Login:
        EXPECT_EQ(p.SessionID, m.At<qint32>(0)) << id.constData();
        EXPECT_EQ(p.SessionKey, m.values.at(1)) << id.constData();
        EXPECT_EQ(rec.ServerFlags, m.At<quint16>(2)) << id.constData();
        EXPECT_EQ(rec.RefreshMs, m.At<qint32>(3)) << id.constData();
        EXPECT_EQ(rec.UpgradeOffered, m.At<quint8>(4)) << id.constData();
        EXPECT_EQ(rec.IPInfoLevel, m.At<quint8>(5)) << id.constData();
        EXPECT_EQ(rec.IPInfoWait, m.At<qint32>(6)) << id.constData();
        EXPECT_EQ(rec.SpareText, m.values.at(11)) << id.constData();
        EXPECT_EQ(rec.BlockList, m.values.at(12)) << id.constData();
        break;
    default:
        break;
    }
}

// Serves twice: as the key a case starts with, and as the key that must remain after a failure
// that came before the reply was stored.
QByteArray KeyBefore(Kind kind)
{
    return kind == Hello ? kHelloKey : kind == Login ? kLoginKey : kBodyKey;
}
}

TEST_P(ProtocolFuzz, EachDamagedReplyGivesItsOwnOutcome)
{
    const quint32 seed = GetParam();
    SCOPED_TRACE(qPrintable(SeedTrace(seed)));
    Mutator m(seed);
    CaseMaker maker(m);
    int read = 0;
    int failed = 0;
    for (int i = 0; i < 1000; ++i) {
        const TCase c = maker.Draw(Kind(m.Below(KindCount)));
        Prepare();
        TFixedProtocol p;
        // The session is set up by hand and not through a hello and a login, so each reply is read
        // from the same starting point and the kinds can come in any order.
        p.ClientGUID = kServerGUID;
        p.SessionID = 4711;
        p.SessionKey = KeyBefore(c.kind);
        p.Response = c.reply;
        TExpected::What what = TExpected::Read;
        QString message;
        try {
            if (c.kind == Hello)
                p.ReadHello();
            else if (c.kind == Login)
                p.ReadLogin();
            else
                p.ReadReply();
        } catch (const EAbort&) {
            // The narrow handlers stand above the one for Exception. The first handler that fits
            // is taken, so a broader one placed higher would hide which outcome occurred.
            what = TExpected::Aborted;
        } catch (const Ejection&) {
            what = TExpected::Ejected;
        } catch (const Exception& e) {
            what = TExpected::Fails;
            message = e.Message();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "foreign exception " << e.what() << " for " << qPrintable(c.what);
            continue;
        }
        const QByteArray id = c.what.toUtf8() + " / " + c.reply.left(48).toHex();
        const TExpected& e = c.expected;
        // Must come before the comparison below: the case is marked as a failure, but a flipped
        // bit that nothing reads also gives a correct reading.
        if (what == TExpected::Read && e.orUndamaged) {
            CheckReading(c, e.reading, p);
            ++read;
            continue;
        }
        // A mismatch ends this seed's run at once, since the switch below is only meaningful when
        // both sides agree on the outcome.
        ASSERT_EQ(int(what), int(e.what)) << id.constData() << " gave " << qPrintable(message);
        switch (what) {
        case TExpected::Read:
            CheckReading(c, e.reading, p);
            ++read;
            break;
        case TExpected::Fails:
            EXPECT_TRUE(MessageMatches(e, message)) << id.constData() << ": " << qPrintable(message)
                                                    << " where " << qPrintable(e.message) << " was due";
            if (e.newKey)
                CheckReading(c, e.reading, p);  // stored before the failure
            else
                EXPECT_EQ(p.SessionKey, KeyBefore(c.kind)) << id.constData();
            ++failed;
            break;
        case TExpected::Aborted:
            EXPECT_EQ(presenter.messages, QStringList{VersionMessage()}) << id.constData();
            [[fallthrough]];
        case TExpected::Ejected:
            // Both outcomes are decided by the status, before anything of the body is read, so the
            // key must not have moved.
            EXPECT_EQ(p.SessionKey, KeyBefore(c.kind)) << id.constData();
            ++failed;
            break;
        }
    }
    // Both outcomes come up in every run.
    EXPECT_GT(read, 100);
    EXPECT_GT(failed, 400);
}

TEST_P(ProtocolFuzz, DamagedRepliesThroughTheGateEndAsTheirOutcomeSays)
{
    const quint32 seed = GetParam();
    SCOPED_TRACE(qPrintable(SeedTrace(seed)));
    // The same seed with some bits turned over, so this test does not walk through the same
    // sequence as the one above.
    Mutator m(seed ^ 0x9E3779B9u);
    CaseMaker maker(m);
    for (int i = 0; i < 400; ++i) {
        // Execute reads its answer as a screen reply, so hello and login replies have no place
        // here.
        const Kind kinds[] = {Body, BodyOuter, Flags};
        const TCase c = maker.Draw(kinds[m.Below(3)]);
        Prepare();
        TClientGate gate;
        auto transport = std::make_unique<TScriptedGate>();
        // The gate takes over the transport, so a plain pointer is kept to queue the reply later.
        // It is valid only as long as the gate of this round holds the transport.
        TScriptedGate* wireGate = transport.get();
        gate.SetServerGateForTests(std::move(transport));
        auto protocol = std::make_unique<TFixedProtocol>();
        protocol->ClientGUID = kServerGUID;
        protocol->SessionID = 4711;
        protocol->SessionKey = kBodyKey;
        gate.InitializeGate(std::move(protocol), QStringLiteral("http://127.0.0.1:1/"), nullptr);
        wireGate->replies.push_back(c.reply);

        TCall call;
        call.ScreenID = 9;
        call.MethodID = 1;
        // A request is refused outside a timed operation, so without this the call would fail
        // before the damaged reply was read.
        Timings().StartOperation();
        TExpected::What what = TExpected::Read;
        QString message;
        try {
            gate.Execute(call);
        } catch (const EAbort&) {
            what = TExpected::Aborted;
        } catch (const Ejection&) {
            what = TExpected::Ejected;
        } catch (const Exception& e) {
            what = TExpected::Fails;
            message = e.Message();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "foreign exception " << e.what();
        }
        // Reached on every path, because the handlers above swallow the exception. The next round
        // can then start an operation of its own.
        Timings().StopOperation();

        const QByteArray id = c.what.toUtf8() + " / " + c.reply.left(48).toHex();
        const TExpected& e = c.expected;
        if (what == TExpected::Read && e.orUndamaged) {
            EXPECT_EQ(Hex(call.Reply), Hex(e.reading.s)) << id.constData();
            continue;
        }
        ASSERT_EQ(int(what), int(e.what)) << id.constData() << " gave " << qPrintable(message);
        switch (what) {
        case TExpected::Read:
            EXPECT_EQ(Hex(call.Reply), Hex(e.reading.s)) << id.constData();
            [[fallthrough]];
        case TExpected::Ejected:
            // An ejection ends only the call: no message appears and the program goes on, just as
            // after a good reply.
            EXPECT_FALSE(Terminating) << id.constData();
            EXPECT_TRUE(presenter.messages.isEmpty()) << id.constData();
            break;
        case TExpected::Aborted:
            EXPECT_TRUE(Terminating) << id.constData();
            EXPECT_EQ(presenter.messages, QStringList{VersionMessage()}) << id.constData();
            break;
        case TExpected::Fails:
            EXPECT_TRUE(MessageMatches(e, message)) << id.constData() << ": " << qPrintable(message);
            // Through the gate an ordinary failure also ends the program and shows its own message
            // behind a fixed opening, while the exception still reaches the caller.
            EXPECT_TRUE(Terminating) << id.constData();
            EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("Client execution error: ") + message})
                << id.constData();
            break;
        }
    }
}

// Each test runs once per seed, ten fixed and one fresh, and SeedName supplies the part of the
// test name that a filter can select.
INSTANTIATE_TEST_SUITE_P(Seeds, ProtocolFuzz, ::testing::ValuesIn(Seeds()), SeedName);

/*
 * Enciphers byte strings in blocks of eight bytes and can carry the result as text of a
 * 64-character alphabet. TWeaver expands a key into the tables P and S; TWeave holds those tables
 * and a running chain value, pads, runs the blocks in one of four modes and applies the text form
 * if asked. A key must be set before any use, and an IV as well for the modes that chain. The
 * chain value carries on from call to call until SetIV or Burn replaces it. Weave does the whole
 * sequence for one message with a key and IV made from its salt.
 */
#include "uqzWeave.h"

#include "uqzConfig.h"

#include <QChar>
#include <QtEndian>

#include <cstring>

namespace {

#include "uqzWeaveTables.inc"

constexpr int kMaxKey = 56;

// Words are big-endian in the data whatever the machine, so both ends get the same bytes.
inline std::uint32_t Load(const quint8* p) { return qFromBigEndian<std::uint32_t>(p); }
inline void Store(quint8* p, std::uint32_t v) { qToBigEndian<std::uint32_t>(v, p); }

// Each byte of the word picks an entry from its own table. The additions wrap at 32 bits, so the
// operands must stay unsigned 32-bit values.
#define WEAVE_F(x)                                                                                 \
    (((S[0][(x) >> 24] + S[1][((x) >> 16) & 0xFF]) ^ S[2][((x) >> 8) & 0xFF]) + S[3][(x) & 0xFF])
#define WEAVE_ROUND(a, b, n) a ^= WEAVE_F(b) ^ P[n]

// The sixteen rounds, unrolled; the halves swap places by alternating the roles of l and r.
[[gnu::always_inline]] inline void EncipherBlock(const std::uint32_t* P, const std::uint32_t (*S)[256],
                                                 std::uint32_t& left, std::uint32_t& right)
{
    // P[0] and P[17] frame the rounds, and P[1] to P[16] serve one round each. The round function
    // need not be invertible, because each round only XORs its value into the other half; applying
    // the same rounds in reverse order therefore undoes them.
    std::uint32_t l = left ^ P[0], r = right;
    WEAVE_ROUND(r, l, 1);  WEAVE_ROUND(l, r, 2);  WEAVE_ROUND(r, l, 3);  WEAVE_ROUND(l, r, 4);
    WEAVE_ROUND(r, l, 5);  WEAVE_ROUND(l, r, 6);  WEAVE_ROUND(r, l, 7);  WEAVE_ROUND(l, r, 8);
    WEAVE_ROUND(r, l, 9);  WEAVE_ROUND(l, r, 10); WEAVE_ROUND(r, l, 11); WEAVE_ROUND(l, r, 12);
    WEAVE_ROUND(r, l, 13); WEAVE_ROUND(l, r, 14); WEAVE_ROUND(r, l, 15); WEAVE_ROUND(l, r, 16);
    left = r ^ P[17];
    right = l;
}

[[gnu::always_inline]] inline void DecipherBlock(const std::uint32_t* P, const std::uint32_t (*S)[256],
                                                 std::uint32_t& left, std::uint32_t& right)
{
    // The same steps as EncipherBlock with P used from 17 down to 0.
    std::uint32_t l = left ^ P[17], r = right;
    WEAVE_ROUND(r, l, 16); WEAVE_ROUND(l, r, 15); WEAVE_ROUND(r, l, 14); WEAVE_ROUND(l, r, 13);
    WEAVE_ROUND(r, l, 12); WEAVE_ROUND(l, r, 11); WEAVE_ROUND(r, l, 10); WEAVE_ROUND(l, r, 9);
    WEAVE_ROUND(r, l, 8);  WEAVE_ROUND(l, r, 7);  WEAVE_ROUND(r, l, 6);  WEAVE_ROUND(l, r, 5);
    WEAVE_ROUND(r, l, 4);  WEAVE_ROUND(l, r, 3);  WEAVE_ROUND(r, l, 2);  WEAVE_ROUND(l, r, 1);
    left = r ^ P[0];
    right = l;
}

#undef WEAVE_ROUND
#undef WEAVE_F

using TBlockFunction = void (*)(const std::uint32_t*, const std::uint32_t (*)[256], std::uint32_t&, std::uint32_t&);

// Each block stands alone here, with no chain value. The block function is a template argument, so
// it can be inlined into the loop; p must reach end in steps of 8, or the loop runs past it.
template <TBlockFunction Block>
void StraightBlocks(const std::uint32_t* P, const std::uint32_t (*S)[256], quint8* p, quint8* end)
{
    for (; p != end; p += 8) {
        std::uint32_t l = Load(p), r = Load(p + 4);
        Block(P, S, l, r);
        Store(p, l), Store(p + 4, r);
    }
}

// Index of every alphabet character, -1 elsewhere; the alphabet must be 64 distinct printable
// characters, one byte each (Latin-1), so that they travel in any text unchanged.
struct TAlphabet {
    // Keeps a reference to the alphabet, which must outlive the object. The slot test finds
    // duplicates: a character met before already has an index of 0 or more. The loop stops at the
    // first bad character.
    explicit TAlphabet(const QByteArray& alphabet) : chars(alphabet)
    {
        std::memset(index, -1, sizeof index);
        bool ok = alphabet.size() == 64;
        for (int i = 0; ok && i < 64; ++i) {
            const quint8 c = quint8(alphabet[i]);
            auto& slot = index[c];
            ok = slot < 0 && QChar::isPrint(char32_t(c));
            slot = qint8(i);
        }
        if (!ok)
            AssertionFailure(QStringLiteral("WeaveAlphabet must hold 64 distinct printable characters"));
    }
    const QByteArray& chars;
    qint8 index[256];
};

}  // namespace

// ---- TWeaver ----

void TWeaver::Expand(const quint8* key, int length)
{
    // Starting again from the constants makes the result depend on this key alone and not on the
    // one before.
    std::memcpy(P, kInitialP, sizeof P);
    std::memcpy(S, kInitialS, sizeof S);
    // The key bytes repeat until all 18 words are mixed. With a 5-byte key, word 0 takes bytes 0
    // to 3 and word 1 takes bytes 4, 0, 1, 2. The length must not be 0, because the index is taken
    // modulo it.
    for (int i = 0, j = 0; i < 18; ++i) {
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k, j = (j + 1) % length)
            w = (w << 8) | key[j];
        P[i] ^= w;
    }
    // One block, zero at first, is enciphered over and over, and each result replaces the next two
    // entries. The tables change while they are in use, so the order (P first, then the boxes in
    // turn) is part of the result and cannot be altered or run in parallel.
    std::uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        EncipherBlock(P, S, l, r);
        P[i] = l;
        P[i + 1] = r;
    }
    for (auto& box : S)
        for (int i = 0; i < 256; i += 2) {
            EncipherBlock(P, S, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
}

void TWeaver::Wipe()
{
    SecureWipe(P, sizeof P);
    SecureWipe(S, sizeof S);
}

// ---- TWeave ----

TWeave::TWeave(QObject* owner) : QObject(owner), weaver_(std::make_unique<TWeaver>())
{
    weaver_->Wipe();
}

TWeave::~TWeave() { Burn(); }

// Accepts 1 to 56 bytes. The chain value is not touched, so SetIV and SetKey may come in either
// order.
void TWeave::SetKey(const QByteArray& key)
{
    if (key.isEmpty() || key.size() > kMaxKey)
        throw EKError(QStringLiteral("weave3"));
    quint8 buffer[256] = {};
    std::memcpy(buffer, key.constData(), size_t(key.size()));
    weaver_->Wipe();
    weaver_->Expand(buffer, int(key.size()));
    SecureWipe(buffer, sizeof buffer);
    keyed_ = true;
}

void TWeave::SetIV(const QByteArray& iv)
{
    // An IV of any length is folded into eight bytes by XOR: with ten bytes, the ninth and tenth
    // go onto the first and second.
    quint8 reg[8] = {};
    for (qsizetype i = 0; i < iv.size(); ++i)
        reg[i % 8] ^= quint8(iv[i]);
    chainL_ = Load(reg);
    chainR_ = Load(reg + 4);
    SecureWipe(reg, sizeof reg);
    ivSet_ = true;
}

void TWeave::Burn()
{
    // After this CheckReady refuses further work until a key is set again, with an IV for the
    // chaining modes.
    weaver_->Wipe();
    SecureWipe(&chainL_, sizeof chainL_);
    SecureWipe(&chainR_, sizeof chainR_);
    keyed_ = false;
    ivSet_ = false;
}

void TWeave::CheckReady() const
{
    if (!keyed_)
        throw EKError(QStringLiteral("weave1"));
    // wmStraight never reads the chain value, so it needs no IV.
    if (weaveMode_ != wmStraight && !ivSet_)
        throw EKError(QStringLiteral("weave2"));
}

// Works in place on whole blocks. The chain value lives in locals during the loop and is stored at
// the end, so a following call continues where this one stopped.
void TWeave::EncryptBlocks(quint8* p, qsizetype blocks)
{
    const std::uint32_t* P = weaver_->P;
    const std::uint32_t(*S)[256] = weaver_->S;
    std::uint32_t cl = chainL_, cr = chainR_;
    quint8* const end = p + blocks * 8;
    switch (weaveMode_) {
    case wmStraight:
        StraightBlocks<EncipherBlock>(P, S, p, end);
        break;
    case wmChains:
        for (; p != end; p += 8) {
            // The clear block is XORed with the previous cipher block and then enciphered, so
            // equal clear blocks give different output within a message.
            cl ^= Load(p), cr ^= Load(p + 4);
            EncipherBlock(P, S, cl, cr);
            Store(p, cl), Store(p + 4, cr);
        }
        break;
    case wmHatches:
        for (; p != end; p += 8) {
            // The chain value is enciphered and XORed with the clear block; the outcome is both
            // the output and the next chain value.
            EncipherBlock(P, S, cl, cr);
            cl ^= Load(p), cr ^= Load(p + 4);
            Store(p, cl), Store(p + 4, cr);
        }
        break;
    case wmCrissCrosses:
        for (; p != end; p += 8) {
            // The chain value is enciphered repeatedly without ever taking in the data, which
            // makes a key stream independent of the message.
            EncipherBlock(P, S, cl, cr);
            Store(p, Load(p) ^ cl), Store(p + 4, Load(p + 4) ^ cr);
        }
        break;
    }
    chainL_ = cl, chainR_ = cr;
}

void TWeave::DecryptBlocks(quint8* p, qsizetype blocks)
{
    const std::uint32_t* P = weaver_->P;
    const std::uint32_t(*S)[256] = weaver_->S;
    std::uint32_t cl = chainL_, cr = chainR_;
    quint8* const end = p + blocks * 8;
    switch (weaveMode_) {
    case wmStraight:
        StraightBlocks<DecipherBlock>(P, S, p, end);
        break;
    case wmChains:
        for (; p != end; p += 8) {
            // The cipher block is saved before Store overwrites it in place, because the next
            // block needs it as its chain value.
            const std::uint32_t tl = Load(p), tr = Load(p + 4);
            std::uint32_t l = tl, r = tr;
            DecipherBlock(P, S, l, r);
            Store(p, l ^ cl), Store(p + 4, r ^ cr);
            cl = tl, cr = tr;
        }
        break;
    case wmHatches:
        for (; p != end; p += 8) {
            const std::uint32_t tl = Load(p), tr = Load(p + 4);
            // Encipher, not decipher: this mode uses the cipher only to make a mask, and the same
            // mask removes itself by XOR.
            EncipherBlock(P, S, cl, cr);
            Store(p, tl ^ cl), Store(p + 4, tr ^ cr);
            cl = tl, cr = tr;
        }
        break;
    case wmCrissCrosses:
        EncryptBlocks(p, blocks);  // the key stream is the same both ways
        // EncryptBlocks has already stored the new chain value; going on to the end would put the
        // old one back.
        return;
    }
    chainL_ = cl, chainR_ = cr;
}

QByteArray TWeave::Encrypt(const QByteArray& data)
{
    CheckReady();
    // Empty data gets no padding block and stays empty, and Decrypt mirrors this.
    if (data.isEmpty())
        return {};
    // Between 1 and 8 bytes are added, each holding their number: 13 bytes get three bytes of
    // value 3 and make 16, while 16 bytes get a full block of 8 and make 24. The last byte thus
    // tells the length of the padding.
    const qsizetype n = 8 - data.size() % 8;
    QByteArray out(data.size() + n, Qt::Uninitialized);
    std::memcpy(out.data(), data.constData(), size_t(data.size()));
    std::memset(out.data() + data.size(), int(n), size_t(n));
    EncryptBlocks(reinterpret_cast<quint8*>(out.data()), out.size() / 8);
    if (stringMode_ == smApplied)
        return EncodeText(out);
    return out;
}

QByteArray TWeave::Decrypt(const QByteArray& data)
{
    CheckReady();
    if (data.isEmpty())
        return {};
    // Without the text form this shares the caller's bytes; the later call to out.data() detaches
    // a copy, so data itself stays enciphered.
    QByteArray out = stringMode_ == smApplied ? DecodeText(data) : data;
    // A partial last block can only come from damage on the way; refuse it rather than guess.
    if (out.size() < 8 || out.size() % 8 != 0)
        throw EInputError(QStringLiteral("weave8"));
    DecryptBlocks(reinterpret_cast<quint8*>(out.data()), out.size() / 8);
    const quint8 last = quint8(out.back());
    out.chop(last >= 1 && last <= 8 ? last : 1);
    return out;
}

QByteArray TWeave::EncodeText(const QByteArray& bytes) { return EncodeText(bytes, Config::WeaveAlphabet()); }

QByteArray TWeave::EncodeText(const QByteArray& bytes, const QByteArray& alphabet)
{
    const TAlphabet a(alphabet);
    const char* chars = a.chars.constData();
    const auto* in = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype whole = bytes.size() / 3, tail = bytes.size() % 3;
    // Three bytes become four characters; a rest of one or two bytes takes two or three, with no
    // filler at the end. Eight bytes give 2 * 4 + 3 = 11 characters.
    QByteArray out(whole * 4 + (tail ? tail + 1 : 0), Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype g = 0; g < whole; ++g, in += 3, o += 4) {
        // The 24 bits are cut into four groups of six: bytes 1, 2, 3 make 0x010203 and pick the
        // characters at 0, 16, 8 and 3.
        const std::uint32_t v = (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
        o[0] = chars[v >> 18];
        o[1] = chars[(v >> 12) & 63];
        o[2] = chars[(v >> 6) & 63];
        o[3] = chars[v & 63];
    }
    if (tail == 1) {
        o[0] = chars[in[0] >> 2];
        // The two bits left over go to the top of the index and the rest is zero: byte 0xFF gives
        // indexes 63 and 48.
        o[1] = chars[(in[0] & 3) << 4];
    } else if (tail == 2) {
        o[0] = chars[in[0] >> 2];
        o[1] = chars[((in[0] & 3) << 4) | (in[1] >> 4)];
        o[2] = chars[(in[1] & 15) << 2];
    }
    return out;
}

QByteArray TWeave::DecodeText(const QByteArray& text) { return DecodeText(text, Config::WeaveAlphabet()); }

QByteArray TWeave::DecodeText(const QByteArray& text, const QByteArray& alphabet)
{
    const TAlphabet a(alphabet);
    const qsizetype whole = text.size() / 4, tail = text.size() % 4;
    // The reverse of the length rule in EncodeText: 11 characters give 2 * 3 + 2 = 8 bytes.
    QByteArray out(whole * 3 + (tail > 1 ? tail - 1 : 0), Qt::Uninitialized);
    const auto* in = reinterpret_cast<const quint8*>(text.constData());
    auto* o = reinterpret_cast<quint8*>(out.data());
    auto value = [&](qsizetype i) -> std::uint32_t {
        // Bytes outside the alphabet have index -1 and stop the decoding at once, so no partial
        // output is returned.
        const qint8 v = a.index[in[i]];
        if (v < 0)
            throw EConvertError(QStringLiteral("weave9"));
        return std::uint32_t(v);
    };
    qsizetype i = 0;
    for (qsizetype g = 0; g < whole; ++g, i += 4, o += 3) {
        const std::uint32_t v = (value(i) << 18) | (value(i + 1) << 12) | (value(i + 2) << 6) | value(i + 3);
        o[0] = quint8(v >> 16);
        o[1] = quint8(v >> 8);
        o[2] = quint8(v);
    }
    if (tail == 1) {
        value(i);  // carries no byte, but must still be a character of the alphabet
    } else if (tail == 2) {
        // Undoes the one-byte rest: indexes 63 and 48 give 252 | 3 = 255. Surplus low bits of the
        // last character are dropped unchecked.
        o[0] = quint8((value(i) << 2) | (value(i + 1) >> 4));
    } else if (tail == 3) {
        const std::uint32_t v1 = value(i + 1);
        o[0] = quint8((value(i) << 2) | (v1 >> 4));
        o[1] = quint8((v1 << 4) | (value(i + 2) >> 2));
    }
    return out;
}

// ---- Weave ----

void Weave(const QByteArray& Salt, QByteArray& Data, bool Encrypt)
{
    // Key and IV texts are session secrets: wiped on every path out.
    struct TSecret {
        QByteArray text;
        ~TSecret() { SecureWipe(text); }
    };
    TWeave weave;
    // Each block depends on the one before, so both directions must start from the same IV, which
    // the same salt provides.
    weave.SetWeaveMode(wmChains);
    {
        TSecret iv{Config::IVBase() + Salt};
        weave.SetIV(iv.text);
        // Base and salt together must be 1 to 56 bytes long, or SetKey raises.
        TSecret key{Config::KeyBase() + Salt};
        weave.SetKey(key.text);
    }
    // Kept apart from Data until it is complete: if this raises, Data is unchanged and the
    // destructor of weave still burns the key.
    QByteArray result = Encrypt ? weave.Encrypt(Data) : weave.Decrypt(Data);
    weave.Burn();
    if (Encrypt)
        SecureWipe(Data);  // the clear text goes no further than its cipher
    Data = std::move(result);
}

/*
 * Tests a Blowfish cipher object in its four modes, the 64-character text encoding of its output,
 * and the one-call function that enciphers or deciphers a buffer in place. Block results are
 * checked against fixed vectors and against OpenSSL, with small helpers supplying keyed objects,
 * padding and exception messages. The tests also pin the order of calls: a key comes first, the
 * chained modes then need an IV, and the chaining register moves on with each call until the IV is
 * set again. Later tests cover the alphabet rules and the environment settings that the one-call
 * function depends on.
 */
#include "protocol_wire.h"
#include "uqzConfig.h"
#include "uqzWeave.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// The generator is taken by reference, so each call continues its sequence; with the fixed seeds
// used below, a failing case comes back on every run. The loop overwrites the whole uninitialised
// buffer, and n of 0 gives an empty array.
QByteArray RandomBytes(QRandomGenerator& rng, qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (auto& c : b)
        c = char(rng.bounded(256));
    return b;
}

// The string mode defaults to smNormal here, raw bytes in and out, whereas a fresh TWeave starts
// in smApplied. No IV is set, so a caller using any mode but wmStraight must call SetIV before
// Encrypt or Decrypt, or gets weave2.
std::unique_ptr<TWeave> Keyed(const QByteArray& key, TWeaveMode mode = wmStraight,
                              TStringMode strings = smNormal)
{
    auto w = std::make_unique<TWeave>();
    w->SetWeaveMode(mode);
    w->SetStringMode(strings);
    w->SetKey(key);
    return w;
}

// The message of the exception the call raises, checked against its class.
template <class E, class F>
QString Raised(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.Message();
    }
    // This text matches no expected message, so a call that fails to raise shows up as a readable
    // mismatch. An exception of a class unrelated to E is not caught here and fails the test by
    // itself.
    return QStringLiteral("<nothing raised>");
}

// Padding the cipher adds before enciphering.
QByteArray Padded(const QByteArray& x)
{
    // n runs from 1 to 8 and is never 0: 13 bytes get three bytes of value 3, while 16 bytes get a
    // whole block of eight 8s. An empty message would get a block too, but Encrypt returns nothing
    // for it, so this stands in for the cipher's padding only on messages that are not empty.
    const int n = 8 - int(x.size() % 8);
    return x + QByteArray(n, char(n));
}

// ---- the published vectors (Eric Young's set) ----

struct TEcbVector {
    const char *key, *plain, *cipher;
};

const TEcbVector kEcb[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// Ciphers of FEDCBA9876543210 under the first 1, 2, ... 24 bytes of one key.
const char kSetKeyKey[] = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
// Index i holds the cipher for the first i + 1 key bytes, so a key of n bytes is looked up at n -
// 1.
const char* const kSetKeyCipher[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

// What Decrypt keeps of a deciphered block: the padding rule applied to its last byte.
qsizetype Kept(const QByteArray& block)
{
    // The block must not be empty, as its last byte is read. A plain text ending in EF or 00 keeps
    // 7 of its 8 bytes, one ending in 01 also keeps 7, and one ending in 08 would keep none.
    const int last = quint8(block.back());
    return block.size() - (last >= 1 && last <= 8 ? last : 1);
}

// Checks one 8-byte vector both ways in ECB. The ASSERT leaves only this function, so the calling
// loops still go on to their next vector.
void CheckBlock(const QByteArray& key, const QByteArray& plain, const QByteArray& cipher)
{
    auto w = Keyed(key);
    const QByteArray out = w->Encrypt(plain);
    ASSERT_EQ(out.size(), 16);  // the whole padding block follows
    EXPECT_EQ(out.left(8).toHex().toUpper(), cipher.toHex().toUpper());
    // In ECB equal blocks encipher alike, so the second block of the output must equal the
    // encipherment of eight bytes of value 8. The left(8) drops the padding block which that
    // second call adds in turn.
    EXPECT_EQ(out.mid(8), w->Encrypt(QByteArray(8, 8)).left(8));
    // The published block carries no padding, so Decrypt takes the last plain byte for a padding
    // count and shortens the result; Kept works out by how much. The full output on the next line
    // does end in real padding and comes back whole.
    EXPECT_EQ(w->Decrypt(cipher), plain.left(Kept(plain)));
    EXPECT_EQ(w->Decrypt(out), plain);
}

}  // namespace

TEST(WeaveBlowfish, PublishedEcbVectors)
{
    for (const auto& v : kEcb) {
        SCOPED_TRACE(v.key);
        CheckBlock(Hex(v.key), Hex(v.plain), Hex(v.cipher));
    }
}

TEST(WeaveBlowfish, PublishedKeyLengthVectors)
{
    const QByteArray key = Hex(kSetKeyKey);
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        CheckBlock(key.left(n), Hex("FEDCBA9876543210"), Hex(kSetKeyCipher[n - 1]));
    }
}

// The published chaining-mode vectors pad with zeros; ours pads with n bytes of value n, so
// only what comes before the padding can match: the first three blocks in CBC, and the first
// 29 bytes (the message's own) in the two stream modes.
TEST(WeaveBlowfish, PublishedChainingVectors)
{
    const QByteArray key = Hex("0123456789ABCDEFF0E1D2C3B4A59687");
    const QByteArray iv = Hex("FEDCBA9876543210");
    // These are 29 bytes including the final zero. Three bytes of value 3 fill them up to 32, so
    // the fourth CBC block mixes message and padding and cannot be compared, which is why the
    // wmChains entry stops at 24 bytes.
    const QByteArray data = Hex("37363534333231204E6F77206973207468652074696D6520666F722000");
    const struct {
        TWeaveMode mode;
        const char* cipher;
    } cases[] = {
        {wmChains, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D9"},
        {wmHatches, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3"},
        {wmCrissCrosses, "E73214A2822139CA62B343CC5B65587310DD908D0C241B2263C2CF80DA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto w = Keyed(key, c.mode);
        w->SetIV(iv);
        const QByteArray out = w->Encrypt(data);
        ASSERT_EQ(out.size(), 32);
        const QByteArray want = Hex(c.cipher);
        EXPECT_EQ(out.left(want.size()).toHex().toUpper(), want.toHex().toUpper());
        // Encrypt has moved the chaining register on to the end of the message, so the IV must be
        // set again before the same object can decipher from the start.
        w->SetIV(iv);
        EXPECT_EQ(w->Decrypt(out), data);
    }
}

// OpenSSL's Blowfish as an oracle over random keys, IVs and messages, in every mode, and over
// two calls in a row to show that the chaining register carries over.
TEST(WeaveBlowfish, MatchesOpenSsl)
{
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly keeps OpenSSL from loading its default one by itself, so both
    // are asked for by name.
    OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
    if (!legacy)
        GTEST_SKIP() << "OpenSSL's legacy provider (legacy.so, Blowfish) is not loadable";

    const struct {
        TWeaveMode mode;
        const EVP_CIPHER* cipher;
    } modes[] = {
        {wmStraight, EVP_bf_ecb()},
        {wmChains, EVP_bf_cbc()},
        {wmHatches, EVP_bf_cfb64()},
        {wmCrissCrosses, EVP_bf_ofb()},
    };
    auto openssl = [](const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& iv,
                      const QByteArray& data) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        // The 16 spare bytes leave room beyond the data for what the update and final calls may
        // write; the array is cut to the real length afterwards.
        QByteArray out(data.size() + 16, Qt::Uninitialized);
        int n = 0, tail = 0;
        // The order matters: the cipher is chosen first, then the key length, and only then are
        // the key and IV handed over, because OpenSSL reads as many key bytes as the length in
        // force at that moment. Padding is turned off since the data arrives already padded; left
        // on, the block modes would append another block. The chain stops at the first step that
        // fails.
        const bool ok = EVP_EncryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr) == 1
            && EVP_CIPHER_CTX_set_key_length(ctx, int(key.size())) == 1
            && EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                  reinterpret_cast<const unsigned char*>(iv.constData())) == 1
            && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
            && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                                 reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) == 1
            && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
        EVP_CIPHER_CTX_free(ctx);
        EXPECT_TRUE(ok);
        out.truncate(n + tail);
        return out;
    };

    QRandomGenerator rng(20261221);
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.mode));
        for (int round = 0; round < 800; ++round) {
            // bounded(56) gives 0 to 55, so keys run from 1 to 56 bytes, the whole range SetKey
            // accepts. The messages likewise have at least one byte, because Encrypt and Padded
            // differ on an empty one.
            const QByteArray key = RandomBytes(rng, 1 + rng.bounded(56));
            const QByteArray iv = RandomBytes(rng, 8);
            const QByteArray first = RandomBytes(rng, 1 + rng.bounded(200));
            const QByteArray second = RandomBytes(rng, 1 + rng.bounded(40));
            auto w = Keyed(key, m.mode);
            w->SetIV(iv);
            QByteArray ours = w->Encrypt(first);
            ours += w->Encrypt(second);
            // Each Encrypt call ends on a block boundary, so two calls in a row must equal one
            // OpenSSL pass over both padded messages joined. A first message of 13 bytes and a
            // second of 8 become 16 + 16, and OpenSSL enciphers 32 bytes in one go.
            const QByteArray theirs = openssl(m.cipher, key, iv, Padded(first) + Padded(second));
            ASSERT_EQ(ours.toHex(), theirs.toHex()) << "key " << key.toHex().constData();

            w->SetIV(iv);
            // The cipher text has to be cut where the first call's output ended, so that each
            // piece finishes with its own padding. The second piece deciphers correctly only with
            // the register left by the first.
            const qsizetype cut = Padded(first).size();
            ASSERT_EQ(w->Decrypt(theirs.left(cut)), first);
            ASSERT_EQ(w->Decrypt(theirs.mid(cut)), second);
        }
    }
    if (deflt)
        OSSL_PROVIDER_unload(deflt);
    OSSL_PROVIDER_unload(legacy);
}

// ---- the cipher object ----

TEST(WeaveCipher, PaddingAndLengths)
{
    auto w = Keyed("a key");
    EXPECT_TRUE(w->Encrypt(QByteArray()).isEmpty());
    EXPECT_TRUE(w->Decrypt(QByteArray()).isEmpty());
    for (int n : {1, 7, 8, 9, 15, 16, 100}) {
        SCOPED_TRACE(n);
        const QByteArray x(n, 'x');
        const QByteArray c = w->Encrypt(x);
        // There is always at least one padding byte, so a message of whole blocks grows by a full
        // block: 7 gives 8, 8 gives 16, and 100 gives 104.
        EXPECT_EQ(c.size(), (n / 8 + 1) * 8);
        EXPECT_EQ(w->Decrypt(c), x);
    }

    // The string mode can be switched on an object that already has its key; from here on Encrypt
    // returns text and Decrypt expects it.
    w->SetStringMode(smApplied);
    const QByteArray text = w->Encrypt("x");
    EXPECT_EQ(text.size(), 11);  // 8 cipher bytes: two groups of four and a tail of three
    EXPECT_EQ(w->Decrypt(text), "x");
    EXPECT_TRUE(w->Decrypt(QByteArray()).isEmpty());
}

// A deciphered last byte of 1 to 8 removes that many bytes unexamined; any other removes one.
TEST(WeaveCipher, DecryptPaddingRule)
{
    auto w = Keyed("padding");
    const struct {
        // With 3 as the last byte, "abcde" remains although f and g are not 3s, since only the
        // last byte is looked at. With 8 nothing remains, and 0, 9 and 0xFF each cost one byte.
        int last;
        int kept;
    } cases[] = {{0, 7}, {9, 7}, {0xFF, 7}, {1, 7}, {3, 5}, {8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        QByteArray block = "abcdefg";
        block.append(char(c.last));
        // The block is full, so Encrypt appends a padding block; dropping it makes the crafted
        // byte the last one Decrypt sees.
        const QByteArray cipher = w->Encrypt(block).left(8);  // ECB: the block alone
        EXPECT_EQ(w->Decrypt(cipher), block.left(c.kept));
    }
}

// Cipher text that is not whole blocks is damaged: refused before any block is touched.
TEST(WeaveCipher, MalformedCipherText)
{
    auto w = Keyed("malformed", wmChains);
    // The IV is set so that the length check is what refuses the call, not the weave2 check for a
    // missing IV.
    w->SetIV("iv");
    for (int n : {1, 7, 9, 12, 23}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Raised<EInputError>([&] { w->Decrypt(QByteArray(n, 'z')); }), "weave8");
    }
    w->SetStringMode(smApplied);
    // 10 characters decode to 7 bytes, 14 to 10 bytes.
    EXPECT_EQ(Raised<EInputError>([&] { w->Decrypt(QByteArray(10, 'a')); }), "weave8");
    EXPECT_EQ(Raised<EInputError>([&] { w->Decrypt(QByteArray(14, 'a')); }), "weave8");
    // Eleven characters would decode to 8 bytes, a whole block, so the length is in order and only
    // the '*' can be the cause.
    EXPECT_EQ(Raised<EConvertError>([&] { w->Decrypt("aaaa*aaaaaa"); }), "weave9");
}

TEST(WeaveCipher, ReadinessChecks)
{
    TWeave fresh;
    EXPECT_EQ(fresh.WeaveMode(), wmStraight);
    EXPECT_EQ(fresh.StringMode(), smApplied);
    EXPECT_EQ(Raised<EKError>([&] { fresh.Encrypt("x"); }), "weave1");
    EXPECT_EQ(Raised<EKError>([&] { fresh.Decrypt("x"); }), "weave1");

    for (TWeaveMode mode : {wmChains, wmHatches, wmCrissCrosses}) {
        SCOPED_TRACE(int(mode));
        auto w = Keyed("key", mode);
        EXPECT_EQ(Raised<EKError>([&] { w->Encrypt("x"); }), "weave2");
        // Eight bytes are a whole block, so the missing IV is the only reason left to refuse them.
        EXPECT_EQ(Raised<EKError>([&] { w->Decrypt(QByteArray(8, 0)); }), "weave2");
        // An empty IV still counts as set; what matters is that SetIV was called.
        w->SetIV("");
        EXPECT_EQ(w->Encrypt("x").size(), 8);
        // Burn drops both the key and the IV. The missing key is reported first, as weave1, and
        // setting the key again does not bring the IV back, so weave2 follows.
        w->Burn();
        EXPECT_FALSE(w->Keyed());
        EXPECT_FALSE(w->IVSet());
        EXPECT_EQ(Raised<EKError>([&] { w->Encrypt("x"); }), "weave1");
        w->SetKey("key");
        EXPECT_EQ(Raised<EKError>([&] { w->Encrypt("x"); }), "weave2");
    }
    auto straight = Keyed("key");
    EXPECT_EQ(straight->Encrypt("x").size(), 8);  // needs no IV
}

TEST(WeaveCipher, KeyLengthsAndFailedSetKey)
{
    auto w = Keyed(QByteArray(56, 'k'));
    // ECB keeps no state between calls, so the same input gives the same output for as long as the
    // key is unchanged. This makes the probe a test of whether a refused SetKey disturbed the old
    // key.
    const QByteArray before = w->Encrypt("probe");
    for (int n : {0, 57, 300}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Raised<EKError>([&] { w->SetKey(QByteArray(n, 'q')); }), "weave3");
        EXPECT_TRUE(w->Keyed());
        EXPECT_EQ(w->Encrypt("probe"), before);  // the old key is still in force
    }
    TWeave never;
    EXPECT_EQ(Raised<EKError>([&] { never.SetKey(QByteArray(57, 'q')); }), "weave3");
    EXPECT_FALSE(never.Keyed());
}

// The IV text is folded onto 8 bytes by XOR, short texts padded with zeros; SetKey leaves the
// chaining register alone.
TEST(WeaveCipher, IvFolding)
{
    const QByteArray data = "the same plain text, three blocks";
    // Each call builds a new object, so no chaining state leaks from one comparison into the next.
    // With keyAfterIv the same key is set a second time, after the IV, which would change the
    // result if SetKey reset the register.
    auto cbc = [&](const QByteArray& iv, bool keyAfterIv = false) {
        auto w = Keyed("iv folding", wmChains);
        w->SetIV(iv);
        if (keyAfterIv)
            w->SetKey("iv folding");
        return w->Encrypt(data);
    };
    // The ninth and tenth characters, X and Y, wrap round onto the first two bytes. By the same
    // rule "abcdefgh" written twice cancels itself out to eight zeros, as the last case expects.
    QByteArray folded = "abcdefgh";
    folded[0] = char('a' ^ 'X');
    folded[1] = char('b' ^ 'Y');
    const struct {
        QByteArray text, same;
    } cases[] = {
        {"abcdefghXY", folded},
        {"abc", QByteArray("abc") + QByteArray(5, 0)},
        {"", QByteArray(8, 0)},
        {"abcdefghabcdefgh", QByteArray(8, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        EXPECT_EQ(cbc(c.text), cbc(c.same));
    }
    EXPECT_NE(cbc("abcdefgh"), cbc("abcdefgi"));
    EXPECT_EQ(cbc("abcdefgh", true), cbc("abcdefgh"));
}

TEST(WeaveCipher, ChainCarriesOverUntilSetIV)
{
    for (TWeaveMode mode : {wmChains, wmHatches, wmCrissCrosses}) {
        SCOPED_TRACE(int(mode));
        auto w = Keyed("chain", mode, smApplied);
        w->SetIV("12345678");
        // The second call starts from the register the first one left, so equal input gives
        // different text. Deciphering therefore has to follow the same order, a and then b, from
        // the same IV.
        const QByteArray a = w->Encrypt("same input");
        const QByteArray b = w->Encrypt("same input");
        EXPECT_NE(a, b);
        w->SetIV("12345678");
        EXPECT_EQ(w->Encrypt("same input"), a);
        w->SetIV("12345678");
        EXPECT_EQ(w->Decrypt(a), "same input");
        EXPECT_EQ(w->Decrypt(b), "same input");
    }
}

// ---- the text encoding ----

TEST(WeaveText, Base64BitLayout)
{
    const QByteArray base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QRandomGenerator rng(7);
    // Lengths 0 to 40 cover each remainder modulo 3, so groups of full size and tails of one and
    // two bytes are all met.
    for (int n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        const QByteArray x = RandomBytes(rng, n);
        const QByteArray text = TWeave::EncodeText(x, base64);
        EXPECT_EQ(text, x.toBase64(QByteArray::OmitTrailingEquals));
        EXPECT_EQ(TWeave::DecodeText(text, base64), x);
        EXPECT_EQ(TWeave::DecodeText(TWeave::EncodeText(x)), x);  // the configured alphabet
    }
    // The bits 11111011 11111111 split into 111110, 111111 and 1111, the last filled with two zero
    // bits on the right. That gives 62, 63 and 60, which are '+', '/' and '8'.
    EXPECT_EQ(TWeave::EncodeText("\xFB\xFF", base64), "+/8");
}

TEST(WeaveText, DecodeEdges)
{
    // The alphabet is spelled out so that the test does not depend on the configured one. '-'
    // comes first and stands for 0, 'J' comes last and stands for 63, so four Js are 24 one bits,
    // or three bytes of 0xFF.
    const QByteArray alphabet = "-aLs0NVlm51rRo3jXcxwGMhkzETfOQ2UBnA9i6Yuvy_4HPbWFCD8ISe7tKqgpZdJ";
    auto decode = [&](const QByteArray& text) { return TWeave::DecodeText(text, alphabet); };
    EXPECT_EQ(decode("-"), QByteArray());  // a lone character gives nothing
    // Five characters are a group of four and one left over, whose 6 bits cannot fill a byte. Six
    // give a fourth byte and seven a fifth.
    EXPECT_EQ(decode("-----"), QByteArray(3, 0));
    EXPECT_EQ(decode("------"), QByteArray(4, 0));
    EXPECT_EQ(decode("-------"), QByteArray(5, 0));
    EXPECT_EQ(decode("JJJJ"), QByteArray(3, char(0xFF)));

    // Nothing outside the alphabet is skipped, not even '=' or a line break. A bad character is
    // refused even where a valid one would add nothing, as in "*" alone. The zero byte is built by
    // count because a literal would end at it.
    for (const QByteArray& bad : {QByteArray("*"), QByteArray("aaaa="), QByteArray("aa\naa"),
                                 QByteArray("aaa\xE9"), QByteArray("aaaaa*"), QByteArray(1, '\0')}) {
        SCOPED_TRACE(bad.toHex().constData());
        EXPECT_EQ(Raised<EConvertError>([&] { decode(bad); }), "weave9");
    }
}

TEST(WeaveText, AlphabetMustBe64Distinct)
{
    // This one has the right length of 64 but only two distinct characters, so it fails on the
    // repetition alone, while "abc" fails on its length.
    const QByteArray repeated = QByteArray(63, 'a') + 'b';
    EXPECT_THROW(TWeave::EncodeText("x", "abc"), EAssertionFailed);
    EXPECT_THROW(TWeave::EncodeText("x", repeated), EAssertionFailed);
    EXPECT_THROW(TWeave::DecodeText("ab", repeated), EAssertionFailed);
}

TEST(WeaveText, AlphabetOfPrintableOneByteCharacters)
{
    const QByteArray latin = Latin1Bytes(wire::LatinAlphabet());
    // The size check shows that each character became one byte; in UTF-8 any character above 0x7F
    // would take two. The refusals below swap in one bad byte as the 64th, so the length stays
    // right.
    ASSERT_EQ(latin.size(), 64);
    QRandomGenerator rng(11);
    for (int n = 0; n <= 40; ++n) {
        const QByteArray x = RandomBytes(rng, n);
        EXPECT_EQ(TWeave::DecodeText(TWeave::EncodeText(x, latin), latin), x) << n;
    }
    // Control characters and the soft hyphen print nothing; the byte of a character that has
    // none is a control character too.
    for (char bad : {'\t', '\x7F', '\x85', '\xAD', NoLatin1Byte})
        EXPECT_THROW(TWeave::EncodeText("x", latin.left(63) + bad), EAssertionFailed) << int(quint8(bad));
}

TEST(WeaveText, TheAlphabetSettingIsUtf8Text)
{
    {
        wire::TScopedSetting alphabet("KESTRANO_WEAVEALPHABET", wire::LatinAlphabet().toUtf8());
        EXPECT_EQ(Config::WeaveAlphabet(), Latin1Bytes(wire::LatinAlphabet()));
        QByteArray data = "round trip";
        Weave("salt", data, true);
        // None of these three characters is in the default alphabet, so finding one shows that the
        // setting was really used.
        EXPECT_TRUE(data.contains('\xE9') || data.contains('\xFF') || data.contains('<')) << data.toHex().constData();
        Weave("salt", data, false);
        EXPECT_EQ(data, "round trip");
    }
    // A character beyond one byte cannot be carried: the alphabet is refused, not mangled.
    wire::TScopedSetting euro("KESTRANO_WEAVEALPHABET", (wire::LatinAlphabet().left(63) + QChar(0x20AC)).toUtf8());
    // Called without an alphabet, EncodeText takes the configured one, here 63 good characters and
    // the euro sign.
    EXPECT_THROW(TWeave::EncodeText("x"), EAssertionFailed);
}

// ---- Weave ----

namespace {
// The expected texts depend on the IV base, the key base and the alphabet together, so a change to
// any one of them would make the comparison meaningless.
bool DefaultSettings()
{
    return Config::IVBase() == "iv4Z" && Config::KeyBase() == "kB8w"
        && Config::WeaveAlphabet() == "-aLs0NVlm51rRo3jXcxwGMhkzETfOQ2UBnA9i6Yuvy_4HPbWFCD8ISe7tKqgpZdJ";
}

QByteArray AllBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}
}

// Worked out independently (pycryptodome's Blowfish, CBC, same IV folding and padding, the
// same text encoding), for the test gateway to check itself against.
TEST(Weave, GoldenVectorsOfDefaultSettings)
{
    if (!DefaultSettings())
        GTEST_SKIP() << "cipher settings overridden by the environment";
    // Empty data stays empty, with no padding block. Otherwise the length follows from padding and
    // then encoding: "A" becomes 8 bytes and 11 characters, "12345678" 16 bytes and 22 characters.
    // An empty salt is allowed, as the key base alone makes a key.
    const struct {
        QByteArray salt, plain, cipher;
    } cases[] = {
        {"Rk7vQ2", "", ""},
        {"Rk7vQ2", "A", "0xv_XDWb32p"},
        {"Rk7vQ2", "12345678", "_mdd1gNvtSnWW7NvNzFufF"},
        {"Rk7vQ2", "Hello, gateway!", "owU0iD2vKbgH3nD9HahJa-"},
        {"", "Kestrano", "3FES-Rm6ByO4djhd3iiNNX"},
        {"a1B2c3D4e5F6g7H8", "The quick brown fox jumps over the lazy dog",
         "Pvc0FxGXocaQajI725F_CVLNGnsqmwGicMNgNfAOzo35dS4mnE_JZ8_ELbMA9QA8"},
        {"Rk7vQ2", AllBytes(),
         "Zbkr4XhJYc4Uw8Zct69-GP5_PHz9fXudmfa0r7lxuCEeoCdc6ToVDueIDPVJZxCySBNQFFOVUvL_gGCnPHNk5Hk3zOYg"
         "PcpCtGWbbVfZYCdROrXtkg_8eWZNfQKlEx5fECDMyyC-UluDAuhrziDTRtVPiFnjdNPj1j6RDg4ZlgfBkwsZ_iWOv10O"
         "n6YHZhsivuVP7-x9453o1merfsDs-5ovTAA1WiSh01rRgqyYzhfpOHyyEIBtYOMDkUEmGWj3wz8_x6-LLSz1_qvMHV3U"
         "RamIx1-SjjlBaznmUubft4ZIWtQJqc8Aavt7x3pLp2XeQHkce02SIM67L4_wuiCNnS6PScgvHzh0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.salt.constData());
        QByteArray data = c.plain;
        Weave(c.salt, data, true);
        EXPECT_EQ(data, c.cipher);
        Weave(c.salt, data, false);
        EXPECT_EQ(data, c.plain);
    }
}

TEST(Weave, RoundTripsOverRandomDataAndSalts)
{
    // The salt shares the 56-byte key limit with the key base, so a base of 4 bytes leaves 52.
    // bounded(room + 1) lets the salt reach that limit exactly.
    const int room = 56 - int(Config::KeyBase().size());
    QRandomGenerator rng(4242);
    for (int i = 0; i < 300; ++i) {
        const QByteArray salt = RandomBytes(rng, rng.bounded(room + 1));
        const QByteArray x = RandomBytes(rng, rng.bounded(i % 10 == 0 ? 5000 : 300));
        QByteArray data = x;
        Weave(salt, data, true);
        // Empty data comes back unchanged, so only other messages can be expected to differ.
        if (!x.isEmpty()) {
            EXPECT_NE(data, x);
        }
        Weave(salt, data, false);
        ASSERT_EQ(data, x) << "salt " << salt.toHex().constData();
    }
}

// A failing call leaves Data as it was.
TEST(Weave, FailuresLeaveDataUnchanged)
{
    // Salt and key base together come to 57 bytes, one more than a key may have.
    const QByteArray tooLong(57 - Config::KeyBase().size(), 's');
    QByteArray data = "payload";
    EXPECT_EQ(Raised<EKError>([&] { Weave(tooLong, data, true); }), "weave3");
    EXPECT_EQ(data, "payload");

    data = "****";
    EXPECT_EQ(Raised<EConvertError>([&] { Weave("salt", data, false); }), "weave9");
    EXPECT_EQ(data, "****");

    // Seven bytes encode to 10 valid characters, so decoding succeeds and the failure comes only
    // at the block length check. Data must still hold the text then, not the decoded bytes.
    data = TWeave::EncodeText("seven!!");
    const QByteArray text = data;
    EXPECT_EQ(Raised<EInputError>([&] { Weave("salt", data, false); }), "weave8");
    EXPECT_EQ(data, text);
}

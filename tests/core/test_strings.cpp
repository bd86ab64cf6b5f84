/*
 * Checks the packing of byte strings into fields and tables, and a text search that counts
 * positions from 1 and returns 0 for no match. A field is a 4-byte length, low byte first,
 * followed by its bytes; a table is the letter P, a row count and a column count of 4 bytes each,
 * then the cells as fields. The tests build input with the packing calls, or byte by byte where
 * the layout matters, and take it apart again. Broken tables must raise one kind of exception, and
 * the search is also compared with a plain loop on random text.
 */
#include "uqzStrings.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {
// Takes ints so that values above 127, such as 0xFF, can be listed without a narrowing error where
// char is signed.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// The counts are written as given, even when they do not fit the body; the malformed cases rely on
// that.
QByteArray Packed(qint32 rows, qint32 cols, const QByteArray& body)
{
    QByteArray s = body;
    // The header goes in front of what s already holds, so the cells have to be there first.
    TSplice::WriteHeader(s, rows, cols);
    return s;
}
}

TEST(Splice, FieldsGolden)
{
    QByteArray s;
    TSplice::AppendField(s, QByteArray());
    EXPECT_EQ(s, Bytes({0, 0, 0, 0}));
    // Starts non-empty, so that taking an empty field is seen to clear it.
    QByteArray v = "x";
    TSplice::TakeField(s, v);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_TRUE(s.isEmpty());

    QByteArray t = "c";
    TSplice::PrependField(t, "ab");
    EXPECT_EQ(t, Bytes({2, 0, 0, 0, 0x61, 0x62, 0x63}));

    QByteArray u;
    TSplice::AppendRaw<qint32>(u, -2);
    TSplice::AppendRaw<quint16>(u, 0x1234);
    TSplice::AppendRaw<quint8>(u, 7);
    TSplice::AppendRaw<double>(u, 1.0);
    // No lengths and no padding: 4 + 2 + 1 + 8 = 15 bytes, low byte first. -2 is FE FF FF FF, and
    // 1.0 ends in F0 3F.
    EXPECT_EQ(u, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 7, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // Each take removes bytes from the front, so the values must be read in the order and with the
    // types they were appended.
    EXPECT_EQ(TSplice::TakeRaw<qint32>(u), -2);
    EXPECT_EQ(TSplice::TakeRaw<quint16>(u), 0x1234);
    EXPECT_EQ(TSplice::TakeRaw<quint8>(u), 7);
    EXPECT_EQ(TSplice::TakeRaw<double>(u), 1.0);
    EXPECT_TRUE(u.isEmpty());
}

TEST(Splice, TakeRejectsShortOrNegative)
{
    // Three bytes cannot hold the 4-byte length, and the exception must come before anything is
    // removed.
    QByteArray s = Bytes({1, 0, 0});
    QByteArray v;
    EXPECT_THROW(TSplice::TakeField(s, v), EMalformedData);
    EXPECT_EQ(s.size(), 3);  // untouched
    qint32 x = 0;
    EXPECT_THROW(TSplice::TakeRaw(s, &x, 4), EMalformedData);

    // The four FF bytes read as a length of -1.
    QByteArray neg = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'});
    EXPECT_THROW(TSplice::TakeField(neg, v), EMalformedData);

    // A declared length past the end gives what is there and consumes it.
    QByteArray over = Bytes({10, 0, 0, 0, 'a', 'b'});
    TSplice::TakeField(over, v);
    EXPECT_EQ(v, QByteArray("ab"));
    EXPECT_TRUE(over.isEmpty());
}

TEST(Splice, CopyBytes)
{
    const QByteArray s = "12345";
    struct Case {
        int pos, len;
        const char* expect;
    };
    // A length past the end is cut, so 3 with 10 gives the last three bytes. Position 6 is just
    // past the five bytes and empties the destination.
    const Case cases[] = {{3, 10, "345"}, {1, 2, "12"}, {6, 1, ""}, {5, 1, "5"}};
    for (const Case& c : cases) {
        QByteArray d = "old";
        TSplice::CopyBytes(s, c.pos, c.len, d);
        EXPECT_EQ(d, QByteArray(c.expect)) << c.pos << "," << c.len;
    }
    // A position below 1 or a length of 0 leaves the destination as it was, and so does an empty
    // source below. This differs from position 6 above, which clears it.
    for (auto [pos, len] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-1, 2}}) {
        QByteArray d = "old";
        TSplice::CopyBytes(s, pos, len, d);
        EXPECT_EQ(d, QByteArray("old"));
    }
    QByteArray d = "old";
    TSplice::CopyBytes(QByteArray(), 1, 1, d);
    EXPECT_EQ(d, QByteArray("old"));
}

TEST(Splice, PutFieldGrowsInSteps)
{
    QByteArray s;
    int offset = 0;
    TSplice::PutField(s, "abc", offset, 1024);
    // offset marks the end of the data, 4 + 3 = 7, while the array itself has already grown to the
    // full step of 1024.
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(s.size(), 1024);
    // The field needs room up to 2011, far more than one step of 16 beyond 1024, so growth must
    // cover the whole field.
    TSplice::PutField(s, QByteArray(2000, 'z'), offset, 16);
    EXPECT_EQ(offset, 7 + 4 + 2000);
    EXPECT_GE(s.size(), offset);
    // Drops the spare room after the last field. The header comes last because its nine bytes push
    // the data back and offset would no longer point to the end.
    s.truncate(offset);
    TSplice::WriteHeader(s, 2, 1);
    TStringMultiArray t;
    TSplice::Unpack(s, t);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0][0], QByteArray("abc"));
    EXPECT_EQ(t[1][0], QByteArray(2000, 'z'));
}

TEST(Splice, WriteHeaderAndUnpack)
{
    QByteArray body;
    for (int i = 0; i < 32; ++i)
        TSplice::AppendField(body, QByteArray::number(i));
    const QByteArray p = Packed(32, 1, body);
    EXPECT_EQ(p.left(9), Bytes({'P', 32, 0, 0, 0, 1, 0, 0, 0}));
    TStringMultiArray t;
    TSplice::Unpack(p, t);
    ASSERT_EQ(t.size(), 32);
    EXPECT_EQ(t[31].size(), 1);
    EXPECT_EQ(t[31][0], QByteArray("31"));

    // An empty cell, then a cell 4 bytes on; bytes after the last cell are ignored.
    QByteArray b2;
    TSplice::AppendField(b2, QByteArray());
    // The length is given because the cell starts with a zero byte and would otherwise be empty.
    TSplice::AppendField(b2, QByteArray("\0z", 2));
    b2 += "trailing";
    // t still holds the 32 rows from before; Unpack must replace them, not add to them.
    TSplice::Unpack(Packed(1, 2, b2), t);
    ASSERT_EQ(t.size(), 1);
    EXPECT_TRUE(t[0][0].isEmpty());
    EXPECT_EQ(t[0][1], QByteArray("\0z", 2));

    // Rows without columns are kept as empty rows, while no rows gives an empty table whatever the
    // column count. Empty input counts as an empty table too, not as an error.
    TSplice::Unpack(Packed(2, 0, {}), t);
    EXPECT_EQ(t.size(), 2);
    EXPECT_TRUE(t[0].isEmpty());
    TSplice::Unpack(Packed(0, 7, {}), t);
    EXPECT_TRUE(t.isEmpty());
    TSplice::Unpack(QByteArray(), t);
    EXPECT_TRUE(t.isEmpty());
}

TEST(Splice, UnpackRejectsMalformed)
{
    QByteArray cell;
    TSplice::AppendField(cell, "abcd");
    // The cell takes 8 bytes, so a second one finds nothing left to read. Two counts of 0x7FFFFFFF
    // multiply to more than 32 bits hold, so the size check must not overflow. With 0 columns the
    // cells need no bytes at all, so the row count needs a limit of its own, though the 2 empty
    // rows accepted above must still pass.
    const QByteArray cases[] = {
        Bytes({'P', 1, 0, 0, 0, 1, 0, 0}),                   // 8 bytes
        QByteArray("Q") + QByteArray(8, 0),                   // no P
        Packed(-1, 1, cell),                                  // negative rows
        Packed(1, -1, cell),                                  // negative columns
        Packed(0x7FFFFFFF, 0x7FFFFFFF, cell),                 // more cells than bytes
        Packed(0x7FFFFFFF, 0, {}),                            // billions of empty rows
        Packed(2, 1, cell),                                   // second cell's length missing
        Packed(1, 2, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})),  // negative length
    };
    for (const QByteArray& c : cases) {
        TStringMultiArray t{{"stale"}};
        try {
            TSplice::Unpack(c, t);
            ADD_FAILURE() << c.toHex().constData();
        } catch (const ENotPacked& e) {
            // Whatever is wrong, the type and the text are the same; an unrelated exception would
            // leave the loop and fail the test.
            EXPECT_EQ(e.Message(), QStringLiteral("Not packed"));
        }
    }
    // The last cell's length running past the end gives the bytes up to the end.
    QByteArray shortCell = Bytes({9, 0, 0, 0, 'a', 'b'});
    TStringMultiArray t;
    TSplice::Unpack(Packed(1, 1, shortCell), t);
    EXPECT_EQ(t[0][0], QByteArray("ab"));
}

TEST(Splice, UnpackSurvivesRandomBytes)
{
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 20000; ++i) {
        // 0 to 39 bytes, so some inputs are shorter than the 9-byte header and others have room
        // for cells.
        QByteArray s(int(rng->bounded(40)), 0);
        for (char& c : s)
            c = char(rng->bounded(256));
        // A random first byte is P only once in 256, and the rest would be refused before the
        // counts are read.
        if (!s.isEmpty() && rng->bounded(2))
            s[0] = 'P';
        // Bytes 5 to 8 are the column count. Setting it to 0, 1 or 2 gives more inputs a chance to
        // get as far as the cells.
        if (s.size() > 8 && rng->bounded(2))
            s[5] = char(rng->bounded(3)), s[6] = s[7] = s[8] = 0;
        TStringMultiArray t;
        try {
            TSplice::Unpack(s, t);
        } catch (const ENotPacked&) {
        }
    }
}

TEST(FindText, Table)
{
    struct Case {
        const char* sub;
        const char* text;
        bool cs;
        int start;
        bool fwd;
        int expect;
    };
    // Forward finds the first match at or after start: in xabab, where ab is at 2 and 4, start 3
    // gives 4. Backward finds the last match beginning at or before start, so 3 gives 2, and 0
    // means from the end. An empty sub is never found. Rows such as aab in aaaab catch a search
    // that skips too far after a partial match.
    const Case cases[] = {
        {"ab", "xabab", true, 1, true, 2},
        {"ab", "xabab", true, 3, true, 4},
        {"ab", "xabab", true, 5, true, 0},
        {"ab", "xabab", true, 0, false, 4},
        {"ab", "xabab", true, 3, false, 2},
        {"ab", "xabab", true, 1, false, 0},
        {"ab", "xabab", true, 9, false, 4},  // Start + m past the end: from the end
        {"AB", "xab", false, 1, true, 2},
        {"AB", "xab", true, 1, true, 0},
        {"Ab", "xaB", false, 0, false, 2},
        {"", "abc", true, 1, true, 0},
        {"", "abc", true, 0, false, 0},
        {"abcd", "abc", true, 1, true, 0},
        {"abcd", "abc", false, 0, false, 0},
        {"abc", "abc", true, 1, true, 1},
        {"aab", "aaaab", true, 1, true, 3},
        {"<TD>", "<tr><td>x</td></tr>", false, 1, true, 5},
        {"ana", "bananas", true, 3, true, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindText(c.sub, c.text, c.cs, c.start, c.fwd), c.expect)
            << c.sub << " in " << c.text << " from " << c.start << (c.fwd ? " fwd" : " back");
}

TEST(FindText, HighBytesKeepTheirCase)
{
    // E4 and C4 are the small and capital form of one letter in Latin-1, yet ignoring case must
    // not make them equal.
    EXPECT_EQ(FindText(QByteArray("\xE4"), QByteArray("x\xC4"), false, 1, true), 0);
    EXPECT_EQ(FindText(QByteArray("\xE4"), QByteArray("x\xE4"), false, 1, true), 2);
    EXPECT_EQ(UpperCaseTable()[0xE4], 0xE4);
    EXPECT_EQ(UpperCaseTable()['z'], 'Z');
    // The character right after z, where the range of folded letters must stop.
    EXPECT_EQ(UpperCaseTable()['{'], '{');
}

TEST(FindText, CallerErrors)
{
    // 0 is an error only when searching forward; backward it means the end, and there the first
    // bad value is -1.
    EXPECT_THROW(FindText("a", "a", true, 0, true), EAssertionFailed);
    try {
        FindText("a", "a", true, 0, true);
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Assertion failure")));
    }
    EXPECT_THROW(FindText("a", "a", true, -1, false), EAssertionFailed);
}

TEST(FindText, AgreesWithANaiveSearch)
{
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 3000; ++i) {
        auto randomText = [&](int len) {
            QByteArray s(len, 0);
            // Five characters are few enough that short texts often hold matches and near matches,
            // in both cases, with one high byte among them.
            for (char& c : s)
                c = "aAbB\xE4"[rng->bounded(5)];
            return s;
        };
        const QByteArray text = randomText(int(rng->bounded(30)));
        const QByteArray sub = randomText(int(rng->bounded(1, 4)));
        const bool cs = rng->bounded(2);
        // 1 to 31, while the text has at most 29 bytes, so some searches start past its end.
        const int start = int(rng->bounded(1, 32));
        // Folds a copy, so FindText still gets the text and sub with their case unchanged.
        auto fold = [&](QByteArray s) {
            if (!cs)
                for (char& c : s)
                    c = char(UpperCaseTable()[quint8(c)]);
            return s;
        };
        const QByteArray ft = fold(text), fs = fold(sub);
        int fwd = 0;
        // p counts from 1, so the last byte compared is p + size - 1 and mid needs p - 1.
        for (int p = start; p + sub.size() - 1 <= text.size(); ++p)
            if (ft.mid(p - 1, sub.size()) == fs) {
                fwd = p;
                break;
            }
        EXPECT_EQ(FindText(sub, text, cs, start, true), fwd);
        // A start too close to the end, or past it, moves back to the last place where sub fits.
        // With 5 bytes of text and a sub of 2, start 9 becomes 4, while start 3 stays 3.
        int first = (text.size() < start + sub.size()) ? int(text.size() - sub.size() + 1) : start;
        int back = 0;
        for (int p = first; p >= 1; --p)
            if (ft.mid(p - 1, sub.size()) == fs) {
                back = p;
                break;
            }
        // A sub longer than the text is left to the fixed table, which expects 0 for it.
        if (sub.size() <= text.size()) {
            EXPECT_EQ(FindText(sub, text, cs, start, false), back);
        }
    }
}

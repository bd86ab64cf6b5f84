/*
 * Builds and reads the byte strings of the wire. A field is a four-byte little-endian length
 * followed by its bytes; the Append, Prepend and Put calls write fields and raw values, and the
 * Take calls consume them from the front. A packed table is a nine-byte header followed by one
 * field per cell.
 */
#include "uqzStrings.h"

#include <QSysInfo>

#include <array>

static_assert(QSysInfo::ByteOrder == QSysInfo::LittleEndian, "raw doubles travel in memory order");

namespace {
struct UpperTable {
    std::array<quint8, 256> t{};
    UpperTable()
    {
        // An int counter, since a quint8 would wrap from 255 to 0 and never end the loop.
        for (int b = 0; b < 256; ++b)
            t[b] = quint8((b >= 0x61 && b <= 0x7A) ? b - 0x20 : b);
    }
};
const UpperTable upper;

qint32 ReadInt32(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

// Grows s for a piece of `count` bytes at `offset`: by growBy, or by what the piece needs.
void Reserve(QByteArray& s, qsizetype offset, int count, int growBy)
{
    if (offset + count <= s.size())
        return;
    // The string itself grows, not just its capacity: size 10, offset 8, count 6 and growBy 64
    // give size 74. Bytes after the caller's offset are filler until trimmed.
    const qsizetype need = offset + count - s.size();
    s.resize(s.size() + std::max<qsizetype>(need, growBy));
}
}

const quint8* UpperCaseTable()
{
    return upper.t.data();
}

void TSplice::AppendField(QByteArray& s, const QByteArray& value)
{
    AppendRaw<qint32>(s, qint32(value.size()));
    s.append(value);
}

void TSplice::AppendRaw(QByteArray& s, const void* buffer, int count)
{
    if (count > 0)
        s.append(static_cast<const char*>(buffer), count);
}

void TSplice::PrependField(QByteArray& s, const QByteArray& value)
{
    // Built in a second buffer so that the length lands before the value, and so that value may be
    // s itself.
    QByteArray head;
    head.reserve(4 + value.size() + s.size());
    AppendField(head, value);
    head.append(s);
    s = std::move(head);
}

void TSplice::PrependRaw(QByteArray& s, const void* buffer, int count)
{
    if (count > 0)
        s.prepend(static_cast<const char*>(buffer), count);
}

void TSplice::PutRaw(QByteArray& s, const void* buffer, int count, int& offset, int growBy)
{
    if (count <= 0)
        return;
    if (offset < 0)
        AssertionFailure(QStringLiteral("PutRaw with a negative Offset"));
    Reserve(s, offset, count, growBy);
    // data() detaches a shared string first, so other copies keep their bytes; buffer must not
    // point into s, which Reserve may have moved.
    std::memcpy(s.data() + offset, buffer, size_t(count));
    offset += count;
}

void TSplice::PutField(QByteArray& s, const QByteArray& value, int& offset, int growBy)
{
    const qint32 len = qToLittleEndian(qint32(value.size()));
    // The shared offset puts the bytes straight after the length: a 3-byte value at offset 10
    // leaves it at 17.
    PutRaw(s, &len, 4, offset, growBy);
    PutRaw(s, value.constData(), int(value.size()), offset, growBy);
}

void TSplice::TakeField(QByteArray& s, QByteArray& value)
{
    if (s.size() < 4)
        throw EMalformedData(QStringLiteral("A field was expected but only %1 bytes remain").arg(s.size()));
    const qint32 len = ReadInt32(s.constData());
    if (len < 0)
        throw EMalformedData(QStringLiteral("A field declares the negative length %1").arg(len));
    // A length past the end gives the bytes up to the end (and consumes them all).
    const qsizetype take = std::min<qsizetype>(len, s.size() - 4);
    value = s.mid(4, take);
    // Widened before adding 4, as a length near the int limit would overflow. With length 10 and 6
    // bytes after it, all 10 stored bytes go.
    s.remove(0, std::min<qsizetype>(qsizetype(len) + 4, s.size()));
}

void TSplice::TakeRaw(QByteArray& s, void* buffer, int count)
{
    if (count <= 0)
        return;
    if (s.size() < count)
        throw EMalformedData(QStringLiteral("%1 bytes were expected but only %2 remain").arg(count).arg(s.size()));
    std::memcpy(buffer, s.constData(), size_t(count));
    s.remove(0, count);
}

// Positions count from 1: position 4, length 10 of "abcde" gives "de". An empty source or a
// position or length below 1 leaves dest untouched, while a position past the end clears it.
void TSplice::CopyBytes(const QByteArray& s, int position, int length, QByteArray& dest)
{
    if (s.isEmpty() || position < 1 || length < 1)
        return;
    if (position > s.size()) {
        dest.clear();
        return;
    }
    const qsizetype available = s.size() - position + 1;
    dest = s.mid(position - 1, std::min<qsizetype>(length, available));
}

// Goes on last, in front of cells already appended row by row, the order in which Unpack reads
// them.
void TSplice::WriteHeader(QByteArray& s, qint32 rows, qint32 columns)
{
    char head[9];
    head[0] = 'P';
    qToLittleEndian(rows, head + 1);
    qToLittleEndian(columns, head + 5);
    s.prepend(head, 9);
}

void TSplice::Unpack(const QByteArray& packed, TStringMultiArray& table)
{
    table.clear();
    if (packed.isEmpty())
        return;
    if (packed.size() < 9 || packed.at(0) != 'P')
        throw ENotPacked();
    const qint32 rows = ReadInt32(packed.constData() + 1);
    const qint32 cols = ReadInt32(packed.constData() + 5);
    if (rows < 0 || cols < 0)
        throw ENotPacked();
    if (rows == 0)
        return;
    // Every cell holds at least its 4-byte length, so counts that the bytes cannot hold are
    // not genuine; rows without columns are capped so a lying header cannot exhaust memory.
    const qint64 cells = qint64(rows) * cols;
    // 40 body bytes allow at most 10 cells, so a 3 x 4 header fails here, before the table is
    // allocated.
    const qint64 body = packed.size() - 9;
    constexpr qint64 kMaxEmptyRows = 1 << 20;
    if (cells > body / 4 || (cols == 0 && rows > kMaxEmptyRows))
        throw ENotPacked();

    table.resize(rows);
    const char* data = packed.constData();
    const qsizetype end = packed.size();
    qsizetype at = 9;
    for (qint32 r = 0; r < rows; ++r) {
        TStringArray& row = table[r];
        row.resize(cols);
        for (qint32 c = 0; c < cols; ++c) {
            // Still needed after the count check, because cell contents use up bytes which that
            // check counted as lengths. So only the last cell may be cut short.
            if (end - at < 4) {
                table.clear();
                throw ENotPacked();
            }
            const qint32 len = ReadInt32(data + at);
            if (len < 0) {
                table.clear();
                throw ENotPacked();
            }
            at += 4;
            if (len > 0) {
                // A length that runs past the end gives the bytes up to the end.
                const qsizetype take = std::min<qsizetype>(len, end - at);
                row[c] = QByteArray(data + at, take);
                at += take;
                if (take < len)
                    at = end;
            }
        }
    }
}

int FindText(const QByteArray& subText, const QByteArray& text, bool caseSensitive, int start, bool forward)
{
    const qsizetype n = text.size();
    const qsizetype m = subText.size();
    const auto* t = reinterpret_cast<const quint8*>(text.constData());
    const auto* p = reinterpret_cast<const quint8*>(subText.constData());
    const quint8* up = upper.t.data();

    if (forward) {
        if (start < 1)
            AssertionFailure(QStringLiteral("FindText forward from a Start below 1"));
        if (m < 1 || m > n)
            return 0;
        qsizetype shift[256];
        for (auto& s : shift)
            s = m;
        if (caseSensitive) {
            // The last pattern byte is left out, or its shift could be 0 and the loop would stand
            // still. For "tag", t shifts 2, a 1 and other bytes 3; in "a tag" the window ends at
            // index 2, then 4, and the result is 3.
            for (qsizetype i = 0; i + 1 < m; ++i)
                shift[p[i]] = m - 1 - i;
            // pos is the 0-based index of the window's last byte.
            for (qsizetype pos = qsizetype(start) - 1 + m - 1; pos < n; pos += shift[t[pos]]) {
                qsizetype k = 0;
                while (k < m && t[pos - k] == p[m - 1 - k])
                    ++k;
                if (k == m)
                    return int(pos - m + 2);
            }
        } else {
            // Pattern and text bytes are both folded before indexing; otherwise a byte in the
            // other case would pick the full shift and jump over a match.
            for (qsizetype i = 0; i + 1 < m; ++i)
                shift[up[p[i]]] = m - 1 - i;
            for (qsizetype pos = qsizetype(start) - 1 + m - 1; pos < n; pos += shift[up[t[pos]]]) {
                qsizetype k = 0;
                while (k < m && up[t[pos - k]] == up[p[m - 1 - k]])
                    ++k;
                if (k == m)
                    return int(pos - m + 2);
            }
        }
        return 0;
    }

    if (start < 0)
        AssertionFailure(QStringLiteral("FindText backward from a negative Start"));
    if (m < 1 || m > n)
        return 0;
    // A match has to fit, so a Start too near the end falls back to the last window: 10 bytes, a
    // 3-byte pattern and Start 9 begin at 8.
    qsizetype candidate = start;
    if (start == 0 || n < qsizetype(start) + m)
        candidate = n - m + 1;
    for (qsizetype c = candidate; c >= 1; --c) {
        const quint8* w = t + c - 1;
        qsizetype k = 0;
        if (caseSensitive)
            while (k < m && w[k] == p[k])
                ++k;
        else
            while (k < m && up[w[k]] == up[p[k]])
                ++k;
        if (k == m)
            return int(c);
    }
    return 0;
}

/*
 * Inflates one zlib stream held whole in memory, and deflates for callers that need the other
 * direction. Decompress tops up input and output space as needed before each inflate call and
 * leaves its loop normally only at the end of the stream, so truncated, damaged, oversized or
 * trailing data surfaces as EDecompressionError. The z_stream belongs to a single call, so calls
 * share no state.
 */
#include "uqzCompression.h"

#include <zlib.h>

#include <algorithm>

namespace {
QString ZlibText(int code, const z_stream& zs)
{
    QString text = QStringLiteral("Decompression error: ");
    if (zs.msg)
        text += QString::fromLatin1(zs.msg);
    else
        text += QString::number(code);
    return text;
}

struct TInflateGuard {
    z_stream& zs;
    ~TInflateGuard() { inflateEnd(&zs); }
};
}

QByteArray TCompression::Decompress(const QByteArray& compressed, qsizetype limit) const
{
    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK)
        throw EDecompressionError(ZlibText(rc, zs));
    // Set up only after inflateInit succeeded, since inflateEnd needs an initialised stream; from
    // here it also covers the throws below.
    TInflateGuard guard{zs};

    // uInt counts: feed the input in slices so any QByteArray size works.
    const auto* in = reinterpret_cast<const Bytef*>(compressed.constData());
    qsizetype inLeft = compressed.size();
    QByteArray out;
    qsizetype produced = 0;
    // A 1000-byte body starts with 4096 bytes of output (4000 raised to the minimum); the buffer
    // then grows to 12288 and 28672 as the step doubles, up to 64 MiB a step.
    qsizetype chunk = std::clamp<qsizetype>(compressed.size() * 4, 4096, 1 << 20);
    for (;;) {
        if (zs.avail_in == 0 && inLeft > 0) {
            const uInt take = uInt(std::min<qsizetype>(inLeft, 1 << 30));
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = take;
            in += take;
            inLeft -= take;
        }
        if (produced == out.size()) {
            if (produced >= limit)
                throw EDecompressionError(QStringLiteral("Decompression error: reply larger than %1 bytes")
                                              .arg(limit));
            out.resize(std::min(limit, produced + chunk));
            chunk = std::min<qsizetype>(chunk * 2, 64 << 20);
        }
        // Set anew in each round because resize may have moved the buffer.
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        const qsizetype room = out.size() - produced;
        zs.avail_out = uInt(std::min<qsizetype>(room, 1 << 30));
        const uInt before = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        produced += qsizetype(before - zs.avail_out);
        if (rc == Z_STREAM_END) {
            // The body is the stream alone; anything behind its checksum was not sent as such.
            if (zs.avail_in > 0 || inLeft > 0)
                throw EDecompressionError(QStringLiteral("Decompression error: data after the end of the stream"));
            break;
        }
        // With no input left and output room to spare, the end can no longer be reached; empty
        // input fails here too. If the output was full instead, the next round enlarges it and
        // tries again.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0 && zs.avail_out > 0)
            throw EDecompressionError(QStringLiteral("Decompression error: truncated stream"));
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw EDecompressionError(ZlibText(rc, zs));
        if (rc == Z_OK && zs.avail_in == 0 && inLeft == 0 && zs.avail_out > 0)
            throw EDecompressionError(QStringLiteral("Decompression error: truncated stream"));
    }
    out.resize(produced);
    return out;
}

QByteArray TCompression::Compress(const QByteArray& data, int level)
{
    // compressBound gives the worst case, so one call suffices; size goes in as the capacity and
    // comes back as the length written.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level);
    if (rc != Z_OK)
        throw EDecompressionError(QStringLiteral("Compression error: %1").arg(rc));
    out.resize(qsizetype(size));
    return out;
}

#pragma once
// Inflation of reply bodies. The gateway deflates every reply body with zlib (RFC 1950).

#include "uqzGlobals.h"

#include <QByteArray>

// A body that is not a whole, valid zlib stream, or that inflates beyond the limit.
class EDecompressionError : public Exception {
public:
    using Exception::Exception;
};

class TCompression {
public:
    // No reply of the gateway comes near this; a larger one is refused rather than held.
    static constexpr qsizetype MaxInflatedSize = qsizetype(256) * 1024 * 1024;

    // Inflates the whole stream, which must fill Compressed to its last byte; the output grows
    // as inflate produces it (nothing in the stream is trusted to tell its size).
    QByteArray Decompress(const QByteArray& compressed, qsizetype limit = MaxInflatedSize) const;

    // The deflated form, for tests and tools that speak the gateway's side.
    static QByteArray Compress(const QByteArray& data, int level = 6);
};

#pragma once
// Reading back a page as Qt's PDF printer writes it: the page's size, the document's title and
// every picture drawn on the page, decoded, with the rectangle it covers. Enough of PDF for
// that output (objects with Flate streams, a content stream of q, Q, cm and Do), no more.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstring>
#include <map>
#include <vector>
#include <zlib.h>

struct TPdfPicture {
    QImage Image;   // decoded, in its own pixels
    QRectF Place;   // in points, from the page's top left corner
};

struct TPdfPage {
    QSizeF Media;   // in points
    QString Title;
    std::vector<TPdfPicture> Pictures;
};

namespace PdfReading {

// A Flate stream, inflated; bytes after the stream's end (the line end before "endstream") are
// no part of it.
inline QByteArray Inflate(const QByteArray& data)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

struct TStream {
    QByteArray Dictionary;
    QByteArray Data;   // inflated when the dictionary says Flate
};

// Every object with a stream, by number.
inline std::map<int, TStream> Streams(const QByteArray& pdf)
{
    std::map<int, TStream> streams;
    static const QRegularExpression head(QStringLiteral("(\\d+) 0 obj\\b"));
    qsizetype at = 0;
    while (true) {
        const qsizetype keyword = pdf.indexOf("stream", at);
        if (keyword < 0)
            break;
        qsizetype start = keyword + 6;
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else
            start += 1;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        const qsizetype object = pdf.lastIndexOf(" 0 obj", keyword);
        qsizetype digits = object;
        while (digits > 0 && pdf[digits - 1] >= '0' && pdf[digits - 1] <= '9')
            --digits;
        TStream s;
        s.Dictionary = pdf.mid(object, keyword - object);
        s.Data = pdf.mid(start, end - start);
        if (s.Dictionary.contains("/FlateDecode"))
            s.Data = Inflate(s.Data);
        streams[pdf.mid(digits, object - digits).toInt()] = s;
        at = end + 9;
    }
    return streams;
}

inline int DictionaryInt(const QByteArray& dictionary, const char* key)
{
    const QRegularExpression re(QStringLiteral("/%1 (\\d+)").arg(QLatin1String(key)));
    const auto m = re.match(QString::fromLatin1(dictionary));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A literal string from its opening parenthesis, with its escapes undone; UTF-16 with its mark
// becomes text.
inline QString LiteralString(const QByteArray& pdf, qsizetype open)
{
    QByteArray bytes;
    int depth = 0;
    for (qsizetype i = open; i < pdf.size(); ++i) {
        const char c = pdf[i];
        if (c == '\\' && i + 1 < pdf.size()) {
            const char e = pdf[++i];
            if (e >= '0' && e <= '7') {
                int v = 0, n = 0;
                while (n < 3 && i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '7')
                    v = v * 8 + (pdf[i++] - '0'), ++n;
                --i;
                bytes.append(char(v));
            } else {
                const char* from = "nrtbf";
                const char* to = "\n\r\t\b\f";
                const char* k = std::strchr(from, e);
                bytes.append(k ? to[k - from] : e);
            }
            continue;
        }
        if (c == '(' && depth++ == 0)
            continue;
        if (c == ')' && --depth == 0)
            break;
        bytes.append(c);
    }
    if (bytes.startsWith("\xfe\xff")) {
        QString text;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text.append(QChar(ushort((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
        return text;
    }
    return QString::fromLatin1(bytes);
}

inline QImage DecodeImage(const TStream& s)
{
    const int w = DictionaryInt(s.Dictionary, "Width");
    const int h = DictionaryInt(s.Dictionary, "Height");
    if (w <= 0 || h <= 0 || DictionaryInt(s.Dictionary, "BitsPerComponent") != 8)
        return {};
    const bool gray = s.Dictionary.contains("/DeviceGray");
    const int components = gray ? 1 : 3;
    if (s.Data.size() < qsizetype(w) * h * components)
        return {};
    const QImage view(reinterpret_cast<const uchar*>(s.Data.constData()), w, h, w * components,
                      gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    return view.convertToFormat(QImage::Format_RGB32);
}

}   // namespace PdfReading

// The first page of a PDF written by Qt's printer.
inline TPdfPage ReadPdfPage(const QByteArray& pdf)
{
    using namespace PdfReading;
    TPdfPage page;
    const auto streams = Streams(pdf);

    static const QRegularExpression media(QStringLiteral("/MediaBox \\[([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)\\]"));
    const auto box = media.match(QString::fromLatin1(pdf));
    if (box.hasMatch())
        page.Media = QSizeF(box.captured(3).toDouble() - box.captured(1).toDouble(),
                            box.captured(4).toDouble() - box.captured(2).toDouble());
    if (const qsizetype title = pdf.indexOf("/Title ("); title >= 0)
        page.Title = LiteralString(pdf, title + 7);

    // The pictures' names on the page, and its contents.
    std::map<QString, int> names;
    static const QRegularExpression named(QStringLiteral("/(Im\\d+) (\\d+) 0 R"));
    for (auto it = named.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const auto m = it.next();
        names[m.captured(1)] = m.captured(2).toInt();
    }
    const int contents = DictionaryInt(pdf.mid(pdf.indexOf("/Type /Page\n")), "Contents");
    const auto found = streams.find(contents);
    if (found == streams.end())
        return page;

    // The content stream: q and Q keep and restore the transform, cm adds to it, Do draws a
    // picture over the unit square.
    std::vector<QTransform> saved;
    QTransform ctm;
    std::vector<QString> operands;
    const QStringList tokens =
        QString::fromLatin1(found->second.Data).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& t : tokens) {
        const QChar c = t.at(0);
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')) {
            operands.push_back(t);
            continue;
        }
        if (t == QLatin1String("q")) {
            saved.push_back(ctm);
        } else if (t == QLatin1String("Q")) {
            if (!saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            }
        } else if (t == QLatin1String("cm") && operands.size() >= 6) {
            const auto n = [&](size_t k) { return operands[operands.size() - 6 + k].toDouble(); };
            ctm = QTransform(n(0), n(1), n(2), n(3), n(4), n(5)) * ctm;
        } else if (t == QLatin1String("Do") && !operands.empty()) {
            const auto image = names.find(operands.back().mid(1));
            if (image != names.end() && streams.count(image->second)) {
                const QRectF place = ctm.mapRect(QRectF(0, 0, 1, 1));
                page.Pictures.push_back({DecodeImage(streams.at(image->second)),
                                         QRectF(place.x(), page.Media.height() - place.bottom(), place.width(),
                                                place.height())});
            }
        }
        operands.clear();
    }
    return page;
}

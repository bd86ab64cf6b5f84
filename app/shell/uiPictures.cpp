/*
 * Paints the pictures with QPainter on transparent grounds. A server icon is painted afresh on
 * each call, while the logo is painted by a helper the first time a size and name are asked for
 * and then answered from a static list. The logo's shapes and type are fractions of the requested
 * size, so it scales with it.
 */
#include "uiPictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <vector>

QPixmap ServerIcon(QChar Letter, bool Online)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = Online ? QColor(0x2E, 0xA0, 0x4F) : QColor(0xD4, 0xD8, 0xDC);
    const QColor rim = Online ? QColor(0x1B, 0x6B, 0x33) : QColor(0x8A, 0x90, 0x96);
    QRadialGradient shine(QPointF(5.5, 5), 11);
    // The grey face gets a weaker highlight because it is already pale: its brightest channel is
    // 220, which 140 per cent would carry to 308, past 255, while 108 gives about 238.
    shine.setColorAt(0, face.lighter(Online ? 140 : 108));
    shine.setColorAt(1, face);
    p.setPen(QPen(rim, 1));
    p.setBrush(shine);
    // The pen is one pixel wide and centred on the outline, so a half-pixel inset makes the rim
    // cover 0 to 16 without being cut off at the edges.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Online ? QColor(Qt::white) : QColor(0x70, 0x76, 0x7C));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(Letter));
    return pixmap;
}

namespace {
QImage DrawProductLogo(const QSize& Size, const QString& Name)
{
    QImage image(Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = Size.width(), h = Size.height();

    // A kestrel's wing over the name: two arcs sweeping up to the right.
    const QColor navy(0x24, 0x3B, 0x55), steel(0x83, 0xA2, 0xC1);
    QPainterPath wing;
    wing.moveTo(w * 0.16, h * 0.50);
    wing.cubicTo(w * 0.34, h * 0.14, w * 0.62, h * 0.06, w * 0.86, h * 0.12);
    wing.cubicTo(w * 0.62, h * 0.18, w * 0.42, h * 0.30, w * 0.30, h * 0.50);
    wing.closeSubpath();
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(0, navy);
    fill.setColorAt(1, steel);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(wing);
    QPainterPath feather;
    feather.moveTo(w * 0.30, h * 0.52);
    feather.cubicTo(w * 0.44, h * 0.34, w * 0.60, h * 0.28, w * 0.76, h * 0.30);
    feather.cubicTo(w * 0.60, h * 0.36, w * 0.48, h * 0.44, w * 0.40, h * 0.54);
    feather.closeSubpath();
    p.setBrush(steel);
    p.drawPath(feather);

    QFont font(QStringLiteral("Arial"));
    // For a logo 136 high the name is int(46.24) = 46 pixels and the small line int(12.24) = 12.
    // The name's box starts at 68, the small line's at about 117.
    font.setPixelSize(int(h * 0.34));
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 104);
    p.setFont(font);
    p.setPen(navy);
    p.drawText(QRectF(0, h * 0.50, w, h * 0.40), Qt::AlignHCenter | Qt::AlignTop, Name);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(int(h * 0.09));
    p.setFont(small);
    p.setPen(steel.darker(120));
    p.drawText(QRectF(0, h * 0.86, w, h * 0.14), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("football odds research"));
    return image;
}
}  // namespace

QPixmap ProductLogo(const QSize& Size, const QString& Name)
{
    // Drawn once: the entry and member areas both show it, and the name in large type is the
    // slowest thing either draws while the program starts. Kept as an image, which needs no
    // application to go away at the end.
    struct TLogo {
        QSize size;
        QString name;
        QImage image;
    };
    // Entries stay until the program ends, one for each distinct pair of size and name. There is
    // no lock, so calls must come from one thread.
    static std::vector<TLogo> drawn;
    for (const TLogo& logo : drawn)
        if (logo.size == Size && logo.name == Name)
            return QPixmap::fromImage(logo.image);
    drawn.push_back({Size, Name, DrawProductLogo(Size, Name)});
    return QPixmap::fromImage(drawn.back().image);
}

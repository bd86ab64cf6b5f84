#pragma once
// Reading a picture of the screen as the member sees it: where a widget lies in its window's
// picture, the dark pixels of text and pen strokes in a part of it, and the colour painted at
// a point.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

// The widget's picture as painted now, kept as an artefact in the build's screenshots folder
// under FileName, and given for the checks of what it shows.
inline QImage KeepShot(QWidget* w, const QString& fileName)
{
    const QString folder = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QImage picture = w->grab().toImage();
    EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + fileName)) << fileName.toStdString();
    return picture;
}

// Where a widget lies in the picture of Window (an ancestor of it, or the widget itself).
inline QRect PlaceIn(const QWidget* window, const QWidget* w)
{
    return QRect(w == window ? QPoint() : w->mapTo(window, QPoint()), w->size());
}

// Pixels darker than cells, grid lines and selections: text and pen strokes.
inline int InkIn(const QImage& picture, const QRect& part)
{
    const QRect r = part & picture.rect();
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += qGray(picture.pixel(x, y)) < 110;
    return ink;
}
inline int InkIn(const QImage& picture)
{
    return InkIn(picture, picture.rect());
}

// Pixels of a part near Colour.
inline int PixelsNear(const QImage& picture, const QRect& part, const QColor& colour, int tolerance = 24)
{
    const QRect r = part & picture.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

// The colour the picture of Window shows at a point of W.
inline QColor ColourAt(const QImage& picture, const QWidget* window, const QWidget* w, QPoint at)
{
    return picture.pixelColor(PlaceIn(window, w).topLeft() + at);
}

// Colours the eye takes for one (JPEG and smoothing blur them a little).
inline bool Near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance;
}

#pragma once
// What the member sees of a widget: the colour its window paints at a point of the widget,
// after the paints that are due.

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

inline QColor PaintedAt(QWidget* widget, QPoint at)
{
    QCoreApplication::processEvents();
    QWidget* window = widget->window();
    return window->grab().toImage().pixelColor(widget->mapTo(window, at));
}

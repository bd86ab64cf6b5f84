#pragma once
// The application's pictures, drawn at run time: the server status icons and the product logo.

#include <QPixmap>
#include <QString>

// A 16 x 16 status light with the server's letter: green when online, grey when offline.
QPixmap ServerIcon(QChar Letter, bool Online);
// The product logo, Size pixels (the entry area's is 334 x 136), on a transparent ground.
QPixmap ProductLogo(const QSize& Size, const QString& Name);

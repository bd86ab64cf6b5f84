/*
 * Draws the window's frame in code and lays it on the panels that TMainForm builds. The
 * constructor recolours the panels, adds two grips and calls PaintSkin, which renders a small
 * pixmap per frame piece through Picture and the shared helpers. State buttons join the hover
 * watchdog later, in FormCreate. Limits and cursors follow MiniMode(), so they have to be applied
 * again after the mode changes, as TMainForm does.
 */
#include "uZVKForm.h"

#include "uFormTools.h"
#include "uqzStateButton.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The skin's shades, all drawn from the form's colour $937D67.
const QColor Base(0x67, 0x7D, 0x93);
const QColor Dark(0x3C, 0x4A, 0x59);
const QColor Light(0xB4, 0xC4, 0xD4);
const QColor BarTop(0x8A, 0x9F, 0xB5);
const QColor BarBottom(0x5E, 0x73, 0x89);
const QColor TabTop(0xD9, 0xE2, 0xEB);
const QColor TabBottom(0xB8, 0xC6, 0xD4);
const QColor StatusTop(0x74, 0x8A, 0xA1);
const QColor StatusBottom(0x55, 0x69, 0x7E);

QLinearGradient Vertical(int height, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Runs draw before returning, so callbacks may capture locals by reference. The Base fill leaves
// no pixel undefined where a callback paints less than the whole piece.
QPixmap Picture(int w, int h, const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(w, h);
    pm.fill(Base);
    QPainter p(&pm);
    draw(p);
    return pm;
}

// The window's outer edge on a piece at the left (-1) or right (1) end; none for 0.
void Edge(QPainter& p, int w, int h, int side)
{
    if (side == 0)
        return;
    // With w 10, side 1 puts the dark column at x 9 and the light one at 8; side -1 gives 0 and 1.
    p.fillRect(side < 0 ? 0 : w - 1, 0, 1, h, Dark);
    p.fillRect(side < 0 ? 1 : w - 2, 0, 1, h, Light);
}

// A vertical strip of the window's side: the edge outside, a shade along the content.
void Side(QPainter& p, int w, int h, bool left)
{
    p.fillRect(0, 0, w, h, Base);
    Edge(p, w, h, left ? -1 : 1);
    p.fillRect(left ? w - 1 : 0, 0, 1, h, Dark.lighter(120));
}

// The bar, 32 high.
void Bar(QPainter& p, int w, int side)
{
    p.fillRect(0, 0, w, 32, Vertical(32, BarTop, BarBottom));
    Edge(p, w, 32, side);
}

// The caption's tab over the bar: rounded ends at the left (-1) or right (1) piece.
void Tab(QPainter& p, int w, int end)
{
    Bar(p, w, 0);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A piece shows its own part of a longer tab, and the ends that must join lie outside it. For
    // w 10 the left piece draws from x 2 to 22, the middle from -12 to 22 and the right from -12
    // to 8, so rounded ends appear at 2 and 8 alone.
    const QRectF r(end < 0 ? 2 : (end > 0 ? -12 : -12), 5, end == 0 ? w + 24 : w + 10, 22);
    path.addRoundedRect(r, 7, 7);
    p.setPen(QPen(Dark, 1));
    p.setBrush(Vertical(32, TabTop, TabBottom));
    p.drawPath(path);
}

QPixmap CaptionGlyph(int kind, const QColor& face, const QColor& glyph)
{
    return Picture(24, 22, [&](QPainter& p) {
        // The bar behind the button, so that its rounded corners blend in.
        p.translate(0, -7);
        p.fillRect(0, 0, 24, 32, Vertical(32, BarTop, BarBottom));
        p.translate(0, 7);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Dark, 1));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 21), 4, 4);
        p.setPen(QPen(glyph, 2, Qt::SolidLine, Qt::SquareCap));
        p.setBrush(Qt::NoBrush);
        switch (kind) {
        case 0:   // minimise
            p.drawLine(QPointF(7, 15), QPointF(17, 15));
            break;
        case 1:   // maximise
            p.drawRect(QRectF(7, 6, 10, 9));
            break;
        default:   // close
            p.drawLine(QPointF(8, 6), QPointF(16, 15));
            p.drawLine(QPointF(16, 6), QPointF(8, 15));
            break;
        }
    });
}

}

TZVKForm::TZVKForm(QWidget* parent) : TMainForm(parent)
{
    // Colour values keep blue in the high byte: 0x937D67 is red 0x67, green 0x7D, blue 0x93, the
    // same shade as Base.
    SetControlColour(this, 0x937D67);
    for (TBufferPanel* panel : {pnlTop, pnlBar, pnlLeft, pnlRight, pnlStatus, pnlBottom})
        panel->SetColor(0x937D67);
    QPalette pal = lblCaption->palette();
    pal.setColor(QPalette::WindowText, ToQColor(0x303030));
    lblCaption->setPalette(pal);
    QFont font = lblCaption->font();
    font.setBold(true);
    lblCaption->setFont(font);
    // PaintSkin draws the status pieces 33 high to match; change both together.
    pnlStatus->resize(pnlStatus->width(), 33);
    setMinimumSize(DesignMin);

    // Not aligned, so PlaceHandle has to position it, and again whenever the panel is resized.
    imgHandle = new TSkinImage(pnlStatus, alNone, 11, TSkinImage::dmCorner);
    imgHandle->resize(11, 15);
    BindStatusPicture(imgHandle);
    pnlStatus->installEventFilter(this);
    imgBelowHandle = new TSkinImage(pnlBottom, alRight, 10, TSkinImage::dmCorner);
    imgBelowHandle->resize(10, 4);
    BindPicture(imgBelowHandle, true, dcNone);

    SetCaptionButtonPlace(7, 3, 20);
    const QColor faces[3] = {QColor(0x7E, 0x93, 0xA9), QColor(0x4F, 0x62, 0x76), QColor(0x9D, 0xB1, 0xC5)};
    // Counts along with the button order below: 0, 1 and 2 select the cases in CaptionGlyph.
    int kind = 0;
    for (TStateButton* b : {bnMinimize, bnMaximize, bnClose}) {
        b->DisplayDefault().SetImage(CaptionGlyph(kind, faces[0], QColor(0xF4, 0xF7, 0xFA)));
        b->DisplayDown().SetImage(CaptionGlyph(kind, faces[1], QColor(0xE0, 0xE6, 0xEC)));
        b->DisplayHover().SetImage(CaptionGlyph(kind, faces[2], Qt::white));
        b->DisplayDown().SetActive(true);
        b->DisplayHover().SetActive(true);
        ++kind;
    }

    // Needs both grips to exist, as it sets their pictures too. The cursors are set again because
    // the base constructor's virtual call could not reach this class's override.
    PaintSkin();
    PlaceHandle();
    UpdateCursors();
}

// Sets created_ first, so that event does not run the step again; an override has to call this
// version for that. Buttons at any depth below the form join, but not those made afterwards.
// Without FormTools none join.
void TZVKForm::FormCreate()
{
    created_ = true;
    if (FormTools)
        for (TStateButton* b : findChildren<TStateButton*>())
            b->SetHoverNet(FormTools->HoverNet);
}

bool TZVKForm::event(QEvent* event)
{
    // Before the first show: the derived constructors are done by then.
    if (event->type() == QEvent::Polish && !created_)
        FormCreate();
    return TMainForm::event(event);
}

void TZVKForm::PaintSkin()
{
    const int sh = 33;
    auto top = [](QPainter& p, int w, int side) {
        p.fillRect(0, 0, w, 3, BarTop);
        p.fillRect(0, 1, w, 1, Light);
        Edge(p, w, 3, side);
        // After Edge, so that the dark outline also covers the light column at the corners.
        p.fillRect(0, 0, w, 1, Dark);
    };
    imgTopLeft->SetPicture(Picture(10, 3, [&](QPainter& p) { top(p, 10, -1); }));
    imgTop->SetPicture(Picture(10, 3, [&](QPainter& p) { top(p, 10, 0); }));
    imgTopRight->SetPicture(Picture(10, 3, [&](QPainter& p) { top(p, 10, 1); }));
    imgBarLeft->SetPicture(Picture(10, 32, [](QPainter& p) { Bar(p, 10, -1); }));
    imgLeftRepeat->SetPicture(Picture(10, 32, [](QPainter& p) { Bar(p, 10, 0); }));
    imgCaptionLeft->SetPicture(Picture(10, 32, [](QPainter& p) { Tab(p, 10, -1); }));
    imgCaptionRepeat->SetPicture(Picture(10, 32, [](QPainter& p) { Tab(p, 10, 0); }));
    imgCaptionRight->SetPicture(Picture(10, 32, [](QPainter& p) { Tab(p, 10, 1); }));
    imgRightRepeat->SetPicture(Picture(10, 32, [](QPainter& p) { Bar(p, 10, 0); }));
    imgBarRight->SetPicture(Picture(10, 32, [](QPainter& p) { Bar(p, 10, 1); }));
    imgLeft->SetPicture(Picture(10, 10, [](QPainter& p) { Side(p, 10, 10, true); }));
    imgRight->SetPicture(Picture(10, 10, [](QPainter& p) { Side(p, 10, 10, false); }));
    auto status = [sh](QPainter& p, int w, int side) {
        p.fillRect(0, 0, w, sh, Vertical(sh, StatusTop, StatusBottom));
        p.fillRect(0, 0, w, 1, Dark.lighter(120));
        Edge(p, w, sh, side);
    };
    imgStatusLeft->SetPicture(Picture(10, sh, [&](QPainter& p) { status(p, 10, -1); }));
    imgStatus->SetPicture(Picture(10, sh, [&](QPainter& p) { status(p, 10, 0); }));
    imgStatusRight->SetPicture(Picture(10, sh, [&](QPainter& p) { status(p, 10, 1); }));
    auto bottom = [](QPainter& p, int w, int side) {
        p.fillRect(0, 0, w, 4, StatusBottom);
        Edge(p, w, 4, side);
        p.fillRect(0, 3, w, 1, Dark);
    };
    imgBottomLeft->SetPicture(Picture(10, 4, [&](QPainter& p) { bottom(p, 10, -1); }));
    imgBottom->SetPicture(Picture(10, 4, [&](QPainter& p) { bottom(p, 10, 0); }));
    imgBottomRight->SetPicture(Picture(10, 4, [&](QPainter& p) { bottom(p, 10, 1); }));
    imgBelowHandle->SetPicture(Picture(10, 4, [&](QPainter& p) { bottom(p, 10, 0); }));
    imgHandle->SetPicture(Picture(11, 15, [sh](QPainter& p) {
        // The grip stands in the lowest 15 of the panel's 33 rows. Moving the painter up by 18
        // makes its first row show the gradient's row 18, so it blends with the strip.
        p.translate(0, -(sh - 15));
        p.fillRect(0, 0, 11, sh, Vertical(sh, StatusTop, StatusBottom));
        p.translate(0, sh - 15);
        Edge(p, 11, 15, 1);   // the window's right edge runs on under the grip
        // The grip's dots, in a falling diagonal.
        for (int row = 0; row < 3; ++row)
            for (int col = 2 - row; col < 3; ++col) {
                // Row 0 has a dot in column 2, row 1 in columns 1 and 2, row 2 in all three. The
                // light square goes first, one pixel down and right, so that the dark one leaves
                // it as a rim.
                const int x = col * 3, y = 3 + row * 3;
                p.fillRect(x + 1, y + 1, 2, 2, Light);
                p.fillRect(x, y, 2, 2, Dark);
            }
    }));
}

void TZVKForm::PlaceHandle()
{
    imgHandle->move(pnlStatus->width() - imgHandle->width(), pnlStatus->height() - imgHandle->height());
}

bool TZVKForm::eventFilter(QObject* watched, QEvent* event)
{
    // The resize still goes on to TMainForm's filter, which also handles drags over this panel.
    if (watched == pnlStatus && event->type() == QEvent::Resize)
        PlaceHandle();
    return TMainForm::eventFilter(watched, event);
}

void TZVKForm::BringControlsToFront()
{
    imgHandle->raise();
}

// In mini mode maximum and minimum are equal, which fixes the window at 300 by 43. QWIDGETSIZE_MAX
// is Qt's value for no limit.
void TZVKForm::ApplyMaxConstraints()
{
    setMaximumSize(MiniMode() ? MiniSize : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TZVKForm::ApplyMinConstraints()
{
    setMinimumSize(MiniMode() ? MiniSize : NormalMin);
}

void TZVKForm::UpdateCursors()
{
    TMainForm::UpdateCursors();
    for (QWidget* w : {static_cast<QWidget*>(imgHandle), static_cast<QWidget*>(imgBelowHandle)}) {
        if (MiniMode())
            w->unsetCursor();
        else
            w->setCursor(Qt::SizeFDiagCursor);
    }
}

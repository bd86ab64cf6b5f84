/*
 * Builds the bar above the grid and formats its two texts. Construction puts the buttons at both
 * edges, then a left cell for the page range and a client cell for the sort order between them.
 * Each button carries a GridEvent id as its tag, which tells the clicks apart. ShareWidth later
 * divides what the buttons leave between the two cells.
 */
#include "uiGridHeader.h"

#include <QLabel>

namespace {
constexpr TColour Grey = 0x606060;

// A points value above 0 also sets that font size and turns the text grey; 0 keeps the font and
// colour NewButton gave.
TStateButton* PagerButton(TGridFrame* frame, int width, TAlign align, const QString& caption, int tag,
                          const QString& help, bool bold = true, int points = 0)
{
    auto* b = NewButton(frame, width, align, caption, bold, tag, help, GridColours::Silver, 0xADADAD, 0xD3D3D3);
    if (points > 0) {
        QFont f = b->Label()->font();
        f.setPointSize(points);
        b->Label()->setFont(f);
        QPalette pal = b->Label()->palette();
        pal.setColor(QPalette::WindowText, ToQColor(Grey));
        b->Label()->setPalette(pal);
    }
    return b;
}
}

TfmeGridHeader::TfmeGridHeader(QWidget* parent) : TGridFrame(parent)
{
    resize(633, height());
    SetControlColour(this, GridColours::Bar);
    bnPrint = PagerButton(this, 60, alLeft, QStringLiteral("Print"), GridEvent::Print, QStringLiteral("Grid Print"), false);
    bnRefresh = PagerButton(this, 60, alLeft, QStringLiteral("Refresh"), GridEvent::Refresh,
                            QStringLiteral("Grid Refresh"), false);
    // Right-aligned buttons stack inwards, so the rightmost comes first.
    bnLast = PagerButton(this, 20, alRight, QStringLiteral(" l"), GridEvent::Last, QStringLiteral("Grid Last"), true, 6);
    bnNext = PagerButton(this, 20, alRight, QStringLiteral(" >>"), GridEvent::Next, QStringLiteral("Grid Next"));
    bnLineDown = PagerButton(this, 20, alRight, QStringLiteral(" >"), GridEvent::LineDown, QStringLiteral("Grid Line Down"));
    bnLineUp = PagerButton(this, 20, alRight, QStringLiteral("<"), GridEvent::LineUp, QStringLiteral("Grid Line Up"));
    bnPrior = PagerButton(this, 20, alRight, QStringLiteral("<<"), GridEvent::Prior, QStringLiteral("Grid Prior"));
    bnFirst = PagerButton(this, 20, alRight, QStringLiteral("l"), GridEvent::First, QStringLiteral("Grid First"), true, 6);
    pnlShowing = NewCell(this, this, 150, alLeft, true, 0, QStringLiteral("Grid Showing"), mkHelp);
    pnlSort = NewCell(this, this, 150, alClient, true, 0, QStringLiteral("Grid Sort Order"), mkHelp);
    for (TGridCell* c : {pnlShowing, pnlSort}) {
        SetColourRole(c, crSecondary);
        c->SetColor(GridColours::Bar);
    }
    pnlSort->SetBorderSides(sdBottom);
    for (TStateButton* b : {bnPrint, bnRefresh, bnFirst, bnPrior, bnNext, bnLast})
        WatchButton(b, false);
    // The two line buttons are set to repeat and go through WatchClickButton, unlike the paging
    // buttons above.
    for (TStateButton* b : {bnLineUp, bnLineDown}) {
        b->SetRepeatInitial(200);
        b->SetRepeatDelay(50);
        WatchClickButton(b);
    }
}

void TfmeGridHeader::SetShowing(const QString& text)
{
    pnlShowing->Label()->setText(text);
}

void TfmeGridHeader::SetSort(const QString& text)
{
    pnlSort->Label()->setText(text);
}

QString TfmeGridHeader::ShowingText(int first, int rowsInPage, int total)
{
    if (rowsInPage <= 0)
        return QStringLiteral("No records");
    // With first 21, 20 rows and a total of 95 this gives "Showing 21 - 40 of 95".
    return QStringLiteral("Showing %1 - %2 of %3").arg(first).arg(first + rowsInPage - 1).arg(total);
}

void TfmeGridHeader::ShareWidth()
{
    int buttons = 0;
    for (TStateButton* b : {bnPrint, bnRefresh, bnFirst, bnPrior, bnLineUp, bnLineDown, bnNext, bnLast})
        buttons += b->width();
    // At a width of 633 the buttons take 240, so the range cell gets 393 / 2 = 196 and the client
    // cell the rest after Realign. The lower limit of 0 keeps a bar narrower than its buttons from
    // giving a negative width.
    pnlShowing->resize(qMax(0, width() - buttons) / 2, pnlShowing->height());
    Realign(this);
}

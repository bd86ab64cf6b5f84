/*
 * Shows one saved search as an underlined name over a line of dots, with two small labels acting
 * as buttons. The row filters its controls' mouse events: presses are swallowed, and the release
 * either fires an event id or selects the item. Setting the name lays the row out again, because
 * the name's width follows its text. The name's colour lives in the label's palette, which is also
 * where it is read back.
 */
#include "uiFavouriteRow.h"

#include "uqzOLEControl.h"
#include "uqzBase.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int ButtonWidth = 14;

// A label has no click signal, so the caller must install the event filter on the result. The hint
// doubles as the help keyword: rewording the tooltip also changes the help lookup.
QLabel* MakeButton(QWidget* parent, const char* caption, const char* hint)
{
    auto* label = new TLabel(QLatin1String(caption), parent);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    f.setUnderline(true);
    label->setFont(f);
    label->setToolTip(QLatin1String(hint));
    label->setCursor(Qt::PointingHandCursor);
    SetHelpKeyword(label, QLatin1String(hint));
    return label;
}
}  // namespace

TfmeFavouriteRow::TfmeFavouriteRow(QWidget* parent) : TVirtualFrame(parent)
{
    setObjectName(QStringLiteral("fmeFavouriteRow"));
    resize(RowWidth, RowHeight);
    SetControlColour(this, 0xFFFFFF);
    setAutoFillBackground(true);

    pnlFavourite = new TFlatPanel(this);
    pnlFavourite->SetBorderOuter(fsNone);
    pnlFavourite->SetColor(0xFFFFFF);
    SetHelpKeyword(pnlFavourite, QStringLiteral("Favourite"));
    lblDots = new TLabel(pnlFavourite);
    lblDots->setText(QString(80, QLatin1Char('.')));
    SetControlColour(lblDots, 0xFFFFFF);
    {
        QPalette pal = lblDots->palette();
        pal.setColor(QPalette::WindowText, Qt::gray);
        lblDots->setPalette(pal);
    }
    SetHelpKeyword(lblDots, QStringLiteral("Favourite"));
    // Created after lblDots and so stacked above it. Its opaque background hides the dots under
    // the name, leaving them visible to the right.
    lblFavourite = new TLabel(pnlFavourite);
    // A favourite's name is the member's own text: shown as typed, never as markup.
    lblFavourite->setAutoFillBackground(true);
    QFont f = lblFavourite->font();
    f.setUnderline(true);
    lblFavourite->setFont(f);
    lblFavourite->setCursor(Qt::PointingHandCursor);
    SetHelpKeyword(lblFavourite, QStringLiteral("Favourite"));
    SetNameColour(NameColour);

    bnUpdate = MakeButton(this, "O", "Update Favourite");
    bnDelete = MakeButton(this, "X", "Delete Favourite");

    for (QWidget* w : {static_cast<QWidget*>(pnlFavourite), static_cast<QWidget*>(lblDots),
                       static_cast<QWidget*>(lblFavourite), static_cast<QWidget*>(bnUpdate),
                       static_cast<QWidget*>(bnDelete)}) {
        w->installEventFilter(this);
        // With this policy a right click reaches the widget as plain mouse events, which
        // eventFilter needs to see the release and fire Help.
        w->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    PlaceControls();
}

void TfmeFavouriteRow::SetName(const QString& Name)
{
    lblFavourite->setText(Name);
    PlaceControls();
}

void TfmeFavouriteRow::SetNameColour(TColour Colour)
{
    QPalette pal = lblFavourite->palette();
    pal.setColor(QPalette::WindowText, ToQColor(Colour));
    // The background must stay opaque white whatever the text colour, or the dots would show
    // through the name.
    pal.setColor(QPalette::Window, Qt::white);
    lblFavourite->setPalette(pal);
}

TColour TfmeFavouriteRow::NameColourShown() const
{
    return FromQColor(lblFavourite->palette().color(QPalette::WindowText));
}

void TfmeFavouriteRow::resizeEvent(QResizeEvent* event)
{
    TVirtualFrame::resizeEvent(event);
    PlaceControls();
}

// Works from right to left. At 196 pixels the X starts at 180 and the O at 164, the panel is 162
// wide, and a name gets at most 156. A shorter name takes its own width plus 2, and the clamps
// keep a very narrow row from giving negative widths.
void TfmeFavouriteRow::PlaceControls()
{
    const int w = width(), h = height();
    bnDelete->setGeometry(w - ButtonWidth - 2, 0, ButtonWidth, h);
    bnUpdate->setGeometry(bnDelete->x() - ButtonWidth - 2, 0, ButtonWidth, h);
    pnlFavourite->setGeometry(0, 0, std::max(0, bnUpdate->x() - 2), h);
    lblDots->setGeometry(4, 0, pnlFavourite->width() - 4, h);
    const int nameWidth = std::min(lblFavourite->sizeHint().width() + 2, std::max(0, pnlFavourite->width() - 6));
    lblFavourite->setGeometry(4, 0, nameWidth, h);
}

bool TfmeFavouriteRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;   // the release acts
    if (event->type() != QEvent::MouseButtonRelease)
        return TVirtualFrame::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
        // The row takes over the keyword of the control clicked before Help fires, since the event
        // itself names no control.
        SetHelpKeyword(this, HelpKeyword(watched));
        FireEvent(FavouriteRowEvent::Help);
    } else if (me->button() == Qt::LeftButton) {
        if (watched == bnUpdate)
            FireEvent(FavouriteRowEvent::Update);
        else if (watched == bnDelete)
            FireEvent(FavouriteRowEvent::Delete);
        else if (watched == lblFavourite || watched == lblDots) {
            // A left click on the name or dots fires no event id. It selects the item, and the
            // Favourites screen loads the search in response to the selection.
            FocusItem();
            SelectItem();
        }
    }
    return true;
}

/*
 * Builds the cells, pictures and buttons of the grid's frames and turns mouse actions on them into
 * event ids. A control carries its event tag and its mouse rules as Qt properties. TGridFrame
 * installs itself as event filter on watched controls, reads the rules when a mouse event arrives,
 * selects the row if asked and fires the tag; state buttons take the same path through their own
 * handlers. Selecting or firing may run code that destroys the frame, so a QPointer is checked
 * between such steps. TTeamArrows and the builder functions combine these parts for the row and
 * header frames.
 */
#include "uiGridCells.h"

#include "uFormTools.h"
#include "uqzPlainText.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Setter and getter must use the same key: a misspelt property name raises no error in Qt, it just
// reads as invalid.
const char* const TagProperty = "kestranoEventTag";
const char* const RulesProperty = "kestranoMouseRules";
}

void SetEventTag(QWidget* control, int tag)
{
    control->setProperty(TagProperty, tag);
}

int EventTag(const QWidget* control)
{
    return control->property(TagProperty).toInt();
}

// ---- pictures ----

TGridPicture::TGridPicture(QWidget* parent) : TImage(parent) {}

void TGridPicture::paintEvent(QPaintEvent*)
{
    const QPixmap& picture = Picture();
    if (picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The size in device-independent pixels: a 40 by 40 pixmap with ratio 2 counts as 20 by 20.
    QSize size = picture.size() / picture.devicePixelRatio();
    // Scaling happens only when a side is too long. A 20 by 10 picture in a 10 by 10 widget
    // becomes 10 by 5 and is drawn at y = 2.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.drawPixmap(target, picture);
}

// ---- cells ----

TGridCell::TGridCell(QWidget* parent, int width, TAlign align, bool withLabel, Qt::Alignment textAlign)
    : TBufferPanel(parent)
{
    SetBorderOuter(fsFlat);
    SetFlatColor(GridColours::Lines);
    SetFlatColorAdjustment(0);
    // Each cell draws just its right and bottom line, so neighbouring cells do not give a double
    // line.
    SetBorderSides(sdRight | sdBottom);
    SetColor(GridColours::Cell);
    resize(width, 19);
    SetAlign(this, align);
    if (withLabel) {
        label_ = new TLabel(this);
        // Mouse events must pass through to the cell, since the cell is what a frame watches, not
        // its label.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setAlignment(textAlign);
    }
    Arrange();
}

void TGridCell::AddRight(QWidget* picture)
{
    right_.append(picture);
    Arrange();
}

void TGridCell::resizeEvent(QResizeEvent* event)
{
    TBufferPanel::resizeEvent(event);
    Arrange();
}

void TGridCell::SetFollower(QWidget* leader, QWidget* follower)
{
    // Neither widget is added to right_, so the leader needs its own AddRight call, and the
    // follower takes no room of its own.
    followers_.append(std::make_pair(leader, follower));
    Arrange();
}

// Places pictures from the right end inward, the first added outermost. In a cell 100 wide with
// one picture of 9, the picture goes to x = 87, right ends at 85 and the label gets 5 to 85.
// Hidden pictures keep their place, so the text does not shift when an arrow goes.
void TGridCell::Arrange()
{
    int right = width() - 4;
    for (QWidget* w : right_) {
        right -= w->width();
        w->move(right, (height() - w->height()) / 2);
        right -= 2;
    }
    // Must follow the loop above, because a leader has its final position only then.
    for (const auto& [leader, follower] : followers_)
        follower->move(leader->pos());
    if (label_) {
        const int end = right_.isEmpty() ? width() - 5 : right;
        // qMax keeps the width from going negative in a narrow cell. One pixel less in height
        // leaves the bottom grid line uncovered.
        label_->setGeometry(5, 0, qMax(0, end - 5), height() - 1);
    }
}

// ---- drawn pictures ----

namespace GridPictures {
namespace {
QPixmap Blank(int w, int h)
{
    QPixmap pm(w, h);
    // A new QPixmap has undefined content, so it must be cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap Triangle(bool down, const QColor& colour)
{
    QPixmap pm = Blank(9, 9);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (down) {
        path.moveTo(0.5, 2);
        path.lineTo(8.5, 2);
        path.lineTo(4.5, 7.5);
    } else {
        path.moveTo(0.5, 7);
        path.lineTo(8.5, 7);
        path.lineTo(4.5, 1.5);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
    return pm;
}

// Direction above 0 points up, below 0 points down, and 0 gives a flat bar. As y grows downward,
// the up arrow has its tip at 3.5 and its shaft end at 15.5; the down arrow swaps the two.
QPixmap Movement(int direction, const QColor& colour)
{
    QPixmap pm = Blank(20, 19);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (direction == 0) {
        p.fillRect(QRectF(5, 8.5, 10, 2), colour);
        return pm;
    }
    QPainterPath path;
    const double tip = direction > 0 ? 3.5 : 15.5;
    const double base = direction > 0 ? 9.5 : 9.5;
    path.moveTo(10, tip);
    path.lineTo(15, base);
    path.lineTo(12, base);
    path.lineTo(12, direction > 0 ? 15.5 : 3.5);
    path.lineTo(8, direction > 0 ? 15.5 : 3.5);
    path.lineTo(8, base);
    path.lineTo(5, base);
    path.closeSubpath();
    p.fillPath(path, colour);
    return pm;
}

const QColor Good(0x2E, 0x9E, 0x44);
const QColor Bad(0xD0, 0x3A, 0x2F);
}   // namespace

// The pixmap is made on the first call rather than at program start, because QPixmap needs a
// running GUI application. Later calls return cheap copies that share the same data. The other
// pictures here work likewise.
QPixmap ArrowShow()
{
    static const QPixmap pm = Triangle(true, QColor(0x50, 0x50, 0x50));
    return pm;
}

QPixmap ArrowHide()
{
    static const QPixmap pm = Triangle(false, QColor(0x50, 0x50, 0x50));
    return pm;
}

// Shape and colour are independent: the arrow gives the direction, green or red says whether the
// move is good, so each direction exists in both colours.
QPixmap MoveUpGood()
{
    static const QPixmap pm = Movement(1, Good);
    return pm;
}

QPixmap MoveUpBad()
{
    static const QPixmap pm = Movement(1, Bad);
    return pm;
}

QPixmap MoveNo()
{
    static const QPixmap pm = Movement(0, QColor(0x90, 0x90, 0x90));
    return pm;
}

QPixmap MoveDownGood()
{
    static const QPixmap pm = Movement(-1, Good);
    return pm;
}

QPixmap MoveDownBad()
{
    static const QPixmap pm = Movement(-1, Bad);
    return pm;
}

QPixmap Closed()
{
    static const QPixmap pm = [] {
        QPixmap pm = Blank(14, 14);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Draws a green tick; round caps and joins keep the thick line smooth at its corner.
        p.setPen(QPen(Good, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(5.5, 10.5), QPointF(11.5, 3.5)}));
        return pm;
    }();
    return pm;
}

QPixmap Examine()
{
    // A small rising chart: the button opens the odds history of the row.
    static const QPixmap pm = [] {
        QPixmap pm = Blank(18, 17);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.drawLine(QPointF(3.5, 3), QPointF(3.5, 14.5));
        p.drawLine(QPointF(3.5, 14.5), QPointF(15, 14.5));
        p.setPen(QPen(QColor(0x1F, 0x5F, 0xB0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5, 12), QPointF(8, 8), QPointF(10.5, 10), QPointF(14.5, 4.5)}));
        return pm;
    }();
    return pm;
}
}   // namespace GridPictures

// ---- frame base ----

TGridFrame::TGridFrame(QWidget* parent, int height) : TVirtualFrame(parent)
{
    // Only the height is set here; the width stays what it was.
    resize(width(), height);
    SetColourRole(this, crWindow);
    // Children take their parent's background role; the cells and buttons colour the
    // window role, so the frame must use it too.
    setBackgroundRole(QPalette::Window);
    SetControlColour(this, GridColours::Cell);
}

// The property marks the control as watched, even with rules 0. A second call replaces the rules
// and does not make events arrive twice, as Qt keeps one entry per filter object.
void TGridFrame::Watch(QWidget* control, int rules)
{
    control->setProperty(RulesProperty, rules);
    control->installEventFilter(this);
}

// The tag is read when the button is released, so a tag changed later with SetEventTag takes
// effect without a new call.
void TGridFrame::WatchButton(TStateButton* button, bool select)
{
    button->OnMouseUp = [this, select](QObject* sender, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        auto* control = static_cast<QWidget*>(sender);
        // SelectItem can lead to the screen's callback, which may clear the grid and destroy this
        // frame. The pointer turns null then, and the tag is not fired.
        QPointer<TGridFrame> self(this);
        if (b == Qt::LeftButton) {
            if (select)
                SelectItem();
            if (self)
                FireEvent(EventTag(control));
        } else if (b == Qt::RightButton) {
            AskHelp(control);
        }
    };
}

// The left button is left to OnClick alone; firing from OnMouseUp as well would send the tag twice
// for one click.
void TGridFrame::WatchClickButton(TStateButton* button)
{
    button->OnClick = [this](QObject* sender) { FireEvent(EventTag(static_cast<QWidget*>(sender))); };
    button->OnMouseUp = [this](QObject* sender, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::RightButton)
            AskHelp(static_cast<QWidget*>(sender));
    };
}

void TGridFrame::AskHelp(QWidget* control)
{
    // Set before firing, so that the handler already finds the keyword on the frame.
    SetHelpKeyword(this, HelpKeyword(control));
    FireEvent(GridEvent::Help);
}

// Returning true stops the event before the control sees it. Press, double click, release and
// context menu are swallowed on a watched control even when no rule matches; other events go to
// the base class.
bool TGridFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control)
        return TVirtualFrame::eventFilter(watched, event);
    const QVariant rulesValue = control->property(RulesProperty);
    // Tests for a missing property, not for 0: a control watched with rules 0 still has its mouse
    // events swallowed.
    if (!rulesValue.isValid())
        return TVirtualFrame::eventFilter(watched, event);
    const int rules = rulesValue.toInt();
    QPointer<TGridFrame> self(this);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && (rules & mkSelect)) {
            // Focus comes first, and moving it can run other handlers, so the frame is checked
            // again before the row is selected.
            FocusItem();
            if (self)
                SelectItem();
        }
        return true;
    }
    // Qt sends press, release, double click, release. A cell with mkSelect | mkDouble (9) and tag
    // 44 selects on the press, then fires 44 and selects again on the double click. A control with
    // mkFireUp fires on both releases.
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return true;
        if (rules & mkDouble)
            FireEvent(EventTag(control));
        // The second press of a double click is a press too.
        if (self && (rules & mkSelect)) {
            FocusItem();
            if (self)
                SelectItem();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the control that was pressed, wherever the pointer is by then.
        // Moving off before letting go therefore cancels the click.
        if (!control->rect().contains(me->position().toPoint()))
            return true;
        if (me->button() == Qt::LeftButton) {
            // Checked before mkFireUp, so a control with both bits fires its tag once.
            if (rules & mkSelectFireUp) {
                SelectItem();
                if (self)
                    FireEvent(EventTag(control));
            } else if (rules & mkFireUp) {
                FireEvent(EventTag(control));
            }
        } else if (me->button() == Qt::RightButton && (rules & mkHelp)) {
            AskHelp(control);
        }
        return true;
    }
    case QEvent::ContextMenu:
        // Keeps a right click from opening a context menu as well; the right button asks for help
        // on release instead.
        return true;
    default:
        return TVirtualFrame::eventFilter(watched, event);
    }
}

void TGridFrame::resizeEvent(QResizeEvent* event)
{
    TVirtualFrame::resizeEvent(event);
    // Does nothing in this class; frames with free-width children override it to divide the new
    // width.
    ShareWidth();
}

// ---- team arrows and width shares ----

void TTeamArrows::Create(TGridFrame* frame, TGridCell* home, TGridCell* away, int rules)
{
    HomeUp = NewPicture(home, GridPictures::ArrowShow(), GridEvent::ShowHome, QStringLiteral("Show Home Team Details"));
    HomeDown = NewPicture(home, GridPictures::ArrowHide(), GridEvent::HideHome, QStringLiteral("Hide Team Details"));
    AwayUp = NewPicture(away, GridPictures::ArrowShow(), GridEvent::ShowAway, QStringLiteral("Show Away Team Details"));
    AwayDown = NewPicture(away, GridPictures::ArrowHide(), GridEvent::HideAway, QStringLiteral("Hide Team Details"));
    // Up and down share the one place at the cell's right end.
    home->AddRight(HomeUp);
    away->AddRight(AwayUp);
    // NewPicture only sets the tag; without Watch a click on an arrow would fire nothing.
    for (TGridPicture* p : {HomeUp, HomeDown, AwayUp, AwayDown})
        frame->Watch(p, rules);
    HomeDown->hide();
    AwayDown->hide();
    // Only the "show" arrow was given to AddRight. The "hide" arrow follows it, so the cell keeps
    // room for one picture, not two.
    home->SetFollower(HomeUp, HomeDown);
    away->SetFollower(AwayUp, AwayDown);
}

// Only hides. The arrow of a team that is present appears with the next ShowContracted or
// ShowExpanded, so this must be called before those when a new row is loaded.
void TTeamArrows::SetTeams(bool home, bool away)
{
    HasHome = home;
    HasAway = away;
    if (!home) {
        HomeUp->hide();
        HomeDown->hide();
    }
    if (!away) {
        AwayUp->hide();
        AwayDown->hide();
    }
}

// Shows at most one arrow of the pair, and neither when the team is missing. Group must be 1 or 2,
// as any other value would be taken as away; the callers check this.
void TTeamArrows::Show(quint16 group, bool expanded)
{
    const bool present = group == 1 ? HasHome : HasAway;
    TGridPicture* up = group == 1 ? HomeUp : AwayUp;
    TGridPicture* down = group == 1 ? HomeDown : AwayDown;
    up->setVisible(present && !expanded);
    down->setVisible(present && expanded);
}

void TTeamArrows::ShowContracted(quint16 group)
{
    if (group == 1 || group == 2)
        Show(group, false);
}

void TTeamArrows::ShowExpanded(quint16 group)
{
    // A missing team opens nothing, so the other team's arrow stays as it is.
    if ((group != 1 && group != 2) || !(group == 1 ? HasHome : HasAway))
        return;
    Show(group, true);
    // Opening one team closes the other, so for group 1 the away cell goes back to its "show"
    // arrow, if it has an away team.
    Show(quint16(3 - group), false);
}

// The shares add up to W, leaving no gap at the right end: 20 gives 6, 6 and 8.
TThirds SplitThree(int W)
{
    return {W / 3, W / 3, W / 3 + W % 3};
}

// ---- builders ----

TGridCell* NewCell(TGridFrame* frame, QWidget* parent, int width, TAlign align, bool withLabel, int tag,
                   const QString& help, int rules, Qt::Alignment textAlign)
{
    // Since 4 is taken as the colour role, a cell cannot report GridEvent::RemoveAll, which is
    // also 4; its event tag then reads 0.
    auto* cell = new TGridCell(parent, width, align, withLabel, textAlign);
    // Tag 4 on a cell is its colour role; any other tag is the event it reports.
    if (tag == crWindow)
        SetColourRole(cell, crWindow);
    else
        SetEventTag(cell, tag);
    SetHelpKeyword(cell, help);
    frame->Watch(cell, rules);
    return cell;
}

TGridPicture* NewPicture(QWidget* parent, const QPixmap& picture, int tag, const QString& help)
{
    // The parent owns the picture and deletes it, as usual in Qt. Mouse rules are up to the
    // caller.
    auto* image = new TGridPicture(parent);
    image->SetPicture(picture);
    image->resize(picture.size());
    SetEventTag(image, tag);
    SetHelpKeyword(image, help);
    return image;
}

TStateButton* NewButton(QWidget* parent, int width, TAlign align, const QString& caption, bool bold, int tag,
                        const QString& help, TColour normal, TColour down, TColour hover)
{
    // The button has a tag but no handler yet; it reports nothing until WatchButton or
    // WatchClickButton is called on it.
    auto* button = new TStateButton(parent);
    button->resize(width, 19);
    SetAlign(button, align);
    button->SetCaption(caption);
    if (bold) {
        QFont f = button->Label()->font();
        f.setBold(true);
        button->Label()->setFont(f);
    }
    button->DisplayDefault().SetColor(normal);
    button->DisplayDown().SetActive(true);
    button->DisplayDown().SetColor(down);
    button->DisplayHover().SetActive(true);
    button->DisplayHover().SetColor(hover);
    button->SetBorderSides(sdRight | sdBottom);
    SetEventTag(button, tag);
    SetHelpKeyword(button, help);
    // Without FormTools the button is still complete, only without the shared hover net and popup
    // menu.
    if (FormTools) {
        button->SetHoverNet(FormTools->HoverNet);
        button->SetPopupMenu(FormTools->popBlank);
    }
    return button;
}

// ---- column headers ----

TColumnHeader::TColumnHeader(QWidget* parent) : TGridFrame(parent)
{
    SetControlColour(this, GridColours::Silver);
}

TStateButton* TColumnHeader::AddButton(int width, TAlign align, const QString& caption, int tag,
                                       const QString& help, bool bold)
{
    // A free-share button starts at 100 pixels and keeps that until ShareWidth sizes it.
    auto* b = NewButton(this, width > 0 ? width : 100, align, caption, bold, tag, help, GridColours::Silver,
                        0xADADAD, 0xD3D3D3);
    // No selection here, because a header click concerns the whole list and must leave the
    // selected row alone.
    WatchButton(b, false);
    return b;
}

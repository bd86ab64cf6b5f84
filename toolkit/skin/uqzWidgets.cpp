#include "uqzWidgets.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <vector>

// ---- colours ----

QColor ToQColor(TColour colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

TColour FromQColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return TColour(rgb.red()) | (TColour(rgb.green()) << 8) | (TColour(rgb.blue()) << 16);
}

TColour SystemButtonFace()
{
    return FromQColor(QApplication::palette().color(QPalette::Active, QPalette::Button));
}

// ---- colour roles ----

namespace {
const char* const RoleProperty = "kestranoColourRole";
const char* const ColourProperty = "kestranoColour";

struct TRoleInfo {
    TColour colour;
    const char* caption;
};
constexpr TRoleInfo Roles[ColourRoleCount] = {
    {0xD3D3D0, "Button Default"}, {0xD3D3D0, "Button Disabled"}, {0xC0C0C0, "Button Down"},
    {0xE7E7E7, "Button Hover"},   {0xFFFFFF, "Window"},          {0xEADFD5, "Field"},
    {0xC1A283, "Primary"},        {0xE7E7E7, "Secondary"},       {0xF1FCFE, "Tertiary"},
};
}

TColour SchemeColour(int role)
{
    return role >= 0 && role < ColourRoleCount ? Roles[role].colour : 0;
}

QString RoleCaption(int role)
{
    return role >= 0 && role < ColourRoleCount ? QString::fromLatin1(Roles[role].caption) : QString();
}

void SetColourRole(QWidget* control, int role)
{
    control->setProperty(RoleProperty, role);
}

int ColourRole(const QWidget* control)
{
    const QVariant v = control->property(RoleProperty);
    return v.isValid() ? v.toInt() : crNone;
}

void SetControlColour(QWidget* control, TColour colour)
{
    const QColor wanted = ToQColor(colour);
    QPalette pal = control->palette();
    // A control that already has this colour of its own is left as it is: setting the palette
    // again would only resolve it anew for the control and everything inside it.
    if (control->autoFillBackground() && control->testAttribute(Qt::WA_SetPalette)) {
        bool same = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            same = same && pal.isBrushSet(group, QPalette::Window) && pal.brush(group, QPalette::Window) == QBrush(wanted);
        if (same && control->property(ColourProperty) == QVariant(colour))
            return;
    }
    control->setProperty(ColourProperty, colour);
    pal.setColor(QPalette::Window, wanted);
    control->setPalette(pal);
    control->setAutoFillBackground(true);
}

TColour ControlColour(const QWidget* control)
{
    const QVariant v = control->property(ColourProperty);
    return v.isValid() ? TColour(v.toUInt()) : FromQColor(control->palette().color(QPalette::Window));
}

bool VisibleFlag(const QWidget* control)
{
    return !control->isHidden() || !control->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// ---- alignment ----

namespace {

// Watches aligned children (for a new parent, a show or hide, a size change) and their
// parents (for a size change or a child leaving), and re-places the children.
class TAligner : public QObject {
public:
    static TAligner& Instance()
    {
        static TAligner* aligner = new TAligner(qApp);
        return *aligner;
    }

    TAlign AlignOf(const QObject* w) const { return Info(w).align; }

    void SetAlignOf(QWidget* w, TAlign align) { Record(w).align = align; }

    void Join(QWidget* child)
    {
        QWidget* parent = child->parentWidget();
        if (!parent)
            return;
        Record(child).seq = ++sequence_;
        if (!Info(parent).host) {
            Record(parent).host = true;
            parent->installEventFilter(this);
        }
        Realign(parent);
    }

    void Realign(QWidget* parent)
    {
        if (busy_.contains(parent))
            return;
        busy_.insert(parent);
        struct TItem {
            QWidget* w;
            TAlign a;
            qint64 seq;
        };
        std::vector<TItem> items;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || !VisibleFlag(w))
                continue;
            const TAlignInfo& info = Info(w);
            if (info.align != alNone)
                items.push_back({w, info.align, info.seq});
        }
        std::stable_sort(items.begin(), items.end(), [](const TItem& x, const TItem& y) {
            return x.a != y.a ? x.a < y.a : x.seq < y.seq;
        });
        const QRect cr = parent->contentsRect();
        int left = cr.left(), top = cr.top();
        int right = cr.left() + cr.width(), bottom = cr.top() + cr.height();   // exclusive
        std::vector<QPointer<QWidget>> placed;
        for (const TItem& it : items) {
            const int w = std::max(0, right - left), h = std::max(0, bottom - top);
            QRect g;
            switch (it.a) {
            case alTop:
                g = QRect(left, top, w, it.w->height());
                top += it.w->height();
                break;
            case alBottom:
                g = QRect(left, bottom - it.w->height(), w, it.w->height());
                bottom -= it.w->height();
                break;
            case alLeft:
                g = QRect(left, top, it.w->width(), h);
                left += it.w->width();
                break;
            case alRight:
                g = QRect(right - it.w->width(), top, it.w->width(), h);
                right -= it.w->width();
                break;
            case alClient:
                g = QRect(left, top, w, h);
                break;
            case alNone:
                break;
            }
            if (it.w->geometry() != g)
                it.w->setGeometry(g);
            placed.push_back(it.w);
        }
        busy_.remove(parent);
        // Hidden widgets get their resize event only when shown; place grandchildren now.
        for (const QPointer<QWidget>& w : placed)
            if (w && Info(w).host)
                Realign(w);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::ParentChange:
            if (AlignOf(w) != alNone)
                Join(w);
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // Sent to the widget itself whenever its own flag changes, shown parent or not.
            if (AlignOf(w) != alNone && w->parentWidget())
                Realign(w->parentWidget());
            break;
        case QEvent::Show:
        case QEvent::Resize:
            if (Info(w).host)
                Realign(w);
            if (event->type() == QEvent::Resize && AlignOf(w) != alNone && w->parentWidget())
                Realign(w->parentWidget());
            break;
        case QEvent::ChildRemoved:
        case QEvent::ContentsRectChange:
            if (Info(w).host)
                Realign(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // What the aligner knows of a widget. Kept here rather than in properties of the widgets:
    // it is read for every child at every change of size, and a property is found by name.
    struct TAlignInfo {
        TAlign align = alNone;
        qint64 seq = 0;      // when it joined its parent's aligned children
        bool host = false;   // has aligned children, and is watched for them
    };

    explicit TAligner(QObject* parent) : QObject(parent) {}

    const TAlignInfo& Info(const QObject* w) const
    {
        static const TAlignInfo none;
        const auto it = info_.constFind(w);
        return it == info_.cend() ? none : *it;
    }
    // The widget's entry, made on first need and dropped with the widget.
    TAlignInfo& Record(QObject* w)
    {
        auto it = info_.find(w);
        if (it == info_.end()) {
            it = info_.insert(w, TAlignInfo());
            connect(w, &QObject::destroyed, this, [this](QObject* gone) { info_.remove(gone); });
        }
        return *it;
    }

    QHash<const QObject*, TAlignInfo> info_;
    QSet<QWidget*> busy_;
    qint64 sequence_ = 0;
};

}

void SetAlign(QWidget* control, TAlign align)
{
    TAligner& aligner = TAligner::Instance();
    const TAlign old = aligner.AlignOf(control);
    aligner.SetAlignOf(control, align);
    if (old == alNone && align != alNone)
        control->installEventFilter(&aligner);
    if (control->parentWidget()) {
        if (old == alNone && align != alNone)
            aligner.Join(control);
        else
            aligner.Realign(control->parentWidget());
    }
}

TAlign Align(const QWidget* control)
{
    return TAligner::Instance().AlignOf(control);
}

void Realign(QWidget* parent)
{
    TAligner::Instance().Realign(parent);
}

// ---- tab order ----

namespace {

bool TakesKeyboard(const QWidget* w)
{
    return w->focusPolicy() != Qt::NoFocus && !w->focusProxy() && !w->isWindow();
}

// The parent's children that take the keyboard, each with the widgets inside it that do, in
// the order of the window's focus chain. Tab runs round in a ring; the count starts after the
// last widget outside the parent that Tab reaches before the parent's own (from the window's
// first when the parent holds them all).
std::vector<std::pair<QWidget*, std::vector<QWidget*>>> TabSegments(const QWidget* parent)
{
    std::vector<std::pair<QWidget*, std::vector<QWidget*>>> segments;
    if (!parent)
        return segments;
    const QWidget* window = parent->window();
    const QWidget* start = window;
    for (QWidget* w = parent->previousInFocusChain(); w && w != parent && w != window; w = w->previousInFocusChain())
        if (TakesKeyboard(w) && !parent->isAncestorOf(w)) {
            start = w;
            break;
        }
    QWidget* w = start->nextInFocusChain();
    for (int guard = 0; w && w != start && guard < 100000; ++guard, w = w->nextInFocusChain()) {
        if (!TakesKeyboard(w))
            continue;
        QWidget* child = w;
        while (child && child->parentWidget() != parent)
            child = child->parentWidget();
        if (!child || child->isWindow())
            continue;
        auto it = std::find_if(segments.begin(), segments.end(), [child](const auto& s) { return s.first == child; });
        if (it == segments.end())
            segments.push_back({child, {w}});
        else
            it->second.push_back(w);
    }
    return segments;
}

}

int TabOrder(const QWidget* control)
{
    const auto segments = TabSegments(control->parentWidget());
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].first == control)
            return int(i);
    return -1;
}

void SetTabOrder(QWidget* control, int order)
{
    auto segments = TabSegments(control->parentWidget());
    auto it = std::find_if(segments.begin(), segments.end(), [control](const auto& s) { return s.first == control; });
    if (it == segments.end())
        return;
    auto moved = *it;
    segments.erase(it);
    order = std::clamp(order, 0, int(segments.size()));
    segments.insert(segments.begin() + order, moved);
    // Rewire the chain so that the segments follow each other in the new order.
    QWidget* previous = nullptr;
    for (const auto& segment : segments)
        for (QWidget* w : segment.second) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
}

// ---- clock and cursor ----

namespace {
std::function<quint32()>& TickSource()
{
    static std::function<quint32()> source;
    return source;
}
std::function<QPoint()>& CursorSource()
{
    static std::function<QPoint()> source;
    return source;
}
}

quint32 TickCount()
{
    if (TickSource())
        return TickSource()();
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetTickSource(std::function<quint32()> source)
{
    TickSource() = std::move(source);
}

QPoint CursorPos()
{
    return CursorSource() ? CursorSource()() : QCursor::pos();
}

void SetCursorSource(std::function<QPoint()> source)
{
    CursorSource() = std::move(source);
}

// ---- picture control ----

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    Prepare();
}

void TImage::SetTransparent(bool on)
{
    if (on == transparent_)
        return;
    transparent_ = on;
    Prepare();
}

void TImage::Prepare()
{
    shown_ = picture_;
    if (transparent_ && !shown_.isNull()) {
        // The pixmap's own mask: pixels of the key colour go transparent (the image's mask of
        // the same name would come out the other way round as a bitmap).
        const QImage image = picture_.toImage();
        shown_.setMask(picture_.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    }
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (shown_.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, shown_);
}

/*
 * Supplies small building blocks for screens: a records-per-page reader, an odds input, panel,
 * label and pen makers, and right-click help. The makers return widgets owned by the parent passed
 * in. The help part works in two steps: Watch tags a control, and optionally its child widgets,
 * with the control that help is for, then the event filter reads that tag on a right-button
 * release and calls the one help callback given at construction.
 */
#include "uiScreenParts.h"

#include "uqzArea.h"
#include "uqzOLEControl.h"
#include "uqzBase.h"
#include "uqzPlainText.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSpinBox>
#include <QWidget>

#include <memory>

namespace {
const char* const TargetProperty = "kestranoHelpTarget";

// Wraps the condition in a QObject so that a dynamic property can point to it; as a child of the
// control it is destroyed with it.
struct TAllowHolder : QObject {
    explicit TAllowHolder(QObject* parent, THelpWatch::TAllow a) : QObject(parent), allow(std::move(a)) {}
    THelpWatch::TAllow allow;
};
}  // namespace

int RecordsPerPageIn(QSpinBox* edit)
{
    constexpr int Fewest = 1, Most = 999;
    // Takes in text still being typed, which value() might not reflect yet.
    edit->interpretText();
    edit->setValue(qBound(Fewest, edit->value(), Most));
    return edit->value();
}

TOddsEdit::TOddsEdit(QWidget* parent) : QDoubleSpinBox(parent)
{
    setLocale(QLocale::c());
    setDecimals(2);
    setRange(0, 1000);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString TOddsEdit::textFromValue(double value) const
{
    QString text = QString::number(value, 'f', 2);
    // The decimal point stops this loop, so whole tens survive: 10.00 becomes "10." and then "10",
    // while 2.50 becomes "2.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

double TOddsEdit::valueFromText(const QString& text) const
{
    return text.trimmed().toDouble();
}

QValidator::State TOddsEdit::validate(QString& text, int&) const
{
    const QString t = text.trimmed();
    // Intermediate lets the user clear the field or start with a point without the keystroke being
    // refused.
    if (t.isEmpty() || t == QLatin1String("."))
        return QValidator::Intermediate;
    static const QRegularExpression number(QStringLiteral("^\\d{0,4}(\\.\\d{0,2})?$"));
    if (!number.match(t).hasMatch())
        return QValidator::Invalid;
    // The pattern admits four digits, so the maximum is tested separately: 1000 passes, 1000.5 and
    // 2000 are refused.
    return t.toDouble() <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
}

TBufferPanel* ScreenPanel(QWidget* parent, TAlign align, int width, int height, TColour colour, int role)
{
    auto* p = new TBufferPanel(parent);
    p->SetBorderOuter(fsNone);
    p->resize(width, height);
    if (role != crNone)
        SetColourRole(p, role);
    SetControlColour(p, colour);
    SetAlign(p, align);
    return p;
}

QLabel* ScreenLabel(QWidget* parent, const QString& caption, int x, int y, bool bold)
{
    auto* l = new TLabel(caption, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->move(x, y);
    // Comes after the font is set, so the size fits bold text.
    l->adjustSize();
    return l;
}

QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text, const QString& help)
{
    auto* l = new TLabel(text, parent);
    l->setObjectName(name);
    if (!help.isEmpty())
        SetHelpKeyword(l, help);
    return l;
}

QPen ScreenPen(TColour colour, int width, Qt::PenStyle style)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(width);
    pen.setStyle(style);
    return pen;
}

THelpWatch::THelpWatch(QObject* parent, THelp help) : QObject(parent), help_(std::move(help)) {}

void THelpWatch::Watch(QWidget* control, const QString& keyword, TAllow allow, bool parts)
{
    // A null keyword leaves the control's present one alone; an empty but non-null one is still
    // set.
    if (!keyword.isNull())
        SetHelpKeyword(static_cast<QObject*>(control), keyword);
    auto* holder = allow ? new TAllowHolder(control, std::move(allow)) : nullptr;
    const auto target = QVariant::fromValue(static_cast<QObject*>(control));
    control->setProperty(TargetProperty, target);
    control->setContextMenuPolicy(Qt::PreventContextMenu);
    control->installEventFilter(this);
    control->setProperty("kestranoHelpAllow", QVariant::fromValue(static_cast<QObject*>(holder)));
    if (!parts)
        return;
    for (QWidget* part : control->findChildren<QWidget*>()) {
        // A part that already has a target keeps it, so watch an inner control that has parts of
        // its own before the panel around it. Children created after this call are not covered.
        if (part->property(TargetProperty).isValid())
            continue;
        part->setProperty(TargetProperty, target);
        part->setContextMenuPolicy(Qt::PreventContextMenu);
        part->installEventFilter(this);
    }
}

bool THelpWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return QObject::eventFilter(watched, event);
    QObject* control = watched->property(TargetProperty).value<QObject*>();
    if (!control)
        return QObject::eventFilter(watched, event);
    // Looked up on the target, not on the widget clicked, so a part obeys its control's condition.
    // No holder means help is always allowed.
    auto* holder = static_cast<TAllowHolder*>(control->property("kestranoHelpAllow").value<QObject*>());
    if (!holder || holder->allow())
        help_(control);
    // The release is consumed even when the condition refuses help.
    return true;   // not again for the panel underneath
}

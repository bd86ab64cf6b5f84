#pragma once
// For the tests that feed the client marked-up texts: which of the visible widgets would read
// a text as markup, and which show the probe as it stands. A label counts when its text is
// taken as anything but plain text (Qt's automatic format reads "<b>" as rich text); a text
// edit or a rich tool tip counts when its rendering turned a tag of the probe into a picture,
// a link or bold type. Widgets that never render markup (buttons' own text, edits, tree and
// list items, window titles) are only looked at for the probe.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>

// What the gateway puts in front of every text; a widget that shows its first tag shows it
// as it stands (an edit may cut the rest off at its length).
inline const QString Probe = QStringLiteral("<b>X</b><img src=x><a href=\"https://example.invalid/\">L</a>");
inline const QString Shown = QStringLiteral("<b>X</b>");

struct TMarkupSurvey {
    QStringList faults;              // one line per widget that reads, or would read, markup
    QSet<const QWidget*> shown;      // the widgets that show the probe as it stands
    bool Shows(const QWidget* w) const { return shown.contains(w); }
};

// "Class name/Class name ..." from the window down, for the messages.
inline QString WidgetPath(const QWidget* w)
{
    QStringList parts;
    for (const QWidget* p = w; p; p = p->parentWidget())
        parts.prepend(QString::fromLatin1(p->metaObject()->className())
                      + (p->objectName().isEmpty() ? QString() : QLatin1Char('#') + p->objectName()));
    return parts.join(QLatin1Char('/'));
}

// True when a rendered document holds a picture, a link or bold type.
inline bool DocumentInterprets(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat() || f.isAnchor() || !f.anchorHref().isEmpty() || f.fontWeight() >= QFont::DemiBold)
                return true;
        }
    return false;
}

inline void SurveyWidget(const QWidget* w, const QString& probe, TMarkupSurvey& out)
{
    const QString path = WidgetPath(w);
    auto note = [&](const QString& text) {
        if (text.contains(probe))
            out.shown.insert(w);
    };
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        const QString text = l->text();
        note(text);
        if (!text.isEmpty() && l->textFormat() != Qt::PlainText)
            out.faults << QStringLiteral("%1 takes its text as %2: %3")
                              .arg(path, l->textFormat() == Qt::RichText ? QStringLiteral("rich text")
                                                                          : QStringLiteral("automatic format"),
                                   text.left(80));
        if (l->openExternalLinks())
            out.faults << path + QStringLiteral(" opens links");
    } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
        note(t->toPlainText());
        if (DocumentInterprets(*t->document()))
            out.faults << path + QStringLiteral(" renders markup: ") + t->toPlainText().left(80);
    } else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
        note(p->toPlainText());
    } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        note(b->text());
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        note(e->text());
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        for (int i = 0; i < c->count(); ++i)
            note(c->itemText(i));
    } else if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
            for (int col = 0; col < tree->columnCount(); ++col)
                note((*it)->text(col));
    }
    const QString tip = w->toolTip();
    if (!tip.isEmpty()) {
        if (Qt::mightBeRichText(tip)) {
            QTextDocument doc;
            doc.setHtml(tip);
            note(doc.toPlainText());
            if (DocumentInterprets(doc))
                out.faults << path + QStringLiteral("'s hint renders markup: ") + doc.toPlainText().left(80);
        } else {
            note(tip);
        }
    }
    if (w->isWindow())
        note(w->windowTitle());
}

// Every visible widget of the roots and of their children.
inline TMarkupSurvey SurveyMarkup(const QList<QWidget*>& roots, const QString& probe)
{
    TMarkupSurvey out;
    for (QWidget* root : roots) {
        if (!root || !root->isVisible())
            continue;
        SurveyWidget(root, probe, out);
        for (const QWidget* w : root->findChildren<QWidget*>())
            if (w->isVisible())
                SurveyWidget(w, probe, out);
    }
    return out;
}

// The visible windows of the application.
inline QList<QWidget*> VisibleWindows()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->inherits("QTipLabel"))
            out << w;
    return out;
}

// The width from the first to the last column of a picture that holds a pixel away from its
// most common colour (the background): how wide the painted text is.
inline int InkWidth(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.empty())
        return 0;
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    auto differs = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background))
                   + std::abs(qBlue(c) - qBlue(background)) + std::abs(qAlpha(c) - qAlpha(background))
               > 120;
    };
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (differs(image.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// Answers the next modal window once it is up, after looking at it (which may answer it): a
// message box with OK, any other window by closing it.
inline void AnswerNextModal(std::function<void(QWidget*)> look, bool* answered)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, look, answered] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        QPointer<QWidget> open = modal;
        look(modal);
        *answered = true;
        if (!open || !open->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->accept();
        else
            modal->close();
        timer->deleteLater();
    });
    timer->start();
}

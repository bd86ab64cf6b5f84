#include "uqzPlainText.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    MakePlainText(this);
}

TLabel::TLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    MakePlainText(this);
    setText(text);
}

void MakePlainText(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    // Clears just the two link bits, so a label that lets its text be selected keeps that.
    label->setTextInteractionFlags(label->textInteractionFlags()
                                   & ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
}

QMessageBox* NewMessageBox(QWidget* parent, const QString& title, const QString& text)
{
    // Built with an empty text, so that the real one arrives only after the labels inside are
    // plain.
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, QString(), QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    // The box's own label would open any link it finds in any scheme.
    for (QLabel* label : box->findChildren<QLabel*>())
        MakePlainText(label);
    box->setText(text);
    return box;
}

void TWidgetPresenter::HideMainWindow()
{
    if (MainWindow)
        MainWindow->hide();
}

void TWidgetPresenter::ShowMessage(const QString& title, const QString& text)
{
    // exec runs an event loop in which the parent, and the box with it, can be destroyed; the
    // pointer is then null.
    QPointer<QMessageBox> box =
        NewMessageBox(MainWindow && MainWindow->isVisible() ? MainWindow.data() : nullptr, title, text);
    box->exec();
    delete box;   // unless its window went with the main window meanwhile
}

void TWidgetPresenter::RequestQuit(int Status)
{
    PostQuit(Status);
}

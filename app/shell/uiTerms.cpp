/*
 * A dialog that blocks its caller in a local event loop. ShowModal starts the loop, the OK button
 * records its result and closes the form, and closeEvent ends the loop so that ShowModal can
 * return the result. The controls are placed by hand whenever the panel is resized, which the form
 * learns through an event filter.
 */
#include "uiTerms.h"

#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzTerminate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

TfrmTerms::TfrmTerms(QWidget* Parent, int Width, int Height, const QString& Text) : TZVKForm(Parent)
{
    setWindowFlag(Qt::Dialog);
    lblCaption->setText(ApplicationTitle());

    pnlTerms = new TBufferPanel(this);
    pnlTerms->SetBorderOuter(fsNone);
    SetColourRole(pnlTerms, crWindow);
    SetControlColour(pnlTerms, 0xFFFFFF);
    SetAlign(pnlTerms, alClient);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    pnlTerms->setFont(font);
    // A modal dialog is neither minimised nor maximised.
    bnMinimize->hide();
    bnMaximize->hide();

    lblTitle = new TLabel(QStringLiteral("Guarantee and Disclaimers"), pnlTerms);
    QFont bold = font;
    bold.setBold(true);
    lblTitle->setFont(bold);

    memTerms = new QPlainTextEdit(pnlTerms);
    memTerms->setReadOnly(true);
    memTerms->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memTerms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memTerms->setPlainText(Text);
    memTerms->setContextMenuPolicy(Qt::PreventContextMenu);

    cbTerms = new QCheckBox(
        QStringLiteral("I have read, understood and accept the above disclaimers and terms of use."), pnlTerms);

    bnShow = new TStateButton(pnlTerms);
    bnShow->SetCaption(QStringLiteral("OK"));
    bnShow->resize(72, 22);
    bnShow->DisplayDefault().SetBorderStyle(fsFlat);
    bnShow->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        // Any mouse button closes with OK: the tick says whether the terms were accepted.
        modalResult_ = mrOk;
        close();
    };

    // Installed before the resize below, so that a change of the panel's size which follows from
    // it already places the controls.
    pnlTerms->installEventFilter(this);
    resize(qMax(Width, DesignMin.width()), qMax(Height, DesignMin.height()));
    BringSkinToFront();
}

void TfrmTerms::PlaceControls()
{
    const int w = pnlTerms->width(), h = pnlTerms->height();
    lblTitle->setGeometry(12, 8, qMax(0, w - 24), 18);
    // Placed from the bottom up. In a panel of 400 x 300 the button lands at 316, 268, the check
    // box at 242, and the text runs from 30 for 206 pixels, ending 6 above the check box. The qMax
    // limits keep sizes from going negative in a tiny panel.
    bnShow->move(qMax(12, w - 12 - bnShow->width()), qMax(30, h - 10 - bnShow->height()));
    cbTerms->setGeometry(12, bnShow->y() - 26, qMax(0, w - 24), 20);
    memTerms->setGeometry(12, 30, qMax(0, w - 24), qMax(0, cbTerms->y() - 36));
}

bool TfrmTerms::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlTerms && event->type() == QEvent::Resize)
        PlaceControls();
    return TZVKForm::eventFilter(watched, event);
}

int TfrmTerms::ShowModal()
{
    // Reset so that a second showing closed without OK does not return the mrOk of the first.
    modalResult_ = mrNone;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Qt ignores a change of modality on a visible window, so it is set before show().
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    show();
    activateWindow();
    loop.exec();
    // The loop is a local object; clearing the pointer keeps a later close from reaching it.
    loop_ = nullptr;
    return modalResult_;
}

void TfrmTerms::closeEvent(QCloseEvent* event)
{
    TZVKForm::closeEvent(event);
    // If the base class refuses the close, the window stays open and the loop must go on waiting.
    if (event->isAccepted() && loop_)
        loop_->quit();
}

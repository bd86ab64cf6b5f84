#pragma once
// The terms of use a new member accepts before joining: a skinned dialog with the text, a
// check box and an OK button.

#include "uZVKForm.h"

class QCheckBox;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class TBufferPanel;
class TStateButton;

class TfrmTerms : public TZVKForm {
    Q_OBJECT
public:
    // Results of ShowModal.
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;

    TfrmTerms(QWidget* Parent, int Width, int Height, const QString& Text);

    // Shows the dialog centred on the screen and waits until it closes; mrOk when it was
    // closed with OK.
    int ShowModal();
    int ModalResult() const { return modalResult_; }

    TBufferPanel* pnlTerms;
    QLabel* lblTitle;
    QPlainTextEdit* memTerms;
    QCheckBox* cbTerms;
    TStateButton* bnShow;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceControls();

    int modalResult_ = mrNone;
    QEventLoop* loop_ = nullptr;   // while ShowModal waits
};

#pragma once
// The product's screen base: a screen opens its server screen when shown and closes it when
// hidden, runs every request under the timing bracket and turns a server result code into a
// status message whose text the server supplies.

#include "uMaster.h"
#include "uZVKCodes.h"
// uqzBase.h keeps a QPointer to the browser: its class comes first.
#include "uqzOLEControl.h"
#include "uqzBase.h"
#include "uqzScreen.h"
#include "uqzTimings.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QString>

#include <memory>

class TImage;

// Runs one request operation between the timing record's StartOperation and StopOperation;
// the operation is closed also when it raises, and the exception passes on.
template <class F>
void RunRequest(F&& Operation)
{
    Timings().StartOperation();
    const auto stop = qScopeGuard([] { Timings().StopOperation(); });
    Operation();
}

// Joins every state button inside Frame to the shared hover watchdog and keeps the default
// context menu off every edit, label and memo.
void ThemeControls(QWidget* Frame);

// Asks Master for the text of Code and hands it to Sender's owner as a blinking status
// message (owner event 111, text in the sender's help keyword, kind -1). Nothing after a
// fatal stop.
void ShowMessageForCode(TZVKMaster& Master, QObject* Sender, const TOwnerEvent& OwnerEvent, int Code);

// A colour text as the server sends it: a colour name ("clWhite") or an integer, decimal or
// hexadecimal after "$", blue in the high byte. Anything else raises EConvertError.
TColour ColourFromText(const QString& Text);

// Bytes that do not decode as a picture.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TZVKScreen : public TBaseScreen {
    Q_OBJECT
public:
    TZVKScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TOwnerEvent OwnerEvent);
    ~TZVKScreen() override;

    // Set while the owner leaves a screen whose server has gone: no closing request then.
    bool SkipClose = false;
    TOwnerEvent OwnerEvent;
    // Set only while the area's refresh tick runs Command(107) here.
    bool InRefresh = false;
    TZVKMaster* MessageRequest;   // the area's, not owned
    // The screen's own request object; the concrete screen creates it with ProxyNotify().
    std::unique_ptr<TProxy> Request;

    // Show opens the server screen (a failed open raises the silent abort and leaves the
    // screen hidden); Hide closes it unless SkipClose.
    void ShowFrame() override;
    void HideFrame() override;

    virtual void GetTitle(QString& Title) = 0;

    void ShowMessageForCode(int Code);
    template <class F>
    void RunRequest(F&& Operation)
    {
        ::RunRequest(std::forward<F>(Operation));
    }
    void ThemeControls() { ::ThemeControls(this); }

    // Shows a logo that came as JPEG bytes; "-" (not fetched yet) or empty clears Image. The
    // background takes ColourText's colour, white when it is empty. Bytes that do not decode
    // raise EInvalidGraphic before anything changes.
    static void LoadPictureFromJpegString(QWidget* Background, TImage* Image, const QString& ColourText,
                                          const QByteArray& Picture);

protected:
    // The owner notification of the screen's request object: OwnerEvent with the screen as
    // the sender.
    TProxy::TNotify ProxyNotify();
};

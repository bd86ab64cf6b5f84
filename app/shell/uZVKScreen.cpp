#include "uZVKScreen.h"

#include "uFormTools.h"
#include "uqzGlobals.h"
#include "uqzStateButton.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <atomic>

void SetHelpContext(QObject* control, int context)
{
    control->setProperty("HelpContext", context);
}

int HelpContext(const QObject* control)
{
    // A control without the property reads as 0 too, which is not a blinking kind.
    return control ? control->property("HelpContext").toInt() : 0;
}

void ThemeControls(QWidget* Frame)
{
    // The search goes through all depths but finds only what exists now, and leaves Frame itself
    // out; controls built later need another call.
    for (QWidget* control : Frame->findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<TStateButton*>(control)) {
            if (FormTools)
                button->SetHoverNet(FormTools->HoverNet);
        } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control)
                   || qobject_cast<QLabel*>(control) || qobject_cast<QTextEdit*>(control)
                   || qobject_cast<QPlainTextEdit*>(control)) {
            // The empty popup menu: no menu at all, and the right click stays with the control.
            control->setContextMenuPolicy(Qt::PreventContextMenu);
        }
    }
}

void ShowMessageForCode(TZVKMaster& Master, QObject* Sender, const TOwnerEvent& OwnerEvent, int Code)
{
    if (Terminating.load())
        return;
    Master.MessageCode = Code;
    // A refused text request leaves the field as it was: the message before must not come
    // back as this one's.
    Master.MessageText.clear();
    RunRequest([&] { Master.GetMessageText(); });
    SetHelpContext(Sender, -1);
    SetHelpKeyword(Sender, Master.MessageText);
    Fire(OwnerEvent, Sender, TOwnerCode::StatusMessage);
}

namespace {
struct TColourName {
    const char* name;
    TColour colour;
};
// The class library's standard colour names.
constexpr TColourName ColourNames[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080},     {"clGreen", 0x008000},   {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080},     {"clTeal", 0x808000},    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},        {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},   {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},  {"clDkGray", 0x808080},
};
}  // namespace

TColour ColourFromText(const QString& Text)
{
    const QString text = Text.trimmed();
    for (const TColourName& n : ColourNames)
        if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.colour;
    bool ok = false;
    // "$FF0000" and "16711680" both give 0xFF0000, which is blue.
    qlonglong value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    // The limits admit 32 bits written signed or unsigned: -1 passes and the mask makes it
    // 0xFFFFFF, white, while 4294967296 is refused.
    if (!ok || value < INT_MIN || value > UINT_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(Text));
    return TColour(value) & 0xFFFFFF;
}

// ---- TZVKScreen ----

TZVKScreen::TZVKScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                       TOwnerEvent OwnerEvent)
    : TBaseScreen(AOwner, Parent, Align), OwnerEvent(std::move(OwnerEvent)), MessageRequest(MessageRequest)
{
    setVisible(false);
    ThemeControls();
}

TZVKScreen::~TZVKScreen() = default;

TProxy::TNotify TZVKScreen::ProxyNotify()
{
    // The lambda holds the bare screen pointer, so a request made with it must not outlive the
    // screen; Request, being a member, goes with it.
    return [this](TProxy*, int Code) { Fire(OwnerEvent, this, Code); };
}

void TZVKScreen::ShowFrame()
{
    TBaseScreen::ShowFrame();
    if (Request) {
        RunRequest([&] { TProxy::OpenOrAbort(*Request); });
        // The session ended on the opening request, and the client has gone back to the entry
        // area: the screen has nothing to show, and nothing of its Show may go on to fill it
        // from a reply that never came. It stays hidden, as after a failed open.
        if (Request->Result == TProxyResult::Ejected)
            throw EAbort();
    }
    setVisible(true);
}

void TZVKScreen::HideFrame()
{
    setVisible(false);
    if (!SkipClose && Request)
        RunRequest([&] { TProxy::CloseOrAbort(*Request); });
    TBaseScreen::HideFrame();
}

void TZVKScreen::ShowMessageForCode(int Code)
{
    // A screen given no master object stays silent.
    if (MessageRequest)
        ::ShowMessageForCode(*MessageRequest, this, OwnerEvent, Code);
}

void TZVKScreen::LoadPictureFromJpegString(QWidget* Background, TImage* Image, const QString& ColourText,
                                           const QByteArray& Picture)
{
    const bool fetched = !Picture.isEmpty() && Picture != TMasterProxy::NotCached;
    QImage picture;
    if (fetched && !picture.loadFromData(Picture, "JPEG"))
        throw EInvalidGraphic(QStringLiteral("JPEG error: the picture could not be decoded"));
    // Still before the first change: a colour text that raises leaves picture and background as
    // they were.
    const TColour colour = ColourText.isEmpty() ? TColour(0xFFFFFF) : ColourFromText(ColourText);
    if (fetched)
        Image->SetPicture(QPixmap::fromImage(picture));
    else
        Image->SetPicture(QPixmap());
    SetControlColour(Background, colour);
}

#pragma once
// The integer code spaces of the application. Owner events travel up (screen -> area ->
// client frame -> main form) and commands go down; the two share numbers (114 is "log out"
// both ways, 121 "activated"), so each space has its own names.

#include "uProxy.h"

#include <QObject>

// Codes a frame, screen or request object sends to its owner.
struct TOwnerCode {
    static constexpr int HelpOpening = 1;
    static constexpr int HelpOpen = 2;
    static constexpr int HelpClosing = 3;
    static constexpr int HelpClosed = 4;
    static constexpr int Help = 100;            // help for the sender's help keyword
    static constexpr int CloseShown = 103;
    static constexpr int CloseHidden = 104;
    static constexpr int GridShown = 105;
    static constexpr int GridHidden = 106;
    static constexpr int Freeze = 109;          // stop painting the area
    static constexpr int Unfreeze = 110;
    static constexpr int StatusMessage = 111;   // text and kind in the sender (HelpKeyword, HelpContext)
    static constexpr int MiniMode = 112;
    static constexpr int RefreshFunds = 113;
    static constexpr int Logout = 114;
    static constexpr int LoggedIn = 115;
    static constexpr int Joined = 117;          // a new member joins
    static constexpr int AccountCreated = 118;
    static constexpr int SessionConnected = 119;
    static constexpr int ServerSetChanged = 120;
    static constexpr int Activated = 121;       // the main form was activated
    static constexpr int HideLogout = 122;
    static constexpr int ShowLogout = 123;
    static constexpr int NoServerLeft = 124;
    static constexpr int SessionEjected = 125;
    static constexpr int ScrollShown = 126;
    static constexpr int ScrollHidden = 127;
};
static_assert(TOwnerCode::SessionConnected == TProxyEvent::SessionConnected);
static_assert(TOwnerCode::ServerSetChanged == TProxyEvent::ServerSetChanged);
static_assert(TOwnerCode::SessionEjected == TProxyEvent::SessionEjected);

// Codes of Command, sent down to the current screen or area.
struct TCommandCode {
    static constexpr int Refresh = 107;        // to screens
    static constexpr int CloseDetail = 108;
    static constexpr int ScrollBack = 128;
    static constexpr int ScrollForward = 129;
    static constexpr int Logout = 114;         // to areas
    static constexpr int Activated = 121;
    static constexpr int NoServerLeft = 124;
};

// Server numbers: server n is up when bit n - 2 of the server flags is set.
struct TServer {
    static constexpr quint8 Primary = 2;
    static constexpr quint8 Trade = 3;
    static constexpr quint8 Profile = 4;
    static constexpr quint8 Performance = 5;
    static constexpr quint8 Research = 8;
};

// Server result codes that the client reads.
struct TResultCode {
    static constexpr qint32 UnknownMember = 108;
    static constexpr qint32 WrongPassword = 109;
};

// The kind of a status message, carried by its sender beside the text (its help keyword):
// below 0 the message blinks.
void SetHelpContext(QObject* control, int context);
int HelpContext(const QObject* control);

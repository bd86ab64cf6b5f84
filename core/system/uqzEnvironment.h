#pragma once
// Facts about this machine and its network that the client reports to the gateway, the two
// outside pages (public address, IP geolocation) and the program's shortcut. Class-level
// functions only; nothing here keeps state except the colour-depth hook.

#include "uqzGlobals.h"

#include <QByteArray>
#include <QString>

class TEnvironment {
public:
    static QByteArray GetWorkgroup();
    static QByteArray GetComputerName();
    static QByteArray GetMemoryMB();
    // Busies the calling thread for about one second.
    static QByteArray GetCPUSpeed();
    static QByteArray GetDiskFreeGB();
    static QByteArray GetDiskSizeGB();
    // Fixed drives are the mounted local disk filesystems, lettered from C in the order of
    // their mount points.
    static QByteArray GetVolumeSerial(char letter);
    static void GetFixedDriveSerials(TStringArray& list);
    static void GetAdapters(TStringArray& list);
    static QByteArray GetColourCount();
    static QByteArray GetOSVersion();
    // Blocking page reads; empty on any failure.
    static QByteArray GetPublicIP();
    static QByteArray GetIPInfo();
    // Kind 0 Desktop, 1 SendTo (none on this platform: empty), 2 Start Menu (the applications
    // menu folder); the folder ends with '/'.
    static QString GetShellFolder(int kind);
    static void CreateShortcut(int kind, const QString& fileName);
    static bool IsDeveloperWorkgroup();
    static bool IsDeveloperWorkgroup(const QByteArray& workgroup);

    // The core has no screen; the application tells it the colour depth in bits per pixel.
    using TColourDepthFunc = int (*)();
    static void SetColourDepthHook(TColourDepthFunc hook);

    // Separates the address from the hardware address in an adapter's text (code 146).
    static constexpr char AdapterSeparator = '\x92';

    // Pieces of the facts above, kept apart so that their formats can be checked.
    static QByteArray AdapterText(const QByteArray& address, const QByteArray& hardware);
    static QByteArray SerialFromUUID(const QByteArray& uuid);
    static QByteArray ReadPublicIP(const QByteArray& page);
    static QByteArray ReadIPInfo(const QByteArray& page);
    static QByteArray DesktopEntryExec(const QString& path);
};

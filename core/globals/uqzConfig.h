#pragma once
// Deployment settings: build-time defaults, each overridable by the environment variable
// KESTRANO_<NAME in upper case> (KESTRANO_SERVICEURL, KESTRANO_OUTERKEY, ...).

#include <QByteArray>

// The value of the named setting; an unknown name is a programming error and raises.
QByteArray ConfigValue(const char* name);

namespace Config {
inline QByteArray ServiceURL() { return ConfigValue("ServiceURL"); }
inline QByteArray OuterKey() { return ConfigValue("OuterKey"); }
inline QByteArray LoginToken() { return ConfigValue("LoginToken"); }
inline QByteArray IVBase() { return ConfigValue("IVBase"); }
inline QByteArray KeyBase() { return ConfigValue("KeyBase"); }
// The setting is UTF-8 text like every other; the cipher takes it one byte per character.
QByteArray WeaveAlphabet();
inline QByteArray DownloadSite() { return ConfigValue("DownloadSite"); }
inline QByteArray PublicIPPageURL() { return ConfigValue("PublicIPPageURL"); }
inline QByteArray IPInfoPageURL() { return ConfigValue("IPInfoPageURL"); }
inline QByteArray AdvertServer1() { return ConfigValue("AdvertServer1"); }
inline QByteArray AdvertServer2() { return ConfigValue("AdvertServer2"); }
inline QByteArray UpdatePublicKey() { return ConfigValue("UpdatePublicKey"); }
inline QByteArray HelpDeskAddress() { return ConfigValue("HelpDeskAddress"); }
inline QByteArray WebSite() { return ConfigValue("WebSite"); }
inline QByteArray ColourDialogCode() { return ConfigValue("ColourDialogCode"); }
}

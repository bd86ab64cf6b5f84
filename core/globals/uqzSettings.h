#pragma once
// The process-wide settings store: the session and machine facts that the login reply, every
// reply body and the worker threads write, and the gate, the protocol and the screens read.
// It lives in memory only.

#include "uqzGlobals.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct TClientSettings {
    quint8 UpgradeOffered = 0;      // non-zero: a newer client is offered
    quint8 IPInfoLevel = 0;         // 3: the login cannot go on without IPInfo
    QString PublicIP;
    QString CPUSpeed;
    QString NewsURL;
    QString GateURL;
    QString HelpURL;
    QByteArray IPInfo;              // packed table, 1 row x 8 cells of geolocation facts
    QByteArray BlockList;           // packed table of (pattern, field number) rows
    QString SavedMemberName;        // " " when the gateway knows no member for this machine
    QByteArray SpareText;
    quint8 GateMode = 0;
    qint32 IPInfoWait = 0;          // ms
    quint16 ServerFlags = 0;        // bit n - 2: server n is up
    qint32 RefreshMs = 0;
    // Declared by the gateway's record; nothing here writes them.
    QString ReservedText1;
    qint32 ReservedInt1 = 0;
    QString ReservedText2;
    qint32 ReservedInt2 = 0;

    bool operator==(const TClientSettings&) const = default;
};

// Every operation takes the store's lock: readers share it, a writer holds it alone and may
// take it again. GetSettings(true, ...) keeps the write lock until SetSettings(..., true);
// use TSettingsUpdate rather than the pair by hand.
class ISettings {
public:
    virtual ~ISettings() = default;

    virtual void Changed() = 0;
    virtual void SetSettings(const TClientSettings& Rec, bool ForUpdate) = 0;
    virtual void SetApplicationFolder(const QString& Folder) = 0;
    virtual void GetSettings(bool ForUpdate, TClientSettings& Rec) = 0;
    virtual quint8 GetGateMode() = 0;
    virtual QString GetApplicationFolder() = 0;
    virtual quint16 GetFlagWord() = 0;
    virtual bool IsServerUp(quint8 Server) = 0;
    virtual qint32 GetInteger() = 0;
    virtual void GetIntegerPair(qint32& First, qint32& Second) = 0;

    // A plain read of the whole record.
    TClientSettings GetSettings()
    {
        TClientSettings rec;
        GetSettings(false, rec);
        return rec;
    }
};

class TSettings : public ISettings {
public:
    explicit TSettings(TSync& Lock) : lock_(Lock) {}

    void Changed() override;
    void SetSettings(const TClientSettings& Rec, bool ForUpdate) override;
    void SetApplicationFolder(const QString& Folder) override;
    void GetSettings(bool ForUpdate, TClientSettings& Rec) override;
    using ISettings::GetSettings;
    quint8 GetGateMode() override;
    QString GetApplicationFolder() override;
    quint16 GetFlagWord() override;
    bool IsServerUp(quint8 Server) override;
    qint32 GetInteger() override;
    void GetIntegerPair(qint32& First, qint32& Second) override;

private:
    TSync& lock_;
    TClientSettings rec_;
    QString folder_;
};

// The single store, created on first use; it lives until the program ends.
ISettings& ClientSettings();

// A read-modify-write of the store: holds the write lock from construction until Commit
// stores the changed record, or until destruction, which on a path without Commit (an
// exception, an early return) puts the record back as it was and releases the lock.
class TSettingsUpdate {
public:
    explicit TSettingsUpdate(ISettings& Settings = ClientSettings());
    ~TSettingsUpdate();
    TSettingsUpdate(const TSettingsUpdate&) = delete;
    TSettingsUpdate& operator=(const TSettingsUpdate&) = delete;

    TClientSettings& Rec() { return rec_; }
    TClientSettings* operator->() { return &rec_; }
    void Commit();

private:
    ISettings& settings_;
    TClientSettings rec_;
    TClientSettings original_;
    bool open_ = true;
};

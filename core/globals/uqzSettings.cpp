#include "uqzSettings.h"

#include "uqzFirstUse.h"

namespace {

// Created on first use and never freed, so that a worker thread still running while the
// program ends finds both intact.
TSync& SettingsLock()
{
    static TSync* const lock = new TSync;
    return *lock;
}

TSettings* settingsInstance = nullptr;

} // namespace

void TSettings::Changed()
{
}

void TSettings::SetSettings(const TClientSettings& Rec, bool ForUpdate)
{
    TWriteLock lock(lock_);
    rec_ = Rec;
    // Ends the hold that GetSettings(true) began; a no-op for a caller that holds none.
    if (ForUpdate)
        lock_.EndWrite();
}

void TSettings::SetApplicationFolder(const QString& Folder)
{
    {
        TWriteLock lock(lock_);
        folder_ = Folder;
    }
    Changed();
}

void TSettings::GetSettings(bool ForUpdate, TClientSettings& Rec)
{
    if (ForUpdate) {
        lock_.BeginWrite();
        Rec = rec_;
        return;
    }
    TReadLock lock(lock_);
    Rec = rec_;
}

quint8 TSettings::GetGateMode()
{
    TReadLock lock(lock_);
    return rec_.GateMode;
}

QString TSettings::GetApplicationFolder()
{
    TReadLock lock(lock_);
    return folder_;
}

quint16 TSettings::GetFlagWord()
{
    return 0;
}

bool TSettings::IsServerUp(quint8 Server)
{
    if (Server < 2 || Server > 17)
        return false;
    TReadLock lock(lock_);
    return (rec_.ServerFlags >> (Server - 2)) & 1u;
}

qint32 TSettings::GetInteger()
{
    return 0;
}

void TSettings::GetIntegerPair(qint32& First, qint32& Second)
{
    TReadLock lock(lock_);
    First = rec_.ReservedInt1;
    Second = 0;
}

ISettings& ClientSettings()
{
    TSync& lock = SettingsLock();
    return CreateOnFirstUse(lock, settingsInstance, [&lock] {
        auto* store = new TSettings(lock);
        store->SetApplicationFolder(ApplicationFolder());
        return store;
    });
}

// ---- TSettingsUpdate ----

TSettingsUpdate::TSettingsUpdate(ISettings& Settings) : settings_(Settings)
{
    settings_.GetSettings(true, rec_);
    original_ = rec_;
}

TSettingsUpdate::~TSettingsUpdate()
{
    // An update abandoned half-way must not leave half its changes in the store.
    if (open_)
        settings_.SetSettings(original_, true);
}

void TSettingsUpdate::Commit()
{
    if (!open_)
        return;
    open_ = false;
    settings_.SetSettings(rec_, true);
}

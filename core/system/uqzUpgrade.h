#pragma once
// The self-update and the program's own file version.
//
// An update is fetched beside the program within a size and a time limit, checked against a
// detached Ed25519 signature published by the service and refused unless its version is newer
// than the running program's, and then put in place by a small sh script that runs after this
// process has ended. The file version is an ELF note that every build carries.

#include "uqzGlobals.h"

#include <QByteArray>
#include <QString>

// What the download reports on; the entry area's progress bar implements it.
class IUpgradeProgress {
public:
    virtual ~IUpgradeProgress() = default;
    virtual void SetTotalParts(qint64 total) = 0;
    virtual void SetPartsComplete(qint64 complete) = 0;
    virtual void SetPercent(int percent) = 0;
};

// A failed download, a refused file or a replacement that could not be prepared.
class EUpgradeError : public Exception {
public:
    using Exception::Exception;
};

class TUpgrade {
public:
    IUpgradeProgress* Progress = nullptr;  // not owned; may be null
    // The base of the update address, ending in "/".
    QByteArray BaseURL;
    // The program to replace; empty means the running executable.
    QString ProgramPath;
    // The process the script waits for; 0 means this one.
    qint64 ProcessID = 0;
    // When that process started, in clock ticks after boot (field 22 of /proc/PID/stat), so
    // that a new process under a reused id does not count as it; empty: read when the script
    // is written.
    QByteArray ProcessStartTime;

    // The largest update accepted, announced or received, in bytes.
    qint64 MaxSize = DefaultMaxSize;
    // The time the whole download of the update may take, in seconds.
    long TimeoutSeconds = DefaultTimeoutSeconds;
    // How long the script waits for the program to end before it goes on regardless, in seconds.
    int WaitSeconds = DefaultWaitSeconds;

    static constexpr qint64 DefaultMaxSize = qint64(256) * 1024 * 1024;
    static constexpr long DefaultTimeoutSeconds = 15 * 60;
    static constexpr int DefaultWaitSeconds = 60;

    bool Started() const { return started_; }

    // Once per object: download, verify, then hand over to the replacement script and ask the
    // application to quit. Every failure raises EUpgradeError and leaves the program as it was.
    void Execute();

    // Fetches BaseURL + "update/download.upd" into UpdateFile().
    void Download();
    // Checks the downloaded file against the service's signature, then that its version is
    // newer than the running program's; deletes it when either fails.
    void Verify();
    // Writes and starts the replacement script, then asks the application to quit.
    void WriteBatch();

    void WorkBegin(qint64 countMax);
    void Work(qint64 count);
    void WorkEnd();

    QString ProgramFile() const;
    QString UpdateFile() const;  // the program's path with ".upd"
    QString ScriptFile() const;  // the program's path with ".sh"

private:
    bool started_ = false;
};

// The "FileVersion" text of the file's version note; "0.0.0.0" when it has none or the file
// cannot be read as ELF.
QString GetFileVersion(const QString& fileName);
// The first and second "."-separated fields of the file version, modulo 256. A field that is
// not a number raises EConvertError.
quint8 FileVersionMajor(const QString& fileName);
quint8 FileVersionMinor(const QString& fileName);
// True when version text Candidate is a dotted list of numbers above Current, compared field
// by field (a missing field counts as 0). A candidate that is not such a list is never newer.
bool IsNewerVersion(const QString& candidate, const QString& current);

// The shell form of Text: single-quoted, so that nothing in it is expanded.
QByteArray ShellQuote(const QByteArray& text);

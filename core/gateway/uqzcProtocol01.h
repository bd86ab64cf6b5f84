#pragma once
// Version 01 of the client protocol: the hello, login, screen request and reply body, and the
// session key that changes with every reply.

#include "uqzcProtocol.h"

#include <QByteArray>
#include <QString>

// The facts of the login's machine fingerprint, in the order they are sent.
struct TMachineFacts {
    QByteArray ProgramPath;
    QByteArray DiskFreeGB;
    QByteArray DiskSizeGB;
    QByteArray Workgroup;
    QByteArray ColourCount;
    QByteArray OSVersion;
    QByteArray ComputerName;
    QByteArray MemoryMB;
    TStringArray Adapters;
    TStringArray DriveSerials;
};

class TClientProtocol01 : public TClientProtocol {
public:
    void AppendMachineInfo() override;
    void BuildHello() override;
    void ReadHello() override;
    void ReadLogin() override;
    void BuildRequest() override;
    void ReadBody() override;

protected:
    // The parts that differ from run to run; tests fix them.
    virtual QByteArray NewHelloKey();
    virtual QByteArray NewClientGUID();
    virtual TMachineFacts GatherMachineFacts();
};

// A GUID in its 16-byte memory form: Data1, Data2 and Data3 little-endian, then Data4.
QByteArray GUIDBytes(const class QUuid& id);

/*
 * Matches build kind and version numbers to one protocol class and hands the new object to the
 * caller; without a match it calls TerminateWithMessage, then throws EAbort.
 */
#include "uqzcProtocolFactory.h"

#include "ucProtocol01.h"
#include "uqzTerminate.h"

std::unique_ptr<TClientProtocol> CreateClientProtocol()
{
    return CreateClientProtocol(TClientProtocol::ClientVersionMajor(), TClientProtocol::ClientVersionMinor());
}

std::unique_ptr<TClientProtocol> CreateClientProtocol(quint8 major, quint8 minor)
{
    if (BuildKind == 2 && major == 1 && minor == 6)
        return std::make_unique<TClientProtocol01xx>();
    TerminateWithMessage(QStringLiteral("Protocol-Version mismatch"));
    throw EAbort();
}

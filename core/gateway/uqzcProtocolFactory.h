#pragma once
// Picks the protocol for the running client from its build kind and file version.

#include "uqzcProtocol.h"

#include <memory>

// The protocol of this client; a version it does not speak ends the program
// ("Protocol-Version mismatch") and raises the silent abort.
std::unique_ptr<TClientProtocol> CreateClientProtocol();
// The same choice for the given version numbers.
std::unique_ptr<TClientProtocol> CreateClientProtocol(quint8 major, quint8 minor);

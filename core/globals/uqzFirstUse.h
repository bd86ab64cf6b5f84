#pragma once
// Creation on first use of a process-wide instance, under its module's lock.

#include "uqzGlobals.h"

// Returns *instance, creating it with make() under the write lock when it is missing. make()
// runs inside the write lock, which its own calls on the lock may take again.
template <class T, class Make>
T& CreateOnFirstUse(TSync& lock, T*& instance, Make&& make)
{
    {
        TReadLock read(lock);
        if (instance)
            return *instance;
    }
    TWriteLock write(lock);
    if (!instance)
        instance = make();
    return *instance;
}

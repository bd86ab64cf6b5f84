/*
 * Maps byte keys to picture data and colour text in one list of heap entries that the object owns,
 * kept in key order. The constructor hands the list its comparison and disposal functions before
 * anything is added or sought. Finding and removing both go through IndexOf, and adding removes
 * first, so a key has one entry at most.
 */
#include "uProxies.h"

#include <cstring>

namespace {
void DisposeEntry(void* item)
{
    delete static_cast<TLookupEntry*>(item);
}
}  // namespace

TMasterProxy::TMasterProxy(TNotify OnNotify) : TProxy(std::move(OnNotify))
{
    lookup_.Compare = &TMasterProxy::CompareKeys;
    lookup_.Dispose = &DisposeEntry;
}

TMasterProxy::~TMasterProxy()
{
    lookup_.ClearAndFree();
}

int TMasterProxy::CompareKeys(const void* A, const void* B)
{
    const QByteArray& a = static_cast<const TLookupEntry*>(A)->Key;
    const QByteArray& b = static_cast<const TLookupEntry*>(B)->Key;
    const qsizetype common = std::min(a.size(), b.size());
    const int c = common ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    // When the shared bytes are equal the length decides below: "Team1" comes before "Team12".
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int TMasterProxy::IndexOf(const QByteArray& Key) const
{
    const TLookupEntry probe{Key, {}, {}};
    int index = -1;
    const int c = lookup_.Find(&probe, index);
    return (index >= 0 && c == 0) ? index : -1;
}

void TMasterProxy::AddLookup(const QByteArray& Key, const QByteArray& Data, const QString& Colour)
{
    RemoveLookup(Key);
    lookup_.AddSorted(new TLookupEntry{Key, Data, Colour});
}

void TMasterProxy::FindLookup(const QByteArray& Key, QByteArray& Data, QString& Colour) const
{
    const int index = IndexOf(Key);
    if (index < 0) {
        Data = NotCached;
        return;
    }
    const auto* entry = static_cast<const TLookupEntry*>(lookup_[index]);
    Data = entry->Data;
    Colour = entry->Colour;
}

void TMasterProxy::RemoveLookup(const QByteArray& Key)
{
    const int index = IndexOf(Key);
    if (index < 0)
        return;
    // Fetched before Delete, after which this index no longer names the entry.
    void* item = lookup_[index];
    lookup_.Delete(index);
    DisposeEntry(item);
}

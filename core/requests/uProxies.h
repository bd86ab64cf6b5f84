#pragma once
// The master request objects' base: the image cache that the screens of an area share.

#include "uProxy.h"

// One cached picture: key ("Team", "Sponsor" or "Book" and an id), JPEG bytes, colour text.
struct TLookupEntry {
    QByteArray Key;
    QByteArray Data;
    QString Colour;
};

class TMasterProxy : public TProxy {
public:
    explicit TMasterProxy(TNotify OnNotify);
    ~TMasterProxy() override;
    TMasterProxy(const TMasterProxy&) = delete;
    TMasterProxy& operator=(const TMasterProxy&) = delete;

    // Replaces any entry of Key.
    void AddLookup(const QByteArray& Key, const QByteArray& Data, const QString& Colour);
    // Data "-" (and Colour untouched) when Key is not cached.
    void FindLookup(const QByteArray& Key, QByteArray& Data, QString& Colour) const;
    void RemoveLookup(const QByteArray& Key);
    int LookupCount() const { return lookup_.Count(); }

    // Ordinal, case-sensitive comparison of two entries' keys: -1, 0 or 1.
    static int CompareKeys(const void* A, const void* B);

    static inline const QByteArray NotCached = QByteArrayLiteral("-");

private:
    // The index of Key's entry, or -1.
    int IndexOf(const QByteArray& Key) const;

    TSearchList lookup_;
};

#pragma once
// Byte strings of the wire: length-prefixed fields, raw values, packed tables and FindText.
// Every string may hold any byte, zero included; nothing here reads it as text.

#include "uqzGlobals.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <type_traits>

// A packed table or field that cannot be read.
class ENotPacked : public Exception {
public:
    ENotPacked() : Exception(QStringLiteral("Not packed")) {}
};

// TakeField or TakeRaw on fewer bytes than they take, or a field whose length is negative.
class EMalformedData : public Exception {
public:
    using Exception::Exception;
};

class TSplice {
public:
    static void AppendField(QByteArray& s, const QByteArray& value);
    static void AppendRaw(QByteArray& s, const void* buffer, int count);
    static void PrependField(QByteArray& s, const QByteArray& value);
    static void PrependRaw(QByteArray& s, const void* buffer, int count);
    static void PutRaw(QByteArray& s, const void* buffer, int count, int& offset, int growBy);
    static void PutField(QByteArray& s, const QByteArray& value, int& offset, int growBy);
    static void TakeField(QByteArray& s, QByteArray& value);
    static void TakeRaw(QByteArray& s, void* buffer, int count);
    static void CopyBytes(const QByteArray& s, int position, int length, QByteArray& dest);
    static void WriteHeader(QByteArray& s, qint32 rows, qint32 columns);
    static void Unpack(const QByteArray& packed, TStringMultiArray& table);

    // Typed raw values in little-endian order (int32, u16, u8, double ...).
    template <typename T>
    static void AppendRaw(QByteArray& s, T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        const auto le = ToLittle(value);
        AppendRaw(s, &le, int(sizeof le));
    }
    template <typename T>
    static void PrependRaw(QByteArray& s, T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        const auto le = ToLittle(value);
        PrependRaw(s, &le, int(sizeof le));
    }
    template <typename T>
    static T TakeRaw(QByteArray& s)
    {
        static_assert(std::is_arithmetic_v<T>);
        T le{};
        TakeRaw(s, &le, int(sizeof le));
        return FromLittle(le);
    }
    static QByteArray TakeField(QByteArray& s)
    {
        QByteArray v;
        TakeField(s, v);
        return v;
    }

private:
    template <typename T>
    static T ToLittle(T v)
    {
        if constexpr (std::is_integral_v<T> && sizeof(T) > 1)
            return qToLittleEndian(v);
        else
            return v;  // doubles and bytes: this machine is little-endian (checked in the .cpp)
    }
    template <typename T>
    static T FromLittle(T v)
    {
        if constexpr (std::is_integral_v<T> && sizeof(T) > 1)
            return qFromLittleEndian(v);
        else
            return v;
    }
};

// The 1-based position of subText in text at or after Start (Forward) or at or before it
// (backward; Start 0 means from the end); 0 when absent. Case-insensitive compares fold only
// the ASCII letters a to z.
int FindText(const QByteArray& subText, const QByteArray& text, bool caseSensitive, int start, bool forward);

// The fixed upper-case table of the case-insensitive search.
const quint8* UpperCaseTable();

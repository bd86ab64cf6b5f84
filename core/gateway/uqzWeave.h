#pragma once
// The cipher of every exchange with the gateway: Blowfish with four block modes, a fixed
// padding rule and a text encoding of its own, and the Weave routine built on it.

#include "uqzGlobals.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>

// Key and IV errors.
class EKError : public Exception {
public:
    using Exception::Exception;
};

// Cipher text too short (or not a whole number of blocks).
class EInputError : public Exception {
public:
    using Exception::Exception;
};

enum TWeaveMode : quint8 {
    wmStraight,      // ECB
    wmChains,        // CBC
    wmHatches,       // CFB, 64-bit feedback
    wmCrissCrosses,  // OFB, 64-bit feedback
};

enum TStringMode : quint8 {
    smApplied,  // cipher text travels in the weave text encoding
    smNormal,   // cipher text is raw bytes
};

// The Blowfish working context: key-dependent tables and the working block.
class TWeaver {
public:
    std::uint32_t P[18];
    std::uint32_t S[4][256];
    std::uint32_t L = 0;  // working block, left (first) half
    std::uint32_t R = 0;

    // Tables from their initial values through the standard key schedule (1 to 56 bytes).
    void Expand(const quint8* key, int length);
    void Encipher(std::uint32_t& l, std::uint32_t& r) const;
    void Decipher(std::uint32_t& l, std::uint32_t& r) const;
    void Wipe();
};

class TWeave : public QObject {
public:
    explicit TWeave(QObject* owner = nullptr);
    ~TWeave() override;

    // Raises EKError "weave3" unless the key holds 1 to 56 bytes; the state then is unchanged.
    void SetKey(const QByteArray& key);
    // Folds the IV text onto the 8-byte chaining register (shorter texts are zero-padded).
    void SetIV(const QByteArray& iv);

    QByteArray Encrypt(const QByteArray& data);
    QByteArray Decrypt(const QByteArray& data);
    // Wipes the key-dependent state; the object needs a new key (and IV) before further use.
    void Burn();

    bool Keyed() const { return keyed_; }
    bool IVSet() const { return ivSet_; }
    TWeaveMode WeaveMode() const { return weaveMode_; }
    void SetWeaveMode(TWeaveMode mode) { weaveMode_ = mode; }
    TStringMode StringMode() const { return stringMode_; }
    void SetStringMode(TStringMode mode) { stringMode_ = mode; }

    // Base64's bit layout over WeaveAlphabet, without padding characters.
    static QByteArray EncodeText(const QByteArray& bytes);
    static QByteArray EncodeText(const QByteArray& bytes, const QByteArray& alphabet);
    // Raises EConvertError "weave9" on a character outside the alphabet.
    static QByteArray DecodeText(const QByteArray& text);
    static QByteArray DecodeText(const QByteArray& text, const QByteArray& alphabet);

private:
    void CheckReady() const;
    void EncryptBlocks(quint8* data, qsizetype blocks);
    void DecryptBlocks(quint8* data, qsizetype blocks);

    std::unique_ptr<TWeaver> weaver_;
    bool keyed_ = false;
    bool ivSet_ = false;
    std::uint32_t chainL_ = 0;  // chaining register, big-endian halves
    std::uint32_t chainR_ = 0;
    TWeaveMode weaveMode_ = wmStraight;
    TStringMode stringMode_ = smApplied;
};

// Replaces Data by its encipherment (Encrypt true) or decipherment under the salt: CBC, IV
// text IVBase + Salt, key text KeyBase + Salt, cipher text in the weave text encoding.
// When it raises, Data is unchanged.
void Weave(const QByteArray& Salt, QByteArray& Data, bool Encrypt);

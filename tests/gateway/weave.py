"""The gateway's side of the cipher layer: Blowfish in CBC under a key and an IV formed from a
salt, with the client's padding rule and its 64-character text encoding."""

import base64
import unicodedata

from Cryptodome.Cipher import Blowfish

_STANDARD = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'


class WeaveError(Exception):
    pass


def fold_iv(text):
    """Every byte of the IV text XORed into position i mod 8 of a zeroed register."""
    register = bytearray(8)
    for i, b in enumerate(text):
        register[i % 8] ^= b
    return bytes(register)


def pad(data):
    n = 8 - len(data) % 8
    return data + bytes([n]) * n


def unpad(data):
    last = data[-1]
    if 1 <= last <= 8:
        return data[:-last]
    return data[:-1]


class Weave:
    def __init__(self, alphabet, iv_base, key_base):
        if isinstance(alphabet, bytes):
            alphabet = alphabet.decode('utf-8')
        if len(alphabet) != 64 or len(set(alphabet)) != 64 or not all(map(_one_byte_printable, alphabet)):
            raise ValueError('the weave alphabet needs 64 distinct printable characters of Latin-1')
        self.alphabet = alphabet
        self.iv_base = _bytes(iv_base)
        self.key_base = _bytes(key_base)
        self._to_standard = str.maketrans(alphabet, _STANDARD)
        self._from_standard = str.maketrans(_STANDARD, alphabet)

    # ---- text encoding: Base64's bit layout over our own alphabet, never padded ----
    def encode_text(self, data):
        return base64.b64encode(data).decode('ascii').rstrip('=').translate(self._from_standard)

    def decode_text(self, text):
        if isinstance(text, bytes):
            text = text.decode('latin-1')
        for ch in text:
            if ch not in self.alphabet:
                raise WeaveError('weave9')
        tail = len(text) % 4
        if tail == 1:
            text = text[:-1]
            tail = 0
        standard = text.translate(self._to_standard) + '=' * ((4 - tail) % 4)
        return base64.b64decode(standard)

    # ---- the salted CBC call: a fresh key and IV from the salt every time ----
    def encrypt(self, salt, data):
        """Plain bytes to weave text (str)."""
        if not data:
            return ''
        salt = _bytes(salt)
        return self.encode_text(encrypt_bytes(self.key_base + salt, fold_iv(self.iv_base + salt),
                                              bytes(data)))

    def decrypt(self, salt, text):
        """Weave text to plain bytes; raises WeaveError on text that cannot be ours."""
        if not text:
            return b''
        salt = _bytes(salt)
        return decrypt_bytes(self.key_base + salt, fold_iv(self.iv_base + salt),
                             self.decode_text(text))


def _one_byte_printable(ch):
    # The client carries weave text one byte per character (Latin-1), and only printable ones.
    return ord(ch) <= 0xFF and unicodedata.category(ch) not in ('Cc', 'Cf')


def text_bytes(text):
    """Weave text inside a byte string: one byte per character, as the client puts it there."""
    return text.encode('latin-1')


def _blowfish(key, iv):
    # The cipher library takes 4 to 56 key bytes; the salted keys are always 8 bytes or more.
    if not 4 <= len(key) <= 56:
        raise WeaveError('weave3')
    return Blowfish.new(key, Blowfish.MODE_CBC, iv=iv)


def encrypt_bytes(key, iv, data):
    """Padded Blowfish-CBC of non-empty data."""
    return _blowfish(key, iv).encrypt(pad(data))


def decrypt_bytes(key, iv, data):
    if len(data) < 8 or len(data) % 8:
        raise WeaveError('weave8')
    return unpad(_blowfish(key, iv).decrypt(data))


def _bytes(value):
    if isinstance(value, str):
        return value.encode('utf-8')
    return bytes(value)

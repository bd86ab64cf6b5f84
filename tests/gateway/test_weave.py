import os
import sys
import unittest

from Cryptodome.Cipher import Blowfish

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from weave import Weave, WeaveError, decrypt_bytes, encrypt_bytes, fold_iv  # noqa: E402

ALPHABET = '-aLs0NVlm51rRo3jXcxwGMhkzETfOQ2UBnA9i6Yuvy_4HPbWFCD8ISe7tKqgpZdJ'

# Published Blowfish vectors (Eric Young's ECB set), key / plain / cipher.
VECTORS = [
    ('0000000000000000', '0000000000000000', '4EF997456198DD78'),
    ('FFFFFFFFFFFFFFFF', 'FFFFFFFFFFFFFFFF', '51866FD5B85ECB8A'),
    ('3000000000000000', '1000000000000001', '7D856F9A613063F2'),
    ('1111111111111111', '1111111111111111', '2466DD878B963C9D'),
    ('0123456789ABCDEF', '1111111111111111', '61F9C3802281B096'),
    ('FEDCBA9876543210', '0123456789ABCDEF', '0ACEAB0FC6A0A28D'),
    ('7CA110454A1A6E57', '01A1D6D039776742', '59C68245EB05282B'),
    ('F0E1D2C3', 'FEDCBA9876543210', 'BE1E639408640F05'),
    ('F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677', 'FEDCBA9876543210', '05044B62FA52D080'),
]


class BlowfishTest(unittest.TestCase):
    def test_published_vectors(self):
        # One block under a zero IV is the plain block cipher; the padding block is cut away.
        for key, plain, cipher in VECTORS:
            with self.subTest(key=key):
                out = encrypt_bytes(bytes.fromhex(key), bytes(8), bytes.fromhex(plain))
                self.assertEqual(out[:8].hex().upper(), cipher)
                self.assertEqual(decrypt_bytes(bytes.fromhex(key), bytes(8), out),
                                 bytes.fromhex(plain))

    def test_padding(self):
        key, iv = b'kB8wsalt', bytes(8)
        self.assertEqual(len(encrypt_bytes(key, iv, b'1234567')), 8)
        whole = encrypt_bytes(key, iv, b'12345678')
        self.assertEqual(len(whole), 16)
        raw = Blowfish.new(key, Blowfish.MODE_CBC, iv=iv).decrypt(whole)
        self.assertEqual(raw, b'12345678' + b'\x08' * 8)
        # A last byte of 0 or above 8 loses exactly one byte.
        for last in (0, 9, 200):
            block = encrypt_bytes(key, iv, b'abcdefg' + bytes([last]))[:8]
            self.assertEqual(decrypt_bytes(key, iv, block), b'abcdefg')
        with self.assertRaisesRegex(WeaveError, 'weave8'):
            decrypt_bytes(key, iv, b'1234567')
        with self.assertRaisesRegex(WeaveError, 'weave8'):
            decrypt_bytes(key, iv, b'123456789')

    def test_iv_fold(self):
        self.assertEqual(fold_iv(b''), bytes(8))
        self.assertEqual(fold_iv(b'abc'), b'abc' + bytes(5))
        nine = bytes(range(1, 10))
        self.assertEqual(fold_iv(nine)[0], 1 ^ 9)
        self.assertEqual(fold_iv(nine)[1:], nine[1:8])


class SignatureTest(unittest.TestCase):
    def test_rfc8032_second_vector(self):
        import outside
        seed = bytes.fromhex('4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb')
        signature, public = outside.sign(seed, b'\x72')
        self.assertEqual(public.hex(), '3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c')
        self.assertEqual(signature.hex(), '92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da'
                                          '085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00')


class WeaveTextTest(unittest.TestCase):
    def setUp(self):
        self.weave = Weave(ALPHABET, 'iv4Z', 'kB8w')

    def test_base64_layout_over_the_alphabet(self):
        # "Man" is TWFu in Base64: indices 19, 22, 5, 46.
        self.assertEqual(self.weave.encode_text(b'Man'), ''.join(ALPHABET[i] for i in (19, 22, 5, 46)))
        self.assertEqual(self.weave.encode_text(b'M'), ALPHABET[19] + ALPHABET[16])
        self.assertEqual(self.weave.decode_text(ALPHABET[19] + ALPHABET[16]), b'M')
        # A single leftover character gives nothing.
        self.assertEqual(self.weave.decode_text(self.weave.encode_text(b'Man') + ALPHABET[3]), b'Man')
        with self.assertRaisesRegex(WeaveError, 'weave9'):
            self.weave.decode_text('abc=')

    def test_golden_texts_of_the_default_settings(self):
        # The same vectors pin the client's cipher.
        for salt, plain, cipher in [
                (b'Rk7vQ2', b'A', '0xv_XDWb32p'),
                (b'Rk7vQ2', b'12345678', '_mdd1gNvtSnWW7NvNzFufF'),
                (b'Rk7vQ2', b'Hello, gateway!', 'owU0iD2vKbgH3nD9HahJa-'),
                (b'', b'Kestrano', '3FES-Rm6ByO4djhd3iiNNX'),
                (b'a1B2c3D4e5F6g7H8', b'The quick brown fox jumps over the lazy dog',
                 'Pvc0FxGXocaQajI725F_CVLNGnsqmwGicMNgNfAOzo35dS4mnE_JZ8_ELbMA9QA8')]:
            with self.subTest(plain=plain):
                self.assertEqual(self.weave.encrypt(salt, plain), cipher)
                self.assertEqual(self.weave.decrypt(salt, cipher), plain)

    def test_salted_round_trip(self):
        for data in (b'\x00', b'x' * 7, b'y' * 8, bytes(range(256))):
            text = self.weave.encrypt(b'Rk7vQ2', data)
            self.assertTrue(set(text) <= set(ALPHABET))
            self.assertEqual(self.weave.decrypt(b'Rk7vQ2', text), data)
        self.assertEqual(len(self.weave.encrypt(b'Rk7vQ2', b'1')), 11)
        self.assertEqual(self.weave.encrypt(b'Rk7vQ2', b''), '')
        self.assertEqual(self.weave.decrypt(b'Rk7vQ2', ''), b'')
        self.assertNotEqual(self.weave.encrypt(b'Rk7vQ2', b'same'), self.weave.encrypt(b'Rk7vQ3', b'same'))


if __name__ == '__main__':
    unittest.main()

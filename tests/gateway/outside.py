"""The two outside pages the client reads its public address and geolocation from, and the
update file with its detached Ed25519 signature."""

import html
import os
import subprocess
import tempfile

import sample

# The heading's lead-in before the address is exactly 11 characters.
MYIP_LEAD_IN = 'Your IP is '
assert len(MYIP_LEAD_IN) == 11

DEFAULT_UPDATE = b'KESTRANO UPDATE 1.6.1 (test gateway)\n' + bytes(range(256))

# PKCS#8 wrapping of a raw 32-byte Ed25519 seed.
_ED25519_PKCS8_PREFIX = bytes.fromhex('302e020100300506032b657004220420')


def myip_page(address):
    return ('<!DOCTYPE html>\n<html><head><title>What is my IP</title></head>\n<body>\n'
            '<h1>%s%s</h1>\n<p>Seen from the outside.</p>\n</body></html>\n'
            % (MYIP_LEAD_IN, html.escape(address)))


def ipinfo_page(info):
    # "ip address:" appears twice: the reader takes the value after the second one.
    rows = ''.join('<tr><td>%s:</td><td>%s</td></tr>\n'
                   % (html.escape(label.title() if label != 'isp' else 'ISP'),
                      html.escape(info.get(label, '')))
                   for label in sample.IP_INFO_LABELS)
    return ('<!DOCTYPE html>\n<html><head><title>IP lookup</title></head>\n<body>\n'
            '<h1>Geolocation</h1>\n<p>Look up any IP address: type it in the box.</p>\n'
            '<table>\n%s</table>\n</body></html>\n' % rows)


class UpdateFile:
    def __init__(self):
        self.data = None
        self.signature = None
        self.public_key = None

    def set(self, data, seed_hex):
        signature, public_key = sign(bytes.fromhex(seed_hex), data)
        self.data, self.signature, self.public_key = data, signature, public_key

    def describe(self):
        return {'size': len(self.data) if self.data is not None else None,
                'public_key_hex': self.public_key.hex() if self.public_key else None}


def sign(seed, data):
    """(64-byte signature, 32-byte public key) of data under the Ed25519 seed, by openssl."""
    if len(seed) != 32:
        raise ValueError('an Ed25519 private key is 32 bytes (64 hex digits)')
    if not data:
        raise ValueError('openssl signs no empty file')
    with tempfile.TemporaryDirectory() as folder:
        key = os.path.join(folder, 'key.der')
        message = os.path.join(folder, 'message')
        sig = os.path.join(folder, 'sig')
        fd = os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(fd, 'wb') as f:
            f.write(_ED25519_PKCS8_PREFIX + seed)
        with open(message, 'wb') as f:
            f.write(data)
        subprocess.run(['openssl', 'pkeyutl', '-sign', '-rawin', '-keyform', 'DER',
                        '-inkey', key, '-in', message, '-out', sig],
                       check=True, capture_output=True)
        public = subprocess.run(['openssl', 'pkey', '-inform', 'DER', '-in', key, '-pubout',
                                 '-outform', 'DER'], check=True, capture_output=True).stdout
        with open(sig, 'rb') as f:
            signature = f.read()
    if len(signature) != 64:
        raise RuntimeError('openssl gave a signature of %d bytes' % len(signature))
    return signature, public[-32:]

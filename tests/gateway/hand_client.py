"""A client side of the wire written out by hand from the layout tables, for the gateway's own
tests. It shares nothing with the gateway's modules: its cipher calls the library directly."""

import base64
import struct
import zlib

from Cryptodome.Cipher import Blowfish

STANDARD = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
DEFAULTS = {
    'OuterKey': 'Rk7vQ2', 'LoginToken': 'KsT9vM2x', 'IVBase': 'iv4Z', 'KeyBase': 'kB8w',
    'WeaveAlphabet': '-aLs0NVlm51rRo3jXcxwGMhkzETfOQ2UBnA9i6Yuvy_4HPbWFCD8ISe7tKqgpZdJ',
}


class Settings:
    def __init__(self, values=None):
        values = dict(DEFAULTS, **(values or {}))
        self.outer = values['OuterKey'].encode()
        self.token = values['LoginToken'].encode()
        self.iv_base = values['IVBase'].encode()
        self.key_base = values['KeyBase'].encode()
        self.alphabet = values['WeaveAlphabet']

    def W(self, salt, data):
        iv = bytearray(8)
        for i, b in enumerate(self.iv_base + salt):
            iv[i % 8] ^= b
        n = 8 - len(data) % 8
        cipher = Blowfish.new(self.key_base + salt, Blowfish.MODE_CBC, iv=bytes(iv))
        raw = cipher.encrypt(data + bytes([n]) * n)
        return base64.b64encode(raw).decode().rstrip('=').translate(
            str.maketrans(STANDARD, self.alphabet))

    def unW(self, salt, text):
        iv = bytearray(8)
        for i, b in enumerate(self.iv_base + salt):
            iv[i % 8] ^= b
        std = text.translate(str.maketrans(self.alphabet, STANDARD))
        raw = base64.b64decode(std + '=' * (-len(std) % 4))
        plain = Blowfish.new(self.key_base + salt, Blowfish.MODE_CBC, iv=bytes(iv)).decrypt(raw)
        last = plain[-1]
        return plain[:-last] if 1 <= last <= 8 else plain[:-1]

    def wrap(self, route, body, major=1, minor=6):
        return route + self.W(self.outer, struct.pack('<i', len(body) + 2) + bytes([major, minor]) + body)


def fld(b):
    return struct.pack('<i', len(b)) + b


class Cursor:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        assert self.pos + n <= len(self.data), 'reply ran short'
        piece = self.data[self.pos:self.pos + n]
        self.pos += n
        return piece

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))[0]

    def field(self):
        return self.take(self.unpack('<i'))

    def rest(self):
        return self.take(len(self.data) - self.pos)


class Reply:
    """The parts of one reply, read in the order the client reads them."""

    def __init__(self, settings, text):
        self.info = None
        self.flags = None
        k = text[:1]
        if k == 'A' or not ('B' <= k <= 'I'):
            c = Cursor(settings.unW(settings.outer, text[1:]))
            self.info = {'text': c.field().decode(), 'int': c.unpack('<i'),
                         'value': c.unpack('<d'), 'time_b': c.unpack('<d')}
            text = c.rest().decode('latin-1')
            k = text[:1]
        self.kind = k
        self.status = int(text[1:5])
        if k == 'B':
            c = Cursor(settings.unW(settings.outer, text[5:]))
            self.flags = c.unpack('<H')
            self.rest_text = None
            self.screen_reply = c.rest()
        else:
            self.rest_text = text[5:]


class HandClient:
    def __init__(self, send, settings=None):
        self.send = send          # text -> reply text
        self.s = settings or Settings()
        self.prev = (0, 0)

    def hello_body(self, half=b'!#%&', guid=bytes(range(16))):
        return b'\x01' + half + guid

    def hello(self, half=b'!#%&', guid=bytes(range(16))):
        reply = Reply(self.s, self.send(self.s.wrap('C', self.hello_body(half, guid))))
        assert reply.status == 0, reply.status
        c = Cursor(self.s.unW(self.s.outer, reply.rest_text))
        n = c.unpack('<i')
        assert n == len(c.data) - 4 == 20, n
        self.guid = c.take(16)
        self.key = half + c.take(4)
        return reply

    def login_data(self, token=None, adapters=(b'192.168.1.20\x92' + b'00-1A-2B-3C-4D-5E\x92',),
                   drives=(b'1A2B3C4D',)):
        facts = [b'/opt/kestrano/kestrano', b'120.5', b'476.9', b'WORKGROUP', b'16777216',
                 b'Linux 6.1 (Debian 12)', b'DESK01', b'15890.2']
        out = fld(self.s.token if token is None else token) + b''.join(fld(f) for f in facts)
        out += bytes([len(adapters)]) + b''.join(fld(a) for a in adapters)
        out += bytes([len(drives)]) + b''.join(fld(d) for d in drives)
        return out

    def login(self, **kw):
        body = b'\x02' + self.guid + self.s.W(self.key, self.login_data(**kw)).encode('latin-1')
        reply = Reply(self.s, self.send(self.s.wrap('C', body)))
        if reply.status != 0:
            return reply
        c = Cursor(self.s.unW(self.key, reply.rest_text))
        assert c.unpack('<i') == len(c.data) - 4
        self.session_id = c.unpack('<i')
        self.key = c.take(8)
        reply.login = {
            'server_flags': c.unpack('<H'), 'refresh_ms': c.unpack('<i'),
            'upgrade_offered': c.unpack('<B'), 'ip_info_level': c.unpack('<B'),
            'ip_info_wait': c.unpack('<i'), 'news_url': c.field().decode(),
            'gate_url': c.field().decode(), 'help_url': c.field().decode(),
            'saved_member_name': c.field().decode(), 'spare_text': c.field().decode(),
            'block_list': c.field()}
        assert c.pos == len(c.data)
        return reply

    def request_text(self, screen, method, payload=b'', route=None, timing=None):
        t = timing or {}
        data = bytes(self.prev) + struct.pack(
            '<dddddidi', t.get('operation_ms', 12.5), t.get('client_ms', 2.5),
            t.get('delta_b', 0.0), t.get('delta_a', 1.25), t.get('server_time_a', 3.0),
            t.get('reply_int', 0), t.get('server_value', 0.0), t.get('server_int', 0))
        data += fld(t.get('reply_text', b'')) + fld(t.get('server_text', b''))
        data += bytes([screen, method]) + payload
        body = b'\x03' + self.guid + struct.pack('<i', self.session_id) + self.s.W(self.key, data).encode('latin-1')
        if route is None:
            group = {1: 2, 2: 2, 3: 2, 4: 2, 5: 4, 6: 4, 7: 4, 8: 3, 9: 3, 10: 3, 11: 3, 12: 5,
                     13: 5, 14: 8, 100: 7, 101: 7, 200: 6}.get(screen, 0)
            route = chr(ord('A') + group)
        return self.s.wrap(route, body)

    def request(self, screen, method, payload=b'', **kw):
        reply = Reply(self.s, self.send(self.request_text(screen, method, payload, **kw)))
        self.prev = (screen, method)
        if reply.kind == 'B' or reply.status != 0:
            return reply
        c = Cursor(self.s.unW(self.key, reply.rest_text))
        n = c.unpack('<i')
        assert n == len(c.data) - 4, (n, len(c.data))
        body = Cursor(zlib.decompress(c.rest()))
        reply.flags_low = body.unpack('<B')
        assert body.unpack('<i') == self.session_id
        self.key = body.take(8)
        reply.server_time_a = body.unpack('<d')
        reply.reply_int = body.unpack('<i')
        reply.reply_text = body.field().decode()
        reply.screen_reply = body.rest()
        reply.result = struct.unpack('<i', reply.screen_reply[:4])[0]
        return reply

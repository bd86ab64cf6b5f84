import os
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gateway import Gateway  # noqa: E402
from hand_client import DEFAULTS, Cursor, HandClient, Settings, fld  # noqa: E402


def packed(rows, columns):
    return b'P' + struct.pack('<ii', len(rows), columns) + b''.join(fld(c) for r in rows for c in r)


class WireFixture(unittest.TestCase):
    def setUp(self):
        self.gateway = Gateway(dict(DEFAULTS), seed=7)
        self.client = HandClient(self.gateway.handle)

    def session(self):
        self.client.hello()
        reply = self.client.login()
        self.assertEqual(reply.status, 0)
        return reply

    def last(self, kind='requests'):
        return self.gateway.snapshot(kind)[-1]


class HelloLoginTest(WireFixture):
    def test_hello_request_golden(self):
        s = Settings()
        body = self.client.hello_body()
        self.assertEqual(len(body), 21)
        text = s.wrap('C', body)
        self.assertEqual(text, 'C_3okpHkBkiqzLbutXKrsskhhLFN1ZkYqYE21NVjNxci')
        outer = s.unW(s.outer, text[1:])
        self.assertEqual(outer[:6], bytes.fromhex('17000000') + b'\x01\x06')

    def test_hello_then_login_keeps_every_fact(self):
        self.client.hello()
        hello = self.last()
        self.assertEqual(hello['type'], 'hello')
        self.assertEqual(hello['client_guid'], bytes(range(16)).hex())
        self.assertEqual(hello['guid'], self.client.guid.hex())
        key_after_hello = self.client.key
        reply = self.client.login()
        self.assertEqual(reply.status, 0)
        self.assertNotEqual(self.client.key, key_after_hello)
        facts = self.last('logins')
        self.assertEqual(facts, {
            'guid': self.client.guid.hex(), 'token_ok': True, 'session_id': self.client.session_id,
            'path': '/opt/kestrano/kestrano', 'disk_free_gb': '120.5', 'disk_size_gb': '476.9',
            'workgroup': 'WORKGROUP', 'colours': '16777216', 'os': 'Linux 6.1 (Debian 12)',
            'computer': 'DESK01', 'memory_mb': '15890.2',
            'adapters': ['192.168.1.20\ufffd00-1A-2B-3C-4D-5E\ufffd'],
            'adapters_hex': [(b'192.168.1.20\x92' + b'00-1A-2B-3C-4D-5E\x92').hex()],
            'drives': ['1A2B3C4D']})
        login = reply.login
        self.assertEqual(login['server_flags'], 0x7F)
        self.assertEqual(login['saved_member_name'], ' ')
        self.assertEqual(login['gate_url'], 'http://127.0.0.1/gate/qzgate.dll/gate')
        self.assertEqual(login['block_list'], packed([], 2))

    def test_login_reply_carries_the_settings(self):
        self.gateway.update_settings({
            'server_flags': 0x0105, 'refresh_ms': 30000, 'upgrade_offered': 1,
            'ip_info_level': 3, 'ip_info_wait': 250, 'news_url': 'http://n/',
            'gate_url': 'http://g/gate', 'help_url': 'http://h/', 'saved_member_name': 'alice',
            'spare_text': 'spare', 'block_list': [['GB;IE', 1], ['10.0.', 0]]})
        self.client.hello()
        login = self.client.login().login
        self.assertEqual(login, {
            'server_flags': 0x0105, 'refresh_ms': 30000, 'upgrade_offered': 1,
            'ip_info_level': 3, 'ip_info_wait': 250, 'news_url': 'http://n/',
            'gate_url': 'http://g/gate', 'help_url': 'http://h/', 'saved_member_name': 'alice',
            'spare_text': 'spare',
            'block_list': packed([[b'GB;IE', b'1'], [b'10.0.', b'0']], 2)})

    def test_machine_with_adapters_only_is_accepted(self):
        self.client.hello()
        self.assertEqual(self.client.login(drives=()).status, 0)
        self.assertEqual(self.last('logins')['drives'], [])


class RequestTest(WireFixture):
    def test_request_reply_body_and_timing_figures(self):
        self.session()
        reply = self.client.request(1, 7, timing={
            'operation_ms': 101.5, 'client_ms': 20.25, 'delta_b': -1.5, 'delta_a': 4.0,
            'server_time_a': 0.75, 'reply_int': 42, 'server_value': 2.5, 'server_int': -7,
            'reply_text': b'rt', 'server_text': b'st'})
        self.assertEqual(reply.result, 0)
        c = Cursor(reply.screen_reply[4:])
        self.assertEqual((c.unpack('<i'), c.unpack('<i')), (520, 400))
        self.assertIn(b'terms', c.field())
        self.assertEqual(reply.flags_low, 0x7F)
        entry = self.last()
        self.assertEqual((entry['screen'], entry['method'], entry['payload_hex']), (1, 7, ''))
        self.assertEqual(entry['timing'], {
            'prev_screen': 0, 'prev_method': 0, 'operation_ms': 101.5, 'client_ms': 20.25,
            'delta_b': -1.5, 'delta_a': 4.0, 'server_time_a': 0.75, 'reply_int': 42,
            'server_value': 2.5, 'server_int': -7, 'reply_text': 'rt', 'server_text': 'st'})
        # Every body brings a new key, and the next request must use it.
        key = self.client.key
        second = self.client.request(2, 3)
        self.assertEqual(second.result, 0)
        self.assertNotEqual(self.client.key, key)
        self.assertEqual(self.last()['timing']['prev_screen'], 1)

    def test_refusals(self):
        cases = [
            ('version 1.7', lambda c: c.s.wrap('C', c.hello_body(), minor=7), 11),
            ('version 2.6', lambda c: c.s.wrap('C', c.hello_body(), major=2), 11),
            ('screen 9 on route C', lambda c: c.request_text(9, 3, route='C'), 21),
            ('screen 15 on route C', lambda c: c.request_text(15, 1, route='C'), 21),
            ('hello on route D', lambda c: c.s.wrap('D', c.hello_body()), 21),
            ('unknown client', lambda c: c.s.wrap('C', b'\x03' + bytes(16) + struct.pack('<i', 1) + b'xyz'), 13),
            ('wrong session id', lambda c: c.s.wrap('C', b'\x03' + c.guid + struct.pack('<i', 99) + b'xyz'), 13),
            ('short hello', lambda c: c.s.wrap('C', c.hello_body()[:-1]), 20),
            ('request type 4', lambda c: c.s.wrap('C', b'\x04abc'), 20),
            ('not weave text', lambda c: 'C!!!!', 20),
            ('empty', lambda c: '', 20),
            ('outer length off', lambda c: 'C' + c.s.W(c.s.outer, struct.pack('<i', 30) + b'\x01\x06' + c.hello_body()), 20),
            ('payload left over', lambda c: c.request_text(2, 3, b'\x00'), 20),
            ('payload short', lambda c: c.request_text(1, 1, b'\x01\x00'), 20),
            ('stale key', lambda c: HandClient.request_text(_with_key(c, b'12345678'), 2, 3), 20),
        ]
        self.session()
        good_key = self.client.key
        for name, build, status in cases:
            with self.subTest(name):
                self.client.key = good_key
                text = build(self.client)
                self.client.key = good_key
                reply = self.gateway.handle(text)
                self.assertEqual(reply, 'C%04d' % status if text[:1] != 'D' else 'D%04d' % status)
                self.assertIn('error', self.last())
                # A refused request changes nothing: the session goes on with its key.
                self.assertEqual(self.client.request(2, 3).result, 0)
                good_key = self.client.key

    def test_bad_login_token(self):
        self.client.hello()
        self.assertEqual(self.client.login(token=b'KsT9vM2y').status, 22)
        self.assertFalse(self.last('logins')['token_ok'])
        self.assertEqual(self.client.login().status, 0)


def _with_key(client, key):
    client.key = key
    return client


class DirectiveTest(WireFixture):
    def test_status_replies(self):
        self.session()
        for directive, expected in [({'status': 9}, 'C0009'), ({'status': 1234, 'letter': 'I'}, 'I1234'),
                                    ({'empty': True}, ''), ({'raw': 'C00x1'}, 'C00x1')]:
            with self.subTest(directive):
                self.gateway.queue(directive)
                self.assertEqual(self.gateway.handle(self.client.request_text(2, 3)), expected)
                self.assertEqual(self.client.request(2, 3).result, 0)   # key unchanged

    def test_ejection_ends_the_session(self):
        self.session()
        self.gateway.queue({'eject': True})
        self.assertEqual(self.client.request(2, 3).status, 13)
        self.assertEqual(self.client.request(2, 3).status, 13)
        self.assertEqual(self.gateway.snapshot('sessions'), [])

    def test_a_directive_on_a_request_waits_for_it_with_those_behind_it(self):
        self.session()
        self.gateway.queue({'eject': True, 'on': {'screen': 1, 'method': 5}})
        self.gateway.queue({'status': 9})
        self.assertEqual(self.client.request(2, 3).result, 0)        # passes by
        self.assertEqual(self.client.request(2, 3).result, 0)
        self.assertEqual(self.client.request(1, 5).status, 13)       # the one it waited for
        self.assertEqual(self.gateway.handle(self.client.request_text(2, 3)), 'C0009')
        self.assertEqual(self.gateway.directives, [])

    def test_outer_information_block(self):
        self.session()
        info = {'text': 'maintenance at 02:00', 'int': 77, 'value': 1.5, 'time_b': 12.25}
        self.gateway.queue({'outer': info})
        reply = self.client.request(1, 7)
        self.assertEqual((reply.info, reply.kind, reply.result), (info, 'C', 0))
        self.gateway.queue({'outer': info, 'kind': 'B', 'flags': 0x0042})
        reply = self.client.request(2, 3)
        self.assertEqual((reply.info['int'], reply.kind, reply.flags), (77, 'B', 0x42))
        self.gateway.queue({'outer': info})
        self.assertEqual(self.client.hello().info, info)
        self.gateway.queue({'outer': info})
        self.assertEqual(self.client.login().info, info)

    def test_server_availability_reply_keeps_the_key(self):
        self.session()
        key = self.client.key
        self.gateway.queue({'kind': 'B', 'flags': 0x1234, 'status': 5})
        reply = self.client.request(1, 7)
        self.assertEqual((reply.kind, reply.status, reply.flags), ('B', 5, 0x1234))
        self.assertEqual(struct.unpack('<iii', reply.screen_reply[:12]), (0, 520, 400))
        self.assertEqual(self.client.key, key)
        self.assertEqual(self.client.request(2, 3).result, 0)

    def test_broken_bodies(self):
        s = self.client.s
        self.session()
        self.gateway.queue({'length_off': 1})
        text = self.gateway.handle(self.client.request_text(2, 3))
        c = Cursor(s.unW(self.client.key, text[5:]))
        self.assertEqual(c.unpack('<i'), len(c.data) - 4 + 1)
        self.gateway.queue({'not_zlib': True})
        text = self.gateway.handle(self.client.request_text(2, 3))
        inner = Cursor(s.unW(self.client.key, text[5:]))
        inner.unpack('<i')
        with self.assertRaises(zlib.error):
            zlib.decompress(inner.rest())
        self.gateway.queue({'garbled': True})
        text = self.gateway.handle(self.client.request_text(2, 3))
        self.assertEqual(text[:5], 'C0000')
        # None of these handed over a key, so the client's key still works.
        self.assertEqual(self.client.request(2, 3).result, 0)

    def test_length_off_on_hello(self):
        self.gateway.queue({'length_off': -1})
        text = self.gateway.handle(self.client.s.wrap('C', self.client.hello_body()))
        c = Cursor(self.client.s.unW(self.client.s.outer, text[5:]))
        self.assertEqual(c.unpack('<i'), 19)
        self.assertEqual(self.gateway.snapshot('sessions'), [])

    def test_unknown_directive_is_refused(self):
        for directive in ({'ejct': True}, {'status': 10000}, {'status': -1}, {'letter': 'CD'},
                          {'eject': True, 'on': {'screen': 1}}, {'on': {'screen': 1, 'method': 5}, 'delay_ms': 5}):
            with self.subTest(directive), self.assertRaises(ValueError):
                self.gateway.queue(directive)


# 64 printable Latin-1 characters: letters beyond ASCII, and the ones XML has to escape.
LATIN_ALPHABET = ('\u00e9<>&"\' \u00ff\u00a0\u00e0\u00e7\u00f1\u00f6\u00fc\u00df\u00c6\u00d8\u00de'
                  '\u00bf\u00a1\u00a7\u00b1\u00d7\u00f7\u00b0\u00b5\u00b6\u00b7\u00bb\u00ab'
                  'abcdefghijklmnopqrstuvwxyzABCDEFGH')


class LatinAlphabetTest(unittest.TestCase):
    """Weave text in an alphabet beyond ASCII: one byte per character inside every layer."""

    def setUp(self):
        values = dict(DEFAULTS, WeaveAlphabet=LATIN_ALPHABET)
        self.gateway = Gateway(values, seed=11)
        self.client = HandClient(self.gateway.handle, Settings(values))

    def test_session_with_every_reply_form(self):
        self.client.hello()
        self.assertEqual(self.client.login().status, 0)
        reply = self.client.request(1, 7)
        self.assertEqual(reply.result, 0)
        self.assertTrue(set(reply.rest_text) <= set(LATIN_ALPHABET))
        info = {'text': 'note', 'int': 5, 'value': 0.5, 'time_b': 2.0}
        self.gateway.queue({'outer': info})
        reply = self.client.request(2, 3)
        self.assertEqual((reply.info, reply.result), (info, 0))
        self.gateway.queue({'outer': info, 'kind': 'B', 'flags': 0x21})
        self.assertEqual(self.client.request(2, 3).flags, 0x21)
        self.assertEqual(self.client.request(2, 3).result, 0)

    def test_alphabets_the_client_cannot_carry_are_refused(self):
        for alphabet in (LATIN_ALPHABET[:-1] + '\u20ac', LATIN_ALPHABET[:-1] + '\t',
                         LATIN_ALPHABET[:-1] + '\u00ad', LATIN_ALPHABET[:-1] + 'a'):
            with self.subTest(alphabet[-1]), self.assertRaises(ValueError):
                Gateway(dict(DEFAULTS, WeaveAlphabet=alphabet))


class MasterEntryTest(WireFixture):
    def setUp(self):
        super().setUp()
        self.session()

    def call(self, screen, method, payload=b''):
        reply = self.client.request(screen, method, payload)
        self.assertEqual(reply.status, 0)
        return reply.result, Cursor(reply.screen_reply[4:])

    def login_payload(self, name, password):
        return b''.join(fld(x) for x in (name, password, b'203.0.113.7', b'2400.0',
                                         packed([[b'203.0.113.7', b'GB', b'', b'', b'', b'', b'', b'']], 8)))

    def test_member_login(self):
        for name, password, expected in [(b'alice', b'wonder1', 0), (b' Alice ', b'wonder1', 0),
                                         (b'alice', b'Wonder1', 31), (b'nobody', b'x', 31),
                                         (b'', b'', 31)]:
            with self.subTest(name=name, password=password):
                result, _ = self.call(1, 4, self.login_payload(name, password))
                self.assertEqual(result, expected)
                record = self.last('member_logins')
                self.assertEqual(record['accepted'], expected == 0)
                self.assertEqual(record['ip_info'][:2], ['203.0.113.7', 'GB'])
                self.assertNotIn('password', record)
        self.assertEqual(self.gateway.snapshot('sessions')[0]['member'], 'alice')
        self.assertEqual(self.call(1, 5)[0], 0)
        self.assertIsNone(self.gateway.snapshot('sessions')[0]['member'])

    def test_message_texts(self):
        for code in (3, 9, 11, 13, 20, 21, 22, 31, 32, 40, 12345):
            with self.subTest(code=code):
                result, c = self.call(1, 1, struct.pack('<i', code))
                self.assertEqual(result, 0)
                self.assertTrue(c.field())

    def test_other_master_and_entry_methods(self):
        self.assertEqual(self.call(1, 2)[0], 0)
        self.assertEqual(self.call(2, 3)[0], 0)
        self.assertEqual(self.call(1, 6, fld(packed([[b'1.2.3.4'] + [b''] * 7], 8)) + fld(b'/opt/k/'))[0], 0)
        self.assertEqual(self.last('blocked'), {'ip_info': ['1.2.3.4'] + [''] * 7,
                                                'ip_info_hex': packed([[b'1.2.3.4'] + [b''] * 7], 8).hex(),
                                                'folder': '/opt/k/'})
        self.assertEqual(self.call(1, 3)[0], 40)
        self.assertEqual(self.call(4, 1)[0], 40)


if __name__ == '__main__':
    unittest.main()

"""The markup probe: shown texts get the markup in front, what the client reads stays, and a
reply keeps its layout."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import markup  # noqa: E402
import screens  # noqa: E402
from control import Control, Pages  # noqa: E402
from gateway import Gateway, Session, _Context  # noqa: E402
from hand_client import DEFAULTS  # noqa: E402
from screens import table  # noqa: E402
from splice import Reader, field, i32, pack_table, unpack_table  # noqa: E402
from test_screens import GOOD, _Gateway, encode  # noqa: E402

PROBE = '<b>X</b>'


class MarkupTest(unittest.TestCase):
    def test_which_texts_are_marked(self):
        cases = [(b'Arsenal', True), (b'Arsenal v Chelsea, Back 1', True), (b'Founded: 1886', True),
                 (b'ZVK-1001', True), (b'line one\r\nline two', True),
                 (b'', False), (b'2.10', False), (b'-1', False), (b'7', False), (b' 12 ', False), (b'2,5', False),
                 (b'21-12-2026', False), (b'21-12-2026 15:00', False), (b'$00FF00', False), (b'clRed', False),
                 (b'http://127.0.0.1/news/', False), (b'about:blank', False), (b'\xff\xd8\xff\xe0JFIF', False)]
        for value, marked in cases:
            out = markup.mark(value, PROBE)
            self.assertEqual(out, PROBE.encode() + value if marked else value, value)

    def test_every_table_method_keeps_its_layout_and_marks_its_texts(self):
        gateway = _Gateway()
        session = Session(b'g' * 16, b'k' * 8, b'c' * 16)
        session.member = 'demo'
        ctx = _Context(gateway, session)
        loaded, _ = screens.load_screens()
        marked_somewhere = 0
        for screen_id, module in sorted(loaded.items()):
            for number, method in sorted(module.METHODS.items()):
                if not isinstance(method, table.Method):
                    continue
                session.screen_state, gateway.members = {}, {}
                payload = b''.join(encode(n, k) for n, k in method.sends)
                plain = method(ctx, Reader(payload))
                out = Reader(markup.mark_reply(module, number, plain, PROBE))
                original = Reader(plain)
                self.assertEqual(out.i32(), original.i32())
                if method.closing:
                    continue
                for name, kind in method.reads:
                    read = {'b': lambda r: r.u8(), 'i': lambda r: r.i32(), 'd': lambda r: r.f64()}.get(
                        kind, lambda r: r.field())
                    got, was = read(out), read(original)
                    if kind == 't':
                        self.assertEqual(got, markup.mark(was, PROBE), name)
                    elif kind == 'p' and was:
                        rows = unpack_table(got)
                        self.assertEqual(rows, [[markup.mark(c, PROBE) for c in row] for row in unpack_table(was)])
                        marked_somewhere += any(c.startswith(PROBE.encode()) for row in rows for c in row)
                    else:
                        self.assertEqual(got, was, name)
                self.assertEqual(out.remaining(), 0, method.name)
        self.assertGreater(marked_somewhere, 10)

    def test_refusals_unknown_layouts_and_the_message_texts(self):
        module = screens.load_screens()[0][1]
        self.assertEqual(markup.mark_reply(module, 1, i32(0) + field('Wrong password.'), PROBE),
                         i32(0) + field(PROBE + 'Wrong password.'))
        terms = i32(0) + i32(535) + i32(305) + field('Terms')
        self.assertEqual(markup.mark_reply(module, 7, terms, PROBE), i32(0) + i32(535) + i32(305) + field(PROBE + 'Terms'))
        self.assertEqual(markup.mark_reply(module, 4, i32(31), PROBE), i32(31))
        search = screens.load_screens()[0][9]
        self.assertEqual(markup.mark_reply(search, 1, i32(32), PROBE), i32(32))
        cut = i32(0) + b'\x05\x00'
        self.assertEqual(markup.mark_reply(search, 1, cut, PROBE), cut)
        self.assertEqual(markup.mark_reply(search, 1, i32(0) + field(pack_table([['a']], 1)), ''),
                         i32(0) + field(pack_table([['a']], 1)))

    def test_the_control_call_sets_and_stops_the_probe(self):
        gateway = Gateway(DEFAULTS)
        control = Control(gateway, Pages(), None)
        self.assertEqual(control.handle('GET', '/control/markup', b''), (200, {'text': None}))
        self.assertEqual(control.handle('POST', '/control/markup', b'{"text": "<b>X</b>"}'), (200, {'text': '<b>X</b>'}))
        self.assertEqual(gateway.markup, '<b>X</b>')
        self.assertEqual(control.handle('POST', '/control/markup', b'{"text": 5}')[0], 400)
        control.handle('POST', '/control/reset', b'')
        self.assertIsNone(gateway.markup)
        control.handle('POST', '/control/markup', b'{"text": "<i>"}')
        self.assertEqual(control.handle('POST', '/control/markup', b'{"text": null}'), (200, {'text': None}))


if __name__ == '__main__':
    unittest.main()

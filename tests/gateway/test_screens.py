"""The member screens' tables: every method decodes its parameters in order, answers with reply
fields of its types, and refuses a payload that is short or too long."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import screens  # noqa: E402
from gateway import Session, _Context  # noqa: E402
from screens import table  # noqa: E402
from splice import Malformed, Reader, f64, field, i32, pack_table, u8  # noqa: E402

# Parameter values that every sample answer accepts.
GOOD = {'RecordsPerPage': 5, 'PageAction': 0, 'Count': 0, 'FirstRecord': 0, 'LogoTeamID': 12, 'Kind': 3,
        'MarketID': 2, 'RecordID': 5305, 'DetailBetID': 5401, 'ChartBetID': 5501, 'BookmakerID': 202, 'Outcome': 2, 'FieldID': 2, 'MetricID': 1, 'DeleteMessageID': 302, 'MessageID': 301,
        'FavouriteID': 401, 'TargetFavouriteID': 402, 'Stake': 10, 'FavouriteName': 'Mine',
        'UserName': 'newcomer', 'Password': 'pw', 'ConfirmPassword': 'pw'}


def encode(name, kind):
    value = GOOD.get(name)
    if kind == 'b':
        return u8(1 if value is None else value)
    if kind == 'i':
        return i32(7 if value is None else value)
    if kind == 'd':
        return f64(1.5)
    if kind == 'p':
        return field(pack_table([[name]], 1))
    return field(value if value is not None else name)


class _Gateway:
    def __init__(self):
        self.messages = {}
        self.records = {'calls': []}
        self.members = {}


class ScreenTablesTest(unittest.TestCase):
    def setUp(self):
        self.gateway = _Gateway()
        self.session = Session(b'g' * 16, b'k' * 8, b'c' * 16)
        self.session.member = 'demo'
        self.ctx = _Context(self.gateway, self.session)
        self.screens, _ = screens.load_screens()

    def methods(self):
        for screen_id, module in sorted(self.screens.items()):
            for number, method in sorted(module.METHODS.items()):
                if isinstance(method, table.Method):
                    yield screen_id, number, method

    def test_every_method_answers_with_its_reply_fields(self):
        count = 0
        for screen_id, number, method in self.methods():
            self.session.screen_state, self.gateway.members = {}, {}
            payload = b''.join(encode(n, k) for n, k in method.sends)
            out = Reader(method(self.ctx, Reader(payload)))
            result = out.i32()
            self.assertEqual(result, 0, '%d.%d %s' % (screen_id, number, method.name))
            for name, kind in method.reads:
                {'b': out.u8, 'i': out.i32, 'd': out.f64}.get(kind, out.field)()
            self.assertEqual(out.remaining(), 0, method.name)
            call = self.gateway.records['calls'][-1]
            self.assertEqual([p[0] for p in call['params']], [n for n, _ in method.sends])
            count += 1
        self.assertEqual(count, 58)   # every method of screens 3 and 5 to 14

    def test_short_or_long_payloads_are_refused_and_recorded(self):
        for screen_id, number, method in self.methods():
            payload = b''.join(encode(n, k) for n, k in method.sends)
            for bad in ([payload[:-1]] if payload else []) + [payload + b'\x00']:
                with self.assertRaises(Malformed, msg=method.name):
                    method(self.ctx, Reader(bad))
                self.assertIn('error', self.gateway.records['calls'][-1])

    def test_paging_walks_a_fixed_list(self):
        method = self.screens[9].METHODS[1]
        params = {n: GOOD.get(n, 0) for n, _ in method.sends}
        params.update(RecordsPerPage=10, State=b'')
        seen = []
        for action in (0, 2, 2, 3, 1, 4):
            params['PageAction'] = action
            values = table.page(self.ctx, 9, params, [[str(k)] for k in range(64)], 1)
            params.update(Count=values['Count'], FirstRecord=values['FirstRecord'],
                          TotalRecords=values['TotalRecords'])
            self.assertTrue(values['State'].startswith(b'S9.'))
            params['State'] = values['State']
            seen.append((values['FirstRecord'], values['Count']))
        self.assertEqual(seen, [(1, 10), (11, 10), (21, 10), (61, 4), (51, 10), (51, 10)])
        params['PageAction'] = 5
        self.assertEqual(table.page(self.ctx, 9, params, [['x']], 1), table.RESULT_BAD_PAGE_ACTION)

    def test_not_logged_in(self):
        self.session.member = None
        out = self.screens[5].METHODS[5](self.ctx, Reader(b''))
        self.assertEqual(out, i32(32))

    def test_fields_directive_replaces_reply_values(self):
        ctx = _Context(self.gateway, self.session, {'MessageText': 'hello', 'Inbox': [['7', 'd', 't']]})
        out = Reader(self.screens[5].METHODS[5](ctx, Reader(b'')))
        self.assertEqual(out.i32(), 0)
        out.u8(), out.i32(), out.i32(), out.i32()
        self.assertEqual(out.field(), pack_table([['7', 'd', 't']], 3))
        self.assertEqual(out.field(), b'hello')
        bad = _Context(self.gateway, self.session, {'NoSuchField': 1})
        with self.assertRaises(ValueError):
            self.screens[5].METHODS[5](bad, Reader(b''))


if __name__ == '__main__':
    unittest.main()

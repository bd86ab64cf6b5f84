"""Screen methods described by tables: each method names its parameters and its reply fields in
wire order with their types, and an answer function that works out the reply. The handler
decodes the parameters in that order, keeps them as a 'calls' record for the tests, and writes
the reply fields in their order.

Types: 'b' byte, 'i' int32, 'd' double, 't' UTF-8 text field, 'p' packed table field (empty
allowed), 'x' opaque byte field. Texts are recorded as strings, 'p' and 'x' fields as hex."""

import struct

from codes import RESULT_NOT_LOGGED_IN, RESULT_OK
from screens import reply
from screens.rows import Row, ordered
from splice import Malformed, f64, field, i32, pack_table, u8, unpack_table

RESULT_BAD_PAGE_ACTION = 41
RESULT_BAD_PAGE_SIZE = 42
RESULT_NO_SUCH_RECORD = 43
MESSAGES = {
    RESULT_BAD_PAGE_ACTION: 'The page could not be found.',
    RESULT_BAD_PAGE_SIZE: 'Records per page must be from 1 to 999.',
    RESULT_NO_SUCH_RECORD: 'That record is no longer available.',
}


def _packed(payload):
    data = payload.field()
    unpack_table(data)   # refuses what is not a packed table
    return data


DECODE = {'b': lambda r: r.u8(), 'i': lambda r: r.i32(), 'd': lambda r: r.f64(),
          't': lambda r: r.field().decode('utf-8'), 'p': _packed, 'x': lambda r: r.field()}


def _encode(kind, value):
    if kind == 'b':
        return u8(int(value))
    if kind == 'i':
        return i32(int(value))
    if kind == 'd':
        return f64(value)
    if kind == 'p' and value:
        unpack_table(value)   # the gateway's own data must be well formed too
    return field(value)


def _jsonable(kind, value):
    if kind in ('p', 'x'):
        return bytes(value).hex()
    if kind == 't' and isinstance(value, bytes):
        return value.decode('utf-8')
    return value


def fields(spec):
    """'Name:t Other:i ...' -> [(name, kind), ...]"""
    out = []
    for item in spec.split():
        name, kind = item.split(':')
        if kind not in DECODE:
            raise ValueError('unknown field type ' + kind)
        out.append((name, kind))
    return out


class Method:
    def __init__(self, screen, number, name, sends, reads, answer, member=True, closing=False):
        self.screen = screen
        self.number = number
        self.name = name
        self.sends = fields(sends)
        self.reads = fields(reads)
        self.answer = answer
        self.member = member
        self.closing = closing

    def __call__(self, ctx, payload):
        entry = {'screen': self.screen, 'method': self.number, 'name': self.name, 'params': []}
        ctx.record('calls', entry)
        ctx.current_call = entry
        params = {}
        try:
            for name, kind in self.sends:
                value = DECODE[kind](payload)
                params[name] = value
                entry['params'].append([name, kind, _jsonable(kind, value)])
            if payload.remaining():
                raise Malformed('%d bytes after the last parameter' % payload.remaining())
        except (Malformed, UnicodeDecodeError, struct.error) as e:
            entry['error'] = '%s: %s' % (self.name, e)
            raise Malformed(entry['error'])
        if self.member and ctx.session.member is None:
            result, values = RESULT_NOT_LOGGED_IN, {}
        else:
            answered = self.answer(ctx, params)
            result, values = (answered, {}) if isinstance(answered, int) else (RESULT_OK, answered)
        entry['result'] = result
        if result != RESULT_OK or self.closing:
            entry['reply'] = []
            return reply(result)
        values = dict(values, **_overrides(getattr(ctx, 'overrides', {}), self.reads))
        missing = [n for n, _ in self.reads if n not in values]
        if missing:
            raise AssertionError('%s has no reply value for %s' % (self.name, ', '.join(missing)))
        entry['reply'] = [[n, k, _jsonable(k, values[n])] for n, k in self.reads]
        return reply(result, *[_encode(k, values[n]) for n, k in self.reads])


def _overrides(given, reads):
    """The reply values a 'fields' directive puts in place of the answer's: a packed field as a
    list of rows of texts or as hex, an 'x' field as hex, any other as its value."""
    kinds = dict(reads)
    out = {}
    for name, value in given.items():
        if name not in kinds:
            raise ValueError('no reply field ' + name)
        if kinds[name] == 'p' and isinstance(value, str):
            value = bytes.fromhex(value)
        elif kinds[name] == 'p':
            value = pack_table(value, len(value[0]) if value else 0)
        elif kinds[name] == 'x':
            value = bytes.fromhex(value)
        out[name] = value
    return out


def methods(screen, *table):
    """METHODS of a screen module from rows (number, name, sends, reads, answer[, options])."""
    out = {}
    for row in table:
        number, name, sends, reads, answer = row[:5]
        options = row[5] if len(row) > 5 else {}
        out[number] = Method(screen, number, name, sends, reads, answer, **options)
    return out


# ---- screen state: the session's tokens, the member's settings ----

def screen_state(ctx, screen):
    """The State tokens of the screen in the caller's session."""
    return ctx.session.screen_state.setdefault(screen, {'state': b'', 'issued': 0})


def member_state(ctx, screen):
    """What the screen keeps of the member logged in, from one session to the next."""
    return ctx.owner().screens.setdefault(screen, {})


def take_state(ctx, screen, params):
    """Notes whether the State sent is the one this session was given last; hands out the next."""
    st = screen_state(ctx, screen)
    entry = getattr(ctx, 'current_call', None)
    if entry is not None:
        entry['state_known'] = params.get('State', b'') == st['state']
    st['issued'] += 1
    st['state'] = b'S%d.%d' % (screen, st['issued'])
    return st['state']


def save_settings(ctx, screen, params):
    member_state(ctx, screen)['saved'] = dict(params)
    return RESULT_OK


def saved_settings(ctx, screen, defaults):
    saved = member_state(ctx, screen).get('saved') or {}
    values = dict(defaults)
    values.update({k: v for k, v in saved.items() if k in defaults})
    return values


def page(ctx, screen, params, rows, columns):
    """One page of a list for the page the client shows and its action, the list put in the
    order of the sort index sent (rows of screens.rows carry their sort keys)."""
    per_page = params['RecordsPerPage']
    if not 1 <= per_page <= 999:
        return RESULT_BAD_PAGE_SIZE
    action = params['PageAction']
    if action not in (0, 1, 2, 3, 4):
        return RESULT_BAD_PAGE_ACTION
    rows = ordered(rows, params.get('SortIndex', 0)) if rows and isinstance(rows[0], Row) else rows
    total = len(rows)
    first, count = params['FirstRecord'], params['Count']
    last_page = ((total - 1) // per_page) * per_page + 1 if total else 1
    if action == 0:
        start = 1
    elif action == 1:
        start = max(1, first - per_page)
    elif action == 2:
        start = first + count if first >= 1 and first + count <= total else max(1, first)
    elif action == 3:
        start = last_page
    else:
        # The same page again; a list grown shorter shows its last page.
        start = max(1, first)
    start = min(start, last_page) if total else 0
    chosen = rows[start - 1:start - 1 + per_page] if total else []
    return {'Count': len(chosen), 'FirstRecord': start, 'TotalRecords': total,
            'Grid': pack_table(chosen, columns) if chosen else b'',
            'State': take_state(ctx, screen, params)}

"""The markup probe: while it is on, every text that a screen's reply carries for the client to
show comes with markup in front of it, so that a client test can see that nothing on screen
reads server text as markup. What the client reads rather than shows stays as it is: numbers,
dates, colour texts, web addresses, and bytes that are not UTF-8 text (pictures)."""

import re

from splice import Malformed, Reader, field, pack_table, unpack_table

_KEPT = [re.compile(p) for p in (
    r'^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?\s*$',   # numbers
    r'^\d{1,2}-\d{1,2}-\d{4}',                                # dates, with or without a time
    r'^\$[0-9A-Fa-f]+$', r'^cl[A-Z][A-Za-z]*$',               # colour texts
    r'^[A-Za-z][A-Za-z0-9+.-]*://', r'^about:',                # web addresses
)]

# Replies of the screens that are not described by tables: their field types after the result.
_UNTABLED = {(1, 1): 't', (1, 7): 'iit'}


def mark(value, markup):
    """Value (bytes) with the markup in front when it is a text the client shows."""
    if not value:
        return value
    try:
        text = value.decode('utf-8')
    except UnicodeDecodeError:
        return value
    if any(p.search(text) for p in _KEPT):
        return value
    return markup.encode('utf-8') + value


def _mark_table(data, markup):
    try:
        rows = unpack_table(data)
    except Malformed:
        return data
    if not rows:
        return data
    return pack_table([[mark(cell, markup) for cell in row] for row in rows], len(rows[0]))


def reply_kinds(module, method):
    """The field types of a method's successful reply, or None when they are not known."""
    if module is None:
        return None
    if (module.SCREEN_ID, method) in _UNTABLED:
        return _UNTABLED[(module.SCREEN_ID, method)]
    handler = module.METHODS.get(method)
    reads = getattr(handler, 'reads', None)
    if reads is None or getattr(handler, 'closing', False):
        return None
    return ''.join(kind for _, kind in reads)


def mark_reply(module, method, reply, markup):
    """A screen's reply (an int32 result, then its fields) with its texts marked. A refusal, a
    reply of unknown layout or one that does not follow its layout is left alone."""
    kinds = reply_kinds(module, method)
    if not markup or kinds is None or len(reply) < 4:
        return reply
    r = Reader(reply)
    if r.i32() != 0:
        return reply
    out = [reply[:4]]
    try:
        for kind in kinds:
            if kind == 'b':
                out.append(r.take(1))
            elif kind == 'i':
                out.append(r.take(4))
            elif kind == 'd':
                out.append(r.take(8))
            elif kind == 't':
                out.append(field(mark(r.field(), markup)))
            elif kind == 'p':
                out.append(field(_mark_table(r.field(), markup)))
            else:
                out.append(field(r.field()))
    except Malformed:
        return reply
    out.append(r.rest())
    return b''.join(out)

"""Length-prefixed fields, raw little-endian values and packed tables, read and written."""

import struct


class Malformed(Exception):
    """A request whose bytes do not follow the layout its type promises."""


class NotPacked(Malformed):
    pass


def u8(value):
    return struct.pack('<B', value & 0xFF)


def u16(value):
    return struct.pack('<H', value & 0xFFFF)


def i32(value):
    return struct.pack('<i', value)


def f64(value):
    return struct.pack('<d', float(value))


def text_bytes(value):
    if isinstance(value, str):
        return value.encode('utf-8')
    return bytes(value)


def field(value):
    data = text_bytes(value)
    return i32(len(data)) + data


def pack_table(rows, columns=None):
    """Rows of cells (bytes or str) as 'P', row count, column count and the cells in row order."""
    rows = [list(r) for r in rows]
    if columns is None:
        columns = len(rows[0]) if rows else 0
    out = [b'P', i32(len(rows)), i32(columns)]
    for row in rows:
        if len(row) != columns:
            raise ValueError('every row needs %d cells' % columns)
        out.extend(field(cell) for cell in row)
    return b''.join(out)


def unpack_table(data):
    """The rows of a packed table; an empty string is an empty table. Lengths that run past the
    end, or negative ones, are refused rather than read around."""
    if not data:
        return []
    if len(data) < 9 or data[0:1] != b'P':
        raise NotPacked('Not packed')
    rows, columns = struct.unpack_from('<ii', data, 1)
    if rows < 0 or columns < 0:
        raise NotPacked('Not packed')
    reader = Reader(data[9:])
    table = []
    for _ in range(rows):
        table.append([reader.field() for _ in range(columns)])
    return table


class Reader:
    """Takes values from the front of a byte string; running short raises Malformed."""

    def __init__(self, data):
        self.data = bytes(data)
        self.pos = 0

    def remaining(self):
        return len(self.data) - self.pos

    def take(self, count):
        if count < 0 or self.pos + count > len(self.data):
            raise Malformed('wanted %d bytes at %d of %d' % (count, self.pos, len(self.data)))
        piece = self.data[self.pos:self.pos + count]
        self.pos += count
        return piece

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('<H', self.take(2))[0]

    def i32(self):
        return struct.unpack('<i', self.take(4))[0]

    def f64(self):
        return struct.unpack('<d', self.take(8))[0]

    def field(self):
        length = self.i32()
        if length < 0:
            raise Malformed('negative field length %d' % length)
        return self.take(length)

    def text(self):
        return self.field().decode('utf-8', 'replace')

    def rest(self):
        piece = self.data[self.pos:]
        self.pos = len(self.data)
        return piece

"""Screen 1: messages, member login and logout, the blocked-address report and the terms."""

import sample
from codes import MESSAGES as COMMON, RESULT_BAD_LOGIN, RESULT_OK
from screens import reply
from splice import field, i32, unpack_table, Malformed

SCREEN_ID = 1
MESSAGES = dict(COMMON)


def get_message_text(ctx, payload):
    code = payload.i32()
    text = ctx.messages.get(code, 'Server message %d.' % code)
    return reply(RESULT_OK, field(text))


def close(ctx, payload):
    return reply(RESULT_OK)


def login(ctx, payload):
    name = payload.text()
    password = payload.text()
    public_ip = payload.text()
    cpu_speed = payload.text()
    ip_info = payload.field()
    member = sample.find_member(name)
    ok = member is not None and member['password'] == password
    ctx.record('member_logins', {
        'member': name, 'accepted': ok, 'public_ip': public_ip, 'cpu_speed': cpu_speed,
        'ip_info': _cells(ip_info), 'ip_info_hex': ip_info.hex()})
    if not ok:
        return reply(RESULT_BAD_LOGIN)
    ctx.session.member = name.strip().lower()
    return reply(RESULT_OK)


def logout(ctx, payload):
    ctx.session.member = None
    return reply(RESULT_OK)


def report_blocked(ctx, payload):
    ip_info = payload.field()
    folder = payload.text()
    ctx.record('blocked', {'ip_info': _cells(ip_info), 'ip_info_hex': ip_info.hex(),
                           'folder': folder})
    return reply(RESULT_OK)


def get_terms(ctx, payload):
    return reply(RESULT_OK, i32(sample.TERMS_WIDTH), i32(sample.TERMS_HEIGHT),
                 field(sample.TERMS_TEXT))


def _cells(packed):
    try:
        rows = unpack_table(packed)
    except Malformed:
        return None
    return [c.decode('utf-8', 'replace') for c in rows[0]] if rows else []


METHODS = {1: get_message_text, 2: close, 4: login, 5: logout, 6: report_blocked, 7: get_terms}

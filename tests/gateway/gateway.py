"""The gateway's state and its side of the wire: it reads hello, login and screen requests,
keeps the sessions and answers with the reply forms the client reads."""

import copy
import random
import threading
import time
import zlib

import codes
import markup
import screens
from codes import index_to_letter, route_group
from splice import Malformed, Reader, f64, field, i32, pack_table, u16, u8
from weave import Weave, WeaveError, text_bytes

DEFAULT_SETTINGS = {
    'server_flags': 0x7F,          # servers 2 to 8 up
    'refresh_ms': 120000,
    'upgrade_offered': 0,
    'ip_info_level': 0,
    'ip_info_wait': 5000,
    'news_url': None,              # None: derived from the host the client called
    'gate_url': None,
    'help_url': None,
    'saved_member_name': ' ',
    'spare_text': '',
    'block_list': [],              # [[pattern, field number], ...]
    'version': [1, 6],             # the only client version accepted
    'reply_text': None,            # None: "reply <n>"
    'reply_int': None,             # None: the reply's sequence number
}

DIRECTIVE_KEYS = {'eject', 'status', 'letter', 'kind', 'flags', 'outer', 'length_off', 'empty',
                  'garbled', 'raw', 'not_zlib', 'delay_ms', 'result', 'cut', 'fields', 'on'}
RECORD_KINDS = ('requests', 'logins', 'member_logins', 'blocked', 'calls')


class Refusal(Exception):
    """A request answered with a bare status."""

    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status


class MemberRecord:
    """What the service keeps of a member from one session to the next: each screen's settings
    (and whatever else a screen keeps of the member) and the member's book."""

    def __init__(self):
        self.screens = {}          # screen number -> what the screen keeps of the member
        self.book = None           # screens.book fills it on first use


class Session:
    def __init__(self, guid, key, client_guid):
        self.guid = guid
        self.key = key
        self.client_guid = client_guid
        self.session_id = None
        self.logged_in = False
        self.member = None
        self.screen_state = {}     # screen number -> the State tokens handed out in this session
        self.guest = MemberRecord()   # what the session keeps while no member is logged in

    def describe(self):
        return {'guid': self.guid.hex(), 'client_guid': self.client_guid.hex(),
                'session_id': self.session_id, 'logged_in': self.logged_in,
                'member': self.member}


class _Reply:
    """What a request earned: a status, and the plain content to frame under a salt."""

    def __init__(self, status=codes.OK, salt=None, content=None, compressed=False,
                 screen_reply=b'', commit=None):
        self.status = status
        self.salt = salt
        self.content = content
        self.compressed = compressed
        self.screen_reply = screen_reply
        self.commit = commit


class _Context:
    def __init__(self, gateway, session, overrides=None):
        self.gateway = gateway
        self.session = session
        self.messages = gateway.messages
        # Pages the replies name live on the host the client called.
        self.base_url = 'http://%s' % getattr(gateway, 'host', '127.0.0.1')
        self.overrides = overrides or {}   # reply fields a 'fields' directive replaces

    def record(self, kind, entry):
        self.gateway.records.setdefault(kind, []).append(entry)

    def owner(self):
        """What belongs to the member logged in on the session, whichever session it is; a
        session without a member keeps its own."""
        if self.session.member is None:
            return self.session.guest
        return self.gateway.members.setdefault(self.session.member, MemberRecord())


class Gateway:
    def __init__(self, shared, seed=None):
        self.shared = shared
        self.host = '127.0.0.1'
        self.outer_key = shared['OuterKey'].encode('utf-8')
        self.login_token = shared['LoginToken'].encode('utf-8')
        self.weave = Weave(shared['WeaveAlphabet'], shared['IVBase'], shared['KeyBase'])
        self.screens, messages = screens.load_screens()
        self.messages = dict(codes.MESSAGES)
        self.messages.update(messages)
        self.lock = threading.RLock()
        self.seed = seed
        self.reset()

    # ---- state ----
    def reset(self):
        with self.lock:
            self.rng = random.Random(self.seed) if self.seed is not None else random.SystemRandom()
            self.settings = copy.deepcopy(DEFAULT_SETTINGS)
            self.sessions = {}
            self.members = {}          # member name -> MemberRecord
            self.next_session_id = 7001
            self.sequence = 0
            self.directives = []
            self.markup = None         # the markup probe's text while it is on
            self.clear_records()

    def clear_records(self):
        with self.lock:
            self.records = {kind: [] for kind in RECORD_KINDS}

    def update_settings(self, changes):
        unknown = set(changes) - set(DEFAULT_SETTINGS)
        if unknown:
            raise ValueError('unknown settings: ' + ', '.join(sorted(unknown)))
        with self.lock:
            self.settings.update(copy.deepcopy(changes))
            return copy.deepcopy(self.settings)

    def queue(self, directive):
        unknown = set(directive) - DIRECTIVE_KEYS
        if unknown:
            raise ValueError('unknown directive keys: ' + ', '.join(sorted(unknown)))
        if 'status' in directive and not 0 <= int(directive['status']) <= 9999:
            raise ValueError('a status has four digits')
        if 'letter' in directive and len(str(directive['letter'])) != 1:
            raise ValueError('a kind letter is one character')
        if 'on' in directive:
            on = directive['on']
            if not isinstance(on, dict) or set(on) != {'screen', 'method'}:
                raise ValueError('"on" names a screen and a method')
            if 'delay_ms' in directive:
                raise ValueError('a directive "on" a request cannot delay it')
        with self.lock:
            self.directives.append(dict(directive))
            return len(self.directives)

    def _random_bytes(self, count):
        # Key bytes from 33 to 255, like the client's own half.
        return bytes(self.rng.randint(33, 255) for _ in range(count))

    # ---- one SOAP call ----
    def handle(self, text, host='127.0.0.1'):
        self.host = host
        with self.lock:
            # A directive "on" a request waits, and the queue behind it, until that request.
            waits = self.directives and 'on' in self.directives[0]
            directive = self.directives.pop(0) if self.directives and not waits else {}
        delay = directive.get('delay_ms')
        if delay:
            time.sleep(float(delay) / 1000.0)
        with self.lock:
            self.sequence += 1
            entry = {'seq': self.sequence}
            self.records['requests'].append(entry)
            started = time.perf_counter()
            letter = 'C'
            try:
                text = text or ''
                if text[:1] and 'C' <= text[0] <= 'I':
                    letter = text[0]
                reply = self._read(text, host, directive, entry, started)
            except Refusal as refusal:
                entry['error'] = str(refusal)
                entry['status'] = refusal.status
                # A directive that replaces the whole reply still has its way.
                return self._render(_Reply(status=refusal.status), directive, letter, entry)
            entry['status'] = reply.status
            return self._render(reply, directive, letter, entry)

    def _read(self, text, host, directive, entry, started):
        if len(text) < 2:
            raise Refusal(codes.MALFORMED, 'empty request')
        route = text[0]
        entry['route'] = route
        try:
            outer = self.weave.decrypt(self.outer_key, text[1:])
            reader = Reader(outer)
            length = reader.i32()
            if length != reader.remaining():
                raise Malformed('outer length %d, %d bytes follow' % (length, reader.remaining()))
            major, minor = reader.u8(), reader.u8()
            body = reader.rest()
            if not body:
                raise Malformed('no body')
        except (WeaveError, Malformed, ValueError) as e:
            raise Refusal(codes.MALFORMED, 'outer layer: %s' % e)
        entry['version'] = [major, minor]
        if [major, minor] != list(self.settings['version']):
            raise Refusal(codes.VERSION_UNSUPPORTED, 'version %d.%d' % (major, minor))
        kind = body[0]
        try:
            if kind == 1:
                return self._hello(route, body, entry)
            if kind == 2:
                return self._login(route, body, host, entry)
            if kind == 3:
                return self._request(route, body, directive, entry, started)
        except (Malformed, WeaveError, ValueError) as e:
            raise Refusal(codes.MALFORMED, str(e))
        raise Refusal(codes.MALFORMED, 'request type %d' % kind)

    def _hello(self, route, body, entry):
        entry['type'] = 'hello'
        reader = Reader(body[1:])
        client_half = reader.take(4)
        client_guid = reader.take(16)
        if reader.remaining():
            raise Malformed('hello body of %d bytes' % len(body))
        entry['client_guid'] = client_guid.hex()
        if route != 'C':
            raise Refusal(codes.WRONG_ROUTE, 'hello on route %s' % route)
        guid = self._random_bytes(16)
        server_half = self._random_bytes(4)
        session = Session(guid, client_half + server_half, client_guid)
        entry['guid'] = guid.hex()

        def commit():
            self.sessions[guid] = session
        return _Reply(salt=self.outer_key, content=guid + server_half, commit=commit)

    def _login(self, route, body, host, entry):
        entry['type'] = 'login'
        reader = Reader(body[1:])
        guid = reader.take(16)
        entry['guid'] = guid.hex()
        session = self.sessions.get(guid)
        if session is None:
            raise Refusal(codes.EJECTED, 'login for an unknown client')
        if route != 'C':
            raise Refusal(codes.WRONG_ROUTE, 'login on route %s' % route)
        data = Reader(self.weave.decrypt(session.key, reader.rest().decode('latin-1')))
        token = data.field()
        facts = {'guid': guid.hex(), 'token_ok': token == self.login_token}
        for name in ('path', 'disk_free_gb', 'disk_size_gb', 'workgroup', 'colours', 'os',
                     'computer', 'memory_mb'):
            facts[name] = data.text()
        adapters = [data.field() for _ in range(data.u8())]
        drives = [data.field() for _ in range(data.u8())]
        facts['adapters'] = [a.decode('utf-8', 'replace') for a in adapters]
        facts['adapters_hex'] = [a.hex() for a in adapters]
        facts['drives'] = [d.decode('utf-8', 'replace') for d in drives]
        if data.remaining():
            raise Malformed('%d bytes after the login facts' % data.remaining())
        self.records['logins'].append(facts)
        if not facts['token_ok']:
            raise Refusal(codes.BAD_TOKEN, 'wrong login token')
        session_id = session.session_id
        if session_id is None:
            session_id = self.next_session_id
            self.next_session_id += 1
        facts['session_id'] = session_id
        entry['session_id'] = session_id
        new_key = self._random_bytes(8)
        s = self.settings
        base = 'http://%s' % host
        content = b''.join([
            i32(session_id), new_key, u16(s['server_flags']), i32(s['refresh_ms']),
            u8(s['upgrade_offered']), u8(s['ip_info_level']), i32(s['ip_info_wait']),
            field(s['news_url'] or base + '/news/'),
            field(s['gate_url'] or base + '/gate/qzgate.dll/gate'),
            field(s['help_url'] or base + '/help/'),
            field(s['saved_member_name']), field(s['spare_text']),
            field(pack_table([[p, str(n)] for p, n in s['block_list']], 2))])

        def commit():
            session.key = new_key
            session.session_id = session_id
            session.logged_in = True
        return _Reply(salt=session.key, content=content, commit=commit)

    def _request(self, route, body, directive, entry, started):
        entry['type'] = 'request'
        reader = Reader(body[1:])
        guid = reader.take(16)
        session_id = reader.i32()
        entry['guid'] = guid.hex()
        entry['session_id'] = session_id
        session = self.sessions.get(guid)
        if session is None or not session.logged_in or session.session_id != session_id:
            raise Refusal(codes.EJECTED, 'no such session')
        data = Reader(self.weave.decrypt(session.key, reader.rest().decode('latin-1')))
        timing = {}
        timing['prev_screen'] = data.u8()
        timing['prev_method'] = data.u8()
        for name in ('operation_ms', 'client_ms', 'delta_b', 'delta_a', 'server_time_a'):
            timing[name] = data.f64()
        timing['reply_int'] = data.i32()
        timing['server_value'] = data.f64()
        timing['server_int'] = data.i32()
        timing['reply_text'] = data.text()
        timing['server_text'] = data.text()
        screen, method = data.u8(), data.u8()
        payload = data.rest()
        entry.update({'screen': screen, 'method': method, 'timing': timing,
                      'payload_hex': payload.hex()})
        if self.directives and self.directives[0].get('on') == {'screen': screen, 'method': method}:
            directive.update(self.directives.pop(0))
        if route != index_to_letter(route_group(screen)):
            raise Refusal(codes.WRONG_ROUTE, 'screen %d on route %s' % (screen, route))
        if directive.get('eject') or ('status' in directive and directive.get('kind') != 'B') \
                or any(k in directive for k in ('empty', 'raw', 'garbled')):
            return _Reply()      # answered by the directive alone; the screen is not run
        screen_reply = self._run_screen(session, screen, method, payload, directive.get('fields'))
        if self.markup:
            screen_reply = markup.mark_reply(self.screens.get(screen), method, screen_reply, self.markup)
        if 'result' in directive:
            screen_reply = i32(int(directive['result'])) + screen_reply[4:]
        if directive.get('cut'):
            screen_reply = screen_reply[:max(0, len(screen_reply) - int(directive['cut']))]
        entry['result'] = int.from_bytes(screen_reply[:4], 'little', signed=True)
        s = self.settings
        new_key = self._random_bytes(8)
        reply_int = s['reply_int'] if s['reply_int'] is not None else self.sequence
        reply_text = s['reply_text'] if s['reply_text'] is not None else 'reply %d' % self.sequence
        server_ms = (time.perf_counter() - started) * 1000.0
        content = b''.join([u8(s['server_flags'] & 0xFF), i32(session_id), new_key, f64(server_ms),
                            i32(reply_int), field(reply_text), screen_reply])

        def commit():
            session.key = new_key
        return _Reply(salt=session.key, content=content, compressed=True,
                      screen_reply=screen_reply, commit=commit)

    def _run_screen(self, session, screen, method, payload, overrides=None):
        module = self.screens.get(screen)
        handler = module.METHODS.get(method) if module else None
        if handler is None:
            return screens.reply(codes.RESULT_NOT_AVAILABLE)
        reader = Reader(payload)
        result = handler(_Context(self, session, overrides), reader)
        if reader.remaining():
            raise Refusal(codes.MALFORMED, '%d payload bytes left after screen %d method %d'
                          % (reader.remaining(), screen, method))
        return result

    # ---- the reply text ----
    def _render(self, reply, directive, letter, entry):
        letter = directive.get('letter', letter)
        if directive.get('empty'):
            return ''
        if 'raw' in directive:
            return str(directive['raw'])
        if directive.get('garbled'):
            text = '%s0000%s' % (letter, ''.join(self.rng.choice(self.weave.alphabet)
                                                 for _ in range(32)))
        elif directive.get('eject'):
            guid = bytes.fromhex(entry.get('guid', ''))
            self.sessions.pop(guid, None)
            text = '%s%04d' % (letter, codes.EJECTED)
        elif directive.get('kind') == 'B':
            flags = directive.get('flags', self.settings['server_flags'])
            text = 'B%04d%s' % (directive.get('status', 0), self.weave.encrypt(
                self.outer_key, u16(flags) + reply.screen_reply))
        elif 'status' in directive:
            text = '%s%04d' % (letter, directive['status'])
        elif reply.content is None:
            text = '%s%04d' % (letter, reply.status)
        else:
            data = reply.content
            if reply.compressed and not directive.get('not_zlib'):
                data = zlib.compress(data)
            off = int(directive.get('length_off', 0))
            text = '%s%04d%s' % (letter, reply.status,
                                 self.weave.encrypt(reply.salt, i32(len(data) + off) + data))
            if not off and not directive.get('not_zlib') and reply.commit:
                reply.commit()
        entry['reply_status'] = text[1:5] if text[:1] != 'B' else 'B' + text[1:5]
        outer = directive.get('outer')
        if outer is not None:
            block = b''.join([field(outer.get('text', '')), i32(outer.get('int', 0)),
                              f64(outer.get('value', 0.0)), f64(outer.get('time_b', 0.0))])
            text = 'A' + self.weave.encrypt(self.outer_key, block + text_bytes(text))
        return text

    # ---- reads for the control endpoint ----
    def snapshot(self, kind):
        with self.lock:
            if kind == 'sessions':
                return [s.describe() for s in self.sessions.values()]
            return copy.deepcopy(self.records.get(kind, []))

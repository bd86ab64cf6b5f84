"""The JSON control endpoint tests steer the gateway with (see README.md beside this file)."""

import json

import outside


class ControlError(Exception):
    pass


class Control:
    def __init__(self, gateway, pages, update):
        self.gateway = gateway
        self.pages = pages
        self.update = update

    def handle(self, method, path, body):
        """(HTTP status, JSON-able result) for one control call."""
        try:
            data = json.loads(body.decode('utf-8')) if body else {}
        except ValueError as e:
            return 400, {'error': 'bad JSON: %s' % e}
        name = path[len('/control/'):].strip('/')
        action = getattr(self, '%s_%s' % (method.lower(), name), None)
        if action is None and method == 'GET' and name in self.gateway.records:
            action = Control._records(name).__get__(self)
        if action is None:
            return 404, {'error': 'no control %s %s' % (method, path)}
        try:
            return 200, action(data)
        except (ControlError, ValueError, TypeError, KeyError) as e:
            return 400, {'error': str(e)}

    def get_ping(self, data):
        return {'ok': True}

    def post_next(self, data):
        directives = data if isinstance(data, list) else [data]
        count = 0
        for d in directives:
            if not isinstance(d, dict):
                raise ControlError('a directive is a JSON object')
            count = self.gateway.queue(d)
        return {'queued': count}

    def get_settings(self, data):
        with self.gateway.lock:
            return dict(self.gateway.settings)

    def post_settings(self, data):
        if not isinstance(data, dict):
            raise ControlError('settings are a JSON object')
        return self.gateway.update_settings(data)

    def post_markup(self, data):
        text = data.get('text') if isinstance(data, dict) else None
        if text is not None and not isinstance(text, str):
            raise ControlError('the markup is a text, or null to stop')
        with self.gateway.lock:
            self.gateway.markup = text or None
            return {'text': self.gateway.markup}

    def get_markup(self, data):
        with self.gateway.lock:
            return {'text': self.gateway.markup}

    @staticmethod
    def _records(kind):
        def read(self, data):
            return {kind: self.gateway.snapshot(kind)}
        return read

    get_requests = _records.__func__('requests')
    get_logins = _records.__func__('logins')
    get_member_logins = _records.__func__('member_logins')
    get_blocked = _records.__func__('blocked')
    get_sessions = _records.__func__('sessions')
    get_calls = _records.__func__('calls')

    def post_clear(self, data):
        with self.gateway.lock:
            self.gateway.clear_records()
            self.gateway.directives.clear()
        return {'ok': True}

    def post_reset(self, data):
        self.gateway.reset()
        self.pages.reset()
        return {'ok': True}

    def post_outside(self, data):
        self.pages.update(data)
        return self.pages.describe()

    def get_outside(self, data):
        return self.pages.describe()

    def post_update(self, data):
        if 'file_hex' in data:
            content = bytes.fromhex(data['file_hex'])
        elif 'file_text' in data:
            content = data['file_text'].encode('utf-8')
        else:
            content = outside.DEFAULT_UPDATE
        self.update.set(content, data['key_hex'])
        return self.update.describe()

    def get_update(self, data):
        return self.update.describe()


class Pages:
    """What the outside pages show; a raw HTML text replaces the generated page."""

    KEYS = {'public_ip', 'ip_info', 'myip_html', 'ipinfo_html'}

    def __init__(self):
        self.reset()

    def reset(self):
        import sample
        self.public_ip = sample.PUBLIC_IP
        self.ip_info = dict(sample.IP_INFO)
        self.myip_html = None
        self.ipinfo_html = None

    def update(self, data):
        unknown = set(data) - self.KEYS
        if unknown:
            raise ControlError('unknown outside keys: ' + ', '.join(sorted(unknown)))
        if 'public_ip' in data:
            self.public_ip = str(data['public_ip'])
        if 'ip_info' in data:
            self.ip_info.update({k: str(v) for k, v in data['ip_info'].items()})
        for key in ('myip_html', 'ipinfo_html'):
            if key in data:
                setattr(self, key, data[key])

    def describe(self):
        return {'public_ip': self.public_ip, 'ip_info': dict(self.ip_info),
                'myip_html': self.myip_html, 'ipinfo_html': self.ipinfo_html}

    def myip(self):
        return self.myip_html if self.myip_html is not None else outside.myip_page(self.public_ip)

    def ipinfo(self):
        if self.ipinfo_html is not None:
            return self.ipinfo_html
        return outside.ipinfo_page(self.ip_info)

"""The settings the gateway shares with the client: a defaults file written by the build, each
value overridable by KESTRANO_<NAME upper-cased> as the client allows."""

import json
import os

SHARED = ('OuterKey', 'LoginToken', 'IVBase', 'KeyBase', 'WeaveAlphabet')


def load(defaults_path=None, environ=None):
    environ = os.environ if environ is None else environ
    values = {}
    if defaults_path:
        with open(defaults_path, encoding='utf-8') as f:
            values.update(json.load(f))
    for name in list(values) + [n for n in SHARED if n not in values]:
        override = environ.get('KESTRANO_' + name.upper())
        if override is not None:
            values[name] = override
    missing = [n for n in SHARED if not values.get(n)]
    if missing:
        raise SystemExit('missing settings: ' + ', '.join(missing))
    return values

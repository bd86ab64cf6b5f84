"""Server screens. Each module names its SCREEN_ID, its METHODS (method number -> handler taking
the call context and a Reader over the payload, returning the screen's reply bytes) and, if it
has any, the MESSAGES (result code -> text) its results use. Adding a screen is adding a module
to SCREEN_MODULES."""

import importlib

from splice import i32

SCREEN_MODULES = ('master', 'entry', 'member', 'overview', 'history', 'details', 'favourites',
                  'search', 'shortlist', 'finalized', 'analysis', 'remuneration', 'discovery')


def reply(result, *parts):
    return i32(result) + b''.join(parts)


def load_screens():
    screens = {}
    messages = {}
    for name in SCREEN_MODULES:
        module = importlib.import_module('screens.' + name)
        screens[module.SCREEN_ID] = module
        messages.update(getattr(module, 'MESSAGES', {}))
    return screens, messages

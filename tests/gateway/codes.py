"""Status codes of the reply header and result codes of screen replies used by this gateway."""

# Reply header statuses.
OK = 0
NO_SWITCHES = 9
VERSION_UNSUPPORTED = 11
EJECTED = 13
MALFORMED = 20
WRONG_ROUTE = 21
BAD_TOKEN = 22

# Screen results (the first int32 of a screen's reply).
RESULT_OK = 0
RESULT_LOCAL_FAILURE = 3
RESULT_EJECTED = 13
RESULT_BAD_LOGIN = 31
RESULT_NOT_LOGGED_IN = 32
RESULT_NOT_AVAILABLE = 40

MESSAGES = {
    NO_SWITCHES: 'No switches available.',
    VERSION_UNSUPPORTED: 'This version of the client is no longer supported.',
    MALFORMED: 'The request was not understood.',
    WRONG_ROUTE: 'The request went to the wrong server.',
    BAD_TOKEN: 'The client was not recognised.',
    RESULT_LOCAL_FAILURE: 'The request could not be completed.',
    RESULT_EJECTED: 'Your session has ended. Please log in again.',
    RESULT_BAD_LOGIN: 'The member name or password is not correct.',
    RESULT_NOT_LOGGED_IN: 'Please log in first.',
    RESULT_NOT_AVAILABLE: 'This request is not available.',
}

# Route group of each server screen; hello and login travel with group 2.
def route_group(screen):
    if 1 <= screen <= 4:
        return 2
    if 5 <= screen <= 7:
        return 4
    if 8 <= screen <= 11:
        return 3
    if 12 <= screen <= 13:
        return 5
    if screen == 14:
        return 8
    if 100 <= screen <= 101:
        return 7
    if screen == 200:
        return 6
    return 0


def index_to_letter(index):
    return chr(ord('A') + index) if 0 <= index <= 8 else 'A'


def letter_to_index(letter):
    return ord(letter) - ord('A') if 'A' <= letter <= 'I' else 0

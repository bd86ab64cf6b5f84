"""Screen 2: the entry area's keep-alive."""

from codes import RESULT_OK
from screens import reply

SCREEN_ID = 2


def ping(ctx, payload):
    return reply(RESULT_OK)


METHODS = {3: ping}

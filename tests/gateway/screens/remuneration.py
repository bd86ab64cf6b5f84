"""Screen 13: Remuneration: the prizes page."""

from screens import table

SCREEN_ID = 13

METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', '', '', lambda ctx, p: 0, {'closing': True}),
    (2, 'Open', '', 'PrizesURL:t', lambda ctx, p: {'PrizesURL': ctx.base_url + '/news/prizes.htm'}),
)

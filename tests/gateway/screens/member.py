"""Screen 3: the member area's menu state and the member's funds and metrics."""

import sample
from screens import football, table

SCREEN_ID = 3
MESSAGES = table.MESSAGES
MENU = 'ProfileContracted:b TradeContracted:b PerformanceContracted:b'
METRICS = 'FundsThisWeek:d FundsNextWeek:d Percentile:b Profit:d HitRate:d Margin:d MeanOdds:d ServerTime:t'


def metrics(ctx, params):
    member_id = sample.MEMBERS[ctx.session.member]['member_id']
    k = member_id % 100
    return {'FundsThisWeek': 250.0 + 10 * k, 'FundsNextWeek': 300.0 + 5 * k, 'Percentile': 60 + k % 40,
            'Profit': 1234.0 + k, 'HitRate': 41.5 + k % 10, 'Margin': 3.25, 'MeanOdds': 2.45,
            'ServerTime': football.now().strftime('%d-%m-%Y %H:%M')}


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, {'ProfileContracted': 0, 'TradeContracted': 0,
                                                    'PerformanceContracted': 1})
    values.update(metrics(ctx, params))
    return values


METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', MENU, '', close, {'closing': True}),
    (2, 'Open', '', MENU + ' ' + METRICS, open_),
    (3, 'GetMetrics', '', METRICS, metrics),
)

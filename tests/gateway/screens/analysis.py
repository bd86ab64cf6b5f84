"""Screen 12: Analysis: the member's metrics against the population."""

import datetime

from screens import football, table
from splice import pack_table

SCREEN_ID = 12
FIELDS = [(1, 'All bets'), (2, 'Home wins'), (3, 'Away wins'), (4, 'Draws')]
METRICS = [(1, 'Profit'), (2, 'Hit rate'), (3, 'Mean odds')]


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, {'FieldID': 1, 'MetricID': 1, 'Backing': 1})
    values['MetricList'] = pack_table([[str(i), n] for i, n in METRICS], 2)
    values['FieldList'] = pack_table([[str(i), n] for i, n in FIELDS], 2)
    return values


def _points(seed, low, spread, first, count=8):
    """A packed series of [day number, value] points, one a day from the first day."""
    rows = []
    for k in range(count):
        when = football.day_number(first + datetime.timedelta(days=k, hours=12))
        rows.append(['%.4f' % when, '%.2f' % (low + ((seed * 31 + k * 17) % 100) / 100.0 * spread)])
    return pack_table(rows, 2)


def get_analysis(ctx, params):
    field_id, metric_id = params['FieldID'], params['MetricID']
    if field_id not in dict(FIELDS) or metric_id not in dict(METRICS):
        return table.RESULT_NO_SUCH_RECORD
    seed = field_id * 10 + metric_id
    # The last eight days, today the last.
    first = football.today() - datetime.timedelta(days=7)
    return {'Value': 12.5 + seed, 'PercentileValue': 50.0 + seed % 50,
            'BottomMax': football.day_number(first + datetime.timedelta(days=7, hours=12)),
            'BottomMin': football.day_number(first + datetime.timedelta(hours=12)),
            'LeftMax': 40.0 + seed, 'LeftMin': -10.0, 'PopulationText': '%d members' % (900 + seed),
            'ChartTitle': '' if metric_id == 3 else '%s: %s' % (dict(FIELDS)[field_id], dict(METRICS)[metric_id]),
            'MetricPoints': _points(seed, -5, 40, first),
            'PercentilePoints': _points(seed + 1, 0, 100, first)}


METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', 'FieldID:i MetricID:i Backing:b', '', lambda ctx, p: table.save_settings(ctx, SCREEN_ID, p),
     {'closing': True}),
    (2, 'Open', '', 'FieldID:i MetricID:i Backing:b MetricList:p FieldList:p', open_),
    (3, 'GetAnalysis', 'FieldID:i MetricID:i Backing:b',
     'Value:d PercentileValue:d BottomMax:d BottomMin:d LeftMax:d LeftMin:d PopulationText:t ChartTitle:t '
     'MetricPoints:p PercentilePoints:p', get_analysis),
)

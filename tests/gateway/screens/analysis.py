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


def get_analysis(ctx, params):
    field_id, metric_id = params['FieldID'], params['MetricID']
    if field_id not in dict(FIELDS) or metric_id not in dict(METRICS):
        return table.RESULT_NO_SUCH_RECORD
    seed = field_id * 10 + metric_id
    return {'Value': 12.5 + seed, 'PercentileValue': 50.0 + seed % 50, 'BottomMax': football.day_number(football.BASE_DAY + datetime.timedelta(days=7), 12),
            'BottomMin': football.day_number(football.BASE_DAY, 12),
            'LeftMax': 40.0 + seed, 'LeftMin': -10.0, 'PopulationText': '%d members' % (900 + seed),
            'ChartTitle': '' if metric_id == 3 else '%s: %s' % (dict(FIELDS)[field_id], dict(METRICS)[metric_id]),
            'MetricPoints': football.points(seed, low=-5, spread=40),
            'PercentilePoints': football.points(seed + 1, low=0, spread=100)}


METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', 'FieldID:i MetricID:i Backing:b', '', lambda ctx, p: table.save_settings(ctx, SCREEN_ID, p),
     {'closing': True}),
    (2, 'Open', '', 'FieldID:i MetricID:i Backing:b MetricList:p FieldList:p', open_),
    (3, 'GetAnalysis', 'FieldID:i MetricID:i Backing:b',
     'Value:d PercentileValue:d BottomMax:d BottomMin:d LeftMax:d LeftMin:d PopulationText:t ChartTitle:t '
     'MetricPoints:p PercentilePoints:p', get_analysis),
)

"""Screen 14: Odds Discovery: the odds movements of one record per bookmaker."""

from screens import football, table
from splice import pack_table, unpack_table

SCREEN_ID = 14
SETTINGS = ('ShowLabels:b LogOdds:b ShowLogos:b MarketAverage:b MarketBest:b MarketWorst:b WindowHeight:i '
            'WindowWidth:i')
CHART = ('LastTime:d FirstTime:d LeftMax:d LeftMin:d Caption:t ChartHeader:t BestPoints:p AveragePoints:p '
         'WorstPoints:p Bookmakers:p TopBookmakers:p')
# No palette saved yet: the client keeps its own until the member changes a colour.
PALETTE = b''
MARKETS = ['Back 1', 'Back X', 'Back 2', 'Lay 1', 'Lay X', 'Lay 2']
# The record whose best line carries points a client must leave out: a word, a decimal comma,
# an empty cell, a NaN and a row short of its value, among three good points.
MALFORMED_RECORD = 777


def malformed_points():
    day = football.day_number(football.BASE_DAY, 12)
    return pack_table([['%.4f' % day, '2.10'], ['abc', '2.20'], ['%.4f' % (day + 1), '2,50'],
                       ['%.4f' % (day + 2), ''], ['%.4f' % (day + 3), 'nan'], ['%.4f' % (day + 4), '2.40'],
                       ['%.4f' % (day + 5), '2.60']], 2)


def span_points(seed, first, last, low, count=15, spread=1.2):
    """A packed series of [day number, value] points spread evenly over [first, last]."""
    rows = []
    for k in range(count):
        when = first + (last - first) * k / (count - 1)
        rows.append(['%.4f' % when, '%.2f' % (low + ((seed * 31 + k * 17) % 100) / 100.0 * spread)])
    return pack_table(rows, 2)


def chart(params):
    market = params['MarketID'] or 1
    if params['Kind'] not in (0, 3, 5) or not 1 <= market <= 6:
        return table.RESULT_NO_SUCH_RECORD
    e = football.event(params['RecordID'] % 100)
    seed = params['RecordID'] + market
    last = football.day_number(e['date'], 15)
    first = last - 7
    return {'LastTime': last, 'FirstTime': first,
            'LeftMax': 5.0, 'LeftMin': 1.0, 'Caption': '%s v %s' % (e['home'][1], e['away'][1]),
            'ChartHeader': '%s, %s' % (MARKETS[market - 1], e['league']),
            'BestPoints': span_points(seed, first, last, low=2.6), 'AveragePoints': span_points(seed + 1, first, last, low=2.0),
            'WorstPoints': span_points(seed + 2, first, last, low=1.4), 'Bookmakers': football.bookmaker_rows(seed),
            # in ascending time, one day apart, the last on the play date
            'TopBookmakers': pack_table([['%.4f' % (football.day_number(e['date']) - (len(football.BOOKMAKERS) - 1 - k)),
                                          b[1]] for k, b in enumerate(football.BOOKMAKERS)], 2),
            **({'BestPoints': malformed_points()} if params['RecordID'] == MALFORMED_RECORD else {})}


def open_(ctx, params):
    values = chart(params)
    if isinstance(values, int):
        return values
    values.update(table.saved_settings(ctx, SCREEN_ID, {
        'ShowLabels': 1, 'LogOdds': 0, 'ShowLogos': 1, 'MarketAverage': 1, 'MarketBest': 1, 'MarketWorst': 0,
        'WindowHeight': 480, 'WindowWidth': 720, 'Palette': PALETTE}))
    values['MarketMask'] = 0x3F if params['Kind'] == 0 else 0x07
    return values


def logos(ctx, params):
    rows = []
    for row in unpack_table(params['MissingLogos']):
        key = row[0] if row else b''
        rows.append([key, football.picture(key.decode('utf-8', 'replace')), football.colour(len(key))])
    return {'Logos': pack_table(rows, 3)}


def series(ctx, params):
    values = chart(params)
    if isinstance(values, int):
        return values
    return {'SeriesPoints': span_points(params['BookmakerID'] + params['MarketID'], values['FirstTime'],
                                        values['LastTime'], low=1.7, count=11)}


METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', SETTINGS + ' Palette:p', '', lambda ctx, p: table.save_settings(ctx, SCREEN_ID, p),
     {'closing': True}),
    (2, 'Open', 'Kind:i RecordID:i MarketID:i', SETTINGS + ' MarketMask:b ' + CHART + ' Palette:p', open_),
    (3, 'GetDiscovery', 'Kind:i RecordID:i MarketID:i MarketAverage:b MarketBest:b MarketWorst:b LogOdds:b',
     CHART, lambda ctx, p: chart(p)),
    (4, 'GetBookmakerLogos', 'MissingLogos:p', 'Logos:p', logos),
    (5, 'GetBookmakerSeries', 'Kind:i RecordID:i MarketID:i BookmakerID:i LogOdds:b', 'SeriesPoints:p', series),
)

"""Screen 14: Odds Discovery: the odds movements of one record per bookmaker."""

from screens import football, table
from splice import pack_table, unpack_table

SCREEN_ID = 14
SETTINGS = ('ShowLabels:b LogOdds:b ShowLogos:b MarketAverage:b MarketBest:b MarketWorst:b WindowHeight:i '
            'WindowWidth:i')
CHART = ('LastTime:d FirstTime:d LeftMax:d LeftMin:d Caption:t ChartHeader:t BestPoints:p AveragePoints:p '
         'WorstPoints:p Bookmakers:p TopBookmakers:p')
PALETTE = ''.join(football.colour(k) for k in range(32))
MARKETS = ['Back 1', 'Back X', 'Back 2', 'Lay 1', 'Lay X', 'Lay 2']


def chart(params):
    market = params['MarketID'] or 1
    if params['Kind'] not in (0, 3, 5) or not 1 <= market <= 6:
        return table.RESULT_NO_SUCH_RECORD
    e = football.event(params['RecordID'] % 100)
    seed = params['RecordID'] + market
    return {'LastTime': football.day_number(e['date'], 15), 'FirstTime': football.day_number(e['date'], 15) - 7,
            'LeftMax': 5.0, 'LeftMin': 1.0, 'Caption': '%s v %s' % (e['home'][1], e['away'][1]),
            'ChartHeader': '%s, %s' % (MARKETS[market - 1], e['league']),
            'BestPoints': football.points(seed, low=2.0), 'AveragePoints': football.points(seed + 1, low=1.8),
            'WorstPoints': football.points(seed + 2, low=1.5), 'Bookmakers': football.bookmaker_rows(seed),
            'TopBookmakers': pack_table([['%.4f' % (football.day_number(e['date']) - k), b[1]]
                                         for k, b in enumerate(football.BOOKMAKERS)], 2)}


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
    return {'SeriesPoints': football.points(params['BookmakerID'] + params['MarketID'], low=1.7)}


METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', SETTINGS + ' Palette:t', '', lambda ctx, p: table.save_settings(ctx, SCREEN_ID, p),
     {'closing': True}),
    (2, 'Open', 'Kind:i RecordID:i MarketID:i', SETTINGS + ' MarketMask:b ' + CHART + ' Palette:t', open_),
    (3, 'GetDiscovery', 'Kind:i RecordID:i MarketID:i MarketAverage:b MarketBest:b MarketWorst:b LogOdds:b',
     CHART, lambda ctx, p: chart(p)),
    (4, 'GetBookmakerLogos', 'MissingLogos:p', 'Logos:p', logos),
    (5, 'GetBookmakerSeries', 'Kind:i RecordID:i MarketID:i BookmakerID:i LogOdds:b', 'SeriesPoints:p', series),
)

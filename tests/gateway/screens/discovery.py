"""Screen 14: Odds Discovery: how the odds of one market of a match moved, per bookmaker."""

import math

from screens import book, football, table
from splice import pack_table, unpack_table

SCREEN_ID = 14
SETTINGS = ('ShowLabels:b LogOdds:b ShowLogos:b MarketAverage:b MarketBest:b MarketWorst:b WindowHeight:i '
            'WindowWidth:i')
CHART = ('LastTime:d FirstTime:d LeftMax:d LeftMin:d Caption:t ChartHeader:t BestPoints:p AveragePoints:p '
         'WorstPoints:p Bookmakers:p TopBookmakers:p')
# No palette saved yet: the client keeps its own until the member changes a colour.
PALETTE = b''
KIND_SEARCH, KIND_SHORTLIST, KIND_FINALIZED = 0, 3, 5
MARKET_POINTS = 15
SERIES_POINTS = 11
# The record whose best line carries points a client must leave out: a word, a decimal comma,
# an empty cell, a NaN and a row short of its value, among three good points.
MALFORMED_RECORD = 777


def malformed_points(first):
    day = football.day_number(first)
    return pack_table([['%.4f' % day, '2.10'], ['abc', '2.20'], ['%.4f' % (day + 1), '2,50'],
                       ['%.4f' % (day + 2), ''], ['%.4f' % (day + 3), 'nan'], ['%.4f' % (day + 4), '2.40'],
                       ['%.4f' % (day + 5), '2.60']], 2)


def record(ctx, params):
    """The match and the market a request charts: a Search or Favourites row names its event, a
    Shortlist or Finalized row the member's bet, whose own market is the one charted when the
    server chooses. A record the sample does not know charts one of the coming events."""
    kind, record_id, market = params['Kind'], params['RecordID'], params['MarketID']
    if kind not in (KIND_SEARCH, KIND_SHORTLIST, KIND_FINALIZED) or not 0 <= market <= 6:
        return None
    bet = book.of(ctx).bet(record_id) if kind != KIND_SEARCH else None
    if bet is not None:
        return bet.event, market or bet.market, bet
    e = football.event(record_id) if kind == KIND_SEARCH else None
    return e or football.fallback_event(record_id), market or 1, None


def top_books(e, market, times):
    """Which bookmaker offered the best odds from when: one entry a change, in ascending time."""
    backing, _ = football.market_parts(market)
    out, last = [], None
    for t in times:
        offers = [(football.bookmaker_odds(e, market, b[0], t), b[1]) for b in football.BOOKMAKERS]
        name = (max(offers, key=lambda o: o[0]) if backing else min(offers, key=lambda o: o[0]))[1]
        if name != last:
            out.append(['%.6f' % football.day_number(t), name])
            last = name
    return pack_table(out, 2)


def chart(ctx, params):
    found = record(ctx, params)
    if found is None:
        return table.RESULT_NO_SUCH_RECORD
    e, market, _ = found
    first, last = e.odds_open(), e.odds_close()
    best, worst, average = football.market_lines(e, market, MARKET_POINTS, first, last)
    values = [v for line in (best, worst) for _, v in line]
    return {'LastTime': football.day_number(last), 'FirstTime': football.day_number(first),
            'LeftMax': float(max(5, math.ceil(max(values)))), 'LeftMin': float(min(1, math.floor(min(values)))),
            'Caption': e.teams(), 'ChartHeader': '%s, %s' % (football.MARKETS[market - 1], e.league_name),
            'BestPoints': malformed_points(first) if params['RecordID'] == MALFORMED_RECORD
            else football.points_table(best),
            'AveragePoints': football.points_table(average), 'WorstPoints': football.points_table(worst),
            'Bookmakers': pack_table(football.bookmaker_table(e, market, last, with_info=True), 5),
            'TopBookmakers': top_books(e, market, football.sample_times(first, last, MARKET_POINTS))}


def open_(ctx, params):
    values = chart(ctx, params)
    if isinstance(values, int):
        return values
    values.update(table.saved_settings(ctx, SCREEN_ID, {
        'ShowLabels': 1, 'LogOdds': 0, 'ShowLogos': 1, 'MarketAverage': 1, 'MarketBest': 1, 'MarketWorst': 0,
        'WindowHeight': 480, 'WindowWidth': 720, 'Palette': PALETTE}))
    # From a search every market; from a bet the markets of its own bet type.
    _, _, bet = record(ctx, params)
    if params['Kind'] == KIND_SEARCH:
        values['MarketMask'] = 0x3F
    else:
        values['MarketMask'] = 0x38 if bet is not None and not bet.backing else 0x07
    return values


def logos(ctx, params):
    rows = []
    for row in unpack_table(params['MissingLogos']):
        key = row[0] if row else b''
        try:
            bookmaker_id = int(key)
        except ValueError:
            bookmaker_id = 0
        rows.append([key, football.bookmaker_logo(bookmaker_id)])
    return {'Logos': pack_table(rows, 2)}


def series(ctx, params):
    found = record(ctx, params)
    if found is None or params['BookmakerID'] not in football.BOOKMAKER_COLOURS:
        return table.RESULT_NO_SUCH_RECORD
    e, market, _ = found
    times = football.sample_times(e.odds_open(), e.odds_close(), SERIES_POINTS)
    return {'SeriesPoints': football.points_table(
        [(t, football.bookmaker_odds(e, market, params['BookmakerID'], t)) for t in times])}


METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', SETTINGS + ' Palette:p', '', lambda ctx, p: table.save_settings(ctx, SCREEN_ID, p),
     {'closing': True}),
    (2, 'Open', 'Kind:i RecordID:i MarketID:i', SETTINGS + ' MarketMask:b ' + CHART + ' Palette:p', open_),
    (3, 'GetDiscovery', 'Kind:i RecordID:i MarketID:i MarketAverage:b MarketBest:b MarketWorst:b LogOdds:b',
     CHART, chart),
    (4, 'GetBookmakerLogos', 'MissingLogos:p', 'Logos:p', logos),
    (5, 'GetBookmakerSeries', 'Kind:i RecordID:i MarketID:i BookmakerID:i LogOdds:b', 'SeriesPoints:p', series),
)

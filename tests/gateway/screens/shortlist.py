"""Screen 10: Shortlist: shortlisted bets, their details and finalising one."""

from screens import football, table
from screens.overview import LOGOS, PAGE_REPLY

SCREEN_ID = 10
PAGE = 'RecordsPerPage:i Count:i FirstRecord:i SortIndex:i TotalRecords:i PageAction:i State:x'
DETAIL_TAIL = 'EventCaption:t TeamsCaption:t BestPoints:p WorstPoints:p AveragePoints:p Bookmakers:p'
BETS = football.event_rows(12, offset=400)


def bet_bookmakers(bet_id):
    """The five-line bookmaker table of a bet: [id, name, site URL, odds text], best first."""
    rows = [[str(b[0]), b[1], b[2], '%.2f' % (1.8 + ((bet_id + b[0]) % 40) / 20.0)] for b in football.BOOKMAKERS]
    rows.sort(key=lambda r: -float(r[3]))
    return table.pack_table(rows, 4)


def bet_points(seed, first, last, low, count=12, spread=0.3):
    """A packed series of [day number, odds] points spread evenly over [first, last]."""
    rows = []
    for k in range(count):
        when = first + (last - first) * k / (count - 1)
        rows.append(['%.4f' % when, '%.2f' % (low + ((seed * 31 + k * 17) % 100) / 100.0 * spread)])
    return table.pack_table(rows, 2)


def detail(bet_id):
    """The head of a bet's detail: the chart's bounds around three odds lines, worst below best."""
    chart = football.bet_chart(bet_id)
    first, last = chart['FirstTime'], chart['LastTime']
    base = chart['OddsTaken'] - 0.2
    return {'LastTime': last, 'FirstTime': first, 'HighestOdds': round(base + 0.7, 2),
            'LowestOdds': round(base - 0.1, 2), 'EventCaption': chart['EventCaption'],
            'TeamsCaption': chart['TeamsCaption'] + ' - (B1)',
            'BestPoints': bet_points(bet_id + 1, first, last, base + 0.3),
            'WorstPoints': bet_points(bet_id + 2, first, last, base),
            'AveragePoints': bet_points(bet_id + 3, first, last, base + 0.15),
            'Bookmakers': bet_bookmakers(bet_id)}


def removed(ctx):
    return table.screen_state(ctx, SCREEN_ID).setdefault('removed', set())


def remove_bet(ctx, params):
    bet = params['RemoveBetID']
    if bet == -1:
        removed(ctx).update(int(r[0]) for r in BETS)
    else:
        removed(ctx).add(bet)
    return 0


def get_bet_detail(ctx, params):
    values = detail(params['DetailBetID'])
    values['ShortlistedAt'] = values['FirstTime'] + 2.75
    values['OddsShortlisted'] = round(football.bet_chart(params['DetailBetID'])['OddsTaken'] + (params['DetailBetID'] % 5) / 20.0, 2)
    return values


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, {'LogOdds': 0, 'RecordsPerPage': 10, 'SortIndex': 0})
    values['ExtraText'] = ''
    return values


def finalize(ctx, params):
    return 0 if params['Stake'] > 0 else table.RESULT_NO_SUCH_RECORD


METHODS = table.methods(
    SCREEN_ID,
    (1, 'RemoveBet', 'RemoveBetID:i', '', remove_bet),
    (2, 'FinalizeBet', 'DetailBetID:i Stake:i FairOdds:d', '', finalize),
    (3, 'GetPage', PAGE, PAGE_REPLY,
     lambda ctx, p: table.page(ctx, SCREEN_ID, p, [r for r in BETS if int(r[0]) not in removed(ctx)],
                               football.EVENT_COLUMNS)),
    (4, 'Close', 'LogOdds:b RecordsPerPage:i SortIndex:i', '', close, {'closing': True}),
    (5, 'Open', '', 'LogOdds:b RecordsPerPage:i SortIndex:i ExtraText:t', open_),
    (6, 'GetBetDetail', 'LogOdds:b DetailBetID:i', 'ShortlistedAt:d OddsShortlisted:d LastTime:d FirstTime:d '
     'HighestOdds:d LowestOdds:d ' + DETAIL_TAIL, get_bet_detail),
    (7, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
    (8, 'ReportBookmakerClick', 'BookmakerID:i', '', lambda ctx, p: 0),
)

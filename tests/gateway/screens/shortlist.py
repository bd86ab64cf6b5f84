"""Screen 10: Shortlist: shortlisted bets, their details and finalising one."""

from screens import football, table
from screens.overview import LOGOS, PAGE_REPLY

SCREEN_ID = 10
PAGE = 'RecordsPerPage:i Count:i FirstRecord:i SortIndex:i TotalRecords:i PageAction:i State:x'
DETAIL_TAIL = 'EventCaption:t TeamsCaption:t BestPoints:p WorstPoints:p AveragePoints:p Bookmakers:p'



def team_fields(c):
    """The key and six "Label: value" facts of a club's detail sub-row."""
    return [str(c[0]), 'Founded: %d' % (1870 + c[0] * 3), 'Manager: M. %s' % c[1].split()[0],
            'Stadium: %s Park' % c[1].split()[0], 'Capacity: %d' % (9000 + c[0] * 250), 'Sponsor: %s' % c[2],
            'Kit: %s' % ('Home' if c[0] % 2 else 'Away')]


def bet_rows(count, offset):
    """Shortlist rows: id, plays, event, home, away, the bet (two cells), movement, odds, odds
    weight, four hint texts, then the home and the away team's details (every third bet has
    none, every fifth the home team's only)."""
    rows = []
    for n in range(1 + offset, count + 1 + offset):
        e = football.event(n)
        row = [str(e['id']), e['date'].strftime('%d-%m-%Y'), e['league'], e['home'][1], e['away'][1], 'B',
               '1X2'[n % 3], str(n % 3 - 1), '%.2f' % e['odds'][0], str(n % 3),
               e['date'].strftime('%d-%m-%Y 09:00'), e['date'].strftime('%d-%m-%Y 15:00'), '%d h' % (n % 24), '']
        if n % 3:
            row += team_fields(e['home'])
            row += team_fields(e['away']) if n % 5 else [''] * 7
        rows.append(row + [''] * (28 - len(row)))
    return rows


BETS = bet_rows(12, offset=400)
ROW_COLUMNS = 28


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
                               ROW_COLUMNS)),
    (4, 'Close', 'LogOdds:b RecordsPerPage:i SortIndex:i', '', close, {'closing': True}),
    (5, 'Open', '', 'LogOdds:b RecordsPerPage:i SortIndex:i ExtraText:t', open_),
    (6, 'GetBetDetail', 'LogOdds:b DetailBetID:i', 'ShortlistedAt:d OddsShortlisted:d LastTime:d FirstTime:d '
     'HighestOdds:d LowestOdds:d ' + DETAIL_TAIL, get_bet_detail),
    (7, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
    (8, 'ReportBookmakerClick', 'BookmakerID:i', '', lambda ctx, p: 0),
)

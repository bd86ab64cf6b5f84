"""Screen 6: History: settled bets, the filter and the selection tree."""

from screens import football, table
from screens.overview import CHART, LOGOS, PAGE_REPLY
from splice import pack_table, unpack_table

SCREEN_ID = 6
TREE = pack_table([['All leagues', '0', 'ALL']] +
                  [[name, '1', 'L%d' % k] for k, name in enumerate(football.LEAGUES, 1)], 3)
DEFAULTS = {'Backing': 1, 'LogOdds': 0, 'RecordsPerPage': 10, 'SortIndex': 0, 'ReturnHigh': 1000.0,
            'ReturnLow': 0.0, 'StakeHigh': 500.0, 'StakeLow': 0.0, 'StartDate': '01-08-2026',
            'EndDate': '31-08-2026'}
HISTORY_COLUMNS = 24


def _club_details(c):
    return [str(c[0]), 'Founded: %d' % (1870 + c[0]), 'Manager: M. %s' % c[1].split()[0],
            'Stadium: %s Park' % c[1].split()[0], 'Capacity: %d' % (12000 + 500 * c[0]),
            'Sponsor: %s' % c[2], 'Kit: %s Sports' % c[1].split()[-1]]


def _bet_row(n):
    """A settled bet: id, played, home, away, the score, stake, return, closed and finalized at,
    then the home and the away club's key and six details (the away details only every third)."""
    e = football.event(n)
    stake = 5.0 + n % 20
    won = n % 3 != 0
    ret = stake * e['odds'][0] - stake if won else -stake
    row = [str(e['id']), e['date'].strftime('%d-%m-%Y'), e['home'][1], e['away'][1], str(n % 4), str(n % 3),
           '%.2f' % stake, '%.2f' % ret, e['date'].strftime('%d-%m-%Y 14:00'),
           e['date'].strftime('%d-%m-%Y 17:00')]
    row += _club_details(e['home'])
    row += _club_details(e['away']) if n % 3 == 0 else [''] * 7
    return row, e['league']


BETS = [_bet_row(n) for n in range(101, 158)]


def _selected(params):
    keys = {r[0].decode('utf-8') for r in unpack_table(params['Selection'])}
    if not keys or 'ALL' in keys:
        return [row for row, _ in BETS]
    leagues = {name for k, name in enumerate(football.LEAGUES, 1) if 'L%d' % k in keys}
    return [row for row, league in BETS if league in leagues]


def get_page(ctx, params):
    return table.page(ctx, SCREEN_ID, params, _selected(params), HISTORY_COLUMNS)


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, DEFAULTS)
    values['SelectionTree'] = TREE
    return values


def _span_points(seed, first, last, low, spread, count=12):
    """A packed series of [day number, value] points over the bet's own time span."""
    rows = []
    for k in range(count):
        when = first + (last - first) * k / (count - 1)
        value = low + ((seed * 31 + k * 17) % 100) / 100.0 * spread
        rows.append(['%.6f' % when, '%.2f' % value])
    return pack_table(rows, 2)


def bet_chart(params):
    values = football.bet_chart(params['ChartBetID'])
    n = params['ChartBetID'] % 100
    taken = values['OddsTaken']
    first, last = values['FirstTime'], values['LastTime']
    low, high = values['LowestOdds'], values['HighestOdds']
    values['BestPoints'] = _span_points(n + 1, first, last, taken, high - taken)
    values['WorstPoints'] = _span_points(n + 2, first, last, low, taken - low)
    values['AveragePoints'] = _span_points(n + 3, first, last, (low + taken) / 2, (high - low) / 2)
    values['StakePoints'] = _span_points(n + 4, first, last, 5, values['HighestStake'] - 5)
    values['Statistics'] = pack_table([['%.2f' % taken], ['%.2f' % values['LowestOdds']],
                                       ['%.2f' % values['HighestOdds']], ['%.2f' % (taken + 0.05)],
                                       ['%.2f' % (taken - 0.1)], ['%.2f' % (20.0 + n)], ['%.2f' % (12.5 + n)],
                                       [str(30 + n % 50)], [str(10 + n % 40)]], 1)
    return values


METHODS = table.methods(
    SCREEN_ID,
    (1, 'GetPage', 'Backing:b RecordsPerPage:i ReturnHigh:d ReturnLow:d StakeHigh:d StakeLow:d StartDate:t '
     'EndDate:t Selection:p Count:i FirstRecord:i SortIndex:i TotalRecords:i PageAction:i State:x',
     PAGE_REPLY, get_page),
    # The closing request carries the four bounds in the reverse order.
    (2, 'Close', 'Backing:b LogOdds:b SortIndex:i RecordsPerPage:i StakeLow:d StakeHigh:d ReturnLow:d '
     'ReturnHigh:d StartDate:t EndDate:t', '', close, {'closing': True}),
    (3, 'Open', '', 'Backing:b LogOdds:b RecordsPerPage:i SortIndex:i ReturnHigh:d ReturnLow:d StakeHigh:d '
     'StakeLow:d StartDate:t EndDate:t SelectionTree:p', open_),
    (4, 'GetBetChart', 'LogOdds:b ChartBetID:i', CHART, lambda ctx, p: bet_chart(p)),
    (5, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
)

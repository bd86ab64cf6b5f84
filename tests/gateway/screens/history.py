"""Screen 6: History: settled bets, the filter and the selection tree."""

from screens import football, table
from screens.overview import CHART, LOGOS, PAGE_REPLY
from splice import pack_table

SCREEN_ID = 6
BETS = football.event_rows(57, offset=100)
TREE = pack_table([['All leagues', '0', 'ALL']] +
                  [[name, '1', 'L%d' % k] for k, name in enumerate(football.LEAGUES, 1)], 3)
DEFAULTS = {'Backing': 1, 'LogOdds': 0, 'RecordsPerPage': 10, 'SortIndex': 0, 'ReturnHigh': 1000.0,
            'ReturnLow': 0.0, 'StakeHigh': 500.0, 'StakeLow': 0.0, 'StartDate': '01-08-2026',
            'EndDate': '31-08-2026'}


def get_page(ctx, params):
    return table.page(ctx, SCREEN_ID, params, BETS, football.EVENT_COLUMNS)


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, DEFAULTS)
    values['SelectionTree'] = TREE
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
    (4, 'GetBetChart', 'LogOdds:b ChartBetID:i', CHART, lambda ctx, p: football.bet_chart(p['ChartBetID'])),
    (5, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
)

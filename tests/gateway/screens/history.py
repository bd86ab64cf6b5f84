"""Screen 6: History: the member's settled bets, the filter and the selection tree."""

import datetime

from screens import book, football, rows, table
from screens.overview import CHART, LOGOS, PAGE_REPLY, chart_of
from splice import pack_table, unpack_table

SCREEN_ID = 6
TREE = pack_table([['All leagues', '0', 'ALL']] +
                  [[name, '1', key] for key, name, country, _ in football.LEAGUES if country == 'C1'], 3)
HISTORY_DAYS = 90       # the filter's dates until the member changes them: the last three months


def defaults():
    day = football.today()
    return {'Backing': 1, 'LogOdds': 0, 'RecordsPerPage': 10, 'SortIndex': 0, 'ReturnHigh': 1000.0,
            'ReturnLow': 0.0, 'StakeHigh': 500.0, 'StakeLow': 0.0,
            'StartDate': football.date_text(day - datetime.timedelta(days=HISTORY_DAYS)),
            'EndDate': football.date_text(day)}


def selection_keys(packed):
    return {r[0].decode('utf-8', 'replace') for r in unpack_table(packed) if r}


def in_competitions(e, keys):
    """No key ticked means every competition."""
    return not keys or bool({'ALL', e.league_key, e.country} & keys)


def matches(bet, params):
    """The filter: bet type, the dates of play, the stake and return ranges and the leagues."""
    day = football.today()
    start = football.parse_date(params['StartDate'], day - datetime.timedelta(days=HISTORY_DAYS))
    end = football.parse_date(params['EndDate'], day) + datetime.timedelta(days=1)
    returned = bet.returned() or 0.0
    return (bet.backing == (1 if params['Backing'] else 0) and start <= bet.event.kick_off < end
            and params['StakeLow'] <= bet.stake <= params['StakeHigh']
            and params['ReturnLow'] <= returned <= params['ReturnHigh']
            and in_competitions(bet.event, selection_keys(params['Selection'])))


def get_page(ctx, params):
    # The most recent first, until the member sorts.
    settled = sorted(book.of(ctx).history(), key=lambda b: (b.event.kick_off, b.id), reverse=True)
    return table.page(ctx, SCREEN_ID, params, [rows.history_row(b) for b in settled if matches(b, params)],
                      rows.HISTORY_COLUMNS)


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, defaults())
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
    (4, 'GetBetChart', 'LogOdds:b ChartBetID:i', CHART, lambda ctx, p: chart_of(ctx, p['ChartBetID'])),
    (5, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
)

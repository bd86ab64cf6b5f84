"""The coming events that meet a search's criteria, as the Search and the Favourites screens
list them, and shortlisting one of their outcomes."""

import datetime

from screens import book, football, rows, table
from screens.history import in_competitions

# Odds bounds wide enough for every event, until the member narrows them.
WIDE_ODDS = {'OddsLow1': 1.01, 'OddsLow2': 1.01, 'OddsLowX': 1.01, 'OddsHigh1': 50.0, 'OddsHigh2': 50.0,
             'OddsHighX': 50.0}
# Each outcome's odds bounds: 1 home win, X draw, 2 away win.
BOUNDS = ((1, 'OddsLow1', 'OddsHigh1'), (2, 'OddsLowX', 'OddsHighX'), (3, 'OddsLow2', 'OddsHigh2'))


def matches(e, params, keys):
    """The criteria: the dates of play, the competitions and every outcome's odds range (the
    backing or the laying odds, as the bet type says)."""
    day = football.today()
    start = football.parse_date(params['StartDate'], day)
    end = football.parse_date(params['EndDate'], day) + datetime.timedelta(days=1)
    if not (start <= e.kick_off < end and not e.played() and in_competitions(e, keys)):
        return False
    backing = 1 if params['Backing'] else 0
    for outcome, low, high in BOUNDS:
        odds = football.current_odds(e, football.market_of(backing, outcome))
        if not params[low] <= odds <= params[high]:
            return False
    return True


def result_page(ctx, screen, params, keys):
    """A page of the coming events that meet the criteria, as the member's rows."""
    member = book.of(ctx)
    backing = 1 if params['Backing'] else 0
    found = [rows.search_row(e, backing, member) for e in football.coming_events() if matches(e, params, keys)]
    return table.page(ctx, screen, params, found, rows.SEARCH_COLUMNS)


def toggle_shortlist(ctx, params):
    e = football.event(params['RecordID'])
    if e is None or e.played() or params['Outcome'] not in (1, 2, 3):
        return table.RESULT_NO_SUCH_RECORD
    book.of(ctx).toggle(e, 1 if params['Backing'] else 0, params['Outcome'])
    return 0

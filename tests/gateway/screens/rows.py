"""The rows of the result lists, one layout per row kind, each with the keys its list sorts on.

Field 0 is the record id; the team keys and their six details close every row:

  Overview   id, played, home, away, home result, away result, outcome flag, stake, return,
             closed at, finalized at | home key 11, details 12-17 | away key 18, details 19-24
  History    id, played, home, away, home result, away result, stake, return, closed at,
             finalized at | home key 10, 11-16 | away key 17, 18-23
  Search     id, plays, event, home, away, odds of 1, X, 2, states of 1, X, 2, closes at,
             closes in, (not shown) | home key 14, 15-20 | away key 21, 22-27
  Shortlist  id, plays, event, home, away, bet (two cells), odds movement, odds, odds emphasis,
             shortlisted at, closes at, closes in, odds when shortlisted | as Search
  Finalized  id, plays, home, away, closed flag, bet (two cells), odds movement, stake, odds,
             finalized at, closes at, closes in | home key 13, 14-19 | away key 20, 21-26

A sort index picks a column: odd ascending, even descending (the next odd one's column).
"""

from screens import football

OVERVIEW_COLUMNS = 25
HISTORY_COLUMNS = 24
SEARCH_COLUMNS = 28
SHORTLIST_COLUMNS = 28
FINALIZED_COLUMNS = 27

# Movement pictures: -2 down and good, -1 down and bad, 0 none, 1 up and bad, 2 up and good.
MOVE_DOWN_GOOD, MOVE_DOWN_BAD, MOVE_NONE, MOVE_UP_BAD, MOVE_UP_GOOD = -2, -1, 0, 1, 2


class Row(list):
    """The texts of one row and the values its list sorts on, by base sort index."""

    def __init__(self, cells, keys):
        super().__init__(cells)
        self.keys = keys


def _money(value):
    return '' if value is None else '%.2f' % value


def _bet_key(bet):
    # Backing before laying, then 1, X, 2.
    return (0 if bet.backing else 1, bet.outcome)


def _names(e):
    return {3: e.home.name, 5: e.away.name}


def _result_key(e):
    return e.score if e.score is not None and e.played() else None


def movement(backing, then, now, good_when_higher):
    """Which way the odds went since then, and whether that is good for the member."""
    if abs(now - then) < 0.005:
        return MOVE_NONE
    up = now > then
    good = up == good_when_higher if backing else up != good_when_higher
    if up:
        return MOVE_UP_GOOD if good else MOVE_UP_BAD
    return MOVE_DOWN_GOOD if good else MOVE_DOWN_BAD


def overview_row(bet):
    e = bet.event
    played = e.played()
    won = bet.won()
    cells = [str(bet.id), football.date_text(e.kick_off), e.home.name, e.away.name,
             str(e.score[0]) if played else '', str(e.score[1]) if played else '', '1' if won else '0',
             _money(bet.stake), _money(bet.returned()), football.date_time_text(e.kick_off),
             football.date_time_text(bet.finalized_at)] + football.teams_fields(e)
    return Row(cells, {1: e.kick_off, 3: e.home.name, 5: e.away.name, 7: _result_key(e), 9: bet.stake,
                       11: bet.returned()})


def history_row(bet):
    e = bet.event
    cells = [str(bet.id), football.date_text(e.kick_off), e.home.name, e.away.name, str(e.score[0]),
             str(e.score[1]), _money(bet.stake), _money(bet.returned()), football.date_time_text(e.kick_off),
             football.date_time_text(bet.finalized_at)] + football.teams_fields(e)
    return Row(cells, {1: e.kick_off, 3: e.home.name, 5: e.away.name, 7: _result_key(e), 9: bet.stake,
                       11: bet.returned()})


def odds_state(e, market, on_shortlist):
    """Bit 0: the outcome is on the member's shortlist; bit 1: its best odds stand well apart
    from the market's average (a bookmaker out of line), shown in bold."""
    best, _, average = football.market_odds(e, market, e.odds_close())
    backing, _ = football.market_parts(market)
    value = best >= average * 1.09 if backing else best <= average * 0.91
    return (1 if on_shortlist else 0) | (2 if value else 0)


def search_row(e, backing, book):
    at = football.now()
    odds, states = [], []
    for outcome in (1, 2, 3):
        market = football.market_of(backing, outcome)
        odds.append(football.current_odds(e, market))
        states.append(odds_state(e, market, book.shortlisted(e.id, backing, outcome) is not None))
    cells = ([str(e.id), football.plays_text(e.kick_off), e.league_name, e.home.name, e.away.name] +
             ['%.2f' % o for o in odds] + [str(s) for s in states] +
             [football.date_time_text(e.kick_off), football.closes_in_text(e.kick_off, at), e.league_key] +
             football.teams_fields(e))
    return Row(cells, {1: e.kick_off, 3: e.league_name, 5: e.home.name, 7: e.away.name, 9: odds[0],
                       11: odds[2], 13: odds[1]})


def shortlist_row(bet):
    e = bet.event
    now = bet.current_odds()
    move = movement(bet.backing, bet.odds_shortlisted, now, True)
    emphasis = 2 if move in (MOVE_UP_GOOD, MOVE_DOWN_GOOD) else 1 if move == MOVE_NONE else 0
    bet1, bet2 = bet.bet_parts
    cells = ([str(bet.id), football.plays_text(e.kick_off), e.league_name, e.home.name, e.away.name, bet1, bet2,
              str(move), '%.2f' % now, str(emphasis), football.date_time_text(bet.shortlisted_at),
              football.date_time_text(e.kick_off), football.closes_in_text(e.kick_off, football.now()),
              '%.2f' % bet.odds_shortlisted] + football.teams_fields(e))
    return Row(cells, {1: e.kick_off, 3: e.league_name, 5: e.home.name, 7: e.away.name, 9: _bet_key(bet),
                       11: now})


def finalized_row(bet):
    e = bet.event
    # The market since the member took the odds: lower odds after a backing bet mean the
    # member got a better price than the market gives now.
    move = movement(bet.backing, bet.odds_taken, bet.current_odds(), False)
    bet1, bet2 = bet.bet_parts
    closed = e.played()
    cells = ([str(bet.id), football.plays_text(e.kick_off), e.home.name, e.away.name, '1' if closed else '0',
              bet1, bet2, str(move), _money(bet.stake), '%.2f' % bet.odds_taken,
              football.date_time_text(bet.finalized_at), football.date_time_text(e.kick_off),
              football.closes_in_text(e.kick_off, football.now())] + football.teams_fields(e))
    return Row(cells, {1: e.kick_off, 3: e.home.name, 5: e.away.name, 7: 1 if closed else 0, 9: _bet_key(bet),
                       11: bet.stake, 13: bet.odds_taken})


def ordered(rows, sort_index):
    """The rows in the order of a sort index: odd ascending, even descending on the column of
    the odd index below it; 0, or a column the list lacks, keeps the list's own order. Rows
    without a value for the column (a match not yet played has no result) come last either way;
    equal values keep the list's order."""
    base = sort_index if sort_index % 2 else sort_index - 1
    if sort_index <= 0 or not rows or base not in rows[0].keys:
        return list(rows)
    descending = sort_index % 2 == 0
    known = [(r.keys[base], k, r) for k, r in enumerate(rows) if r.keys.get(base) is not None]
    unknown = [r for r in rows if r.keys.get(base) is None]
    known.sort(key=lambda t: t[0], reverse=descending)
    return [r for _, _, r in known] + unknown

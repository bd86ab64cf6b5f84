"""A member's book, kept from one session to the next: the bets shortlisted, finalized and
settled, the bets taken off the Overview, the saved searches and the account details. The first
look at a book fills it with the member's sample bets; every later change is the member's own."""

import datetime

from screens import football

SHORTLIST_FIRST_ID = 5401
FINALIZED_FIRST_ID = 5501
SETTLED_FIRST_ID = 5101
NEW_BET_FIRST_ID = 5601
SHORTLIST_BETS = 12
FINALIZED_PLAYED = 8
FINALIZED_COMING = 10
SETTLED_BETS = 49


class Bet:
    SHORTLISTED, FINALIZED, SETTLED = 'shortlisted', 'finalized', 'settled'

    def __init__(self, bet_id, event, backing, outcome, shortlisted_at):
        self.id = bet_id
        self.event = event
        self.backing = 1 if backing else 0
        self.outcome = outcome
        self.state = Bet.SHORTLISTED
        self.shortlisted_at = shortlisted_at
        self.odds_shortlisted = football.market_odds(event, self.market, min(shortlisted_at, event.odds_close()))[0]
        self.finalized_at = None
        self.odds_taken = None
        self.stake = None

    @property
    def market(self):
        return football.market_of(self.backing, self.outcome)

    @property
    def bet_parts(self):
        return ('B' if self.backing else 'L'), football.OUTCOME_TEXT[self.outcome]

    def marker(self):
        """The seven characters that end a bet's teams caption: " - (BX)"."""
        return ' - (%s%s)' % self.bet_parts

    def finalize(self, at, odds, stake):
        self.state = Bet.FINALIZED
        self.finalized_at = at
        self.odds_taken = round(odds, 2)
        self.stake = float(stake)

    def played(self):
        return self.event.played()

    def won(self):
        winner = self.event.winner() if self.played() else None
        if winner is None:
            return None
        return winner == self.outcome if self.backing else winner != self.outcome

    def returned(self):
        """What the bet paid back: the stake times the odds for a backing bet won, the stake and
        the backer's stake for a laying bet won (the stake being the layer's liability), nothing
        for a bet lost; None before the match."""
        won = self.won()
        if won is None or self.stake is None:
            return None
        if not won:
            return 0.0
        if self.backing:
            return round(self.stake * self.odds_taken, 2)
        return round(self.stake + self.stake / max(0.01, self.odds_taken - 1), 2)

    def current_odds(self):
        return football.current_odds(self.event, self.market)


def _at(day, hour, minute=0):
    return day + datetime.timedelta(hours=hour, minutes=minute)


def _spread_picks(events, count, step, avoid=()):
    """count events of the list in the order of play: one with each kind of team details
    first (one already taken only when no other has it), then every step-th, then the rest."""
    free = [e for e in events if e not in avoid]
    picks = []
    for kind in ('home', 'away', 'none', 'both'):
        found = [e for e in free if football.team_kind(e) == kind] or \
            [e for e in events if football.team_kind(e) == kind]
        if found:
            picks.append(found[0])
    for e in free[::step] + free:
        if len(picks) >= count:
            break
        if e not in picks:
            picks.append(e)
    return sorted(picks[:count], key=lambda e: (e.kick_off, e.id))


class Book:
    def __init__(self, member):
        self.member = member
        self.bets = {}
        self.next_id = NEW_BET_FIRST_ID
        self.off_overview = set()
        self.favourites = None       # the Favourites screen fills it on first use
        self.account = None
        self._seed()

    # ---- the sample bets ----
    def _seed(self):
        today = football.today()
        coming = football.coming_events()
        past = football.past_events()

        for k, e in enumerate(_spread_picks(coming[:40], SHORTLIST_BETS, 3)):
            when = _at(today - datetime.timedelta(days=1 + k % 4), 9 + k)
            self._add(Bet(SHORTLIST_FIRST_ID + k, e, k % 4 != 3, 1 + k % 3, when))

        recent = [e for e in past if e.kick_off >= today - datetime.timedelta(days=14)]
        played = _spread_picks(recent, FINALIZED_PLAYED, 1)
        taken = {b.event for b in self.bets.values()}
        upcoming = _spread_picks(coming, FINALIZED_COMING, 4, avoid=taken)
        for k, e in enumerate(played + upcoming):
            when = min(e.kick_off - datetime.timedelta(days=1 + k % 3), _at(today, -13 - k))
            bet = Bet(FINALIZED_FIRST_ID + k, e, k % 5 != 4, 1 + (k * 2) % 3,
                      when - datetime.timedelta(days=1))
            best = football.market_odds(e, bet.market, when)[0]
            bet.finalize(when, best + ((k % 5) - 2) * 0.03, 5 + (k * 7) % 20)
            self._add(bet)

        used = {b.event for b in self.bets.values()}
        older = [e for e in past if e not in used]
        for k, e in enumerate(_spread_picks(older, SETTLED_BETS, 2)):
            when = e.kick_off - datetime.timedelta(days=1 + k % 4, hours=k % 7)
            bet = Bet(SETTLED_FIRST_ID + k, e, k % 3 != 2, 1 + k % 4 % 3, when - datetime.timedelta(hours=20))
            best = football.market_odds(e, bet.market, when)[0]
            bet.finalize(when, best, 5 + (k * 11) % 46)
            bet.state = Bet.SETTLED
            self._add(bet)

    def _add(self, bet):
        self.bets[bet.id] = bet
        return bet

    # ---- the lists ----
    # Each list's own order, the one a page without a sort index shows, is the order of play.
    def _in_play_order(self, state):
        return sorted((b for b in self.bets.values() if b.state == state), key=lambda b: (b.event.kick_off, b.id))

    def shortlist(self):
        return self._in_play_order(Bet.SHORTLISTED)

    def finalized(self):
        return self._in_play_order(Bet.FINALIZED)

    def overview(self):
        return [b for b in self.finalized() if b.id not in self.off_overview]

    def history(self):
        """Every bet settled, and the finalized ones whose match has been played."""
        return [b for b in self.bets.values()
                if b.state == Bet.SETTLED or (b.state == Bet.FINALIZED and b.played())]

    def bet(self, bet_id):
        return self.bets.get(bet_id)

    # ---- what the member does ----
    def shortlisted(self, event_id, backing, outcome):
        for b in self.shortlist():
            if b.event.id == event_id and b.backing == backing and b.outcome == outcome:
                return b
        return None

    def toggle(self, e, backing, outcome):
        """Shortlists the outcome, or takes it off the shortlist when it is on it."""
        found = self.shortlisted(e.id, backing, outcome)
        if found is not None:
            del self.bets[found.id]
            return None
        bet = Bet(self.next_id, e, backing, outcome, football.this_minute())
        self.next_id += 1
        return self._add(bet)

    def remove_shortlisted(self, bet_id):
        for b in self.shortlist():
            if bet_id == -1 or b.id == bet_id:
                del self.bets[b.id]

    def remove_from_overview(self, bet_id):
        for b in self.overview():
            if bet_id == -1 or b.id == bet_id:
                self.off_overview.add(b.id)


def of(ctx):
    """The book of the member logged in on the caller's session (a session without a member
    keeps one of its own)."""
    owner = ctx.owner()
    if owner.book is None:
        owner.book = Book(ctx.session.member or '')
    return owner.book

"""The sample service as a member meets it: every row kind in its layout, each paged list in the
order of the sort index sent, the criteria applied, what the member does and sets kept for the
member from one session to the next, a bet's details those of its own row, dates around today,
and real JPEG pictures."""

import datetime
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import screens  # noqa: E402
from gateway import Session, _Context  # noqa: E402
from screens import book, football, rows, table  # noqa: E402
from screens import search as search_screen  # noqa: E402
from splice import Reader, f64, field, i32, pack_table, u8, unpack_table  # noqa: E402
from test_screens import _Gateway  # noqa: E402

OVERVIEW, HISTORY, DETAILS, FAVOURITES, SEARCH, SHORTLIST, FINALIZED, DISCOVERY = 5, 6, 7, 8, 9, 10, 11, 14
NO_SELECTION = pack_table([], 1)
# A fixed moment, so that the checks do not depend on the hour they run at.
NOW = datetime.datetime(2027, 3, 10, 14, 20, 0)


def encode(kind, value):
    return {'b': u8, 'i': i32, 'd': f64}[kind](value) if kind in 'bid' else field(value)


def decode(reader, kind):
    if kind == 't':
        return reader.field().decode('utf-8')
    return {'b': reader.u8, 'i': reader.i32, 'd': reader.f64}.get(kind, reader.field)()


def cells(packed):
    return [[c.decode('utf-8') for c in r] for r in unpack_table(packed)]


class Member:
    """One member's session with the screens, calling methods by name with named parameters."""

    def __init__(self, name='demo', session=None, gateway=None):
        self.gateway = gateway or _Gateway()
        self.session = session or Session(os.urandom(16), b'k' * 8, b'c' * 16)
        self.session.member = name
        self.screens, _ = screens.load_screens()

    def call(self, screen, name, **params):
        method = [m for m in self.screens[screen].METHODS.values()
                  if isinstance(m, table.Method) and m.name == name][0]
        payload = b''.join(encode(k, params[n]) for n, k in method.sends)
        out = Reader(method(_Context(self.gateway, self.session), Reader(payload)))
        result = out.i32()
        if result:
            return result
        return {n: decode(out, k) for n, k in method.reads}

    def page(self, screen, method='GetPage', per_page=999, sort=0, action=0, **criteria):
        params = dict(dict(criteria, RecordsPerPage=per_page), Count=0, FirstRecord=0, SortIndex=sort,
                      TotalRecords=0, PageAction=action, State=b'')
        reply = self.call(screen, method, **params)
        if isinstance(reply, int):
            return reply
        return cells(reply['Grid']) if reply['Grid'] else []

    def search(self, **changes):
        criteria = dict(search_screen.defaults(), Selection=NO_SELECTION)
        criteria.pop('SortIndex')
        criteria.update(changes)
        return self.page(SEARCH, sort=criteria.pop('sort', 0), **criteria)

    def history(self, **changes):
        from screens.history import defaults
        criteria = {k: v for k, v in defaults().items() if k not in ('LogOdds', 'SortIndex')}
        criteria.update(Selection=NO_SELECTION)
        criteria.update(changes)
        return self.page(HISTORY, sort=criteria.pop('sort', 0), **criteria)

    def shortlist(self, sort=0):
        return self.page(SHORTLIST, sort=sort)

    def finalized(self, sort=0):
        return self.page(FINALIZED, sort=sort)

    def overview(self, sort=0):
        return self.page(OVERVIEW, sort=sort)


class ServiceTest(unittest.TestCase):
    def setUp(self):
        football.fix_now(NOW)
        self.addCleanup(football.fix_now, None)
        self.member = Member()


class RowLayoutsTest(ServiceTest):
    # list, its column count, home key field, away key field
    LISTS = [('overview', rows.OVERVIEW_COLUMNS, 11, 18), ('history', rows.HISTORY_COLUMNS, 10, 17),
             ('search', rows.SEARCH_COLUMNS, 14, 21), ('shortlist', rows.SHORTLIST_COLUMNS, 14, 21),
             ('finalized', rows.FINALIZED_COLUMNS, 13, 20)]

    def test_every_list_has_rows_with_both_teams_one_team_and_none(self):
        for name, columns, home, away in self.LISTS:
            with self.subTest(name):
                found = getattr(self.member, name)() if name != 'history' else \
                    self.member.history(StartDate='01-01-2000') + self.member.history(StartDate='01-01-2000', Backing=0)
                self.assertTrue(found)
                kinds = set()
                for r in found:
                    self.assertEqual(len(r), columns)
                    # A key stands with its six details, or the seven are empty together.
                    for key in (home, away):
                        self.assertEqual(bool(r[key]), all(r[key + 1:key + 7]), r)
                        if r[key]:
                            self.assertIn(int(r[key]), football.CLUB_BY_ID)
                            self.assertEqual([c.split(': ')[0] for c in r[key + 1:key + 7]],
                                             ['Founded', 'Manager', 'Stadium', 'Capacity', 'Sponsor', 'Kit'])
                    kinds.add((bool(r[home]), bool(r[away])))
                self.assertEqual(kinds, {(True, True), (True, False), (False, True), (False, False)})

    def test_finalized_rows_carry_the_closed_flag_the_bet_movement_stake_and_odds(self):
        member = book.of(_Context(self.member.gateway, self.member.session))
        found = self.member.finalized()
        self.assertEqual(len(found), 18)
        closed = set()
        for r in found:
            bet = member.bet(int(r[0]))
            e = bet.event
            self.assertEqual(r[1], football.plays_text(e.kick_off))
            self.assertEqual(r[2:4], [e.home.name, e.away.name])
            self.assertEqual(r[4], '1' if e.kick_off <= NOW else '0')
            self.assertEqual(r[5:7], ['B' if bet.backing else 'L', '1X2'[bet.outcome - 1]])
            self.assertIn(int(r[7]), range(-2, 3))
            self.assertEqual(r[8], '%.2f' % bet.stake)
            self.assertEqual(r[9], '%.2f' % bet.odds_taken)
            self.assertEqual(r[10], football.date_time_text(bet.finalized_at))
            self.assertEqual(r[11], football.date_time_text(e.kick_off))
            self.assertEqual(r[12] == 'Closed', r[4] == '1')
            closed.add(r[4])
        self.assertEqual(closed, {'0', '1'})

    def test_overview_and_history_rows(self):
        for r in self.member.overview():
            played = r[4] != ''
            self.assertEqual(r[5] != '', played)
            self.assertEqual(r[8] != '', played)
            self.assertIn(r[6], ('0', '1'))
            if r[6] == '1':
                self.assertGreater(float(r[8]), float(r[7]))
            self.assertLess(datetime.datetime.strptime(r[10], '%d-%m-%Y %H:%M'),
                            datetime.datetime.strptime(r[9], '%d-%m-%Y %H:%M'))
        for r in self.member.history():
            self.assertTrue(r[4].isdigit() and r[5].isdigit())
            self.assertLess(datetime.datetime.strptime(r[1], '%d-%m-%Y'), NOW)
            float(r[6]), float(r[7])

    def test_search_and_shortlist_rows(self):
        for r in self.member.search():
            self.assertEqual(r[11][:16], football.date_time_text(football.event(int(r[0])).kick_off))
            for odds, state in zip(r[5:8], r[8:11]):
                self.assertGreater(float(odds), 1.0)
                self.assertIn(state, ('0', '1', '2', '3'))
        for r in self.member.shortlist():
            self.assertIn(r[5], 'BL')
            self.assertIn(r[6], ('1', 'X', '2'))
            self.assertIn(int(r[7]), range(-2, 3))
            self.assertIn(r[9], ('0', '1', '2'))
            float(r[8]), float(r[13])
            self.assertGreater(datetime.datetime.strptime(r[11], '%d-%m-%Y %H:%M'), NOW)
            self.assertLess(datetime.datetime.strptime(r[10], '%d-%m-%Y %H:%M'), NOW)


class SortingTest(ServiceTest):
    def _value(self, cell, kind):
        if kind == 'number':
            return float(cell) if cell else None
        return cell

    # screen, sort base -> (field, kind) of the column shown; the result column of Overview and
    # History is the two result fields
    COLUMNS = {
        'overview': {3: (2, 'text'), 5: (3, 'text'), 9: (7, 'number'), 11: (8, 'number')},
        'history': {3: (2, 'text'), 5: (3, 'text'), 9: (6, 'number'), 11: (7, 'number')},
        'search': {3: (2, 'text'), 5: (3, 'text'), 7: (4, 'text'), 9: (5, 'number'), 11: (7, 'number'),
                   13: (6, 'number')},
        'shortlist': {3: (2, 'text'), 5: (3, 'text'), 7: (4, 'text'), 11: (8, 'number')},
        'finalized': {3: (2, 'text'), 5: (3, 'text'), 7: (4, 'number'), 11: (8, 'number'), 13: (9, 'number')},
    }

    def test_each_column_sorts_both_ways_and_the_rest_keep_their_order(self):
        for name, columns in self.COLUMNS.items():
            natural = [r[0] for r in getattr(self.member, name)()]
            for base, (f, kind) in columns.items():
                with self.subTest(name, sort=base):
                    up = getattr(self.member, name)(sort=base)
                    down = getattr(self.member, name)(sort=base + 1)
                    self.assertEqual(sorted(r[0] for r in up), sorted(natural))
                    values = [self._value(r[f], kind) for r in up if r[f] != '']
                    self.assertEqual(values, sorted(values))
                    values = [self._value(r[f], kind) for r in down if r[f] != '']
                    self.assertEqual(values, sorted(values, reverse=True))
                    # Equal values keep the list's own order.
                    for a, b in zip(up, up[1:]):
                        if a[f] == b[f]:
                            self.assertLess(natural.index(a[0]), natural.index(b[0]))

    def test_play_dates_results_bets_and_unknown_indexes(self):
        m = self.member
        kick = [football.event(int(r[0])).kick_off for r in m.search(sort=1)]
        self.assertEqual(kick, sorted(kick))
        self.assertEqual([r[0] for r in m.search(sort=2)], [r[0] for r in m.search(sort=1)][::-1])
        results = [(int(r[4]), int(r[5])) for r in m.history(sort=7)]
        self.assertEqual(results, sorted(results))
        # Matches still to come have no result: last, whichever way.
        for sort in (7, 8):
            shown = [r[4] for r in m.overview(sort=sort)]
            self.assertEqual(shown[shown.index(''):], [''] * (len(shown) - shown.index('')))
        bets = [(r[5], '1X2'.index(r[6])) for r in m.shortlist(sort=9)]
        self.assertEqual(bets, sorted(bets))
        # 0 and indexes past the mode's columns leave the list's own order.
        natural = [r[0] for r in m.shortlist()]
        for sort in (0, 13, 14, 99):
            self.assertEqual([r[0] for r in m.shortlist(sort=sort)], natural)

    def test_a_sorted_list_pages_in_its_order(self):
        everything = [r[0] for r in self.member.search(sort=6)]
        pages = []
        first, count = 0, 0
        for action in (0, 2, 2, 2, 2, 2, 2):
            reply = self.member.call(SEARCH, 'GetPage', **dict(
                search_screen.defaults(), Selection=NO_SELECTION, RecordsPerPage=10, Count=count,
                FirstRecord=first, SortIndex=6, TotalRecords=64, PageAction=action, State=b''))
            first, count = reply['FirstRecord'], reply['Count']
            pages += [r[0] for r in cells(reply['Grid'])]
        self.assertEqual(pages, everything)


class CriteriaTest(ServiceTest):
    def test_search_dates_competitions_odds_and_bet_type(self):
        m = self.member
        everything = m.search()
        self.assertEqual(len(everything), football.COMING_EVENTS)
        day = NOW.replace(hour=0, minute=0)
        end = day + datetime.timedelta(days=7)
        week = m.search(EndDate=football.date_text(end))
        self.assertTrue(0 < len(week) < len(everything))
        for r in week:
            self.assertLess(football.event(int(r[0])).kick_off, end + datetime.timedelta(days=1))
        scotland = m.search(Selection=pack_table([['C2'], ['L9']], 1))
        self.assertTrue(scotland)
        self.assertEqual({r[2] for r in scotland}, {'Premiership'})
        self.assertEqual({r[2] for r in m.search(Selection=pack_table([['L2'], ['K1']], 1))},
                         {'Championship', 'FA Cup'})
        short = m.search(OddsHigh1=2.0)
        self.assertTrue(0 < len(short) < len(everything))
        self.assertTrue(all(float(r[5]) <= 2.0 for r in short))
        draws = m.search(OddsLowX=3.2, OddsHighX=3.6)
        self.assertTrue(draws and all(3.2 <= float(r[6]) <= 3.6 for r in draws))
        self.assertEqual(m.search(OddsHigh2=0.0), [])
        # Laying shows the best laying odds: the lowest a bookmaker offers.
        lay = {r[0]: r for r in m.search(Backing=0)}
        for r in everything:
            e = football.event(int(r[0]))
            for k, outcome in ((5, 1), (6, 2), (7, 3)):
                self.assertEqual(float(r[k]), max(football.bookmaker_odds(e, outcome, b[0], e.odds_close())
                                                  for b in football.BOOKMAKERS))
                self.assertEqual(float(lay[r[0]][k]), min(football.bookmaker_odds(e, outcome + 3, b[0], e.odds_close())
                                                          for b in football.BOOKMAKERS))

    def test_history_dates_stakes_returns_bet_type_and_leagues(self):
        m = self.member
        wide = dict(StartDate='01-01-2000', StakeLow=0.0, StakeHigh=1e6, ReturnLow=0.0, ReturnHigh=1e6)
        backing = m.history(**wide)
        laying = m.history(Backing=0, **wide)
        self.assertTrue(backing and laying)
        self.assertEqual(len(backing) + len(laying), 57)
        recent = m.history()
        self.assertTrue(0 < len(recent) < len(backing))
        start = NOW - datetime.timedelta(days=90)
        self.assertTrue(all(datetime.datetime.strptime(r[1], '%d-%m-%Y') >= start.replace(hour=0, minute=0)
                            for r in recent))
        stakes = m.history(**dict(wide, StakeLow=10.0, StakeHigh=20.0))
        self.assertTrue(stakes and all(10 <= float(r[6]) <= 20 for r in stakes))
        won = m.history(**dict(wide, ReturnLow=0.01))
        self.assertTrue(0 < len(won) < len(backing) and all(float(r[7]) > 0 for r in won))
        league = m.history(Selection=pack_table([['L3']], 1), **wide)
        self.assertTrue(league)
        self.assertTrue(all(book.of(_Context(m.gateway, m.session)).bet(int(r[0])).event.league_key == 'L3'
                            for r in league))

    def test_favourites_run_their_criteria_over_their_competitions(self):
        m = self.member
        fav = m.call(FAVOURITES, 'LoadFavourite', FavouriteID=403, State=b'')
        criteria = {k: fav[k] for k in ('Backing', 'OddsLow1', 'OddsLow2', 'OddsLowX', 'OddsHigh1', 'OddsHigh2',
                                        'OddsHighX', 'StartDate', 'EndDate')}
        found = m.page(FAVOURITES, FavouriteID=403, sort=fav['SortIndex'], **criteria)
        self.assertTrue(found)
        for r in found:
            self.assertIn(r[2], ('Premier Division', 'Championship', 'League One'))
            self.assertTrue(3.0 <= float(r[6]) <= 3.8)
        draws = [float(r[6]) for r in found]
        self.assertEqual(draws, sorted(draws))   # sort 13: "X ascending"


class SessionStateTest(ServiceTest):
    def _search_row(self, event_id, backing=1):
        return [r for r in self.member.search(Backing=backing) if r[0] == str(event_id)][0]

    def test_shortlisting_finalizing_and_removing_follow_the_member(self):
        m = self.member
        e = football.coming_events()[10]
        before = [r[0] for r in m.shortlist()]
        self.assertEqual(int(self._search_row(e.id)[9]) & 1, 0)
        self.assertEqual(m.call(SEARCH, 'ToggleShortlist', Backing=1, RecordID=e.id, Outcome=2), {})
        self.assertEqual(int(self._search_row(e.id)[9]) & 1, 1)
        self.assertEqual(int(self._search_row(e.id, backing=0)[9]) & 1, 0)
        added = [r for r in m.shortlist() if r[0] not in before]
        self.assertEqual(len(added), 1)
        row = added[0]
        self.assertEqual(row[2:7], [e.league_name, e.home.name, e.away.name, 'B', 'X'])
        self.assertEqual(row[8], self._search_row(e.id)[6])
        bet_id = int(row[0])

        # Its detail is that of its own row.
        detail = m.call(SHORTLIST, 'GetBetDetail', LogOdds=0, DetailBetID=bet_id)
        self.assertEqual(detail['TeamsCaption'], '%s v %s - (BX)' % (e.home.name, e.away.name))
        self.assertEqual(detail['EventCaption'], e.caption())
        self.assertEqual(cells(detail['Bookmakers'])[0][3], row[8])
        best = cells(detail['BestPoints'])
        self.assertEqual(best[-1][1], row[8])
        self.assertLessEqual(detail['LowestOdds'], min(float(p[1]) for p in cells(detail['WorstPoints'])))
        self.assertGreaterEqual(detail['HighestOdds'], max(float(p[1]) for p in best))
        self.assertLessEqual(detail['FirstTime'], detail['ShortlistedAt'])
        self.assertLessEqual(detail['ShortlistedAt'], detail['LastTime'])

        # Refused finalizations change nothing.
        for stake, odds, code in ((0, 2.5, 46), (1001, 2.5, 46), (10, 1.0, 47), (10, 1000.5, 47)):
            self.assertEqual(m.call(SHORTLIST, 'FinalizeBet', DetailBetID=bet_id, Stake=stake, FairOdds=odds), code)
        self.assertIn(str(bet_id), [r[0] for r in m.shortlist()])
        self.assertEqual(m.call(SHORTLIST, 'FinalizeBet', DetailBetID=999, Stake=5, FairOdds=2.0), 43)

        self.assertEqual(m.call(SHORTLIST, 'FinalizeBet', DetailBetID=bet_id, Stake=25, FairOdds=3.4), {})
        self.assertNotIn(str(bet_id), [r[0] for r in m.shortlist()])
        final = [r for r in m.finalized() if r[0] == str(bet_id)]
        self.assertEqual(len(final), 1)
        self.assertEqual(final[0][4:10], ['0', 'B', 'X', final[0][7], '25.00', '3.40'])
        self.assertEqual(final[0][10], football.date_time_text(NOW))
        self.assertIn(str(bet_id), [r[0] for r in m.overview()])
        self.assertEqual(m.call(SHORTLIST, 'FinalizeBet', DetailBetID=bet_id, Stake=25, FairOdds=3.4), 43)
        # The shortlisted state has left the search row with it.
        self.assertEqual(int(self._search_row(e.id)[9]) & 1, 0)
        detail = m.call(FINALIZED, 'GetBetDetail', UserRequest=1, LogOdds=0, DetailBetID=bet_id)
        self.assertEqual(detail['OddsTaken'], 3.4)
        self.assertEqual(detail['FinalizedAt'], football.day_number(NOW))

        # Removing: one bet, then the rest.
        first = m.shortlist()[0][0]
        m.call(SHORTLIST, 'RemoveBet', RemoveBetID=int(first))
        self.assertNotIn(first, [r[0] for r in m.shortlist()])
        m.call(SHORTLIST, 'RemoveBet', RemoveBetID=-1)
        self.assertEqual(m.shortlist(), [])
        m.call(OVERVIEW, 'RemoveBet', RemoveBetID=bet_id)
        self.assertNotIn(str(bet_id), [r[0] for r in m.overview()])
        self.assertIn(str(bet_id), [r[0] for r in m.finalized()])

    def test_a_new_outcome_takes_its_place_in_the_order_of_play(self):
        m = self.member
        late = football.coming_events()[-1]
        early = football.coming_events()[0]
        for e in (late, early):
            self.assertEqual(m.call(SEARCH, 'ToggleShortlist', Backing=0, RecordID=e.id, Outcome=3), {})
        listed = m.shortlist()
        played = [datetime.datetime.strptime(r[1][4:], '%d-%m %H:%M').replace(year=NOW.year) for r in listed]
        self.assertEqual(played, sorted(played))
        teams = [(r[3], r[4], r[5]) for r in listed]
        self.assertIn((early.home.name, early.away.name, 'L'), teams[:2])
        self.assertEqual(teams[-1], (late.home.name, late.away.name, 'L'))

    def test_a_second_toggle_takes_the_outcome_off_again(self):
        m = self.member
        e = football.coming_events()[20]
        count = len(m.shortlist())
        m.call(FAVOURITES, 'ToggleShortlist', Backing=0, RecordID=e.id, Outcome=3)
        self.assertEqual(len(m.shortlist()), count + 1)
        self.assertEqual(int(self._search_row(e.id, backing=0)[10]) & 1, 1)
        m.call(SEARCH, 'ToggleShortlist', Backing=0, RecordID=e.id, Outcome=3)
        self.assertEqual(len(m.shortlist()), count)
        for bad in (dict(RecordID=12345, Outcome=1), dict(RecordID=football.past_events()[0].id, Outcome=1),
                    dict(RecordID=e.id, Outcome=4)):
            self.assertEqual(m.call(SEARCH, 'ToggleShortlist', Backing=1, **bad), 43)

    def test_what_a_member_does_and_sets_is_the_members_from_one_session_to_the_next(self):
        """Another member logged in on the same client session starts from their own book and
        settings; the member's next session finds the member's again."""
        demo = self.member
        e = football.coming_events()[30]
        demo.call(SEARCH, 'ToggleShortlist', Backing=1, RecordID=e.id, Outcome=1)
        demo.call(FAVOURITES, 'LoadFavourite', FavouriteID=403, State=b'')
        demo.call(OVERVIEW, 'DeleteMessage', DeleteMessageID=302, State=b'')
        demo.call(OVERVIEW, 'Close', LogOdds=1, SortIndex=20, RecordsPerPage=25)
        searched = dict(search_screen.defaults(), Backing=0, SortIndex=9, OddsHigh1=2.5)
        demo.call(SEARCH, 'Close', **searched)
        shortlisted = len(demo.shortlist())

        def seen_by(member):
            overview = member.call(OVERVIEW, 'Open')
            search = member.call(SEARCH, 'Open')
            return {'shortlist': len(member.shortlist()),
                    'overview': (overview['LogOdds'], overview['SortIndex'], overview['RecordsPerPage']),
                    'inbox': [int(r[0]) for r in cells(overview['Inbox'])],
                    'search': {k: search[k] for k in searched if k in search},
                    'favourite': member.call(FAVOURITES, 'Open')['OddsLowX']}

        first_look = seen_by(Member('bruno', gateway=demo.gateway))
        # alice logs in on the client session demo has logged out of.
        alice = Member('alice', session=demo.session, gateway=demo.gateway)
        self.assertEqual(seen_by(alice), first_look)
        self.assertEqual(first_look['shortlist'], shortlisted - 1)
        self.assertEqual(first_look['overview'], (0, 1, 10))
        self.assertEqual(first_look['inbox'], [301, 302, 303, 304])
        self.assertEqual(first_look['search'], {k: v for k, v in search_screen.defaults().items() if k in searched})
        self.assertEqual(first_look['favourite'], 1.01)   # the first saved search, 401

        # demo's next session, on another client.
        again = seen_by(Member('demo', gateway=demo.gateway))
        self.assertEqual(again['shortlist'], shortlisted)
        self.assertEqual(again['overview'], (1, 20, 25))
        self.assertEqual(again['inbox'], [301, 303, 304])
        self.assertEqual(again['search'], {k: v for k, v in searched.items() if k in again['search']})
        self.assertEqual(again['search']['OddsHigh1'], 2.5)
        self.assertEqual(again['favourite'], 3.0)   # 403, the one loaded last

    def test_a_session_without_a_member_keeps_its_own(self):
        """A joining member's account, made before any login, is the session's alone."""
        account = dict(Gender=0, UserName='newcomer', Password='pw', ConfirmPassword='pw', BirthDate='02-03-1990',
                       FirstName='New', LastName='Comer', Country='NL', Email='n@example.org', Telephone='1',
                       Address='Main 1', PublicIP='', CPUSpeed='', IPInfo=NO_SELECTION, State=b'')
        joining = Member(None)
        self.assertIn('State', joining.call(DETAILS, 'CreateAccount', **account))
        self.assertEqual(joining.call(DETAILS, 'Open')['FirstName'], 'New')
        other = Member(None, gateway=joining.gateway)
        self.assertEqual(other.call(DETAILS, 'Open')['FirstName'], '')

    def test_details_and_saved_searches_read_back(self):
        m = self.member
        account = dict(Gender=0, UserName='demo', Password='pw', ConfirmPassword='pw', BirthDate='02-03-1990',
                       FirstName='Dee', LastName='Moe', Country='NL', Email='dee@example.org', Telephone='1',
                       Address='Main 1', State=b'')
        self.assertIn('State', m.call(DETAILS, 'UpdateDetails', **account))
        shown = m.call(DETAILS, 'Open')
        self.assertEqual((shown['Gender'], shown['FirstName'], shown['Country']), (0, 'Dee', 'NL'))

        saved = dict(search_screen.defaults(), OddsHigh1=2.0, FavouriteName='Short homes', Selection=pack_table([['L9']], 1))
        self.assertEqual(m.call(SEARCH, 'SaveAsFavourite', **saved), {})
        listing = cells(m.call(FAVOURITES, 'Open')['Favourites'])
        self.assertEqual(listing[-1], ['404', 'Short homes'])
        fav = m.call(FAVOURITES, 'LoadFavourite', FavouriteID=404, State=b'')
        self.assertEqual(fav['OddsHigh1'], 2.0)
        criteria = {k: fav[k] for k in ('Backing', 'OddsLow1', 'OddsLow2', 'OddsLowX', 'OddsHigh1', 'OddsHigh2',
                                        'OddsHighX', 'StartDate', 'EndDate')}
        found = m.page(FAVOURITES, FavouriteID=404, **criteria)
        self.assertTrue(found)
        self.assertTrue(all(r[2] == 'Premiership' and float(r[5]) <= 2.0 for r in found))
        # The next opening shows the criteria of the favourite chosen last.
        self.assertEqual(m.call(FAVOURITES, 'Open')['OddsHigh1'], 2.0)


class DetailsOfTheRowTest(ServiceTest):
    def test_every_bet_detail_and_chart_belongs_to_its_row(self):
        m = self.member
        for r in m.shortlist():
            detail = m.call(SHORTLIST, 'GetBetDetail', LogOdds=0, DetailBetID=int(r[0]))
            self.assertEqual(detail['TeamsCaption'], '%s v %s - (%s%s)' % (r[3], r[4], r[5], r[6]))
            self.assertEqual(cells(detail['Bookmakers'])[0][3], r[8])
            self.assertEqual(detail['OddsShortlisted'], float(r[13]))
            found = m.call(DISCOVERY, 'Open', Kind=3, RecordID=int(r[0]), MarketID=0)
            self.assertEqual(found['Caption'], '%s v %s' % (r[3], r[4]))
            self.assertEqual(found['ChartHeader'].split(',')[0],
                             ('Back ' if r[5] == 'B' else 'Lay ') + r[6])
        for r in m.finalized():
            detail = m.call(FINALIZED, 'GetBetDetail', UserRequest=1, LogOdds=0, DetailBetID=int(r[0]))
            self.assertEqual(detail['TeamsCaption'], '%s v %s - (%s%s)' % (r[2], r[3], r[5], r[6]))
            self.assertEqual('%.2f' % detail['OddsTaken'], r[9])
            self.assertEqual(m.call(DISCOVERY, 'GetDiscovery', Kind=5, RecordID=int(r[0]), MarketID=0,
                                    MarketAverage=1, MarketBest=1, MarketWorst=1, LogOdds=0)['Caption'],
                             '%s v %s' % (r[2], r[3]))
        for screen, listed in ((OVERVIEW, m.overview()), (HISTORY, m.history())):
            for r in listed:
                chart = m.call(screen, 'GetBetChart', LogOdds=0, ChartBetID=int(r[0]))
                self.assertEqual(chart['TeamsCaption'], '%s v %s' % (r[2], r[3]))
                self.assertLessEqual(chart['FirstTime'], chart['FinalizedAt'])
                self.assertEqual(len(cells(chart['Statistics'])), 9)
        for r in m.search()[:10]:
            found = m.call(DISCOVERY, 'Open', Kind=0, RecordID=int(r[0]), MarketID=2)
            self.assertEqual(found['Caption'], '%s v %s' % (r[3], r[4]))
            self.assertEqual(cells(found['BestPoints'])[-1][1], r[6])
        self.assertEqual(m.call(SHORTLIST, 'GetBetDetail', LogOdds=0, DetailBetID=1), 43)
        self.assertEqual(m.call(OVERVIEW, 'GetBetChart', LogOdds=0, ChartBetID=5401), 43)

    def test_dates_stand_around_today(self):
        m = self.member
        for r in m.search():
            self.assertGreater(football.event(int(r[0])).kick_off, NOW)
        inbox = cells(m.call(OVERVIEW, 'Open')['Inbox'])
        self.assertEqual(inbox[-1][1], football.date_text(NOW - datetime.timedelta(days=1)))
        opening = m.call(HISTORY, 'Open')
        self.assertEqual(opening['EndDate'], football.date_text(NOW))
        self.assertEqual(m.call(SEARCH, 'Open')['StartDate'], football.date_text(NOW))


def jpeg_segments(data):
    """The markers of a baseline JPEG file up to its scan; raises on anything else."""
    if data[:2] != b'\xff\xd8' or data[-2:] != b'\xff\xd9':
        raise ValueError('not framed as a JPEG file')
    at, markers = 2, []
    while True:
        if data[at] != 0xFF:
            raise ValueError('no marker at %d' % at)
        marker = data[at + 1]
        length = struct.unpack('>H', data[at + 2:at + 4])[0]
        markers.append((marker, data[at + 4:at + 2 + length]))
        if marker == 0xDA:
            return markers
        at += 2 + length


class PicturesTest(ServiceTest):
    def _check(self, data):
        markers = jpeg_segments(data)
        app0 = markers[0]
        self.assertEqual(app0[0], 0xE0)
        self.assertEqual(app0[1][:5], b'JFIF\x00')
        self.assertIn(tuple(app0[1][5:7]), ((1, 1), (1, 2)))
        self.assertIn(0xC0, [m for m, _ in markers])   # baseline

    def test_every_picture_served_is_a_whole_baseline_jpeg(self):
        m = self.member
        for c in football.CLUBS:
            logos = m.call(SEARCH, 'GetTeamLogos', LogoTeamID=c.id)
            self._check(logos['TeamPicture'])
            self._check(logos['SponsorPicture'])
            self.assertEqual(logos['TeamColour'], football.colour_text(c.colour))
        logos = unpack_table(m.call(DISCOVERY, 'GetBookmakerLogos',
                                   MissingLogos=pack_table([['201'], ['204'], ['9']], 1))['Logos'])
        self.assertEqual([r[0] for r in logos], [b'201', b'204', b'9'])
        self._check(logos[0][1])
        self._check(logos[1][1])
        self.assertEqual(logos[2][1], b'')
        advert = m.call(FINALIZED, 'GetBetDetail', UserRequest=1, LogOdds=0, DetailBetID=5503)['AdvertPicture']
        self._check(advert)
        self.assertEqual(m.call(SEARCH, 'GetTeamLogos', LogoTeamID=99), 43)


if __name__ == '__main__':
    unittest.main()

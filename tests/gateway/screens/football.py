"""The sample football world the member screens serve: clubs with their details, crests and
sponsors, competitions, bookmakers, the events before and after today, and the odds every
bookmaker offers on each market of an event over time. Everything is worked out from the
current date, so finished events lie in the past and coming ones in the future; the same event
gives the same odds wherever a screen shows it."""

import datetime
import math
import os

from splice import pack_table


class Club:
    def __init__(self, club_id, name, sponsor, kit, colour, trim, founded, manager, stadium, capacity,
                 details=True):
        self.id = club_id
        self.name = name
        self.sponsor = sponsor
        self.kit = kit
        self.colour = colour        # RGB of the crest and its background
        self.trim = trim
        self.founded = founded
        self.manager = manager
        self.stadium = stadium
        self.capacity = capacity
        self.details = details      # the service knows the club's details


CLUBS = [
    Club(11, 'Ashford Rovers', 'Northwind Air', 'Umbra Sports', 0x1F4E9A, 0xFFFFFF, 1883, 'Tom Haskell',
         'Millbank Road', 24500),
    Club(12, 'Bramley Town', 'Copperleaf Bank', 'Kestrel Kit', 0xB3202A, 0xF2D22E, 1878, 'Alan Rudd',
         'Station Park', 18200),
    Club(13, 'Castleford United', 'Delta Motors', 'Umbra Sports', 0x0B6B3A, 0xFFFFFF, 1891, 'Ian Castell',
         'The Keep', 31000),
    Club(14, 'Dunmore Athletic', 'Eastgate Foods', 'Fenwick', 0x5B2A86, 0xF5C400, 1902, 'Rob Dunning',
         'Dunmore Lane', 15800),
    Club(15, 'Elmstead City', 'Fjord Energy', 'Kestrel Kit', 0x6CABDD, 0x1C2C5B, 1880, 'Pete Elwood',
         'Elm Stadium', 40200),
    Club(16, 'Farleigh Wanderers', 'Granite Telecom', 'Fenwick', 0xF28C1E, 0x222222, 1887, 'Sam Farr',
         'Wanderers Way', 21300),
    Club(17, 'Glenholme Albion', 'Harbour Insurance', 'Umbra Sports', 0x00629B, 0xFFFFFF, 1899, 'Gus Holm',
         'Albion Park', 17600),
    Club(18, 'Hartwell Forest', 'Ivory Software', 'Kestrel Kit', 0x8B1D1D, 0xFFFFFF, 1881, 'Hal Hart',
         'Forest Ground', 26800),
    Club(19, 'Ironbridge County', 'Juniper Travel', 'Fenwick', 0x333333, 0xE8B400, 1896, 'Ivor Bridges',
         'County Ground', 19900),
    Club(20, 'Kingsmere FC', 'Kestrel Logistics', 'Umbra Sports', 0x7A0F4F, 0xFFFFFF, 1921, '', '', 0,
         details=False),
    Club(21, 'Lowther Park', 'Lumen Brewing', 'Kestrel Kit', 0x2E7D32, 0xFBC02D, 1905, 'Len Lowe',
         'Park View', 12400),
    Club(22, 'Ashby Vale', 'Marlow Bakery', 'Fenwick', 0x4E342E, 0xFFE0B2, 1947, '', '', 0, details=False),
    Club(23, 'Mossley Heath', 'Tanner Paints', 'Umbra Sports', 0x00897B, 0x000000, 1910, 'Mo Mossop',
         'Heath Lane', 9800),
    Club(24, 'Northby Town', 'Umber Steel', 'Kestrel Kit', 0xC62828, 0x000000, 1885, 'Ned North',
         'Northby Road', 11200),
    Club(31, 'Balmore Thistle', 'Nevis Water', 'Fenwick', 0x283593, 0xFFFFFF, 1875, 'Jock Balfour',
         'Thistle Park', 22100),
    Club(32, 'Carrick Harbour', 'Orkney Oils', 'Umbra Sports', 0x0277BD, 0xFFEB3B, 1890, 'Cal Carrick',
         'Harbour Road', 13300),
    Club(33, 'Dunraven Rangers', 'Pentland Bank', 'Kestrel Kit', 0x1565C0, 0xD32F2F, 1872, 'Duncan Raven',
         'Raven Park', 50800),
    Club(34, 'Glenrothy Athletic', 'Quarry Stone', 'Fenwick', 0x6A1B9A, 0xFFFFFF, 1900, 'Glen Roth',
         'Quarry Park', 10500),
    Club(35, 'Kilbride Celtic', 'Rowan Media', 'Umbra Sports', 0x2E7D32, 0xFFFFFF, 1888, 'Kit Bride',
         'Celtic Way', 36200),
    Club(36, 'Loch Arden', 'Skye Ferries', 'Kestrel Kit', 0x37474F, 0x80DEEA, 1959, '', '', 0,
         details=False),
]
CLUB_BY_ID = {c.id: c for c in CLUBS}

# Competitions: key, name, country key, clubs.
LEAGUES = [
    ('L1', 'Premier Division', 'C1', [11, 12, 13, 14, 15, 16]),
    ('L2', 'Championship', 'C1', [17, 18, 19, 21]),
    ('L3', 'League One', 'C1', [20, 22, 23, 24]),
    ('L9', 'Premiership', 'C2', [31, 32, 33, 34, 35, 36]),
    ('K1', 'FA Cup', 'CUPS', [11, 13, 15, 17, 19, 20, 22, 24]),
]
# The competitions tree of the Search screen: caption, level, key.
COMPETITION_TREE = ([['All competitions', '0', 'ALL'], ['England', '1', 'C1']] +
                    [[name, '2', key] for key, name, country, _ in LEAGUES if country == 'C1'] +
                    [['Scotland', '1', 'C2'], ['Premiership', '2', 'L9'], ['Cups', '0', 'CUPS'],
                     ['FA Cup', '1', 'K1']])

BOOKMAKERS = [
    (201, 'BetHarbour', 'http://betharbour.example/', 'http://betharbour.example/info'),
    (202, 'OddsFoundry', 'http://oddsfoundry.example/', 'http://oddsfoundry.example/info'),
    (203, 'PitchPrice', 'http://pitchprice.example/', 'http://pitchprice.example/info'),
    (204, 'GoalLine Bets', 'http://goalline.example/', 'http://goalline.example/info'),
]
BOOKMAKER_COLOURS = {201: (0x0D47A1, 0xFFFFFF), 202: (0x3E2723, 0xFFB300), 203: (0x1B5E20, 0xFFFFFF),
                     204: (0xB71C1C, 0xFFFFFF)}

# Markets 1 to 6: back 1, X, 2 and lay 1, X, 2.
MARKETS = ['Back 1', 'Back X', 'Back 2', 'Lay 1', 'Lay X', 'Lay 2']
OUTCOME_TEXT = {1: '1', 2: 'X', 3: '2'}
COMING_EVENTS = 64
PAST_EVENTS = 100
ODDS_OPEN_DAYS = 21       # bookmakers price an event three weeks before it
DAY_NUMBER_BASE = datetime.datetime(1899, 12, 30)
KICK_OFFS = [(12, 30), (15, 0), (17, 30), (19, 45)]

PICTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'pictures')

# ---- time ----

_fixed_now = None


def now():
    """The gateway's clock: the real time, unless a test has fixed it."""
    return _fixed_now or datetime.datetime.now().replace(microsecond=0)


def fix_now(when):
    global _fixed_now, _catalogue
    _fixed_now = when
    _catalogue = None


def this_minute():
    """Now to the minute: what the member's actions and the ends of the odds lines are
    stamped with."""
    return now().replace(second=0)


def today():
    return now().replace(hour=0, minute=0, second=0)


def day_number(when):
    """The client's date-time number: days since 30-12-1899, the time of day as the fraction."""
    if isinstance(when, datetime.date) and not isinstance(when, datetime.datetime):
        when = datetime.datetime(when.year, when.month, when.day)
    delta = when - DAY_NUMBER_BASE
    return delta.days + delta.seconds / 86400.0


def date_text(when):
    return when.strftime('%d-%m-%Y')


def date_time_text(when):
    return when.strftime('%d-%m-%Y %H:%M')


def plays_text(when):
    return when.strftime('%a %d-%m %H:%M')


def parse_date(text, default):
    try:
        return datetime.datetime.strptime(text.strip(), '%d-%m-%Y')
    except (ValueError, AttributeError):
        return default


def closes_in_text(kick_off, at):
    if kick_off <= at:
        return 'Closed'
    left = kick_off - at
    hours = left.seconds // 3600
    if left.days:
        return '%d day%s %d h' % (left.days, '' if left.days == 1 else 's', hours)
    return '%d h %d min' % (hours, left.seconds % 3600 // 60)


# ---- events ----

class Event:
    def __init__(self, event_id, kick_off, league, home, away, base, score=None):
        self.id = event_id
        self.kick_off = kick_off
        self.league = league            # the LEAGUES entry
        self.home = home
        self.away = away
        self.base = base                # fair back odds of 1, X and 2
        self.score = score              # (home goals, away goals) once played

    @property
    def league_key(self):
        return self.league[0]

    @property
    def league_name(self):
        return self.league[1]

    @property
    def country(self):
        return self.league[2]

    def played(self, at=None):
        return self.kick_off <= (at or now())

    def winner(self):
        """1 home, 2 draw, 3 away; None before the match."""
        if self.score is None:
            return None
        h, a = self.score
        return 1 if h > a else 3 if a > h else 2

    def caption(self):
        return '%s, %s' % (self.league_name, date_time_text(self.kick_off))

    def teams(self):
        return '%s v %s' % (self.home.name, self.away.name)

    def odds_open(self):
        """When bookmakers started pricing the event: three weeks before it, and a week before
        today at the latest, so that every chart has a past."""
        return min(self.kick_off - datetime.timedelta(days=ODDS_OPEN_DAYS),
                   today() - datetime.timedelta(days=7))

    def odds_close(self):
        """The end of the odds' story: the kick-off, or now for a coming event."""
        return min(self.kick_off, this_minute())


def _pairing(clubs, k):
    home = clubs[k % len(clubs)]
    away = clubs[(k * 3 + 1 + k // len(clubs)) % len(clubs)]
    if away == home:
        away = clubs[(k + 1) % len(clubs)]
    return CLUB_BY_ID[home], CLUB_BY_ID[away]


def _base_odds(n):
    home = 1.45 + (n * 37 % 230) / 100.0
    draw = 2.95 + (n * 13 % 110) / 100.0
    away = 1.65 + (n * 53 % 410) / 100.0
    return home, draw, away


def _coming_league(n):
    return LEAGUES[[0, 0, 0, 1, 1, 2, 3, 4][n % 8]]


def _past_league(n):
    return LEAGUES[[0, 0, 0, 1, 1, 2][n % 6]]


def _build_catalogue():
    start = today()
    coming, past = [], []
    counters = {}
    for n in range(1, COMING_EVENTS + 1):
        league = _coming_league(n)
        k = counters[league[0]] = counters.get(league[0], -1) + 1
        home, away = _pairing(league[3], k)
        hour, minute = KICK_OFFS[n % 4]
        day = start + datetime.timedelta(days=1 + (n - 1) * 40 // COMING_EVENTS, hours=hour, minutes=minute)
        coming.append(Event(5300 + n, day, league, home, away, _base_odds(n)))
    counters = {}
    for n in range(1, PAST_EVENTS + 1):
        league = _past_league(n)
        k = counters[league[0]] = counters.get(league[0], -1) + 1
        home, away = _pairing(league[3], k + 2)
        hour, minute = KICK_OFFS[n % 4]
        day = start - datetime.timedelta(days=1 + (n - 1) * 150 // PAST_EVENTS) + \
            datetime.timedelta(hours=hour, minutes=minute)
        goals = _mix(n, 7)
        past.append(Event(4000 + n, day, league, home, away, _base_odds(n + 500),
                          score=(goals % 4, (goals >> 4) % 3)))
    return {'day': start, 'coming': coming, 'past': past,
            'by_id': {e.id: e for e in coming + past}}


_catalogue = None


def catalogue():
    """The events, built once a day."""
    global _catalogue
    if _catalogue is None or _catalogue['day'] != today():
        _catalogue = _build_catalogue()
    return _catalogue


def coming_events():
    return catalogue()['coming']


def past_events():
    return catalogue()['past']


def event(event_id):
    return catalogue()['by_id'].get(event_id)


def fallback_event(record_id):
    """The coming event charted for a record the sample does not know."""
    events = coming_events()
    return events[record_id % len(events)]


def team_kind(e):
    """Which team details a row of the event carries: 'both', 'home', 'away' or 'none'."""
    return {(True, True): 'both', (True, False): 'home', (False, True): 'away',
            (False, False): 'none'}[(e.home.details, e.away.details)]


# ---- odds ----

def market_of(backing, outcome):
    return outcome if backing else outcome + 3


def market_parts(market):
    """(backing, outcome) of a market 1 to 6."""
    return (1, market) if market <= 3 else (0, market - 3)


def _mix(*numbers):
    h = 2166136261
    for n in numbers:
        h = ((h ^ (n & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    return h


ODDS_HOURS = 4          # bookmakers move their prices every four hours


def bookmaker_odds(e, market, bookmaker_id, at):
    """What one bookmaker offers on a market at a time: each prices a little apart, their prices
    wander while the match is far off and settle as it comes near. Prices hold for four hours
    at a time, so that what one screen shows another shows too."""
    at = at.replace(hour=at.hour - at.hour % ODDS_HOURS, minute=0, second=0, microsecond=0)
    backing, outcome = market_parts(market)
    base = e.base[outcome - 1]
    if not backing:
        base = base * 1.03 + 0.02
    seed = _mix(e.id, outcome, bookmaker_id)
    days_left = max(0.0, (e.kick_off - at).total_seconds() / 86400.0)
    spread = ((seed % 9) - 4) * 0.012
    wave = 0.07 * math.sin(days_left * 0.8 + (seed % 628) / 100.0) * min(1.0, days_left / 6.0)
    drift = 0.05 * min(1.0, days_left / 10.0) * (1 if seed & 1 else -1)
    return round(max(1.01, base * (1 + spread + wave + drift)), 2)


def market_odds(e, market, at):
    """Best, worst and average odds of a market at a time over the bookmakers: for backing the
    highest odds are the best, for laying the lowest."""
    values = [bookmaker_odds(e, market, b[0], at) for b in BOOKMAKERS]
    backing, _ = market_parts(market)
    best, worst = (max(values), min(values)) if backing else (min(values), max(values))
    return best, worst, round(sum(values) / len(values), 2)


def current_odds(e, market):
    """The best odds of a market now, or at the kick-off of a played event: the last of its
    lines."""
    return market_odds(e, market, e.odds_close())[0]


def sample_times(first, last, count):
    step = (last - first) / (count - 1)
    return [first + step * k for k in range(count)]


def market_lines(e, market, count, first=None, last=None):
    """The best, worst and average lines of a market as three lists of (time, odds)."""
    first = first or e.odds_open()
    last = last or e.odds_close()
    best, worst, average = [], [], []
    for t in sample_times(first, last, count):
        b, w, a = market_odds(e, market, t)
        best.append((t, b))
        worst.append((t, w))
        average.append((t, a))
    return best, worst, average


def points_table(points):
    """A packed series of [day number, value] points."""
    return pack_table([['%.6f' % day_number(t), '%.2f' % v] for t, v in points], 2)


def bookmaker_table(e, market, at, with_info=False):
    """The bookmakers on a market at a time, best first: [id, name, site URL, (info URL,) odds]."""
    backing, _ = market_parts(market)
    rows = []
    for b in BOOKMAKERS:
        odds = bookmaker_odds(e, market, b[0], min(at, e.kick_off))
        rows.append(([str(b[0]), b[1], b[2]] + ([b[3]] if with_info else []) + ['%.2f' % odds], odds))
    if not with_info:
        rows.sort(key=lambda r: -r[1] if backing else r[1])
    return [r for r, _ in rows]


# ---- clubs ----

def club_fields(c):
    """A team key and the six "Label: value" details of a result row; empty when the service
    knows nothing of the club."""
    if not c.details:
        return [''] * 7
    return [str(c.id), 'Founded: %d' % c.founded, 'Manager: %s' % c.manager, 'Stadium: %s' % c.stadium,
            'Capacity: {:,}'.format(c.capacity), 'Sponsor: %s' % c.sponsor, 'Kit: %s' % c.kit]


def teams_fields(e):
    return club_fields(e.home) + club_fields(e.away)


def colour_text(rgb):
    """The client's colour text of an RGB value: '$' and the blue, green and red bytes."""
    r, g, b = (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF
    return '$00%02X%02X%02X' % (b, g, r)


def _picture(name):
    with open(os.path.join(PICTURES, name), 'rb') as f:
        return f.read()


def team_logos(params):
    c = CLUB_BY_ID.get(params['LogoTeamID'])
    if c is None:
        return 43
    return {'TeamPicture': _picture('team-%d.jpg' % c.id), 'SponsorPicture': _picture('sponsor-%d.jpg' % c.id),
            'TeamColour': colour_text(c.colour), 'SponsorColour': colour_text(0xFFFFFF)}


def bookmaker_logo(bookmaker_id):
    if bookmaker_id not in BOOKMAKER_COLOURS:
        return b''
    return _picture('book-%d.jpg' % bookmaker_id)


def advert_picture(bookmaker_id):
    return _picture('advert-%d.jpg' % bookmaker_id)

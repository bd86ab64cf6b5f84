"""Deterministic football sample data for the member screens: clubs, bookmakers, events with
their odds, odds series and pictures."""

import datetime

from splice import pack_table

CLUBS = [
    (11, 'Ashford Rovers', 'Northwind Air'), (12, 'Bramley Town', 'Copperleaf Bank'),
    (13, 'Castleford United', 'Delta Motors'), (14, 'Dunmore Athletic', 'Eastgate Foods'),
    (15, 'Elmstead City', 'Fjord Energy'), (16, 'Farleigh Wanderers', 'Granite Telecom'),
    (17, 'Glenholme Albion', 'Harbour Insurance'), (18, 'Hartwell Forest', 'Ivory Software'),
    (19, 'Ironbridge County', 'Juniper Travel'), (20, 'Kingsmere FC', 'Kestrel Logistics'),
]
BOOKMAKERS = [
    (201, 'BetHarbour', 'http://betharbour.example/', 'http://betharbour.example/info'),
    (202, 'OddsFoundry', 'http://oddsfoundry.example/', 'http://oddsfoundry.example/info'),
    (203, 'PitchPrice', 'http://pitchprice.example/', 'http://pitchprice.example/info'),
    (204, 'GoalLine Bets', 'http://goalline.example/', 'http://goalline.example/info'),
]
LEAGUES = ['Premier Division', 'Championship', 'League One']
BASE_DAY = datetime.date(2026, 8, 1)
DAY_NUMBER_BASE = datetime.date(1899, 12, 30)


def day_number(date, hour=15):
    return float((date - DAY_NUMBER_BASE).days) + hour / 24.0


def club(club_id):
    for c in CLUBS:
        if c[0] == club_id:
            return c
    return None


def event(n):
    """Event n (1-based): date, league, home, away and its home, draw and away odds."""
    home = CLUBS[n % len(CLUBS)]
    away = CLUBS[(n * 3 + 1) % len(CLUBS)]
    if away == home:
        away = CLUBS[(n + 1) % len(CLUBS)]
    date = BASE_DAY + datetime.timedelta(days=n // 3)
    odds = (1.4 + (n * 37 % 230) / 100.0, 2.9 + (n * 13 % 110) / 100.0, 1.6 + (n * 53 % 410) / 100.0)
    return {'id': 5000 + n, 'date': date, 'league': LEAGUES[n % len(LEAGUES)], 'home': home,
            'away': away, 'odds': odds, 'bookmaker': BOOKMAKERS[n % len(BOOKMAKERS)]}


def event_rows(count, offset=0):
    rows = []
    for n in range(1 + offset, count + 1 + offset):
        e = event(n)
        rows.append([str(e['id']), e['date'].strftime('%d-%m-%Y'), e['league'], e['home'][1],
                     e['away'][1], '%.2f' % e['odds'][0], '%.2f' % e['odds'][1], '%.2f' % e['odds'][2],
                     e['bookmaker'][1], str(e['home'][0]), str(e['away'][0])])
    return rows


EVENT_COLUMNS = 11
SEARCH_COLUMNS = 28


def club_details(c):
    """The six "Label: value" facts of a club's details row."""
    return ['Founded: %d' % (1870 + c[0]), 'Manager: M. %s' % c[1].split()[0], 'Stadium: %s Park' % c[1].split()[0],
            'Capacity: %d' % (12000 + c[0] * 250), 'Sponsor: %s' % c[2], 'Kit: %s Sports' % c[2].split()[0]]


def search_rows(count, offset=0):
    """Rows of the Search and Favourites lists: the event, its odds and shortlist states, when it
    closes, then the home and the away club with their details (every fifth event has no away
    details)."""
    rows = []
    for n in range(1 + offset, count + 1 + offset):
        e = event(n)
        home, away = e['home'], e['away']
        row = [str(e['id']), e['date'].strftime('%a %d'), e['league'], home[1], away[1]]
        row += ['%.2f' % o for o in e['odds']] + ['0', '0', '0']
        row += [e['date'].strftime('%d-%m-%Y') + ' 15:00', '%d days' % (n // 3 + 1), '-']
        row += [str(home[0])] + club_details(home)
        row += ([str(away[0])] + club_details(away)) if n % 5 else [''] * 7
        rows.append(row)
    return rows


def points(seed, count=8, low=1.5, spread=1.2, start=BASE_DAY):
    """A packed series of [day number, value] points, one a day from start."""
    rows = []
    for k in range(count):
        when = day_number(start + datetime.timedelta(days=k), 12)
        value = low + ((seed * 31 + k * 17) % 100) / 100.0 * spread
        rows.append(['%.4f' % when, '%.2f' % value])
    return pack_table(rows, 2)


def picture(label):
    """Bytes that start and end like a JPEG file."""
    return b'\xff\xd8\xff\xe0\x00\x10JFIF\x00' + label.encode('utf-8') + b'\xff\xd9'


def colour(seed):
    return '$%06X' % ((seed * 2654435761) & 0xFFFFFF)


def team_logos(params):
    c = club(params['LogoTeamID'])
    if c is None:
        return 43
    return {'TeamPicture': picture('club %d' % c[0]), 'SponsorPicture': picture('sponsor ' + c[2]),
            'TeamColour': colour(c[0]), 'SponsorColour': colour(c[0] + 100)}


def bookmaker_rows(seed):
    return pack_table([[str(b[0]), b[1], b[2], b[3], '%.2f' % (1.8 + ((seed + b[0]) % 40) / 20.0)]
                       for b in BOOKMAKERS], 5)


def bet_chart(bet_id):
    """The chart reply of a finalized or running bet."""
    n = bet_id % 100
    e = event(n)
    low, high = e['odds'][0] - 0.3, e['odds'][0] + 0.4
    start = e['date'] - datetime.timedelta(days=7)
    return {'FinalizedAt': day_number(e['date'], 11), 'OddsTaken': e['odds'][0],
            'LastTime': day_number(e['date'], 15), 'FirstTime': day_number(e['date'] - datetime.timedelta(days=7)),
            'HighestOdds': e['odds'][0] + 0.4, 'HighestStake': 50.0 + n, 'LowestOdds': e['odds'][0] - 0.3,
            'EventCaption': '%s, %s' % (e['league'], e['date'].strftime('%d-%m-%Y')),
            'TeamsCaption': '%s v %s' % (e['home'][1], e['away'][1]),
            'BestPoints': points(n + 1, low=high - 0.2, spread=0.2, start=start),
            'WorstPoints': points(n + 2, low=low, spread=0.2, start=start),
            'AveragePoints': points(n + 3, low=low + 0.25, spread=0.2, start=start),
            'StakePoints': points(n + 4, low=10, spread=40, start=start),
            # odds taken, lowest, highest, average, closing, the two average stakes, the two
            # popularities (per cent)
            'Statistics': pack_table([['%.2f' % v] for v in (
                e['odds'][0], low, high, e['odds'][0] + 0.05, e['odds'][0] + 0.1,
                40.0 + n, 25.5 + n, 10 + n % 60, 5 + n % 30)], 1)}

"""Screen 5: Overview: the running bets, the inbox and the bet chart."""

import datetime

from screens import football, table
from splice import pack_table

SCREEN_ID = 5
PAGE_REPLY = 'Count:i FirstRecord:i TotalRecords:i Grid:p State:x'
CHART = ('FinalizedAt:d OddsTaken:d LastTime:d FirstTime:d HighestOdds:d HighestStake:d LowestOdds:d '
         'EventCaption:t TeamsCaption:t BestPoints:p WorstPoints:p AveragePoints:p StakePoints:p Statistics:p')
LOGOS = 'TeamPicture:x SponsorPicture:x TeamColour:t SponsorColour:t'
OVERVIEW_COLUMNS = 25


def _details(c):
    return [str(c[0]), 'Founded: %d' % (1870 + c[0] * 3), 'Manager: M. %s' % c[1].split()[0],
            'Stadium: %s Park' % c[1].split()[0], 'Capacity: %d' % (12000 + c[0] * 750),
            'Sponsor: %s' % c[2], 'Kit: Sponsor of %s' % c[1]]


def _bet_row(n):
    """A finalized bet: id, played, teams, results, outcome flag, stake, return, the two times
    and the home and away club keys with six details each (odd bets have no away details)."""
    e = football.event(n)
    won = n % 3 != 0
    stake = 5.0 + n % 7 * 2.5
    when = e['date'].strftime('%d-%m-%Y')
    return ([str(e['id']), when, e['home'][1], e['away'][1], str(n % 4), str(n % 3), '1' if won else '0',
             '%.2f' % stake, '%.2f' % (stake * e['odds'][0] if won else 0.0), when + ' 14:55', when + ' 17:05']
            + _details(e['home']) + (_details(e['away']) if n % 2 == 0 else [''] * 7))


BETS = [_bet_row(n) for n in range(1, 24)]
INBOX = [(301 + k, (football.BASE_DAY + datetime.timedelta(days=k)).strftime('%d-%m-%Y'), title)
         for k, title in enumerate(['Welcome to Kestrano', 'Your weekly report', 'New research tools',
                                    'Prize draw results'])]


def _messages(ctx):
    st = table.screen_state(ctx, SCREEN_ID)
    return st.setdefault('inbox', list(INBOX))


def _inbox(messages):
    return pack_table([[str(i), d, t] for i, d, t in messages], 3)


def _bets(ctx):
    return table.screen_state(ctx, SCREEN_ID).setdefault('bets', list(BETS))


def get_page(ctx, params):
    return table.page(ctx, SCREEN_ID, params, _bets(ctx), OVERVIEW_COLUMNS)


def delete_message(ctx, params):
    messages = _messages(ctx)
    ids = [m[0] for m in messages]
    if params['DeleteMessageID'] not in ids:
        return table.RESULT_NO_SUCH_RECORD
    at = ids.index(params['DeleteMessageID'])
    del messages[at]
    selected = messages[min(at, len(messages) - 1)][0] if messages else 0
    return {'MessageID': selected, 'MessageCount': len(messages), 'Inbox': _inbox(messages),
            'State': table.take_state(ctx, SCREEN_ID, params)}


def get_message(ctx, params):
    for i, d, t in _messages(ctx):
        if i == params['MessageID']:
            return {'MessageText': '%s\r\n\r\nSent on %s.' % (t, d)}
    return table.RESULT_NO_SUCH_RECORD


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, {'LogOdds': 0, 'RecordsPerPage': 10, 'SortIndex': 1})
    messages = _messages(ctx)
    values.update({'MessageCount': len(messages), 'Inbox': _inbox(messages),
                   'MessageText': get_message(ctx, {'MessageID': messages[0][0]})['MessageText']
                   if messages else '',
                   'State': table.take_state(ctx, SCREEN_ID, params)})
    return values


def remove_bet(ctx, params):
    bets = _bets(ctx)
    if params['RemoveBetID'] == -1:
        del bets[:]
        return 0
    bets[:] = [b for b in bets if int(b[0]) != params['RemoveBetID']]
    return 0


def bet_chart(ctx, params):
    return football.bet_chart(params['ChartBetID'])


def team_logos(ctx, params):
    return football.team_logos(params)


METHODS = table.methods(
    SCREEN_ID,
    (1, 'GetPage', 'RecordsPerPage:i Count:i FirstRecord:i SortIndex:i TotalRecords:i PageAction:i State:x',
     PAGE_REPLY, get_page),
    (2, 'DeleteMessage', 'DeleteMessageID:i State:x', 'MessageID:i MessageCount:i Inbox:p State:x',
     delete_message),
    (3, 'GetMessage', 'MessageID:i', 'MessageText:t', get_message),
    (4, 'Close', 'LogOdds:b SortIndex:i RecordsPerPage:i', '', close, {'closing': True}),
    (5, 'Open', '', 'LogOdds:b RecordsPerPage:i SortIndex:i MessageCount:i Inbox:p MessageText:t State:x',
     open_),
    (6, 'RemoveBet', 'RemoveBetID:i', '', remove_bet),
    (7, 'GetBetChart', 'LogOdds:b ChartBetID:i', CHART, bet_chart),
    (8, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, team_logos),
)

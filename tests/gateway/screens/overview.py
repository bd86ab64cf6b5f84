"""Screen 5: Overview: the member's finalized bets with their results, the inbox and a bet's chart."""

import datetime

from screens import betcharts, book, football, rows, table
from splice import pack_table

SCREEN_ID = 5
PAGE_REPLY = 'Count:i FirstRecord:i TotalRecords:i Grid:p State:x'
CHART = ('FinalizedAt:d OddsTaken:d LastTime:d FirstTime:d HighestOdds:d HighestStake:d LowestOdds:d '
         'EventCaption:t TeamsCaption:t BestPoints:p WorstPoints:p AveragePoints:p StakePoints:p Statistics:p')
LOGOS = 'TeamPicture:x SponsorPicture:x TeamColour:t SponsorColour:t'
# The inbox: message titles and how many days before today they were sent.
INBOX = [(301, 10, 'Welcome to Kestrano'), (302, 7, 'Your weekly report'), (303, 3, 'New research tools'),
         (304, 1, 'Prize draw results')]


def inbox_messages():
    day = football.today()
    return [(i, football.date_text(day - datetime.timedelta(days=ago)), t) for i, ago, t in INBOX]


def _messages(ctx):
    return table.member_state(ctx, SCREEN_ID).setdefault('inbox', inbox_messages())


def _inbox(messages):
    return pack_table([[str(i), d, t] for i, d, t in messages], 3)


def get_page(ctx, params):
    """The member's finalized bets, less those taken off the Overview."""
    return table.page(ctx, SCREEN_ID, params, [rows.overview_row(b) for b in book.of(ctx).overview()],
                      rows.OVERVIEW_COLUMNS)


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
    book.of(ctx).remove_from_overview(params['RemoveBetID'])
    return 0


def bet_chart(ctx, params):
    return chart_of(ctx, params['ChartBetID'])


def chart_of(ctx, bet_id):
    """The chart of a bet the member has finalized (or that has settled since)."""
    bet = book.of(ctx).bet(bet_id)
    if bet is None or bet.odds_taken is None:
        return table.RESULT_NO_SUCH_RECORD
    return betcharts.chart_reply(bet)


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

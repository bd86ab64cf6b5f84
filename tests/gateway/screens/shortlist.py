"""Screen 10: Shortlist: the outcomes the member shortlisted, a bet's details and finalizing it
with the member's fair odds and stake."""

from screens import betcharts, book, football, rows, table
from screens.overview import LOGOS, PAGE_REPLY

SCREEN_ID = 10
PAGE = 'RecordsPerPage:i Count:i FirstRecord:i SortIndex:i TotalRecords:i PageAction:i State:x'
DETAIL_TAIL = 'EventCaption:t TeamsCaption:t BestPoints:p WorstPoints:p AveragePoints:p Bookmakers:p'
RESULT_BAD_STAKE = 46
RESULT_BAD_FAIR_ODDS = 47
RESULT_BETTING_CLOSED = 48
MAX_STAKE = 1000
MAX_ODDS = 1000.0
MESSAGES = {RESULT_BAD_STAKE: 'The stake must be from 1 to %d.' % MAX_STAKE,
            RESULT_BAD_FAIR_ODDS: 'The fair odds must be above 1 and at most %d.' % MAX_ODDS,
            RESULT_BETTING_CLOSED: 'Betting on this match has closed.'}


def get_page(ctx, params):
    return table.page(ctx, SCREEN_ID, params, [rows.shortlist_row(b) for b in book.of(ctx).shortlist()],
                      rows.SHORTLIST_COLUMNS)


def remove_bet(ctx, params):
    book.of(ctx).remove_shortlisted(params['RemoveBetID'])
    return 0


def get_bet_detail(ctx, params):
    bet = book.of(ctx).bet(params['DetailBetID'])
    if bet is None:
        return table.RESULT_NO_SUCH_RECORD
    values = betcharts.detail_head(bet, bet.odds_shortlisted)
    values.update({'ShortlistedAt': football.day_number(bet.shortlisted_at), 'OddsShortlisted': bet.odds_shortlisted})
    return values


def finalize(ctx, params):
    """The bet leaves the shortlist for the finalized list, at the member's fair odds and
    stake, once the service has judged both."""
    bet = book.of(ctx).bet(params['DetailBetID'])
    if bet is None or bet.state != bet.SHORTLISTED:
        return table.RESULT_NO_SUCH_RECORD
    if not 1 <= params['Stake'] <= MAX_STAKE:
        return RESULT_BAD_STAKE
    if not 1.0 < params['FairOdds'] <= MAX_ODDS:
        return RESULT_BAD_FAIR_ODDS
    if bet.event.played():
        return RESULT_BETTING_CLOSED
    bet.finalize(football.this_minute(), params['FairOdds'], params['Stake'])
    return 0


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, {'LogOdds': 0, 'RecordsPerPage': 10, 'SortIndex': 0})
    values['ExtraText'] = ''
    return values


METHODS = table.methods(
    SCREEN_ID,
    (1, 'RemoveBet', 'RemoveBetID:i', '', remove_bet),
    (2, 'FinalizeBet', 'DetailBetID:i Stake:i FairOdds:d', '', finalize),
    (3, 'GetPage', PAGE, PAGE_REPLY, get_page),
    (4, 'Close', 'LogOdds:b RecordsPerPage:i SortIndex:i', '', close, {'closing': True}),
    (5, 'Open', '', 'LogOdds:b RecordsPerPage:i SortIndex:i ExtraText:t', open_),
    (6, 'GetBetDetail', 'LogOdds:b DetailBetID:i', 'ShortlistedAt:d OddsShortlisted:d LastTime:d FirstTime:d '
     'HighestOdds:d LowestOdds:d ' + DETAIL_TAIL, get_bet_detail),
    (7, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
    (8, 'ReportBookmakerClick', 'BookmakerID:i', '', lambda ctx, p: 0),
)

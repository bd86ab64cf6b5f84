"""Screen 10: Shortlist: shortlisted bets, their details and finalising one."""

import datetime

from screens import football, table
from screens.overview import LOGOS, PAGE_REPLY

SCREEN_ID = 10
PAGE = 'RecordsPerPage:i Count:i FirstRecord:i SortIndex:i TotalRecords:i PageAction:i State:x'
DETAIL_TAIL = 'EventCaption:t TeamsCaption:t BestPoints:p WorstPoints:p AveragePoints:p Bookmakers:p'
BETS = football.event_rows(12, offset=400)


def detail(bet_id):
    chart = football.bet_chart(bet_id)
    return {k: chart[k] for k in ('LastTime', 'FirstTime', 'HighestOdds', 'LowestOdds', 'EventCaption',
                                  'TeamsCaption', 'BestPoints', 'WorstPoints', 'AveragePoints')} | {
        'Bookmakers': football.bookmaker_rows(bet_id)}


def get_bet_detail(ctx, params):
    values = detail(params['DetailBetID'])
    values['ShortlistedAt'] = football.day_number(football.BASE_DAY - datetime.timedelta(days=2), 18)
    values['OddsShortlisted'] = 2.2 + (params['DetailBetID'] % 10) / 10.0
    return values


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, {'LogOdds': 0, 'RecordsPerPage': 10, 'SortIndex': 0})
    values['ExtraText'] = ''
    return values


def finalize(ctx, params):
    return 0 if params['Stake'] > 0 else table.RESULT_NO_SUCH_RECORD


METHODS = table.methods(
    SCREEN_ID,
    (1, 'RemoveBet', 'RemoveBetID:i', '', lambda ctx, p: 0),
    (2, 'FinalizeBet', 'DetailBetID:i Stake:i FairOdds:d', '', finalize),
    (3, 'GetPage', PAGE, PAGE_REPLY,
     lambda ctx, p: table.page(ctx, SCREEN_ID, p, BETS, football.EVENT_COLUMNS)),
    (4, 'Close', 'LogOdds:b RecordsPerPage:i SortIndex:i', '', close, {'closing': True}),
    (5, 'Open', '', 'LogOdds:b RecordsPerPage:i SortIndex:i ExtraText:t', open_),
    (6, 'GetBetDetail', 'LogOdds:b DetailBetID:i', 'ShortlistedAt:d OddsShortlisted:d LastTime:d FirstTime:d '
     'HighestOdds:d LowestOdds:d ' + DETAIL_TAIL, get_bet_detail),
    (7, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
    (8, 'ReportBookmakerClick', 'BookmakerID:i', '', lambda ctx, p: 0),
)

"""Screen 11: Finalized: finalized bets, their details with an advert, and advert clicks."""

from screens import football, table
from screens.overview import LOGOS, PAGE_REPLY
from screens.shortlist import DETAIL_TAIL, PAGE, detail

SCREEN_ID = 11
BETS = football.event_rows(18, offset=500)


def get_bet_detail(ctx, params):
    bet = params['DetailBetID']
    values = detail(bet)
    chart = football.bet_chart(bet)
    bookmaker = football.BOOKMAKERS[bet % len(football.BOOKMAKERS)]
    values.update({'FinalizedAt': chart['FinalizedAt'], 'OddsTaken': chart['OddsTaken'], 'AdvertHeight': 90,
                   'AdvertWidth': 468,
                   'AdvertHTML': '<a href="%s">%s</a>' % (bookmaker[2], bookmaker[1]),
                   'AdvertPicture': football.picture('advert %d' % bookmaker[0]),
                   'AdvertColour': football.colour(bookmaker[0])})
    return values


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


METHODS = table.methods(
    SCREEN_ID,
    (1, 'GetPage', PAGE, PAGE_REPLY, lambda ctx, p: table.page(ctx, SCREEN_ID, p, BETS, football.EVENT_COLUMNS)),
    (2, 'Close', 'LogOdds:b RecordsPerPage:i SortIndex:i', '', close, {'closing': True}),
    (3, 'Open', '', 'LogOdds:b RecordsPerPage:i SortIndex:i',
     lambda ctx, p: table.saved_settings(ctx, SCREEN_ID, {'LogOdds': 1, 'RecordsPerPage': 15, 'SortIndex': 2})),
    (4, 'GetBetDetail', 'UserRequest:b LogOdds:b DetailBetID:i',
     'FinalizedAt:d OddsTaken:d LastTime:d FirstTime:d HighestOdds:d LowestOdds:d AdvertHeight:i AdvertWidth:i '
     + DETAIL_TAIL + ' AdvertHTML:t AdvertPicture:x AdvertColour:t', get_bet_detail),
    (5, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
    (6, 'ReportAdvertClick', 'AdvertID:i', '', lambda ctx, p: 0),
)

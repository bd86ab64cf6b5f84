"""Screen 11: Finalized: the bets the member finalized, their details with an advert, and
advert clicks."""

from screens import betcharts, book, football, rows, table
from screens.overview import LOGOS, PAGE_REPLY
from screens.shortlist import DETAIL_TAIL, PAGE

SCREEN_ID = 11
ADVERT_HEIGHT, ADVERT_WIDTH = 90, 468


def get_page(ctx, params):
    return table.page(ctx, SCREEN_ID, params, [rows.finalized_row(b) for b in book.of(ctx).finalized()],
                      rows.FINALIZED_COLUMNS)


def get_bet_detail(ctx, params):
    bet = book.of(ctx).bet(params['DetailBetID'])
    if bet is None:
        return table.RESULT_NO_SUCH_RECORD
    taken = bet.odds_taken if bet.odds_taken is not None else bet.odds_shortlisted
    values = betcharts.detail_head(bet, taken)
    advertiser = football.BOOKMAKERS[bet.id % len(football.BOOKMAKERS)]
    # Bets by their id mod 3: an HTML creative (with a picture beside it), a picture only, none.
    kind = bet.id % 3
    values.update({'FinalizedAt': football.day_number(bet.finalized_at or bet.shortlisted_at), 'OddsTaken': taken,
                   'AdvertHeight': ADVERT_HEIGHT, 'AdvertWidth': ADVERT_WIDTH,
                   'AdvertHTML': '<a href="%s">%s</a>' % (advertiser[2], advertiser[1]) if kind == 0 else '',
                   'AdvertPicture': football.advert_picture(advertiser[0]) if kind != 2 else b'',
                   'AdvertColour': football.colour_text(football.BOOKMAKER_COLOURS[advertiser[0]][0])
                   if kind != 2 else ''})
    return values


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


METHODS = table.methods(
    SCREEN_ID,
    (1, 'GetPage', PAGE, PAGE_REPLY, get_page),
    (2, 'Close', 'LogOdds:b RecordsPerPage:i SortIndex:i', '', close, {'closing': True}),
    (3, 'Open', '', 'LogOdds:b RecordsPerPage:i SortIndex:i',
     lambda ctx, p: table.saved_settings(ctx, SCREEN_ID, {'LogOdds': 1, 'RecordsPerPage': 15, 'SortIndex': 2})),
    (4, 'GetBetDetail', 'UserRequest:b LogOdds:b DetailBetID:i',
     'FinalizedAt:d OddsTaken:d LastTime:d FirstTime:d HighestOdds:d LowestOdds:d AdvertHeight:i AdvertWidth:i '
     + DETAIL_TAIL + ' AdvertHTML:t AdvertPicture:x AdvertColour:t', get_bet_detail),
    (5, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
    (6, 'ReportAdvertClick', 'AdvertID:i', '', lambda ctx, p: 0),
)

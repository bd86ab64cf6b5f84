"""Screen 9: Search: criteria, the selection tree, results and saving as a favourite."""

from screens import favourites, football, table
from screens.favourites import CRITERIA, ODDS
from splice import pack_table
from screens.overview import LOGOS, PAGE_REPLY

SCREEN_ID = 9
SETTINGS = 'Backing:b SortIndex:i RecordsPerPage:i ' + ODDS + ' StartDate:t EndDate:t'
RESULTS = football.search_rows(64, offset=300)
# Competitions by country, three levels deep.
TREE = pack_table([['All competitions', '0', 'ALL'], ['England', '1', 'C1']] +
                  [[name, '2', 'L%d' % k] for k, name in enumerate(football.LEAGUES, 1)] +
                  [['Scotland', '1', 'C2'], ['Premiership', '2', 'L9'], ['Cups', '0', 'CUPS'],
                   ['FA Cup', '1', 'K1']], 3)


def get_page(ctx, params):
    return table.page(ctx, SCREEN_ID, params, RESULTS, football.SEARCH_COLUMNS)


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, CRITERIA)
    values['SelectionTree'] = TREE
    return values


def save_as_favourite(ctx, params):
    if not params['FavouriteName'].strip():
        return table.RESULT_NO_SUCH_RECORD
    table.screen_state(ctx, SCREEN_ID).setdefault('favourites', []).append(params['FavouriteName'])
    favourites.add_favourite(ctx, params['FavouriteName'], params)
    return 0


METHODS = table.methods(
    SCREEN_ID,
    (1, 'GetPage', 'Backing:b RecordsPerPage:i ' + ODDS + ' Count:i FirstRecord:i SortIndex:i TotalRecords:i '
     'PageAction:i StartDate:t EndDate:t Selection:p State:x', PAGE_REPLY, get_page),
    (2, 'Close', SETTINGS, '', close, {'closing': True}),
    (3, 'Open', '', 'Backing:b RecordsPerPage:i SortIndex:i ' + ODDS + ' StartDate:t EndDate:t SelectionTree:p',
     open_),
    (4, 'SaveAsFavourite', SETTINGS + ' FavouriteName:t Selection:p', '', save_as_favourite),
    (5, 'ToggleShortlist', 'Backing:b RecordID:i Outcome:i', '', lambda ctx, p: 0),
    (6, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
)

"""Screen 9: Search: criteria, the selection tree, results and saving as a favourite."""

from screens import football, table
from screens.favourites import CRITERIA, ODDS
from screens.history import TREE
from screens.overview import LOGOS, PAGE_REPLY

SCREEN_ID = 9
SETTINGS = 'Backing:b SortIndex:i RecordsPerPage:i ' + ODDS + ' StartDate:t EndDate:t'
RESULTS = football.event_rows(64, offset=300)


def get_page(ctx, params):
    return table.page(ctx, SCREEN_ID, params, RESULTS, football.EVENT_COLUMNS)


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

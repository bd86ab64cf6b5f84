"""Screen 9: Search: criteria, the selection tree, coming events, shortlisting an outcome and
saving the search as a favourite."""

import datetime

from screens import favourites, football, results, table
from screens.history import selection_keys
from screens.overview import LOGOS, PAGE_REPLY
from splice import pack_table

SCREEN_ID = 9
ODDS = favourites.ODDS
SETTINGS = 'Backing:b SortIndex:i RecordsPerPage:i ' + ODDS + ' StartDate:t EndDate:t'
TREE = pack_table(football.COMPETITION_TREE, 3)
SEARCH_DAYS = 42        # the end date until the member changes it: six weeks ahead


def defaults():
    day = football.today()
    return dict(results.WIDE_ODDS, Backing=1, SortIndex=0, RecordsPerPage=10, StartDate=football.date_text(day),
                EndDate=football.date_text(day + datetime.timedelta(days=SEARCH_DAYS)))


def get_page(ctx, params):
    return results.result_page(ctx, SCREEN_ID, params, selection_keys(params['Selection']))


def close(ctx, params):
    return table.save_settings(ctx, SCREEN_ID, params)


def open_(ctx, params):
    values = table.saved_settings(ctx, SCREEN_ID, defaults())
    values['SelectionTree'] = TREE
    return values


def save_as_favourite(ctx, params):
    if not params['FavouriteName'].strip():
        return table.RESULT_NO_SUCH_RECORD
    favourites.add_favourite(ctx, params['FavouriteName'], params, selection_keys(params['Selection']))
    return 0


METHODS = table.methods(
    SCREEN_ID,
    (1, 'GetPage', 'Backing:b RecordsPerPage:i ' + ODDS + ' Count:i FirstRecord:i SortIndex:i TotalRecords:i '
     'PageAction:i StartDate:t EndDate:t Selection:p State:x', PAGE_REPLY, get_page),
    (2, 'Close', SETTINGS, '', close, {'closing': True}),
    (3, 'Open', '', 'Backing:b RecordsPerPage:i SortIndex:i ' + ODDS + ' StartDate:t EndDate:t SelectionTree:p',
     open_),
    (4, 'SaveAsFavourite', SETTINGS + ' FavouriteName:t Selection:p', '', save_as_favourite),
    (5, 'ToggleShortlist', 'Backing:b RecordID:i Outcome:i', '', results.toggle_shortlist),
    (6, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
)

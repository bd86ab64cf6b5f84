"""Screen 8: Favourites: saved searches, their results and shortlist toggles."""

from screens import football, table
from screens.overview import LOGOS, PAGE_REPLY
from splice import pack_table

SCREEN_ID = 8
ODDS = 'OddsLow1:d OddsLow2:d OddsLowX:d OddsHigh1:d OddsHigh2:d OddsHighX:d'
CRITERIA = {'Backing': 1, 'SortIndex': 0, 'RecordsPerPage': 10, 'OddsLow1': 1.5, 'OddsLow2': 1.5,
            'OddsLowX': 2.5, 'OddsHigh1': 4.0, 'OddsHigh2': 5.0, 'OddsHighX': 4.5,
            'StartDate': '01-08-2026', 'EndDate': '30-09-2026'}
NAMES = [(401, 'Home favourites'), (402, 'Long shots'), (403, 'Draw hunters')]


def _favourites(ctx):
    st = table.screen_state(ctx, SCREEN_ID)
    return st.setdefault('favourites', {i: dict(CRITERIA, Name=n) for i, n in NAMES})


def add_favourite(ctx, name, criteria):
    """A search saved on the Search screen joins the list under the next free id."""
    favs = _favourites(ctx)
    new_id = max(favs, default=400) + 1
    favs[new_id] = dict({k: criteria[k] for k in CRITERIA}, Name=name)
    return new_id


def _listing(favs):
    return pack_table([[str(i), f['Name']] for i, f in sorted(favs.items())], 2)


def delete_favourite(ctx, params):
    favs = _favourites(ctx)
    if params['TargetFavouriteID'] not in favs:
        return table.RESULT_NO_SUCH_RECORD
    del favs[params['TargetFavouriteID']]
    current = params['FavouriteID'] if params['FavouriteID'] in favs else (min(favs) if favs else 0)
    return {'FavouriteID': current, 'FavouriteCount': len(favs), 'Favourites': _listing(favs)}


def load_favourite(ctx, params):
    fav = _favourites(ctx).get(params['FavouriteID'])
    if fav is None:
        return table.RESULT_NO_SUCH_RECORD
    values = {k: fav[k] for k in CRITERIA}
    values['State'] = table.take_state(ctx, SCREEN_ID, params)
    return values


def update_favourite(ctx, params):
    fav = _favourites(ctx).get(params['TargetFavouriteID'])
    if fav is None:
        return table.RESULT_NO_SUCH_RECORD
    fav.update({k: params[k] for k in CRITERIA})
    return 0


def get_page(ctx, params):
    seed = params['FavouriteID'] % 7
    return table.page(ctx, SCREEN_ID, params, football.search_rows(35, offset=200 + seed),
                      football.SEARCH_COLUMNS)


def open_(ctx, params):
    favs = _favourites(ctx)
    values = dict(CRITERIA)
    values.update({'FavouriteCount': len(favs), 'Favourites': _listing(favs)})
    return values


METHODS = table.methods(
    SCREEN_ID,
    (1, 'DeleteFavourite', 'TargetFavouriteID:i FavouriteID:i', 'FavouriteID:i FavouriteCount:i Favourites:p',
     delete_favourite),
    (2, 'LoadFavourite', 'FavouriteID:i State:x',
     'Backing:b SortIndex:i RecordsPerPage:i ' + ODDS + ' StartDate:t EndDate:t State:x', load_favourite),
    (3, 'UpdateFavourite', 'Backing:b TargetFavouriteID:i SortIndex:i RecordsPerPage:i ' + ODDS +
     ' StartDate:t EndDate:t', '', update_favourite),
    (4, 'GetPage', 'Backing:b FavouriteID:i RecordsPerPage:i ' + ODDS + ' Count:i FirstRecord:i SortIndex:i '
     'TotalRecords:i PageAction:i StartDate:t EndDate:t State:x', PAGE_REPLY, get_page),
    (5, 'Close', '', '', lambda ctx, p: 0, {'closing': True}),
    (6, 'Open', '', 'Backing:b RecordsPerPage:i SortIndex:i FavouriteCount:i ' + ODDS +
     ' StartDate:t EndDate:t Favourites:p', open_),
    (7, 'ToggleShortlist', 'Backing:b RecordID:i Outcome:i', '', lambda ctx, p: 0),
    (8, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
)

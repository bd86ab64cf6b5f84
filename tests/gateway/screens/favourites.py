"""Screen 8: Favourites: the member's saved searches, their results and shortlist toggles."""

import datetime

from screens import book, football, results, table
from screens.overview import LOGOS, PAGE_REPLY
from splice import pack_table

SCREEN_ID = 8
ODDS = 'OddsLow1:d OddsLow2:d OddsLowX:d OddsHigh1:d OddsHigh2:d OddsHighX:d'
CRITERIA = ('Backing', 'SortIndex', 'RecordsPerPage', 'OddsLow1', 'OddsLow2', 'OddsLowX', 'OddsHigh1',
            'OddsHigh2', 'OddsHighX', 'StartDate', 'EndDate')
FIRST_ID = 401


def _sample():
    """The member's three saved searches; each was saved a while ago, so the stored start
    dates lie in the past."""
    day = football.today()

    def days(n):
        return football.date_text(day + datetime.timedelta(days=n))
    wide = dict(results.WIDE_ODDS, Backing=1, RecordsPerPage=10)
    return {
        401: dict(wide, Name='Home favourites', SortIndex=9, OddsHigh1=2.5, StartDate=days(-30), EndDate=days(30),
                  Selection=set()),
        402: dict(wide, Name='Long shots', SortIndex=12, OddsLow2=3.5, StartDate=days(-7), EndDate=days(40),
                  Selection=set()),
        403: dict(wide, Name='Draw hunters', SortIndex=13, OddsLowX=3.0, OddsHighX=3.8, StartDate=days(-14),
                  EndDate=days(21), Selection={'C1', 'L1', 'L2', 'L3'}),
    }


def _favourites(ctx):
    member = book.of(ctx)
    if member.favourites is None:
        member.favourites = _sample()
    return member.favourites


def add_favourite(ctx, name, criteria, selection):
    """A search saved on the Search screen joins the list under the next free id."""
    favs = _favourites(ctx)
    new_id = max(favs, default=FIRST_ID - 1) + 1
    favs[new_id] = dict({k: criteria[k] for k in CRITERIA}, Name=name, Selection=set(selection))
    return new_id


def _listing(favs):
    return pack_table([[str(i), f['Name']] for i, f in sorted(favs.items())], 2)


def _criteria(fav):
    return {k: fav[k] for k in CRITERIA}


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
    table.member_state(ctx, SCREEN_ID)['loaded'] = params['FavouriteID']
    values = _criteria(fav)
    values['State'] = table.take_state(ctx, SCREEN_ID, params)
    return values


def update_favourite(ctx, params):
    fav = _favourites(ctx).get(params['TargetFavouriteID'])
    if fav is None:
        return table.RESULT_NO_SUCH_RECORD
    fav.update({k: params[k] for k in CRITERIA})
    return 0


def get_page(ctx, params):
    """The criteria sent, over the competitions the favourite was saved with."""
    fav = _favourites(ctx).get(params['FavouriteID'])
    return results.result_page(ctx, SCREEN_ID, params, fav['Selection'] if fav else set())


def open_(ctx, params):
    """The list, and the criteria of the favourite the member chose last (the first one at
    first)."""
    favs = _favourites(ctx)
    shown = favs.get(table.member_state(ctx, SCREEN_ID).get('loaded')) or (favs[min(favs)] if favs else None)
    day = football.date_text(football.today())
    values = _criteria(shown) if shown else dict(results.WIDE_ODDS, Backing=1, SortIndex=0, RecordsPerPage=10,
                                                 StartDate=day, EndDate=day)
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
    (7, 'ToggleShortlist', 'Backing:b RecordID:i Outcome:i', '', results.toggle_shortlist),
    (8, 'GetTeamLogos', 'LogoTeamID:i', LOGOS, lambda ctx, p: football.team_logos(p)),
)

"""Screen 7: the member's account: read, create and update."""

import sample
from screens import book, table

SCREEN_ID = 7
RESULT_PASSWORDS_DIFFER = 44
RESULT_NAME_TAKEN = 45
MESSAGES = {RESULT_PASSWORDS_DIFFER: 'The passwords do not match.',
            RESULT_NAME_TAKEN: 'That member name is already taken.'}
ACCOUNT = ('Gender:b UserName:t Password:t ConfirmPassword:t BirthDate:t FirstName:t LastName:t Country:t '
           'Email:t Telephone:t Address:t')


def open_(ctx, params):
    member = sample.MEMBERS.get(ctx.session.member or '', None)
    account = book.of(ctx).account or {}
    name = ctx.session.member or ''
    values = {'Gender': 1, 'UserName': name, 'BirthDate': '14-03-1988',
              'FirstName': member['first_name'] if member else '', 'LastName': member['last_name'] if member else '',
              'Country': 'GB', 'Email': '%s@example.org' % name if name else '', 'Telephone': '+44 113 496 0000',
              'Address': '1 Example Street, Leeds', 'Password': member['password'] if member else ''}
    values.update({k: v for k, v in account.items() if k in values})
    values['MemberID'] = 'ZVK%06d' % (member['member_id'] if member else 0)
    values['ExtraText'] = ''
    values['State'] = table.take_state(ctx, SCREEN_ID, params)
    return values


def _store(ctx, params, new):
    if params['Password'] != params['ConfirmPassword']:
        return RESULT_PASSWORDS_DIFFER
    if new and sample.find_member(params['UserName']) is not None:
        return RESULT_NAME_TAKEN
    book.of(ctx).account = dict(params)
    return {'State': table.take_state(ctx, SCREEN_ID, params)}


METHODS = table.methods(
    SCREEN_ID,
    (1, 'Close', '', '', lambda ctx, p: 0, {'closing': True, 'member': False}),
    (2, 'Open', '', ACCOUNT.replace(' Password:t ConfirmPassword:t', '') + ' MemberID:t Password:t ExtraText:t State:x',
     open_, {'member': False}),
    (3, 'CreateAccount', ACCOUNT + ' PublicIP:t CPUSpeed:t IPInfo:p State:x', 'State:x',
     lambda ctx, p: _store(ctx, p, True), {'member': False}),
    (4, 'UpdateDetails', ACCOUNT + ' State:x', 'State:x', lambda ctx, p: _store(ctx, p, False)),
)

"""Deterministic sample data shared by the screens."""

# Member name -> password and the account behind it. Names compare without regard to case.
MEMBERS = {
    'alice': {'password': 'wonder1', 'member_id': 1001, 'first_name': 'Alice', 'last_name': 'Marlow'},
    'bruno': {'password': 'goal2026', 'member_id': 1002, 'first_name': 'Bruno', 'last_name': 'Okafor'},
    'demo': {'password': 'demo', 'member_id': 1003, 'first_name': 'Demo', 'last_name': 'Member'},
}

TERMS_TEXT = (
    'Kestrano terms of membership\r\n\r\n'
    '1. The tips and figures are research, not advice. You decide on every bet yourself.\r\n'
    '2. You must be of legal age for betting where you live.\r\n'
    '3. One account per member; your password is yours alone.\r\n'
    '4. We may end a session that breaks these terms.\r\n')
TERMS_WIDTH = 520
TERMS_HEIGHT = 400

# What the outside pages tell about this machine.
PUBLIC_IP = '203.0.113.7'
IP_INFO = {
    'ip address': '203.0.113.7',
    'country': 'GB',
    'state': 'England',
    'city': 'Leeds',
    'latitude': '53.7997',
    'longitude': '-1.5492',
    'isp': 'Example Broadband',
    'organization': 'Example Networks Ltd',
}
IP_INFO_LABELS = ('ip address', 'country', 'state', 'city', 'latitude', 'longitude', 'isp',
                  'organization')


def find_member(name):
    return MEMBERS.get(name.strip().lower())

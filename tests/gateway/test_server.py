import http.client
import json
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from hand_client import DEFAULTS, HandClient, Settings  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOAP_ENV = 'http://schemas.xmlsoap.org/soap/envelope/'
UPDATE_KEY = '9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60'
UPDATE_PUBLIC = 'd75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a'

ENVELOPE = (
    '<?xml version="1.0"?>\n'
    '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
    'xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
    'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">'
    '<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">'
    '<NS1:Send xmlns:NS1="urn:uqzGateway-IServerGate"><Text xsi:type="xsd:string">%s</Text>'
    '</NS1:Send></SOAP-ENV:Body></SOAP-ENV:Envelope>')


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        defaults = os.path.join(cls.folder.name, 'defaults.json')
        with open(defaults, 'w') as f:
            json.dump(dict(DEFAULTS, ServiceURL='http://unused', OuterKey='wrong!'), f)
        env = dict(os.environ, KESTRANO_OUTERKEY=DEFAULTS['OuterKey'])  # the environment wins
        cls.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, 'server.py'), '--port', '0', '--defaults', defaults,
             '--update-key', UPDATE_KEY], stdout=subprocess.PIPE, env=env, text=True)
        line = cls.proc.stdout.readline()
        assert line.startswith('PORT '), line
        cls.port = int(line.split()[1])

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(30)
        cls.proc.stdout.close()
        cls.folder.cleanup()

    def setUp(self):
        self.control('POST', 'reset')

    def http(self, method, path, body=b'', headers=None):
        conn = http.client.HTTPConnection('127.0.0.1', self.port, timeout=30)
        try:
            conn.request(method, path, body, headers or {})
            response = conn.getresponse()
            return response.status, response.read(), response.getheader('Content-Type')
        finally:
            conn.close()

    def control(self, method, name, data=None):
        status, body, _ = self.http(method, '/control/' + name,
                                    json.dumps(data).encode() if data is not None else b'')
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def soap(self, envelope, action='"urn:uqzGateway-IServerGate#Send"',
             content_type='text/xml; charset=utf-8'):
        headers = {'Content-Type': content_type}
        if action is not None:
            headers['SOAPAction'] = action
        return self.http('POST', '/gate/qzgate.dll/gate', envelope.encode('utf-8'), headers)

    def send(self, text):
        status, body, _ = self.soap(ENVELOPE % text)
        self.assertEqual(status, 200, body)
        root = ET.fromstring(body)
        response = root.find('{%s}Body/{urn:uqzGateway-IServerGate}SendResponse' % SOAP_ENV)
        value = response.find('return')       # an unqualified accessor, as RPC style has it
        return value.text or ''

    def test_session_over_soap(self):
        client = HandClient(self.send, Settings())
        client.hello()
        reply = client.login()
        self.assertEqual(reply.login['gate_url'], 'http://127.0.0.1:%d/gate/qzgate.dll/gate' % self.port)
        self.assertEqual(client.request(1, 7).result, 0)
        self.control('POST', 'next', [{'status': 9}, {'delay_ms': 50, 'kind': 'B', 'flags': 3}])
        self.assertEqual(client.request(2, 3).status, 9)
        self.assertEqual(client.request(2, 3).flags, 3)
        requests = self.control('GET', 'requests')['requests']
        self.assertEqual([r['type'] for r in requests], ['hello', 'login', 'request', 'request', 'request'])
        self.assertEqual(requests[-1]['timing']['prev_screen'], 2)
        self.assertEqual(self.control('GET', 'logins')['logins'][0]['computer'], 'DESK01')
        self.assertEqual(len(self.control('GET', 'sessions')['sessions']), 1)

    def test_malformed_calls_get_faults_and_the_server_goes_on(self):
        cases = [
            ('not xml', lambda: self.soap('<SOAP-ENV:Envelope'), 500),
            ('wrong namespace', lambda: self.soap((ENVELOPE % 'x').replace('urn:uqzGateway-IServerGate', 'urn:other')), 500),
            ('wrong action', lambda: self.soap(ENVELOPE % 'x', action='"urn:x#Send"'), 500),
            ('no action', lambda: self.soap(ENVELOPE % 'x', action=None), 500),
            ('not text/xml', lambda: self.soap(ENVELOPE % 'x', content_type='application/json'), 415),
            ('GET', lambda: self.http('GET', '/gate/qzgate.dll/gate'), 405),
        ]
        for name, call, status in cases:
            with self.subTest(name):
                got, body, _ = call()
                self.assertEqual(got, status)
                if status == 500:
                    fault = ET.fromstring(body).find('{%s}Body/{%s}Fault' % (SOAP_ENV, SOAP_ENV))
                    self.assertIsNotNone(fault)
        # Text that is no request at all gets a status, not a fault.
        self.assertEqual(self.send('garbage'), 'C0020')
        self.assertEqual(self.send(''), 'C0020')
        self.assertEqual(self.control('GET', 'ping'), {'ok': True})

    def test_expect_continue_is_answered(self):
        import socket
        body = json.dumps({'spare_text': 'big'}).encode()
        with socket.create_connection(('127.0.0.1', self.port), timeout=30) as sock:
            sock.sendall(b'POST /control/settings HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n'
                         b'Content-Length: %d\r\n\r\n' % len(body))
            self.assertTrue(sock.recv(25).startswith(b'HTTP/1.1 100 Continue'))
            sock.sendall(body)
            answer = b''
            while chunk := sock.recv(4096):
                answer += chunk
        self.assertIn(b' 200 ', answer.split(b'\r\n')[0] + b' ')
        self.assertIn(b'"spare_text": "big"', answer)

    def test_control_errors(self):
        for method, name, data, status in [('POST', 'next', {'bogus': 1}, 400),
                                           ('POST', 'settings', {'nope': 1}, 400),
                                           ('GET', 'nothing', None, 404),
                                           ('POST', 'update', {'key_hex': 'abcd'}, 400)]:
            with self.subTest(name=name):
                got, body, _ = self.http(method, '/control/' + name,
                                         json.dumps(data).encode() if data else b'')
                self.assertEqual(got, status)
                self.assertIn('error', json.loads(body))

    def test_settings_round_trip(self):
        settings = self.control('POST', 'settings', {'server_flags': 5, 'block_list': [['GB', 1]]})
        self.assertEqual((settings['server_flags'], settings['block_list']), (5, [['GB', 1]]))
        self.assertEqual(self.control('GET', 'settings')['server_flags'], 5)

    def test_outside_pages(self):
        status, body, _ = self.http('GET', '/outside/myip/')
        self.assertEqual(status, 200)
        heading = body.decode().split('<h1>')[1].split('</h1>')[0]
        self.assertEqual(heading[11:].strip(), '203.0.113.7')
        self.control('POST', 'outside', {'public_ip': '198.51.100.1', 'ip_info': {'country': 'IE'}})
        page = self.http('GET', '/outside/ipinfo/')[1].decode().lower()
        labels = ['ip address:', 'country:', 'state:', 'city:', 'latitude:', 'longitude:', 'isp:',
                  'organization:']
        positions = []
        start = page.index('ip address:') + 1    # the value follows the second occurrence
        for label in labels:
            start = page.index(label, start)
            positions.append(start)
        self.assertEqual(positions, sorted(positions))
        self.assertIn('<td>ie</td>', page)
        self.assertIn('198.51.100.1', self.http('GET', '/outside/myip/')[1].decode())

    def test_update_file_and_signature(self):
        self.assertEqual(self.control('GET', 'update')['public_key_hex'], UPDATE_PUBLIC)
        status, data, _ = self.http('GET', '/gate/update/download.upd')
        self.assertEqual(status, 200)
        status, sig, _ = self.http('GET', '/gate/update/download.upd.sig')
        self.assertEqual((status, len(sig)), (200, 64))
        self.assertTrue(_verify(UPDATE_PUBLIC, data, sig))
        self.assertFalse(_verify(UPDATE_PUBLIC, data + b'x', sig))
        other = self.control('POST', 'update', {'file_text': 'new build', 'key_hex': '11' * 32})
        self.assertNotEqual(other['public_key_hex'], UPDATE_PUBLIC)
        self.assertEqual(self.http('GET', '/gate/update/download.upd')[1], b'new build')


def _verify(public_hex, data, signature):
    # RFC 8410 SubjectPublicKeyInfo around the raw key.
    with tempfile.TemporaryDirectory() as folder:
        paths = {n: os.path.join(folder, n) for n in ('pub', 'data', 'sig')}
        for name, content in (('pub', bytes.fromhex('302a300506032b6570032100' + public_hex)),
                              ('data', data), ('sig', signature)):
            with open(paths[name], 'wb') as f:
                f.write(content)
        done = subprocess.run(['openssl', 'pkeyutl', '-verify', '-pubin', '-keyform', 'DER', '-inkey',
                               paths['pub'], '-rawin', '-in', paths['data'], '-sigfile', paths['sig']],
                              capture_output=True)
        return done.returncode == 0


if __name__ == '__main__':
    unittest.main()

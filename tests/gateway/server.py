#!/usr/bin/python3
"""The test gateway: a SOAP 1.1 peer of the client on 127.0.0.1, with its control endpoint,
the two outside pages and the update file on the same port. Prints "PORT n" first."""

import argparse
import datetime
import gc
import json
import os
import socketserver
import sys
import threading
from wsgiref.simple_server import WSGIRequestHandler, WSGIServer, make_server

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import logging  # noqa: E402

from spyne import Application, ServiceBase, Unicode, rpc  # noqa: E402
from spyne.protocol.soap import Soap11  # noqa: E402
from spyne.server.wsgi import WsgiApplication  # noqa: E402

import config  # noqa: E402
import outside  # noqa: E402
from control import Control, Pages  # noqa: E402
from gateway import Gateway  # noqa: E402
from screens import football  # noqa: E402

NAMESPACE = 'urn:uqzGateway-IServerGate'
SOAP_ACTION = NAMESPACE + '#Send'
GATE_PATH = '/gate/qzgate.dll/gate'


def soap_application(gateway):
    class IServerGate(ServiceBase):
        # RPC style: the part accessors (Text in, return out) are unqualified.
        @rpc(Unicode, _returns=Unicode.customize(sub_ns=''), _out_variable_name='return')
        def Send(ctx, Text):
            env = ctx.transport.req_env
            return gateway.handle(Text or '', env.get('HTTP_HOST') or '127.0.0.1')

    app = Application([IServerGate], tns=NAMESPACE, name='IServerGate',
                      in_protocol=Soap11(validator=None), out_protocol=Soap11())
    return WsgiApplication(app)


def _fault(code, text):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
            '<soap:Fault><faultcode>soap:%s</faultcode><faultstring>%s</faultstring></soap:Fault>'
            '</soap:Body></soap:Envelope>' % (code, text)).encode('utf-8')


class Site:
    def __init__(self, gateway, update):
        self.soap = soap_application(gateway)
        self.pages = Pages()
        self.update = update
        self.control = Control(gateway, self.pages, update)

    def __call__(self, env, start_response):
        path = env.get('PATH_INFO', '')
        method = env.get('REQUEST_METHOD', 'GET')
        if path == GATE_PATH:
            return self._gate(env, start_response, method)
        if path.startswith('/control/'):
            body = _read_body(env)
            status, result = self.control.handle(method, path, body)
            return _send(start_response, status, json.dumps(result).encode('utf-8'),
                         'application/json')
        if method != 'GET':
            return _send(start_response, 405, b'method not allowed', 'text/plain')
        if path == '/outside/myip/':
            return _send(start_response, 200, self.pages.myip().encode('utf-8'), 'text/html')
        if path == '/outside/ipinfo/':
            return _send(start_response, 200, self.pages.ipinfo().encode('utf-8'), 'text/html')
        if path in ('/gate/update/download.upd', '/gate/update/download.upd.sig'):
            if self.update.data is None:
                return _send(start_response, 404, b'no update', 'text/plain')
            data = self.update.data if path.endswith('.upd') else self.update.signature
            return _send(start_response, 200, data, 'application/octet-stream')
        if path in ('/news/', '/news/prizes.htm') or (path.startswith('/help/') and path.endswith('.htm')):
            title = {'/news/': 'News', '/news/prizes.htm': 'Prizes'}.get(path) or 'Help: ' + path[6:-4]
            page = '<html><body><h1>%s</h1><p>Kestrano test gateway.</p></body></html>' % title
            return _send(start_response, 200, page.encode('utf-8'), 'text/html')
        return _send(start_response, 404, b'not found', 'text/plain')

    def _gate(self, env, start_response, method):
        if method == 'GET' and env.get('QUERY_STRING', '').lower() == 'wsdl':
            return self.soap(env, start_response)
        if method != 'POST':
            return _send(start_response, 405, b'POST a SOAP 1.1 envelope', 'text/plain')
        content_type = env.get('CONTENT_TYPE', '').split(';')[0].strip().lower()
        if content_type != 'text/xml':
            return _send(start_response, 415, _fault('Client', 'SOAP 1.1 travels as text/xml'),
                         'text/xml; charset=utf-8')
        action = env.get('HTTP_SOAPACTION')
        if action is None or action.strip().strip('"') != SOAP_ACTION:
            return _send(start_response, 500, _fault('Client', 'unknown SOAPAction'),
                         'text/xml; charset=utf-8')
        return self.soap(env, start_response)


def _read_body(env):
    try:
        length = int(env.get('CONTENT_LENGTH') or 0)
    except ValueError:
        length = 0
    return env['wsgi.input'].read(length) if length > 0 else b''


_REASONS = {200: 'OK', 400: 'Bad Request', 404: 'Not Found', 405: 'Method Not Allowed',
            415: 'Unsupported Media Type', 500: 'Internal Server Error'}


def _send(start_response, status, data, content_type):
    start_response('%d %s' % (status, _REASONS.get(status, 'Status')),
                   [('Content-Type', content_type), ('Content-Length', str(len(data)))])
    return [data]


class _ThreadingServer(socketserver.ThreadingMixIn, WSGIServer):
    daemon_threads = True
    allow_reuse_address = True


class _QuietHandler(WSGIRequestHandler):
    verbose = False

    def parse_request(self):
        # The server speaks HTTP/1.0, which skips the interim answer; a client that asked for
        # it would otherwise stall before sending a large body.
        if not super().parse_request():
            return False
        if (self.headers.get('Expect', '').lower() == '100-continue'
                and self.request_version >= 'HTTP/1.1'):
            self.wfile.write(b'HTTP/1.1 100 Continue\r\n\r\n')
            self.wfile.flush()
        return True

    def log_message(self, format, *args):
        if self.verbose:
            super().log_message(format, *args)


def build(shared, seed=None, update_key=None, update_file=None):
    gateway = Gateway(shared, seed=seed)
    update = outside.UpdateFile()
    if update_key:
        data = outside.DEFAULT_UPDATE
        if update_file:
            with open(update_file, 'rb') as f:
                data = f.read()
        update.set(data, update_key)
    return gateway, Site(gateway, update)


def serve(site, port=0):
    """A started server on 127.0.0.1 and its thread; server.server_port is the bound port."""
    server = make_server('127.0.0.1', port, site, server_class=_ThreadingServer,
                         handler_class=_QuietHandler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return server, thread


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--port', type=int, default=0, help='port on 127.0.0.1; 0 picks one')
    parser.add_argument('--defaults', help='the build\'s kestrano-defaults.json')
    parser.add_argument('--seed', type=int, help='make keys and GUIDs repeatable')
    parser.add_argument('--update-key', help='Ed25519 private key (64 hex digits) to sign the update')
    parser.add_argument('--update-file', help='the update file to serve (default: a sample)')
    parser.add_argument('--verbose', action='store_true', help='log every HTTP request')
    parser.add_argument('--now', type=datetime.datetime.fromisoformat,
                        help='fix the clock at this moment (YYYY-MM-DDTHH:MM:SS): the sample '
                             'events, dates and stamps then come out the same on any day')
    args = parser.parse_args(argv)
    if args.now:
        football.fix_now(args.now.replace(microsecond=0, tzinfo=None))
    logging.basicConfig(level=logging.INFO if args.verbose else logging.ERROR)
    if not args.verbose:
        # spyne logs every malformed envelope it faults; the fault itself tells the caller.
        logging.getLogger('spyne').setLevel(logging.CRITICAL)
    _QuietHandler.verbose = args.verbose
    shared = config.load(args.defaults)
    _, site = build(shared, args.seed, args.update_key, args.update_file)
    # spyne runs a full collection on the first call after each idle second: over everything
    # the service built at start that costs 40 to 60 ms, which a client opening its session
    # would wait for. What is built now lives as long as the server; later collections pass it by.
    gc.freeze()
    server, thread = serve(site, args.port)
    print('PORT %d' % server.server_port, flush=True)
    try:
        thread.join()
    except KeyboardInterrupt:
        pass
    server.shutdown()


if __name__ == '__main__':
    main()

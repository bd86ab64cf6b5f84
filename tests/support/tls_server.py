"""An https server on 127.0.0.1 for transport tests: serves with the certificate and key given,
prints PORT <n> first, then HANDSHAKE FAILED or REQUEST <first line> for each connection."""
import socket
import ssl
import sys

cert, key = sys.argv[1], sys.argv[2]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(8)
print('PORT', listener.getsockname()[1], flush=True)
while True:
    conn, _ = listener.accept()
    try:
        tls = context.wrap_socket(conn, server_side=True)
    except (ssl.SSLError, OSError):
        print('HANDSHAKE FAILED', flush=True)
        conn.close()
        continue
    try:
        data = tls.recv(65536)
        print('REQUEST', data.split(b'\r\n', 1)[0].decode('latin-1'), flush=True)
        tls.sendall(b'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n')
    except (ssl.SSLError, OSError):
        pass
    tls.close()

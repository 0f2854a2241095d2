"""A fake shared drive on loopback for the rotation tests: the token endpoint of a
service account (it checks the RS256 signature of the assertion with the account's
public key, through the openssl command) and the file listing, metadata, download
and spreadsheet export the service uses.

    python3 fake_drive.py --key-file KEY.json --port-file PORT [--around-today]

Writes a new service-account key file (token_uri pointing here), then the port.
With --around-today the rotation spreadsheets cover the weeks around today
instead of the fixed sample, for scenarios whose service date follows the clock.
"""
import sys
sys.dont_write_bytecode = True  # the test data folder stays as checked in
import argparse
import base64
import datetime
import json
import os
import subprocess
import sys
import tempfile
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import rotation_book  # noqa: E402
from xlsx_writer import write_xlsx  # noqa: E402

EMAIL = 'rotation-sync@pelorin-test.iam.example'
TOKEN = 'fake-drive-access-token'
FOLDER = 'application/vnd.google-apps.folder'
NATIVE_SHEET = 'application/vnd.google-apps.spreadsheet'
XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'


def unb64(text):
    return base64.urlsafe_b64decode(text + '=' * (-len(text) % 4))


class Drive:
    def __init__(self, around_today):
        work = tempfile.mkdtemp(prefix='fake-drive-')
        good, bad = os.path.join(work, 'good.xlsx'), os.path.join(work, 'bad.xlsx')
        if around_today:
            write_xlsx(good, rotation_book.around(datetime.date.today()))
        else:
            good = os.path.join(HERE, 'rotation-sample.xlsx')
        bad_source = os.path.join(HERE, 'rotation-bad.xlsx')
        with open(good, 'rb') as f:
            self.good = f.read()
        with open(bad_source, 'rb') as f:
            self.bad = f.read()
        self.work = work
        t = '2026-11-29T08:30:00.000Z'
        self.items = {
            'fld_office': dict(name='Church office', mimeType=FOLDER, parent='', modifiedTime=t),
            'sheet_native': dict(name='Service rotation', mimeType=NATIVE_SHEET, parent='', modifiedTime=t),
            'file_notes': dict(name='Notes.txt', mimeType='text/plain', parent='', modifiedTime=t),
            'fld_archive': dict(name='Archive', mimeType=FOLDER, parent='fld_office', modifiedTime=t),
            'xlsx_rotation': dict(name='Rotation 2026.xlsx', mimeType=XLSX, parent='fld_office', modifiedTime=t),
            'xlsx_broken': dict(name='Rotation broken.xlsx', mimeType=XLSX, parent='fld_office', modifiedTime=t),
            'pptx_welcome': dict(name='Welcome.pptx', mimeType='application/vnd.openxmlformats-officedocument.presentationml.presentation',
                                 parent='fld_office', modifiedTime=t),
        }
        self.token_requests = 0

    def content(self, file_id):
        if self.items[file_id]['mimeType'] not in (XLSX, NATIVE_SHEET):
            return b'not a spreadsheet'
        return self.bad if file_id == 'xlsx_broken' else self.good

    def make_key(self, key_file, port):
        private = os.path.join(self.work, 'key.pem')
        self.public = os.path.join(self.work, 'pub.pem')
        subprocess.run(['openssl', 'genpkey', '-algorithm', 'RSA', '-pkeyopt', 'rsa_keygen_bits:2048',
                        '-out', private], check=True, capture_output=True)
        subprocess.run(['openssl', 'pkey', '-in', private, '-pubout', '-out', self.public],
                       check=True, capture_output=True)
        with open(private) as f:
            pem = f.read()
        self.token_uri = f'http://127.0.0.1:{port}/token'
        with open(key_file, 'w') as f:
            json.dump({'type': 'service_account', 'client_email': EMAIL, 'private_key': pem,
                       'token_uri': self.token_uri}, f)

    def assertion_ok(self, jwt):
        try:
            head, claims, sig = jwt.split('.')
            header = json.loads(unb64(head))
            body = json.loads(unb64(claims))
        except ValueError:
            return False
        if header.get('alg') != 'RS256' or body.get('iss') != EMAIL or body.get('aud') != self.token_uri:
            return False
        if 'drive' not in body.get('scope', ''):
            return False
        with tempfile.NamedTemporaryFile(dir=self.work) as s, tempfile.NamedTemporaryFile(dir=self.work) as d:
            s.write(unb64(sig))
            s.flush()
            d.write(f'{head}.{claims}'.encode())
            d.flush()
            r = subprocess.run(['openssl', 'dgst', '-sha256', '-verify', self.public, '-signature', s.name, d.name],
                               capture_output=True)
            return r.returncode == 0


def handler(drive):
    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def reply(self, status, body, kind='application/json'):
            data = body if isinstance(body, bytes) else json.dumps(body).encode()
            self.send_response(status)
            self.send_header('Content-Type', kind)
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            length = int(self.headers.get('Content-Length', '0'))
            form = urllib.parse.parse_qs(self.rfile.read(length).decode())
            if self.path != '/token':
                return self.reply(404, {'error': 'not_found'})
            drive.token_requests += 1
            if (form.get('grant_type') != ['urn:ietf:params:oauth:grant-type:jwt-bearer']
                    or not drive.assertion_ok(form.get('assertion', [''])[0])):
                return self.reply(400, {'error': 'invalid_grant'})
            self.reply(200, {'access_token': TOKEN, 'expires_in': 3600, 'token_type': 'Bearer'})

        def do_GET(self):
            url = urllib.parse.urlparse(self.path)
            query = urllib.parse.parse_qs(url.query)
            if url.path == '/stats':
                return self.reply(200, {'tokenRequests': drive.token_requests})
            if self.headers.get('Authorization') != f'Bearer {TOKEN}':
                return self.reply(401, {'error': 'unauthenticated'})
            parts = url.path.split('/')
            if url.path == '/drive/v3/files':
                q = query.get('q', [''])[0]
                if q.startswith('sharedWithMe'):
                    parent = ''
                elif q.startswith("'") and "' in parents" in q:
                    parent = q[1:q.index("' in parents")]
                    if parent not in drive.items:
                        return self.reply(404, {'error': 'notFound'})
                else:
                    return self.reply(400, {'error': 'badQuery'})
                files = [dict(id=k, name=v['name'], mimeType=v['mimeType'], modifiedTime=v['modifiedTime'])
                         for k, v in drive.items.items() if v['parent'] == parent]
                return self.reply(200, {'files': files})
            if len(parts) >= 5 and parts[:4] == ['', 'drive', 'v3', 'files']:
                file_id = parts[4]
                item = drive.items.get(file_id)
                if not item:
                    return self.reply(404, {'error': 'notFound'})
                if len(parts) == 6 and parts[5] == 'export':
                    if item['mimeType'] != NATIVE_SHEET or query.get('mimeType') != [XLSX]:
                        return self.reply(400, {'error': 'exportNotSupported'})
                    return self.reply(200, drive.content(file_id), XLSX)
                if query.get('alt') == ['media']:
                    if item['mimeType'] in (FOLDER, NATIVE_SHEET):
                        return self.reply(403, {'error': 'fileNotDownloadable'})
                    return self.reply(200, drive.content(file_id), item['mimeType'])
                return self.reply(200, dict(id=file_id, name=item['name'], mimeType=item['mimeType'],
                                            modifiedTime=item['modifiedTime']))
            self.reply(404, {'error': 'not_found'})

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--key-file', required=True)
    parser.add_argument('--port-file', required=True)
    parser.add_argument('--around-today', action='store_true')
    args = parser.parse_args()
    drive = Drive(args.around_today)
    server = ThreadingHTTPServer(('127.0.0.1', 0), handler(drive))
    port = server.server_address[1]
    drive.make_key(args.key_file, port)
    with open(args.port_file + '.tmp', 'w') as f:
        f.write(str(port))
    os.replace(args.port_file + '.tmp', args.port_file)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()

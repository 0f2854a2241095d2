"""Upload and download figures of one file store (folder, database or s3) for bench/server-blobs/run."""
import hashlib
import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

BIN, STORE = sys.argv[1], sys.argv[2]
SIZE = 50 * 1000 * 1000
BOUNDARY = "----pelorin-bench"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class FakeS3:
    """s3rver from the workspace's npm modules, on loopback with a throwaway folder."""

    def __init__(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        script = os.path.join(root, "node_modules", "s3rver", "bin", "s3rver.js")
        if not os.path.exists(script):
            sys.exit("s3rver missing: run npm ci in " + root)
        self.dir = tempfile.mkdtemp(prefix="pelorin-bench-s3-")
        self.port = free_port()
        # --openssl-legacy-provider: the fake's list continuation tokens need a legacy cipher.
        self.proc = subprocess.Popen(["node", "--openssl-legacy-provider", script, "--directory", self.dir, "--address", "127.0.0.1",
                                      "--port", str(self.port), "--silent", "--configure-bucket", "bench"],
                                     stdout=subprocess.DEVNULL)
        for _ in range(300):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        sys.exit("s3rver did not start")

    def args(self):
        return ["--blob-store", "s3://bench/church", "--s3-endpoint", f"http://127.0.0.1:{self.port}"]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


S3 = None


class Service:
    def __init__(self, database):
        self.data = tempfile.mkdtemp(prefix="pelorin-bench-blobs-")
        self.port = free_port()
        args = [BIN, "serve", "--listen", f"127.0.0.1:{self.port}", "--data", self.data,
                "--no-request-log", "--rate-limit-address", "0", "--rate-limit-email", "0"]
        if database:
            args += ["--database", database]
        env = dict(os.environ)
        if S3:
            args += S3.args()
            # The fake knows this key id and does not check signatures.
            env.update(PELORIN_S3_ACCESS_KEY_ID="S3RVER", PELORIN_S3_SECRET_ACCESS_KEY="S3RVER")
        self.log = open(os.path.join(self.data, "server.log"), "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=self.log, env=env)
        for _ in range(500):
            try:
                if self.call("GET", "/v1/health")[0] == 200:
                    return
            except OSError:
                pass
            time.sleep(0.02)
        sys.exit("service did not start; see " + self.log.name)

    def call(self, method, path, body=None, token=None, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=300)
        h = dict(headers or {})
        if token:
            h["Authorization"] = "Bearer " + token
        if isinstance(body, dict):
            body = json.dumps(body)
            h["Content-Type"] = "application/json"
        c.request(method, path, body=body, headers=h)
        r = c.getresponse()
        return r.status, r.read()

    def memory(self):
        fields = {}
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                name, _, value = line.partition(":")
                if name in ("VmHWM", "RssAnon", "RssFile"):
                    fields[name] = int(value.split()[0]) // 1024
        return f"peak RSS {fields['VmHWM']} MiB (now anon {fields['RssAnon']}, file {fields['RssFile']})"

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        shutil.rmtree(self.data, ignore_errors=True)


def timed(label, size, f, service):
    start = time.perf_counter()
    result = f()
    elapsed = time.perf_counter() - start
    print(f"  {label}: {size / elapsed / 1e6:.1f} MB/s ({elapsed:.2f} s); {service.memory()}")
    return result


def main():
    global S3
    database = None
    if STORE == "s3":
        S3 = FakeS3()
    if STORE in ("database", "s3"):
        host, port = os.environ["PELORIN_TEST_PG_HOST"], os.environ["PELORIN_TEST_PG_PORT"]
        database = f"postgresql://postgres@/postgres?host={host}&port={port}"
    first = Service(database)
    _, body = first.call("POST", "/v1/auth/register",
                         {"email": "bench@example.org", "password": "bench password", "firstName": "B"})
    token = json.loads(body)["token"]
    data = os.urandom(SIZE)
    digest = hashlib.sha256(data).hexdigest()
    print(f"{STORE} store, 50 MB file, {os.cpu_count()} cores; at start {first.memory()}")

    form = (f"--{BOUNDARY}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"one.bin\"\r\n"
            f"Content-Type: application/octet-stream\r\n\r\n").encode() + data + f"\r\n--{BOUNDARY}--\r\n".encode()

    def single():
        status, body = first.call("POST", "/v1/uploads", form, token,
                                  {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"})
        assert status == 200, (status, body[:200])
        return json.loads(body)["blobId"]

    timed("upload in one request", SIZE, single, first)

    def chunked():
        _, body = first.call("POST", "/v1/uploads/init",
                             {"filename": "chunks.bin", "size": SIZE, "chunkSize": 2 * 1024 * 1024}, token)
        u = json.loads(body)
        for i in range(u["totalChunks"]):
            part = data[i * u["chunkSize"]:(i + 1) * u["chunkSize"]]
            status, _ = first.call("POST", f"/v1/uploads/{u['uploadId']}/chunks/{i}", part, token,
                                   {"Content-Type": "application/octet-stream"})
            assert status == 200, status
        status, body = first.call("POST", f"/v1/uploads/{u['uploadId']}/complete", None, token)
        assert status == 200, (status, body[:200])
        return json.loads(body)["blobId"]

    blob = timed("upload in 2 MiB chunks", SIZE, chunked, first)

    def download(service):
        def run():
            status, body = service.call("GET", f"/v1/blobs/{blob}/content", None, token)
            assert status == 200 and hashlib.sha256(body).hexdigest() == digest, status
        return run

    timed("download", SIZE, download(first), first)
    if database:
        # Another instance has no local copy: the first read comes from the store.
        second = Service(database)
        where = "s3rver on loopback" if S3 else "the database"
        timed(f"download through a second instance (from {where})", SIZE, download(second), second)
        timed("download through it again (its local copy)", SIZE, download(second), second)
        second.stop()
    first.stop()
    if S3:
        S3.stop()


main()

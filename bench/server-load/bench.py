"""Load figures for bench/server-load/run (printed, nothing asserted)."""
import http.client
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

PORT, PID, DATA, CAP = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
DURABILITY = sys.argv[5]


def call(method, path, body=None, token=None, headers=None, conn=None):
    c = conn or http.client.HTTPConnection("127.0.0.1", PORT, timeout=120)
    h = dict(headers or {})
    if token:
        h["Authorization"] = "Bearer " + token
    if isinstance(body, (dict, list)):
        body = json.dumps(body)
        h["Content-Type"] = "application/json"
    c.request(method, path, body=body, headers=h)
    r = c.getresponse()
    return r.status, r.read()


def wait_healthy():
    for _ in range(500):
        try:
            if call("GET", "/v1/health")[0] == 200:
                return
        except OSError:
            pass
        time.sleep(0.02)
    sys.exit("server did not start; see " + DATA + "/server.log")


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))]


def bench_cap():
    # The measuring connection first, so it holds a slot; then fill the rest.
    conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=30)
    call("GET", "/v1/health", conn=conn)
    held = []
    for _ in range(CAP - 1):
        s = socket.create_connection(("127.0.0.1", PORT))
        held.append(s)
    time.sleep(0.5)
    times = []
    for _ in range(500):
        t0 = time.perf_counter()
        status, _ = call("GET", "/v1/health", conn=conn)
        times.append((time.perf_counter() - t0) * 1000)
        assert status == 200, status
    for s in held:
        s.close()
    print(f"{CAP} connections held at the cap: /v1/health p50 {percentile(times, 0.5):.2f} ms, "
          f"p99 {percentile(times, 0.99):.2f} ms over {len(times)} requests")


def upload(token, data, results):
    conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=300)
    chunk = 2 * 1024 * 1024
    start = time.perf_counter()
    _, body = call("POST", "/v1/uploads/init",
                   {"filename": "bench.bin", "size": len(data), "chunkSize": chunk}, token, conn=conn)
    u = json.loads(body)
    for i in range(u["totalChunks"]):
        part = data[i * u["chunkSize"]:(i + 1) * u["chunkSize"]]
        call("POST", f"/v1/uploads/{u['uploadId']}/chunks/{i}", part, token,
             {"Content-Type": "application/octet-stream"}, conn=conn)
    status, _ = call("POST", f"/v1/uploads/{u['uploadId']}/complete", None, token, conn=conn)
    results.append((time.perf_counter() - start, status))


def bench_get_during_uploads(token, bulletin):
    size = 50 * 1000 * 1000
    datas = [os.urandom(size) for _ in range(5)]
    results = []
    uploads = [threading.Thread(target=upload, args=(token, d, results)) for d in datas]
    for t in uploads:
        t.start()
    out = subprocess.run(
        ["wrk", "-t2", "-c32", "-d10s", "--latency", "-H", "Authorization: Bearer " + token,
         f"http://127.0.0.1:{PORT}/v1/bulletins/{bulletin}"],
        capture_output=True, text=True, check=True).stdout
    for t in uploads:
        t.join()
    rps = re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)
    p99 = re.search(r"99%\s+([\d.]+\w+)", out).group(1)
    slowest = max(r[0] for r in results)
    print(f"GET bulletin while 5 clients upload 50 MB each: {rps} requests/s, p99 {p99}; "
          f"uploads done in {slowest:.1f} s at most, statuses {sorted({r[1] for r in results})}")


def bench_writes(token, bulletin):
    conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    n = 300
    start = time.perf_counter()
    for i in range(n):
        call("PATCH", f"/v1/bulletins/{bulletin}", {"verseOfWeek": f"verse {i}"}, token, conn=conn)
    elapsed = time.perf_counter() - start
    print(f"durability {DURABILITY}: {n / elapsed:.0f} sequential bulletin writes/s "
          f"({elapsed / n * 1000:.2f} ms each)")


def main():
    wait_healthy()
    _, body = call("POST", "/v1/auth/register",
                   {"email": "bench@example.org", "password": "bench password", "firstName": "Bench"})
    token = json.loads(body)["token"]
    _, body = call("POST", "/v1/bulletins", {"serviceDate": "2031-01-05"}, token)
    bulletin = json.loads(body)["bulletin"]["id"]
    if DURABILITY == "full":
        print(f"pelorin-server load bench on 127.0.0.1:{PORT}, {os.cpu_count()} cores")
        bench_cap()
        bench_get_during_uploads(token, bulletin)
    bench_writes(token, bulletin)


main()

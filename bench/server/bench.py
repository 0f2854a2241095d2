"""Load generator for bench/server/run (figures only, nothing asserted)."""
import asyncio
import http.client
import json
import os
import re
import subprocess
import sys
import time

PORT, PID, DATA = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
STREAMS = 1000
PATCHES = 20


def call(method, path, body=None, token=None, headers=None, conn=None):
    c = conn or http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    h = dict(headers or {})
    if token:
        h["Authorization"] = "Bearer " + token
    if isinstance(body, (dict, list)):
        body = json.dumps(body)
        h["Content-Type"] = "application/json"
    c.request(method, path, body=body, headers=h)
    r = c.getresponse()
    data = r.read()
    return r.status, data


def wait_healthy():
    for _ in range(500):
        try:
            if call("GET", "/v1/health")[0] == 200:
                return
        except OSError:
            pass
        time.sleep(0.02)
    sys.exit("server did not start; see " + DATA + "/server.log")


def rss_kib():
    with open(f"/proc/{PID}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))]


def bench_get(token, bulletin):
    out = subprocess.run(
        ["wrk", "-t2", "-c64", "-d10s", "--latency", "-H", "Authorization: Bearer " + token,
         f"http://127.0.0.1:{PORT}/v1/bulletins/{bulletin}"],
        capture_output=True, text=True, check=True).stdout
    rps = re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)
    p99 = re.search(r"99%\s+([\d.]+\w+)", out).group(1)
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    print(f"GET /v1/bulletins/{{id}}, 64 keep-alive connections, SQLite: {float(rps):,.0f} req/s, p99 {p99}"
          + (f" ({non2xx.group(1)} non-2xx)" if non2xx else ""))


async def open_stream(token, bulletin, arrivals, ready):
    reader, writer = await asyncio.open_connection("127.0.0.1", PORT)
    writer.write((f"GET /v1/bulletins/{bulletin}/events?access_token={token} HTTP/1.1\r\n"
                  f"Host: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n").encode())
    await writer.drain()
    status = await reader.readline()
    if b" 200 " not in status:
        ready.append(False)
        return writer
    ready.append(True)

    async def consume():
        buf = b""
        while True:
            chunk = await reader.read(65536)
            if not chunk:
                return
            buf += chunk
            *events, buf = re.split(rb"\r?\n\r?\n", buf)
            now = time.perf_counter()
            for event in events:
                m = re.search(rb'"updatedAt":"([^"]+)"', event)
                if m and b"event: bulletin" in event:
                    arrivals.setdefault(m.group(1).decode(), []).append(now)

    asyncio.get_running_loop().create_task(consume())
    return writer


async def bench_fanout(token, bulletin):
    arrivals, ready = {}, []
    before = rss_kib()
    writers = []
    for i in range(0, STREAMS, 100):
        writers += await asyncio.gather(*(open_stream(token, bulletin, arrivals, ready) for _ in range(100)))
    await asyncio.sleep(1.0)
    after = rss_kib()
    opened = sum(ready)
    latencies = []
    loop = asyncio.get_running_loop()
    for i in range(PATCHES):
        sent = time.perf_counter()
        status, body = await loop.run_in_executor(
            None, lambda: call("PATCH", f"/v1/bulletins/{bulletin}", {"verseOfWeek": f"bench {i}"}, token))
        stamp = json.loads(body)["bulletin"]["updatedAt"]
        deadline = time.perf_counter() + 10
        while len(arrivals.get(stamp, [])) < opened and time.perf_counter() < deadline:
            await asyncio.sleep(0.005)
        latencies += [t - sent for t in arrivals.get(stamp, [])]
        missing = opened - len(arrivals.get(stamp, []))
        if missing:
            print(f"  patch {i}: {missing} streams did not receive the event")
    for w in writers:
        w.close()
    if not latencies:
        print(f"event fan-out: {opened} of {STREAMS} streams opened, no deliveries measured")
        return
    per_stream = (after - before) / max(opened, 1)
    print(f"PATCH fanned out to {opened} event streams: p50 {percentile(latencies, 0.5) * 1000:.1f} ms, "
          f"p99 {percentile(latencies, 0.99) * 1000:.1f} ms ({PATCHES} patches); "
          f"memory {per_stream:.1f} KiB per stream (RSS {before} -> {after} KiB)")


def bench_upload(token):
    size = 50 * 1000 * 1000
    chunk = 2 * 1024 * 1024
    data = os.urandom(size)
    conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=120)
    start = time.perf_counter()
    _, body = call("POST", "/v1/uploads/init", {"filename": "bench.bin", "size": size, "chunkSize": chunk},
                   token, conn=conn)
    u = json.loads(body)
    for i in range(u["totalChunks"]):
        part = data[i * u["chunkSize"]:(i + 1) * u["chunkSize"]]
        status, _ = call("POST", f"/v1/uploads/{u['uploadId']}/chunks/{i}", part, token,
                         {"Content-Type": "application/octet-stream"}, conn=conn)
        assert status == 200, status
    status, body = call("POST", f"/v1/uploads/{u['uploadId']}/complete", None, token, conn=conn)
    elapsed = time.perf_counter() - start
    print(f"50 MB chunked upload ({u['totalChunks']} chunks of {u['chunkSize'] // 1024} KiB): "
          f"{elapsed:.2f} s, {size / elapsed / 1e6:.1f} MB/s (status {status})")


def main():
    wait_healthy()
    _, body = call("POST", "/v1/auth/register",
                   {"email": "bench@example.org", "password": "bench password", "firstName": "Bench"})
    token = json.loads(body)["token"]
    status, body = call("POST", "/v1/bulletins", {"serviceDate": "2031-01-05"}, token)
    if status >= 300:
        sys.exit(f"cannot create a bulletin: {status} {body[:200]!r}")
    bulletin = json.loads(body)["bulletin"]["id"]
    call("PATCH", f"/v1/bulletins/{bulletin}", {"verseOfWeek": "In the beginning", "hiddenSections": ["cover"]}, token)
    print(f"pelorin-server bench on 127.0.0.1:{PORT}, {os.cpu_count()} cores")
    bench_get(token, bulletin)
    asyncio.run(bench_fanout(token, bulletin))
    bench_upload(token)


main()

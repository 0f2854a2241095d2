"""Load generator for bench/server-video/run (figures only, nothing asserted)."""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SERVER, FAKE = sys.argv[1], sys.argv[2]
CONNECTIONS = 32
SECONDS = int(os.environ.get("BENCH_WRK_SECONDS", "10"))
HERE = os.path.dirname(os.path.abspath(__file__))

# Every request a query never sent before: "*" makes the fake match every video.
FRESH_QUERIES = """
local n = 0
local prefix = tostring(math.random(1, 1e9))
request = function()
  n = n + 1
  return wrk.format("GET", wrk.path .. "%2A" .. prefix .. "-" .. n)
end
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(base, method, path, body=None, token=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(base + path, data=data, method=method)
    if data is not None:
        req.add_header("Content-Type", "application/json")
    if token:
        req.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(req, timeout=30) as r:
        return r.status, r.read()


def wrk(url, token=None, script=None):
    args = ["wrk", "-t2", f"-c{CONNECTIONS}", f"-d{SECONDS}s", "--latency"]
    if token:
        args += ["-H", "Authorization: Bearer " + token]
    if script:
        args += ["-s", script]
    out = subprocess.run(args + [url], capture_output=True, text=True, check=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)\b", out)
    p99_ms = float(p99.group(1)) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    bad = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    note = (f", {bad.group(1)} non-2xx" if bad else "") + (f", socket errors {errors.group(1)}" if errors else "")
    return rps, p99_ms, note


def main():
    work = tempfile.mkdtemp(prefix="pelorin-bench-video-")
    script = os.path.join(work, "fresh.lua")
    with open(script, "w") as f:
        f.write(FRESH_QUERIES)
    fake = subprocess.Popen([FAKE], stdout=subprocess.PIPE, text=True)
    fake_base = f"http://127.0.0.1:{int(fake.stdout.readline())}"
    port = free_port()
    base = f"http://127.0.0.1:{port}"
    server = subprocess.Popen(
        [SERVER, "serve", "--listen", f"127.0.0.1:{port}", "--data", work, "--no-request-log",
         "--rate-limit-address", "0", "--rate-limit-email", "0",
         "--youtube-api-key", "test-key", "--youtube-daily-quota", "1000000000000",
         "--youtube-data-api-base", fake_base + "/youtube/v3", "--youtube-image-base", fake_base],
        stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "server.log"), "w"))
    try:
        for _ in range(500):
            try:
                if call(base, "GET", "/v1/health")[0] == 200:
                    break
            except OSError:
                time.sleep(0.02)
        _, body = call(base, "POST", "/v1/auth/register",
                       {"email": "bench@example.org", "password": "bench password", "firstName": "Bench"})
        token = json.loads(body)["token"]
        load = os.getloadavg()
        print(f"video gateway bench: {os.cpu_count()} cores, load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}, "
              f"{CONNECTIONS} connections, {SECONDS} s each")

        up_rps, up_p99, up_note = wrk(
            fake_base + "/youtube/v3/search?part=snippet&type=video&maxResults=15&key=test-key&q=", script=script)
        print(f"  fake video service alone, new search each time: {up_rps:,.0f} req/s, p99 {up_p99:.2f} ms{up_note}")
        gw_rps, gw_p99, gw_note = wrk(base + "/v1/youtube/search?limit=15&q=", token, script)
        print(f"  through the gateway, new search each time:      {gw_rps:,.0f} req/s, p99 {gw_p99:.2f} ms{gw_note}")
        print(f"  gateway adds at p99: {gw_p99 - up_p99:.2f} ms")
        call(base, "GET", "/v1/youtube/search?limit=15&q=Hymn", token=token)
        rps, p99, note = wrk(base + "/v1/youtube/search?limit=15&q=Hymn", token)
        print(f"  through the gateway, repeated search (cache):   {rps:,.0f} req/s, p99 {p99:.2f} ms{note}")

        thumb = "/v1/youtube/thumbnails/song0000001?quality=mqdefault"
        call(base, "GET", thumb)  # fetched once, then from the cache
        rps, p99, note = wrk(base + thumb)
        print(f"  cached thumbnail:                               {rps:,.0f} req/s, p99 {p99:.2f} ms{note}")
    finally:
        server.terminate()
        fake.terminate()
        server.wait()
        fake.wait()
        shutil.rmtree(work, ignore_errors=True)


main()

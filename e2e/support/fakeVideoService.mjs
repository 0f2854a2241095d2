// The video service as our service reaches it, on loopback: the data interface (search, video
// details), the image host, and a stand-in for the embeddable player's script that plays by the
// clock and reports like the real one. Plain JavaScript, so the browser scenarios and the
// desktop host's tests (run by Node without a compiler) share it.
import { createServer } from "node:http";

export const SONGS = [
  { id: "amazingGrc1", title: "Amazing Grace", channel: "Hymns" },
  { id: "howGreatTh2", title: "How Great Thou Art", channel: "Hymns" },
  { id: "bethouMyVi3", title: "Be Thou My Vision", channel: "Choir" },
  { id: "greatIsThy4", title: "Great Is Thy Faithfulness", channel: "Choir" },
];

// A 1×1 picture, so thumbnails load.
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

// Plays by the clock from `start`; reaching `end` reports "ended" (0), as the real player does.
// Like the real one, putting a video in with autoplay also sends a stray "paused" (2) report
// while it goes on playing; `report(state)` sends another such report from a test. Like the real
// one it shows the video in a frame of the video service's own, whose request carries the
// referrer the video service judges the embedding page by.
const playerScript = (base) => `(function () {
  function Player(id, opts) {
    var v = opts.playerVars || {}, ev = opts.events || {}, t = v.start || 0, end = v.end || 0;
    var state = -1, last = Date.now(), self = this;
    var el = document.getElementById(id);
    el.textContent = 'video ' + opts.videoId;
    el.setAttribute('data-video', opts.videoId);
    var frame = document.createElement('iframe');
    frame.src = '${base}/embed/' + opts.videoId;
    frame.style.cssText = 'border:0;width:100%;height:80%';
    el.appendChild(frame);
    function report(s) { if (ev.onStateChange) ev.onStateChange({ data: s, target: self }); }
    function set(s) { state = s; report(s); }
    function tick() {
      var now = Date.now();
      if (state === 1) { t += (now - last) / 1000; if (end && t >= end) { t = end; set(0); } }
      last = now;
    }
    var timer = setInterval(tick, 100);
    self.videoId = opts.videoId;
    self.getDuration = function () { return 240; };
    self.getCurrentTime = function () { tick(); return t; };
    self.playVideo = function () { tick(); set(1); };
    self.pauseVideo = function () { tick(); set(2); };
    self.seekTo = function (s) { t = s; };
    self.mute = self.unMute = self.setVolume = function () {};
    self.report = report;
    self.destroy = function () { clearInterval(timer); state = -2; };
    window.fakePlayer = self;
    setTimeout(function () {
      if (ev.onReady) ev.onReady({ target: self });
      if (v.autoplay) { last = Date.now(); set(1); setTimeout(function () { report(2); }, 50); } else set(5);
    }, 30);
  }
  window.YT = { Player: Player };
  setTimeout(function () { if (window.onYouTubeIframeAPIReady) window.onYouTubeIframeAPIReady(); }, 10);
})();`;

const snippet = (s) => ({
  title: s.title,
  channelTitle: s.channel,
  thumbnails: {},
});

export async function startFakeVideoService() {
  // The referrer of every request for an embedded video, in the order they came.
  const embeds = [];
  let base = "";
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://fake");
    const json = (body) => {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify(body));
    };
    if (url.pathname === "/youtube/v3/search") {
      const q = (url.searchParams.get("q") ?? "").toLowerCase();
      const found = SONGS.filter(
        (s) => s.title.toLowerCase().includes(q) || q === "hymn",
      );
      return json({
        items: found.map((s) => ({
          id: { kind: "youtube#video", videoId: s.id },
          snippet: snippet(s),
        })),
      });
    }
    if (url.pathname === "/youtube/v3/videos") {
      const ids = (url.searchParams.get("id") ?? "").split(",");
      const found = SONGS.filter((s) => ids.includes(s.id));
      return json({
        items: found.map((s) => ({
          id: s.id,
          snippet: snippet(s),
          contentDetails: { duration: "PT4M" },
        })),
      });
    }
    if (url.pathname.startsWith("/vi/")) {
      res.writeHead(200, { "Content-Type": "image/png" });
      return res.end(PIXEL);
    }
    if (url.pathname === "/player.js") {
      res.writeHead(200, { "Content-Type": "text/javascript" });
      return res.end(playerScript(base));
    }
    if (url.pathname.startsWith("/embed/")) {
      embeds.push({
        videoId: url.pathname.slice("/embed/".length),
        referer: req.headers.referer ?? null,
      });
      res.writeHead(200, { "Content-Type": "text/html" });
      return res.end("<!doctype html><body style='background:#123'></body>");
    }
    res.writeHead(404, { "Content-Type": "application/json" });
    res.end('{"error":{"code":404}}');
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    embeds,
    args: () => [
      "--youtube-api-key",
      "test-key",
      "--youtube-data-api-base",
      `${base}/youtube/v3`,
      "--youtube-image-base",
      base,
      "--youtube-player-script",
      `${base}/player.js`,
    ],
    close: () =>
      new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

#include "media/player_page.h"

#include "core/json.h"

namespace pelorin::server::media {
namespace {

constexpr const char* kScript = R"JS(
(function () {
  var allowed = __ALLOWED__;
  var parentOrigin = null;
  var player = null;
  var ready = false;
  var queued = null;
  var timer = null;
  function post(message) {
    if (!parentOrigin) return;
    message.source = 'pelorin-player';
    window.parent.postMessage(message, parentOrigin);
  }
  function vars(c) {
    var v = { rel: 0, modestbranding: 1, playsinline: 1, enablejsapi: 1, iv_load_policy: 3,
              controls: c.controls ? 1 : 0, autoplay: c.autoplay ? 1 : 0 };
    if (c.start > 0) v.start = Math.floor(c.start);
    if (c.end > 0) v.end = Math.floor(c.end);
    return v;
  }
  function load(c) {
    if (!ready) { queued = c; return; }
    if (player) { player.destroy(); player = null; }
    var host = document.getElementById('player');
    host.innerHTML = '<div id="frame"></div>';
    player = new YT.Player('frame', {
      width: '100%', height: '100%', videoId: c.videoId, playerVars: vars(c),
      events: {
        onReady: function () { post({ type: 'loaded', duration: player.getDuration() }); },
        onStateChange: function (e) { post({ type: 'state', state: e.data }); },
        onError: function (e) { post({ type: 'error', code: e.data }); }
      }
    });
  }
  window.addEventListener('message', function (e) {
    // The interface served by the service itself shares this page's origin.
    if (e.origin !== location.origin && allowed.indexOf(e.origin) < 0) return;
    var d = e.data;
    if (!d || d.target !== 'pelorin-player') return;
    parentOrigin = e.origin;
    if (d.type === 'hello') post({ type: ready ? 'ready' : 'waiting' });
    else if (d.type === 'load' && typeof d.videoId === 'string' && /^[A-Za-z0-9_-]{11}$/.test(d.videoId)) load(d);
    else if (!player || typeof player.playVideo !== 'function') return;
    else if (d.type === 'play') player.playVideo();
    else if (d.type === 'pause') player.pauseVideo();
    else if (d.type === 'seek' && isFinite(d.seconds)) player.seekTo(Number(d.seconds), true);
    else if (d.type === 'mute') player.mute();
    else if (d.type === 'unmute') player.unMute();
    else if (d.type === 'volume' && isFinite(d.volume)) player.setVolume(Number(d.volume));
  });
  window.onYouTubeIframeAPIReady = function () {
    ready = true;
    post({ type: 'ready' });
    if (queued) { load(queued); queued = null; }
    timer = setInterval(function () {
      if (player && typeof player.getCurrentTime === 'function')
        post({ type: 'time', currentTime: player.getCurrentTime(), duration: player.getDuration() });
    }, 250);
  };
  var tag = document.createElement('script');
  tag.src = __SCRIPT__;
  tag.onerror = function () { post({ type: 'error', code: 'player_script_failed' }); };
  document.head.appendChild(tag);
})();
)JS";

void replace(std::string& s, const std::string& what, const std::string& with) {
  s.replace(s.find(what), what.size(), with);
}

std::string script_origin(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  return url.substr(0, url.find('/', scheme + 3));
}

}  // namespace

PlayerPage player_page(const std::string& script_url,
                       const std::vector<std::string>& allowed_origins, const std::string& nonce) {
  std::string script = kScript;
  // JSON text is a safe script literal once "<" cannot close the element.
  auto literal = [](const Json& j) {
    std::string s = dump(j);
    std::string out;
    for (char c : s) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return out;
  };
  replace(script, "__ALLOWED__", literal(Json(allowed_origins)));
  replace(script, "__SCRIPT__", literal(Json(script_url)));
  PlayerPage page;
  page.html =
      "<!doctype html><html><head><meta charset=\"utf-8\">"
      "<meta name=\"referrer\" content=\"strict-origin-when-cross-origin\">"
      "<style>html,body,#player{margin:0;width:100%;height:100%;background:#000;overflow:hidden}"
      "</style></head><body><div id=\"player\"></div><script nonce=\"" +
      nonce + "\">" + script + "</script></body></html>";
  std::string ancestors;
  for (const auto& o : allowed_origins) ancestors += " " + o;
  // The player script loads its own frames and scripts from the video service.
  // 'self' lets the interface served by this same service frame the player in a browser.
  page.content_security_policy = "frame-ancestors" + ancestors + " 'self'" +
                                 "; script-src 'nonce-" + nonce + "' " + script_origin(script_url) +
                                 " https: ; object-src 'none'; base-uri 'none'";
  return page;
}

}  // namespace pelorin::server::media

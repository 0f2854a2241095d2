#include <algorithm>
#include <charconv>
#include <fstream>

#include "core/crypto.h"
#include "media/links.h"
#include "media/module.h"
#include "media/offload.h"
#include "media/player_page.h"
#include "media/service.h"

namespace pelorin::server::media {
namespace {

using http::Method;
using http::Request;
using http::Response;

Json same(const Json& j) {
  return j;
}

int int_param(const Request& req, std::string_view name, int fallback) {
  const auto text = req.query_param(name);
  if (!text) return fallback;
  int n = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
  return ec == std::errc{} && end == text->data() + text->size() ? n : fallback;
}

const std::vector<std::string> kQualities = {"maxresdefault", "sddefault", "hqdefault", "mqdefault",
                                             "default"};

// Thumbnails are small: sent from memory in one write. Sent as a file, the
// body follows the headers in a second small write, which waits on the
// client's delayed acknowledgement (tens of milliseconds) on a kept-alive
// connection.
Response image(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  auto r = Response::bytes(std::string(std::istreambuf_iterator<char>(in), {}), "image/jpeg");
  r.headers.emplace_back("Cache-Control", "public, max-age=86400");
  return r;
}

}  // namespace

SearchQuery search_query_of(const Request& req) {
  SearchQuery q;
  q.q = req.query_param("q").value_or("");
  q.limit = int_param(req, "limit", 15);
  q.page_token = req.query_param("pageToken").value_or("");
  q.offset = int_param(req, "offset", 0);
  return q;
}

void add_routes(http::RouteTable& routes, MediaService& service, Offload& offload,
                PlayerSettings player) {
  // Requests that may wait on the video service answer from the offload pool.
  const auto later = [&offload](Request& req, Err fault, std::function<Response()> work) {
    return offload.answer_later(req, std::move(work), fault);
  };
  const auto video_id = [](const Request& req) -> std::optional<std::string> {
    const auto& id = req.param("videoId");
    if (!is_video_id(id)) return std::nullopt;
    return id;
  };

  routes.add(
      {Method::get, "/v1/youtube/search", Permission::search, [&service, later](Request& req) {
         return later(req, Err::youtube_search_failed, [&service, q = search_query_of(req)] {
           return http::answer(service.search(q), same);
         });
       }});

  routes.add({Method::post, "/v1/youtube/searches", Permission::search, [&service](Request& req) {
                const auto body = parse_object(req.body);
                if (!body) return Response::error(body.error());
                const auto q = string_member(*body, "query");
                if (!q.ok) return Response::error(Err::invalid_request);
                service.record_search(req.caller->user_id, q.value.value_or(""));
                return Response::ok();
              }});

  routes.add({Method::get, "/v1/youtube/trending", Permission::search, [&service](Request& req) {
                const int limit = std::clamp(int_param(req, "limit", 10), 1, 50);
                return Response::json(service.trending(static_cast<std::size_t>(limit)));
              }});

  routes.add({Method::get, "/v1/youtube/thumbnails/{videoId}", Permission::anyone,
              [&service, later, video_id](Request& req) {
                const auto id = video_id(req);
                const auto quality = req.query_param("quality").value_or("mqdefault");
                if (!id ||
                    std::find(kQualities.begin(), kQualities.end(), quality) == kQualities.end())
                  return Response::error(Err::invalid_video_id);
                if (auto cached = service.cached_thumbnail(*id, quality)) return image(*cached);
                return later(req, Err::youtube_video_not_found, [&service, id = *id, quality] {
                  auto path = service.thumbnail(id, quality);
                  if (!path) return Response::error(path.error());
                  return image(*path);
                });
              }});

  routes.add({Method::get, "/v1/youtube/videos/{videoId}/duration", Permission::anyone,
              [&service, later, video_id](Request& req) {
                const auto id = video_id(req);
                if (!id) return Response::error(Err::invalid_video_id);
                if (auto d = service.known_duration(*id))
                  return Response::json({{"durationSeconds", *d}});
                return later(req, Err::youtube_video_not_found, [&service, id = *id] {
                  auto d = service.details({id});
                  if (!d) return Response::error(d.error());
                  if (d->empty()) return Response::error(Err::youtube_video_not_found);
                  if (d->front().duration_s <= 0)
                    return Response::error(Err::youtube_video_not_found);
                  return Response::json({{"durationSeconds", d->front().duration_s}});
                });
              }});

  routes.add({Method::get, "/v1/youtube/videos/{videoId}/audio", Permission::play_video,
              [&service, video_id](Request& req) {
                const auto id = video_id(req);
                if (!id) return Response::error(Err::invalid_video_id);
                return Response::json(service.audio_state(*id));
              }});

  routes.add({Method::post, "/v1/youtube/videos/{videoId}/audio/extract", Permission::play_video,
              [&service, &offload, video_id](Request& req) {
                const auto id = video_id(req);
                if (!id) return Response::error(Err::invalid_video_id);
                std::string title;
                if (!req.body.empty()) {
                  const auto body = parse_object(req.body);
                  if (!body) return Response::error(body.error());
                  title = string_member(*body, "title").value.value_or("");
                }
                return http::answer(service.start_extraction(*id, title,
                                                             [&offload](std::function<void()> f) {
                                                               offload.post(std::move(f));
                                                             }),
                                    same);
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::audio_extract_failed});

  routes.add({Method::post, "/v1/youtube/videos/{videoId}/audio/stream-url", Permission::play_video,
              [&service, video_id](Request& req) {
                const auto id = video_id(req);
                if (!id) return Response::error(Err::invalid_video_id);
                return http::answer(service.stream_url(*id), same);
              }});

  routes.add({Method::get, "/v1/youtube/videos/{videoId}/captions", Permission::play_video,
              [&service, later, video_id](Request& req) {
                const auto id = video_id(req);
                if (!id) return Response::error(Err::invalid_video_id);
                const std::string lang =
                    req.query_param("subtitleLang").value_or("en") == "zh" ? "zh" : "en";
                return later(req, Err::captions_fetch_failed, [&service, id = *id, lang] {
                  return http::answer(service.captions(id, lang), same);
                });
              }});

  routes.add({Method::get, "/v1/youtube/oauth/status", Permission::youtube_export,
              [&service, later](Request& req) {
                return later(req, Err::youtube_oauth_status_failed,
                             [&service, user = req.caller->user_id] {
                               return Response::json(service.oauth_status(user));
                             });
              }});

  routes.add({Method::get, "/v1/youtube/oauth/start", Permission::youtube_export,
              [&service](Request& req) {
                if (req.caller->user_id.empty())
                  return Response::error(Err::youtube_oauth_start_failed);
                auto url = service.oauth_start(req.caller->user_id,
                                               req.query_param("returnUrl").value_or(""),
                                               req.query_param("returnHash").value_or("/bulletin"),
                                               req.query_param("returnPlaylistId").value_or(""));
                return http::answer(url, [](const std::string& u) { return Json{{"url", u}}; });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::youtube_oauth_start_failed});

  routes.add({Method::get, "/v1/youtube/oauth/callback", Permission::anyone,
              [&service, later](Request& req) {
                return later(req, Err::api_unavailable,
                             [&service, code = req.query_param("code").value_or(""),
                              state = req.query_param("state").value_or(""),
                              error = req.query_param("error").value_or("")] {
                               const auto out = service.oauth_callback(code, state, error);
                               Response r;
                               r.status = 302;
                               r.content_type = "text/plain";
                               r.headers.emplace_back("Location", out.location);
                               r.headers.emplace_back("Cache-Control", "no-store");
                               r.headers.emplace_back("Referrer-Policy", "no-referrer");
                               return r;
                             });
              }});

  routes.add({Method::get, "/v1/youtube/playlists", Permission::youtube_export,
              [&service, later](Request& req) {
                return later(req, Err::youtube_import_failed,
                             [&service, user = req.caller->user_id,
                              token = req.query_param("pageToken").value_or("")] {
                               return http::answer(service.account_playlists(user, token), same);
                             });
              }});

  routes.add({Method::get, "/v1/youtube/player", Permission::anyone, [player](Request&) {
                const auto page =
                    player_page(player.script_url, player.allowed_origins, random_token(16));
                auto r = Response::bytes(page.html, "text/html; charset=utf-8");
                r.headers.emplace_back("Content-Security-Policy", page.content_security_policy);
                r.headers.emplace_back("Referrer-Policy", "strict-origin-when-cross-origin");
                r.headers.emplace_back("Cache-Control", "no-cache");
                r.headers.emplace_back("X-Content-Type-Options", "nosniff");
                return r;
              }});
}

}  // namespace pelorin::server::media

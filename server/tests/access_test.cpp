// The access chain without sockets: who reaches a handler, and the declared
// permission of every route of the assembled service.
#include "http/access.h"

#include <gtest/gtest.h>

#include <map>

#include "app/app.h"
#include "core/crypto.h"

using namespace pelorin::server;
using namespace pelorin::server::http;

namespace {

class FakeAuth final : public Authenticator {
 public:
  std::optional<Caller> from_access_token(std::string_view token) override {
    if (token.rfind("role:", 0) != 0) return std::nullopt;
    return Caller{"u1", "u@example.org", role_or_member(token.substr(5)), false, 0};
  }
  std::optional<Caller> from_api_key(std::string_view key) override {
    if (key != "key") return std::nullopt;
    return Caller{"", "", Role::worship_team, true, 0};
  }
};

Request with_bearer(const std::string& token) {
  Request r;
  if (!token.empty()) r.headers.emplace_back("authorization", "Bearer " + token);
  return r;
}

const char* permission_name(Permission p) {
  switch (p) {
    case Permission::anyone:
      return "anyone";
    case Permission::signed_in:
      return "signed_in";
    case Permission::edit:
      return "edit";
    case Permission::manage_bulletin:
      return "manage_bulletin";
    case Permission::view_bulletin:
      return "view_bulletin";
    case Permission::worship_songs:
      return "worship_songs";
    case Permission::playlists:
      return "playlists";
    case Permission::upload:
      return "upload";
    case Permission::download:
      return "download";
    case Permission::search:
      return "search";
    case Permission::merge:
      return "merge";
    case Permission::youtube_export:
      return "youtube_export";
    case Permission::play_video:
      return "play_video";
  }
  return "?";
}

}  // namespace

TEST(AccessChain, RefusesBeforeTheHandlerRuns) {
  FakeAuth auth;
  bool reached = false;
  Route route{Method::get, "/v1/x", Permission::manage_bulletin, [&reached](Request& req) {
                reached = true;
                return Response::json({{"role", role_name(req.caller->role)}});
              }};
  struct Case {
    std::string token;
    int status;
    std::string code;
  };
  for (const auto& c : std::vector<Case>{{"", 401, "unauthorized"},
                                         {"garbage", 401, "unauthorized"},
                                         {"role:member", 403, "bulletin_forbidden"},
                                         {"role:worship_team", 403, "bulletin_forbidden"},
                                         {"key", 403, "bulletin_forbidden"},
                                         {"role:creator", 200, ""},
                                         {"role:admin", 200, ""}}) {
    reached = false;
    Request req = with_bearer(c.token);
    const Response res = run_route(route, req, auth);
    EXPECT_EQ(res.status, c.status) << c.token;
    EXPECT_EQ(reached, c.status == 200) << c.token;
    if (!c.code.empty()) {
      EXPECT_EQ(res.body, R"({"error":")" + c.code + R"("})");
    }
  }

  // Streams take the access token from the query, never an API key.
  Route stream{Method::get,
               "/v1/s",
               Permission::view_bulletin,
               [](Request&) { return Response::ok(); },
               kJsonBodyLimit,
               Credentials::query_access_token};
  Request q;
  q.query = {{"access_token", "role:worship_team"}};
  EXPECT_EQ(run_route(stream, q, auth).status, 200);
  q.query = {{"access_token", "key"}};
  EXPECT_EQ(run_route(stream, q, auth).status, 401);

  Route throwing{Method::get, "/v1/t", Permission::anyone,
                 [](Request&) -> Response { throw std::runtime_error("bug"); }};
  Request t;
  const Response fault = run_route(throwing, t, auth);
  EXPECT_EQ(fault.status, 500);
  EXPECT_EQ(fault.body, R"({"error":"api_unavailable"})");
  // A domain with its own code for database faults sets it on its routes.
  throwing.fault = Err::bulletin_db_error;
  EXPECT_EQ(run_route(throwing, t, auth).body, R"({"error":"bulletin_db_error"})");

  Route small{Method::post, "/v1/small", Permission::anyone,
              [](Request&) { return Response::ok(); }, 10};
  Request big;
  big.body = std::string(11, 'x');
  EXPECT_EQ(run_route(small, big, auth).status, 413);
}

TEST(AccessChain, EveryRouteOfTheServiceDeclaresTheCataloguePermission) {
  crypto_init();
  const auto dir =
      std::filesystem::temp_directory_path() / ("pelorin-routes-" + std::to_string(::getpid()));
  Settings settings;
  settings.data_dir = dir;
  settings.database_url = "sqlite:" + (dir / "db").string();
  settings.threads = 1;
  {
    App app(settings);
    std::map<std::string, Permission> declared;
    for (const auto& r : app.routes().routes()) {
      const char* m = r.method == Method::get     ? "GET "
                      : r.method == Method::post  ? "POST "
                      : r.method == Method::patch ? "PATCH "
                      : r.method == Method::put   ? "PUT "
                                                  : "DELETE ";
      declared[m + r.pattern] = r.permission;
      EXPECT_EQ(r.pattern.rfind("/v1/", 0), 0u) << r.pattern;
    }
    const std::map<std::string, Permission> expected = {
        {"GET /v1/health", Permission::anyone},
        {"POST /v1/auth/register", Permission::anyone},
        {"POST /v1/auth/login", Permission::anyone},
        {"POST /v1/auth/refresh", Permission::anyone},
        {"POST /v1/auth/forgot-password", Permission::anyone},
        {"POST /v1/auth/reset-password", Permission::anyone},
        {"GET /v1/auth/session", Permission::signed_in},
        {"GET /v1/admin/users", Permission::edit},
        {"PATCH /v1/admin/users/{id}", Permission::edit},
        {"DELETE /v1/admin/users/{id}", Permission::edit},
        {"POST /v1/uploads", Permission::upload},
        {"POST /v1/uploads/init", Permission::upload},
        {"POST /v1/uploads/{uploadId}/chunks/{index}", Permission::upload},
        {"POST /v1/uploads/{uploadId}/complete", Permission::upload},
        {"GET /v1/blobs/{blobId}/content", Permission::download},
        {"GET /v1/blobs/{blobId}/preview.pptx", Permission::download},
        {"DELETE /v1/bulletins/section-invite/{token}/attachments/{blobId}", Permission::anyone},
        {"DELETE /v1/bulletins/theme-options/{key}", Permission::manage_bulletin},
        {"DELETE /v1/bulletins/{id}", Permission::edit},
        {"DELETE /v1/bulletins/{id}/sections/{sectionId}/attachments/{blobId}",
         Permission::manage_bulletin},
        {"DELETE /v1/bulletins/{id}/worship-playlist/items/{itemId}", Permission::worship_songs},
        {"DELETE /v1/playlists/invite/{token}/items/{itemId}", Permission::anyone},
        {"GET /v1/bulletins", Permission::view_bulletin},
        {"GET /v1/bulletins/drive-sync/browse", Permission::manage_bulletin},
        {"GET /v1/bulletins/drive-sync/status", Permission::manage_bulletin},
        {"GET /v1/bulletins/holiday-templates", Permission::view_bulletin},
        {"GET /v1/bulletins/scripture-bodies", Permission::view_bulletin},
        {"GET /v1/bulletins/scripture-preference", Permission::manage_bulletin},
        {"GET /v1/bulletins/scripture-sources", Permission::view_bulletin},
        {"GET /v1/bulletins/section-invite/{token}", Permission::anyone},
        {"GET /v1/bulletins/section-invite/{token}/attachments/{blobId}", Permission::anyone},
        {"GET /v1/bulletins/section-invite/{token}/pptx", Permission::anyone},
        {"GET /v1/bulletins/service-rotation/schedule", Permission::view_bulletin},
        {"GET /v1/bulletins/template/birthday/{month}", Permission::view_bulletin},
        {"GET /v1/bulletins/template/file", Permission::view_bulletin},
        {"GET /v1/bulletins/template/slides", Permission::view_bulletin},
        {"GET /v1/bulletins/template/theme/{key}", Permission::view_bulletin},
        {"GET /v1/bulletins/worship-team-members", Permission::manage_bulletin},
        {"GET /v1/bulletins/{id}", Permission::view_bulletin},
        {"GET /v1/bulletins/{id}/events", Permission::view_bulletin},
        {"GET /v1/bulletins/{id}/version", Permission::view_bulletin},
        {"GET /v1/bulletins/{id}/worship-playlist", Permission::playlists},
        {"GET /v1/jobs/{jobId}", Permission::merge},
        {"GET /v1/playlists/invite/{token}", Permission::anyone},
        {"GET /v1/playlists/invite/{token}/youtube/search", Permission::anyone},
        {"GET /v1/youtube/oauth/callback", Permission::anyone},
        {"GET /v1/youtube/oauth/start", Permission::youtube_export},
        {"GET /v1/youtube/oauth/status", Permission::youtube_export},
        {"GET /v1/youtube/player", Permission::anyone},
        {"GET /v1/youtube/playlists", Permission::youtube_export},
        {"GET /v1/youtube/search", Permission::search},
        {"GET /v1/youtube/thumbnails/{videoId}", Permission::anyone},
        {"GET /v1/youtube/trending", Permission::search},
        {"GET /v1/youtube/videos/{videoId}/audio", Permission::play_video},
        {"GET /v1/youtube/videos/{videoId}/captions", Permission::play_video},
        {"GET /v1/youtube/videos/{videoId}/duration", Permission::anyone},
        {"PATCH /v1/bulletins/theme-options/{key}", Permission::manage_bulletin},
        {"PATCH /v1/bulletins/{id}", Permission::manage_bulletin},
        {"PATCH /v1/bulletins/{id}/worship-playlist/items/{itemId}", Permission::worship_songs},
        {"PATCH /v1/playlists/invite/{token}/items/{itemId}", Permission::anyone},
        {"POST /v1/bulletins", Permission::manage_bulletin},
        {"POST /v1/bulletins/drive-sync/sync", Permission::manage_bulletin},
        {"POST /v1/bulletins/section-invite/{token}/pptx", Permission::anyone},
        {"POST /v1/bulletins/section-invite/{token}/verse", Permission::anyone},
        {"POST /v1/bulletins/theme-options", Permission::manage_bulletin},
        {"POST /v1/bulletins/{id}/sections/{sectionId}/attachments", Permission::manage_bulletin},
        {"POST /v1/bulletins/{id}/sections/{sectionId}/invite", Permission::manage_bulletin},
        {"POST /v1/bulletins/{id}/worship-playlist/import-youtube", Permission::worship_songs},
        {"POST /v1/bulletins/{id}/worship-playlist/invite", Permission::manage_bulletin},
        {"POST /v1/bulletins/{id}/worship-playlist/items", Permission::worship_songs},
        {"POST /v1/bulletins/{id}/worship-playlist/open", Permission::worship_songs},
        {"POST /v1/jobs", Permission::merge},
        {"POST /v1/playlists/invite/{token}/items", Permission::anyone},
        {"POST /v1/youtube/searches", Permission::search},
        {"POST /v1/youtube/videos/{videoId}/audio/extract", Permission::play_video},
        {"POST /v1/youtube/videos/{videoId}/audio/stream-url", Permission::play_video},
        {"PUT /v1/bulletins/drive-sync/rotation-file", Permission::manage_bulletin},
        {"PUT /v1/bulletins/holiday-templates/{key}", Permission::manage_bulletin},
        {"PUT /v1/bulletins/{id}/announcements", Permission::manage_bulletin},
        {"PUT /v1/bulletins/{id}/worship-playlist/items/order", Permission::worship_songs},
        {"PUT /v1/jobs/{jobId}/output", Permission::merge},
        {"PUT /v1/playlists/invite/{token}/items/order", Permission::anyone},
    };
    // Every route is listed: a new one fails here until its permission has been looked at.
    for (const auto& [route, permission] : declared) {
      const auto row = expected.find(route);
      if (row == expected.end()) {
        ADD_FAILURE() << "not in the table: {\"" << route
                      << "\", Permission::" << permission_name(permission) << "},";
      } else {
        EXPECT_EQ(permission_name(permission), permission_name(row->second)) << route;
      }
    }
    for (const auto& [route, permission] : expected) {
      EXPECT_TRUE(declared.count(route)) << "no longer a route: " << route;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(AccessChain, RefusesOnTheHeadersBeforeTheBodyIsRead) {
  RouteTable routes;
  const Handler none = [](Request&) { return Response::ok(); };
  routes.add({Method::post, "/v1/open", Permission::anyone, none});
  routes.add({Method::post, "/v1/big", Permission::upload, none, 100 << 20});
  routes.add({Method::get, "/v1/stream", Permission::view_bulletin, none, kJsonBodyLimit,
              Credentials::query_access_token});
  using L = std::optional<std::uint64_t>;
  struct Case {
    const char* what;
    Method method;
    std::string path;
    bool bearer, query;
    L length;
    std::optional<Err> refused;
  } cases[] = {
      {"no body is never refused here", Method::post, "/v1/nowhere", false, false, L{0},
       std::nullopt},
      {"unknown path", Method::post, "/v1/nowhere", true, false, L{10}, Err::not_found},
      {"interface files take no body", Method::post, "/index.html", true, false, L{10},
       Err::not_found},
      {"method the path lacks", Method::put, "/v1/open", true, false, L{10},
       Err::method_not_allowed},
      {"anonymous route over its limit", Method::post, "/v1/open", false, false, L{64 << 20},
       Err::payload_too_large},
      {"anonymous route within", Method::post, "/v1/open", false, false, L{100}, std::nullopt},
      {"no credentials", Method::post, "/v1/big", false, false, L{64 << 20}, Err::unauthorized},
      {"chunked without credentials", Method::post, "/v1/big", false, false, std::nullopt,
       Err::unauthorized},
      {"credentials, within the limit", Method::post, "/v1/big", true, false, L{64 << 20},
       std::nullopt},
      {"credentials, over the limit", Method::post, "/v1/big", true, false, L{200 << 20},
       Err::payload_too_large},
      {"stream credentials come in the query", Method::get, "/v1/stream", true, false, L{5},
       Err::unauthorized},
      {"stream with its query token", Method::get, "/v1/stream", false, true, L{5}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refuse_before_body(routes, c.method, c.path, c.bearer, c.query, c.length), c.refused)
        << c.what;
  }
}

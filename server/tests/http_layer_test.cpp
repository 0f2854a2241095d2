// The HTTP layer itself: routing answers, CORS, limits, the built interface.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/server_fixture.h"

using namespace pelorin::test;
namespace fs = std::filesystem;

// Each refused call must answer with its own status and error code under an application/json
// content type, and the CORS checks that follow depend on the public origin given at start.
TEST(HttpLayer, ErrorsAreJsonWithCodesAndJsonIsNeverCached) {
  // This origin is the one echoed back to the preflight, while evil.example gets no allow-origin
  // header at all.
  TestServer server({"--public-origin", "https://church.example"});
  server.start();
  const auto health = server.get("/v1/health");
  EXPECT_EQ(health.body, R"({"ok":true})");
  EXPECT_EQ(health.header("cache-control"), "no-store");

  struct Case {
    Call call;
    int status;
    const char* code;
  };
  // "[1,2]" parses as JSON but is still refused as invalid_json. 2 << 20 gives 2 MiB of spaces,
  // over the login limit. "/elsewhere" lies outside /v1, and with no --ui it gets JSON not_found.
  const std::vector<Case> cases = {
      {{"GET", "/v1/no-such-thing", "", "", {}}, 404, "not_found"},
      {{"DELETE", "/v1/health", "", "", {}}, 405, "method_not_allowed"},
      {{"GET", "/v1/admin/users", "", "", {}}, 401, "unauthorized"},
      {{"GET", "/v1/admin/users", "", "", {"Authorization: Basic abc"}}, 401, "unauthorized"},
      {{"POST", "/v1/auth/login", "[1,2]", "", {}}, 400, "invalid_json"},
      {{"POST", "/v1/auth/login", std::string(2 << 20, ' '), "", {}}, 413, "payload_too_large"},
      {{"GET", "/elsewhere", "", "", {}}, 404, "not_found"},
  };
  for (const auto& c : cases) {
    const auto r = server.call(c.call);
    EXPECT_EQ(r.status, c.status) << c.call.method << " " << c.call.path;
    EXPECT_EQ(r.error(), c.code) << c.call.method << " " << c.call.path;
    EXPECT_EQ(r.header("content-type"), "application/json");
  }

  // A stale bearer on an anonymous route is ignored, not refused.
  EXPECT_EQ(server.call({"GET", "/v1/health", "", "stale-token", {}}).status, 200);

  // The requested header is lowercase x-client, yet the answer is checked for the spelling
  // X-Client.
  const auto preflight =
      server.call({"OPTIONS",
                   "/v1/admin/users",
                   "",
                   "",
                   {"Origin: https://church.example", "Access-Control-Request-Method: PATCH",
                    "Access-Control-Request-Headers: authorization,x-client"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.header("access-control-allow-origin"), "https://church.example");
  EXPECT_NE(preflight.header("access-control-allow-headers").find("X-Client"), std::string::npos);
  EXPECT_NE(preflight.header("access-control-allow-methods").find("PATCH"), std::string::npos);
  const auto from_host =
      server.call({"GET", "/v1/health", "", "", {"Origin: pelorin://localhost"}});
  EXPECT_EQ(from_host.header("access-control-allow-origin"), "pelorin://localhost");
  const auto stranger =
      server.call({"GET", "/v1/health", "", "", {"Origin: https://evil.example"}});
  EXPECT_EQ(stranger.header("access-control-allow-origin"), "");
}

// Any path outside /v1 and /assets/ gets the entry page, including traversal attempts, so a file
// beside the interface directory is never served.
TEST(HttpLayer, ServesTheInterfaceWithItsEntryPageForItsRoutes) {
  const fs::path ui = make_temp_dir("pelorin-ui-");
  fs::create_directories(ui / "assets");
  std::ofstream(ui / "index.html") << "<!doctype html><title>entry</title>";
  std::ofstream(ui / "assets" / "app-1234.js") << "console.log(1)";
  // The file is named after the directory so that "/../<dir>-secret.txt" would reach it if ".."
  // escaped the root.
  std::ofstream(ui.parent_path() / (ui.filename().string() + "-secret.txt")) << "outside";
  TestServer server({"--ui", ui.string()});
  server.start();

  const auto js = server.get("/assets/app-1234.js");
  EXPECT_EQ(js.body, "console.log(1)");
  EXPECT_EQ(js.header("content-type"), "text/javascript; charset=utf-8");
  // "/assetsfoo.js" shares the prefix without the slash, so it counts as an interface route.
  for (const std::string& path : std::vector<std::string>{
           "/", "/invite/verse?token=abc", "/reset-password", "/assetsfoo.js",
           "/../" + ui.filename().string() + "-secret.txt", "/%2e%2e/etc/passwd"}) {
    const auto r = server.get(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.body, "<!doctype html><title>entry</title>") << path;
  }
  // Only built files live under /assets/: a chunk of another build is a real failure, not
  // the entry page that a script element would then fail to parse.
  for (const char* path : {"/assets/missing.js", "/assets/old-abcd.css", "/assets/", "/assets"}) {
    // HEAD must agree with GET, or a missing chunk would look present.
    EXPECT_EQ(server.get(path).status, 404) << path;
    EXPECT_EQ(server.call({"HEAD", path, "", "", {}}).status, 404) << path;
  }
  // Unknown /v1 paths still get the JSON error, never the entry page.
  EXPECT_EQ(server.get("/v1/unknown").error(), "not_found");
  fs::remove_all(ui);
  fs::remove(ui.parent_path() / (ui.filename().string() + "-secret.txt"));
}

// The interface's files as the service sends them: the precompressed copy the
// client accepts, an ETag and 304, and headers that match the bytes sent.
#include "http/static_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/server_fixture.h"

using namespace pelorin::test;
namespace fs = std::filesystem;
using pelorin::server::http::choose_coding;
using pelorin::server::http::ContentCoding;

TEST(StaticFiles, ChoosesTheCodingTheClientAcceptsAndThatExists) {
  struct Case {
    const char* accept;
    bool br;
    bool gzip;
    ContentCoding expected;
  };
  const std::vector<Case> cases = {
      {"gzip, deflate, br, zstd", true, true, ContentCoding::br},
      {"gzip, deflate, br", false, true, ContentCoding::gzip},
      {"gzip, deflate", true, true, ContentCoding::gzip},
      {"br;q=0.5, gzip", true, true, ContentCoding::gzip},
      {"BR", true, true, ContentCoding::br},
      {"br;q=0, gzip;q=0", true, true, ContentCoding::identity},
      {"*", true, true, ContentCoding::br},
      {"*;q=0, identity", true, true, ContentCoding::identity},
      {"identity", true, true, ContentCoding::identity},
      {"br;q=oops", true, true, ContentCoding::identity},
      {"", true, true, ContentCoding::identity},
      {"br, gzip", false, false, ContentCoding::identity},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose_coding(c.accept, c.br, c.gzip), c.expected) << c.accept;
}

TEST(StaticFiles, SendsThePrecompressedCopyWithItsHeadersAndAnswers304ForItsETag) {
  const fs::path ui = make_temp_dir("pelorin-ui-");
  fs::create_directories(ui / "assets");
  const std::string entry = "<!doctype html><title>entry</title>";
  std::ofstream(ui / "index.html") << entry;
  std::ofstream(ui / "index.html.br") << "BROTLI-ENTRY";
  std::ofstream(ui / "index.html.gz") << "GZIP-ENTRY";
  std::ofstream(ui / "assets" / "app-1234.js") << "console.log(1)";
  std::ofstream(ui / "assets" / "app-1234.js.gz") << "GZIP-APP";
  std::ofstream(ui / "assets" / "font-1234.woff2") << "wOF2";
  TestServer server({"--ui", ui.string()});
  server.start();

  const std::string html = "text/html; charset=utf-8";
  const std::string js = "text/javascript; charset=utf-8";
  struct Case {
    std::string path;
    std::string accept;
    std::string body;
    std::string encoding;
    std::string vary;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"/", "gzip, deflate, br", "BROTLI-ENTRY", "br", "Accept-Encoding", html},
      {"/invite/verse?token=abc", "gzip", "GZIP-ENTRY", "gzip", "Accept-Encoding", html},
      {"/", "", entry, "", "Accept-Encoding", html},
      {"/", "br;q=0, gzip;q=0", entry, "", "Accept-Encoding", html},
      {"/assets/app-1234.js", "br", "console.log(1)", "", "Accept-Encoding", js},
      {"/assets/app-1234.js", "gzip, br", "GZIP-APP", "gzip", "Accept-Encoding", js},
      {"/assets/font-1234.woff2", "gzip, br", "wOF2", "", "", "font/woff2"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> headers;
    if (!c.accept.empty()) headers.push_back("Accept-Encoding: " + c.accept);
    const auto r = server.call({"GET", c.path, "", "", headers});
    const auto head = server.call({"HEAD", c.path, "", "", headers});
    const std::string what = c.path + " [" + c.accept + "]";
    EXPECT_EQ(r.status, 200) << what;
    EXPECT_EQ(r.body, c.body) << what;
    EXPECT_EQ(r.header("content-encoding"), c.encoding) << what;
    EXPECT_EQ(r.header("vary"), c.vary) << what;
    EXPECT_EQ(r.header("content-length"), std::to_string(c.body.size())) << what;
    // The type is the file's, whichever copy is sent.
    EXPECT_EQ(r.header("content-type"), c.type) << what;
    // A HEAD states what the GET sends, without the bytes.
    EXPECT_EQ(head.status, 200) << what;
    EXPECT_EQ(head.body, "") << what;
    EXPECT_EQ(head.header("content-length"), r.header("content-length")) << what;
    EXPECT_EQ(head.header("content-encoding"), c.encoding) << what;
    EXPECT_EQ(head.header("etag"), r.header("etag")) << what;

    // The ETag names these bytes: sent back, it gets a 304 without a body,
    // still with the validator and the caching rules.
    const std::string etag = r.header("etag");
    ASSERT_EQ(etag.size(), 34u) << what;
    for (const std::string& inm : {etag, "\"other\", W/" + etag, std::string("*")}) {
      auto conditional = headers;
      conditional.push_back("If-None-Match: " + inm);
      const auto again = server.call({"GET", c.path, "", "", conditional});
      EXPECT_EQ(again.status, 304) << what << " " << inm;
      EXPECT_EQ(again.body, "") << what;
      EXPECT_EQ(again.header("etag"), etag) << what;
      EXPECT_EQ(again.header("cache-control"), r.header("cache-control")) << what;
      EXPECT_EQ(again.header("vary"), c.vary) << what;
    }
    auto stale = headers;
    stale.push_back("If-None-Match: \"0123\"");
    EXPECT_EQ(server.call({"GET", c.path, "", "", stale}).status, 200) << what;
  }

  // Each copy has its own validator; the entry page is revalidated, hashed assets are not.
  const auto br = server.call({"GET", "/", "", "", {"Accept-Encoding: br"}});
  const auto plain = server.get("/");
  EXPECT_NE(br.header("etag"), plain.header("etag"));
  EXPECT_EQ(plain.header("cache-control"), "no-cache");
  EXPECT_EQ(server.get("/assets/app-1234.js").header("cache-control"),
            "public, max-age=31536000, immutable");
  EXPECT_EQ(server
                .call({"GET",
                       "/",
                       "",
                       "",
                       {"Accept-Encoding: gzip", "If-None-Match: " + br.header("etag")}})
                .status,
            200);

  // A rebuilt entry page gets a new validator (the old one no longer matches).
  const std::string old_etag = plain.header("etag");
  std::ofstream(ui / "index.html") << "<!doctype html><title>rebuilt, longer</title>";
  const auto rebuilt = server.call({"GET", "/", "", "", {"If-None-Match: " + old_etag}});
  EXPECT_EQ(rebuilt.status, 200);
  EXPECT_EQ(rebuilt.body, "<!doctype html><title>rebuilt, longer</title>");
  EXPECT_NE(rebuilt.header("etag"), old_etag);
  fs::remove_all(ui);
}

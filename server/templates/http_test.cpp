// The template requests over real HTTP against the real binary: the decks the
// build generates (found beside the binary without any setting), their
// versions, and who may fetch them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/server_fixture.h"

using namespace pelorin::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPptx =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation";

class TemplateRequests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new TestServer();
    server_->start();
    staff_ = new std::string(server_->token_for("worship_team"));
  }
  static void TearDownTestSuite() {
    delete staff_;
    delete server_;
  }
  static TestServer* server_;
  static std::string* staff_;
};
TestServer* TemplateRequests::server_ = nullptr;
std::string* TemplateRequests::staff_ = nullptr;

bool is_zip(const std::string& body) {
  return body.rfind("PK\x03\x04", 0) == 0;
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(TemplateRequests, TheBuiltDecksAreServed) {
  const auto deck = server_->get("/v1/bulletins/template/file", *staff_);
  ASSERT_EQ(deck.status, 200) << deck.body;
  EXPECT_EQ(deck.header("content-type"), kPptx);
  EXPECT_EQ(deck.body, file_bytes(fs::path(PELORIN_BUILT_ASSETS) / "template.pptx"));

  const auto slides = server_->get("/v1/bulletins/template/slides", *staff_);
  ASSERT_EQ(slides.status, 200);
  EXPECT_EQ(slides.json(), Json({{"totalSlides", 38}}));

  for (int month = 1; month <= 12; ++month) {
    const auto r =
        server_->get("/v1/bulletins/template/birthday/" + std::to_string(month), *staff_);
    EXPECT_EQ(r.status, 200) << month;
    EXPECT_EQ(r.header("content-type"), kPptx) << month;
    EXPECT_TRUE(is_zip(r.body)) << month;
  }
  for (const char* key : {"christmas", "chinese_new_year", "mothers_day", "outing"}) {
    const auto r = server_->get(std::string("/v1/bulletins/template/theme/") + key, *staff_);
    EXPECT_EQ(r.status, 200) << key;
    EXPECT_TRUE(is_zip(r.body)) << key;
  }
}

TEST_F(TemplateRequests, WhatDoesNotExistIsNotFound) {
  for (const char* path :
       {"/v1/bulletins/template/birthday/0", "/v1/bulletins/template/birthday/13",
        "/v1/bulletins/template/birthday/01", "/v1/bulletins/template/birthday/may",
        "/v1/bulletins/template/theme/baptism", "/v1/bulletins/template/theme/special_report",
        "/v1/bulletins/template/theme/custom_abc123", "/v1/bulletins/template/theme/..%2Ftemplate",
        "/v1/bulletins/template/theme/%2E%2E"}) {
    const auto r = server_->get(path, *staff_);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(r.error(), "not_found") << path;
    EXPECT_EQ(r.header("content-type"), "application/json") << path;
  }
}

TEST_F(TemplateRequests, AHeldVersionIsNotSentAgain) {
  for (const char* path : {"/v1/bulletins/template/file", "/v1/bulletins/template/birthday/6",
                           "/v1/bulletins/template/theme/easter"}) {
    const auto first = server_->get(path, *staff_);
    const std::string etag = first.header("etag");
    ASSERT_FALSE(etag.empty()) << path;
    EXPECT_EQ(first.header("cache-control"), "no-cache") << path;
    EXPECT_EQ(server_->get(path, *staff_).header("etag"), etag) << path;

    const auto held = server_->call({"GET", path, "", *staff_, {"If-None-Match: " + etag}});
    EXPECT_EQ(held.status, 304) << path;
    EXPECT_TRUE(held.body.empty()) << path;
    EXPECT_EQ(held.header("etag"), etag) << path;

    const auto other = server_->call({"GET", path, "", *staff_, {"If-None-Match: \"other\""}});
    EXPECT_EQ(other.status, 200) << path;
    EXPECT_EQ(other.body, first.body) << path;
  }
  // The birthday slides are different files with different versions.
  EXPECT_NE(server_->get("/v1/bulletins/template/birthday/1", *staff_).header("etag"),
            server_->get("/v1/bulletins/template/birthday/2", *staff_).header("etag"));
}

TEST_F(TemplateRequests, StaffMayFetchOthersMayNot) {
  std::string out;
  ASSERT_EQ(server_->run_command({"api-keys", "add", "--role", "worship_team"}, "", &out), 0);
  const std::string key = out.substr(0, out.find('\n'));
  const std::string member = server_->token_for("member");
  const std::string vip = server_->token_for("vip");
  struct Who {
    std::string token;
    long status;
    const char* error;
  };
  const Who callers[] = {
      {"", 401, "unauthorized"},
      {"not-a-token", 401, "unauthorized"},
      {member, 403, "bulletin_forbidden"},
      {vip, 403, "bulletin_forbidden"},
      {server_->token_for("creator"), 200, ""},
      {server_->admin_token(), 200, ""},
      {*staff_, 200, ""},
      {key, 200, ""},
  };
  for (const char* path :
       {"/v1/bulletins/template/file", "/v1/bulletins/template/slides",
        "/v1/bulletins/template/birthday/3", "/v1/bulletins/template/theme/easter"}) {
    for (const auto& who : callers) {
      const auto r = server_->get(path, who.token);
      EXPECT_EQ(r.status, who.status) << path << " " << who.token;
      EXPECT_EQ(r.error(), who.error) << path << " " << who.token;
    }
  }
}

TEST(TemplateFolder, AMissingTemplateIsNotFoundAndAReplacedOneIsServedAtOnce) {
  const fs::path assets = make_temp_dir("pelorin-assets-");
  TestServer server({"--assets", assets.string()});
  server.start();
  const std::string staff = server.token_for("worship_team");
  EXPECT_EQ(server.get("/v1/bulletins/template/file", staff).status, 404);
  EXPECT_EQ(server.get("/v1/bulletins/template/slides", staff).status, 404);
  EXPECT_EQ(server.get("/v1/bulletins/template/birthday/1", staff).status, 404);

  // An operator drops in another deck: no restart needed.
  fs::copy_file(fs::path(PELORIN_PPTX_FIXTURES) / "pptxgenjs.pptx", assets / "template.pptx");
  const auto deck = server.get("/v1/bulletins/template/file", staff);
  EXPECT_EQ(deck.status, 200);
  EXPECT_EQ(deck.body, file_bytes(assets / "template.pptx"));
  EXPECT_EQ(server.get("/v1/bulletins/template/slides", staff).json()["totalSlides"], 3);
  fs::remove_all(assets);
}

}  // namespace

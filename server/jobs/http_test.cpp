// Jobs over real HTTP: create, store the output as multipart, read it back.
#include <gtest/gtest.h>

#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

const std::string kBoundary = "----pelorin-job-boundary";

std::string form(const std::string& field, const std::string& content) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + field +
         "\"; filename=\"merged.pptx\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
         content + "\r\n--" + kBoundary + "--\r\n";
}

class JobsHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestServer();
    server->start();
    staff = new std::string(server->token_for("worship_team"));
    member = new std::string(server->token_for("member"));
  }
  static void TearDownTestSuite() {
    delete member;
    delete staff;
    delete server;
  }
  static HttpResult put_output(const std::string& job, const std::string& body,
                               const std::string& token) {
    return server->call({"PUT",
                         "/v1/jobs/" + job + "/output",
                         body,
                         token,
                         {"Content-Type: multipart/form-data; boundary=" + kBoundary}});
  }
  static std::string new_job() {
    const auto r = server->call({"POST", "/v1/jobs", "", *staff});
    EXPECT_EQ(r.status, 201) << r.body;
    return r.json()["job"]["id"].get<std::string>();
  }
  static TestServer* server;
  static std::string* staff;
  static std::string* member;
};
TestServer* JobsHttp::server = nullptr;
std::string* JobsHttp::staff = nullptr;
std::string* JobsHttp::member = nullptr;

}  // namespace

TEST_F(JobsHttp, OutputIsStoredAsAFileOfTheJob) {
  const std::string job = new_job();
  EXPECT_TRUE(server->get("/v1/jobs/" + job, *staff).json()["job"]["outputBlobId"].is_null());

  const auto put = put_output(job, form("file", "PK-saved-deck"), *staff);
  ASSERT_EQ(put.status, 200) << put.body;
  const std::string blob = put.json()["job"]["outputBlobId"].get<std::string>();

  EXPECT_EQ(server->get("/v1/jobs/" + job, *staff).json()["job"]["outputBlobId"], blob);
  const auto content = server->get("/v1/blobs/" + blob + "/content", *staff);
  ASSERT_EQ(content.status, 200);
  EXPECT_EQ(content.body, "PK-saved-deck");
}

TEST_F(JobsHttp, RefusalsCarryTheirCodes) {
  const std::string job = new_job();
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    std::string token;
    std::string content_type;
    long status;
    const char* error;
  };
  const std::string multipart = "multipart/form-data; boundary=" + kBoundary;
  const Case cases[] = {
      {"unknown job", "no-such-job", form("file", "PK"), *staff, multipart, 404, "not_found"},
      {"no file field", job, form("attachment", "PK"), *staff, multipart, 400, "missing_file"},
      {"not multipart", job, "PK", *staff, "text/plain", 400, "missing_file"},
      {"member may not merge", job, form("file", "PK"), *member, multipart, 403, "merge_forbidden"},
      {"no credentials", job, form("file", "PK"), "", multipart, 401, "unauthorized"},
  };
  for (const auto& c : cases) {
    const auto r = server->call({"PUT",
                                 "/v1/jobs/" + c.path + "/output",
                                 c.body,
                                 c.token,
                                 {"Content-Type: " + c.content_type}});
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
  EXPECT_EQ(server->call({"POST", "/v1/jobs", "[1]", *staff}).error(), "invalid_json");
  EXPECT_EQ(server->call({"POST", "/v1/jobs", "", *member}).status, 403);
  EXPECT_EQ(server->get("/v1/jobs/no-such-job", *staff).status, 404);
  // The refused writes left the job without output.
  EXPECT_TRUE(server->get("/v1/jobs/" + job, *staff).json()["job"]["outputBlobId"].is_null());
}

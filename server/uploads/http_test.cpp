// Uploads and stored files over real HTTP.
#include <gtest/gtest.h>

#include "tests/s3_daemon.h"
#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

class UploadsHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestServer();
    server->start();
    staff = new std::string(server->token_for("worship_team"));
  }
  static void TearDownTestSuite() {
    delete staff;
    delete server;
  }
  static TestServer* server;
  static std::string* staff;
};
TestServer* UploadsHttp::server = nullptr;
std::string* UploadsHttp::staff = nullptr;

const std::string kBoundary = "----pelorin-test-boundary";

std::string form(const std::string& file_name, const std::string& content,
                 const std::vector<std::pair<std::string, std::string>>& fields = {}) {
  std::string body;
  for (const auto& [k, v] : fields) {
    body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" +
            v + "\r\n";
  }
  if (!file_name.empty()) {
    std::string quoted;  // a quoted-string, as browsers send names with quotes
    for (char c : file_name) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
            quoted + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
  }
  return body + "--" + kBoundary + "--\r\n";
}

HttpResult upload(const TestServer& s, const std::string& body, const std::string& token) {
  return s.call({"POST",
                 "/v1/uploads",
                 body,
                 token,
                 {"Content-Type: multipart/form-data; boundary=" + kBoundary}});
}

HttpResult chunk(const TestServer& s, const std::string& id, int index, const std::string& bytes,
                 const std::string& token) {
  return s.call({"POST",
                 "/v1/uploads/" + id + "/chunks/" + std::to_string(index),
                 bytes,
                 token,
                 {"Content-Type: application/octet-stream"}});
}

}  // namespace

TEST_F(UploadsHttp, SingleUploadStoresContentWithTypeAndName) {
  const auto r =
      upload(*server, form("Song \"A\".pptx", "PK-bytes", {{"notes", "bulletin:1:worship-lyrics"}}),
             *staff);
  ASSERT_EQ(r.status, 200) << r.body;
  const Json b = r.json();
  EXPECT_EQ(b["size"], 8);
  EXPECT_EQ(b["mimeType"],
            "application/vnd.openxmlformats-officedocument.presentationml.presentation");

  const auto content =
      server->get("/v1/blobs/" + b["blobId"].get<std::string>() + "/content", *staff);
  ASSERT_EQ(content.status, 200);
  EXPECT_EQ(content.body, "PK-bytes");
  EXPECT_EQ(content.header("content-type"), b["mimeType"]);
  // The quote in the name cannot end the header value early.
  EXPECT_EQ(content.header("content-disposition"),
            "attachment; filename=\"Song _A_.pptx\"; filename*=UTF-8''Song%20%22A%22.pptx");

  const auto preview =
      server->get("/v1/blobs/" + b["blobId"].get<std::string>() + "/preview.pptx", *staff);
  EXPECT_EQ(preview.status, 200);
  EXPECT_EQ(preview.body, "PK-bytes");
}

TEST_F(UploadsHttp, ReuseExistingHandsBackTheEarlierBlob) {
  const std::string body = form("same.pdf", "identical content", {{"reuseExisting", "1"}});
  const Json first = upload(*server, body, *staff).json();
  const Json again = upload(*server, body, *staff).json();
  EXPECT_EQ(again["blobId"], first["blobId"]);
  EXPECT_EQ(again["reused"], true);
  const Json without = upload(*server, form("same.pdf", "identical content"), *staff).json();
  EXPECT_NE(without["blobId"], first["blobId"]);
}

TEST_F(UploadsHttp, BadUploadsGetCodesTheClientUnderstands) {
  EXPECT_EQ(upload(*server, form("", "", {{"title", "no file"}}), *staff).error(), "missing_file");
  std::string truncated = form("cut.pptx", std::string(1000, 'x'));
  truncated.resize(truncated.size() - 30);
  const auto cut = upload(*server, truncated, *staff);
  EXPECT_EQ(cut.status, 400);
  EXPECT_EQ(cut.error(), "missing_file");
  const auto not_form =
      server->call({"POST", "/v1/uploads", "plain", *staff, {"Content-Type: text/plain"}});
  EXPECT_EQ(not_form.error(), "missing_file");

  EXPECT_EQ(server->get("/v1/blobs/00000000-0000-4000-8000-000000000000/content", *staff).error(),
            "unknown_blob_id");
  const Json text = upload(*server, form("notes.txt", "hello"), *staff).json();
  const auto preview =
      server->get("/v1/blobs/" + text["blobId"].get<std::string>() + "/preview.pptx", *staff);
  EXPECT_EQ(preview.status, 503);
  EXPECT_EQ(preview.error(), "preview_conversion_failed");
}

TEST_F(UploadsHttp, ChunkedUploadAssemblesOnlyWhenComplete) {
  const std::string content = std::string(70000, 'a') + std::string(70000, 'b') + "tail";
  const auto init = server->send("POST", "/v1/uploads/init",
                                 {{"filename", "big.pptx"},
                                  {"size", content.size()},
                                  {"chunkSize", 70000},
                                  {"reuseExisting", true}},
                                 *staff);
  ASSERT_EQ(init.status, 200) << init.body;
  const Json u = init.json();
  ASSERT_EQ(u["chunkSize"], 70000);
  ASSERT_EQ(u["totalChunks"], 3);
  const std::string id = u["uploadId"];

  EXPECT_EQ(chunk(*server, id, 1, content.substr(70000, 70000), *staff).json()["received"], 1);
  const auto early = server->send("POST", "/v1/uploads/" + id + "/complete", nullptr, *staff);
  EXPECT_EQ(early.status, 409);
  EXPECT_EQ(early.error(), "incomplete_upload");

  EXPECT_EQ(chunk(*server, id, 0, content.substr(0, 70000), *staff).json()["index"], 0);
  // A repeated chunk is accepted again and counted once.
  EXPECT_EQ(chunk(*server, id, 0, content.substr(0, 70000), *staff).json()["received"], 2);
  EXPECT_EQ(chunk(*server, id, 2, "wrong length", *staff).error(), "missing_chunk");
  EXPECT_EQ(chunk(*server, id, 3, "tail", *staff).error(), "missing_chunk");
  EXPECT_EQ(chunk(*server, id, 2, "tail", *staff).json()["received"], 3);

  // Another user cannot touch this session.
  const std::string other = server->token_for("creator");
  EXPECT_EQ(chunk(*server, id, 2, "tail", other).error(), "upload_not_found");

  const auto done = server->send("POST", "/v1/uploads/" + id + "/complete", nullptr, *staff);
  ASSERT_EQ(done.status, 200) << done.body;
  const std::string blob = done.json()["blobId"];
  EXPECT_EQ(server->get("/v1/blobs/" + blob + "/content", *staff).body, content);
  EXPECT_EQ(
      server->send("POST", "/v1/uploads/" + id + "/complete", nullptr, *staff).json()["blobId"],
      blob);

  EXPECT_EQ(chunk(*server, "00000000-0000-4000-8000-000000000000", 0, "x", *staff).error(),
            "upload_not_found");
  const auto too_big = server->send("POST", "/v1/uploads/init",
                                    {{"filename", "huge.bin"}, {"size", 1LL << 40}}, *staff);
  EXPECT_EQ(too_big.status, 413);
  EXPECT_EQ(too_big.error(), "file_too_large");
}

TEST_F(UploadsHttp, OpenUploadSessionsAreCappedPerUser) {
  const std::string uploader = server->token_for("creator");
  const Json init = {{"filename", "f.bin"}, {"size", 10}};
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(server->send("POST", "/v1/uploads/init", init, uploader).status, 200);
  const auto refused = server->send("POST", "/v1/uploads/init", init, uploader);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.error(), "too_many_uploads");
  EXPECT_EQ(server->send("POST", "/v1/uploads/init", init, *staff).status, 200);
}

TEST_F(UploadsHttp, FilesNeedTheRightRole) {
  const std::string member = server->token_for("member");
  EXPECT_EQ(upload(*server, form("a.txt", "x"), member).error(), "upload_forbidden");
  EXPECT_EQ(
      server->send("POST", "/v1/uploads/init", {{"filename", "a"}, {"size", 1}}, member).error(),
      "upload_forbidden");
  const Json b = upload(*server, form("a.txt", "x"), *staff).json();
  const auto refused =
      server->get("/v1/blobs/" + b["blobId"].get<std::string>() + "/content", member);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.error(), "download_forbidden");
  EXPECT_EQ(server->get("/v1/blobs/" + b["blobId"].get<std::string>() + "/content").status, 401);

  // A role change applies to the token already in use, at once.
  const Json promoted = server->register_user("promoted@example.org");
  const std::string token = promoted["token"];
  EXPECT_EQ(upload(*server, form("b.txt", "y"), token).status, 403);
  ASSERT_EQ(server
                ->send("PATCH", "/v1/admin/users/" + promoted["user"]["id"].get<std::string>(),
                       {{"role", "worship_team"}}, server->admin_token())
                .status,
            200);
  EXPECT_EQ(upload(*server, form("b.txt", "y"), token).status, 200);
}

// Several instances on one PostgreSQL database, each with a data folder of its
// own: a file stored through one is read through the other, also when the
// chunks of one upload alternate between them.
TEST(UploadsInstances, FilesStoredThroughOneInstanceAreReadThroughAnother) {
  const char* pg = std::getenv("PELORIN_TEST_PG_HOST");
  if (pg == nullptr || *pg == '\0') GTEST_SKIP() << "needs PostgreSQL";
  TestServer first;
  first.start();
  TestServer second({"--database", first.database_url()});
  second.start();
  const std::string staff = first.token_for("worship_team");

  // Past one database row (1 MiB), with a byte of every value.
  std::string content;
  for (int i = 0; i < (1 << 20) + 4321; ++i) content += static_cast<char>((i * 7 + i / 256) & 0xff);
  const auto single = upload(first, form("deck.pptx", content), staff);
  ASSERT_EQ(single.status, 200) << single.body;
  const std::string path = "/v1/blobs/" + single.json()["blobId"].get<std::string>() + "/content";
  const auto read = second.get(path, staff);
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(read.body, content);
  EXPECT_EQ(second.get(path, staff).body, content) << "read again from the local copy";

  const std::string chunked = content.substr(0, 3 * 70000 - 5);
  const auto init = second.send(
      "POST", "/v1/uploads/init",
      {{"filename", "split.bin"}, {"size", chunked.size()}, {"chunkSize", 70000}}, staff);
  ASSERT_EQ(init.status, 200) << init.body;
  const std::string id = init.json()["uploadId"];
  const TestServer* by_index[] = {&first, &second, &first};
  for (int i = 0; i < 3; ++i) {
    const auto r = chunk(*by_index[i], id, i, chunked.substr(i * 70000, 70000), staff);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["received"], i + 1) << "chunks counted across instances";
  }
  const auto done = second.send("POST", "/v1/uploads/" + id + "/complete", nullptr, staff);
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(
      first.get("/v1/blobs/" + done.json()["blobId"].get<std::string>() + "/content", staff).body,
      chunked);
}

std::string server_log(const TestServer& s) {
  return read_text(s.data_dir() / "server.log");
}

// With the files in S3-compatible storage: a file past one request goes up in
// parts, a second instance with an empty local copy reads it back, upload
// chunks are objects only while their session is open, and the secret key
// appears in no log, not even when the store refuses the credentials.
TEST(UploadsOnS3, LargeFilesAndChunksGoThroughTheObjectStore) {
  if (!testing_s3()) GTEST_SKIP() << "runs with PELORIN_TEST_BLOB_STORE=s3";
  TestServer first;
  first.start();
  TestServer second({"--database", first.database_url()});
  second.start();
  const std::string staff = first.token_for("worship_team");
  const std::string prefix =
      blob_store_args(first.database_url())[1].substr(std::string("s3://pelorin-test/").size()) +
      "/";

  std::string content((17 << 20) + 12345, '\0');  // three parts of 8 MiB
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 >> 7);
  const auto stored = upload(first, form("service.pptx", content), staff);
  ASSERT_EQ(stored.status, 200) << stored.body;
  const std::string path = "/v1/blobs/" + stored.json()["blobId"].get<std::string>() + "/content";
  EXPECT_EQ(test_s3().keys(prefix + "blobs/").size(), 1u);
  EXPECT_EQ(test_s3().open_multipart_uploads(), 0) << "its parts completed";
  const auto read = second.get(path, staff);
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_TRUE(read.body == content) << "read through the other instance";

  const auto init =
      second.send("POST", "/v1/uploads/init",
                  {{"filename", "split.bin"}, {"size", 2 * 70000}, {"chunkSize", 70000}}, staff);
  const std::string id = init.json()["uploadId"];
  ASSERT_EQ(chunk(first, id, 0, content.substr(0, 70000), staff).status, 200);
  ASSERT_EQ(chunk(second, id, 1, content.substr(70000, 70000), staff).status, 200);
  EXPECT_EQ(test_s3().keys(prefix + "uploads/" + id + "/").size(), 2u);
  const auto done = first.send("POST", "/v1/uploads/" + id + "/complete", nullptr, staff);
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_TRUE(test_s3().keys(prefix + "uploads/").empty()) << "chunks dropped once assembled";
  EXPECT_EQ(test_s3().keys(prefix + "blobs/").size(), 2u);

  TestServer refused({"--s3-access-key-id", "NOT-A-KEY"});
  EXPECT_THROW(refused.start(), std::runtime_error);
  EXPECT_NE(server_log(refused).find("InvalidAccessKeyId"), std::string::npos)
      << server_log(refused);
  for (const TestServer* s : {&first, &second, &refused})
    EXPECT_EQ(server_log(*s).find(test_s3_secret()), std::string::npos);
}

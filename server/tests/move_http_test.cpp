// Moving a church from its SQLite data folder to PostgreSQL with
// `pelorin-server migrate`, checked through the service on both sides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/app.h"
#include "core/crypto.h"
#include "store/move.h"
#include "tests/s3_daemon.h"
#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

const std::string kBoundary = "----pelorin-move-boundary";

HttpResult upload(const TestServer& s, const std::string& name, const std::string& content,
                  const std::string& token) {
  const std::string body = "--" + kBoundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content +
                           "\r\n--" + kBoundary + "--\r\n";
  return s.call({"POST",
                 "/v1/uploads",
                 body,
                 token,
                 {"Content-Type: multipart/form-data; boundary=" + kBoundary}});
}

// Progress output that fails once the records have begun: the move stops
// there as if the process had been killed.
class StopAtRecords : public std::stringbuf {
 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (std::string_view(s, static_cast<std::size_t>(n)).find("records:") != std::string_view::npos)
      throw std::runtime_error("interrupted");
    return std::stringbuf::xsputn(s, n);
  }
};

}  // namespace

TEST(MoveToPostgresql, EveryRecordAndFileReadsTheSameAfterTheMove) {
  const char* pg = std::getenv("PELORIN_TEST_PG_HOST");
  if (pg == nullptr || *pg == '\0') GTEST_SKIP() << "needs the throwaway PostgreSQL cluster";
  const auto folder = make_temp_dir("pelorin-move-");
  const std::string sqlite = "sqlite:" + (folder / "church.db").string();

  // A church on SQLite with accounts, bulletins and files, one in chunks.
  TestServer church({"--database", sqlite, "--blob-store", "folder"});
  church.start();
  const std::string admin = church.admin_token();
  const std::string staff = church.token_for("worship_team");
  const auto created =
      church.send("POST", "/v1/bulletins", {{"serviceDate", "2026-06-14"}}, admin).json();
  const std::string bulletin = "/v1/bulletins/" + created["bulletin"]["id"].get<std::string>();
  ASSERT_EQ(church.send("PATCH", bulletin, {{"verseOfWeek", "詩篇 23:1 — ‘quoted’"}}, admin).status,
            200);
  ASSERT_EQ(church.send("POST", "/v1/bulletins", {{"serviceDate", "2026-06-21"}}, admin).status,
            201);
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
  const std::string single =
      "/v1/blobs/" + upload(church, "歌詞.pptx", bytes, staff).json()["blobId"].get<std::string>() +
      "/content";
  const auto init =
      church.send("POST", "/v1/uploads/init",
                  {{"filename", "split.bin"}, {"size", 100000}, {"chunkSize", 65536}}, staff);
  const std::string id = init.json()["uploadId"];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(church
                  .call({"POST",
                         "/v1/uploads/" + id + "/chunks/" + std::to_string(i),
                         bytes.substr(i * 65536, i == 0 ? 65536 : 100000 - 65536),
                         staff,
                         {"Content-Type: application/octet-stream"}})
                  .status,
              200);
  }
  const std::string chunked = "/v1/blobs/" +
                              church.send("POST", "/v1/uploads/" + id + "/complete", nullptr, staff)
                                  .json()["blobId"]
                                  .get<std::string>() +
                              "/content";
  const std::vector<std::string> reads = {bulletin, "/v1/bulletins", "/v1/admin/users", single,
                                          chunked};
  std::vector<HttpResult> before;
  for (const auto& path : reads) before.push_back(church.get(path, admin));
  church.stop();

  // An empty PostgreSQL database; the new instance has a data folder of its own.
  TestServer moved;
  {
    using namespace pelorin::server;
    crypto_init();
    // Into the store the servers of this run keep their files in.
    std::vector<std::string> args = {"migrate", "--data", church.data_dir().string(), "--from",
                                     sqlite,    "--to",   moved.database_url(),       "--workers",
                                     "2"};
    for (const auto& a : blob_store_args(moved.database_url())) args.push_back(a);
    const auto cmd = parse_command_line(args, process_env());
    Settings from = cmd.settings, to = cmd.settings;
    from.database_url = cmd.migrate_from;
    from.blob_store = "folder";
    to.database_url = cmd.migrate_to;
    App source(from), target(to);
    StopAtRecords stop;
    std::ostream progress(&stop);
    progress.exceptions(std::ios::badbit);
    EXPECT_THROW(store::move_church(source.store(), source.blobs(), target.store(), target.blobs(),
                                    {}, progress),
                 std::runtime_error);
  }
  std::string out;
  ASSERT_EQ(
      church.run_command({"migrate", "--from", sqlite, "--to", moved.database_url()}, "", &out), 0)
      << out << read_text(church.data_dir() / "commands.log");
  EXPECT_NE(out.find("records: bulletins 2 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("2 files were there already"), std::string::npos) << out;

  // An earlier run was interrupted while it copied the records: it left the
  // files, no records, and the run above completed the move.
  moved.start();
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const auto after = moved.get(reads[i], admin);  // sessions moved too
    EXPECT_EQ(after.status, before[i].status) << reads[i];
    EXPECT_EQ(after.body, before[i].body) << reads[i];
    EXPECT_EQ(after.header("content-disposition"), before[i].header("content-disposition"));
  }

  // Once the target holds the church, a second run writes nothing.
  EXPECT_EQ(
      church.run_command({"migrate", "--from", sqlite, "--to", moved.database_url()}, "", &out), 3);
  EXPECT_EQ(moved.get("/v1/bulletins", admin).body, before[1].body);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

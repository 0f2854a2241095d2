// The rotation requests over real HTTP against the real binary, whose drive
// client talks to a fake drive of ours on loopback (testdata/fake_drive.py):
// sign-in, browsing, choosing and syncing, shapes, codes and permissions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/server_fixture.h"

using namespace pelorin::test;

namespace {

// The fake drive as a child process; its key file and port appear in `dir`.
class FakeDrive {
 public:
  explicit FakeDrive(const std::filesystem::path& dir) : key_file(dir / "drive-key.json") {
    const auto port_file = dir / "drive-port";
    const std::string script = std::string(ROTATION_TESTDATA) + "/fake_drive.py";
    pid_ = fork();
    if (pid_ == 0) {
      execlp("python3", "python3", script.c_str(), "--key-file", key_file.c_str(), "--port-file",
             port_file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Making the account's RSA key takes a while on a busy machine.
    for (int i = 0; i < 1200 && !std::filesystem::exists(port_file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(port_file);
    int port = 0;
    in >> port;
    if (!port) throw std::runtime_error("fake drive did not start");
    base = "http://127.0.0.1:" + std::to_string(port);
  }
  ~FakeDrive() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::filesystem::path key_file;
  std::string base;

 private:
  pid_t pid_ = -1;
};

class RotationHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new std::filesystem::path(make_temp_dir("rotation-http"));
    drive = new FakeDrive(*dir);
    server = new TestServer(
        {"--drive-key-file", drive->key_file.string(), "--drive-api-base", drive->base});
    server->start();
    creator = server->token_for("creator");
    staff = server->token_for("worship_team");
  }
  static void TearDownTestSuite() {
    delete server;
    delete drive;
    std::filesystem::remove_all(*dir);
    delete dir;
  }
  static HttpResult choose(const std::string& id_or_link) {
    return server->send("PUT", "/v1/bulletins/drive-sync/rotation-file",
                        {{"fileIdOrUrl", id_or_link}}, creator);
  }

  static std::filesystem::path* dir;
  static FakeDrive* drive;
  static TestServer* server;
  static std::string creator, staff;
};
std::filesystem::path* RotationHttp::dir = nullptr;
FakeDrive* RotationHttp::drive = nullptr;
TestServer* RotationHttp::server = nullptr;
std::string RotationHttp::creator, RotationHttp::staff;

TEST_F(RotationHttp, PermissionsAndRefusals) {
  struct Case {
    const char* what;
    Call call;
    long status;
    const char* error;
  } cases[] = {
      {"staff read the schedules",
       {"GET", "/v1/bulletins/service-rotation/schedule", "", staff},
       200,
       ""},
      {"only managers see the status",
       {"GET", "/v1/bulletins/drive-sync/status", "", staff},
       403,
       "bulletin_forbidden"},
      {"only managers sync",
       {"POST", "/v1/bulletins/drive-sync/sync", "", staff},
       403,
       "bulletin_forbidden"},
      {"only managers browse",
       {"GET", "/v1/bulletins/drive-sync/browse", "", staff},
       403,
       "bulletin_forbidden"},
      {"only managers choose",
       {"PUT", "/v1/bulletins/drive-sync/rotation-file", R"({"fileIdOrUrl":"x"})", staff},
       403,
       "bulletin_forbidden"},
      {"no credentials",
       {"GET", "/v1/bulletins/service-rotation/schedule", "", ""},
       401,
       "unauthorized"},
      {"choose without a file",
       {"PUT", "/v1/bulletins/drive-sync/rotation-file", R"({"fileIdOrUrl":"  "})", creator},
       400,
       "invalid_request"},
      {"a folder id that could change the query",
       {"GET", "/v1/bulletins/drive-sync/browse?folderId=x%27%20or%20true", "", creator},
       400,
       "invalid_request"},
      {"a folder the drive does not know",
       {"GET", "/v1/bulletins/drive-sync/browse?folderId=nope", "", creator},
       404,
       "not_found"},
  };
  for (const auto& c : cases) {
    const auto r = server->call(c.call);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

TEST_F(RotationHttp, BrowseChooseAndSyncAgainstTheDrive) {
  auto status = server->get("/v1/bulletins/drive-sync/status", creator).json();
  EXPECT_EQ(status["configured"], true);
  EXPECT_EQ(status["serviceAccountEmail"], "rotation-sync@pelorin-test.iam.example");
  EXPECT_EQ(status["rotation"]["fileId"], "");

  // The root lists what is shared with the account; a folder its children.
  auto root = server->get("/v1/bulletins/drive-sync/browse", creator).json();
  EXPECT_EQ(root["serviceAccountEmail"], "rotation-sync@pelorin-test.iam.example");
  ASSERT_EQ(root["items"].size(), 3u);
  EXPECT_EQ(root["items"][0], (Json{{"id", "fld_office"},
                                    {"name", "Church office"},
                                    {"mimeType", "application/vnd.google-apps.folder"},
                                    {"modifiedTime", "2026-11-29T08:30:00.000Z"}}));
  const auto office =
      server->get("/v1/bulletins/drive-sync/browse?folderId=%20fld_office%20", creator).json();
  EXPECT_EQ(office["items"].size(), 4u);

  // A pasted link: the workbook is signed in for, downloaded and read.
  auto r = choose("https://drive.google.com/file/d/xlsx_rotation/view?usp=sharing");
  ASSERT_EQ(r.status, 200) << r.body;
  auto answer = r.json();
  EXPECT_EQ(answer["state"]["rotation"]["lastError"], nullptr);
  EXPECT_EQ(answer["state"]["rotation"]["name"], "Rotation 2026.xlsx");
  EXPECT_EQ(answer["state"]["rotationFileId"], "xlsx_rotation");
  EXPECT_TRUE(answer["state"]["rotation"]["lastSyncedAt"].is_string());
  ASSERT_EQ(answer["schedules"].size(), 3u);
  const auto schedules = server->get("/v1/bulletins/service-rotation/schedule", staff).json();
  EXPECT_EQ(schedules["schedules"], answer["schedules"]);
  EXPECT_EQ(schedules["schedules"][0]["weeks"][0]["chair"], "王大明弟兄");

  // A broken workbook is reported and the schedules stay as they were.
  answer = choose("xlsx_broken").json();
  EXPECT_EQ(answer["state"]["rotation"]["lastError"], "drive_rotation_file_failed");
  EXPECT_NE(answer["state"]["rotation"]["lastErrorDetail"].get<std::string>().find("row 4"),
            std::string::npos);
  EXPECT_EQ(server->get("/v1/bulletins/service-rotation/schedule", staff).json(), schedules);

  // The drive's own spreadsheets are exported as .xlsx; a sync reads the file again.
  answer = choose("sheet_native").json();
  EXPECT_EQ(answer["state"]["rotation"]["lastError"], nullptr);
  EXPECT_EQ(answer["state"]["rotation"]["name"], "Service rotation");
  const auto native = answer["schedules"];
  EXPECT_EQ(native[0]["source"], "Service rotation");
  EXPECT_EQ(native[0]["weeks"], schedules["schedules"][0]["weeks"]);
  answer = server->call({"POST", "/v1/bulletins/drive-sync/sync", "", creator}).json();
  EXPECT_EQ(answer["state"]["lastError"], nullptr);
  EXPECT_EQ(answer["schedules"], native);

  // Not a spreadsheet, or not on the drive: refused, the choice stays.
  EXPECT_EQ(choose("pptx_welcome").json()["state"]["rotation"]["lastError"],
            "drive_rotation_file_failed");
  EXPECT_EQ(choose("no_such_file").json()["state"]["rotation"]["lastError"],
            "drive_rotation_file_failed");
  EXPECT_EQ(server->get("/v1/bulletins/drive-sync/status", creator).json()["rotationFileId"],
            "sheet_native");
}

TEST(RotationHttpUnconfigured, EveryDriveRequestSaysItIsNotSetUp) {
  TestServer server;
  server.start();
  const auto creator = server.token_for("creator");
  EXPECT_EQ(server.get("/v1/bulletins/drive-sync/status", creator).json()["configured"], false);
  const auto browse = server.get("/v1/bulletins/drive-sync/browse", creator);
  EXPECT_EQ(browse.error(), "drive_not_configured");
  EXPECT_EQ(server.call({"POST", "/v1/bulletins/drive-sync/sync", "", creator})
                .json()["state"]["lastError"],
            "drive_not_configured");
  EXPECT_EQ(server.get("/v1/bulletins/service-rotation/schedule", creator).json()["schedules"],
            Json::array());
}

}  // namespace

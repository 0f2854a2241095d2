#include "commands/save_download.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace pelorin::host::download;
using pelorin::host::Error;
using Saved = pelorin::host::Result<std::string>;

namespace {

class SaveDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pelorin-save-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Saved save_as(std::optional<std::string> name, std::optional<std::string> folder = std::nullopt) {
    Request r{std::move(name), std::move(folder), &bytes_};
    return save(
        r, [this] { return Saved(dir_.string()); }, *grants_);
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  std::optional<FolderGrants> grants_{std::in_place};
  std::vector<std::uint8_t> bytes_{'P', 'K', 3, 4};
};

TEST(SaveDownloadName, SanitisesAsTheHeaderArrives) {
  struct Case {
    std::string header;
    std::string expected;
  };
  const Case cases[] = {
      {"report.pptx", "report.pptx"},
      {"a%2Fb%5Cc%3Ad%3F.pptx", "c_d_.pptx"},  // path parts dropped, forbidden characters replaced
      {"a/b\\c:d?.pptx", "c_d_.pptx"},
      {"", "download"},
      {"%20%20%20", "download"},
      {"name%20.%20.", "name"},
      {"...", "download"},
      {" . . ", "download"},
      {"..%2F..%2Fetc%2Fpasswd", "passwd"},
      {"name.", "name"},
      {"%E4%B8%BB%E6%97%A5.pptx", "\xE4\xB8\xBB\xE6\x97\xA5.pptx"},  // UTF-8 survives
      {"tab%09name%7F%C2%85.pptx", "tab_name__.pptx"},  // controls and codes 127 to 159
      {"100%zz.pptx", "100%zz.pptx"},                   // a stray percent sign stays
      {"50%.pptx", "50%.pptx"},
      {"a%2", "a%2"},
      {"\xC3\xA9t\xC3\xA9.pptx", "download"},  // raw non-ASCII header counts as empty
      {"<\"|*>", "_____"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitize_file_name(percent_decode(header_text(c.header))), c.expected) << c.header;
  }
}

TEST(SaveDownloadName, CollisionsAreNumberedBeforeTheExtension) {
  struct Case {
    std::string name;
    std::vector<std::string> taken;
    std::string expected;
  };
  const Case cases[] = {
      {"report.pptx", {}, "report.pptx"},
      {"report.pptx", {"report.pptx"}, "report (1).pptx"},
      {"report.pptx", {"report.pptx", "report (1).pptx"}, "report (2).pptx"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {".hidden",
       {".hidden"},
       ".hidden (1)"},  // the only full stop is the first character: no extension
      {"README", {"README"}, "README (1)"},
  };
  for (const auto& c : cases) {
    auto taken = [&](const std::string& n) {
      return std::find(c.taken.begin(), c.taken.end(), n) != c.taken.end();
    };
    EXPECT_EQ(free_name(c.name, taken), c.expected) << c.name;
  }
}

TEST_F(SaveDownload, SameNameThreeTimesNeverOverwrites) {
  std::vector<std::string> written;
  for (int i = 0; i < 3; ++i) {
    bytes_.push_back(static_cast<std::uint8_t>('0' + i));
    const auto r = save_as("report.pptx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    written.push_back(fs::path(r.value()).filename().string());
    EXPECT_EQ(contents(r.value()), std::string(bytes_.begin(), bytes_.end()));
  }
  EXPECT_EQ(written,
            (std::vector<std::string>{"report.pptx", "report (1).pptx", "report (2).pptx"}));
  EXPECT_EQ(contents((dir_ / "report.pptx").string()), std::string("PK\x03\x04"
                                                                   "0",
                                                                   5));
}

TEST_F(SaveDownload, FolderHeaderIsDecodedTrimmedAndCreatedWithParents) {
  const fs::path nested = dir_ / "new folder" / "deeper";
  std::string encoded;
  for (char c : nested.string()) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
  const auto r = save_as("deck.pptx", "%20" + encoded + "%20");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r.value(), (nested / "deck.pptx").string());
  EXPECT_TRUE(fs::is_regular_file(nested / "deck.pptx"));
}

TEST_F(SaveDownload, EmptyOrBlankFolderMeansTheDefaultFolder) {
  for (const auto& folder : {std::optional<std::string>{}, std::optional<std::string>{""},
                             std::optional<std::string>{"%20%09"}}) {
    const auto r = save_as("a.txt", folder);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(fs::path(r.value()).parent_path(), dir_);
  }
}

TEST_F(SaveDownload, FailuresComeBackAsSaveFailedWithText) {
  Request no_body{"a.pptx", std::nullopt, nullptr};
  EXPECT_EQ(save(
                no_body, [] { return Saved("/tmp"); }, *grants_)
                .error(),
            (Error{"save_failed", "expected file bytes"}));

  const auto unknown = save(
      Request{"a.pptx", std::nullopt, &bytes_},
      [] {
        return Saved(Error{"download_dir_unknown", "no downloads folder"});
      },
      *grants_);
  EXPECT_EQ(unknown.error(), (Error{"save_failed", "no downloads folder"}));

  // A folder that cannot be created: its path would run through a file.
  std::ofstream((dir_ / "plain").string()) << "x";
  const std::string blocked = (dir_ / "plain" / "sub").string();
  const auto r = save_as("a.pptx", blocked);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "save_failed");
  EXPECT_EQ(r.error().message.rfind(blocked + ": ", 0), 0u) << r.error().message;
}

TEST_F(SaveDownload, RelativeFolderIsRefusedAndNothingIsWritten) {
  // A relative folder would land wherever the host was started; "undefined" is what a
  // page sends when it encodes a missing value.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  for (const std::string folder : {"undefined", "./out", "a/b", "~/Downloads", "%2E%2E"}) {
    const auto r = save_as("report.pptx", folder);
    EXPECT_FALSE(r.ok()) << folder;
    if (r.ok()) continue;
    EXPECT_EQ(r.error().code, "save_failed");
    EXPECT_NE(r.error().message.find("absolute"), std::string::npos) << r.error().message;
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SaveDownload, OnlyTheDefaultFolderAndFoldersPickedInADialogTakeFiles) {
  const fs::path outside = dir_.string() + "-elsewhere";
  fs::create_directories(outside);
  const auto refused = [&](const std::string& folder) {
    const auto r = save_as("a.txt", folder);
    return !r.ok() && r.error().message.find("folder dialog") != std::string::npos;
  };
  // A page cannot name any folder it likes, nor climb out of the default one.
  EXPECT_TRUE(refused(outside.string()));
  EXPECT_TRUE(refused((dir_ / ".." / outside.filename()).string()));
  EXPECT_TRUE(refused("/etc"));
  EXPECT_TRUE(fs::is_empty(outside));

  // Picked once: it and its sub-folders take files, and the pick is remembered.
  const std::string file = (dir_ / "grants" / "download-folders").string();
  {
    FolderGrants picked(file);
    picked.grant(outside.string() + "/");
    EXPECT_TRUE(picked.allows((outside / "sub").string()));
    EXPECT_FALSE(picked.allows(outside.string() + "x"));
  }
  grants_.emplace(file);
  const auto r = save_as("a.txt", (outside / "sub").string());
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_TRUE(fs::is_regular_file(outside / "sub" / "a.txt"));
  fs::remove_all(outside);
}

}  // namespace

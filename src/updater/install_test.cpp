#include "updater/install.hpp"

#include "updater/test_support.hpp"
#include "updater/updater.hpp"

namespace pelorin::host::updates {
namespace {

using namespace testing;

// An installed 0.1.61 (root/pelorin-0.1.61/pelorin, root/current naming it) and packages made
// the way the release step makes them.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch("install");
    root = dir / "root";
    write(root / "pelorin-0.1.61" / kProgram, "old program");
    fs::permissions(root / "pelorin-0.1.61" / kProgram, fs::perms::owner_all);
    fs::create_directory_symlink("pelorin-0.1.61", root / "current");
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path package(const std::string& version, const std::string& folder = "") {
    const fs::path src = dir / ("src-" + version);
    const std::string name = folder.empty() ? Installation::folder_name(version) : folder;
    write(src / name / kProgram, "program " + version);
    write(src / name / "install", "#!/bin/sh\n");
    fs::permissions(src / name / kProgram, fs::perms::owner_all);
    const fs::path out = dir / (version + ".tar.gz");
    sh("tar -czf '" + out.string() + "' -C '" + src.string() + "' " + name);
    return out;
  }

  // The running version is untouched: same link, same program, no leftovers beside it.
  void expect_unchanged(const Installation& i) {
    EXPECT_EQ(i.current_version(), "0.1.61");
    EXPECT_EQ(read(i.launcher()), "old program");
    EXPECT_FALSE(i.previous_version().has_value());
    for (const auto& entry : fs::directory_iterator(root))
      EXPECT_TRUE(entry.path().filename() == "current" ||
                  entry.path().filename() == "pelorin-0.1.61")
          << "left behind: " << entry.path();
  }

  fs::path dir;
  fs::path root;
};

TEST_F(InstallTest, InstallsBesideTheRunningVersionAndSwitchesToIt) {
  const Installation i(root);
  ASSERT_TRUE(i.install(package("0.1.62"), "0.1.62").ok());
  EXPECT_EQ(i.current_version(), "0.1.62");
  EXPECT_EQ(i.previous_version(), "0.1.61");
  EXPECT_EQ(read(i.launcher()), "program 0.1.62");
  EXPECT_EQ(read(root / "pelorin-0.1.61" / kProgram), "old program");

  // A third version keeps only the one before it.
  ASSERT_TRUE(i.install(package("0.1.63"), "0.1.63").ok());
  EXPECT_EQ(i.current_version(), "0.1.63");
  EXPECT_EQ(i.previous_version(), "0.1.62");
  EXPECT_FALSE(fs::exists(root / "pelorin-0.1.61"));
  EXPECT_FALSE(fs::exists(root / ".staging-pelorin-0.1.63"));
}

TEST_F(InstallTest, AFailureAtAnyStepLeavesTheRunningVersionAsItWas) {
  const fs::path pkg = package("0.1.62");
  for (const Step failing : {Step::stage, Step::unpack, Step::check, Step::place,
                             Step::link_previous, Step::link_current}) {
    SCOPED_TRACE(static_cast<int>(failing));
    const Installation i(root);
    const auto r = i.install(pkg, "0.1.62", [failing](Step step) -> Result<> {
      if (step == failing) return Error{"install_failed", "No space left on device"};
      return {};
    });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "No space left on device");
    expect_unchanged(i);
  }
}

TEST_F(InstallTest, PackagesThatAreNotAVersionFolderAreRefused) {
  write(dir / "truncated.tar.gz", read(package("0.1.62")).substr(0, 60));
  write(dir / "escape" / "evil", "x");
  sh("tar -czf '" + (dir / "escape.tar.gz").string() + "' -C '" + (dir / "escape").string() +
     "' --transform 's,^,../,' evil");
  fs::create_directories(dir / "linked" / "pelorin-0.1.62");
  fs::create_symlink("/etc/passwd", dir / "linked" / "pelorin-0.1.62" / kProgram);
  sh("tar -czf '" + (dir / "linked.tar.gz").string() + "' -C '" + (dir / "linked").string() +
     "' pelorin-0.1.62");
  struct Case {
    const char* name;
    fs::path package;
    const char* code;
  } cases[] = {
      {"truncated download", dir / "truncated.tar.gz", "unpack_failed"},
      {"not an archive", dir / "truncated.tar.gz", "unpack_failed"},
      {"folder of another version", package("0.1.9", "pelorin-0.1.9"), "install_failed"},
      {"entry outside the folder", dir / "escape.tar.gz", "unpack_failed"},
      {"symbolic link", dir / "linked.tar.gz", "unpack_failed"},
  };
  write(dir / "text.tar.gz", "just text");
  cases[1].package = dir / "text.tar.gz";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Installation i(root);
    const auto r = i.install(c.package, "0.1.62");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, c.code);
    expect_unchanged(i);
  }
  EXPECT_FALSE(fs::exists(root.parent_path() / "evil"));
}

TEST_F(InstallTest, ReturningToThePreviousVersionDeclinesTheOneLeft) {
  const Installation i(root);
  const auto none = i.return_to_previous();
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().code, "no_previous_version");

  ASSERT_TRUE(i.install(package("0.1.62"), "0.1.62").ok());
  const auto back = i.return_to_previous();
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), "0.1.61");
  EXPECT_EQ(read(i.launcher()), "old program");
  EXPECT_EQ(i.previous_version(), "0.1.62");
  EXPECT_EQ(i.declined_version(), "0.1.62");

  // A later release installs again and clears the mark.
  ASSERT_TRUE(i.install(package("0.1.63"), "0.1.63").ok());
  EXPECT_FALSE(i.declined_version().has_value());
}

TEST_F(InstallTest, OnlyAProgramStartedThroughAnInstallationHasOne) {
  const auto installed = Installation::of_program(root / "current" / kProgram);
  ASSERT_TRUE(installed.has_value());
  EXPECT_EQ(fs::canonical(installed->root()), fs::canonical(root));
  write(dir / "build" / "bin" / kProgram, "built");
  EXPECT_FALSE(Installation::of_program(dir / "build" / "bin" / kProgram).has_value());
  EXPECT_FALSE(Installation::of_program(dir / "missing").has_value());
}

// The whole path after the download: signature, signed version, then the install.
TEST_F(InstallTest, OnlyAPackageSignedWithOurKeyForTheOfferedVersionIsInstalled) {
  make_key(dir / "ours");
  make_key(dir / "other");
  const auto key = minisign::parse_public_key(read(dir / "ours.pub")).value();
  const fs::path pkg = package("0.1.62");
  const std::string platform = platform_key();
  const auto offer_signed = [&](const char* key_name, const std::string& comment) {
    const fs::path sig = dir / "package.minisig";
    sign(dir / key_name, pkg, sig, comment);
    Offer o;
    o.version = "0.1.62";
    o.signature = read(sig);
    return o;
  };
  struct Case {
    const char* name;
    Offer offer;
    bool good;
  } cases[] = {
      {"ours", offer_signed("ours", "version:0.1.62 platform:" + platform), true},
      {"another key", offer_signed("other", "version:0.1.62 platform:" + platform), false},
      {"an older package passed off as newer",
       offer_signed("ours", "version:0.1.60 platform:" + platform), false},
      {"another platform", offer_signed("ours", "version:0.1.62 platform:windows-x86_64"), false},
      {"no signed version", offer_signed("ours", "timestamp:1"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = verify_package(key, c.offer, platform, pkg);
    EXPECT_EQ(r.ok(), c.good);
    if (!c.good) {
      EXPECT_EQ(r.error().code, "bad_signature");
    }
  }
}

}  // namespace
}  // namespace pelorin::host::updates

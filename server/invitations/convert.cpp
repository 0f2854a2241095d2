#include "invitations/convert.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "store/blob_store.h"

extern char** environ;

namespace pelorin::server::invitations {
namespace fs = std::filesystem;
namespace {

fs::path find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A folder only this process can read, removed with everything in it.
class PrivateDir {
 public:
  PrivateDir() {
    std::string templ = (fs::temp_directory_path() / "pelorin-ppt-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
  }
  ~PrivateDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs `args` in a process group of its own; false on failure or time out.
bool run(const std::vector<std::string>& args, std::chrono::seconds limit) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() >= end) {
      std::cerr << "invitations: presentation conversion ran past " << limit.count()
                << " s and was stopped\n";
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

PptConverter::PptConverter(fs::path program, std::chrono::seconds limit)
    : program_(std::move(program)), limit_(limit) {
  if (program_.empty()) program_ = find_on_path("soffice");
  if (program_.empty()) program_ = find_on_path("libreoffice");
}

std::optional<std::string> PptConverter::to_pptx(std::string_view ppt) const {
  if (!available()) return std::nullopt;
  const PrivateDir dir;
  const fs::path in = dir.path() / "upload.ppt";
  const fs::path out = dir.path() / "out";
  store::write_file_durably(in, ppt, false);
  fs::create_directories(out);
  const bool ok = run({program_.string(), "--headless", "--norestore", "--nolockcheck",
                       "-env:UserInstallation=file://" + (dir.path() / "profile").string(),
                       "--convert-to", "pptx", "--outdir", out.string(), in.string()},
                      limit_);
  const fs::path result = out / "upload.pptx";
  if (!ok || !fs::exists(result)) return std::nullopt;
  std::ifstream file(result, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace pelorin::server::invitations

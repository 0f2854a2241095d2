#pragma once
// Runs a helper program (the downloader, ffmpeg) as a child process: an
// argument vector, never a shell, a time limit, and the tail of what it wrote
// to its error output for the log and for telling failures apart.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::server::media {

// `name` itself when it holds a slash and is executable, else the first
// executable of that name on PATH; nullopt when there is none.
std::optional<std::filesystem::path> find_program(const std::string& name);

struct RunResult {
  bool started = false;
  bool timed_out = false;
  bool cancelled = false;  // `cancel` was set (the service is stopping)
  int exit_code = -1;
  std::string error_tail;  // last 4 KiB of standard error
};

// Past `limit`, or once `cancel` is set, the child's whole process group is
// killed (the downloader starts ffmpeg); a child outliving a crashed service
// is killed with it.
RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds limit, const std::atomic<bool>* cancel = nullptr);

}  // namespace pelorin::server::media

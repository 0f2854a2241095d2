#pragma once
// Runs a helper program (the downloader, ffmpeg) as a child process: an
// argument vector, never a shell, a time limit, and the tail of what it wrote
// to its error output for the log and for telling failures apart.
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
  int exit_code = -1;
  std::string error_tail;  // last 4 KiB of standard error
};

RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds limit);

}  // namespace pelorin::server::media

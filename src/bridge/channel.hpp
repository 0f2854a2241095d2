// What travels through the invocation channel, independent of how the window system
// carries it: one call from a page, its one answer, and the envelope the page reads.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace pelorin::host::bridge {

using Bytes = std::vector<std::uint8_t>;

// One call from a page.
struct Invocation {
  std::string label;  // the calling window, as the host knows it
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<Bytes> body;  // raw bytes when the page sent any
};

// A successful answer: a JSON value, and raw bytes for the calls that return a body.
struct Reply {
  nlohmann::json value;
  std::optional<Bytes> body;
};

class Outcome : public Result<Reply> {
 public:
  using Result<Reply>::Result;
  static Outcome success(nlohmann::json value = nullptr) { return Reply{std::move(value), {}}; }
  static Outcome failure(Error error) { return error; }
  static Outcome failure(std::string code, std::string message) {
    return Error{std::move(code), std::move(message)};
  }
};

using Respond = std::function<void(Outcome)>;

// {"ok": value} or {"error": {"code", "message"}}: what the page's invoke() resolves or
// rejects with. The body, when there is one, travels beside the envelope.
nlohmann::json envelope(const Outcome& outcome);

// Every call gets exactly one answer: the transports hand the dispatcher this wrapper, so a
// command that answers twice (a late callback after a timeout) cannot reach the page twice.
Respond answer_once(Respond send);

}  // namespace pelorin::host::bridge

#include "bridge/dispatcher.hpp"

#include <algorithm>
#include <stdexcept>

namespace pelorin::host::bridge {

bool Permissions::allows(const std::string& label, Group group) const {
  if (group == Group::own) return true;
  return std::find(granted_.begin(), granted_.end(), label) != granted_.end();
}

void Dispatcher::add(const std::string& command, Group group, Handler handler) {
  if (!commands_.emplace(command, Entry{group, std::move(handler)}).second) {
    throw std::logic_error("command registered twice: " + command);
  }
}

void Dispatcher::dispatch(Invocation&& call, Respond respond) const {
  respond = answer_once(std::move(respond));
  const auto it = commands_.find(call.command);
  if (it == commands_.end()) {
    respond(Outcome::failure("unknown_command", "unknown command: " + call.command));
    return;
  }
  if (!permissions_.allows(call.label, it->second.group)) {
    respond(
        Outcome::failure("forbidden", call.command + " is not allowed for window " + call.label));
    return;
  }
  try {
    it->second.handler(std::move(call), respond);
  } catch (const std::exception& e) {
    // Malformed arguments surface as json type errors; the page still gets an answer.
    respond(Outcome::failure("invalid_arguments", e.what()));
  }
}

}  // namespace pelorin::host::bridge

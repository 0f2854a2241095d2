// One place that decides who may call what, and routes each call of the
// invocation channel to its command.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/channel.hpp"

namespace pelorin::host::bridge {

// Groups of operations a permission set grants. The host's own commands are
// outside every set and open to any window of the application.
enum class Group {
  own,
  application,
  events,
  windows,
  webviews,
  network,
  dialogs,
  opener,
  process,
  updater
};

class Permissions {
 public:
  explicit Permissions(std::vector<std::string> granted_labels)
      : granted_(std::move(granted_labels)) {}
  bool allows(const std::string& label, Group group) const;

 private:
  std::vector<std::string> granted_;
};

using Handler = std::function<void(Invocation&&, Respond)>;

class Dispatcher {
 public:
  explicit Dispatcher(Permissions permissions) : permissions_(std::move(permissions)) {}
  // Registering a name twice is a programming error caught at start-up.
  void add(const std::string& command, Group group, Handler handler);
  // Checks the caller's right, then runs the command; every call gets exactly one answer
  // (a second one from the command is dropped).
  void dispatch(Invocation&& call, Respond respond) const;
  bool has(const std::string& command) const { return commands_.contains(command); }

 private:
  struct Entry {
    Group group;
    Handler handler;
  };
  Permissions permissions_;
  std::map<std::string, Entry> commands_;
};

}  // namespace pelorin::host::bridge

// The compiled-in configuration: who the application is, its main window, the
// permission set and the updater settings.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace pelorin::host {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string entry_file;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> windows;  // labels granted the set
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // primary first, then the fallback
  std::string public_key;
  std::string install_mode;
  std::string ca_file;  // certificate authorities for the update servers; empty: the system's
};

struct Config {
  Identity identity;
  platform::WindowOptions main_window;  // url is the entry file's path
  PermissionSet permissions;
  UpdaterSettings updater;
  std::string icon_svg;  // window icon
  std::string scheme;
  std::string origin_host;
  std::string origin() const { return scheme + "://" + origin_host; }
};

Config build_config();

}  // namespace pelorin::host

// Every operation the page can call through the channel, registered in one place.
#pragma once

#include "app/config.hpp"
#include "bridge/dispatcher.hpp"
#include "platform/platform.hpp"
#include "services/http_fetch.hpp"

namespace pelorin::host {

struct Services {
  platform::App& app;
  const Config& config;
  const bridge::Permissions& permissions;
  http::Client& http;
};

void register_operations(bridge::Dispatcher& dispatcher, Services services);

// An absolute URL for a new window: paths and hash routes resolve against the
// local origin; other http(s) addresses pass unchanged; anything else is refused.
std::optional<std::string> resolve_window_url(const Config& config, const std::string& url);

}  // namespace pelorin::host

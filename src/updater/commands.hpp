// The updater's operations as the page calls them.
#pragma once

#include "bridge/dispatcher.hpp"
#include "platform/platform.hpp"
#include "updater/updater.hpp"

namespace pelorin::host::updates {

// updater_check, updater_download_and_install (progress as `updater-progress` events to the
// calling window), updater_previous_version and updater_return_to_previous.
void register_commands(bridge::Dispatcher& dispatcher, platform::App& app, Updater& updater);

}  // namespace pelorin::host::updates

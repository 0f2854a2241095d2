// What the host asks of the desktop around it: the folder chooser, the user's programs for
// links, the file manager, the downloads folder and the window icon.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "platform/linux/compat.hpp"

namespace pelorin::host::platform::gtk {

// A missing SVG loader only costs the icon.
void set_default_icon(const std::string& svg);

// done gets the chosen folder, or nothing when the user cancels.
void choose_folder(GtkWindow* parent, const std::string& start,
                   std::function<void(std::optional<std::string>)> done);

Result<> open_url(const std::string& url);

void reveal(const std::string& path, std::function<void(Result<>)> done);

Result<std::string> downloads_dir();

}  // namespace pelorin::host::platform::gtk

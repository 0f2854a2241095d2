// Small conversions between GLib's owned C strings and errors and the host's types.
#pragma once

#include <string>

#include "platform/linux/compat.hpp"

namespace pelorin::host::platform::gtk {

// Takes ownership of a string GLib allocated; null becomes empty.
inline std::string take_string(gchar* s) {
  std::string out = s != nullptr ? s : "";
  g_free(s);
  return out;
}

// Takes ownership of the error and gives its text.
inline std::string error_message(GError* error) {
  std::string out =
      error != nullptr && error->message != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return out;
}

}  // namespace pelorin::host::platform::gtk

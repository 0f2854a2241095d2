#include "app/config.hpp"

#include "app/build_settings.hpp"

namespace pelorin::host {

Config build_config() {
  Config c;
  c.identity = {"Pelorin", PELORIN_VERSION, "com.pelorin.desktop", "index.html"};
  c.scheme = "pelorin";
  c.origin_host = "localhost";

  c.main_window.label = "main";
  c.main_window.url = "/" + c.identity.entry_file;
  c.main_window.title = "Pelorin — 艾伦谷教会";
  c.main_window.width = 1280;
  c.main_window.height = 840;
  c.main_window.min_width = 960;
  c.main_window.min_height = 640;

  c.permissions = {"pelorin-desktop",
                   "Pelorin desktop — Ellenvale Church bulletin",
                   {"main", "bulletin-slideshow-presenter", "bulletin-slideshow-projector"}};

  c.updater.endpoints = {PELORIN_UPDATE_PRIMARY, PELORIN_UPDATE_FALLBACK};
  c.updater.public_key = PELORIN_UPDATE_PUBKEY;
  c.updater.install_mode = "passive";

  // The cross of the page icon, light on the brand blue so it reads on dark and light panels.
  c.icon_svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">)"
               R"(<rect width="48" height="48" rx="10" fill="#2c5a86"/>)"
               R"(<path fill="#fff" d="M21 7h6v11h11v6H27v17h-6V24H10v-6h11z"/></svg>)";
  return c;
}

}  // namespace pelorin::host

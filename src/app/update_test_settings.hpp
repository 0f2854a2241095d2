// Settings of the programs built only for the update tests (PELORIN_UPDATE_TEST_PROGRAM): their
// own version and key, and the update site with its certificate authority taken from the
// environment. The program users get reads none of this.
#pragma once

#include <cstdlib>
#include <sstream>

#include "app/config.hpp"

namespace pelorin::host {

inline void apply_update_test_settings([[maybe_unused]] Config& c) {
#ifdef PELORIN_UPDATE_TEST_PROGRAM
  c.identity.version = PELORIN_TEST_VERSION;
  c.updater.public_key = PELORIN_TEST_PUBKEY;
  if (const char* endpoints = std::getenv("PELORIN_TEST_UPDATE_ENDPOINTS")) {
    c.updater.endpoints.clear();
    std::istringstream words(endpoints);
    for (std::string url; words >> url;) c.updater.endpoints.push_back(url);
  }
  if (const char* ca = std::getenv("PELORIN_TEST_UPDATE_CA")) c.updater.ca_file = ca;
#endif
}

}  // namespace pelorin::host

#pragma once
// The page that hosts the embedded video player. The player refuses pages
// that send no proper referrer, which the desktop host's local origin cannot;
// served from the service's public origin it can. The interface frames it and
// drives it with postMessage (protocol in server/README.md).
#include <string>
#include <vector>

namespace pelorin::server::media {

struct PlayerPage {
  std::string html;
  std::string content_security_policy;
};

// `allowed_origins`: the pages that may frame it and talk to it.
PlayerPage player_page(const std::string& script_url,
                       const std::vector<std::string>& allowed_origins, const std::string& nonce);

}  // namespace pelorin::server::media

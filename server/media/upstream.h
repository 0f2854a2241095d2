#pragma once
// The one way the service talks to the video service: its data interface
// (with the server's key, or a user's sign-in), its image host and its
// sign-in provider. `HttpVideoService` is the real client over libcurl; tests
// use a loopback fake of the video service, or their own VideoService.
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "media/data_api.h"

namespace pelorin::server::media {

struct UpstreamConfig {
  std::string api_key;  // the server's key for the data interface; empty: not configured
  std::string data_api_base = "https://www.googleapis.com/youtube/v3";
  std::string image_base = "https://i.ytimg.com";
  std::string oauth_authorize_url = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string oauth_token_url = "https://oauth2.googleapis.com/token";
  std::string oauth_client_id;
  std::string oauth_client_secret;  // environment only
  long connect_timeout_ms = 3000;
  long timeout_ms = 8000;  // a whole exchange; an upstream that hangs costs no more
  std::size_t max_answer_bytes = 8u << 20;
};

struct OAuthTokens {
  std::string access_token;
  std::string refresh_token;  // may be empty on a refresh
  long long expires_in_s = 0;
  std::string scope;
};

class VideoService {
 public:
  virtual ~VideoService() = default;
  virtual bool configured() const = 0;        // the data interface has a key
  virtual bool oauth_configured() const = 0;  // users can link their accounts

  virtual Result<SearchPage> search(const std::string& query, int limit,
                                    const std::string& page_token) = 0;
  virtual Result<std::vector<VideoDetails>> videos(const std::vector<std::string>& ids) = 0;
  // One page of a playlist; with `user_token` as that user (private lists).
  virtual Result<ListPage> playlist_items(const std::string& playlist_id,
                                          const std::string& page_token,
                                          const std::string& user_token) = 0;
  virtual Result<AccountPlaylistsPage> account_playlists(const std::string& user_token,
                                                         const std::string& page_token) = 0;
  // Image bytes; `youtube_video_not_found` when the host has none in that quality.
  virtual Result<std::string> thumbnail(const std::string& video_id,
                                        const std::string& quality) = 0;

  virtual std::string consent_url(const std::string& state,
                                  const std::string& redirect_uri) const = 0;
  // Sign-in failures come back as the provider's own code (`invalid_grant`, …)
  // in `provider_error`.
  virtual Result<OAuthTokens> exchange_code(const std::string& code,
                                            const std::string& redirect_uri,
                                            std::string* provider_error) = 0;
  virtual Result<OAuthTokens> refresh(const std::string& refresh_token,
                                      std::string* provider_error) = 0;
};

std::unique_ptr<VideoService> make_http_video_service(UpstreamConfig config);

// Percent-encoding of a query value.
std::string url_encode(std::string_view s);

}  // namespace pelorin::server::media

#pragma once
// The video-service gateway: everything the interface asks of the video
// service goes through here. The server's key and users' sign-ins stay on the
// server, one daily quota is shared by every instance (in the database), and
// answers that do not change are kept: video details and captions in the
// database, thumbnails in a folder, searches for a while in memory.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "core/time.h"
#include "media/data_api.h"
#include "media/secret_box.h"
#include "media/upstream.h"
#include "store/store.h"

namespace pelorin::server::uploads {
class BlobsService;
}

namespace pelorin::server::media {

struct AudioRow;

struct MediaConfig {
  long long daily_quota = 10000;  // units of the data interface per day (UTC)
  long long search_cache_ms = 30LL * 60 * 1000;
  std::filesystem::path thumbnail_dir;
  std::filesystem::path work_dir;  // scratch space of the downloader
  std::string ytdlp = "yt-dlp";
  std::string ffmpeg = "ffmpeg";
  long long extract_limit_ms = 10LL * 60 * 1000;  // the downloader's run, then it is killed
  std::string watch_base = "https://www.youtube.com/watch?v=";
  // Where the sign-in provider sends the browser back, and the origins it may
  // then continue to.
  std::string oauth_redirect_uri;
  std::vector<std::string> return_origins;
};

struct SearchQuery {
  std::string q;
  int limit = 15;
  std::string page_token;
  int offset = 0;
};

// What a sign-in callback ends with: the address the browser goes to.
struct CallbackOutcome {
  std::string location;
};

class MediaService {
 public:
  MediaService(store::Store& store, std::unique_ptr<VideoService> upstream, MediaConfig config,
               std::shared_ptr<SecretBox> secrets, uploads::BlobsService* blobs, Clock clock);

  const VideoService& upstream() const { return *upstream_; }

  // O1 / N6: {results, nextPageToken, nextOffset, hasMore}.
  Result<Json> search(const SearchQuery& query);
  void record_search(const std::string& user_id, const std::string& query);
  // O3: {songs, scope}.
  Json trending(std::size_t limit);
  // Image bytes of a thumbnail: the cached file, fetched once.
  Result<std::filesystem::path> thumbnail(const std::string& video_id, const std::string& quality);
  std::optional<std::filesystem::path> cached_thumbnail(const std::string& video_id,
                                                        const std::string& quality) const;

  // Titles, channels and lengths; the ones not seen before from upstream.
  Result<std::vector<VideoDetails>> details(const std::vector<std::string>& ids);
  std::optional<double> known_duration(const std::string& video_id);
  // Every video of a public playlist (at most 200), with the server's key.
  Result<std::vector<VideoResult>> playlist_videos(const std::string& playlist_id);
  // The same as the signed-in user (their own, also private, playlists).
  Result<std::vector<VideoResult>> account_playlist_videos(const std::string& user_id,
                                                           const std::string& playlist_id);
  // Songs added to worship playlists, for the recommendations.
  void note_added(const std::vector<VideoResult>& videos);

  // O5–O7.
  Json audio_state(const std::string& video_id);
  Result<Json> start_extraction(const std::string& video_id, const std::string& title,
                                const std::function<void(std::function<void()>)>& run_later);
  Result<Json> stream_url(const std::string& video_id);
  // O9: the cues, from the cache or the downloader.
  Result<Json> captions(const std::string& video_id, const std::string& lang);

  // O10–O13.
  Json oauth_status(const std::string& user_id);
  Result<std::string> oauth_start(const std::string& user_id, const std::string& return_url,
                                  const std::string& return_hash,
                                  const std::string& return_playlist_id);
  CallbackOutcome oauth_callback(const std::string& code, const std::string& state,
                                 const std::string& provider_error);
  Result<Json> account_playlists(const std::string& user_id, const std::string& page_token);

  // A deleted user's searches and video-service link go with the account.
  void forget_user(soci::session& sql, const std::string& user_id);

  // The service is stopping: running helper programs are killed and their
  // extractions recorded as failed, so the next request starts them again;
  // quota reserved and not spent goes back to the other instances.
  void stop();

 private:
  // Spends `units` of the shared daily quota; `youtube_quota_exceeded` when spent.
  // Units are reserved in the database a block at a time and spent from
  // memory, so a search costs no database write.
  Status spend(long long units);
  // Upstream said the quota is gone: no further calls today.
  void note_failure(Err e);
  Result<std::string> user_access_token(const std::string& user_id);
  void extract(const std::string& video_id, const std::string& title, const std::string& run_id);
  // An extraction left pending/processing that no run works on any more.
  bool abandoned(const AudioRow& row);
  bool allowed_return(const std::string& url) const;

  store::Store& store_;
  std::unique_ptr<VideoService> upstream_;
  MediaConfig config_;
  std::shared_ptr<SecretBox> secrets_;
  uploads::BlobsService* blobs_;
  Clock clock_;

  struct CachedSearch {
    long long expires_ms;
    Json answer;
  };
  std::mutex cache_mutex_;
  std::map<std::string, CachedSearch> searches_;
  std::mutex quota_mutex_;
  std::string lease_day_;
  long long lease_left_ = 0;    // units reserved for this instance, not yet spent
  std::set<std::string> runs_;  // extraction runs of this instance, queued or running
  std::atomic<bool> stopping_{false};
};

// Answers of a search, shared by the gateway and the invitation page.
Json search_result_json(const VideoResult& r);

}  // namespace pelorin::server::media

#pragma once
// Every SQL statement of the video-service gateway.
#include <optional>
#include <string>
#include <vector>

#include "media/data_api.h"
#include "store/sql.h"

namespace pelorin::server::media {

struct AudioRow {
  std::string video_id;
  std::string status;  // pending, processing, ready, failed
  std::string blob_id;
  std::string title;
  std::string error;
  long long updated_at_ms = 0;
  // The extraction run that owns a pending/processing row, and when that run
  // is over for sure (its time limit passed): past it, nobody works on it.
  std::string run_id;
  long long deadline_ms = 0;
};

struct AccountRow {
  std::string user_id;
  std::string access_token;   // sealed
  std::string refresh_token;  // sealed
  long long expires_at_ms = 0;
};

struct OAuthStateRow {
  std::string user_id;
  std::string return_url;
  std::string return_hash;
  std::string return_playlist_id;
  long long expires_at_ms = 0;
};

struct AdditionCount {
  VideoResult video;
  long long count = 0;
  long long last_ms = 0;
};

struct MediaRepo {
  // Details of videos already looked up (titles and lengths do not change).
  static std::vector<VideoDetails> details(soci::session& sql, const std::vector<std::string>& ids);
  static void save_details(soci::session& sql, const VideoDetails& d, long long now_ms);

  // Adds `units` to the day's spend unless that would pass `budget`; false then.
  static bool spend_quota(soci::session& sql, const std::string& day, long long units,
                          long long budget);
  static void exhaust_quota(soci::session& sql, const std::string& day, long long budget);
  // Gives back units reserved and not spent.
  static void return_quota(soci::session& sql, const std::string& day, long long units);

  static void log_search(soci::session& sql, const std::string& user_id, const std::string& query,
                         long long now_ms);
  static std::vector<std::string> searches_since(soci::session& sql, long long since_ms);
  static void log_addition(soci::session& sql, const VideoResult& v, long long now_ms);
  static std::vector<AdditionCount> additions_since(soci::session& sql, long long since_ms);
  static void forget_user(soci::session& sql, const std::string& user_id);

  static std::optional<AudioRow> audio(soci::session& sql, const std::string& video_id);
  static void save_audio(soci::session& sql, const AudioRow& row);
  // Saves the progress of run `row.run_id`, unless another run took the row over.
  static void save_audio_of_run(soci::session& sql, const AudioRow& row);

  static std::optional<std::string> captions(soci::session& sql, const std::string& video_id,
                                             const std::string& lang);
  static void save_captions(soci::session& sql, const std::string& video_id,
                            const std::string& lang, const std::string& cues, long long now_ms);

  static std::optional<AccountRow> account(soci::session& sql, const std::string& user_id);
  static void save_account(soci::session& sql, const AccountRow& row);
  static void remove_account(soci::session& sql, const std::string& user_id);

  static void save_state(soci::session& sql, const std::string& state_hash,
                         const OAuthStateRow& row);
  // Reads and removes the state: each is good for one sign-in.
  static std::optional<OAuthStateRow> take_state(soci::session& sql, const std::string& state_hash);
};

}  // namespace pelorin::server::media

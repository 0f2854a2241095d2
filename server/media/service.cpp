/*
 * Routes the interface's video requests to the upstream VideoService and charges each upstream
 * call against a daily quota that all instances share through the database. spend() leases quota
 * in blocks and draws it from lease_left_ under quota_mutex_; note_failure() and stop() zero or
 * return that lease. Searches are cached in memory, details and captions in the store, and
 * thumbnails as files. Audio extraction goes from start_extraction() (pending row, run id in
 * runs_) to extract() in the background, and abandoned() marks stale rows. OAuth keeps only a hash
 * of the state and stores tokens sealed; user_access_token() refreshes them when needed.
 */
#include "media/service.h"

#include <fstream>
#include <iostream>

#include "core/crypto.h"
#include "media/links.h"
#include "media/process.h"
#include "media/ranking.h"
#include "media/repo.h"
#include "media/vtt.h"
#include "uploads/service.h"

namespace pelorin::server::media {
namespace {

constexpr long long kSearchCost = 100;  // the data interface's price of one search
constexpr long long kReadCost = 1;      // of any other read
constexpr std::size_t kMaxPlaylistVideos = 200;
// When this many searches are cached, search() empties the whole map before adding the next entry;
// expired entries are otherwise only overwritten, never removed.
constexpr std::size_t kSearchCacheEntries = 2000;
// How long an OAuth state saved by oauth_start() stays usable in oauth_callback(): 15 minutes.
constexpr long long kStateLifetimeMs = 15LL * 60 * 1000;
// One UTC day in milliseconds; trending() uses it to round the clock down to midnight.
constexpr long long kDayMs = 24LL * 3600 * 1000;
// After the downloader's time limit: storing the MP3 and the last write.
constexpr long long kExtractFinishMs = 5000;

// The quota day is the date part (first 10 characters) of the ISO time, so leases roll over at UTC
// midnight.
std::string utc_day(long long ms) {
  return iso_ms(ms).substr(0, 10);
}

// blobId and streamUrl appear only for a ready row that has a blob, and error only for a failed
// row with a message; every other status yields just {status}.
Json audio_json(const AudioRow& a) {
  Json j{{"status", a.status}};
  if (a.status == "ready" && !a.blob_id.empty()) {
    j["blobId"] = a.blob_id;
    j["streamUrl"] = "/v1/blobs/" + a.blob_id + "/content";
  }
  if (a.status == "failed" && !a.error.empty()) j["error"] = a.error;
  return j;
}

// Reads the whole file as raw bytes, so an MP3 or VTT passes through unchanged.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The downloader says why it failed only in words.
Err download_error(const std::string& tail) {
  // Any of these phrases in the downloader's last output means the video service refused the
  // download rather than the extraction failing; every other failure text falls back to
  // audio_extract_failed.
  for (const char* refusal : {"HTTP Error 403", "Sign in to confirm", "Private video",
                              "This video is unavailable", "blocked it"}) {
    if (tail.find(refusal) != std::string::npos) return Err::youtube_download_forbidden;
  }
  return Err::audio_extract_failed;
}

std::string origin_of(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const auto end = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, end);
}

}  // namespace

// Channel and thumbnail are left out when empty, so the interface sees only the fields the
// upstream provided.
Json search_result_json(const VideoResult& r) {
  Json j{{"videoId", r.video_id}, {"title", r.title}};
  if (!r.channel_title.empty()) j["channelTitle"] = r.channel_title;
  if (!r.thumbnail_url.empty()) j["thumbnailUrl"] = r.thumbnail_url;
  return j;
}

MediaService::MediaService(store::Store& store, std::unique_ptr<VideoService> upstream,
                           MediaConfig config, std::shared_ptr<SecretBox> secrets,
                           uploads::BlobsService* blobs, Clock clock)
    : store_(store),
      upstream_(std::move(upstream)),
      config_(std::move(config)),
      secrets_(std::move(secrets)),
      blobs_(blobs),
      clock_(std::move(clock)) {
  // The folder must exist before thumbnail() writes its temporary files into it.
  if (!config_.thumbnail_dir.empty()) std::filesystem::create_directories(config_.thumbnail_dir);
}

// Uses the clock's UTC day so that a lease taken yesterday is never spent against today's budget.
Status MediaService::spend(long long units) {
  const auto day = utc_day(clock_());
  std::lock_guard lock(quota_mutex_);
  if (lease_day_ != day) {
    lease_day_ = day;
    lease_left_ = 0;  // yesterday's reserve is worth nothing today
  }
  if (lease_left_ >= units) {
    lease_left_ -= units;
    return pelorin::server::ok();
  }
  // A block of 1% of the day's budget: one write per many calls, and at most
  // that much held back from the other instances; near the end of the budget
  // only what this call lacks.
  const long long lacking = units - lease_left_;
  // Worked example with daily_quota 10000: a read (1 unit) with nothing leased tries a block of
  // max(1, 100) = 100 and keeps 99 for later calls. A search (100) with 30 leased lacks 70 and
  // tries 100, which leaves 30 again. If that block is refused, it tries just the 70 it lacks,
  // which leaves 0. If both writes are refused, the quota is exhausted.
  for (const long long block : {std::max(lacking, config_.daily_quota / 100), lacking}) {
    const bool reserved = store_.write([&](soci::session& sql) {
      return MediaRepo::spend_quota(sql, day, block, config_.daily_quota);
    });
    if (reserved) {
      // The block plus what was already leased covers this call, and the remainder stays leased:
      // lease_left_ + block - units is never negative, because the block is at least the amount
      // lacking.
      lease_left_ += block - units;
      return pelorin::server::ok();
    }
  }
  return Err::youtube_quota_exceeded;
}

// Only a quota refusal from upstream matters here; other errors leave the lease and the database
// alone.
void MediaService::note_failure(Err e) {
  if (e != Err::youtube_quota_exceeded) return;
  const auto day = utc_day(clock_());
  {
    std::lock_guard lock(quota_mutex_);
    // Drops the local lease first, so calls on this instance stop drawing from memory before the
    // database marks the day as spent.
    lease_left_ = 0;
  }
  // Tells the other instances, through the shared row, that today's budget is used up even if they
  // still count units left.
  store_.write(
      [&](soci::session& sql) { MediaRepo::exhaust_quota(sql, day, config_.daily_quota); });
}

void MediaService::stop() {
  // Set before anything else, so that running downloaders watching this flag are cancelled and
  // their extractions end as failed.
  stopping_ = true;
  std::lock_guard lock(quota_mutex_);
  if (lease_left_ <= 0) return;
  try {
    // Returns the units to lease_day_, the day they were leased for, which is not necessarily
    // today. A failed write only logs, so stopping goes on.
    store_.write(
        [&](soci::session& sql) { MediaRepo::return_quota(sql, lease_day_, lease_left_); });
    lease_left_ = 0;
  } catch (const std::exception& e) {
    std::cerr << "cannot return the unspent video-service quota: " << e.what() << '\n';
  }
}

Result<Json> MediaService::search(const SearchQuery& query) {
  const std::string q = trim(query.q);
  // Limit is held to 1..50 and offset to 0..450; an offset is ignored when a page token is given,
  // since the token already positions the page.
  const int limit = std::clamp(query.limit, 1, 50);
  const int offset = query.page_token.empty() ? std::clamp(query.offset, 0, 450) : 0;
  Json answer = Json{{"results", Json::array()},
                     {"nextPageToken", nullptr},
                     {"nextOffset", offset},
                     {"hasMore", false}};
  // An empty query returns the empty answer without checking configuration or spending quota.
  if (q.empty()) return answer;
  if (!upstream_->configured()) return Err::youtube_not_configured;
  // The cache key joins lower-cased query, limit, page token and offset with newlines, so queries
  // that differ only in ASCII case share one cached answer.
  const std::string key = to_lower_ascii(q) + '\n' + std::to_string(limit) + '\n' +
                          query.page_token + '\n' + std::to_string(offset);
  const long long now = clock_();
  {
    std::lock_guard lock(cache_mutex_);
    const auto it = searches_.find(key);
    // A cached answer that has not expired costs no quota and makes no upstream call.
    if (it != searches_.end() && it->second.expires_ms > now) return it->second.answer;
  }
  // Quota is spent before the upstream call, so a call that fails still counts.
  if (auto st = spend(kSearchCost); !st) return st.error();
  // An offset without a token (the first pages were shown from elsewhere):
  // one page large enough to reach past it.
  auto page = upstream_->search(q, std::min(50, limit + offset), query.page_token);
  if (!page) {
    note_failure(page.error());
    return page.error();
  }
  auto& results = page->results;
  // Example: limit 15, offset 30 asks for 45 results and drops the first 30, which leaves 15. With
  // offset 40 it asks for 50 and drops 40, leaving 10, and nextOffset becomes 50.
  if (offset > 0)
    results.erase(results.begin(), results.begin() + std::min<std::size_t>(results.size(), offset));
  if (results.size() > static_cast<std::size_t>(limit)) results.resize(limit);
  for (const auto& r : results) answer["results"].push_back(search_result_json(r));
  if (!page->next_page_token.empty()) answer["nextPageToken"] = page->next_page_token;
  answer["nextOffset"] = offset + static_cast<int>(results.size());
  // hasMore follows only the upstream page token, not whether the trimmed list was full.
  answer["hasMore"] = !page->next_page_token.empty();
  std::lock_guard lock(cache_mutex_);
  if (searches_.size() >= kSearchCacheEntries) searches_.clear();
  searches_[key] = {now + config_.search_cache_ms, answer};
  return answer;
}

void MediaService::record_search(const std::string& user_id, const std::string& query) {
  // Logged queries are trimmed, cleaned and cut to 200 characters, and blank ones are not logged
  // at all.
  const std::string q = clean_text(trim(query)).substr(0, 200);
  if (q.empty()) return;
  store_.write([&](soci::session& sql) { MediaRepo::log_search(sql, user_id, q, clock_()); });
}

Json MediaService::trending(std::size_t limit) {
  const long long now = clock_();
  // Rounds down to UTC midnight, e.g. now 90,000,000 ms gives today 86,400,000.
  const long long today = now - now % kDayMs;
  return store_.read([&](soci::session& sql) {
    std::string scope = "today";
    auto added = MediaRepo::additions_since(sql, today);
    auto searches = MediaRepo::searches_since(sql, today);
    // With no additions today, both additions and searches widen to all time, so the ranking never
    // mixes a daily window with an all-time one; scope tells the caller which was used.
    if (added.empty()) {
      scope = "all_time";
      added = MediaRepo::additions_since(sql, 0);
      searches = MediaRepo::searches_since(sql, 0);
    }
    Json songs = Json::array();
    for (const auto& v : rank_songs(std::move(added), searches, limit))
      songs.push_back(search_result_json(v));
    return Json{{"songs", songs}, {"scope", scope}};
  });
}

std::optional<std::filesystem::path> MediaService::cached_thumbnail(
    const std::string& video_id, const std::string& quality) const {
  const auto p = config_.thumbnail_dir / (video_id + "-" + quality + ".jpg");
  std::error_code ec;
  // The error_code overload makes a missing or unreadable folder report "not cached" instead of
  // throwing.
  if (std::filesystem::is_regular_file(p, ec)) return p;
  return std::nullopt;
}

Result<std::filesystem::path> MediaService::thumbnail(const std::string& video_id,
                                                      const std::string& quality) {
  if (auto p = cached_thumbnail(video_id, quality)) return *p;
  auto bytes = upstream_->thumbnail(video_id, quality);
  // Upstream errors such as youtube_video_not_found pass through unchanged, and nothing is
  // written.
  if (!bytes) return bytes.error();
  const auto path = config_.thumbnail_dir / (video_id + "-" + quality + ".jpg");
  // Each fetch writes its own randomly named file, so concurrent fetches of the same picture never
  // write into one file.
  const auto tmp = config_.thumbnail_dir / (random_token(9) + ".part");
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  }
  std::filesystem::rename(tmp, path);  // readers see a whole picture or none
  return path;
}

Result<std::vector<VideoDetails>> MediaService::details(const std::vector<std::string>& ids) {
  auto known = store_.read([&](soci::session& sql) { return MediaRepo::details(sql, ids); });
  std::vector<std::string> missing;
  // Ids found in the store cost nothing; only the rest go upstream.
  for (const auto& id : ids) {
    const bool have = std::any_of(known.begin(), known.end(),
                                  [&](const VideoDetails& d) { return d.video_id == id; });
    if (!have) missing.push_back(id);
  }
  // Missing ids go in batches of 50, each costing one read unit, e.g. 120 unknown ids make batches
  // of 50, 50 and 20 for 3 units. The result lists stored details first and then fetched ones, not
  // the order of ids.
  for (std::size_t i = 0; i < missing.size(); i += 50) {
    const std::vector<std::string> batch(missing.begin() + i,
                                         missing.begin() + std::min(missing.size(), i + 50));
    // Checked inside the loop, so a request whose ids are all stored succeeds even without an API
    // key.
    if (!upstream_->configured()) return Err::youtube_not_configured;
    if (auto st = spend(kReadCost); !st) return st.error();
    auto got = upstream_->videos(batch);
    if (!got) {
      note_failure(got.error());
      return got.error();
    }
    // Stores each batch before the next is fetched, so details already paid for are kept even if a
    // later batch fails.
    store_.write([&](soci::session& sql) {
      for (const auto& d : *got) MediaRepo::save_details(sql, d, clock_());
    });
    known.insert(known.end(), got->begin(), got->end());
  }
  return known;
}

std::optional<double> MediaService::known_duration(const std::string& video_id) {
  const auto d =
      store_.read([&](soci::session& sql) { return MediaRepo::details(sql, {video_id}); });
  // A zero or negative duration is treated as unknown.
  if (d.empty() || d.front().duration_s <= 0) return std::nullopt;
  return d.front().duration_s;
}

Result<std::vector<VideoResult>> MediaService::playlist_videos(const std::string& playlist_id) {
  if (!upstream_->configured()) return Err::youtube_not_configured;
  std::vector<VideoResult> out;
  std::string token;
  // Each page costs one read unit and brings up to 50 entries; paging stops when there is no next
  // token or 200 entries are collected, e.g. four full pages.
  do {
    if (auto st = spend(kReadCost); !st) return st.error();
    auto page = upstream_->playlist_items(playlist_id, token, "");
    if (!page) {
      note_failure(page.error());
      return page.error();
    }
    out.insert(out.end(), page->entries.begin(), page->entries.end());
    token = page->next_page_token;
  } while (!token.empty() && out.size() < kMaxPlaylistVideos);
  // The last page can carry the total past 200, so the list is cut back here.
  if (out.size() > kMaxPlaylistVideos) out.resize(kMaxPlaylistVideos);
  return out;
}

Result<std::vector<VideoResult>> MediaService::account_playlist_videos(
    const std::string& user_id, const std::string& playlist_id) {
  // Reads as the user, so data_get sends their bearer token and not the server key, but the shared
  // quota is still charged.
  auto access = user_access_token(user_id);
  if (!access) return access.error();
  std::vector<VideoResult> out;
  std::string token;
  do {
    if (auto st = spend(kReadCost); !st) return st.error();
    auto page = upstream_->playlist_items(playlist_id, token, *access);
    if (!page) {
      note_failure(page.error());
      return page.error();
    }
    out.insert(out.end(), page->entries.begin(), page->entries.end());
    token = page->next_page_token;
  } while (!token.empty() && out.size() < kMaxPlaylistVideos);
  if (out.size() > kMaxPlaylistVideos) out.resize(kMaxPlaylistVideos);
  return out;
}

void MediaService::note_added(const std::vector<VideoResult>& videos) {
  // An empty list skips the database write entirely.
  if (videos.empty()) return;
  store_.write([&](soci::session& sql) {
    for (const auto& v : videos) MediaRepo::log_addition(sql, v, clock_());
  });
}

// --- audio -----------------------------------------------------------------

bool MediaService::abandoned(const AudioRow& row) {
  // Only rows still in progress can be abandoned; ready and failed rows are final.
  if (row.status != "pending" && row.status != "processing") return false;
  {
    std::lock_guard lock(cache_mutex_);
    // A run this instance still tracks in runs_ is alive, whatever its deadline says.
    if (runs_.count(row.run_id) > 0) return false;
  }
  // A SQLite database has one service: a run that is not ours was cut off by
  // an earlier start. On PostgreSQL it may be another instance's: it is over
  // once its time limit has passed, for that instance kills its downloader then.
  return store_.dialect() == store::Dialect::sqlite || row.deadline_ms < clock_();
}

Json MediaService::audio_state(const std::string& video_id) {
  auto row = store_.read([&](soci::session& sql) { return MediaRepo::audio(sql, video_id); });
  // A video never asked for reports "none" rather than an error.
  if (!row) return Json{{"status", "none"}};
  // An abandoned row is reported as failed without rewriting it; start_extraction() will replace
  // it on the next request.
  if (abandoned(*row)) {
    row->status = "failed";
    row->error = std::string(error_code(Err::audio_extract_failed));
  }
  return audio_json(*row);
}

Result<Json> MediaService::start_extraction(
    const std::string& video_id, const std::string& title,
    const std::function<void(std::function<void()>)>& run_later) {
  // Checked up front so a missing program is a direct error instead of a queued run that fails at
  // once.
  if (!find_program(config_.ytdlp)) return Err::ytdlp_not_installed;
  if (!find_program(config_.ffmpeg)) return Err::ffmpeg_not_installed;
  const std::string run_id = random_token(12);
  {
    std::lock_guard lock(cache_mutex_);
    // Registered before the row is written, so a concurrent abandoned() check cannot take this
    // fresh pending row for a dead one.
    runs_.insert(run_id);  // ours before any other request can see the row
  }
  const auto forget_run = [&] {
    std::lock_guard lock(cache_mutex_);
    runs_.erase(run_id);
  };
  AudioRow row;
  bool start = false;
  try {
    store_.write([&](soci::session& sql) {
      // The per-video lock makes concurrent starts for one video take turns: the second sees the
      // first's pending row and starts nothing.
      store_.lock(sql, "video-audio:" + video_id);
      const auto current = MediaRepo::audio(sql, video_id);
      // Only a failed or abandoned row is replaced; a pending, processing or ready row is returned
      // as it is.
      if (current && current->status != "failed" && !abandoned(*current)) {
        row = *current;  // running or done: nothing to start
        start = false;
        return;
      }
      row = AudioRow{};
      row.video_id = video_id;
      row.status = "pending";
      row.title = clean_text(title).substr(0, 200);
      row.updated_at_ms = clock_();
      row.run_id = run_id;
      // The deadline covers the downloader's limit plus time to store the MP3, after which other
      // instances may treat the run as over.
      row.deadline_ms = row.updated_at_ms + config_.extract_limit_ms + kExtractFinishMs;
      MediaRepo::save_audio(sql, row);
      start = true;
    });
  } catch (...) {
    // A failed write must not leave the run id in runs_, or the row could never count as abandoned
    // on this instance.
    forget_run();
    throw;
  }
  if (!start) {
    forget_run();
  } else {
    // The closure copies the video id, the cleaned title and the run id, since it may run after
    // this request's strings are gone.
    run_later([this, video_id, title = row.title, run_id] { extract(video_id, title, run_id); });
  }
  return audio_json(row);
}

void MediaService::extract(const std::string& video_id, const std::string& title,
                           const std::string& run_id) {
  // Removes the run id on every way out of extract(), including exceptions, so abandoned() can
  // judge the row afterwards.
  struct RunEnds {
    MediaService& self;
    const std::string& run;
    ~RunEnds() {
      std::lock_guard lock(self.cache_mutex_);
      self.runs_.erase(run);
    }
  } run_ends{*this, run_id};
  // Every save rewrites the whole row under this run id and pushes the deadline forward from now.
  const auto save = [&](const std::string& status, const std::string& blob,
                        std::optional<Err> error) {
    AudioRow row;
    row.video_id = video_id;
    row.status = status;
    row.blob_id = blob;
    row.title = title;
    row.error = error ? std::string(error_code(*error)) : "";
    row.updated_at_ms = clock_();
    row.run_id = run_id;
    row.deadline_ms = row.updated_at_ms + config_.extract_limit_ms + kExtractFinishMs;
    store_.write([&](soci::session& sql) { MediaRepo::save_audio_of_run(sql, row); });
  };
  save("processing", "", std::nullopt);
  const auto ytdlp = find_program(config_.ytdlp);
  const auto ffmpeg = find_program(config_.ffmpeg);
  // The programs are looked up again because they may have gone since start_extraction() checked
  // them.
  if (!ytdlp || !ffmpeg) {
    save("failed", "", !ytdlp ? Err::ytdlp_not_installed : Err::ffmpeg_not_installed);
    return;
  }
  // A fresh random folder per run keeps concurrent extractions from seeing each other's files.
  const auto dir = config_.work_dir / ("audio-" + random_token(9));
  std::filesystem::create_directories(dir);
  // The output template makes the converted file audio.mp3, and "--" keeps a video id that begins
  // with '-' from being read as an option. stopping_ lets stop() cancel the run.
  const auto run =
      run_program(*ytdlp,
                  {"--no-playlist", "--no-progress", "--no-config", "-x", "--audio-format", "mp3",
                   "--ffmpeg-location", ffmpeg->string(), "-o", (dir / "audio.%(ext)s").string(),
                   "--", config_.watch_base + video_id},
                  std::chrono::milliseconds(config_.extract_limit_ms), &stopping_);
  const auto mp3 = dir / "audio.mp3";
  std::error_code ec;
  if (!run.started || run.timed_out || run.cancelled || run.exit_code != 0 ||
      !std::filesystem::is_regular_file(mp3, ec)) {
    std::cerr << "audio extraction of " << video_id << " failed"
              << (run.timed_out   ? " (time limit)"
                  : run.cancelled ? " (service stopping)"
                                  : "")
              << ": " << run.error_tail << '\n';
    save("failed", "",
         run.timed_out || run.cancelled ? Err::audio_extract_failed
                                        : download_error(run.error_tail));
    std::filesystem::remove_all(dir, ec);
    return;
  }
  uploads::BlobMeta meta;
  meta.title = title;
  meta.notes = "video audio " + video_id;
  // reuse_existing is set in the blob metadata for a video extracted again.
  meta.reuse_existing = true;
  auto blob = blobs_->store_bytes(read_file(mp3), video_id + ".mp3", "audio/mpeg", meta, "");
  // The scratch folder is removed before the blob result is checked, so no path through here
  // leaves it behind.
  std::filesystem::remove_all(dir, ec);
  if (!blob) {
    save("failed", "", Err::audio_extract_failed);
    return;
  }
  save("ready", blob->id, std::nullopt);
}

Result<Json> MediaService::stream_url(const std::string& video_id) {
  const auto row = store_.read([&](soci::session& sql) { return MediaRepo::audio(sql, video_id); });
  // Only a ready row with a blob gives a URL; pending, processing, failed and unknown videos all
  // answer audio_not_ready.
  if (!row || row->status != "ready" || row->blob_id.empty()) return Err::audio_not_ready;
  return Json{{"url", "/v1/blobs/" + row->blob_id + "/content"}};
}

// --- captions --------------------------------------------------------------

Result<Json> MediaService::captions(const std::string& video_id, const std::string& lang) {
  if (auto cached = store_.read(
          [&](soci::session& sql) { return MediaRepo::captions(sql, video_id, lang); })) {
    // The stored cues are parsed without exceptions.
    return Json{{"cues", Json::parse(*cached, nullptr, false)}};
  }
  const auto ytdlp = find_program(config_.ytdlp);
  if (!ytdlp) return Err::ytdlp_not_installed;
  const auto dir = config_.work_dir / ("captions-" + random_token(9));
  std::filesystem::create_directories(dir);
  // "zh" asks for traditional Chinese tracks before simplified ones; every other language value
  // asks for English.
  const std::string langs = lang == "zh" ? "zh-Hant,zh-TW,zh-Hans,zh-CN,zh.*" : "en,en.*";
  const auto run =
      run_program(*ytdlp,
                  {"--no-playlist", "--no-progress", "--no-config", "--skip-download",
                   "--write-subs", "--write-auto-subs", "--sub-langs", langs, "--sub-format", "vtt",
                   "-o", (dir / "captions").string(), "--", config_.watch_base + video_id},
                  std::chrono::milliseconds(60000));
  std::string vtt;
  std::error_code ec;
  // The error_code form keeps a missing folder from throwing; only the first .vtt file found is
  // used.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".vtt") {
      vtt = read_file(entry.path());
      break;
    }
  }
  // The folder is removed before the run's result is checked, so a failed run also leaves nothing
  // behind.
  std::filesystem::remove_all(dir, ec);
  if (!run.started || run.timed_out || run.exit_code != 0) return Err::captions_fetch_failed;
  const Json cues = cues_json(parse_vtt(vtt));
  // Cues are stored per video and language, so later requests are answered from the store without
  // running the downloader.
  store_.write([&](soci::session& sql) {
    MediaRepo::save_captions(sql, video_id, lang, dump(cues), clock_());
  });
  return Json{{"cues", cues}};
}

// --- the user's own account ------------------------------------------------

Result<std::string> MediaService::user_access_token(const std::string& user_id) {
  auto row = store_.read([&](soci::session& sql) { return MediaRepo::account(sql, user_id); });
  if (!row) return Err::youtube_not_connected;
  auto access = secrets_->open(row->access_token);
  // A stored token is reused only while it has more than 60 seconds left, so it does not expire
  // during the call that uses it.
  if (access && row->expires_at_ms > clock_() + 60000) return *access;
  const auto refresh = secrets_->open(row->refresh_token);
  if (!refresh || refresh->empty()) return Err::youtube_token_refresh_failed;
  std::string provider_error;
  auto fresh = upstream_->refresh(*refresh, &provider_error);
  if (!fresh)
    return fresh.error() == Err::youtube_unavailable ? fresh.error()
                                                     : Err::youtube_token_refresh_failed;
  row->access_token = secrets_->seal(fresh->access_token);
  // The provider may send a new refresh token; when it does not, the stored one is kept.
  if (!fresh->refresh_token.empty()) row->refresh_token = secrets_->seal(fresh->refresh_token);
  // Example: expires_in 3600 gives an expiry one hour (3,600,000 ms) from now.
  row->expires_at_ms = clock_() + fresh->expires_in_s * 1000;
  store_.write([&](soci::session& sql) { MediaRepo::save_account(sql, *row); });
  return fresh->access_token;
}

Json MediaService::oauth_status(const std::string& user_id) {
  Json j{{"configured", upstream_->oauth_configured()},
         {"connected", false},
         {"dataApiReady", false},
         {"dataApiError", nullptr}};
  const auto row =
      store_.read([&](soci::session& sql) { return MediaRepo::account(sql, user_id); });
  // connected only says a link is stored; dataApiReady also needs a usable access token, which may
  // cost a refresh here.
  if (!row) {
    j["dataApiError"] = "youtube_not_connected";
    return j;
  }
  j["connected"] = true;
  auto token = user_access_token(user_id);
  if (!token) {
    j["dataApiError"] = std::string(error_code(token.error()));
    return j;
  }
  j["dataApiReady"] = true;
  return j;
}

bool MediaService::allowed_return(const std::string& url) const {
  // The page's origin, as the interface sends it; a trailing slash is the same place.
  std::string origin = url;
  // A trailing slash is dropped only when something is left before it, so "/" alone is compared as
  // is.
  if (origin.size() > 1 && origin.back() == '/') origin.pop_back();
  return !origin.empty() && std::find(config_.return_origins.begin(), config_.return_origins.end(),
                                      origin) != config_.return_origins.end();
}

Result<std::string> MediaService::oauth_start(const std::string& user_id,
                                              const std::string& return_url,
                                              const std::string& return_hash,
                                              const std::string& return_playlist_id) {
  if (!upstream_->oauth_configured()) return Err::youtube_oauth_not_configured;
  if (!allowed_return(return_url)) return Err::invalid_request;
  // The hash is a path inside the interface and must start with '/'; an empty hash is allowed.
  if (!return_hash.empty() && return_hash.front() != '/') return Err::invalid_request;
  // Only the SHA-256 of the state is stored; the raw value travels to the provider and comes back
  // in the callback.
  const std::string state = random_token(24);
  // Appending "/" lets origin_of() cut off any path, and the hash and playlist id are cleaned and
  // cut to 200 and 100 characters.
  OAuthStateRow row{user_id, origin_of(return_url + "/"), clean_text(return_hash).substr(0, 200),
                    clean_text(return_playlist_id).substr(0, 100), clock_() + kStateLifetimeMs};
  store_.write([&](soci::session& sql) { MediaRepo::save_state(sql, sha256_hex(state), row); });
  return upstream_->consent_url(state, config_.oauth_redirect_uri);
}

CallbackOutcome MediaService::oauth_callback(const std::string& code, const std::string& state,
                                             const std::string& provider_error) {
  // take_state runs in a write, so a state can be taken only once; an empty state skips the
  // lookup.
  const auto row = state.empty() ? std::nullopt : store_.write([&](soci::session& sql) {
    return MediaRepo::take_state(sql, sha256_hex(state));
  });
  // Without a state of ours there is no origin we may send the browser to:
  // the first configured interface origin.
  const std::string fallback_origin =
      config_.return_origins.empty() ? std::string() : config_.return_origins.front();
  // Builds origin + "/#" + hash (or "/bulletin") + the query, e.g. an unknown state gives "<first
  // origin>/#/bulletin?youtube_oauth=error&worship_youtube=1&reason=invalid_state".
  const auto back = [&](const OAuthStateRow* s, const std::string& reason) {
    std::string url = (s != nullptr ? s->return_url : fallback_origin) + "/#" +
                      (s != nullptr && !s->return_hash.empty() ? s->return_hash : "/bulletin");
    url += reason.empty() ? "?youtube_oauth=connected&worship_youtube=1"
                          : "?youtube_oauth=error&worship_youtube=1&reason=" + url_encode(reason);
    return CallbackOutcome{url};
  };
  if (!row || row->expires_at_ms < clock_()) return back(nullptr, "invalid_state");
  if (!upstream_->oauth_configured()) return back(&*row, "not_configured");
  if (!provider_error.empty())
    return back(&*row, provider_error == "access_denied" ? "access_denied" : "invalid_callback");
  if (code.empty()) return back(&*row, "invalid_callback");
  std::string upstream_error;
  auto tokens = upstream_->exchange_code(code, config_.oauth_redirect_uri, &upstream_error);
  if (!tokens) {
    // The provider's error names are mapped to a fixed set of reasons, and anything else is
    // token_exchange_failed.
    if (upstream_error == "invalid_grant") return back(&*row, "oauth_invalid_grant");
    if (upstream_error == "invalid_client") return back(&*row, "oauth_invalid_client");
    if (upstream_error == "redirect_uri_mismatch")
      return back(&*row, "oauth_redirect_uri_mismatch");
    return back(&*row, "token_exchange_failed");
  }
  // Without a refresh token, user_access_token() could not renew access once it expires, so the
  // link is not saved.
  if (tokens->refresh_token.empty()) return back(&*row, "missing_refresh_token");
  // Both tokens are sealed before they reach the store.
  AccountRow account{row->user_id, secrets_->seal(tokens->access_token),
                     secrets_->seal(tokens->refresh_token), clock_() + tokens->expires_in_s * 1000};
  store_.write([&](soci::session& sql) { MediaRepo::save_account(sql, account); });
  return back(&*row, "");
}

Result<Json> MediaService::account_playlists(const std::string& user_id,
                                             const std::string& page_token) {
  auto access = user_access_token(user_id);
  if (!access) return access.error();
  if (auto st = spend(kReadCost); !st) return st.error();
  auto page = upstream_->account_playlists(*access, page_token);
  if (!page) {
    note_failure(page.error());
    return page.error();
  }
  Json list = Json::array();
  for (const auto& p : page->playlists)
    list.push_back({{"id", p.id}, {"title", p.title}, {"itemCount", p.item_count}});
  Json j{{"playlists", list}};
  // An empty token becomes JSON null, which marks the last page.
  j["nextPageToken"] = page->next_page_token.empty() ? Json(nullptr) : Json(page->next_page_token);
  return j;
}

void MediaService::forget_user(soci::session& sql, const std::string& user_id) {
  // Runs in the caller's session, so it joins whatever transaction deletes the account.
  MediaRepo::forget_user(sql, user_id);
}

}  // namespace pelorin::server::media

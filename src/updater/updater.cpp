#include "updater/updater.hpp"

#include <sstream>

namespace pelorin::host::updates {

using nlohmann::json;

namespace {

// The signed comment is a line of name:value words, as the packaging step writes it.
std::optional<std::string> comment_value(const std::string& comment, const std::string& name) {
  std::istringstream words(comment);
  std::string word;
  while (words >> word) {
    if (word.starts_with(name + ":")) return word.substr(name.size() + 1);
  }
  return std::nullopt;
}

Error unavailable() {
  return Error{"updater_unavailable", "this build of the application does not update itself"};
}

}  // namespace

Result<> verify_package(const minisign::PublicKey& key, const Offer& offer,
                        const std::string& platform, const fs::path& file) {
  const auto signature = minisign::parse_signature(offer.signature);
  if (!signature) return signature.error();
  const auto comment = minisign::verify_file(key, signature.value(), file);
  if (!comment) return comment.error();
  if (comment_value(comment.value(), "version") != offer.version ||
      comment_value(comment.value(), "platform") != platform)
    return Error{"bad_signature",
                 "the signed package is not version " + offer.version + " for " + platform};
  return {};
}

Result<std::optional<Offer>> check(const Settings& settings,
                                   const std::optional<std::string>& declined,
                                   const TransferOptions& options) {
  Error last{"network_error", "no update server is configured"};
  for (const auto& endpoint : settings.endpoints) {
    auto text = fetch_text(endpoint, options);
    if (!text) {
      last = text.error();
      continue;
    }
    auto offer = read_manifest(text.value(), settings.platform, settings.current_version);
    if (!offer) {
      last = offer.error();
      continue;
    }
    if (offer.value() && offer.value()->version == declined) return std::optional<Offer>();
    return offer;
  }
  return last;
}

Result<> download_and_install(const Settings& settings, const minisign::PublicKey& key,
                              const Offer& offer, const Installation& installation,
                              const TransferOptions& options, const ProgressFn& progress,
                              const StepHook& hook) {
  // Beside the version folders, so the finished install is a rename on the same disk.
  const fs::path file =
      installation.root() / (".download-" + Installation::folder_name(offer.version) + ".tar.gz");
  struct Cleanup {
    fs::path file;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  } cleanup{file};
  TransferOptions capped = options;
  capped.max_bytes = offer.size.value_or(kMaxPackageBytes);
  auto downloaded = download_file(
      offer.url, file, capped,
      [&](std::optional<std::uint64_t> length) {
        progress({{"event", "Started"}, {"contentLength", length ? json(*length) : json(nullptr)}});
      },
      [&](std::uint64_t chunk) {
        progress({{"event", "Progress"}, {"chunkLength", chunk}});
      });
  if (!downloaded) return downloaded.error();
  progress({{"event", "Finished"}});
  if (auto verified = verify_package(key, offer, settings.platform, file); !verified)
    return verified.error();
  return installation.install(file, offer.version, hook);
}

Updater::Updater(Settings settings, std::optional<Installation> installation, Poster post)
    : settings_(std::move(settings)),
      installation_(std::move(installation)),
      post_(std::move(post)) {}

Updater::~Updater() {
  alive_->store(false);
  if (worker_.joinable()) worker_.join();
}

Result<minisign::PublicKey> Updater::key() const {
  if (settings_.public_key.empty()) return unavailable();
  return minisign::parse_public_key(settings_.public_key);
}

void Updater::post(std::function<void()> fn) {
  post_([alive = alive_, fn = std::move(fn)] {
    if (alive->load()) fn();
  });
}

bool Updater::start(std::function<void()> job) {
  if (busy_.exchange(true)) return false;
  if (worker_.joinable()) worker_.join();  // the last job has finished: busy_ was clear
  worker_ = std::thread([this, job = std::move(job)] {
    job();
    busy_.store(false);
  });
  return true;
}

void Updater::check(std::function<void(Result<std::optional<Offer>>)> done) {
  if (auto k = key(); !k) return done(k.error());
  TransferOptions options{settings_.ca_file, [alive = alive_] { return !alive->load(); }};
  const auto declined = installation_ ? installation_->declined_version() : std::nullopt;
  const bool started = start([this, options, declined, done] {
    auto result = updates::check(settings_, declined, options);
    post([this, result = std::move(result), done] {
      if (result) offer_ = result.value();
      done(result);
    });
  });
  if (!started) done(Error{"updater_busy", "an update is already being checked or installed"});
}

void Updater::install(ProgressFn progress, std::function<void(Result<>)> done) {
  const auto k = key();
  if (!k) return done(k.error());
  if (!installation_)
    return done(Error{"not_installed",
                      "this copy does not run from an installation folder and cannot update "
                      "itself"});
  TransferOptions options{settings_.ca_file, [alive = alive_] { return !alive->load(); }};
  const auto declined = installation_->declined_version();
  const bool started =
      start([this, options, declined, offer = offer_, key = k.value(), progress, done] {
        auto current = offer;
        if (!current) {
          auto checked = updates::check(settings_, declined, options);
          if (!checked || !checked.value()) {
            Result<> r = checked ? Error{"no_update", "there is no newer version to install"}
                                 : checked.error();
            return post([done, r] { done(r); });
          }
          current = checked.value();
        }
        const auto on_progress = [this, progress](json event) {
          post([progress, event = std::move(event)] { progress(event); });
        };
        auto r =
            download_and_install(settings_, key, *current, *installation_, options, on_progress);
        post([done, r = std::move(r)] { done(r); });
      });
  if (!started) done(Error{"updater_busy", "an update is already being checked or installed"});
}

std::optional<std::string> Updater::previous_version() const {
  return installation_ ? installation_->previous_version() : std::nullopt;
}

Result<std::string> Updater::return_to_previous() {
  if (!installation_)
    return Error{"no_previous_version", "there is no previous version to return to"};
  if (busy_.load()) return Error{"updater_busy", "an update is being installed"};
  return installation_->return_to_previous();
}

}  // namespace pelorin::host::updates

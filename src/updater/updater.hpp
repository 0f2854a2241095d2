// The host's updater: asks the update servers for a newer version, downloads its package,
// checks the signature with the key built into the program before anything is unpacked,
// installs it beside the running version and leaves the restart to the caller.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "updater/download.hpp"
#include "updater/install.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"

namespace pelorin::host::updates {

struct Settings {
  std::vector<std::string> endpoints;  // tried in order
  std::string public_key;              // empty: this build does not update itself
  std::string ca_file;                 // empty: the system's certificate authorities
  std::string current_version;
  std::string platform = platform_key();
};

// The offer's package, checked: signed with our key, and the signed comment names the offered
// version and this platform, so an older signed package cannot be passed off as a newer one.
Result<> verify_package(const minisign::PublicKey& key, const Offer& offer,
                        const std::string& platform, const fs::path& file);

// Asks each endpoint in turn until one gives a valid manifest; nothing when the running
// version is current or the offered one was given up by returning to the previous version.
Result<std::optional<Offer>> check(const Settings& settings,
                                   const std::optional<std::string>& declined,
                                   const TransferOptions& options);

// Progress as the page reads it: {"event":"Started","contentLength":n},
// {"event":"Progress","chunkLength":n}, {"event":"Finished"} once the download is complete.
using ProgressFn = std::function<void(nlohmann::json)>;

// Downloads the offer into the installation's root, verifies it, installs it. The download is
// removed afterwards, whatever happened.
Result<> download_and_install(const Settings& settings, const minisign::PublicKey& key,
                              const Offer& offer, const Installation& installation,
                              const TransferOptions& options, const ProgressFn& progress,
                              const StepHook& hook = {});

// One job at a time on a worker thread; answers come back through the poster on the main
// thread.
class Updater {
 public:
  using Poster = std::function<void(std::function<void()>)>;
  Updater(Settings settings, std::optional<Installation> installation, Poster post);
  ~Updater();  // cancels a running job and waits for it
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  void check(std::function<void(Result<std::optional<Offer>>)> done);
  // Installs the last offer (checking again when there is none); progress and done run on
  // the main thread.
  void install(ProgressFn progress, std::function<void(Result<>)> done);
  std::optional<std::string> previous_version() const;
  Result<std::string> return_to_previous();

 private:
  Result<minisign::PublicKey> key() const;
  bool start(std::function<void()> job);
  void post(std::function<void()> fn);

  Settings settings_;
  std::optional<Installation> installation_;
  Poster post_;
  std::optional<Offer> offer_;  // main thread only
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::atomic<bool> busy_ = false;
  std::thread worker_;
};

}  // namespace pelorin::host::updates

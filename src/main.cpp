// The desktop host: builds its configuration on a deep-stack worker, registers
// its services, opens the main window and runs until the last window closes.
#include <curl/curl.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/config.hpp"
#include "app/content.hpp"
#include "app/update_test_settings.hpp"
#include "bridge/bridge_script.hpp"
#include "bridge/dispatcher.hpp"
#include "services/host_ops.hpp"
#include "updater/commands.hpp"

using namespace pelorin::host;

namespace {

constexpr std::size_t kConfigStack = 8 * 1024 * 1024;
constexpr int kConfigFailed = 101;

struct ConfigJob {
  std::optional<Config> config;
  std::optional<ContentSource> content;
  std::string error;
};

void* build_on_worker(void* data) noexcept {
  auto* job = static_cast<ConfigJob*>(data);
  try {
    Config config = build_config();
    apply_update_test_settings(config);
    const char* folder = std::getenv("PELORIN_HOST_CONTENT_DIR");
    ContentSource content(config.identity.entry_file, folder != nullptr ? folder : "");
    if (!content.has_entry())
      throw std::runtime_error("the interface has no entry page " + config.identity.entry_file);
    job->content.emplace(std::move(content));
    job->config.emplace(std::move(config));
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown failure";
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // Building the configuration needs a deeper stack than some systems give the main thread.
  ConfigJob job;
  pthread_attr_t attr;
  pthread_t worker;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kConfigStack) != 0 ||
      pthread_create(&worker, &attr, build_on_worker, &job) != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    return kConfigFailed;
  }
  pthread_join(worker, nullptr);
  pthread_attr_destroy(&attr);
  if (!job.config) {
    std::fprintf(stderr, "error: the application configuration could not be created: %s\n",
                 job.error.c_str());
    return kConfigFailed;
  }
  const Config& config = *job.config;
  const ContentSource& content = *job.content;

  curl_global_init(CURL_GLOBAL_DEFAULT);
  bridge::Permissions permissions(config.permissions.windows);
  bridge::Dispatcher dispatcher(permissions);

  // An installed copy restarts through its `current` link, into whatever version that names.
  const auto installation = updates::Installation::of_program("/proc/self/exe");

  platform::Hooks hooks;
  hooks.app_identifier = config.identity.identifier;
  hooks.scheme = config.scheme;
  hooks.origin_host = config.origin_host;
  hooks.bridge_script = bridge::kBridgeScript;
  hooks.icon_svg = config.icon_svg;
  hooks.serve = [&content](const std::string& path) { return content.serve(path); };
  hooks.relaunch = [&installation] {
    return installation ? installation->launcher().string() : std::string();
  };
  hooks.invoke = [&dispatcher](bridge::Invocation call, bridge::Respond respond) {
    dispatcher.dispatch(std::move(call), std::move(respond));
  };

  const auto failed = [](const std::string& message) {
    std::fprintf(stderr, "error while running the Pelorin application: %s\n", message.c_str());
    return EXIT_FAILURE;
  };
  auto started = platform::create_app(std::move(hooks), argc, argv);
  if (!started) return failed(started.error().message);
  std::unique_ptr<platform::App> app = std::move(started).value();
  http::Client http([&app](std::function<void()> fn) { app->post(std::move(fn)); });
  register_operations(dispatcher, {*app, config, permissions, http});
  updates::Updater updater({config.updater.endpoints, config.updater.public_key,
                            config.updater.ca_file, config.identity.version},
                           installation,
                           [&app](std::function<void()> fn) { app->post(std::move(fn)); });
  updates::register_commands(dispatcher, *app, updater);

  platform::WindowOptions main_window = config.main_window;
  main_window.url = config.origin() + config.main_window.url;
  if (const auto window = app->create_window(main_window); !window) {
    return failed(window.error().message);
  }
  if (!app->run()) return failed("the event loop could not start");
  return EXIT_SUCCESS;
}

#include "updater/commands.hpp"

namespace pelorin::host::updates {

using bridge::Group;
using bridge::Invocation;
using bridge::Outcome;
using bridge::Respond;
using nlohmann::json;

void register_commands(bridge::Dispatcher& d, platform::App& app, Updater& updater) {
  d.add("updater_check", Group::updater, [&updater](Invocation&&, Respond respond) {
    updater.check([respond](Result<std::optional<Offer>> r) {
      if (!r) return respond(Outcome::failure(r.error()));
      respond(Outcome::success(r.value() ? r.value()->to_json() : json(nullptr)));
    });
  });
  d.add("updater_download_and_install", Group::updater,
        [&updater, &app](Invocation&& call, Respond respond) {
          // The window may close while the download runs: look it up for every event.
          auto progress = [&app, label = call.label](json event) {
            if (auto* w = app.find(label)) w->send_event("updater-progress", event);
          };
          updater.install(progress, [respond](Result<> r) {
            respond(r ? Outcome::success() : Outcome::failure(r.error()));
          });
        });
  d.add("updater_previous_version", Group::updater, [&updater](Invocation&&, Respond respond) {
    const auto version = updater.previous_version();
    respond(Outcome::success(version ? json(*version) : json(nullptr)));
  });
  d.add("updater_return_to_previous", Group::updater, [&updater](Invocation&&, Respond respond) {
    const auto r = updater.return_to_previous();
    respond(r ? Outcome::success(r.value()) : Outcome::failure(r.error()));
  });
}

}  // namespace pelorin::host::updates

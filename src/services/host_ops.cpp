#include "services/host_ops.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <variant>

#include "commands/save_download.hpp"

namespace pelorin::host {

using bridge::Group;
using bridge::Invocation;
using bridge::Outcome;
using bridge::Respond;
using nlohmann::json;

namespace {

json monitor_json(const platform::Monitor& m) {
  return {{"name", m.name},
          {"position", {{"x", m.area.x}, {"y", m.area.y}}},
          {"size", {{"width", m.area.width}, {"height", m.area.height}}},
          {"scaleFactor", m.scale}};
}

json optional_monitor(const std::optional<platform::Monitor>& m) {
  return m ? monitor_json(*m) : json(nullptr);
}

std::optional<std::string> header(const Invocation& call, const std::string& name) {
  for (const auto& [n, v] : call.headers) {
    std::string lower = n;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == name) return v;
  }
  return std::nullopt;
}

// A value-less Result, or one whose value is plain JSON, answers the page as it is.
template <class T>
Outcome answer(const Result<T>& r) {
  if (!r) return Outcome::failure(r.error());
  if constexpr (std::is_same_v<T, std::monostate>) {
    return Outcome::success();
  } else {
    return Outcome::success(r.value());
  }
}

void add_own_commands(bridge::Dispatcher& d, Services s,
                      std::shared_ptr<download::FolderGrants> grants) {
  auto default_dir = [&app = s.app] { return app.downloads_dir(); };
  d.add("default_download_dir", Group::own,
        [default_dir](Invocation&&, Respond respond) { respond(answer(default_dir())); });
  d.add("save_download", Group::own, [default_dir, grants](Invocation&& call, Respond respond) {
    download::Request request{header(call, "x-file-name"), header(call, "x-download-dir"),
                              call.body ? &*call.body : nullptr};
    respond(answer(download::save(request, default_dir, *grants)));
  });
}

// Where the folders the user picked are remembered, beside the host's other data.
std::string grants_file(const Config& config) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base = data != nullptr && *data == '/' ? data
                     : home != nullptr               ? std::string(home) + "/.local/share"
                                                     : "";
  if (base.empty()) return "";
  return base + "/" + config.identity.identifier + "/download-folders";
}

void add_application(bridge::Dispatcher& d, Services s) {
  d.add("app_version", Group::application, [&c = s.config](Invocation&&, Respond respond) {
    respond(Outcome::success(c.identity.version));
  });
  d.add("app_identifier", Group::application, [&c = s.config](Invocation&&, Respond respond) {
    respond(Outcome::success(c.identity.identifier));
  });
  d.add("app_name", Group::application, [&c = s.config](Invocation&&, Respond respond) {
    respond(Outcome::success(c.identity.product_name));
  });
  d.add("restart", Group::process, [&app = s.app](Invocation&&, Respond respond) {
    respond(Outcome::success());
    app.post([&app] { app.restart(); });
  });
}

// Events reach only windows that hold the permission set.
void emit(Services s, const std::string& event, const json& payload,
          const std::string& target = "") {
  for (auto* w : s.app.windows()) {
    if (!s.permissions.allows(w->label(), Group::events)) continue;
    if (target.empty() || w->label() == target) w->send_event(event, payload);
  }
}

void add_events(bridge::Dispatcher& d, Services s) {
  d.add("emit", Group::events, [s](Invocation&& call, Respond respond) {
    const std::string event = call.args.at("event").get<std::string>();
    const std::string target = call.args.value("target", "");
    if (!target.empty() && s.app.find(target) == nullptr) {
      respond(Outcome::failure("window_not_found", "no window labelled " + target));
      return;
    }
    emit(s, event, call.args.value("payload", json(nullptr)), target);
    respond(Outcome::success());
  });
}

// A window operation on the caller, or on the window named by the `label` argument.
using WindowOp = std::function<json(platform::Window&, const json& args)>;

void add_window_op(bridge::Dispatcher& d, Services s, const std::string& name, WindowOp op) {
  d.add(name, Group::windows, [s, op = std::move(op)](Invocation&& call, Respond respond) {
    const std::string label = call.args.value("label", call.label);
    platform::Window* w = s.app.find(label);
    if (w == nullptr) {
      respond(Outcome::failure("window_not_found", "no window labelled " + label));
      return;
    }
    respond(Outcome::success(op(*w, call.args)));
  });
}

void add_windows(bridge::Dispatcher& d, Services s) {
  using W = platform::Window;
  add_window_op(d, s, "window_show", [](W& w, const json&) { return w.show(), json(nullptr); });
  add_window_op(d, s, "window_hide", [](W& w, const json&) { return w.hide(), json(nullptr); });
  add_window_op(d, s, "window_focus", [](W& w, const json&) { return w.focus(), json(nullptr); });
  add_window_op(d, s, "window_maximize",
                [](W& w, const json&) { return w.maximize(), json(nullptr); });
  // Closing waits for the answer to leave: the page asking is often the one going away.
  add_window_op(d, s, "window_close", [&app = s.app](W& w, const json&) {
    app.post([&app, label = w.label()] {
      if (auto* target = app.find(label)) target->close();
    });
    return json(nullptr);
  });
  add_window_op(d, s, "window_set_fullscreen", [](W& w, const json& a) {
    return w.set_fullscreen(a.at("fullscreen").get<bool>()), json(nullptr);
  });
  add_window_op(d, s, "window_set_decorations", [](W& w, const json& a) {
    return w.set_decorations(a.at("decorations").get<bool>()), json(nullptr);
  });
  add_window_op(d, s, "window_set_position", [](W& w, const json& a) {
    return w.set_position(a.at("x").get<int>(), a.at("y").get<int>()), json(nullptr);
  });
  add_window_op(d, s, "window_set_size", [](W& w, const json& a) {
    return w.set_size(a.at("width").get<int>(), a.at("height").get<int>()), json(nullptr);
  });
  add_window_op(d, s, "window_is_fullscreen",
                [](W& w, const json&) { return json(w.is_fullscreen()); });
  add_window_op(d, s, "window_state", [](W& w, const json&) {
    const auto f = w.frame();
    return json{{"label", w.label()},
                {"title", w.title()},
                {"position", {{"x", f.x}, {"y", f.y}}},
                {"size", {{"width", f.width}, {"height", f.height}}},
                {"scaleFactor", w.scale_factor()},
                {"fullscreen", w.is_fullscreen()},
                {"maximized", w.is_maximized()},
                {"focused", w.is_focused()},
                {"visible", w.is_visible()},
                {"decorated", w.is_decorated()},
                {"resizable", w.is_resizable()}};
  });
  add_window_op(d, s, "monitor_current",
                [&app = s.app](W& w, const json&) { return optional_monitor(app.monitor_of(w)); });

  d.add("window_list", Group::windows, [&app = s.app](Invocation&&, Respond respond) {
    json labels = json::array();
    for (auto* w : app.windows()) labels.push_back(w->label());
    respond(Outcome::success(labels));
  });
  d.add("window_current", Group::windows,
        [](Invocation&& call, Respond respond) { respond(Outcome::success(call.label)); });
  d.add("monitor_list", Group::windows, [&app = s.app](Invocation&&, Respond respond) {
    json list = json::array();
    for (const auto& m : app.monitors()) list.push_back(monitor_json(m));
    respond(Outcome::success(list));
  });
  d.add("monitor_primary", Group::windows, [&app = s.app](Invocation&&, Respond respond) {
    respond(Outcome::success(optional_monitor(app.primary_monitor())));
  });

  d.add("window_create", Group::webviews, [s](Invocation&& call, Respond respond) {
    const json& a = call.args;
    platform::WindowOptions o;
    o.label = a.at("label").get<std::string>();
    const auto url =
        resolve_window_url(s.config, a.value("url", "/" + s.config.identity.entry_file));
    o.title = a.value("title", s.config.identity.product_name);
    o.width = a.value("width", 1280);
    o.height = a.value("height", 720);
    o.fullscreen = a.value("fullscreen", false);
    o.focus = a.value("focus", true);
    o.resizable = a.value("resizable", true);
    o.decorations = a.value("decorations", true);
    o.visible = a.value("visible", true);
    Result<platform::Window*> created =
        Error{"window_error", "only pages of the application or http(s) addresses can be opened"};
    if (url) {
      o.url = *url;
      created = s.app.create_window(o);
    }
    if (!created) {
      emit(s, "window-error", {{"label", o.label}, {"error", created.error().message}});
      respond(Outcome::failure(created.error()));
      return;
    }
    emit(s, "window-created", {{"label", o.label}});
    respond(Outcome::success(o.label));
  });
}

void add_network(bridge::Dispatcher& d, Services s) {
  d.add("http_fetch", Group::network, [s](Invocation&& call, Respond respond) {
    http::Request request;
    request.method = call.args.value("method", "GET");
    request.url = call.args.at("url").get<std::string>();
    for (const auto& pair : call.args.value("headers", json::array())) {
      request.headers.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    }
    if (call.body) request.body = std::move(*call.body);
    if (!http::allowed_url(request.url)) {
      respond(Outcome::failure("url_not_allowed", "only http and https URLs can be fetched"));
      return;
    }
    // Request ids come from the page; the label keeps two windows' ids apart.
    const std::string key = call.label + "\n" + call.args.value("id", "");
    s.http.start(key, std::move(request), [respond](http::Result r) {
      if (!r) {
        respond(Outcome::failure(r.error()));
        return;
      }
      http::Response& response = r.value();
      json headers = json::array();
      for (const auto& [n, v] : response.headers) headers.push_back({n, v});
      Outcome out = Outcome::success({{"status", response.status},
                                      {"statusText", response.status_text},
                                      {"url", response.url},
                                      {"headers", headers}});
      out.value().body = std::move(response.body);
      respond(std::move(out));
    });
  });
  d.add("http_fetch_cancel", Group::network, [s](Invocation&& call, Respond respond) {
    respond(
        Outcome::success(s.http.cancel(call.label + "\n" + call.args.at("id").get<std::string>())));
  });
}

void add_dialogs_and_opener(bridge::Dispatcher& d, Services s,
                            std::shared_ptr<download::FolderGrants> grants) {
  d.add("dialog_open_folder", Group::dialogs, [s, grants](Invocation&& call, Respond respond) {
    s.app.choose_folder(s.app.find(call.label), call.args.value("defaultPath", ""),
                        [respond, grants](std::optional<std::string> chosen) {
                          if (chosen) grants->grant(*chosen);
                          respond(Outcome::success(chosen ? json(*chosen) : json(nullptr)));
                        });
  });
  d.add("open_url", Group::opener, [&app = s.app](Invocation&& call, Respond respond) {
    respond(answer(app.open_url(call.args.at("url").get<std::string>())));
  });
  d.add("reveal_path", Group::opener, [&app = s.app](Invocation&& call, Respond respond) {
    app.reveal(call.args.at("path").get<std::string>(),
               [respond](const Result<>& r) { respond(answer(r)); });
  });
}

}  // namespace

std::optional<std::string> resolve_window_url(const Config& config, const std::string& url) {
  if (url.empty()) return config.origin() + "/" + config.identity.entry_file;
  if (url.front() == '#') return config.origin() + "/" + config.identity.entry_file + url;
  if (url.front() == '/' && (url.size() < 2 || url[1] != '/')) return config.origin() + url;
  if (url.rfind(config.origin() + "/", 0) == 0 || http::allowed_url(url)) return url;
  return std::nullopt;
}

void register_operations(bridge::Dispatcher& dispatcher, Services services) {
  auto grants = std::make_shared<download::FolderGrants>(grants_file(services.config));
  add_own_commands(dispatcher, services, grants);
  add_application(dispatcher, services);
  add_events(dispatcher, services);
  add_windows(dispatcher, services);
  add_network(dispatcher, services);
  add_dialogs_and_opener(dispatcher, services, grants);
}

}  // namespace pelorin::host

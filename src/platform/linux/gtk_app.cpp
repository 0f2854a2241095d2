// GTK 3 + WebKitGTK 4.1 implementation of the platform interface: the application.
#include "platform/linux/gtk_app.hpp"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "core/log.hpp"
#include "platform/linux/channel.hpp"
#include "platform/linux/desktop.hpp"
#include "platform/linux/glib_util.hpp"

namespace pelorin::host::platform {
namespace gtk {

namespace {

Monitor describe(GdkMonitor* monitor) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  const int s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {model != nullptr ? model : "",
          {g.x * s, g.y * s, g.width * s, g.height * s},
          static_cast<double>(s)};
}

}  // namespace

GtkApp::~GtkApp() {
  windows_.clear();
  if (context_ != nullptr) g_object_unref(context_);
  if (data_ != nullptr) g_object_unref(data_);
}

Result<> GtkApp::init(int& argc, char**& argv) {
  argv_ = argv;
  if (!gtk_init_check(&argc, &argv)) return Error{"start_failed", "cannot open a display"};
  set_default_icon(hooks_.icon_svg);
  // One data store for every window: local storage, cookies, IndexedDB and
  // broadcast channels are shared and survive restarts.
  const std::string data_dir =
      take_string(g_build_filename(g_get_user_data_dir(), hooks_.app_identifier.c_str(), nullptr));
  const std::string cache_dir =
      take_string(g_build_filename(g_get_user_cache_dir(), hooks_.app_identifier.c_str(), nullptr));
  data_ = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                          "base-cache-directory", cache_dir.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data_);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  const std::string cookies =
      take_string(g_build_filename(data_dir.c_str(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // A session ending (SIGTERM) or Ctrl+C closes the windows like the user would, so
  // storage writes still in flight reach the disk.
  for (int signal : {SIGTERM, SIGINT}) {
    g_unix_signal_add(
        signal,
        +[](gpointer self) noexcept -> gboolean {
          guarded("end signal", [self] { static_cast<GtkApp*>(self)->close_all(); });
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  webkit_web_context_register_uri_scheme(context_, hooks_.scheme.c_str(), on_scheme, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, hooks_.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, hooks_.scheme.c_str());
  return {};
}

bool GtkApp::on_origin(const char* uri) const {
  const std::string prefix = hooks_.scheme + "://" + hooks_.origin_host + "/";
  return uri != nullptr && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

void GtkApp::on_scheme(WebKitURISchemeRequest* request, gpointer self) noexcept {
  guarded(
      "local origin request",
      [request, self] { static_cast<GtkApp*>(self)->answer_scheme_request(request); },
      [request](const std::string& error) {
        fail_request(request, G_IO_ERROR_FAILED, error.c_str());
      });
}

// Everything on the local origin: calls that carry bytes, and the interface's files.
void GtkApp::answer_scheme_request(WebKitURISchemeRequest* request) {
  if (!on_origin(webkit_uri_scheme_request_get_uri(request))) {
    fail_request(request, G_IO_ERROR_NOT_FOUND, "unknown local host");
    return;
  }
  const std::string raw_path = webkit_uri_scheme_request_get_path(request);
  if (raw_path.rfind(kIpcPrefix, 0) == 0) {
    const std::string command =
        take_string(g_uri_unescape_string(raw_path.c_str() + std::strlen(kIpcPrefix), nullptr));
    answer_local_call(request, window_of(webkit_uri_scheme_request_get_web_view(request)), command,
                      hooks_);
    return;
  }
  serve_content(request,
                hooks_.serve(take_string(g_uri_unescape_string(raw_path.c_str(), nullptr))));
}

GtkWin* GtkApp::window_of(WebKitWebView* view) {
  for (auto& [label, w] : windows_) {
    if (w->view() == view) return w.get();
  }
  return nullptr;
}

Result<Window*> GtkApp::create_window(const WindowOptions& options) {
  if (options.label.empty()) return Error{"window_error", "a window needs a label"};
  if (windows_.contains(options.label)) {
    return Error{"window_error", "a window labelled " + options.label + " already exists"};
  }
  auto window = std::make_unique<GtkWin>(*this, options);
  Window* raw = window.get();
  windows_.emplace(options.label, std::move(window));
  return raw;
}

Window* GtkApp::find(const std::string& label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<Window*> GtkApp::windows() {
  std::vector<Window*> out;
  for (auto& [label, w] : windows_) out.push_back(w.get());
  return out;
}

void GtkApp::window_destroyed(const std::string& label) {
  const auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // The GtkWin is deleted after the destroy signal has finished with it.
  auto* doomed = it->second.release();
  windows_.erase(it);
  post([doomed] { delete doomed; });
  if (hooks_.window_closed) hooks_.window_closed(label);
  if (windows_.empty()) gtk_main_quit();
}

std::vector<Monitor> GtkApp::monitors() {
  std::vector<Monitor> out;
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    out.push_back(describe(gdk_display_get_monitor(display, i)));
  }
  return out;
}

std::optional<Monitor> GtkApp::primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  // X servers without a declared primary monitor: the first one is the main display.
  if (m == nullptr && gdk_display_get_n_monitors(display) > 0)
    m = gdk_display_get_monitor(display, 0);
  if (m == nullptr) return std::nullopt;
  return describe(m);
}

std::optional<Monitor> GtkApp::monitor_of(const Window& window) {
  const auto& w = static_cast<const GtkWin&>(window);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
  if (gdk == nullptr) return std::nullopt;
  GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk);
  if (m == nullptr) return std::nullopt;
  return describe(m);
}

void GtkApp::choose_folder(Window* parent, const std::string& start,
                           std::function<void(std::optional<std::string>)> done) {
  gtk::choose_folder(parent != nullptr ? static_cast<GtkWin*>(parent)->gtk_window() : nullptr,
                     start, std::move(done));
}

Result<> GtkApp::open_url(const std::string& url) {
  return gtk::open_url(url);
}

void GtkApp::reveal(const std::string& path, std::function<void(Result<>)> done) {
  gtk::reveal(path, std::move(done));
}

Result<std::string> GtkApp::downloads_dir() {
  return gtk::downloads_dir();
}

void GtkApp::post(std::function<void()> fn) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) noexcept -> gboolean {
        guarded("main-thread task", [data] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)),
      +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool GtkApp::run() {
  if (windows_.empty()) return false;
  gtk_main();
  // Let WebKit finish what the closed windows started (storage writes) before the process goes.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (restart_requested_) {
    windows_.clear();
    // An installed copy restarts into the version its `current` link names now (an update
    // may have switched it); should that program not start, this one starts again.
    const std::string next = hooks_.relaunch ? hooks_.relaunch() : "";
    if (!next.empty()) execv(next.c_str(), argv_);
    execv("/proc/self/exe", argv_);
  }
  return true;
}

void GtkApp::restart() {
  restart_requested_ = true;
  close_all();
}

void GtkApp::close_all() {
  std::vector<GtkWin*> open;
  for (auto& [label, w] : windows_) open.push_back(w.get());
  for (auto* w : open) w->close();
}

}  // namespace gtk

Result<std::unique_ptr<App>> create_app(Hooks hooks, int& argc, char**& argv) {
  auto app = std::make_unique<gtk::GtkApp>(std::move(hooks));
  if (auto started = app->init(argc, argv); !started) return started.error();
  return std::unique_ptr<App>(std::move(app));
}

}  // namespace pelorin::host::platform

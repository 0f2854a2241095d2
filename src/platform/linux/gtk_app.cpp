// GTK 3 + WebKitGTK 4.1 implementation of the platform interface.
#include <glib-unix.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>

#include "platform/linux/compat.hpp"
#include "platform/platform.hpp"

namespace pelorin::host::platform {

namespace {

constexpr const char* kHandlerName = "pelorin";
// Calls that carry bytes arrive as POST requests on the local origin under this path.
constexpr const char* kIpcPrefix = "/__pelorin__/invoke/";

std::string take_string(gchar* s) {
  std::string out = s != nullptr ? s : "";
  g_free(s);
  return out;
}

std::string error_message(GError* error) {
  std::string out =
      error != nullptr && error->message != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return out;
}

void fail_request(WebKitURISchemeRequest* request, GQuark domain, int code, const char* message) {
  GError* err = g_error_new_literal(domain, code, message);
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

std::vector<std::uint8_t> read_all(GInputStream* stream) {
  std::vector<std::uint8_t> out;
  if (stream == nullptr) return out;
  std::uint8_t chunk[65536];
  for (;;) {
    const gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

// A missing SVG loader only costs the icon.
void set_default_icon(const std::string& svg) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", nullptr);
  if (loader == nullptr) return;
  gdk_pixbuf_loader_set_size(loader, 128, 128);
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(svg.data()), svg.size(),
                                    nullptr);
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;  // closed either way
  if (GdkPixbuf* icon = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr) {
    gtk_window_set_default_icon(icon);
  }
  g_object_unref(loader);
}

class GtkApp;

class GtkWin final : public Window {
 public:
  GtkWin(GtkApp& app, const WindowOptions& options);
  ~GtkWin() override;

  const std::string& label() const override { return label_; }
  std::string title() const override {
    return gtk_window_get_title(window_) ? gtk_window_get_title(window_) : "";
  }
  void show() override { gtk_widget_show_all(GTK_WIDGET(window_)); }
  void hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }
  void focus() override { gtk_window_present(window_); }
  void maximize() override { gtk_window_maximize(window_); }
  void set_fullscreen(bool on) override {
    if (on) {
      gtk_window_fullscreen(window_);
    } else {
      gtk_window_unfullscreen(window_);
    }
  }
  bool is_fullscreen() const override { return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
  void set_decorations(bool on) override { gtk_window_set_decorated(window_, on); }
  bool is_decorated() const override { return gtk_window_get_decorated(window_); }
  bool is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
  bool is_focused() const override { return gtk_window_is_active(window_); }
  bool is_maximized() const override { return gtk_window_is_maximized(window_); }
  bool is_resizable() const override { return gtk_window_get_resizable(window_); }
  double scale_factor() const override { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }
  Rect frame() const override {
    int x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(window_, &x, &y);
    gtk_window_get_size(window_, &w, &h);
    const double s = scale_factor();
    return {static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s)),
            static_cast<int>(std::lround(w * s)), static_cast<int>(std::lround(h * s))};
  }
  void set_position(int x, int y) override {
    const double s = scale_factor();
    gtk_window_move(window_, static_cast<int>(std::lround(x / s)),
                    static_cast<int>(std::lround(y / s)));
  }
  void set_size(int width, int height) override {
    const double s = scale_factor();
    gtk_window_resize(window_, std::max(1, static_cast<int>(std::lround(width / s))),
                      std::max(1, static_cast<int>(std::lround(height / s))));
  }
  void close() override { gtk_widget_destroy(GTK_WIDGET(window_)); }
  void send_event(const std::string& name, const nlohmann::json& payload) override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  // Only the application's own top-level pages, holding the window's secret, may call the host.
  bool trusted(const std::string& token) const {
    return !token.empty() && token == token_ && app_on_origin(webkit_web_view_get_uri(view_));
  }

 private:
  static void on_destroy(GtkWidget*, gpointer self) noexcept;
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept;
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) noexcept;
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self) noexcept;
  static gboolean on_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer self) noexcept;
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action,
                              gpointer self) noexcept;
  void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);

  GtkApp& app_;
  bool app_on_origin(const char* uri) const;
  std::string label_;
  std::string token_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GdkWindowState state_ = GdkWindowState(0);
  int last_width_ = 0;
  int last_height_ = 0;
  std::vector<gulong> content_handlers_;
};

class GtkApp final : public App {
 public:
  explicit GtkApp(Hooks hooks) : hooks_(std::move(hooks)) {}
  ~GtkApp() override;
  bool init(int& argc, char**& argv, std::string& error);

  Window* create_window(const WindowOptions& options, std::string& error) override;
  Window* find(const std::string& label) override {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  std::vector<Window*> windows() override {
    std::vector<Window*> out;
    for (auto& [label, w] : windows_) out.push_back(w.get());
    return out;
  }
  std::vector<Monitor> monitors() override;
  std::optional<Monitor> primary_monitor() override;
  std::optional<Monitor> monitor_of(const Window& window) override;
  void choose_folder(Window* parent, const std::string& start,
                     std::function<void(std::optional<std::string>)> done) override;
  std::optional<std::string> open_url(const std::string& url) override;
  void reveal(const std::string& path,
              std::function<void(std::optional<std::string>)> done) override;
  bool downloads_dir(std::string& out) override;
  void post(std::function<void()> fn) override;
  bool run() override;
  void restart() override;

  const Hooks& hooks() const { return hooks_; }
  WebKitWebContext* context() const { return context_; }
  bool on_origin(const char* uri) const {
    const std::string prefix = hooks_.scheme + "://" + hooks_.origin_host + "/";
    return uri != nullptr && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
  }
  void window_destroyed(const std::string& label);
  void close_all();

 private:
  void handle_ipc(WebKitURISchemeRequest* request, const std::string& command);
  static void on_scheme(WebKitURISchemeRequest* request, gpointer self) noexcept;
  static Monitor describe(GdkMonitor* monitor);

  Hooks hooks_;
  WebKitWebsiteDataManager* data_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, std::unique_ptr<GtkWin>> windows_;
  bool restart_requested_ = false;
  char** argv_ = nullptr;
};

// ---- window ---------------------------------------------------------------

GtkWin::GtkWin(GtkApp& app, const WindowOptions& o) : app_(app), label_(o.label) {
  content_ = webkit_user_content_manager_new();
  // The page learns its label, the channel and the window's secret before any of its scripts run.
  token_ = take_string(g_uuid_string_random());
  const std::string script = app.hooks().bridge_script + "(" + nlohmann::json(label_).dump() + "," +
                             nlohmann::json(token_).dump() + ");";
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName,
                                                                         nullptr);
  content_handlers_.push_back(g_signal_connect(
      content_, "script-message-with-reply-received::pelorin", G_CALLBACK(on_message), this));

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context(),
                                       "user-content-manager", content_, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, g_getenv("PELORIN_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, o.title.c_str());
  gtk_window_set_default_size(window_, o.width, o.height);
  if (o.min_width > 0 || o.min_height > 0) {
    gtk_widget_set_size_request(GTK_WIDGET(window_), o.min_width, o.min_height);
  }
  gtk_window_set_resizable(window_, o.resizable);
  gtk_window_set_decorated(window_, o.decorations);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);

  webkit_web_view_load_uri(view_, o.url.c_str());
  if (o.fullscreen) gtk_window_fullscreen(window_);
  gtk_widget_show(GTK_WIDGET(view_));
  if (o.visible) {
    if (o.focus) {
      gtk_window_present(window_);
    } else {
      gtk_widget_show(GTK_WIDGET(window_));
    }
  }
}

GtkWin::~GtkWin() {
  // Handlers go before the objects they point into.
  for (gulong id : content_handlers_) g_signal_handler_disconnect(content_, id);
  webkit_user_content_manager_unregister_script_message_handler(content_, kHandlerName);
  g_object_unref(content_);
}

void GtkWin::on_destroy(GtkWidget*, gpointer self) noexcept {
  try {
    auto* w = static_cast<GtkWin*>(self);
    g_signal_handlers_disconnect_by_data(w->view_, w);
    w->app_.window_destroyed(w->label_);
  } catch (...) {
  }
}

gboolean GtkWin::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept {
  static_cast<GtkWin*>(self)->state_ = event->new_window_state;
  return FALSE;
}

gboolean GtkWin::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) noexcept {
  try {
    auto* w = static_cast<GtkWin*>(self);
    if (event->width != w->last_width_ || event->height != w->last_height_) {
      w->last_width_ = event->width;
      w->last_height_ = event->height;
      const double s = w->scale_factor();
      w->send_event("window-resized", {{"label", w->label_},
                                       {"width", std::lround(event->width * s)},
                                       {"height", std::lround(event->height * s)}});
    }
  } catch (...) {
  }
  return FALSE;
}

void GtkWin::send_event(const std::string& name, const nlohmann::json& payload) {
  const std::string script = "window.__PELORIN_HOST__&&window.__PELORIN_HOST__.__event(" +
                             nlohmann::json(name).dump() + "," + payload.dump() + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

bool GtkWin::app_on_origin(const char* uri) const {
  return app_.on_origin(uri);
}

gboolean GtkWin::on_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                           WebKitPolicyDecisionType type, gpointer self) noexcept {
  try {
    auto* w = static_cast<GtkWin*>(self);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (w->app_.on_origin(uri) || g_str_has_prefix(uri, "blob:") ||
        g_str_has_prefix(uri, "data:") || g_str_has_prefix(uri, "about:")) {
      return FALSE;
    }
    // A web address the user clicks, or one meant for a new window, opens in the user's
    // browser instead of replacing the application. Frames that pages embed (a video
    // player) load normally: their loads are not link clicks.
    const bool clicked =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !clicked) return FALSE;
    w->app_.open_url(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

GtkWidget* GtkWin::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) noexcept {
  return nullptr;  // windows come from the host's create operation, not window.open
}

gboolean GtkWin::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) noexcept {
  try {
    static_cast<GtkWin*>(self)->handle_message(message, reply);
  } catch (const std::exception& e) {
    webkit_script_message_reply_return_error_message(reply, e.what());
  } catch (...) {
    webkit_script_message_reply_return_error_message(reply, "internal error");
  }
  return TRUE;
}

std::string string_property(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::string out = jsc_value_is_string(v) ? take_string(jsc_value_to_string(v)) : "";
  g_object_unref(v);
  return out;
}

void GtkWin::handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_object(message) || !trusted(string_property(message, "token"))) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "forbidden: the page may not call the host");
    return;
  }
  Invocation call;
  call.label = label_;
  auto prop = [&](const char* name) { return jsc_value_object_get_property(message, name); };
  JSCValue* command = prop("command");
  call.command = jsc_value_is_string(command) ? take_string(jsc_value_to_string(command)) : "";
  g_object_unref(command);

  JSCValue* args = prop("args");
  if (jsc_value_is_object(args)) {
    call.args = nlohmann::json::parse(take_string(jsc_value_to_json(args, 0)), nullptr, false);
    if (call.args.is_discarded()) call.args = nlohmann::json::object();
  }
  g_object_unref(args);

  JSCValue* headers = prop("headers");
  if (jsc_value_is_object(headers)) {
    gchar** names = jsc_value_object_enumerate_properties(headers);
    for (gchar** n = names; n != nullptr && *n != nullptr; ++n) {
      JSCValue* v = jsc_value_object_get_property(headers, *n);
      if (jsc_value_is_string(v))
        call.headers.emplace_back(*n, take_string(jsc_value_to_string(v)));
      g_object_unref(v);
    }
    g_strfreev(names);
  }
  g_object_unref(headers);

  JSCContext* context = jsc_value_get_context(message);
  g_object_ref(context);
  webkit_script_message_reply_ref(reply);
  auto answered = std::make_shared<bool>(false);
  Respond respond = [context, reply, answered](Outcome outcome) {
    if (*answered) return;
    *answered = true;
    nlohmann::json envelope = outcome.ok ? nlohmann::json{{"ok", outcome.value}}
                                         : nlohmann::json{{"error", outcome.value}};
    JSCValue* value = jsc_value_new_from_json(context, envelope.dump().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  app_.hooks().invoke(std::move(call), std::move(respond));
}

// ---- application ------------------------------------------------------------

GtkApp::~GtkApp() {
  windows_.clear();
  if (context_ != nullptr) g_object_unref(context_);
  if (data_ != nullptr) g_object_unref(data_);
}

bool GtkApp::init(int& argc, char**& argv, std::string& error) {
  argv_ = argv;
  if (!gtk_init_check(&argc, &argv)) {
    error = "cannot open a display";
    return false;
  }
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
          try {
            static_cast<GtkApp*>(self)->close_all();
          } catch (...) {
          }
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  webkit_web_context_register_uri_scheme(context_, hooks_.scheme.c_str(), on_scheme, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, hooks_.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, hooks_.scheme.c_str());
  return true;
}

void GtkApp::on_scheme(WebKitURISchemeRequest* request, gpointer self) noexcept {
  try {
    auto* app = static_cast<GtkApp*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!app->on_origin(uri)) {
      fail_request(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown local host");
      return;
    }
    const std::string raw_path = webkit_uri_scheme_request_get_path(request);
    if (raw_path.rfind(kIpcPrefix, 0) == 0) {
      app->handle_ipc(request, take_string(g_uri_unescape_string(
                                   raw_path.c_str() + std::strlen(kIpcPrefix), nullptr)));
      return;
    }
    const std::string path = take_string(g_uri_unescape_string(raw_path.c_str(), nullptr));
    auto content = std::make_unique<Content>(app->hooks_.serve(path));
    GBytes* bytes = g_bytes_new_with_free_func(
        content->bytes.data(), content->bytes.size(),
        [](gpointer p) { delete static_cast<Content*>(p); }, content.get());
    const std::string mime = content->mime;
    const gsize size = content->bytes.size();
    content.release();
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  } catch (const std::exception& e) {
    fail_request(request, G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
  } catch (...) {
    fail_request(request, G_IO_ERROR, G_IO_ERROR_FAILED, "internal error");
  }
}

void GtkApp::handle_ipc(WebKitURISchemeRequest* request, const std::string& command) {
  GtkWin* window = nullptr;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  for (auto& [label, w] : windows_) {
    if (w->view() == view) window = w.get();
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* token =
      headers != nullptr ? soup_message_headers_get_one(headers, "x-pelorin-token") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (window == nullptr || !window->trusted(token != nullptr ? token : "") || method == nullptr ||
      std::strcmp(method, "POST") != 0) {
    fail_request(request, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "forbidden");
    return;
  }
  Invocation call;
  call.label = window->label();
  call.command = command;
  const char* args = soup_message_headers_get_one(headers, "x-pelorin-args");
  call.args = nlohmann::json::parse(
      take_string(g_uri_unescape_string(args != nullptr ? args : "", nullptr)), nullptr, false);
  if (!call.args.is_object()) call.args = nlohmann::json::object();
  soup_message_headers_foreach(
      headers,
      +[](const char* name, const char* value, gpointer data) noexcept {
        try {
          static_cast<Invocation*>(data)->headers.emplace_back(name, value);
        } catch (...) {
        }
      },
      &call);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  call.body = read_all(body);
  if (body != nullptr) g_object_unref(body);

  g_object_ref(request);
  auto answered = std::make_shared<bool>(false);
  hooks_.invoke(std::move(call), [request, answered](Outcome outcome) {
    if (*answered) return;
    *answered = true;
    const nlohmann::json envelope = outcome.ok ? nlohmann::json{{"ok", outcome.value}}
                                               : nlohmann::json{{"error", outcome.value}};
    auto* bytes = new std::vector<std::uint8_t>(outcome.body ? std::move(*outcome.body)
                                                             : std::vector<std::uint8_t>{});
    GBytes* data = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(),
        [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
    SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(
        out, "x-pelorin-result",
        take_string(g_uri_escape_string(envelope.dump().c_str(), nullptr, FALSE)).c_str());
    webkit_uri_scheme_response_set_http_headers(response, out);
    webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
    g_object_unref(request);
  });
}

Window* GtkApp::create_window(const WindowOptions& options, std::string& error) {
  if (options.label.empty()) {
    error = "a window needs a label";
    return nullptr;
  }
  if (windows_.contains(options.label)) {
    error = "a window labelled " + options.label + " already exists";
    return nullptr;
  }
  auto window = std::make_unique<GtkWin>(*this, options);
  Window* raw = window.get();
  windows_.emplace(options.label, std::move(window));
  return raw;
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

Monitor GtkApp::describe(GdkMonitor* monitor) {
  GdkRectangle g;
  gdk_monitor_get_geometry(monitor, &g);
  const int s = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {model != nullptr ? model : "",
          {g.x * s, g.y * s, g.width * s, g.height * s},
          static_cast<double>(s)};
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
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, parent != nullptr ? static_cast<GtkWin*>(parent)->gtk_window() : nullptr,
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), FALSE);
  if (!start.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
  auto* callback = new std::function<void(std::optional<std::string>)>(std::move(done));
  g_signal_connect(chooser, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
                     std::unique_ptr<std::function<void(std::optional<std::string>)>> cb(
                         static_cast<std::function<void(std::optional<std::string>)>*>(data));
                     try {
                       std::optional<std::string> chosen;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         chosen =
                             take_string(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
                       }
                       (*cb)(chosen);
                     } catch (...) {
                     }
                     g_object_unref(dialog);
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

std::optional<std::string> GtkApp::open_url(const std::string& url) {
  const std::string scheme = take_string(g_uri_parse_scheme(url.c_str()));
  const std::string lower = take_string(g_ascii_strdown(scheme.c_str(), -1));
  if (lower != "mailto" && lower != "tel" && lower != "http" && lower != "https") {
    return "only mailto, tel, http and https addresses can be opened";
  }
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) return error_message(err);
  return std::nullopt;
}

void GtkApp::reveal(const std::string& path, std::function<void(std::optional<std::string>)> done) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    done(path + ": " + g_strerror(ENOENT));
    return;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  const std::string uri = take_string(g_file_get_uri(file));
  GFile* parent = g_file_get_parent(file);
  const std::string folder_uri = parent != nullptr ? take_string(g_file_get_uri(parent)) : uri;
  if (parent != nullptr) g_object_unref(parent);
  g_object_unref(file);

  // The desktop's file-manager interface selects the file; without one, open its folder.
  struct Pending {
    std::string folder_uri;
    std::function<void(std::optional<std::string>)> done;
  };
  auto* pending = new Pending{folder_uri, std::move(done)};
  const gchar* uris[] = {uri.c_str(), nullptr};
  g_dbus_connection_call(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), "org.freedesktop.FileManager1",
      "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      +[](GObject* source, GAsyncResult* res, gpointer data) noexcept {
        std::unique_ptr<Pending> p(static_cast<Pending*>(data));
        try {
          GError* err = nullptr;
          GVariant* result = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
          if (result != nullptr) {
            g_variant_unref(result);
            p->done(std::nullopt);
          } else {
            g_clear_error(&err);
            GError* open_err = nullptr;
            if (g_app_info_launch_default_for_uri(p->folder_uri.c_str(), nullptr, &open_err)) {
              p->done(std::nullopt);
            } else {
              p->done(error_message(open_err));
            }
          }
        } catch (...) {
        }
        g_object_unref(source);
      },
      pending);
}

bool GtkApp::downloads_dir(std::string& out) {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
      dir != nullptr && *dir != '\0') {
    out = dir;
    return true;
  }
  // Without a user-dirs configuration the desktop's convention is ~/Downloads.
  const char* home = g_get_home_dir();
  if (home == nullptr || *home == '\0') {
    out = "the downloads folder is not known: no home folder";
    return false;
  }
  out = take_string(g_build_filename(home, "Downloads", nullptr));
  return true;
}

void GtkApp::post(std::function<void()> fn) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) noexcept -> gboolean {
        try {
          (*static_cast<std::function<void()>*>(data))();
        } catch (...) {
        }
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

}  // namespace

std::unique_ptr<App> create_app(Hooks hooks, int& argc, char**& argv, std::string& error) {
  auto app = std::make_unique<GtkApp>(std::move(hooks));
  if (!app->init(argc, argv, error)) return nullptr;
  return app;
}

}  // namespace pelorin::host::platform

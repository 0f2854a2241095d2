#include "platform/linux/gtk_window.hpp"

#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "platform/linux/channel.hpp"
#include "platform/linux/glib_util.hpp"
#include "platform/linux/gtk_app.hpp"

namespace pelorin::host::platform::gtk {

GtkWin::GtkWin(GtkApp& app, const WindowOptions& o) : app_(app), label_(o.label) {
  content_ = webkit_user_content_manager_new();
  // The interface's own documents learn their label and the channel before any of their
  // scripts run, and ask for their document's secret at once; documents of any other
  // origin get no bridge at all.
  const std::string script = app.hooks().bridge_script + "(" + nlohmann::json(label_).dump() + ");";
  const std::string pattern = app.origin_pattern();
  const gchar* const allowed[] = {pattern.c_str(), nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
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
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load), this);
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

std::string GtkWin::title() const {
  const char* title = gtk_window_get_title(window_);
  return title != nullptr ? title : "";
}

void GtkWin::set_fullscreen(bool on) {
  if (on) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

Rect GtkWin::frame() const {
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &w, &h);
  const double s = scale_factor();
  return {static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s)),
          static_cast<int>(std::lround(w * s)), static_cast<int>(std::lround(h * s))};
}

void GtkWin::set_position(int x, int y) {
  const double s = scale_factor();
  gtk_window_move(window_, static_cast<int>(std::lround(x / s)),
                  static_cast<int>(std::lround(y / s)));
}

void GtkWin::set_size(int width, int height) {
  const double s = scale_factor();
  gtk_window_resize(window_, std::max(1, static_cast<int>(std::lround(width / s))),
                    std::max(1, static_cast<int>(std::lround(height / s))));
}

void GtkWin::send_event(const std::string& name, const nlohmann::json& payload) {
  const std::string script = "window.__PELORIN_HOST__&&window.__PELORIN_HOST__.__event(" +
                             nlohmann::json(name).dump() + "," + payload.dump() + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

bool GtkWin::trusted(const std::string& token) const {
  // The committed document's address: the view's URI is already the requested one while a
  // navigation is under way, and the document calling is still the old one.
  const bool ok = !token.empty() && token == token_ && app_.on_origin(committed_uri_.c_str());
  if (!ok) log_error("bridge", "refused a call from " + committed_uri_ + " in window " + label_);
  return ok;
}

std::optional<std::string> GtkWin::hand_out_token() {
  if (!hello_open_ || !app_.on_origin(committed_uri_.c_str())) {
    log_error("bridge", "refused a secret to " + committed_uri_ + " in window " + label_);
    return std::nullopt;
  }
  hello_open_ = false;
  token_ = take_string(g_uuid_string_random());
  return token_;
}

void GtkWin::on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept {
  guarded("page load", [&] {
    auto* w = static_cast<GtkWin*>(self);
    const char* uri = webkit_web_view_get_uri(view);
    const std::string address = uri != nullptr ? uri : "";
    if (event != WEBKIT_LOAD_COMMITTED) return;
    // A new document: the old one's secret dies with it, and the new one (if it is the
    // interface's) may ask for its own once, before any of its scripts run.
    w->committed_uri_ = address;
    w->token_.clear();
    w->hello_open_ = w->app_.on_origin(uri);
  });
}

void GtkWin::on_destroy(GtkWidget*, gpointer self) noexcept {
  guarded("window destroy", [self] {
    auto* w = static_cast<GtkWin*>(self);
    g_signal_handlers_disconnect_by_data(w->view_, w);
    w->app_.window_destroyed(w->label_);
  });
}

gboolean GtkWin::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept {
  guarded("window state", [event, self] {
    auto* w = static_cast<GtkWin*>(self);
    w->state_ = event->new_window_state;
    // A window already the size of its monitor keeps its size when it enters or leaves full
    // screen, yet pages learn of full screen changes from the resized notification (the
    // projector ends the show when it stops being full screen): send one all the same.
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0 && w->last_width_ > 0) {
      w->notify_resized();
    }
  });
  return FALSE;
}

gboolean GtkWin::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) noexcept {
  guarded("window configure", [event, self] {
    auto* w = static_cast<GtkWin*>(self);
    if (event->width == w->last_width_ && event->height == w->last_height_) return;
    w->last_width_ = event->width;
    w->last_height_ = event->height;
    w->notify_resized();
  });
  return FALSE;
}

void GtkWin::notify_resized() {
  const double s = scale_factor();
  send_event("window-resized", {{"label", label_},
                                {"width", std::lround(last_width_ * s)},
                                {"height", std::lround(last_height_ * s)}});
}

gboolean GtkWin::on_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                           WebKitPolicyDecisionType type, gpointer self) noexcept {
  gboolean handled = FALSE;
  guarded("navigation policy",
          [&] { handled = static_cast<GtkWin*>(self)->open_elsewhere(decision, type); });
  return handled;
}

bool GtkWin::open_elsewhere(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return false;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (app_.on_origin(uri) || g_str_has_prefix(uri, "blob:") || g_str_has_prefix(uri, "data:") ||
      g_str_has_prefix(uri, "about:")) {
    return false;
  }
  // A web address the user clicks, or one meant for a new window, opens in the user's
  // browser instead of replacing the application. Frames that pages embed (a video
  // player) load normally: their loads are not link clicks.
  const bool clicked =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !clicked) return false;
  if (const auto opened = app_.open_url(uri); !opened) {
    log_error("open link", opened.error().message);
  }
  webkit_policy_decision_ignore(decision);
  return true;
}

GtkWidget* GtkWin::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) noexcept {
  return nullptr;  // windows come from the host's create operation, not window.open
}

gboolean GtkWin::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) noexcept {
  guarded(
      "script message",
      [&] {
        auto* w = static_cast<GtkWin*>(self);
        answer_script_message(*w, message, reply, w->app_.hooks());
      },
      [reply](const std::string& error) {
        webkit_script_message_reply_return_error_message(reply, error.c_str());
      });
  return TRUE;
}

}  // namespace pelorin::host::platform::gtk

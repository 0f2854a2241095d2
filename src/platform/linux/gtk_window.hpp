// A top-level GTK window holding one web view, with the channel's script-message handler.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/compat.hpp"
#include "platform/platform.hpp"

namespace pelorin::host::platform::gtk {

class GtkApp;

class GtkWin final : public Window {
 public:
  GtkWin(GtkApp& app, const WindowOptions& options);
  ~GtkWin() override;
  GtkWin(const GtkWin&) = delete;
  GtkWin& operator=(const GtkWin&) = delete;

  const std::string& label() const override { return label_; }
  std::string title() const override;
  void show() override { gtk_widget_show_all(GTK_WIDGET(window_)); }
  void hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }
  void focus() override { gtk_window_present(window_); }
  void maximize() override { gtk_window_maximize(window_); }
  void set_fullscreen(bool on) override;
  bool is_fullscreen() const override { return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
  void set_decorations(bool on) override { gtk_window_set_decorated(window_, on); }
  bool is_decorated() const override { return gtk_window_get_decorated(window_); }
  bool is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
  bool is_focused() const override { return gtk_window_is_active(window_); }
  bool is_maximized() const override { return gtk_window_is_maximized(window_); }
  bool is_resizable() const override { return gtk_window_get_resizable(window_); }
  double scale_factor() const override { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }
  Rect frame() const override;
  void set_position(int x, int y) override;
  void set_size(int width, int height) override;
  void close() override { gtk_widget_destroy(GTK_WIDGET(window_)); }
  void send_event(const std::string& name, const nlohmann::json& payload) override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  // Only the interface's own committed document, holding its secret, may call the host.
  bool trusted(const std::string& token) const;
  // The current document's secret, handed out once per document of the interface's origin
  // (its bridge asks before any of its scripts run); nullopt otherwise.
  std::optional<std::string> hand_out_token();

 private:
  static void on_destroy(GtkWidget*, gpointer self) noexcept;
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept;
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) noexcept;
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self) noexcept;
  static gboolean on_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer self) noexcept;
  static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept;
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action,
                              gpointer self) noexcept;
  bool open_elsewhere(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void notify_resized();

  GtkApp& app_;
  std::string label_;
  std::string token_;          // of the current document; empty until it asked
  std::string committed_uri_;  // of the current document
  bool hello_open_ = false;    // the current document has not had its secret yet
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GdkWindowState state_ = GdkWindowState(0);
  int last_width_ = 0;
  int last_height_ = 0;
  std::vector<gulong> content_handlers_;
};

}  // namespace pelorin::host::platform::gtk

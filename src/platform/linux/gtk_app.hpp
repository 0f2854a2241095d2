// The application on GTK 3 + WebKitGTK: one web context and data store shared by every
// window, the local origin's scheme, the window registry and the main loop.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/linux/compat.hpp"
#include "platform/linux/gtk_window.hpp"
#include "platform/platform.hpp"

namespace pelorin::host::platform::gtk {

class GtkApp final : public App {
 public:
  explicit GtkApp(Hooks hooks) : hooks_(std::move(hooks)) {}
  ~GtkApp() override;
  GtkApp(const GtkApp&) = delete;
  GtkApp& operator=(const GtkApp&) = delete;
  Result<> init(int& argc, char**& argv);

  Result<Window*> create_window(const WindowOptions& options) override;
  Window* find(const std::string& label) override;
  std::vector<Window*> windows() override;
  std::vector<Monitor> monitors() override;
  std::optional<Monitor> primary_monitor() override;
  std::optional<Monitor> monitor_of(const Window& window) override;
  void choose_folder(Window* parent, const std::string& start,
                     std::function<void(std::optional<std::string>)> done) override;
  Result<> open_url(const std::string& url) override;
  void reveal(const std::string& path, std::function<void(Result<>)> done) override;
  Result<std::string> downloads_dir() override;
  void post(std::function<void()> fn) override;
  bool run() override;
  void restart() override;

  const Hooks& hooks() const { return hooks_; }
  WebKitWebContext* context() const { return context_; }
  bool on_origin(const char* uri) const;
  // The interface's documents as a user-content pattern ("pelorin://localhost/*").
  std::string origin_pattern() const { return hooks_.scheme + "://" + hooks_.origin_host + "/*"; }
  void window_destroyed(const std::string& label);
  void close_all();

 private:
  static void on_scheme(WebKitURISchemeRequest* request, gpointer self) noexcept;
  void answer_scheme_request(WebKitURISchemeRequest* request);
  GtkWin* window_of(WebKitWebView* view);

  Hooks hooks_;
  WebKitWebsiteDataManager* data_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, std::unique_ptr<GtkWin>> windows_;
  bool restart_requested_ = false;
  char** argv_ = nullptr;
};

}  // namespace pelorin::host::platform::gtk

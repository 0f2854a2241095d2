// The window system behind one interface. Only platform/<system>/ includes the
// toolkit headers; everything else in the host talks to these types.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/channel.hpp"
#include "core/result.hpp"

namespace pelorin::host::platform {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Positions and sizes of monitors are physical pixels: that is what the
// projector placement compares and moves to.
struct Monitor {
  std::string name;
  Rect area;
  double scale = 1.0;
};

struct WindowOptions {
  std::string label;
  std::string url;  // absolute URL on the local origin or elsewhere
  std::string title;
  int width = 1280;  // logical pixels
  int height = 720;
  int min_width = 0;
  int min_height = 0;
  bool fullscreen = false;
  bool focus = true;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual std::string title() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual void maximize() = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void set_decorations(bool on) = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_resizable() const = 0;
  virtual double scale_factor() const = 0;
  virtual Rect frame() const = 0;                    // physical pixels
  virtual void set_position(int x, int y) = 0;       // physical pixels
  virtual void set_size(int width, int height) = 0;  // physical pixels
  virtual void close() = 0;
  // Delivers a host event to the page of this window.
  virtual void send_event(const std::string& name, const nlohmann::json& payload) = 0;
};

struct Content {
  std::vector<std::uint8_t> bytes;
  std::string mime;
};

// What the host core gives the platform: its identity, its files and its commands.
struct Hooks {
  std::string app_identifier;  // names the per-user data folders
  std::string scheme;          // the local origin's scheme, e.g. "pelorin"
  std::string origin_host;     // the local origin's host name
  std::string bridge_script;   // page half of the channel, run before page scripts
  std::string icon_svg;        // window icon
  std::function<Content(const std::string& path)> serve;
  std::function<void(bridge::Invocation, bridge::Respond)> invoke;
  std::function<void(const std::string& label)> window_closed;
  // The program a restart starts; empty: this one again.
  std::function<std::string()> relaunch;
};

class App {
 public:
  virtual ~App() = default;
  // Creates a window with a web view; fails (window_error) when the label is taken.
  virtual Result<Window*> create_window(const WindowOptions& options) = 0;
  virtual Window* find(const std::string& label) = 0;
  virtual std::vector<Window*> windows() = 0;
  virtual std::vector<Monitor> monitors() = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual std::optional<Monitor> monitor_of(const Window& window) = 0;
  // Folder chooser; nothing when cancelled.
  virtual void choose_folder(Window* parent, const std::string& start,
                             std::function<void(std::optional<std::string>)> done) = 0;
  // Opens a mailto, tel or web address with the user's programs (open_failed).
  virtual Result<> open_url(const std::string& url) = 0;
  // Shows the file in the file manager; done runs exactly once, within a bounded time,
  // also when the desktop has no session bus (reveal_failed).
  virtual void reveal(const std::string& path, std::function<void(Result<>)> done) = 0;
  // The user's downloads folder (download_dir_unknown).
  virtual Result<std::string> downloads_dir() = 0;
  // Runs fn on the main thread; safe to call from any thread.
  virtual void post(std::function<void()> fn) = 0;
  // Runs until the last window closes; false when the loop cannot start.
  virtual bool run() = 0;
  virtual void restart() = 0;
};

// The implementation for the window system this host was built for (start_failed when,
// for example, there is no display).
Result<std::unique_ptr<App>> create_app(Hooks hooks, int& argc, char**& argv);

}  // namespace pelorin::host::platform

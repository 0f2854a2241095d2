#include "platform/linux/desktop.hpp"

#include <cerrno>
#include <memory>
#include <utility>

#include "core/log.hpp"
#include "platform/linux/glib_util.hpp"

namespace pelorin::host::platform::gtk {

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

void choose_folder(GtkWindow* parent, const std::string& start,
                   std::function<void(std::optional<std::string>)> done) {
  using Done = std::function<void(std::optional<std::string>)>;
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), FALSE);
  if (!start.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
  g_signal_connect(chooser, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
                     std::unique_ptr<Done> callback(static_cast<Done*>(data));
                     guarded("folder chooser", [&] {
                       std::optional<std::string> chosen;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         chosen =
                             take_string(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
                       }
                       (*callback)(chosen);
                     });
                     g_object_unref(dialog);
                   }),
                   new Done(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

Result<> open_url(const std::string& url) {
  const std::string scheme = take_string(g_uri_parse_scheme(url.c_str()));
  const std::string lower = take_string(g_ascii_strdown(scheme.c_str(), -1));
  if (lower != "mailto" && lower != "tel" && lower != "http" && lower != "https") {
    return Error{"open_failed", "only mailto, tel, http and https addresses can be opened"};
  }
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) {
    return Error{"open_failed", error_message(err)};
  }
  return {};
}

namespace {

// The file manager gets this long to show the file; a desktop without a session bus, or
// one whose file manager never answers, must not leave the page waiting for ever.
constexpr guint kRevealDeadlineMs = 8000;
constexpr gint kShowItemsTimeoutMs = 5000;

// One reveal in flight. Each callback holds a reference; the first to finish answers.
struct Reveal {
  std::string uri;
  std::string folder_uri;
  std::function<void(Result<>)> done;
  guint deadline = 0;

  void finish(Result<> result) {
    if (!done) return;
    if (deadline != 0) g_source_remove(deadline);
    deadline = 0;
    std::exchange(done, nullptr)(std::move(result));
  }
};

using RevealRef = std::shared_ptr<Reveal>;

// Carries a reference through a C callback's user data.
gpointer hold(const RevealRef& r) {
  return new RevealRef(r);
}
RevealRef release(gpointer data) {
  std::unique_ptr<RevealRef> held(static_cast<RevealRef*>(data));
  return *held;
}

// Without the file manager's interface, open the folder that holds the file.
void open_folder(const RevealRef& r) {
  if (!r->done) return;
  g_app_info_launch_default_for_uri_async(
      r->folder_uri.c_str(), nullptr, nullptr,
      +[](GObject*, GAsyncResult* res, gpointer data) noexcept {
        const RevealRef r = release(data);
        guarded("reveal: open folder", [&] {
          GError* err = nullptr;
          if (g_app_info_launch_default_for_uri_finish(res, &err)) {
            r->finish({});
          } else {
            r->finish(Error{"reveal_failed", error_message(err)});
          }
        });
      },
      hold(r));
}

void show_items(GDBusConnection* bus, const RevealRef& r) {
  const gchar* uris[] = {r->uri.c_str(), nullptr};
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr,
      +[](GObject* source, GAsyncResult* res, gpointer data) noexcept {
        const RevealRef r = release(data);
        guarded("reveal: file manager", [&] {
          GError* err = nullptr;
          GVariant* result = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
          if (result == nullptr) {
            g_clear_error(&err);
            open_folder(r);
            return;
          }
          g_variant_unref(result);
          r->finish({});
        });
      },
      hold(r));
}

}  // namespace

void reveal(const std::string& path, std::function<void(Result<>)> done) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    done(Error{"reveal_failed", path + ": " + g_strerror(ENOENT)});
    return;
  }
  auto r = std::make_shared<Reveal>();
  r->done = std::move(done);
  GFile* file = g_file_new_for_path(path.c_str());
  r->uri = take_string(g_file_get_uri(file));
  GFile* parent = g_file_get_parent(file);
  r->folder_uri = parent != nullptr ? take_string(g_file_get_uri(parent)) : r->uri;
  if (parent != nullptr) g_object_unref(parent);
  g_object_unref(file);

  r->deadline = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kRevealDeadlineMs,
      +[](gpointer data) noexcept -> gboolean {
        guarded("reveal: deadline", [data] {
          auto& r = *static_cast<RevealRef*>(data);
          r->deadline = 0;  // this source is ending; finish must not remove it
          r->finish(Error{"reveal_failed", "the file manager did not answer"});
        });
        return G_SOURCE_REMOVE;
      },
      hold(r), +[](gpointer data) { delete static_cast<RevealRef*>(data); });

  // The desktop's file-manager interface selects the file; without a session bus, or
  // without that interface on it, open its folder instead.
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      +[](GObject*, GAsyncResult* res, gpointer data) noexcept {
        const RevealRef r = release(data);
        guarded("reveal: session bus", [&] {
          GError* err = nullptr;
          GDBusConnection* bus = g_bus_get_finish(res, &err);
          if (bus == nullptr) {
            log_error("reveal: session bus", error_message(err));
            open_folder(r);
            return;
          }
          show_items(bus, r);
          g_object_unref(bus);
        });
      },
      hold(r));
}

Result<std::string> downloads_dir() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
      dir != nullptr && *dir != '\0') {
    return std::string(dir);
  }
  // Without a user-dirs configuration the desktop's convention is ~/Downloads.
  const char* home = g_get_home_dir();
  if (home == nullptr || *home == '\0') {
    return Error{"download_dir_unknown", "the downloads folder is not known: no home folder"};
  }
  return take_string(g_build_filename(home, "Downloads", nullptr));
}

}  // namespace pelorin::host::platform::gtk

// The host's diagnostics go to standard error, one line each, prefixed with where they
// happened, so a fault caught inside a C callback still leaves a trace.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace pelorin::host {

void log_error(std::string_view where, std::string_view what) noexcept;

namespace detail {

template <class OnError>
void report_caught(std::string_view where, const char* what, OnError& on_error) noexcept {
  log_error(where, what);
  try {
    on_error(std::string(what));
  } catch (const std::exception& e) {
    log_error(where, e.what());
  } catch (...) {
    log_error(where, "unknown exception while reporting the failure");
  }
}

}  // namespace detail

// Runs fn inside a C callback (GLib, GTK, WebKit, curl), where nothing may unwind into C.
// What it catches is logged; on_error then gets its message, to answer the page or fail
// the request, and is guarded the same way.
template <class Fn, class OnError>
void guarded(std::string_view where, Fn&& fn, OnError&& on_error) noexcept {
  try {
    std::forward<Fn>(fn)();
  } catch (const std::exception& e) {
    detail::report_caught(where, e.what(), on_error);
  } catch (...) {
    detail::report_caught(where, "unknown exception", on_error);
  }
}

template <class Fn>
void guarded(std::string_view where, Fn&& fn) noexcept {
  guarded(where, std::forward<Fn>(fn), [](const std::string&) {});
}

}  // namespace pelorin::host

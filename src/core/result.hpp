// The one way the host reports a failure: a lower-case code the page can branch on and a
// message for people. Every operation that can fail returns a Result; the channel sends its
// error to the page as it is.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace pelorin::host {

struct Error {
  std::string code;
  std::string message;
  bool operator==(const Error&) const = default;
};

// A value or an Error. Result<> carries no value: success or the reason it failed.
template <class T = std::monostate>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_same_v<T, std::monostate> : state_(T{}) {}
  Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace pelorin::host

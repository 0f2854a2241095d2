#pragma once
// One vocabulary of failures for the whole service. Domain code returns these
// as values; the HTTP layer turns each into its status and `{"error":"code"}`.
#include <string_view>
#include <utility>
#include <variant>

namespace pelorin::server {

enum class Err {
  // credentials and permissions
  unauthorized,
  invalid_refresh_token,
  admin_required,
  bulletin_forbidden,
  playlist_forbidden,
  upload_forbidden,
  download_forbidden,
  search_forbidden,
  merge_forbidden,
  youtube_export_forbidden,
  vip_forbidden,
  rate_limit_exceeded,
  // request shape
  invalid_json,
  invalid_request,
  payload_too_large,
  not_found,
  method_not_allowed,
  // accounts
  invalid_email,
  weak_password,
  invalid_first_name,
  invalid_last_name,
  email_already_exists,
  invalid_credentials,
  invalid_reset_token,
  reset_failed,
  email_not_configured,
  email_send_failed,
  invalid_mail_from,
  smtp_ip_unauthorized,
  // users
  user_not_found,
  invalid_role,
  cannot_change_own_role,
  cannot_change_admin_role,
  last_admin_required,
  cannot_delete_self,
  // uploads and stored files
  missing_file,
  file_too_large,
  upload_failed,
  missing_chunk,
  upload_not_found,
  incomplete_upload,
  assemble_failed,
  unknown_blob_id,
  invalid_blob_id,
  preview_conversion_failed,
  // bulletins and live updates
  bulletin_exists,
  bulletin_db_error,
  invalid_service_date,
  realtime_unavailable,
  // internal faults (an exception caught by the HTTP layer)
  api_unavailable,
};

struct ErrorInfo {
  std::string_view code;
  int status;
};

// The code and HTTP status of a failure (one table, error.cpp).
const ErrorInfo& error_info(Err e);
inline std::string_view error_code(Err e) {
  return error_info(e).code;
}

struct Unit {};

// A value or an expected failure.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Err e) : v_(e) {}                   // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  Err error() const { return std::get<1>(v_); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Err> v_;
};

using Status = Result<Unit>;
inline Status ok() {
  return Unit{};
}

}  // namespace pelorin::server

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
  too_many_uploads,
  unknown_blob_id,
  invalid_blob_id,
  preview_conversion_failed,
  // bulletins and live updates
  bulletin_exists,
  bulletin_db_error,
  invalid_service_date,
  realtime_unavailable,
  // theme options and holiday templates
  theme_title_required,
  invalid_theme_title,
  invalid_theme_kind,
  invalid_theme_option,
  theme_option_not_found,
  invalid_holiday,
  // service rotation and the shared drive
  drive_not_configured,
  drive_request_failed,
  drive_rotation_file_failed,
  rotation_schedule_persist_failed,
  // worship playlists and the video service
  url_required,
  invalid_youtube_url,
  invalid_video_id,
  playlist_items_duplicate,
  add_playlist_item_failed,
  invalid_order,
  reorder_playlist_failed,
  play_clips_invalid,
  play_clips_too_many,
  play_clip_range_invalid,
  play_clip_exceeds_duration,
  update_failed,
  remove_playlist_item_failed,
  invalid_invite_token,
  load_failed,
  youtube_not_configured,
  youtube_quota_exceeded,
  youtube_rate_limited,
  youtube_api_not_enabled,
  youtube_video_not_found,
  youtube_playlist_empty,
  youtube_search_failed,
  youtube_import_failed,
  youtube_unavailable,
  youtube_insufficient_permissions,
  youtube_channel_required,
  youtube_not_connected,
  youtube_token_refresh_failed,
  youtube_oauth_not_configured,
  youtube_oauth_status_failed,
  youtube_oauth_start_failed,
  youtube_download_forbidden,
  ytdlp_not_installed,
  ffmpeg_not_installed,
  audio_extract_failed,
  audio_not_ready,
  captions_not_available,
  captions_fetch_failed,
  // the service's own state: every worker busy, the database unreachable
  service_busy,
  database_unavailable,
  // section invitations and attachments
  section_invite_not_supported,
  verse_required,
  invalid_attachment_type,
  invalid_pptx,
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

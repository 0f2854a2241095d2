#include "core/error.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace pelorin::server {
namespace {

struct Row {
  Err key;
  ErrorInfo info;
};
constexpr auto kErrCount = static_cast<std::size_t>(Err::api_unavailable) + 1;

// One row per Err, in the enum's order, each keyed by its value: a missing,
// extra or swapped row fails the checks below and does not compile.
constexpr std::array<Row, kErrCount> kTable = {{
    {Err::unauthorized, {"unauthorized", 401}},
    {Err::invalid_refresh_token, {"invalid_refresh_token", 401}},
    {Err::admin_required, {"admin_required", 403}},
    {Err::bulletin_forbidden, {"bulletin_forbidden", 403}},
    {Err::playlist_forbidden, {"playlist_forbidden", 403}},
    {Err::upload_forbidden, {"upload_forbidden", 403}},
    {Err::download_forbidden, {"download_forbidden", 403}},
    {Err::search_forbidden, {"search_forbidden", 403}},
    {Err::merge_forbidden, {"merge_forbidden", 403}},
    {Err::youtube_export_forbidden, {"youtube_export_forbidden", 403}},
    {Err::vip_forbidden, {"vip_forbidden", 403}},
    {Err::rate_limit_exceeded, {"rate_limit_exceeded", 429}},
    {Err::invalid_json, {"invalid_json", 400}},
    {Err::invalid_request, {"invalid_request", 400}},
    {Err::payload_too_large, {"payload_too_large", 413}},
    {Err::not_found, {"not_found", 404}},
    {Err::method_not_allowed, {"method_not_allowed", 405}},
    {Err::invalid_email, {"invalid_email", 400}},
    {Err::weak_password, {"weak_password", 400}},
    {Err::invalid_first_name, {"invalid_first_name", 400}},
    {Err::invalid_last_name, {"invalid_last_name", 400}},
    {Err::email_already_exists, {"email_already_exists", 409}},
    {Err::invalid_credentials, {"invalid_credentials", 400}},
    {Err::invalid_reset_token, {"invalid_reset_token", 400}},
    {Err::reset_failed, {"reset_failed", 500}},
    {Err::email_not_configured, {"email_not_configured", 503}},
    {Err::email_send_failed, {"email_send_failed", 502}},
    {Err::invalid_mail_from, {"invalid_mail_from", 502}},
    {Err::smtp_ip_unauthorized, {"smtp_ip_unauthorized", 502}},
    {Err::user_not_found, {"user_not_found", 404}},
    {Err::invalid_role, {"invalid_role", 400}},
    {Err::cannot_change_own_role, {"cannot_change_own_role", 403}},
    {Err::cannot_change_admin_role, {"cannot_change_admin_role", 403}},
    {Err::last_admin_required, {"last_admin_required", 409}},
    {Err::cannot_delete_self, {"cannot_delete_self", 403}},
    {Err::missing_file, {"missing_file", 400}},
    {Err::file_too_large, {"file_too_large", 413}},
    {Err::upload_failed, {"upload_failed", 500}},
    {Err::missing_chunk, {"missing_chunk", 400}},
    {Err::upload_not_found, {"upload_not_found", 404}},
    {Err::incomplete_upload, {"incomplete_upload", 409}},
    {Err::assemble_failed, {"assemble_failed", 500}},
    {Err::too_many_uploads, {"too_many_uploads", 429}},
    {Err::unknown_blob_id, {"unknown_blob_id", 404}},
    {Err::invalid_blob_id, {"invalid_blob_id", 400}},
    {Err::preview_conversion_failed, {"preview_conversion_failed", 503}},
    {Err::bulletin_exists, {"bulletin_exists", 409}},
    {Err::bulletin_db_error, {"bulletin_db_error", 500}},
    {Err::invalid_service_date, {"invalid_service_date", 400}},
    {Err::realtime_unavailable, {"realtime_unavailable", 503}},
    {Err::theme_title_required, {"theme_title_required", 400}},
    {Err::invalid_theme_title, {"invalid_theme_title", 400}},
    {Err::invalid_theme_kind, {"invalid_theme_kind", 400}},
    {Err::invalid_theme_option, {"invalid_theme_option", 400}},
    {Err::theme_option_not_found, {"theme_option_not_found", 404}},
    {Err::invalid_holiday, {"invalid_holiday", 400}},
    {Err::drive_not_configured, {"drive_not_configured", 503}},
    {Err::drive_request_failed, {"drive_request_failed", 502}},
    {Err::drive_rotation_file_failed, {"drive_rotation_file_failed", 502}},
    {Err::rotation_schedule_persist_failed, {"rotation_schedule_persist_failed", 500}},
    {Err::url_required, {"url_required", 400}},
    {Err::invalid_youtube_url, {"invalid_youtube_url", 400}},
    {Err::invalid_video_id, {"invalid_video_id", 400}},
    {Err::playlist_items_duplicate, {"playlist_items_duplicate", 409}},
    {Err::add_playlist_item_failed, {"add_playlist_item_failed", 500}},
    {Err::invalid_order, {"invalid_order", 400}},
    {Err::reorder_playlist_failed, {"reorder_playlist_failed", 500}},
    {Err::play_clips_invalid, {"play_clips_invalid", 400}},
    {Err::play_clips_too_many, {"play_clips_too_many", 400}},
    {Err::play_clip_range_invalid, {"play_clip_range_invalid", 400}},
    {Err::play_clip_exceeds_duration, {"play_clip_exceeds_duration", 400}},
    {Err::update_failed, {"update_failed", 500}},
    {Err::remove_playlist_item_failed, {"remove_playlist_item_failed", 500}},
    {Err::invalid_invite_token, {"invalid_invite_token", 404}},
    {Err::load_failed, {"load_failed", 500}},
    {Err::youtube_not_configured, {"youtube_not_configured", 503}},
    {Err::youtube_quota_exceeded, {"youtube_quota_exceeded", 429}},
    {Err::youtube_rate_limited, {"youtube_rate_limited", 429}},
    {Err::youtube_api_not_enabled, {"youtube_api_not_enabled", 503}},
    {Err::youtube_video_not_found, {"youtube_video_not_found", 404}},
    {Err::youtube_playlist_empty, {"youtube_playlist_empty", 404}},
    {Err::youtube_search_failed, {"youtube_search_failed", 502}},
    {Err::youtube_import_failed, {"youtube_import_failed", 502}},
    {Err::youtube_unavailable, {"youtube_unavailable", 504}},
    {Err::youtube_insufficient_permissions, {"youtube_insufficient_permissions", 403}},
    {Err::youtube_channel_required, {"youtube_channel_required", 403}},
    {Err::youtube_not_connected, {"youtube_not_connected", 409}},
    {Err::youtube_token_refresh_failed, {"youtube_token_refresh_failed", 409}},
    {Err::youtube_oauth_not_configured, {"youtube_oauth_not_configured", 503}},
    {Err::youtube_oauth_status_failed, {"youtube_oauth_status_failed", 500}},
    {Err::youtube_oauth_start_failed, {"youtube_oauth_start_failed", 500}},
    {Err::youtube_download_forbidden, {"youtube_download_forbidden", 403}},
    {Err::ytdlp_not_installed, {"ytdlp_not_installed", 503}},
    {Err::ffmpeg_not_installed, {"ffmpeg_not_installed", 503}},
    {Err::audio_extract_failed, {"audio_extract_failed", 500}},
    {Err::audio_not_ready, {"audio_not_ready", 409}},
    {Err::captions_not_available, {"captions_not_available", 404}},
    {Err::captions_fetch_failed, {"captions_fetch_failed", 502}},
    {Err::service_busy, {"service_busy", 503}},
    {Err::database_unavailable, {"database_unavailable", 503}},
    {Err::section_invite_not_supported, {"section_invite_not_supported", 400}},
    {Err::verse_required, {"verse_required", 400}},
    {Err::invalid_attachment_type, {"invalid_attachment_type", 400}},
    {Err::invalid_pptx, {"invalid_pptx", 400}},
    {Err::api_unavailable, {"api_unavailable", 500}},
}};

constexpr bool rows_follow_the_enum() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (static_cast<std::size_t>(kTable[i].key) != i) return false;
  }
  return true;
}
static_assert(rows_follow_the_enum(), "rows of the error table must follow the order of Err");

// The name of an enum value as the compiler spells it in a function signature
// ("…Err::not_found]" or "…Err::not_found;"), so the code a value sends can be
// checked against its name.
template <Err e>
constexpr std::string_view name_of() {
  const std::string_view f = __PRETTY_FUNCTION__;
  const auto start = f.find("Err::", f.find("e = ")) + 5;
  return f.substr(start, f.find_first_of("];", start) - start);
}

template <std::size_t... I>
constexpr bool codes_are_names(std::index_sequence<I...>) {
  return ((name_of<static_cast<Err>(I)>() == kTable[I].info.code) && ...);
}
static_assert(codes_are_names(std::make_index_sequence<kErrCount>{}),
              "every Err is named after the code it sends");

}  // namespace

const ErrorInfo& error_info(Err e) {
  return kTable[static_cast<std::size_t>(e)].info;
}

}  // namespace pelorin::server

#include "core/error.h"

#include <array>

namespace pelorin::server {
namespace {

// Indexed by the enum; the static_assert below keeps the two in step.
constexpr std::array kTable = {
    ErrorInfo{"unauthorized", 401},
    ErrorInfo{"invalid_refresh_token", 401},
    ErrorInfo{"admin_required", 403},
    ErrorInfo{"bulletin_forbidden", 403},
    ErrorInfo{"playlist_forbidden", 403},
    ErrorInfo{"upload_forbidden", 403},
    ErrorInfo{"download_forbidden", 403},
    ErrorInfo{"search_forbidden", 403},
    ErrorInfo{"merge_forbidden", 403},
    ErrorInfo{"youtube_export_forbidden", 403},
    ErrorInfo{"vip_forbidden", 403},
    ErrorInfo{"rate_limit_exceeded", 429},
    ErrorInfo{"invalid_json", 400},
    ErrorInfo{"invalid_request", 400},
    ErrorInfo{"payload_too_large", 413},
    ErrorInfo{"not_found", 404},
    ErrorInfo{"method_not_allowed", 405},
    ErrorInfo{"invalid_email", 400},
    ErrorInfo{"weak_password", 400},
    ErrorInfo{"invalid_first_name", 400},
    ErrorInfo{"invalid_last_name", 400},
    ErrorInfo{"email_already_exists", 409},
    ErrorInfo{"invalid_credentials", 400},
    ErrorInfo{"invalid_reset_token", 400},
    ErrorInfo{"reset_failed", 500},
    ErrorInfo{"email_not_configured", 503},
    ErrorInfo{"email_send_failed", 502},
    ErrorInfo{"invalid_mail_from", 502},
    ErrorInfo{"smtp_ip_unauthorized", 502},
    ErrorInfo{"user_not_found", 404},
    ErrorInfo{"invalid_role", 400},
    ErrorInfo{"cannot_change_own_role", 403},
    ErrorInfo{"cannot_change_admin_role", 403},
    ErrorInfo{"last_admin_required", 409},
    ErrorInfo{"cannot_delete_self", 403},
    ErrorInfo{"missing_file", 400},
    ErrorInfo{"file_too_large", 413},
    ErrorInfo{"upload_failed", 500},
    ErrorInfo{"missing_chunk", 400},
    ErrorInfo{"upload_not_found", 404},
    ErrorInfo{"incomplete_upload", 409},
    ErrorInfo{"assemble_failed", 500},
    ErrorInfo{"unknown_blob_id", 404},
    ErrorInfo{"invalid_blob_id", 400},
    ErrorInfo{"preview_conversion_failed", 503},
    ErrorInfo{"bulletin_exists", 409},
    ErrorInfo{"bulletin_db_error", 500},
    ErrorInfo{"invalid_service_date", 400},
    ErrorInfo{"realtime_unavailable", 503},
    ErrorInfo{"api_unavailable", 500},
};
static_assert(kTable.size() == static_cast<size_t>(Err::internal_error) + 1,
              "every Err needs a row in the status table");

}  // namespace

const ErrorInfo& error_info(Err e) {
  return kTable[static_cast<size_t>(e)];
}

}  // namespace pelorin::server

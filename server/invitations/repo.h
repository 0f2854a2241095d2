#pragma once
// Every SQL statement of invitations: one row per invitation of a bulletin
// section, found by the hash of its link token.
#include <optional>
#include <string>

#include "store/sql.h"

namespace pelorin::server::invitations {

struct InvitationRow {
  std::string id;
  std::string token_hash;
  std::string bulletin_id;
  std::string section_id;
  std::string email;
  std::string created_by;
  std::string created_at;
};

struct InvitationsRepo {
  static std::optional<InvitationRow> by_token_hash(soci::session& sql, const std::string& hash);
  // The newest invitation of a section.
  static std::optional<InvitationRow> latest(soci::session& sql, const std::string& bulletin_id,
                                             const std::string& section_id);
  static void insert(soci::session& sql, const InvitationRow& row);
  static void set_email(soci::session& sql, const std::string& id, const std::string& email);
};

}  // namespace pelorin::server::invitations

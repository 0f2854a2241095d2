#include "invitations/repo.h"

namespace pelorin::server::invitations {
namespace {

constexpr const char* kColumns =
    "id, token_hash, bulletin_id, section_id, email, created_by, created_at";

std::optional<InvitationRow> one(soci::statement& st, InvitationRow& row) {
  st.execute(true);
  if (!st.got_data()) return std::nullopt;
  return row;
}

}  // namespace

std::optional<InvitationRow> InvitationsRepo::by_token_hash(soci::session& sql,
                                                            const std::string& hash) {
  InvitationRow r;
  soci::statement st =
      (sql.prepare << "SELECT " << kColumns << " FROM section_invitations WHERE token_hash = :h",
       soci::use(hash), soci::into(r.id), soci::into(r.token_hash), soci::into(r.bulletin_id),
       soci::into(r.section_id), soci::into(r.email), soci::into(r.created_by),
       soci::into(r.created_at));
  return one(st, r);
}

std::optional<InvitationRow> InvitationsRepo::latest(soci::session& sql,
                                                     const std::string& bulletin_id,
                                                     const std::string& section_id) {
  InvitationRow r;
  soci::statement st =
      (sql.prepare << "SELECT " << kColumns
                   << " FROM section_invitations WHERE bulletin_id = :b AND section_id = :s"
                      " ORDER BY created_at DESC, id LIMIT 1",
       soci::use(bulletin_id), soci::use(section_id), soci::into(r.id), soci::into(r.token_hash),
       soci::into(r.bulletin_id), soci::into(r.section_id), soci::into(r.email),
       soci::into(r.created_by), soci::into(r.created_at));
  return one(st, r);
}

void InvitationsRepo::insert(soci::session& sql, const InvitationRow& r) {
  sql << "INSERT INTO section_invitations (" << kColumns
      << ") VALUES (:id, :h, :b, :s, :e, :by, :at)",
      soci::use(r.id), soci::use(r.token_hash), soci::use(r.bulletin_id), soci::use(r.section_id),
      soci::use(r.email), soci::use(r.created_by), soci::use(r.created_at);
}

void InvitationsRepo::set_email(soci::session& sql, const std::string& id,
                                const std::string& email) {
  sql << "UPDATE section_invitations SET email = :e WHERE id = :id", soci::use(email),
      soci::use(id);
}

}  // namespace pelorin::server::invitations

#pragma once
// Invitation link tokens. The database keeps only a token's SHA-256, yet a
// second invitation for the same section must mail the same link (earlier
// mails keep working and the invitee has one address to remember). So the
// token is derived from the invitation's id with a key that lives in the data
// folder, never in the database: a copy of the database alone opens nothing.
#include <filesystem>
#include <string>

namespace pelorin::server::invitations {

class TokenKey {
 public:
  explicit TokenKey(std::string key);
  // Reads `path`, creating it with a fresh random key on first use. Several
  // instances sharing the folder agree on one key (the first file wins).
  static TokenKey load_or_create(const std::filesystem::path& path);

  // URL-safe token of the invitation `invitation_id`.
  std::string token_for(const std::string& invitation_id) const;

 private:
  std::string key_;
};

}  // namespace pelorin::server::invitations

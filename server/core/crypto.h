#pragma once
#include <string>
#include <string_view>

namespace pelorin::server {

// Must run once before any other function here (libsodium set-up).
void crypto_init();

// URL-safe random text carrying `bytes` bytes of entropy (tokens, keys).
std::string random_token(std::size_t bytes = 32);
// Random version-4 UUID, the form of every id the service hands out.
std::string uuid_v4();
// Lower-case hex SHA-256: how tokens are stored, and blob content addresses.
std::string sha256_hex(std::string_view data);

class Sha256 {  // incremental form for files too large for memory
 public:
  Sha256();
  void update(std::string_view data);
  std::string hex_digest();

 private:
  alignas(64) unsigned char state_[128];
};

// Argon2id in libsodium's self-describing string form.
std::string password_hash(std::string_view password);
bool password_verify(std::string_view hash, std::string_view password);

}  // namespace pelorin::server

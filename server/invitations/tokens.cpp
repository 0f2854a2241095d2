#include "invitations/tokens.h"

#include <sodium.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/crypto.h"
#include "store/blob_store.h"

namespace pelorin::server::invitations {

TokenKey::TokenKey(std::string key) : key_(std::move(key)) {
  if (key_.size() < crypto_auth_hmacsha256_KEYBYTES)
    throw std::invalid_argument("invitation key too short");
}

TokenKey TokenKey::load_or_create(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  if (!fs::exists(path)) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + "." + random_token(6) + ".part";
    store::write_file_durably(tmp, random_token(48));
    fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write);
    // link() fails when another instance was first; then its key is read below.
    (void)::link(tmp.c_str(), path.c_str());
    fs::remove(tmp);
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return TokenKey(text.str());
}

std::string TokenKey::token_for(const std::string& invitation_id) const {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key_.data()),
                              key_.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(invitation_id.data()),
                                invitation_id.size());
  crypto_auth_hmacsha256_final(&st, mac);
  char out[sodium_base64_ENCODED_LEN(sizeof mac, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(out, sizeof out, mac, sizeof mac, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out;
}

}  // namespace pelorin::server::invitations

#pragma once
// The service's own secret, kept in a file of the data folder that only the
// service's user can read: it seals what must be stored but not readable from
// the database alone (video-service sign-ins), and signs invitation tokens so
// an invitation sent again can hand out the same link without storing it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::server::media {

class SecretBox {
 public:
  // Reads the key from `key_file`, creating it (mode 0600) on first use.
  explicit SecretBox(const std::filesystem::path& key_file);

  std::string seal(std::string_view plain) const;  // URL-safe text
  std::optional<std::string> open(std::string_view sealed) const;
  // A keyed hash of `data`, URL-safe text.
  std::string sign(std::string_view data) const;
  bool verify(std::string_view data, std::string_view signature) const;

 private:
  unsigned char key_[32];
};

}  // namespace pelorin::server::media

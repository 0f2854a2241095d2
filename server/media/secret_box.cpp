#include "media/secret_box.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace pelorin::server::media {
namespace {

std::string to_text(const unsigned char* data, std::size_t n) {
  std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, n, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::vector<unsigned char>> from_text(std::string_view text) {
  std::vector<unsigned char> out(text.size());
  std::size_t n = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &n, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return std::nullopt;
  out.resize(n);
  return out;
}

}  // namespace

SecretBox::SecretBox(const std::filesystem::path& key_file) {
  static_assert(sizeof key_ == crypto_secretbox_KEYBYTES);
  static_assert(sizeof key_ == crypto_auth_KEYBYTES);
  std::filesystem::create_directories(key_file.parent_path());
  std::ifstream in(key_file, std::ios::binary);
  if (in.read(reinterpret_cast<char*>(key_), sizeof key_) && in.gcount() == sizeof key_) return;
  in.close();
  crypto_secretbox_keygen(key_);
  const std::string tmp = key_file.string() + ".new";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::write(fd, key_, sizeof key_) != static_cast<ssize_t>(sizeof key_) ||
      ::fsync(fd) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot write the key file " + tmp);
  }
  ::close(fd);
  // Two instances starting at once: the first file in place wins, and both use it.
  if (::link(tmp.c_str(), key_file.c_str()) != 0) {
    std::ifstream again(key_file, std::ios::binary);
    again.read(reinterpret_cast<char*>(key_), sizeof key_);
  }
  std::filesystem::remove(tmp);
}

std::string SecretBox::seal(std::string_view plain) const {
  std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 plain.size());
  randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        out.data(), key_);
  return to_text(out.data(), out.size());
}

std::optional<std::string> SecretBox::open(std::string_view sealed) const {
  const auto bytes = from_text(sealed);
  if (!bytes || bytes->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  std::string plain(bytes->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 bytes->data() + crypto_secretbox_NONCEBYTES,
                                 bytes->size() - crypto_secretbox_NONCEBYTES, bytes->data(),
                                 key_) != 0)
    return std::nullopt;
  return plain;
}

std::string SecretBox::sign(std::string_view data) const {
  unsigned char mac[crypto_auth_BYTES];
  crypto_auth(mac, reinterpret_cast<const unsigned char*>(data.data()), data.size(), key_);
  return to_text(mac, sizeof mac);
}

bool SecretBox::verify(std::string_view data, std::string_view signature) const {
  const auto mac = from_text(signature);
  if (!mac || mac->size() != crypto_auth_BYTES) return false;
  return crypto_auth_verify(mac->data(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size(), key_) == 0;
}

}  // namespace pelorin::server::media

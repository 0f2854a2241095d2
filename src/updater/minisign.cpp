#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

namespace pelorin::host::minisign {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

Error malformed(const std::string& what) {
  return Error{"bad_signature", what};
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

std::optional<std::string> base64(std::string_view text) {
  const std::string clean = trim(text);
  std::string out(clean.size(), '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), clean.data(),
                        clean.size(), "\r\n", &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Either the file's own text or its Base64 (how settings and manifests carry it).
std::optional<std::string> file_text(std::string_view text) {
  const std::string t = trim(text);
  if (t.starts_with(kUntrusted)) return t;
  auto decoded = base64(t);
  if (decoded && trim(*decoded).starts_with(kUntrusted)) return decoded;
  return std::nullopt;
}

template <size_t N>
void take(std::array<std::uint8_t, N>& to, std::string_view from) {
  std::copy_n(from.begin(), N, to.begin());
}

bool verify(const std::array<std::uint8_t, 64>& sig, const unsigned char* message, size_t length,
            const PublicKey& key) {
  return crypto_sign_verify_detached(sig.data(), message, length, key.key.data()) == 0;
}

// The part both entry points share once the signed bytes (file or hash) are known.
Result<std::string> finish(const PublicKey& key, const Signature& sig,
                           const std::string_view signed_bytes) {
  if (sig.key_id != key.key_id)
    return Error{"bad_signature", "the package was signed with another key"};
  if (!verify(sig.signature, reinterpret_cast<const unsigned char*>(signed_bytes.data()),
              signed_bytes.size(), key))
    return Error{"bad_signature", "the package does not match its signature"};
  std::string global(sig.signature.begin(), sig.signature.end());
  global += sig.trusted_comment;
  if (!verify(sig.global_signature, reinterpret_cast<const unsigned char*>(global.data()),
              global.size(), key))
    return Error{"bad_signature", "the signature's trusted comment was altered"};
  return sig.trusted_comment;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  if (sodium_init() < 0) return Error{"crypto_unavailable", "the signature library cannot start"};
  std::optional<std::string> key_line;
  if (const auto file = file_text(text)) {
    const auto l = lines(*file);
    if (l.size() >= 2) key_line = l[1];
  } else {
    key_line = trim(text);
  }
  const auto raw = key_line ? base64(*key_line) : std::nullopt;
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed")
    return Error{"bad_public_key", "the updater's public key is not a minisign public key"};
  PublicKey key;
  take(key.key_id, std::string_view(*raw).substr(2, 8));
  take(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

Result<Signature> parse_signature(std::string_view text) {
  if (sodium_init() < 0) return Error{"crypto_unavailable", "the signature library cannot start"};
  const auto file = file_text(text);
  if (!file) return malformed("the signature is not a minisign signature");
  const auto l = lines(*file);
  if (l.size() < 4 || !l[2].starts_with(kTrusted)) return malformed("the signature is incomplete");
  const auto sig = base64(l[1]);
  const auto global = base64(l[3]);
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return malformed("the signature is not a minisign signature");
  Signature out;
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED")
    return malformed("the signature uses an unknown algorithm");
  out.prehashed = algorithm == "ED";
  take(out.key_id, std::string_view(*sig).substr(2, 8));
  take(out.signature, std::string_view(*sig).substr(10, 64));
  out.trusted_comment = l[2].substr(kTrusted.size());
  take(out.global_signature, *global);
  return out;
}

Result<std::string> verify_bytes(const PublicKey& key, const Signature& signature,
                                 std::string_view bytes) {
  if (!signature.prehashed) return finish(key, signature, bytes);
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  return finish(key, signature,
                std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()));
}

Result<std::string> verify_file(const PublicKey& key, const Signature& signature,
                                const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"read_failed", file.string() + ": cannot be read"};
  if (!signature.prehashed) {
    // The legacy form signs the whole file: it has to be in memory once.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Error{"read_failed", file.string() + ": cannot be read"};
    return finish(key, signature, bytes);
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> chunk(1 << 16);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(chunk.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  if (in.bad()) return Error{"read_failed", file.string() + ": cannot be read"};
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return finish(key, signature,
                std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()));
}

}  // namespace pelorin::host::minisign

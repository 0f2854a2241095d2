// Signatures of update packages in the minisign format: Ed25519 over the file itself (the
// legacy form, algorithm "Ed") or over its BLAKE2b-512 hash (the pre-hashed form, "ED"), and
// a second signature that binds the trusted comment to the first.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pelorin::host::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The key as a build setting holds it: the Base64 text of the whole public key file. The
// file's text itself and its bare key line are taken too.
Result<PublicKey> parse_public_key(std::string_view text);

// A signature file's text, or the Base64 text of it (as update manifests carry it).
Result<Signature> parse_signature(std::string_view text);

// Checks the file against the signature and the key; gives the trusted comment, which only
// counts once this succeeded (bad_signature otherwise, or read_failed).
Result<std::string> verify_file(const PublicKey& key, const Signature& signature,
                                const std::filesystem::path& file);
Result<std::string> verify_bytes(const PublicKey& key, const Signature& signature,
                                 std::string_view bytes);

}  // namespace pelorin::host::minisign

#pragma once
// The signed assertion with which a service account asks the drive's token
// endpoint for an access token: a JWT signed RS256 with the account's key.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace pelorin::server::rotation {

std::string base64url(std::string_view bytes);

// header.claims.signature; nullopt when `private_key_pem` is not a usable RSA key.
std::optional<std::string> sign_rs256(const Json& claims, const std::string& private_key_pem);

// Whether `jwt` carries a valid RS256 signature by the key of `public_key_pem`.
bool verify_rs256(const std::string& jwt, const std::string& public_key_pem);

}  // namespace pelorin::server::rotation

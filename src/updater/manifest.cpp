#include "updater/manifest.hpp"

#include <cctype>
#include <charconv>

namespace pelorin::host::updates {

using nlohmann::json;

std::optional<Version> Version::parse(std::string_view text) {
  // A version also names a folder on disk: nothing else may pass.
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+')
      return std::nullopt;
  }
  if (const auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  Version v;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.prerelease = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
    if (v.prerelease.empty()) return std::nullopt;
  }
  size_t start = 0;
  for (;;) {
    const auto dot = text.find('.', start);
    const auto part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    unsigned long n = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (part.empty() || error != std::errc() || end != part.data() + part.size())
      return std::nullopt;
    v.numbers.push_back(n);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (v.numbers.size() != 3) return std::nullopt;
  return v;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  if (const auto c = numbers <=> other.numbers; c != 0) return c;
  if (prerelease.empty() || other.prerelease.empty())
    return prerelease.empty() <=> other.prerelease.empty();
  return prerelease <=> other.prerelease;
}

std::string platform_key() {
#if defined(__x86_64__)
  const char* arch = "x86_64";
#elif defined(__aarch64__)
  const char* arch = "aarch64";
#else
  const char* arch = "unknown";
#endif
#if defined(_WIN32)
  return std::string("windows-") + arch;
#else
  return std::string("linux-") + arch;
#endif
}

json Offer::to_json() const {
  return {{"version", version},
          {"currentVersion", current_version},
          {"date", date.empty() ? json(nullptr) : json(date)},
          {"body", notes.empty() ? json(nullptr) : json(notes)},
          {"rawJson", manifest}};
}

// Read by hand: the manifest comes from the network, and a regular expression
// over an arbitrarily long field recurses once per character in libstdc++.
bool is_rfc3339(std::string_view text) {
  std::size_t at = 0;
  const auto number = [&](std::size_t width, int max) -> bool {
    if (at + width > text.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char c = text[at + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    at += width;
    return value <= max;
  };
  const auto one_of = [&](std::string_view choices) {
    if (at >= text.size() || choices.find(text[at]) == std::string_view::npos) return false;
    ++at;
    return true;
  };
  if (!number(4, 9999) || !one_of("-")) return false;
  if (!number(2, 12) || text.substr(at - 2, 2) == "00") return false;
  if (!one_of("-") || !number(2, 31) || text.substr(at - 2, 2) == "00") return false;
  if (!one_of("Tt ") || !number(2, 23) || !one_of(":") || !number(2, 59) || !one_of(":") ||
      !number(2, 60))
    return false;
  if (one_of(".")) {
    const std::size_t digits_from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits_from) return false;
  }
  if (one_of("Zz")) return at == text.size();
  if (!one_of("+-") || !number(2, 23) || !one_of(":") || !number(2, 59)) return false;
  return at == text.size();
}

Result<std::optional<Offer>> read_manifest(std::string_view text, const std::string& platform,
                                           const std::string& current_version) {
  const auto invalid = [](const std::string& why) { return Error{"invalid_manifest", why}; };
  const json manifest = json::parse(text, nullptr, false);
  if (!manifest.is_object()) return invalid("the update manifest is not a JSON object");
  const auto text_of = [&](const json& object, const char* name) -> std::optional<std::string> {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };

  const auto version_text = text_of(manifest, "version");
  const auto offered = version_text ? Version::parse(*version_text) : std::nullopt;
  if (!offered) return invalid("the update manifest names no valid version");
  const auto date = text_of(manifest, "pub_date").value_or("");
  if (manifest.contains("pub_date") && !is_rfc3339(date))
    return invalid("the update manifest's pub_date is not an RFC 3339 time");
  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(platform))
    return invalid("the update manifest has no entry for " + platform);
  const json& entry = platforms->at(platform);
  const auto url = entry.is_object() ? text_of(entry, "url") : std::nullopt;
  const auto signature = entry.is_object() ? text_of(entry, "signature") : std::nullopt;
  if (!url || url->empty() || !signature || signature->empty())
    return invalid("the update manifest's entry for " + platform + " lacks url or signature");

  const auto current = Version::parse(current_version);
  if (current && *offered <= *current) return std::optional<Offer>();
  return std::optional<Offer>(Offer{*version_text, current_version, date,
                                    text_of(manifest, "notes").value_or(""), *url, *signature,
                                    manifest});
}

}  // namespace pelorin::host::updates

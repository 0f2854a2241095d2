#include "themes/service.h"

#include <array>
#include <string_view>

#include "core/crypto.h"
#include "themes/repo.h"

namespace pelorin::server::themes {
namespace {

constexpr std::array<std::string_view, 11> kBuiltinKeys = {
    "christmas",   "new_year",         "thanksgiving", "easter",          "mothers_day",
    "fathers_day", "chinese_new_year", "good_friday",  "special_meeting", "retirement",
    "outing"};

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (const unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A trimmed title within the limit, or the code that refuses it.
Result<std::string> valid_title(const Json& title) {
  if (!title.is_string()) return Err::theme_title_required;
  const auto raw = title.get<std::string>();
  if (!is_clean_text(raw)) return Err::invalid_theme_title;
  auto t = trim(raw);
  if (t.empty()) return Err::theme_title_required;
  if (code_points(t) > kMaxTitleChars || t.find_first_of("\r\n") != std::string::npos)
    return Err::invalid_theme_title;
  return t;
}

Json option_json(const OptionRow& o) {
  return {{"key", o.key}, {"kind", o.kind}, {"title", o.title}, {"blobId", o.blob_id}};
}

// Random key: `custom_` and 12 characters of a-z0-9.
std::string new_key() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto hex = random_token(12);
  std::string key = "custom_";
  for (std::size_t i = 0; i < 12; ++i)
    key += kAlphabet[static_cast<unsigned char>(hex[i]) % kAlphabet.size()];
  return key;
}

}  // namespace

bool is_builtin_key(const std::string& key) {
  for (const auto k : kBuiltinKeys)
    if (k == key) return true;
  return false;
}

bool is_custom_key(const std::string& key) {
  constexpr std::string_view prefix = "custom_";
  if (key.rfind(prefix, 0) != 0) return false;
  const auto rest = std::string_view(key).substr(prefix.size());
  if (rest.size() < 6 || rest.size() > 40) return false;
  for (const char c : rest)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

ThemesService::ThemesService(store::Store& store, BlobExists blob_exists, ClearChoice clear_choice,
                             Clock clock)
    : store_(store),
      blob_exists_(std::move(blob_exists)),
      clear_choice_(std::move(clear_choice)),
      clock_(std::move(clock)) {}

Json ThemesService::catalogue() {
  return store_.read([](soci::session& sql) {
    Json templates = Json::object();
    for (const auto& t : ThemesRepo::templates(sql)) templates[t.key] = t.blob_id;
    Json options = Json::array();
    for (const auto& o : ThemesRepo::options(sql)) options.push_back(option_json(o));
    return Json{{"templates", templates}, {"options", options}};
  });
}

Status ThemesService::set_template(const std::string& key, const Json& blob_id,
                                   const std::string& by) {
  if (!blob_id.is_null() && !blob_id.is_string()) return Err::invalid_blob_id;
  std::optional<std::string> blob;
  if (blob_id.is_string()) {
    blob = blob_id.get<std::string>();
    if (blob->empty() || !is_clean_text(*blob)) return Err::invalid_blob_id;
    if (!blob_exists_(*blob)) return Err::unknown_blob_id;
  }
  const bool builtin = is_builtin_key(key);
  if (!builtin && !is_custom_key(key)) return Err::invalid_holiday;
  return store_.write([&](soci::session& sql) -> Status {
    if (!builtin) {
      const auto option = ThemesRepo::option(sql, key);
      if (!option) return Err::invalid_holiday;
      // A custom option's original is its own upload, kept as its entry.
      if (!blob) blob = option->blob_id;
    }
    if (blob)
      ThemesRepo::set_template(sql, key, *blob, by, iso_ms(clock_()));
    else
      ThemesRepo::clear_template(sql, key);
    return ok();
  });
}

Result<Json> ThemesService::add_option(const Json& kind, const Json& title, const Json& blob_id,
                                       const std::string& by) {
  if (!kind.is_string() || (kind != "holiday" && kind != "activity"))
    return Err::invalid_theme_kind;
  const auto t = valid_title(title);
  if (!t) return t.error();
  if (!blob_id.is_string() || blob_id.get<std::string>().empty() ||
      !is_clean_text(blob_id.get<std::string>()))
    return Err::invalid_blob_id;
  OptionRow row{new_key(), kind.get<std::string>(), *t, blob_id.get<std::string>(),
                by,        iso_ms(clock_())};
  if (!blob_exists_(row.blob_id)) return Err::unknown_blob_id;
  store_.write([&](soci::session& sql) {
    while (ThemesRepo::option(sql, row.key)) row.key = new_key();
    ThemesRepo::insert_option(sql, row);
    ThemesRepo::set_template(sql, row.key, row.blob_id, by, row.created_at);
  });
  return option_json(row);
}

Status ThemesService::rename_option(const std::string& key, const Json& title) {
  if (!is_custom_key(key)) return Err::invalid_theme_option;
  const auto t = valid_title(title);
  if (!t) return t.error();
  return store_.write([&](soci::session& sql) -> Status {
    if (!ThemesRepo::option(sql, key)) return Err::theme_option_not_found;
    ThemesRepo::rename_option(sql, key, *t);
    return ok();
  });
}

Status ThemesService::remove_option(const std::string& key) {
  if (!is_custom_key(key)) return Err::invalid_theme_option;
  const Status st = store_.write([&](soci::session& sql) -> Status {
    if (!ThemesRepo::option(sql, key)) return Err::theme_option_not_found;
    ThemesRepo::delete_option(sql, key);
    ThemesRepo::clear_template(sql, key);
    return ok();
  });
  if (st && clear_choice_) clear_choice_(key);
  return st;
}

std::optional<std::string> ThemesService::template_for(soci::session& sql, const std::string& key) {
  if (auto blob = ThemesRepo::template_blob(sql, key)) return blob;
  if (is_custom_key(key))
    if (const auto option = ThemesRepo::option(sql, key)) return option->blob_id;
  return std::nullopt;
}

}  // namespace pelorin::server::themes

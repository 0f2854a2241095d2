#include "uploads/multipart.h"

#include <array>
#include <restinio/helpers/http_field_parsers/content-disposition.hpp>
#include <restinio/helpers/http_field_parsers/content-type.hpp>
#include <restinio/helpers/multipart_body.hpp>
#include <utility>

#include "core/json.h"
#include "http/router.h"

namespace pelorin::server::uploads {

std::optional<std::vector<FormPart>> parse_form(std::string_view content_type,
                                                std::string_view body) {
  namespace hfp = restinio::http_field_parsers;
  const auto parsed = hfp::content_type_value_t::try_parse(content_type);
  if (!parsed) return std::nullopt;
  if (to_lower_ascii(parsed->media_type.type) != "multipart" ||
      to_lower_ascii(parsed->media_type.subtype) != "form-data") {
    return std::nullopt;
  }
  std::optional<std::string> boundary;
  for (const auto& [name, value] : parsed->media_type.parameters) {
    if (to_lower_ascii(name) == "boundary") boundary = value;
  }
  if (!boundary || boundary->empty() ||
      restinio::multipart_body::check_boundary_value(*boundary).has_value()) {
    return std::nullopt;
  }
  const std::string delimiter = "--" + *boundary;
  const auto pieces = restinio::multipart_body::split_multipart_body(body, delimiter);
  if (pieces.empty()) return std::nullopt;
  std::vector<FormPart> out;
  for (const auto piece : pieces) {
    auto part = restinio::multipart_body::try_parse_part(piece);
    if (!part) return std::nullopt;
    FormPart p;
    p.content_type = part->fields.get_field_or(restinio::http_field::content_type, "");
    p.body = part->body;
    const auto disposition_text =
        part->fields.opt_value_of(restinio::http_field::content_disposition);
    if (!disposition_text) continue;  // not a form field
    const auto disposition = hfp::content_disposition_value_t::try_parse(*disposition_text);
    if (!disposition || to_lower_ascii(disposition->value) != "form-data") continue;
    std::optional<std::string> plain_name;
    for (const auto& [key, value] : disposition->parameters) {
      const std::string k = to_lower_ascii(key);
      if (k == "name") p.name = value;
      if (k == "filename") plain_name = value;
      if (k == "filename*") {
        // RFC 5987: charset'language'percent-encoded; only UTF-8 is sent in practice.
        const auto quote = value.find('\'', value.find('\'') + 1);
        if (quote != std::string::npos) {
          if (auto decoded =
                  http::percent_decode(std::string_view(value).substr(quote + 1), false)) {
            p.file_name = *decoded;
          }
        }
      }
    }
    if (!p.file_name) p.file_name = plain_name;
    out.push_back(std::move(p));
  }
  return out;
}

std::string guess_mime_type(std::string_view file_name, std::string_view declared) {
  const std::string type = to_lower_ascii(trim(declared.substr(0, declared.find(';'))));
  // The type is stored and sent back in a header: only a plain type/subtype counts.
  const bool plain =
      type.find('/') != std::string::npos && type.size() <= 127 &&
      type.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789!#$&^_.+-/") == std::string::npos;
  if (plain && type != "application/octet-stream") return type;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
      {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {".ppt", "application/vnd.ms-powerpoint"},
      {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
      {".txt", "text/plain"},
      {".zip", "application/zip"},
  }};
  const std::string name = to_lower_ascii(file_name);
  for (const auto& [ext, mime] : kTypes) {
    if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
      return std::string(mime);
    }
  }
  return "application/octet-stream";
}

}  // namespace pelorin::server::uploads

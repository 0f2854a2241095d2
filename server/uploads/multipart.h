#pragma once
// multipart/form-data bodies (the `file` field plus text fields), parsed from
// the Content-Type value and the body so it works without a socket.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::server::uploads {

struct FormPart {
  std::string name;
  std::optional<std::string> file_name;  // present for file fields
  std::string content_type;              // of the part; empty when not given
  std::string_view body;                 // points into the request body
};

// nullopt when the type is not multipart/form-data or the body is malformed or
// truncated (no closing boundary).
std::optional<std::vector<FormPart>> parse_form(std::string_view content_type,
                                                std::string_view body);

// A MIME type for a file name, for parts sent as application/octet-stream.
std::string guess_mime_type(std::string_view file_name, std::string_view declared);

}  // namespace pelorin::server::uploads

#include "http/static_files.h"

#include <array>
#include <utility>

namespace pelorin::server::http {
namespace fs = std::filesystem;

std::string_view content_type_for(const fs::path& p) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".map", "application/json"},
      {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {".mp3", "audio/mpeg"},
  }};
  const std::string ext = p.extension().string();
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

StaticFiles::StaticFiles(fs::path root) : root_(std::move(root)) {}

std::optional<Response> StaticFiles::serve(std::string_view raw_path) const {
  const auto decoded = percent_decode(raw_path, false);
  bool safe = decoded.has_value() && decoded->find('\0') == std::string::npos;
  fs::path relative;
  if (safe) {
    for (const auto& part : fs::path(*decoded).relative_path()) {
      if (part == ".." || part == ".") {
        safe = false;
        break;
      }
      relative /= part;
    }
  }
  std::error_code ec;
  if (safe && !relative.empty()) {
    const fs::path candidate = root_ / relative;
    if (fs::is_regular_file(candidate, ec)) {
      Response r = Response::send_file(candidate, std::string(content_type_for(candidate)));
      // Built asset names carry a content hash, so they never change.
      const bool hashed = relative.begin() != relative.end() && *relative.begin() == "assets";
      r.headers.emplace_back("Cache-Control",
                             hashed ? "public, max-age=31536000, immutable" : "no-cache");
      return r;
    }
  }
  const fs::path entry = root_ / "index.html";
  if (!fs::is_regular_file(entry, ec)) return std::nullopt;
  Response r = Response::send_file(entry, "text/html; charset=utf-8");
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace pelorin::server::http

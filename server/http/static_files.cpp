#include "http/static_files.h"

#include <array>
#include <charconv>
#include <fstream>
#include <utility>

#include "core/crypto.h"
#include "core/json.h"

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

namespace {

struct Offer {
  ContentCoding coding;
  const char* suffix;  // of the precompressed copy beside the file
  const char* name;    // in Content-Encoding
};
constexpr std::array<Offer, 2> kOffers = {{
    {ContentCoding::br, ".br", "br"},
    {ContentCoding::gzip, ".gz", "gzip"},
}};

// The q-value the header gives `coding`: its own entry, else `*`, else
// `fallback` (what an unlisted coding gets). A malformed q refuses.
double quality(std::string_view header, std::string_view coding, double fallback) {
  std::optional<double> own;
  std::optional<double> any;
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    const auto semi = item.find(';');
    const std::string name = to_lower_ascii(trim(item.substr(0, semi)));
    double q = 1;
    if (semi != std::string_view::npos) {
      const std::string param = trim(item.substr(semi + 1));
      if (param.size() > 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
        const auto [end, ec] = std::from_chars(param.data() + 2, param.data() + param.size(), q);
        if (ec != std::errc{} || end != param.data() + param.size() || q < 0 || q > 1) q = 0;
      }
    }
    if (name == coding) own = q;
    if (name == "*") any = q;
  }
  return own ? *own : any ? *any : fallback;
}

bool is_hashed_asset(const fs::path& relative) {
  // Built asset names carry a content hash, so they never change.
  return relative.begin() != relative.end() && *relative.begin() == "assets";
}

// If-None-Match against `etag`, compared weakly (RFC 9110 13.1.2).
bool matches(std::string_view if_none_match, std::string_view etag) {
  while (!if_none_match.empty()) {
    const auto comma = if_none_match.find(',');
    std::string tag = trim(if_none_match.substr(0, comma));
    if_none_match =
        comma == std::string_view::npos ? std::string_view{} : if_none_match.substr(comma + 1);
    if (tag == "*") return true;
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
    if (tag == etag) return true;
  }
  return false;
}

}  // namespace

ContentCoding choose_coding(std::string_view accept_encoding, bool br_offered, bool gzip_offered) {
  // Without the header any coding is acceptable, but identity is what such
  // clients expect.
  if (trim(accept_encoding).empty()) return ContentCoding::identity;
  ContentCoding best = ContentCoding::identity;
  double best_q = quality(accept_encoding, "identity", 1);
  for (const auto& offer : kOffers) {
    const bool offered = offer.coding == ContentCoding::br ? br_offered : gzip_offered;
    if (!offered) continue;
    const double q = quality(accept_encoding, offer.name, 0);
    // Brotli is tried first, so it keeps a tie with gzip; either wins a tie
    // with identity, being smaller.
    if (q > 0 && (q > best_q || (q == best_q && best == ContentCoding::identity))) {
      best = offer.coding;
      best_q = q;
    }
  }
  return best;
}

StaticFiles::StaticFiles(fs::path root) : root_(std::move(root)) {}

std::string StaticFiles::etag_of(const fs::path& file) const {
  std::error_code ec;
  const auto time = fs::last_write_time(file, ec);
  const auto size = fs::file_size(file, ec);
  {
    std::lock_guard lock(tags_mutex_);
    const auto it = tags_.find(file);
    if (it != tags_.end() && it->second.time == time && it->second.size == size)
      return it->second.etag;
  }
  Sha256 hash;
  std::ifstream in(file, std::ios::binary);
  std::array<char, 1 << 16> buffer{};
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
    hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  std::string etag = "\"" + hash.hex_digest().substr(0, 32) + "\"";
  std::lock_guard lock(tags_mutex_);
  tags_[file] = Tag{time, size, etag};
  return etag;
}

Response StaticFiles::file_answer(const Request& req, const fs::path& file,
                                  std::string cache_control) const {
  std::error_code ec;
  bool br = false;
  bool gzip = false;
  for (const auto& offer : kOffers) {
    const bool present = fs::is_regular_file(fs::path(file) += offer.suffix, ec);
    (offer.coding == ContentCoding::br ? br : gzip) = present;
  }
  const ContentCoding coding = choose_coding(req.header("accept-encoding").value_or(""), br, gzip);
  fs::path sent = file;
  const char* encoding = nullptr;
  for (const auto& offer : kOffers) {
    if (offer.coding != coding) continue;
    sent += offer.suffix;
    encoding = offer.name;
  }
  const std::string etag = etag_of(sent);
  Response r = Response::send_file(sent, std::string(content_type_for(file)));
  // Not modified: the headers a 200 would carry, without the body (the
  // dispatcher sends a file answer with status 304 like a HEAD).
  if (const auto inm = req.header("if-none-match"); inm && matches(*inm, etag)) r.status = 304;
  if (encoding != nullptr) r.headers.emplace_back("Content-Encoding", encoding);
  if (br || gzip) r.headers.emplace_back("Vary", "Accept-Encoding");
  r.headers.emplace_back("ETag", etag);
  r.headers.emplace_back("Cache-Control", std::move(cache_control));
  return r;
}

std::optional<Response> StaticFiles::serve(const Request& req) const {
  const auto decoded = percent_decode(req.path, false);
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
    const bool asset = is_hashed_asset(relative);
    if (fs::is_regular_file(candidate, ec))
      return file_answer(req, candidate,
                         asset ? "public, max-age=31536000, immutable" : "no-cache");
    // A chunk of another build asked for by a page still open: the entry page in its place
    // would fail as a script with a syntax error, where a 404 says what went wrong.
    if (asset) return std::nullopt;
  }
  const fs::path entry = root_ / "index.html";
  if (!fs::is_regular_file(entry, ec)) return std::nullopt;
  return file_answer(req, entry, "no-cache");
}

}  // namespace pelorin::server::http

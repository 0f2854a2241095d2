#include "commands/save_download.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace pelorin::host::download {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool forbidden_ascii(unsigned char c) {
  return c < 32 || c == 127 || std::strchr("\"*/:<>?\\|", c) != nullptr;
}

// Length of the UTF-8 sequence starting at s[i] and its code point; 0 when malformed.
std::size_t utf8_sequence(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 1 ? b : b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return len;
}

Error failed(std::string message) {
  return {"save_failed", std::move(message)};
}

Error failed(const std::string& path, const std::error_code& ec) {
  return failed(path + ": " + ec.message());
}

}  // namespace

std::string header_text(std::string_view raw) {
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    if (!(u == '\t' || (u >= 0x20 && u < 0x7F))) return {};
  }
  return std::string(raw);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string sanitize_file_name(std::string_view decoded) {
  const auto cut = decoded.find_last_of("/\\");
  if (cut != std::string_view::npos) decoded.remove_prefix(cut + 1);

  std::string name;
  for (std::size_t i = 0; i < decoded.size();) {
    char32_t cp = 0;
    const std::size_t len = utf8_sequence(decoded, i, cp);
    if (len == 0) {  // a stray byte cannot name a file sensibly
      name.push_back('_');
      ++i;
      continue;
    }
    if ((len == 1 && forbidden_ascii(static_cast<unsigned char>(cp))) || (cp >= 127 && cp <= 159)) {
      name.push_back('_');
    } else {
      name.append(decoded.substr(i, len));
    }
    i += len;
  }
  // Trailing full stops go, and with them any blanks they leave at the end
  // ("a . ." must not become "a . "); leading blanks are trimmed once.
  name = trim(name);
  while (!name.empty() && (name.back() == '.' || is_space(name.back()))) name.pop_back();
  return name.empty() ? "download" : name;
}

std::string free_name(const std::string& name,
                      const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  const auto dot = name.rfind('.');
  const bool has_ext = dot != std::string::npos && dot != 0;
  const std::string stem = has_ext ? name.substr(0, dot) : name;
  const std::string ext = has_ext ? name.substr(dot) : "";
  for (unsigned n = 1;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (!taken(candidate)) return candidate;
  }
}

namespace {

// The folder as compared: absolute, normalised, symbolic links of existing parts resolved.
std::string comparable(const std::string& folder) {
  std::error_code ec;
  auto p = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) p = fs::path(folder).lexically_normal();
  auto text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool within(const std::string& folder, const std::string& root) {
  return folder == root ||
         (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
          (root.back() == '/' || folder[root.size()] == '/'));
}

}  // namespace

FolderGrants::FolderGrants(std::string file) : file_(std::move(file)) {
  if (file_.empty()) return;
  std::FILE* f = std::fopen(file_.c_str(), "r");
  if (f == nullptr) return;
  char line[4096];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string folder = trim(line);
    if (!folder.empty() && fs::path(folder).is_absolute()) folders_.push_back(comparable(folder));
  }
  std::fclose(f);
}

void FolderGrants::grant(const std::string& folder) {
  if (folder.empty() || !fs::path(folder).is_absolute()) return;
  const std::string c = comparable(folder);
  std::lock_guard lock(mutex_);
  for (const auto& f : folders_)
    if (f == c) return;
  folders_.push_back(c);
  if (file_.empty()) return;
  std::error_code ec;
  fs::create_directories(fs::path(file_).parent_path(), ec);
  if (std::FILE* f = std::fopen(file_.c_str(), "a")) {
    std::fprintf(f, "%s\n", c.c_str());
    std::fclose(f);
  }
}

bool FolderGrants::allows(const std::string& folder) const {
  const std::string c = comparable(folder);
  std::lock_guard lock(mutex_);
  for (const auto& f : folders_)
    if (within(c, f)) return true;
  return false;
}

Result<std::string> save(const Request& request,
                         const std::function<Result<std::string>()>& default_dir,
                         const FolderGrants& grants) {
  if (request.body == nullptr) return failed("expected file bytes");

  std::string dir = trim(percent_decode(header_text(request.download_dir_header.value_or(""))));
  const bool named = !dir.empty();
  auto fallback = default_dir();
  if (!named) {
    if (!fallback) return failed(fallback.error().message);
    dir = fallback.value();
  }
  if (!fs::path(dir).is_absolute()) {
    return failed("the download folder must be an absolute path: " + dir);
  }
  // A page names a folder only the user chose: the default one or one picked in a dialog.
  if (named && !(fallback && within(comparable(dir), comparable(fallback.value()))) &&
      !grants.allows(dir)) {
    return failed("the download folder was not chosen in a folder dialog: " + dir);
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return failed(dir, ec);

  const std::string name =
      sanitize_file_name(percent_decode(header_text(request.file_name_header.value_or(""))));
  // Exclusive creation closes the gap between "is it free" and "write it":
  // a file that appears meanwhile is never overwritten, the next number is taken.
  for (;;) {
    const std::string chosen =
        free_name(name, [&](const std::string& n) { return fs::exists(fs::path(dir) / n); });
    const std::string path = (fs::path(dir) / chosen).string();
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (f == nullptr) {
      if (errno == EEXIST) continue;
      return failed(path, std::error_code(errno, std::generic_category()));
    }
    const auto& bytes = *request.body;
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int write_errno = errno;
    if (std::fclose(f) != 0 || !written) {
      const int err = written ? errno : write_errno;
      std::remove(path.c_str());  // a half-written file would look like a good download
      return failed(path, std::error_code(err, std::generic_category()));
    }
    return path;
  }
}

}  // namespace pelorin::host::download

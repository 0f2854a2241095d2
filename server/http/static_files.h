#pragma once
// The built interface, served at / for browsers (invitation links, tests). Any
// path that names no file gets the entry page, so the interface's own routes
// (/invite/verse, /reset-password) load it; a missing file under /assets/ does
// not, as only built files live there.
//
// The interface build writes Brotli (`x.br`) and gzip (`x.gz`) copies beside
// its text files; the copy the client accepts is sent in place of the file.
// Every answer carries an ETag of its bytes, and a matching If-None-Match is
// answered 304.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http/router.h"

namespace pelorin::server::http {

enum class ContentCoding { identity, br, gzip };

// The coding to send for an Accept-Encoding header, among the ones on offer
// (identity always is): the highest q-value wins, Brotli on a tie; a coding
// refused with q=0 (also through `*;q=0`) is never chosen.
ContentCoding choose_coding(std::string_view accept_encoding, bool br_offered, bool gzip_offered);

class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root);
  // nullopt (answered 404) for a missing file under /assets/ and when the entry
  // page itself is missing.
  std::optional<Response> serve(const Request& req) const;

 private:
  Response file_answer(const Request& req, const std::filesystem::path& file,
                       std::string cache_control) const;
  // A strong validator of the file's bytes, kept until its size or time changes.
  std::string etag_of(const std::filesystem::path& file) const;

  std::filesystem::path root_;
  struct Tag {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    std::string etag;
  };
  mutable std::mutex tags_mutex_;
  mutable std::map<std::filesystem::path, Tag> tags_;
};

std::string_view content_type_for(const std::filesystem::path& p);

}  // namespace pelorin::server::http

#pragma once
// Every SQL statement of uploads: stored files (blobs) and upload sessions.
#include <optional>
#include <string>
#include <vector>

#include "store/sql.h"

namespace pelorin::server::uploads {

// Descriptive fields the interface sends with a file; stored, never parsed.
struct BlobMeta {
  std::string title, title_en, title_zh_cn, title_zh_tw, composer, author, notes;
  bool reuse_existing = false;
};
struct BlobInfo {
  std::string id;
  std::string sha256;
  long long size = 0;
  std::string mime_type;
  std::string file_name;
  BlobMeta meta;
  std::string created_by;
  std::string created_at;
  bool reused = false;  // an identical earlier upload was handed back
};
struct UploadSessionRow {
  std::string id;
  std::string owner;
  std::string file_name;
  long long size = 0;
  long long chunk_size = 0;
  long long total_chunks = 0;
  std::string meta;  // BlobMeta as JSON text
  long long expires_ms = 0;
  std::string blob_id;  // set once assembled
};

struct BlobsRepo {
  static std::optional<BlobInfo> by_id(soci::session& sql, const std::string& id);
  // The earliest blob with this content.
  static std::optional<BlobInfo> by_sha256(soci::session& sql, const std::string& sha256);
  static void insert(soci::session& sql, const BlobInfo& b);
};

struct UploadSessionsRepo {
  static std::optional<UploadSessionRow> find(soci::session& sql, const std::string& id);
  static void insert(soci::session& sql, const UploadSessionRow& s);
  static void set_expiry(soci::session& sql, const std::string& id, long long expires_ms);
  static void set_blob(soci::session& sql, const std::string& id, const std::string& blob_id);
  // Sessions of `owner` neither completed nor expired at `now_ms`.
  static long long count_open(soci::session& sql, const std::string& owner, long long now_ms);
  // Removes the sessions expired at `now_ms` and answers their ids.
  static std::vector<std::string> take_expired(soci::session& sql, long long now_ms);
};

}  // namespace pelorin::server::uploads

#pragma once
// Stored files ("blobs") and the uploads that create them: in one request, or
// in chunks that only become a blob once every chunk is there.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"
#include "core/time.h"
#include "store/blob_store.h"
#include "store/store.h"
#include "uploads/repo.h"

namespace pelorin::server::uploads {

BlobMeta meta_from_json(const Json& j);  // JSON members or multipart text fields alike
Json meta_to_json(const BlobMeta& m);

Json blob_json(const BlobInfo& b);

struct UploadSession {
  std::string id;
  long long size = 0;
  long long chunk_size = 0;
  long long total_chunks = 0;
};

struct UploadLimits {
  long long single_request_max = 64LL << 20;  // larger files go in chunks
  long long file_max = 1LL << 30;             // absolute cap for any stored file
  long long chunk_default = 2LL << 20;
  long long chunk_min = 64LL << 10;
  long long chunk_max = 8LL << 20;
  long long session_ttl_ms = 24LL * 3600 * 1000;  // since the last chunk
  // Sessions one user may have open (each holds up to file_max of chunks
  // until it expires); more answer too_many_uploads.
  long long open_sessions_max = 20;
};

class BlobsService {
 public:
  BlobsService(store::Store& store, store::BlobStore& blobs, UploadLimits limits, Clock clock);

  const UploadLimits& limits() const { return limits_; }

  std::optional<BlobInfo> find(const std::string& id);
  // The file holding the content of `b`, or nullopt when it has gone missing.
  std::optional<std::filesystem::path> content_path(const BlobInfo& b);
  // Stores bytes received in one piece (single upload, attachments).
  Result<BlobInfo> store_bytes(std::string_view data, const std::string& file_name,
                               const std::string& mime_type, const BlobMeta& meta,
                               const std::string& owner);

  Result<UploadSession> init(const std::string& file_name, long long size, long long chunk_size,
                             const BlobMeta& meta, const std::string& owner);
  // Idempotent per index; answers how many chunks have arrived.
  Result<long long> put_chunk(const std::string& upload_id, long long index, std::string_view data,
                              const std::string& owner);
  // Assembles, hashes and stores; repeating it answers the same blob.
  Result<BlobInfo> complete(const std::string& upload_id, const std::string& owner);

  // Removes expired upload sessions with their chunks, and stale scratch files.
  void purge_expired();

 private:
  BlobInfo insert_blob(soci::session& sql, const std::string& sha256, long long size,
                       const std::string& file_name, const std::string& mime_type,
                       const BlobMeta& meta, const std::string& owner);

  store::Store& store_;
  store::BlobStore& blobs_;
  UploadLimits limits_;
  Clock clock_;
};

}  // namespace pelorin::server::uploads

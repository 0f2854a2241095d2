#pragma once
// File contents by SHA-256, and the chunks of uploads not yet assembled. Three
// places keep them: a folder of the data folder (one instance on SQLite), the
// database itself, or S3-compatible object storage (several instances on one
// PostgreSQL database, where a file uploaded through one instance is read
// through any other). Only
// finished files enter: callers write into temp_dir() and hand the whole file
// over, so a half-written file never becomes visible.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "store/s3.h"

namespace pelorin::server::store {

class Store;

class BlobStore {
 public:
  virtual ~BlobStore() = default;
  // Moves a finished file (inside temp_dir()) into the store under `sha256`;
  // the file is gone afterwards.
  virtual void put_file(const std::filesystem::path& finished, const std::string& sha256) = 0;
  // Stores bytes held in memory under `sha256`.
  void put_bytes(std::string_view data, const std::string& sha256);
  virtual bool contains(const std::string& sha256) const = 0;
  // A local file with the content, or nullopt when it is missing.
  virtual std::optional<std::filesystem::path> local_path(const std::string& sha256) = 0;
  // Scratch space on the same file system as the store's local files.
  virtual std::filesystem::path temp_dir() const = 0;

  // Chunks of an upload session, kept where every instance that may receive
  // the next chunk or the completion sees them. A repeated index replaces.
  virtual void put_chunk(const std::string& upload_id, long long index, std::string_view data) = 0;
  // Size of every chunk that arrived, by index.
  virtual std::map<long long, long long> chunk_sizes(const std::string& upload_id) = 0;
  // Replaces `out` with chunk `index`; false when it is missing.
  virtual bool read_chunk(const std::string& upload_id, long long index, std::string& out) = 0;
  virtual void drop_chunks(const std::string& upload_id) = 0;
  // Removes scratch files older than a day and chunks of sessions that are
  // no longer `live`.
  virtual void purge_scratch(const std::function<bool(const std::string& upload_id)>& live) = 0;
};

class FolderBlobStore final : public BlobStore {
 public:
  // Contents under `root`, upload chunks under `chunks_root` (by default the
  // folder "uploads" beside `root`).
  explicit FolderBlobStore(std::filesystem::path root, std::filesystem::path chunks_root = {});
  void put_file(const std::filesystem::path& finished, const std::string& sha256) override;
  bool contains(const std::string& sha256) const override;
  std::optional<std::filesystem::path> local_path(const std::string& sha256) override;
  std::filesystem::path temp_dir() const override;
  void put_chunk(const std::string& upload_id, long long index, std::string_view data) override;
  std::map<long long, long long> chunk_sizes(const std::string& upload_id) override;
  bool read_chunk(const std::string& upload_id, long long index, std::string& out) override;
  void drop_chunks(const std::string& upload_id) override;
  void purge_scratch(const std::function<bool(const std::string&)>& live) override;

 private:
  std::filesystem::path path_of(const std::string& sha256) const;
  std::filesystem::path root_;
  std::filesystem::path chunks_root_;
};

// A store whose contents live away from the instance (the database, object
// storage): reads go through a local copy in `cache_root`, fetched whole,
// checked against its address and renamed into place, so a reader never sees
// a partial copy; a content address never makes a copy stale. Copies unused
// for a day are removed.
class CachedBlobStore : public BlobStore {
 public:
  std::optional<std::filesystem::path> local_path(const std::string& sha256) final;
  std::filesystem::path temp_dir() const final;

 protected:
  explicit CachedBlobStore(std::filesystem::path cache_root);
  // Streams the content to `sink`; false when the store lacks it.
  virtual bool fetch(const std::string& sha256,
                     const std::function<void(std::string_view)>& sink) = 0;
  bool has_copy(const std::string& sha256) const;
  // Keeps a finished file, now stored, as this instance's copy.
  void keep_copy(const std::filesystem::path& finished, const std::string& sha256);
  // Scratch files and copies unused for a day.
  void purge_copies();

 private:
  std::filesystem::path cache_path(const std::string& sha256) const;
  std::filesystem::path cache_root_;
};

// Contents in the database, in rows of at most kDatabaseBlobChunk bytes,
// written and read one row at a time (never a whole file in memory); a file
// becomes visible when its last row commits. PostgreSQL only.
constexpr std::size_t kDatabaseBlobChunk = 1 << 20;

class DatabaseBlobStore final : public CachedBlobStore {
 public:
  DatabaseBlobStore(Store& store, std::filesystem::path cache_root);
  void put_file(const std::filesystem::path& finished, const std::string& sha256) override;
  bool contains(const std::string& sha256) const override;
  void put_chunk(const std::string& upload_id, long long index, std::string_view data) override;
  std::map<long long, long long> chunk_sizes(const std::string& upload_id) override;
  bool read_chunk(const std::string& upload_id, long long index, std::string& out) override;
  void drop_chunks(const std::string& upload_id) override;
  void purge_scratch(const std::function<bool(const std::string&)>& live) override;

 private:
  bool fetch(const std::string& sha256, const std::function<void(std::string_view)>& sink) override;
  Store& store_;
};

// Contents as objects of S3-compatible storage, `<prefix>blobs/<sha256>`,
// shared by every instance that names the same bucket and prefix. A file
// enters in one request, or above kS3SinglePutMax in parts completed at once,
// so it appears whole or not at all. Upload chunks are objects too,
// `<prefix>uploads/<upload id>/<index>`, whichever instance receives them.
class S3BlobStore final : public CachedBlobStore {
 public:
  // Throws S3Error when the bucket does not answer (wrong place or credentials).
  S3BlobStore(S3Config config, std::filesystem::path cache_root);
  void put_file(const std::filesystem::path& finished, const std::string& sha256) override;
  bool contains(const std::string& sha256) const override;
  void put_chunk(const std::string& upload_id, long long index, std::string_view data) override;
  std::map<long long, long long> chunk_sizes(const std::string& upload_id) override;
  bool read_chunk(const std::string& upload_id, long long index, std::string& out) override;
  void drop_chunks(const std::string& upload_id) override;
  void purge_scratch(const std::function<bool(const std::string&)>& live) override;

  // Object keys of a content and of an upload's chunks.
  static std::string blob_key(const std::string& prefix, const std::string& sha256);
  static std::string chunk_key(const std::string& prefix, const std::string& upload_id,
                               long long index);

 private:
  bool fetch(const std::string& sha256, const std::function<void(std::string_view)>& sink) override;
  std::string chunks_prefix(const std::string& upload_id) const;
  mutable S3Client client_;
};

// The tables of DatabaseBlobStore; registered on every database so that all
// have the same schema (they stay empty where the folder keeps the files).
void add_blob_migrations(Store& store);

// Writes `data` to `path`; with `sync`, flushes it to disk before returning.
void write_file_durably(const std::filesystem::path& path, std::string_view data, bool sync = true);

}  // namespace pelorin::server::store

#pragma once
// File contents by SHA-256, and the chunks of uploads not yet assembled. Two
// places keep them: a folder of the data folder (one instance on SQLite), or
// the database itself (several instances on one PostgreSQL database, where a
// file uploaded through one instance is read through any other). Only
// finished files enter: callers write into temp_dir() and hand the whole file
// over, so a half-written file never becomes visible.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

// Contents in the database, in rows of at most kDatabaseBlobChunk bytes,
// written and read one row at a time (never a whole file in memory); a file
// becomes visible when its last row commits. Reads go through a local copy in
// `cache_root`, which a content address never makes stale. PostgreSQL only.
constexpr std::size_t kDatabaseBlobChunk = 1 << 20;

class DatabaseBlobStore final : public BlobStore {
 public:
  DatabaseBlobStore(Store& store, std::filesystem::path cache_root);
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
  std::filesystem::path cache_path(const std::string& sha256) const;
  Store& store_;
  std::filesystem::path cache_root_;
};

// The tables of DatabaseBlobStore; registered on every database so that all
// have the same schema (they stay empty where the folder keeps the files).
void add_blob_migrations(Store& store);

// Writes `data` to `path`; with `sync`, flushes it to disk before returning.
void write_file_durably(const std::filesystem::path& path, std::string_view data, bool sync = true);

}  // namespace pelorin::server::store

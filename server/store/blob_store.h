#pragma once
// File contents by SHA-256, behind a small interface so object storage can
// replace the folder later. Only finished files enter: callers write into
// temp_dir() and hand the whole file over.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::server::store {

class BlobStore {
 public:
  virtual ~BlobStore() = default;
  // Moves a finished file (inside temp_dir()) into the store under `sha256`.
  virtual void put_file(const std::filesystem::path& finished, const std::string& sha256) = 0;
  // Stores bytes held in memory under `sha256`.
  virtual void put_bytes(std::string_view data, const std::string& sha256) = 0;
  // A local file with the content, or nullopt when it is missing.
  virtual std::optional<std::filesystem::path> local_path(const std::string& sha256) const = 0;
  // Scratch space on the same file system as the store.
  virtual std::filesystem::path temp_dir() const = 0;
};

class FolderBlobStore final : public BlobStore {
 public:
  explicit FolderBlobStore(std::filesystem::path root);
  void put_file(const std::filesystem::path& finished, const std::string& sha256) override;
  void put_bytes(std::string_view data, const std::string& sha256) override;
  std::optional<std::filesystem::path> local_path(const std::string& sha256) const override;
  std::filesystem::path temp_dir() const override;

 private:
  std::filesystem::path path_of(const std::string& sha256) const;
  std::filesystem::path root_;
};

// Writes `data` to `path`; with `sync`, flushes it to disk before returning.
void write_file_durably(const std::filesystem::path& path, std::string_view data, bool sync = true);

}  // namespace pelorin::server::store

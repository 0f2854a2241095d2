#include "store/blob_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/crypto.h"
#include "store/store.h"

namespace pelorin::server::store {
namespace fs = std::filesystem;

namespace {

bool is_hex_digest(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void fsync_path(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Files in `dir` older than a day, for clean-ups of interrupted work.
template <class F>
void for_each_stale(const fs::path& dir, F&& f) {
  const auto cutoff = fs::file_time_type::clock::now() - std::chrono::hours(24);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.last_write_time(ec) < cutoff && !ec) f(e.path());
  }
}

// Binary values cross SOCI's text protocol as base64, which PostgreSQL
// decodes into BYTEA (and encodes back) itself.
std::string to_base64(std::string_view data) {
  std::string out(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()),
                    data.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

void from_base64(const std::string& text, std::string& out) {
  out.resize(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), "\n\r ", &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    throw std::runtime_error("stored file row is not valid base64");
  out.resize(len);
}

}  // namespace

void write_file_durably(const fs::path& path, std::string_view data, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + path.string());
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (sync) ::fsync(fd);
  ::close(fd);
}

void BlobStore::put_bytes(std::string_view data, const std::string& sha256) {
  if (contains(sha256)) return;
  const fs::path tmp = temp_dir() / ("put-" + random_token(12));
  write_file_durably(tmp, data);
  put_file(tmp, sha256);
}

// ---- the data folder ----

FolderBlobStore::FolderBlobStore(fs::path root, fs::path chunks_root)
    : root_(std::move(root)),
      chunks_root_(chunks_root.empty() ? root_.parent_path() / "uploads" : std::move(chunks_root)) {
  fs::create_directories(root_ / "tmp");
  fs::create_directories(chunks_root_);
}

fs::path FolderBlobStore::path_of(const std::string& sha256) const {
  if (!is_hex_digest(sha256)) throw std::invalid_argument("not a content address");
  return root_ / sha256.substr(0, 2) / sha256;
}

void FolderBlobStore::put_file(const fs::path& finished, const std::string& sha256) {
  const fs::path target = path_of(sha256);
  if (fs::exists(target)) {
    fs::remove(finished);
    return;
  }
  fs::create_directories(target.parent_path());
  fsync_path(finished);
  fs::rename(finished, target);  // atomic: a reader sees the whole file or none
  fsync_path(target.parent_path());
}

bool FolderBlobStore::contains(const std::string& sha256) const {
  std::error_code ec;
  return is_hex_digest(sha256) && fs::is_regular_file(path_of(sha256), ec);
}

std::optional<fs::path> FolderBlobStore::local_path(const std::string& sha256) {
  if (!contains(sha256)) return std::nullopt;
  return path_of(sha256);
}

fs::path FolderBlobStore::temp_dir() const {
  return root_ / "tmp";
}

void FolderBlobStore::put_chunk(const std::string& upload_id, long long index,
                                std::string_view data) {
  const fs::path dir = chunks_root_ / upload_id;
  fs::create_directories(dir);
  const fs::path tmp = dir / (std::to_string(index) + "." + random_token(6) + ".tmp");
  // No flush to disk here: a chunk lost to a power cut only makes the
  // completion answer incomplete; the assembled file is flushed before it is stored.
  write_file_durably(tmp, data, /*sync=*/false);
  fs::rename(tmp, dir / (std::to_string(index) + ".chunk"));  // a repeated chunk replaces itself
}

std::map<long long, long long> FolderBlobStore::chunk_sizes(const std::string& upload_id) {
  std::map<long long, long long> sizes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(chunks_root_ / upload_id, ec)) {
    if (e.path().extension() != ".chunk") continue;
    try {
      sizes[std::stoll(e.path().stem().string())] = static_cast<long long>(e.file_size(ec));
    } catch (const std::exception&) {
      // Not one of ours.
    }
  }
  return sizes;
}

bool FolderBlobStore::read_chunk(const std::string& upload_id, long long index, std::string& out) {
  const fs::path part = chunks_root_ / upload_id / (std::to_string(index) + ".chunk");
  std::error_code ec;
  const auto size = fs::file_size(part, ec);
  if (ec) return false;
  out.resize(size);
  std::ifstream in(part, std::ios::binary);
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(in);
}

void FolderBlobStore::drop_chunks(const std::string& upload_id) {
  std::error_code ec;
  fs::remove_all(chunks_root_ / upload_id, ec);
}

void FolderBlobStore::purge_scratch(const std::function<bool(const std::string&)>& live) {
  std::error_code ec;
  for_each_stale(temp_dir(), [&](const fs::path& p) { fs::remove_all(p, ec); });
  for_each_stale(chunks_root_, [&](const fs::path& p) {
    if (!live(p.filename().string())) fs::remove_all(p, ec);
  });
}

// ---- tables of the database store ----

void add_blob_migrations(Store& store) {
  const auto tables = [](const std::string& bytes) -> std::vector<std::string> {
    return {
        "CREATE TABLE blob_contents (sha256 TEXT PRIMARY KEY, size BIGINT NOT NULL,"
        " chunks BIGINT NOT NULL)",
        "CREATE TABLE blob_chunks (sha256 TEXT NOT NULL, idx BIGINT NOT NULL, data " + bytes +
            " NOT NULL, PRIMARY KEY (sha256, idx))",
        "CREATE TABLE upload_chunks (upload_id TEXT NOT NULL, idx BIGINT NOT NULL,"
        " size BIGINT NOT NULL, data " +
            bytes + " NOT NULL, PRIMARY KEY (upload_id, idx))"};
  };
  store.add_migration({"blob_store", 1, tables("BLOB"), tables("BYTEA")});
}

// ---- stores read through a local copy ----

CachedBlobStore::CachedBlobStore(fs::path cache_root) : cache_root_(std::move(cache_root)) {
  fs::create_directories(cache_root_ / "tmp");
}

fs::path CachedBlobStore::cache_path(const std::string& sha256) const {
  if (!is_hex_digest(sha256)) throw std::invalid_argument("not a content address");
  return cache_root_ / sha256.substr(0, 2) / sha256;
}

fs::path CachedBlobStore::temp_dir() const {
  return cache_root_ / "tmp";
}

bool CachedBlobStore::has_copy(const std::string& sha256) const {
  std::error_code ec;
  return is_hex_digest(sha256) && fs::is_regular_file(cache_path(sha256), ec);
}

void CachedBlobStore::keep_copy(const fs::path& finished, const std::string& sha256) {
  const fs::path cached = cache_path(sha256);
  std::error_code ec;
  fs::create_directories(cached.parent_path(), ec);
  fs::rename(finished, cached, ec);
  if (ec) fs::remove(finished, ec);
}

std::optional<fs::path> CachedBlobStore::local_path(const std::string& sha256) {
  if (!is_hex_digest(sha256)) return std::nullopt;
  const fs::path cached = cache_path(sha256);
  std::error_code ec;
  if (fs::is_regular_file(cached, ec)) {
    // Touched on use, so the clean-up of copies unused for a day spares it.
    fs::last_write_time(cached, fs::file_time_type::clock::now(), ec);
    return cached;
  }
  const fs::path tmp = temp_dir() / ("fetch-" + random_token(12));
  Sha256 hash;
  bool found = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    try {
      found = fetch(sha256, [&](std::string_view bytes) {
        hash.update(bytes);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
      });
      out.flush();
      if (found && !out) throw std::runtime_error("cannot write " + tmp.string());
    } catch (...) {
      fs::remove(tmp, ec);
      throw;
    }
  }
  if (!found) {
    fs::remove(tmp, ec);
    return std::nullopt;
  }
  if (hash.hex_digest() != sha256) {
    fs::remove(tmp, ec);
    throw std::runtime_error("stored file " + sha256 + " does not match its content address");
  }
  fs::create_directories(cached.parent_path());
  fs::rename(tmp, cached);
  return cached;
}

void CachedBlobStore::purge_copies() {
  std::error_code ec;
  for_each_stale(temp_dir(), [&](const fs::path& p) { fs::remove_all(p, ec); });
  // Local copies unused for a day; the next read fetches them again.
  for (const auto& dir : fs::directory_iterator(cache_root_, ec)) {
    if (dir.path().filename() != "tmp")
      for_each_stale(dir.path(), [&](const fs::path& p) { fs::remove(p, ec); });
  }
}

// ---- the database ----

DatabaseBlobStore::DatabaseBlobStore(Store& store, fs::path cache_root)
    : CachedBlobStore(std::move(cache_root)), store_(store) {
  if (store_.dialect() != Dialect::postgresql)
    throw std::invalid_argument("files are kept in the database only on PostgreSQL");
}

void DatabaseBlobStore::put_file(const fs::path& finished, const std::string& sha256) {
  if (!is_hex_digest(sha256)) throw std::invalid_argument("not a content address");
  std::ifstream in(finished, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + finished.string());
  store_.write([&](soci::session& sql) {
    // Two instances storing the same content wait for each other here; the
    // second finds it there.
    store_.lock(sql, "blob:" + sha256);
    int present = 0;
    sql << "SELECT COUNT(*) FROM blob_contents WHERE sha256 = :s", soci::use(sha256),
        soci::into(present);
    if (present > 0) return;
    in.clear();  // a run repeated on a new connection starts over
    in.seekg(0);
    std::string buffer(kDatabaseBlobChunk, '\0');
    long long index = 0, size = 0;
    do {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto n = static_cast<std::size_t>(in.gcount());
      if (n == 0 && index > 0) break;
      const std::string encoded = to_base64(std::string_view(buffer.data(), n));
      sql << "INSERT INTO blob_chunks (sha256, idx, data) VALUES (:s, :i, decode(:d, 'base64'))",
          soci::use(sha256), soci::use(index), soci::use(encoded);
      ++index;
      size += static_cast<long long>(n);
    } while (in);
    if (in.bad()) throw std::runtime_error("cannot read " + finished.string());
    // Last: the file exists for readers only once every row is there.
    sql << "INSERT INTO blob_contents (sha256, size, chunks) VALUES (:s, :z, :c)",
        soci::use(sha256), soci::use(size), soci::use(index);
  });
  in.close();
  // The finished file is the content: keep it as this instance's copy.
  keep_copy(finished, sha256);
}

bool DatabaseBlobStore::contains(const std::string& sha256) const {
  if (!is_hex_digest(sha256)) return false;
  return store_.read([&](soci::session& sql) {
    int present = 0;
    sql << "SELECT COUNT(*) FROM blob_contents WHERE sha256 = :s", soci::use(sha256),
        soci::into(present);
    return present > 0;
  });
}

bool DatabaseBlobStore::fetch(const std::string& sha256,
                              const std::function<void(std::string_view)>& sink) {
  long long chunks = -1;
  store_.read([&](soci::session& sql) {
    soci::indicator ind = soci::i_null;
    sql << "SELECT chunks FROM blob_contents WHERE sha256 = :s", soci::use(sha256),
        soci::into(chunks, ind);
    if (ind != soci::i_ok) chunks = -1;
  });
  if (chunks < 0) return false;
  std::string encoded, bytes;
  for (long long i = 0; i < chunks; ++i) {
    store_.read([&](soci::session& sql) {
      sql << "SELECT encode(data, 'base64') FROM blob_chunks WHERE sha256 = :s AND idx = :i",
          soci::use(sha256), soci::use(i), soci::into(encoded);
    });
    from_base64(encoded, bytes);
    sink(bytes);
  }
  return true;
}

void DatabaseBlobStore::put_chunk(const std::string& upload_id, long long index,
                                  std::string_view data) {
  const std::string encoded = to_base64(data);
  const auto size = static_cast<long long>(data.size());
  store_.write([&](soci::session& sql) {
    sql << "INSERT INTO upload_chunks (upload_id, idx, size, data)"
           " VALUES (:u, :i, :z, decode(:d, 'base64')) ON CONFLICT (upload_id, idx)"
           " DO UPDATE SET size = excluded.size, data = excluded.data",
        soci::use(upload_id), soci::use(index), soci::use(size), soci::use(encoded);
  });
}

std::map<long long, long long> DatabaseBlobStore::chunk_sizes(const std::string& upload_id) {
  return store_.read([&](soci::session& sql) {
    std::map<long long, long long> sizes;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT idx, size FROM upload_chunks WHERE upload_id = :u",
         soci::use(upload_id));
    for (const auto& r : rows) sizes[r.get<long long>(0)] = r.get<long long>(1);
    return sizes;
  });
}

bool DatabaseBlobStore::read_chunk(const std::string& upload_id, long long index,
                                   std::string& out) {
  std::string encoded;
  soci::indicator ind = soci::i_null;
  store_.read([&](soci::session& sql) {
    sql << "SELECT encode(data, 'base64') FROM upload_chunks WHERE upload_id = :u AND idx = :i",
        soci::use(upload_id), soci::use(index), soci::into(encoded, ind);
  });
  if (ind != soci::i_ok) return false;
  from_base64(encoded, out);
  return true;
}

void DatabaseBlobStore::drop_chunks(const std::string& upload_id) {
  store_.write([&](soci::session& sql) {
    sql << "DELETE FROM upload_chunks WHERE upload_id = :u", soci::use(upload_id);
  });
}

void DatabaseBlobStore::purge_scratch(const std::function<bool(const std::string&)>& live) {
  purge_copies();
  // Chunks of sessions that ended without their completion.
  const auto ids = store_.read([&](soci::session& sql) {
    std::vector<std::string> out;
    soci::rowset<std::string> rows =
        (sql.prepare << "SELECT DISTINCT upload_id FROM upload_chunks");
    for (const auto& id : rows) out.push_back(id);
    return out;
  });
  for (const auto& id : ids) {
    if (!live(id)) drop_chunks(id);
  }
}

// ---- S3-compatible object storage ----

std::string S3BlobStore::blob_key(const std::string& prefix, const std::string& sha256) {
  if (!is_hex_digest(sha256)) throw std::invalid_argument("not a content address");
  return prefix + "blobs/" + sha256;
}

std::string S3BlobStore::chunk_key(const std::string& prefix, const std::string& upload_id,
                                   long long index) {
  return prefix + "uploads/" + upload_id + "/" + std::to_string(index);
}

S3BlobStore::S3BlobStore(S3Config config, fs::path cache_root)
    : CachedBlobStore(std::move(cache_root)), client_(std::move(config)) {
  client_.check_bucket();
}

std::string S3BlobStore::chunks_prefix(const std::string& upload_id) const {
  return client_.config().prefix + "uploads/" + upload_id + "/";
}

void S3BlobStore::put_file(const fs::path& finished, const std::string& sha256) {
  const std::string key = blob_key(client_.config().prefix, sha256);
  // Two instances storing the same content at once both write the same bytes.
  if (!client_.exists(key)) {
    const auto size = static_cast<long long>(fs::file_size(finished));
    if (size <= kS3SinglePutMax) {
      client_.put_file(key, finished, 0, size, sha256);  // the address is the body's hash
    } else {
      client_.put_multipart(key, finished, size);
    }
  }
  keep_copy(finished, sha256);
}

bool S3BlobStore::contains(const std::string& sha256) const {
  if (!is_hex_digest(sha256)) return false;
  return has_copy(sha256) || client_.exists(blob_key(client_.config().prefix, sha256));
}

bool S3BlobStore::fetch(const std::string& sha256,
                        const std::function<void(std::string_view)>& sink) {
  return client_.get(blob_key(client_.config().prefix, sha256), sink);
}

void S3BlobStore::put_chunk(const std::string& upload_id, long long index, std::string_view data) {
  client_.put(chunk_key(client_.config().prefix, upload_id, index), data);
}

std::map<long long, long long> S3BlobStore::chunk_sizes(const std::string& upload_id) {
  const std::string prefix = chunks_prefix(upload_id);
  std::map<long long, long long> sizes;
  for (const auto& [key, size] : client_.list(prefix).objects) {
    try {
      std::size_t used = 0;
      const std::string name = key.substr(prefix.size());
      const long long index = std::stoll(name, &used);
      if (used == name.size()) sizes[index] = size;
    } catch (const std::exception&) {
      // Not one of ours.
    }
  }
  return sizes;
}

bool S3BlobStore::read_chunk(const std::string& upload_id, long long index, std::string& out) {
  out.clear();
  return client_.get(chunk_key(client_.config().prefix, upload_id, index),
                     [&](std::string_view bytes) { out.append(bytes); });
}

void S3BlobStore::drop_chunks(const std::string& upload_id) {
  for (const auto& object : client_.list(chunks_prefix(upload_id)).objects)
    client_.remove(object.first);
}

void S3BlobStore::purge_scratch(const std::function<bool(const std::string&)>& live) {
  purge_copies();
  // Chunks of sessions that ended without their completion.
  const std::string uploads = client_.config().prefix + "uploads/";
  for (const auto& p : client_.list(uploads, "/").prefixes) {
    std::string id = p.substr(uploads.size());
    if (!id.empty() && id.back() == '/') id.pop_back();
    if (!id.empty() && !live(id)) drop_chunks(id);
  }
}

}  // namespace pelorin::server::store

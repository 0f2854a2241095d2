#include "uploads/repo.h"

namespace pelorin::server::uploads {
namespace {

constexpr const char* kBlobColumns =
    "id, sha256, size, mime_type, file_name, title, title_en, title_zh_cn, title_zh_tw, composer, "
    "author, notes, "
    "created_by, created_at";

BlobInfo blob_from_row(const soci::row& r) {
  BlobInfo b;
  b.id = r.get<std::string>(0);
  b.sha256 = r.get<std::string>(1);
  b.size = r.get<long long>(2);
  b.mime_type = r.get<std::string>(3);
  b.file_name = r.get<std::string>(4);
  b.meta.title = r.get<std::string>(5);
  b.meta.title_en = r.get<std::string>(6);
  b.meta.title_zh_cn = r.get<std::string>(7);
  b.meta.title_zh_tw = r.get<std::string>(8);
  b.meta.composer = r.get<std::string>(9);
  b.meta.author = r.get<std::string>(10);
  b.meta.notes = r.get<std::string>(11);
  b.created_by = r.get<std::string>(12);
  b.created_at = r.get<std::string>(13);
  return b;
}

std::optional<BlobInfo> blob_where(soci::session& sql, const std::string& column,
                                   const std::string& value) {
  soci::row r;
  sql << "SELECT " << kBlobColumns << " FROM blobs WHERE " << column
      << " = :v ORDER BY created_at, id LIMIT 1",
      soci::use(value), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return blob_from_row(r);
}

}  // namespace

std::optional<BlobInfo> BlobsRepo::by_id(soci::session& sql, const std::string& id) {
  return blob_where(sql, "id", id);
}

std::optional<BlobInfo> BlobsRepo::by_sha256(soci::session& sql, const std::string& sha256) {
  return blob_where(sql, "sha256", sha256);
}

void BlobsRepo::insert(soci::session& sql, const BlobInfo& b) {
  sql << "INSERT INTO blobs (" << kBlobColumns
      << ") VALUES (:id, :sha, :size, :mime, :name, :t, :te, :tc, :tw, :composer, :author, :notes, "
         ":by, :at)",
      soci::use(b.id), soci::use(b.sha256), soci::use(b.size), soci::use(b.mime_type),
      soci::use(b.file_name), soci::use(b.meta.title), soci::use(b.meta.title_en),
      soci::use(b.meta.title_zh_cn), soci::use(b.meta.title_zh_tw), soci::use(b.meta.composer),
      soci::use(b.meta.author), soci::use(b.meta.notes), soci::use(b.created_by),
      soci::use(b.created_at);
}

std::optional<UploadSessionRow> UploadSessionsRepo::find(soci::session& sql,
                                                         const std::string& id) {
  UploadSessionRow s;
  s.id = id;
  sql << "SELECT owner, file_name, size, chunk_size, total_chunks, meta, expires_ms, blob_id FROM "
         "upload_sessions "
         "WHERE id = :id",
      soci::use(id), soci::into(s.owner), soci::into(s.file_name), soci::into(s.size),
      soci::into(s.chunk_size), soci::into(s.total_chunks), soci::into(s.meta),
      soci::into(s.expires_ms), soci::into(s.blob_id);
  if (!sql.got_data()) return std::nullopt;
  return s;
}

void UploadSessionsRepo::insert(soci::session& sql, const UploadSessionRow& s) {
  sql << "INSERT INTO upload_sessions (id, owner, file_name, size, chunk_size, total_chunks, "
         "meta, expires_ms, "
         "blob_id) VALUES (:id, :owner, :name, :size, :chunk, :total, :meta, :exp, :blob)",
      soci::use(s.id), soci::use(s.owner), soci::use(s.file_name), soci::use(s.size),
      soci::use(s.chunk_size), soci::use(s.total_chunks), soci::use(s.meta),
      soci::use(s.expires_ms), soci::use(s.blob_id);
}

void UploadSessionsRepo::set_expiry(soci::session& sql, const std::string& id,
                                    long long expires_ms) {
  sql << "UPDATE upload_sessions SET expires_ms = :e WHERE id = :id", soci::use(expires_ms),
      soci::use(id);
}

void UploadSessionsRepo::set_blob(soci::session& sql, const std::string& id,
                                  const std::string& blob_id) {
  sql << "UPDATE upload_sessions SET blob_id = :b WHERE id = :id", soci::use(blob_id),
      soci::use(id);
}

long long UploadSessionsRepo::count_open(soci::session& sql, const std::string& owner,
                                         long long now_ms) {
  long long n = 0;
  sql << "SELECT COUNT(*) FROM upload_sessions WHERE owner = :o AND blob_id = '' AND "
         "expires_ms > :n",
      soci::use(owner), soci::use(now_ms), soci::into(n);
  return n;
}

std::vector<std::string> UploadSessionsRepo::take_expired(soci::session& sql, long long now_ms) {
  std::vector<std::string> expired;
  soci::rowset<std::string> rows =
      (sql.prepare << "SELECT id FROM upload_sessions WHERE expires_ms <= :n", soci::use(now_ms));
  for (const auto& id : rows) expired.push_back(id);
  sql << "DELETE FROM upload_sessions WHERE expires_ms <= :n", soci::use(now_ms);
  return expired;
}

}  // namespace pelorin::server::uploads

#include "uploads/service.h"

#include <fstream>

#include "core/crypto.h"
#include "uploads/multipart.h"

namespace pelorin::server::uploads {
namespace fs = std::filesystem;

namespace {

// File names are shown and sent back in headers: keep the last path part, no
// control characters, a sane length.
std::string clean_file_name(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
  }
  out = trim(clean_text(out));
  if (out.size() > 255) out = clean_text(out.substr(0, 255));  // never cut a character in half
  return out.empty() ? "file" : out;
}

bool is_upload_id(const std::string& id) {
  if (id.size() != 36) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  }
  return true;
}

}  // namespace

BlobMeta meta_from_json(const Json& j) {
  BlobMeta m;
  auto text = [&j](const char* key) {
    const auto v = string_member(j, key);
    return v.ok ? v.value.value_or("") : std::string();
  };
  m.title = text("title");
  m.title_en = text("titleEn");
  m.title_zh_cn = text("titleZhCn");
  m.title_zh_tw = text("titleZhTw");
  m.composer = text("composer");
  m.author = text("author");
  m.notes = text("notes");
  if (const auto it = j.find("reuseExisting"); it != j.end()) {
    m.reuse_existing = (it->is_boolean() && it->get<bool>()) ||
                       (it->is_string() && (*it == "1" || *it == "true")) ||
                       (it->is_number() && *it == 1);
  }
  return m;
}

Json meta_to_json(const BlobMeta& m) {
  return {{"title", m.title},           {"titleEn", m.title_en},
          {"titleZhCn", m.title_zh_cn}, {"titleZhTw", m.title_zh_tw},
          {"composer", m.composer},     {"author", m.author},
          {"notes", m.notes},           {"reuseExisting", m.reuse_existing}};
}

Json blob_json(const BlobInfo& b) {
  return {{"blobId", b.id},          {"fileName", b.file_name}, {"size", b.size},
          {"mimeType", b.mime_type}, {"reused", b.reused},      {"createdAt", b.created_at}};
}

BlobsService::BlobsService(store::Store& store, store::BlobStore& blobs, UploadLimits limits,
                           Clock clock)
    : store_(store), blobs_(blobs), limits_(limits), clock_(std::move(clock)) {}

std::optional<BlobInfo> BlobsService::find(const std::string& id) {
  return store_.read([&](soci::session& sql) { return BlobsRepo::by_id(sql, id); });
}

std::optional<fs::path> BlobsService::content_path(const BlobInfo& b) {
  return blobs_.local_path(b.sha256);
}

BlobInfo BlobsService::insert_blob(soci::session& sql, const std::string& sha256, long long size,
                                   const std::string& file_name, const std::string& mime_type,
                                   const BlobMeta& meta, const std::string& owner) {
  if (meta.reuse_existing) {
    if (auto existing = BlobsRepo::by_sha256(sql, sha256)) {
      existing->reused = true;
      return *existing;
    }
  }
  BlobInfo b;
  b.id = uuid_v4();
  b.sha256 = sha256;
  b.size = size;
  b.file_name = clean_file_name(file_name);
  b.mime_type = mime_type;
  b.meta = meta;
  b.created_by = owner;
  b.created_at = iso_ms(clock_());
  BlobsRepo::insert(sql, b);
  return b;
}

Result<BlobInfo> BlobsService::store_bytes(std::string_view data, const std::string& file_name,
                                           const std::string& mime_type, const BlobMeta& meta,
                                           const std::string& owner) {
  if (static_cast<long long>(data.size()) > limits_.file_max) return Err::file_too_large;
  const std::string sha = sha256_hex(data);
  // Content first: a row must never point at a file that is not there yet.
  blobs_.put_bytes(data, sha);
  return store_.write([&](soci::session& sql) {
    return insert_blob(sql, sha, static_cast<long long>(data.size()), file_name,
                       guess_mime_type(file_name, mime_type), meta, owner);
  });
}

Result<UploadSession> BlobsService::init(const std::string& file_name, long long size,
                                         long long chunk_size, const BlobMeta& meta,
                                         const std::string& owner) {
  if (size < 0) return Err::invalid_request;
  if (size > limits_.file_max) return Err::file_too_large;
  UploadSession u;
  u.id = uuid_v4();
  u.size = size;
  u.chunk_size = chunk_size <= 0 ? limits_.chunk_default
                                 : std::clamp(chunk_size, limits_.chunk_min, limits_.chunk_max);
  u.total_chunks = size == 0 ? 1 : (size + u.chunk_size - 1) / u.chunk_size;
  const std::string meta_text = dump(meta_to_json(meta));
  const std::string name = clean_file_name(file_name);
  const long long now = clock_();
  const long long expires = now + limits_.session_ttl_ms;
  return store_.write([&](soci::session& sql) -> Result<UploadSession> {
    store_.lock(sql, "upload-sessions:" + owner);  // two inits at once count each other
    if (UploadSessionsRepo::count_open(sql, owner, now) >= limits_.open_sessions_max)
      return Err::too_many_uploads;
    UploadSessionsRepo::insert(
        sql, {u.id, owner, name, u.size, u.chunk_size, u.total_chunks, meta_text, expires, ""});
    return u;
  });
}

Result<long long> BlobsService::put_chunk(const std::string& upload_id, long long index,
                                          std::string_view data, const std::string& owner) {
  if (!is_upload_id(upload_id)) return Err::upload_not_found;
  const long long now = clock_();
  const auto s =
      store_.read([&](soci::session& sql) { return UploadSessionsRepo::find(sql, upload_id); });
  if (!s || s->owner != owner || s->expires_ms <= now) return Err::upload_not_found;
  if (index < 0 || index >= s->total_chunks) return Err::missing_chunk;
  const long long expected = std::min(s->chunk_size, s->size - index * s->chunk_size);
  if (static_cast<long long>(data.size()) != std::max(0LL, expected)) return Err::missing_chunk;
  blobs_.put_chunk(upload_id, index, data);
  const long long expires = now + limits_.session_ttl_ms;
  store_.write(
      [&](soci::session& sql) { UploadSessionsRepo::set_expiry(sql, upload_id, expires); });
  return static_cast<long long>(blobs_.chunk_sizes(upload_id).size());
}

Result<BlobInfo> BlobsService::complete(const std::string& upload_id, const std::string& owner) {
  if (!is_upload_id(upload_id)) return Err::upload_not_found;
  const auto s =
      store_.read([&](soci::session& sql) { return UploadSessionsRepo::find(sql, upload_id); });
  if (!s || s->owner != owner || s->expires_ms <= clock_()) return Err::upload_not_found;
  if (!s->blob_id.empty()) {
    if (auto done = find(s->blob_id)) return *done;
  }
  const auto sizes = blobs_.chunk_sizes(upload_id);
  for (long long i = 0; i < s->total_chunks; ++i) {
    const auto expected = std::max(0LL, std::min(s->chunk_size, s->size - i * s->chunk_size));
    const auto got = sizes.find(i);
    if (got == sizes.end() || got->second != expected) return Err::incomplete_upload;
  }

  const fs::path assembled = blobs_.temp_dir() / ("assemble-" + upload_id + "-" + random_token(6));
  Sha256 hash;
  long long total = 0;
  {
    std::ofstream out(assembled, std::ios::binary | std::ios::trunc);
    std::string buffer;
    for (long long i = 0; i < s->total_chunks && out; ++i) {
      if (!blobs_.read_chunk(upload_id, i, buffer)) break;
      hash.update(buffer);
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      total += static_cast<long long>(buffer.size());
    }
    out.flush();
    if (!out || total != s->size) {
      out.close();
      fs::remove(assembled);
      return Err::assemble_failed;
    }
  }
  const std::string sha = hash.hex_digest();
  blobs_.put_file(assembled, sha);

  const BlobMeta meta =
      meta_from_json(parse_object(s->meta).ok() ? *parse_object(s->meta) : Json::object());
  auto blob = store_.write([&](soci::session& sql) -> Result<BlobInfo> {
    store_.lock(sql, "upload:" + upload_id);
    const auto again = UploadSessionsRepo::find(sql, upload_id);
    if (!again) return Err::upload_not_found;
    if (!again->blob_id.empty()) {
      if (auto done = BlobsRepo::by_id(sql, again->blob_id)) return *done;
    }
    BlobInfo b =
        insert_blob(sql, sha, total, s->file_name, guess_mime_type(s->file_name, ""), meta, owner);
    UploadSessionsRepo::set_blob(sql, upload_id, b.id);
    return b;
  });
  if (blob) blobs_.drop_chunks(upload_id);  // the session row answers repeats until it expires
  return blob;
}

void BlobsService::purge_expired() {
  const long long now = clock_();
  const auto expired =
      store_.write([&](soci::session& sql) { return UploadSessionsRepo::take_expired(sql, now); });
  for (const auto& id : expired) blobs_.drop_chunks(id);
  // Left-overs of interrupted work: scratch files and chunks of sessions gone.
  blobs_.purge_scratch([&](const std::string& id) {
    return store_.read(
        [&](soci::session& sql) { return UploadSessionsRepo::find(sql, id).has_value(); });
  });
}

}  // namespace pelorin::server::uploads

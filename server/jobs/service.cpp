#include "jobs/service.h"

#include "core/crypto.h"
#include "uploads/service.h"

namespace pelorin::server::jobs {

Json job_json(const JobRow& job) {
  return Json{
      {"id", job.id},
      {"outputBlobId", job.output_blob_id.empty() ? Json(nullptr) : Json(job.output_blob_id)},
      {"createdAt", job.created_at},
      {"updatedAt", job.updated_at}};
}

JobsService::JobsService(store::Store& store, uploads::BlobsService& blobs, Clock clock)
    : store_(store), blobs_(blobs), clock_(std::move(clock)) {}

Result<JobRow> JobsService::create(const std::string& owner) {
  const std::string now = iso_ms(clock_());
  JobRow job{uuid_v4(), owner, now, "", now};
  store_.write([&](soci::session& sql) { JobsRepo::insert(sql, job); });
  return job;
}

Result<JobRow> JobsService::get(const std::string& id) {
  auto job = store_.read([&](soci::session& sql) { return JobsRepo::find(sql, id); });
  if (!job) return Err::not_found;
  return *job;
}

Result<JobRow> JobsService::store_output(const std::string& id, std::string_view data,
                                         const std::string& file_name, const std::string& mime_type,
                                         const std::string& owner) {
  // Checked before the bytes are stored, so a wrong id leaves no orphaned file behind.
  if (!get(id)) return Err::not_found;
  uploads::BlobMeta meta;
  meta.notes = "job output " + id;
  const auto blob = blobs_.store_bytes(data, file_name, mime_type, meta, owner);
  if (!blob) return blob.error();
  const std::string now = iso_ms(clock_());
  const bool found = store_.write(
      [&](soci::session& sql) { return JobsRepo::set_output(sql, id, blob->id, now); });
  if (!found) return Err::not_found;
  return get(id);
}

}  // namespace pelorin::server::jobs

#include "jobs/repo.h"

namespace pelorin::server::jobs {

std::optional<JobRow> JobsRepo::find(soci::session& sql, const std::string& id) {
  soci::row r;
  sql << "SELECT id, created_by, created_at, output_blob_id, updated_at FROM jobs WHERE id = :id",
      soci::use(id), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return JobRow{r.get<std::string>(0), r.get<std::string>(1), r.get<std::string>(2),
                r.get<std::string>(3), r.get<std::string>(4)};
}

void JobsRepo::insert(soci::session& sql, const JobRow& job) {
  sql << "INSERT INTO jobs (id, created_by, created_at, output_blob_id, updated_at)"
         " VALUES (:id, :by, :at, :blob, :updated)",
      soci::use(job.id), soci::use(job.created_by), soci::use(job.created_at),
      soci::use(job.output_blob_id), soci::use(job.updated_at);
}

bool JobsRepo::set_output(soci::session& sql, const std::string& id, const std::string& blob_id,
                          const std::string& updated_at) {
  soci::statement st = (sql.prepare << "UPDATE jobs SET output_blob_id = :blob, updated_at = :at"
                                       " WHERE id = :id",
                        soci::use(blob_id), soci::use(updated_at), soci::use(id));
  st.execute(true);
  return st.get_affected_rows() > 0;
}

}  // namespace pelorin::server::jobs

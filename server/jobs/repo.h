#pragma once
// Every SQL statement of jobs: one row per job with the stored file of its output.
#include <optional>
#include <string>

#include "store/sql.h"

namespace pelorin::server::jobs {

struct JobRow {
  std::string id;
  std::string created_by;
  std::string created_at;
  std::string output_blob_id;  // empty until an output is stored
  std::string updated_at;
};

struct JobsRepo {
  static std::optional<JobRow> find(soci::session& sql, const std::string& id);
  static void insert(soci::session& sql, const JobRow& job);
  // False when no job has this id.
  static bool set_output(soci::session& sql, const std::string& id, const std::string& blob_id,
                         const std::string& updated_at);
};

}  // namespace pelorin::server::jobs

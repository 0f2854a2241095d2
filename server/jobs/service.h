#pragma once
// Jobs of the merge tool: a job is created first, and the slide editor stores
// the presentation it saved as the job's output. The output is a stored file
// (uploads domain); the job keeps the id of the latest one.
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"
#include "core/time.h"
#include "jobs/repo.h"
#include "store/store.h"

namespace pelorin::server::uploads {
class BlobsService;
}

namespace pelorin::server::jobs {

// {"id", "outputBlobId" (null until stored), "createdAt", "updatedAt"}
Json job_json(const JobRow& job);

class JobsService {
 public:
  JobsService(store::Store& store, uploads::BlobsService& blobs, Clock clock);

  Result<JobRow> create(const std::string& owner);
  Result<JobRow> get(const std::string& id);
  // Stores `data` and makes it the job's output; an unknown job stores nothing.
  Result<JobRow> store_output(const std::string& id, std::string_view data,
                              const std::string& file_name, const std::string& mime_type,
                              const std::string& owner);

 private:
  store::Store& store_;
  uploads::BlobsService& blobs_;
  Clock clock_;
};

}  // namespace pelorin::server::jobs

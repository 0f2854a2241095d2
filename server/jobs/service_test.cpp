// Jobs without sockets: an output replaces the last one, an unknown job stores nothing.
#include "jobs/service.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/crypto.h"
#include "jobs/module.h"
#include "store/blob_store.h"
#include "tests/unit_store.h"
#include "uploads/module.h"
#include "uploads/service.h"

using namespace pelorin::server;
using namespace pelorin::server::jobs;

namespace {

class JobsUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    crypto_init();
    db = std::make_unique<test::UnitStore>([](store::Store& s) {
      uploads::add_migrations(s);
      add_migrations(s);
    });
    folder = std::make_unique<store::FolderBlobStore>(db->dir() / "blobs");
    blobs = std::make_unique<uploads::BlobsService>(db->store(), *folder, uploads::UploadLimits{},
                                                    [this] { return now.load(); });
    service = std::make_unique<JobsService>(db->store(), *blobs, [this] { return now.load(); });
  }
  long long blob_count() {
    return db->store().read([](soci::session& sql) {
      long long n = 0;
      sql << "SELECT COUNT(*) FROM blobs", soci::into(n);
      return n;
    });
  }
  std::atomic<long long> now{1'800'000'000'000};
  std::unique_ptr<test::UnitStore> db;
  std::unique_ptr<store::FolderBlobStore> folder;
  std::unique_ptr<uploads::BlobsService> blobs;
  std::unique_ptr<JobsService> service;
};

}  // namespace

TEST_F(JobsUnit, NewJobHasNoOutputUntilOneIsStored) {
  const auto job = service->create("user-1");
  ASSERT_TRUE(job.ok());
  EXPECT_TRUE(job_json(*job)["outputBlobId"].is_null());

  now += 5;
  const auto first = service->store_output(job->id, "PK-one", "merged.pptx", "", "user-1");
  ASSERT_TRUE(first.ok());
  ASSERT_FALSE(first->output_blob_id.empty());
  EXPECT_EQ(first->created_at, job->created_at);
  EXPECT_NE(first->updated_at, job->updated_at);
  const auto blob = blobs->find(first->output_blob_id);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->mime_type,
            "application/vnd.openxmlformats-officedocument.presentationml.presentation");

  // A second save replaces the output; the job keeps pointing at the latest file.
  const auto second = service->store_output(job->id, "PK-two", "merged.pptx", "", "user-2");
  ASSERT_TRUE(second.ok());
  EXPECT_NE(second->output_blob_id, first->output_blob_id);
  EXPECT_EQ(service->get(job->id)->output_blob_id, second->output_blob_id);
}

TEST_F(JobsUnit, UnknownJobIsNotFoundAndStoresNoFile) {
  EXPECT_EQ(service->get("no-such-job").error(), Err::not_found);
  const auto r = service->store_output("no-such-job", "PK-bytes", "merged.pptx", "", "user-1");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Err::not_found);
  EXPECT_EQ(blob_count(), 0);
}

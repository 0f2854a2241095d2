// Uploads without sockets: chunk assembly, expiry, dedupe.
#include "uploads/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "core/crypto.h"
#include "store/blob_store.h"
#include "tests/unit_store.h"
#include "uploads/module.h"

using namespace pelorin::server;
using namespace pelorin::server::uploads;
namespace fs = std::filesystem;

namespace {

class UploadsUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    crypto_init();
    db = std::make_unique<test::UnitStore>(add_migrations);
    blobs = std::make_unique<store::FolderBlobStore>(db->dir() / "blobs");
    UploadLimits limits;
    limits.chunk_min = 1;
    service =
        std::make_unique<BlobsService>(db->store(), *blobs, limits, [this] { return now.load(); });
  }
  std::string content_of(const BlobInfo& b) {
    const auto path = service->content_path(b);
    if (!path) return "<missing>";
    std::ifstream in(*path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::atomic<long long> now{1'800'000'000'000};
  std::unique_ptr<test::UnitStore> db;
  std::unique_ptr<store::FolderBlobStore> blobs;
  std::unique_ptr<BlobsService> service;
};

}  // namespace

TEST_F(UploadsUnit, ChunksInAnyOrderAssembleIntoOneBlob) {
  auto u = service->init("deck.pptx", 10, 4, {}, "user-1");
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u->total_chunks, 3);
  EXPECT_EQ(*service->put_chunk(u->id, 2, "89", "user-1"), 1);
  EXPECT_EQ(*service->put_chunk(u->id, 0, "0123", "user-1"), 2);
  EXPECT_EQ(service->complete(u->id, "user-1").error(), Err::incomplete_upload);
  EXPECT_EQ(*service->put_chunk(u->id, 1, "4567", "user-1"), 3);
  EXPECT_EQ(*service->put_chunk(u->id, 1, "4567", "user-1"), 3) << "a repeated chunk counts once";
  auto blob = service->complete(u->id, "user-1");
  ASSERT_TRUE(blob.ok());
  EXPECT_EQ(content_of(*blob), "0123456789");
  EXPECT_EQ(blob->sha256, sha256_hex("0123456789"));
  EXPECT_EQ(blob->mime_type,
            "application/vnd.openxmlformats-officedocument.presentationml.presentation");
  EXPECT_EQ(service->complete(u->id, "user-1")->id, blob->id) << "complete is repeatable";
  EXPECT_FALSE(fs::exists(db->dir() / "uploads" / u->id)) << "chunks are dropped once stored";
}

TEST_F(UploadsUnit, UnfinishedUploadsNeverBecomeBlobsAndExpire) {
  auto u = service->init("half.bin", 8, 4, {}, "user-1");
  ASSERT_TRUE(service->put_chunk(u->id, 0, "abcd", "user-1").ok());
  EXPECT_EQ(service->put_chunk(u->id, 1, "abc", "user-1").error(), Err::missing_chunk);
  EXPECT_EQ(service->put_chunk(u->id, 0, "abcd", "user-2").error(), Err::upload_not_found);
  EXPECT_EQ(service->put_chunk("../../etc", 0, "abcd", "user-1").error(), Err::upload_not_found);
  EXPECT_EQ(db->store().read([](soci::session& sql) {
    long long n = 0;
    sql << "SELECT COUNT(*) FROM blobs", soci::into(n);
    return n;
  }),
            0);
  now += 24LL * 3600 * 1000;
  EXPECT_EQ(service->put_chunk(u->id, 1, "efgh", "user-1").error(), Err::upload_not_found);
  service->purge_expired();
  EXPECT_FALSE(fs::exists(db->dir() / "uploads" / u->id));
}

TEST_F(UploadsUnit, ReuseExistingFindsIdenticalContentOnly) {
  BlobMeta reuse;
  reuse.reuse_existing = true;
  const auto a = service->store_bytes("same", "a.txt", "", {}, "u");
  const auto b = service->store_bytes("same", "b.txt", "", reuse, "u");
  const auto c = service->store_bytes("different", "c.txt", "", reuse, "u");
  EXPECT_EQ(b->id, a->id);
  EXPECT_TRUE(b->reused);
  EXPECT_NE(c->id, a->id);
  EXPECT_FALSE(c->reused);
  EXPECT_EQ(service->store_bytes("same", "d.txt", "", {}, "u")->reused, false);
}

TEST_F(UploadsUnit, OpenSessionsPerUserAreCapped) {
  const long long cap = service->limits().open_sessions_max;
  std::vector<std::string> open;
  for (long long i = 0; i < cap; ++i) open.push_back(service->init("f.bin", 4, 4, {}, "u1")->id);
  EXPECT_EQ(service->init("f.bin", 4, 4, {}, "u1").error(), Err::too_many_uploads);
  EXPECT_TRUE(service->init("f.bin", 4, 4, {}, "u2").ok()) << "each user has a cap of their own";

  // A completed session leaves room.
  ASSERT_TRUE(service->put_chunk(open[0], 0, "abcd", "u1").ok());
  ASSERT_TRUE(service->complete(open[0], "u1").ok());
  EXPECT_TRUE(service->init("f.bin", 4, 4, {}, "u1").ok());
  EXPECT_EQ(service->init("f.bin", 4, 4, {}, "u1").error(), Err::too_many_uploads);

  // So does an expired one, before any clean-up has run.
  now += service->limits().session_ttl_ms;
  EXPECT_TRUE(service->init("f.bin", 4, 4, {}, "u1").ok());
}

#pragma once
// Moving a church from its SQLite data folder to PostgreSQL: every record and
// stored file copied into an empty database, then counted and checked.
#include <ostream>
#include <stdexcept>

#include "store/blob_store.h"
#include "store/store.h"

namespace pelorin::server::store {

// The target holds data already, or its schema differs from the source's:
// nothing was written.
struct MoveRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MoveOptions {
  // False when both sides keep files in the same folder (nothing to copy).
  bool copy_files = true;
};

struct MoveReport {
  long long tables = 0;
  long long rows = 0;
  long long files = 0;        // copied now
  long long files_there = 0;  // already in the target (an earlier, interrupted run)
  long long bytes = 0;
  long long files_missing = 0;  // named by a record, absent or damaged in the source
};

// Both stores must be migrated to the same schema. Files go first (each one
// checked against its content address, and skipped when the target has it),
// then all records in one transaction, so an interrupted run leaves the
// records untouched and can simply be run again. Progress lines go to
// `progress`. Throws MoveRefused, or any fault of either database.
MoveReport move_church(Store& from, BlobStore& from_blobs, Store& to, BlobStore& to_blobs,
                       MoveOptions options, std::ostream& progress);

}  // namespace pelorin::server::store

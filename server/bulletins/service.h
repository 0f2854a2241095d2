#pragma once
// What can be done to bulletins, independent of HTTP. Every change runs in one
// write transaction, stamps the record with a strictly later `updatedAt` and
// publishes an event once it is committed.
#include <functional>
#include <optional>
#include <string>

#include "bulletins/answers.h"
#include "bulletins/record.h"
#include "bulletins/repo.h"
#include "core/error.h"
#include "core/time.h"
#include "events/service.h"
#include "store/store.h"

namespace pelorin::server::bulletins {

// Finds the template blob chosen for a holiday or activity option key
// (nullopt: none), on the session that reads the record. Supplied by the
// domain that owns theme options.
using ThemeBlobLookup =
    std::function<std::optional<std::string>(soci::session& sql, const std::string& key)>;

class BulletinService {
 public:
  BulletinService(store::Store& store, events::Events& events, Clock clock);

  Result<Json> list(std::optional<long long> limit);
  Result<Json> get(const std::string& id);
  // `body` must name a valid `serviceDate`; other writable members are taken as in update().
  Result<Json> create(const Json& body, const std::string& created_by);
  // Object and array members are replaced whole; see coerce_fields for the rest.
  Result<Json> update(const std::string& id, const Json& body, Writer writer = Writer::client);
  Status remove(const std::string& id);
  Result<Json> replace_announcements(const std::string& id, const Json& items);
  // {updatedAt, playlistVersion}
  Result<Json> version(const std::string& id);
  // The serialised answers of the reads clients repeat: exactly the bytes of
  // {"bulletin": get(id)}, {"bulletins": list(limit)} and version(id), kept
  // between writes (answers.h).
  Result<std::string> record_answer(const std::string& id);
  Result<std::string> list_answer(std::optional<long long> limit);
  Result<std::string> version_answer(const std::string& id);
  // {scriptureBook, scriptureReference}; not_found when none was ever stored.
  Result<Json> scripture_preference(const std::string& id);

  // For the worship playlist: records a change of the bulletin's playlist
  // (playlistVersion grows) and tells the streams.
  Result<Json> playlist_changed(const std::string& id);
  // For theme options: empties holidayCelebration / activitySelection in
  // every bulletin that chose `key`. Returns how many changed.
  Result<int> clear_choice(const std::string& key);

  // For domains that change a record by a rule of their own (invitations,
  // section attachments): `edit` runs on the locked row inside the write, and
  // the change is stamped and streamed like any other.
  Result<Json> edit(const std::string& id,
                    const std::function<Status(soci::session&, BulletinRow&)>& edit) {
    return change(id, edit);
  }

  void set_theme_blob_lookup(ThemeBlobLookup lookup) { theme_blobs_ = std::move(lookup); }

 private:
  // `derived` is set when the answer depends on theme templates (looked up on
  // each read, never kept: they change without the record).
  Json record_json(soci::session& sql, const BulletinRow& row,
                   const std::vector<Announcement>& announcements, bool* derived = nullptr) const;
  Json record_json(soci::session& sql, const BulletinRow& row) const;
  // Writes of other instances reach the database unseen here (PostgreSQL).
  bool shared_database() const { return store_.dialect() == store::Dialect::postgresql; }
  // Runs `change` on the locked row inside a write transaction; publishes an
  // `updated` event when the row's stamp moved.
  Result<Json> change(const std::string& id,
                      const std::function<Status(soci::session&, BulletinRow&)>& change);

  store::Store& store_;
  events::Events& events_;
  Clock clock_;
  ThemeBlobLookup theme_blobs_;
  Answers answers_;
};

}  // namespace pelorin::server::bulletins

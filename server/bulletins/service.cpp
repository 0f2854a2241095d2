#include "bulletins/service.h"

#include "bulletins/updated_at.h"
#include "core/crypto.h"

namespace pelorin::server::bulletins {

namespace {

// Record members kept as columns rather than in the JSON of the other members.
void apply_fields(BulletinRow& row, const Json& fields) {
  for (const auto& [name, value] : fields.items()) {
    if (name == "serviceDate")
      row.service_date = value.get<std::string>();
    else if (name == "scriptureBook")
      row.scripture_book = value.get<std::string>();
    else if (name == "scriptureReference")
      row.scripture_reference = value.get<std::string>();
    else
      row.fields[name] = value;
  }
  if (!row.scripture_book.empty() && !row.scripture_reference.empty()) {
    row.preferred_book = row.scripture_book;
    row.preferred_reference = row.scripture_reference;
  }
}

bool same_content(const BulletinRow& a, const BulletinRow& b) {
  return a.service_date == b.service_date && a.scripture_book == b.scripture_book &&
         a.scripture_reference == b.scripture_reference && a.fields == b.fields &&
         a.status == b.status;
}

// Runs `f` on the row of `id` in a read; not_found when there is none.
Result<Json> read_row(store::Store& store, const std::string& id,
                      const std::function<Result<Json>(soci::session&, const BulletinRow&)>& f) {
  return store.read([&](soci::session& sql) -> Result<Json> {
    const auto row = BulletinsRepo::find(sql, id);
    if (!row) return Err::not_found;
    return f(sql, *row);
  });
}

// Runs a write of `id`, then drops the answers kept for it, also when the
// write threw (it may have committed).
template <class F>
auto forgetting(Answers& answers, const std::string& id, F&& write) {
  try {
    auto result = write();
    answers.changed(id);
    return result;
  } catch (...) {
    answers.changed(id);
    throw;
  }
}

Json version_json(const BulletinRow& row) {
  return {{"updatedAt", row.updated_at}, {"playlistVersion", row.playlist_version}};
}

}  // namespace

BulletinService::BulletinService(store::Store& store, events::Events& events, Clock clock)
    : store_(store), events_(events), clock_(std::move(clock)) {}

Json BulletinService::record_json(soci::session& sql, const BulletinRow& row,
                                  const std::vector<Announcement>& announcements,
                                  bool* derived) const {
  Json r = row.fields;
  r["id"] = row.id;
  r["updatedAt"] = row.updated_at;
  r["status"] = row.status;
  r["serviceDate"] = row.service_date;
  r["scriptureBook"] = row.scripture_book;
  r["scriptureReference"] = row.scripture_reference;
  r["announcements"] = to_json(announcements);
  // Derived from the chosen option on every read, so a changed template
  // reaches every bulletin that chose it.
  const auto blob_of = [&](const char* member, bool baptism_has_none) -> Json {
    const auto key = row.fields.value(member, std::string());
    if (key.empty() || (baptism_has_none && key == "baptism") || !theme_blobs_) return nullptr;
    if (derived != nullptr) *derived = true;
    const auto blob = theme_blobs_(sql, key);
    return blob ? Json(*blob) : Json(nullptr);
  };
  r["holidayCelebrationBlobId"] = blob_of("holidayCelebration", false);
  r["activityBlobId"] = blob_of("activitySelection", true);
  return r;
}

Json BulletinService::record_json(soci::session& sql, const BulletinRow& row) const {
  return record_json(sql, row, BulletinsRepo::announcements(sql, row.id));
}

Result<Json> BulletinService::list(std::optional<long long> limit) {
  return store_.read([&](soci::session& sql) { return BulletinsRepo::list(sql, limit); });
}

Result<Json> BulletinService::get(const std::string& id) {
  return store_.read([&](soci::session& sql) -> Result<Json> {
    const auto found = BulletinsRepo::find_with_announcements(sql, id);
    if (!found) return Err::not_found;
    return record_json(sql, found->first, found->second);
  });
}

Result<std::string> BulletinService::record_answer(const std::string& id) {
  // On a database other instances write, the row's stamp says whether the
  // kept answer is still the record; here every write passes through this
  // instance and drops it.
  std::optional<std::string> stamp;
  if (shared_database()) {
    const auto current =
        store_.read([&](soci::session& sql) { return BulletinsRepo::stamp(sql, id); });
    if (!current) return Err::not_found;
    stamp = current->first;
  }
  if (auto kept = answers_.record(id, stamp)) return std::move(*kept);
  const auto generation = answers_.generation();
  return store_.read([&](soci::session& sql) -> Result<std::string> {
    const auto found = BulletinsRepo::find_with_announcements(sql, id);
    if (!found) return Err::not_found;
    bool derived = false;
    std::string body =
        dump(Json{{"bulletin", record_json(sql, found->first, found->second, &derived)}});
    if (!derived) answers_.keep_record(generation, id, found->first.updated_at, body);
    return body;
  });
}

Result<std::string> BulletinService::list_answer(std::optional<long long> limit) {
  // Which rows another instance changed cannot be told from one stamp, so a
  // shared database is asked every time.
  if (!shared_database())
    if (auto kept = answers_.list(limit)) return std::move(*kept);
  const auto generation = answers_.generation();
  std::string body = dump(Json{{"bulletins", store_.read([&](soci::session& sql) {
                                  return BulletinsRepo::list(sql, limit);
                                })}});
  if (!shared_database()) answers_.keep_list(generation, limit, body);
  return body;
}

Result<std::string> BulletinService::version_answer(const std::string& id) {
  if (!shared_database())
    if (auto kept = answers_.version(id)) return std::move(*kept);
  const auto generation = answers_.generation();
  const auto current =
      store_.read([&](soci::session& sql) { return BulletinsRepo::stamp(sql, id); });
  if (!current) return Err::not_found;
  std::string body =
      dump(Json{{"updatedAt", current->first}, {"playlistVersion", current->second}});
  if (!shared_database()) answers_.keep_version(generation, id, body);
  return body;
}

Result<Json> BulletinService::create(const Json& body, const std::string& created_by) {
  const auto date = body.is_object() ? body.find("serviceDate") : body.end();
  if (!body.is_object() || date == body.end() || !date->is_string() ||
      !is_service_date(date->get<std::string>()))
    return Err::invalid_service_date;
  BulletinRow row;
  row.id = uuid_v4();
  row.status = "draft";
  row.created_by = created_by;
  row.created_at = row.updated_at = iso_ms(clock_());
  apply_fields(row, coerce_fields(body, Writer::client));
  try {
    return forgetting(answers_, row.id, [&] {
      return store_.write([&](soci::session& sql) {
        BulletinsRepo::insert(sql, row);
        return record_json(sql, row);
      });
    });
  } catch (const std::exception& e) {
    if (store_.is_unique_violation(e)) return Err::bulletin_exists;
    throw;
  }
}

Result<Json> BulletinService::change(
    const std::string& id, const std::function<Status(soci::session&, BulletinRow&)>& edit) {
  std::optional<events::BulletinEvent> event;
  try {
    auto result = store_.write([&](soci::session& sql) -> Result<Json> {
      store_.lock(sql, "bulletin:" + id);
      auto row = BulletinsRepo::find(sql, id);
      if (!row) return Err::not_found;
      const BulletinRow before = *row;
      const auto announcements_before = BulletinsRepo::announcements(sql, id);
      if (auto st = edit(sql, *row); !st) return st.error();
      if (same_content(before, *row) &&
          BulletinsRepo::announcements(sql, id) == announcements_before)
        return record_json(sql, *row);  // nothing changed: no new stamp, no event
      row->updated_at = next_stamp(before.updated_at, clock_());
      BulletinsRepo::update(sql, *row);
      event = events::BulletinEvent{"updated", id, row->updated_at};
      events_.stage(sql, *event);
      return record_json(sql, *row);
    });
    // Before the answer and the event: whoever hears of the write reads it.
    // Only a write known to have changed nothing keeps the answers.
    if (!result || event) answers_.changed(id);
    if (result && event) events_.deliver(*event);
    return result;
  } catch (const std::exception& e) {
    answers_.changed(id);  // it may have committed
    if (store_.is_unique_violation(e)) return Err::bulletin_exists;
    throw;
  }
}

Result<Json> BulletinService::update(const std::string& id, const Json& body, Writer writer) {
  const Json fields = coerce_fields(body, writer);
  return change(id, [&](soci::session&, BulletinRow& row) -> Status {
    apply_fields(row, fields);
    return ok();
  });
}

Result<Json> BulletinService::replace_announcements(const std::string& id, const Json& items) {
  return change(id, [&](soci::session& sql, BulletinRow&) -> Status {
    const auto list = bulletins::replace_announcements(BulletinsRepo::announcements(sql, id), items,
                                                       [] { return uuid_v4(); });
    BulletinsRepo::replace_announcements(sql, id, list);
    return ok();
  });
}

Status BulletinService::remove(const std::string& id) {
  const bool removed = forgetting(answers_, id, [&] {
    return store_.write([&](soci::session& sql) { return BulletinsRepo::remove(sql, id); });
  });
  if (!removed) return Err::not_found;
  return ok();
}

Result<Json> BulletinService::version(const std::string& id) {
  return read_row(store_, id, [](soci::session&, const BulletinRow& row) -> Result<Json> {
    return version_json(row);
  });
}

Result<Json> BulletinService::scripture_preference(const std::string& id) {
  return read_row(store_, id, [](soci::session&, const BulletinRow& row) -> Result<Json> {
    if (row.preferred_book.empty() || row.preferred_reference.empty()) return Err::not_found;
    return Json{{"scriptureBook", row.preferred_book},
                {"scriptureReference", row.preferred_reference}};
  });
}

Result<Json> BulletinService::playlist_changed(const std::string& id) {
  std::optional<events::BulletinEvent> event;
  auto result = forgetting(answers_, id, [&] {
    return store_.write([&](soci::session& sql) -> Result<Json> {
      store_.lock(sql, "bulletin:" + id);
      auto row = BulletinsRepo::find(sql, id);
      if (!row) return Err::not_found;
      ++row->playlist_version;
      BulletinsRepo::update(sql, *row);
      event = events::BulletinEvent{"playlist_updated", id, iso_ms(clock_())};
      events_.stage(sql, *event);
      return version_json(*row);
    });
  });
  if (result && event) events_.deliver(*event);
  return result;
}

Result<int> BulletinService::clear_choice(const std::string& key) {
  if (key.empty()) return 0;
  const auto ids =
      store_.read([&](soci::session& sql) { return BulletinsRepo::ids_mentioning(sql, key); });
  int changed = 0;
  for (const auto& id : ids) {
    bool chose = false;
    const auto r = change(id, [&](soci::session&, BulletinRow& row) -> Status {
      for (const char* member : {"holidayCelebration", "activitySelection"}) {
        const auto it = row.fields.find(member);
        if (it == row.fields.end() || *it != key) continue;
        *it = "";
        chose = true;
      }
      return ok();
    });
    if (!r && r.error() != Err::not_found) return r.error();  // deleted meanwhile: fine
    changed += chose ? 1 : 0;
  }
  return changed;
}

}  // namespace pelorin::server::bulletins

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

Json version_json(const BulletinRow& row) {
  return {{"updatedAt", row.updated_at}, {"playlistVersion", row.playlist_version}};
}

}  // namespace

BulletinService::BulletinService(store::Store& store, events::Events& events, Clock clock)
    : store_(store), events_(events), clock_(std::move(clock)) {}

Json BulletinService::record_json(soci::session& sql, const BulletinRow& row) const {
  Json r = row.fields;
  r["id"] = row.id;
  r["updatedAt"] = row.updated_at;
  r["status"] = row.status;
  r["serviceDate"] = row.service_date;
  r["scriptureBook"] = row.scripture_book;
  r["scriptureReference"] = row.scripture_reference;
  r["announcements"] = to_json(BulletinsRepo::announcements(sql, row.id));
  // Derived from the chosen option on every read, so a changed template
  // reaches every bulletin that chose it.
  const auto blob_of = [&](const char* member, bool baptism_has_none) -> Json {
    const auto key = row.fields.value(member, std::string());
    if (key.empty() || (baptism_has_none && key == "baptism") || !theme_blobs_) return nullptr;
    const auto blob = theme_blobs_(sql, key);
    return blob ? Json(*blob) : Json(nullptr);
  };
  r["holidayCelebrationBlobId"] = blob_of("holidayCelebration", false);
  r["activityBlobId"] = blob_of("activitySelection", true);
  return r;
}

Result<Json> BulletinService::list(std::optional<long long> limit) {
  return store_.read([&](soci::session& sql) { return BulletinsRepo::list(sql, limit); });
}

Result<Json> BulletinService::get(const std::string& id) {
  return read_row(store_, id, [&](soci::session& sql, const BulletinRow& row) -> Result<Json> {
    return record_json(sql, row);
  });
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
    return store_.write([&](soci::session& sql) {
      BulletinsRepo::insert(sql, row);
      return record_json(sql, row);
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
    if (result && event) events_.deliver(*event);
    return result;
  } catch (const std::exception& e) {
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
  const bool removed =
      store_.write([&](soci::session& sql) { return BulletinsRepo::remove(sql, id); });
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
  auto result = store_.write([&](soci::session& sql) -> Result<Json> {
    store_.lock(sql, "bulletin:" + id);
    auto row = BulletinsRepo::find(sql, id);
    if (!row) return Err::not_found;
    ++row->playlist_version;
    BulletinsRepo::update(sql, *row);
    event = events::BulletinEvent{"playlist_updated", id, iso_ms(clock_())};
    events_.stage(sql, *event);
    return version_json(*row);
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

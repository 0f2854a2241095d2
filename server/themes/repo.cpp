#include "themes/repo.h"

namespace pelorin::server::themes {

std::vector<OptionRow> ThemesRepo::options(soci::session& sql) {
  std::vector<OptionRow> out;
  soci::rowset<soci::row> rows =
      sql.prepare << "SELECT key, kind, title, blob_id, created_by, created_at FROM theme_options"
                     " ORDER BY created_at, key";
  for (const auto& r : rows)
    out.push_back({r.get<std::string>(0), r.get<std::string>(1), r.get<std::string>(2),
                   r.get<std::string>(3), r.get<std::string>(4), r.get<std::string>(5)});
  return out;
}

std::optional<OptionRow> ThemesRepo::option(soci::session& sql, const std::string& key) {
  OptionRow o;
  sql << "SELECT key, kind, title, blob_id, created_by, created_at FROM theme_options"
         " WHERE key = :key",
      soci::use(key), soci::into(o.key), soci::into(o.kind), soci::into(o.title),
      soci::into(o.blob_id), soci::into(o.created_by), soci::into(o.created_at);
  if (!sql.got_data()) return std::nullopt;
  return o;
}

void ThemesRepo::insert_option(soci::session& sql, const OptionRow& o) {
  sql << "INSERT INTO theme_options (key, kind, title, blob_id, created_by, created_at)"
         " VALUES (:key, :kind, :title, :blob, :by, :at)",
      soci::use(o.key), soci::use(o.kind), soci::use(o.title), soci::use(o.blob_id),
      soci::use(o.created_by), soci::use(o.created_at);
}

void ThemesRepo::rename_option(soci::session& sql, const std::string& key,
                               const std::string& title) {
  sql << "UPDATE theme_options SET title = :title WHERE key = :key", soci::use(title),
      soci::use(key);
}

void ThemesRepo::delete_option(soci::session& sql, const std::string& key) {
  sql << "DELETE FROM theme_options WHERE key = :key", soci::use(key);
}

std::vector<TemplateRow> ThemesRepo::templates(soci::session& sql) {
  std::vector<TemplateRow> out;
  soci::rowset<soci::row> rows = sql.prepare
                                 << "SELECT key, blob_id FROM holiday_templates ORDER BY key";
  for (const auto& r : rows) out.push_back({r.get<std::string>(0), r.get<std::string>(1)});
  return out;
}

std::optional<std::string> ThemesRepo::template_blob(soci::session& sql, const std::string& key) {
  std::string blob;
  sql << "SELECT blob_id FROM holiday_templates WHERE key = :key", soci::use(key), soci::into(blob);
  if (!sql.got_data()) return std::nullopt;
  return blob;
}

void ThemesRepo::set_template(soci::session& sql, const std::string& key,
                              const std::string& blob_id, const std::string& by,
                              const std::string& at) {
  sql << "INSERT INTO holiday_templates (key, blob_id, updated_by, updated_at)"
         " VALUES (:key, :blob, :by, :at) ON CONFLICT (key) DO UPDATE SET"
         " blob_id = excluded.blob_id, updated_by = excluded.updated_by,"
         " updated_at = excluded.updated_at",
      soci::use(key), soci::use(blob_id), soci::use(by), soci::use(at);
}

void ThemesRepo::clear_template(soci::session& sql, const std::string& key) {
  sql << "DELETE FROM holiday_templates WHERE key = :key", soci::use(key);
}

}  // namespace pelorin::server::themes

#pragma once
// The theme options and the holiday-template map in the database.
#include <optional>
#include <string>
#include <vector>

#include "store/sql.h"

namespace pelorin::server::themes {

struct OptionRow {
  std::string key;
  std::string kind;  // holiday | activity
  std::string title;
  std::string blob_id;  // the original upload
  std::string created_by;
  std::string created_at;
};

struct TemplateRow {
  std::string key;
  std::string blob_id;
};

struct ThemesRepo {
  static std::vector<OptionRow> options(soci::session& sql);
  static std::optional<OptionRow> option(soci::session& sql, const std::string& key);
  static void insert_option(soci::session& sql, const OptionRow& row);
  static void rename_option(soci::session& sql, const std::string& key, const std::string& title);
  static void delete_option(soci::session& sql, const std::string& key);

  static std::vector<TemplateRow> templates(soci::session& sql);
  static std::optional<std::string> template_blob(soci::session& sql, const std::string& key);
  static void set_template(soci::session& sql, const std::string& key, const std::string& blob_id,
                           const std::string& by, const std::string& at);
  static void clear_template(soci::session& sql, const std::string& key);
};

}  // namespace pelorin::server::themes

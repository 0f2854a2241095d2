#include "store/move.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "core/crypto.h"

namespace pelorin::server::store {
namespace fs = std::filesystem;

namespace {

// Tables that are not records: the schema's own bookkeeping and the rows of
// the database file store, which are written through BlobStore instead.
const std::set<std::string> kNotRecords = {"schema_migrations", "blob_contents", "blob_chunks",
                                           "upload_chunks"};

bool plain_identifier(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::vector<std::string> strings(soci::session& sql, const std::string& query, int column = 0) {
  std::vector<std::string> out;
  soci::rowset<soci::row> rows = sql.prepare << query;
  for (const auto& r : rows) out.push_back(r.get<std::string>(static_cast<std::size_t>(column)));
  return out;
}

long long count_rows(soci::session& sql, const std::string& table) {
  long long n = 0;
  sql << "SELECT COUNT(*) FROM " + table, soci::into(n);
  return n;
}

struct Table {
  std::string name;
  std::vector<std::string> columns;
  std::set<std::string> references;  // tables its foreign keys point to
};

// The source's record tables, each after the tables it refers to, so the
// target's foreign keys hold at every insert.
std::vector<Table> record_tables(soci::session& sql) {
  std::vector<Table> pending;
  for (const auto& name : strings(sql,
                                  "SELECT name FROM sqlite_master WHERE type = 'table'"
                                  " AND name NOT LIKE 'sqlite_%' ORDER BY name")) {
    if (kNotRecords.count(name)) continue;
    if (!plain_identifier(name)) throw MoveRefused("unexpected table name \"" + name + "\"");
    Table t{name, strings(sql, "PRAGMA table_info(" + name + ")", 1), {}};
    for (const auto& ref : strings(sql, "PRAGMA foreign_key_list(" + name + ")", 2)) {
      if (ref != name) t.references.insert(ref);
    }
    for (const auto& c : t.columns) {
      if (!plain_identifier(c)) throw MoveRefused("unexpected column name \"" + c + "\"");
    }
    pending.push_back(std::move(t));
  }
  std::vector<Table> ordered;
  std::set<std::string> placed;
  while (!pending.empty()) {
    const auto ready = std::find_if(pending.begin(), pending.end(), [&](const Table& t) {
      return std::all_of(t.references.begin(), t.references.end(),
                         [&](const std::string& r) { return placed.count(r) > 0; });
    });
    if (ready == pending.end()) throw MoveRefused("tables refer to each other in a cycle");
    placed.insert(ready->name);
    ordered.push_back(std::move(*ready));
    pending.erase(ready);
  }
  return ordered;
}

void refuse_unless_ready(Store& from, Store& to, const std::vector<Table>& tables) {
  const auto applied = [](Store& s) {
    return s.read([](soci::session& sql) {
      const auto steps =
          strings(sql, "SELECT domain || ' ' || CAST(version AS TEXT) FROM schema_migrations");
      return std::set<std::string>(steps.begin(), steps.end());
    });
  };
  const auto source_schema = applied(from);
  const auto target_schema = applied(to);
  for (const auto& step : source_schema) {
    if (!target_schema.count(step))
      throw MoveRefused("the target lacks schema step " + step + "; migrate with the same build");
  }
  to.read([&](soci::session& sql) {
    const auto existing = strings(sql,
                                  "SELECT CAST(table_name AS TEXT) FROM information_schema.tables"
                                  " WHERE table_schema = current_schema()");
    const std::set<std::string> present(existing.begin(), existing.end());
    for (const auto& t : tables) {
      if (!present.count(t.name)) throw MoveRefused("the target has no table " + t.name);
      if (const long long n = count_rows(sql, t.name); n > 0)
        throw MoveRefused("the target database already holds data (" + std::to_string(n) +
                          " rows in " + t.name + "); move only into an empty database");
    }
  });
}

std::string megabytes(long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

void copy_files(Store& from, BlobStore& from_blobs, BlobStore& to_blobs, MoveReport& report,
                std::ostream& progress) {
  const auto addresses = from.read([](soci::session& sql) {
    return strings(sql, "SELECT DISTINCT sha256 FROM blobs ORDER BY sha256");
  });
  progress << "files: " << addresses.size() << " to check" << std::endl;
  std::string buffer(kDatabaseBlobChunk, '\0');
  std::size_t done = 0;
  for (const auto& sha : addresses) {
    ++done;
    if (to_blobs.contains(sha)) {
      ++report.files_there;
    } else if (const auto source = from_blobs.local_path(sha); !source) {
      progress << "warning: stored file " << sha << " is missing in the source" << std::endl;
      ++report.files_missing;
    } else {
      // Copied and hashed in pieces; a file that no longer matches its
      // address is damaged and stays behind.
      const fs::path tmp = to_blobs.temp_dir() / ("move-" + random_token(12));
      Sha256 hash;
      long long size = 0;
      {
        std::ifstream in(*source, std::ios::binary);
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        while (in) {
          in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
          const auto n = in.gcount();
          hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
          out.write(buffer.data(), n);
          size += n;
        }
        out.flush();
        if (in.bad() || !out) throw std::runtime_error("cannot copy " + source->string());
      }
      if (hash.hex_digest() != sha) {
        fs::remove(tmp);
        progress << "warning: stored file " << sha << " is damaged in the source" << std::endl;
        ++report.files_missing;
      } else {
        to_blobs.put_file(tmp, sha);
        ++report.files;
        report.bytes += size;
      }
    }
    if (done % 20 == 0 || done == addresses.size())
      progress << "files: " << done << "/" << addresses.size() << " (" << megabytes(report.bytes)
               << " copied)" << std::endl;
  }
}

void copy_records(Store& from, Store& to, const std::vector<Table>& tables, MoveReport& report,
                  std::ostream& progress) {
  to.write([&](soci::session& target) {
    report.rows = 0;
    for (const auto& t : tables) {
      std::string select = "SELECT ", insert = "INSERT INTO " + t.name + " (", values;
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const std::string sep = i == 0 ? "" : ", ";
        select += sep + "CAST(" + t.columns[i] + " AS TEXT)";
        insert += sep + t.columns[i];
        values += sep + ":p" + std::to_string(i);
      }
      select += " FROM " + t.name;
      insert += ") VALUES (" + values + ")";
      // Every value travels as text: PostgreSQL reads it as the column's type.
      std::vector<std::string> cells(t.columns.size());
      std::vector<soci::indicator> nulls(t.columns.size(), soci::i_ok);
      auto prepared = (target.prepare << insert);
      for (std::size_t i = 0; i < cells.size(); ++i) prepared, soci::use(cells[i], nulls[i]);
      soci::statement statement(prepared);
      long long rows = 0;
      from.read([&](soci::session& source) {
        soci::rowset<soci::row> all = source.prepare << select;
        for (const auto& r : all) {
          for (std::size_t i = 0; i < cells.size(); ++i) {
            nulls[i] = r.get_indicator(i) == soci::i_null ? soci::i_null : soci::i_ok;
            cells[i] = nulls[i] == soci::i_null ? std::string() : r.get<std::string>(i);
          }
          statement.execute(true);
          ++rows;
        }
      });
      progress << "records: " << t.name << " " << rows << " rows" << std::endl;
      report.rows += rows;
    }
  });
}

}  // namespace

MoveReport move_church(Store& from, BlobStore& from_blobs, Store& to, BlobStore& to_blobs,
                       MoveOptions options, std::ostream& progress) {
  if (from.dialect() != Dialect::sqlite || to.dialect() != Dialect::postgresql)
    throw MoveRefused("a move goes from SQLite to PostgreSQL");
  MoveReport report;
  const auto tables = from.read([](soci::session& sql) { return record_tables(sql); });
  report.tables = static_cast<long long>(tables.size());
  refuse_unless_ready(from, to, tables);
  if (options.copy_files) copy_files(from, from_blobs, to_blobs, report, progress);
  copy_records(from, to, tables, report, progress);

  // Checked afterwards on both sides: every table holds as many rows.
  for (const auto& t : tables) {
    const auto a = from.read([&](soci::session& sql) { return count_rows(sql, t.name); });
    const auto b = to.read([&](soci::session& sql) { return count_rows(sql, t.name); });
    if (a != b)
      throw std::runtime_error("table " + t.name + " has " + std::to_string(b) +
                               " rows in the target, " + std::to_string(a) + " in the source");
  }
  return report;
}

}  // namespace pelorin::server::store

#include "rotation/schedule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

namespace pelorin::server::rotation {
namespace {

enum Column {
  kDate,
  kChair,
  kUsher,
  kScripture,
  kCommunion,
  kWorship,
  kSound,
  kCleaning,
  kColumns
};

// Header texts per column, compared without blanks and ASCII case.
const std::array<std::vector<std::string>, kColumns> kHeaders = {{
    {"日期", "主日", "主日日期", "date", "sunday"},
    {"主席", "司会", "司會", "chair"},
    {"招待", "usher", "ushers"},
    {"读经", "讀經", "经文", "經文", "scripture", "scripturereading"},
    {"圣餐/见证", "聖餐/見證", "圣餐见证", "聖餐見證", "圣餐或见证", "聖餐或見證",
     "communion/testimony", "communionortestimony", "communion", "testimony"},
    {"敬拜", "领诗", "領詩", "敬拜带领", "敬拜帶領", "worship", "worshipleader"},
    {"音控", "音响", "音響", "sound"},
    {"清洁", "清潔", "打扫", "打掃", "cleaning"},
}};

std::string squeeze(const std::string& s) {
  std::string out;
  for (const char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

int header_column(const std::string& cell) {
  const auto text = squeeze(cell);
  for (int c = 0; c < kColumns; ++c)
    for (const auto& h : kHeaders[c])
      if (text == h) return c;
  return -1;
}

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
long days_from_civil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}
void civil_from_days(long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2);
}

struct Date {
  int y;
  unsigned m, d;
};

bool valid(const Date& t) {
  if (t.y < 1900 || t.y > 9999 || t.m < 1 || t.m > 12 || t.d < 1) return false;
  int y;
  unsigned m, d;
  civil_from_days(days_from_civil(t.y, t.m, t.d), y, m, d);
  return y == t.y && m == t.m && d == t.d;
}

// Reads a cell from left to right. Hand-written rather than a regular expression:
// the cells come from whatever file a church shares, and libstdc++'s matcher
// recurses once per character, so a long run of blanks would overflow the stack.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool done() const { return at_ == text_.size(); }
  void blanks() {
    while (!done() && std::strchr(" \t\n\r\f\v", text_[at_]) != nullptr) ++at_;
  }
  // Between min and max decimal digits; their value.
  std::optional<long> digits(std::size_t min, std::size_t max) {
    std::size_t n = 0;
    long value = 0;
    while (n < max && at_ + n < text_.size() && text_[at_ + n] >= '0' && text_[at_ + n] <= '9')
      value = value * 10 + (text_[at_ + n++] - '0');
    if (n < min || (at_ + n < text_.size() && text_[at_ + n] >= '0' && text_[at_ + n] <= '9'))
      return std::nullopt;
    at_ += n;
    return value;
  }
  // One of the given texts (single characters or a whole multi-byte character).
  bool one_of(std::initializer_list<std::string_view> choices) {
    for (const auto c : choices)
      if (text_.substr(at_).starts_with(c)) {
        at_ += c.size();
        return true;
      }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A separator with blanks allowed around it.
bool separator(Cursor& c, std::initializer_list<std::string_view> choices) {
  c.blanks();
  const bool found = c.one_of(choices);
  c.blanks();
  return found;
}

// Month and day after the year (or alone), then blanks and 日 at most: M/D, M.D, M月D日.
std::optional<std::pair<unsigned, unsigned>> month_day(
    Cursor& c, std::initializer_list<std::string_view> seps) {
  const auto m = c.digits(1, 2);
  if (!m || !separator(c, seps)) return std::nullopt;
  const auto d = c.digits(1, 2);
  if (!d) return std::nullopt;
  c.blanks();
  c.one_of({"日"});
  if (!c.done()) return std::nullopt;
  return std::pair{static_cast<unsigned>(*m), static_cast<unsigned>(*d)};
}

// YYYY-MM-DD and its / . 年月日 forms.
std::optional<Date> full_date(std::string_view cell) {
  Cursor c(cell);
  const auto y = c.digits(4, 4);
  if (!y || !separator(c, {"-", "/", ".", "年"})) return std::nullopt;
  const auto md = month_day(c, {"-", "/", ".", "月"});
  if (!md) return std::nullopt;
  return Date{static_cast<int>(*y), md->first, md->second};
}

// A serial day number: five digits, optionally followed by a point and zeros.
std::optional<long> serial_day(std::string_view cell) {
  Cursor c(cell);
  const auto n = c.digits(5, 5);
  if (!n) return std::nullopt;
  if (c.one_of({"."})) {
    if (c.done()) return std::nullopt;
    while (c.one_of({"0"})) {
    }
  }
  if (!c.done()) return std::nullopt;
  return n;
}

// A date cell: a serial day number (how spreadsheets store dates), YYYY-MM-DD
// and its / . forms, or M/D and M月D日 with the year taken from the sheet name.
std::optional<Date> read_date(const std::string& cell, const std::optional<int>& sheet_year) {
  if (const auto n = serial_day(cell)) {
    Date t{};
    civil_from_days(*n + days_from_civil(1899, 12, 30), t.y, t.m, t.d);
    return t;
  }
  if (const auto t = full_date(cell)) return t;
  if (sheet_year) {
    Cursor c(cell);
    if (const auto md = month_day(c, {"/", ".", "月"}))
      return Date{*sheet_year, md->first, md->second};
  }
  return std::nullopt;
}

// The first run of exactly four digits that reads as a year 1900–2099.
std::optional<int> year_in(const std::string& name) {
  std::size_t i = 0;
  while (i < name.size()) {
    if (name[i] < '0' || name[i] > '9') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    const auto run = std::string_view(name).substr(i, end - i);
    if (run.size() == 4 && (run.starts_with("19") || run.starts_with("20")))
      return std::stoi(std::string(run));
    i = end;
  }
  return std::nullopt;
}

std::string iso(const Date& t) {
  char buf[32];  // room for any int, so the compiler sees no truncation
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", t.y, t.m, t.d);
  return buf;
}

bool is_sunday(const Date& t) {
  // 1970-01-01 was a Thursday.
  return ((days_from_civil(t.y, t.m, t.d) % 7) + 7) % 7 == 3;
}

}  // namespace

std::string ParseError::text() const {
  if (row == 0) return sheet.empty() ? reason : "sheet " + sheet + ": " + reason;
  return "sheet " + sheet + ", row " + std::to_string(row) + ": " + reason;
}

ParseResult parse_rotation(const std::vector<Sheet>& sheets, const std::string& source) {
  ParseResult result;
  std::map<std::string, Week> weeks;  // by date
  bool any_table = false;
  for (const auto& sheet : sheets) {
    // The header is the first of the top rows that names a date column.
    std::array<int, kColumns> at{};
    at.fill(-1);
    std::size_t header = sheet.rows.size();
    for (std::size_t r = 0; r < std::min<std::size_t>(sheet.rows.size(), 10); ++r) {
      std::array<int, kColumns> found{};
      found.fill(-1);
      for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const int col = header_column(sheet.rows[r][c]);
        if (col >= 0 && found[col] < 0) found[col] = static_cast<int>(c);
      }
      if (found[kDate] >= 0) {
        at = found;
        header = r;
        break;
      }
    }
    if (header == sheet.rows.size()) continue;  // a sheet of notes, not a table
    any_table = true;
    const auto sheet_year = year_in(sheet.name);
    for (std::size_t r = header + 1; r < sheet.rows.size(); ++r) {
      const auto& cells = sheet.rows[r];
      const auto cell = [&](int col) {
        return at[col] >= 0 && static_cast<std::size_t>(at[col]) < cells.size()
                   ? trimmed(cells[at[col]])
                   : std::string();
      };
      const auto date_text = cell(kDate);
      // Rows without a date hold nothing that belongs to a Sunday (notes, totals).
      if (date_text.empty()) continue;
      const auto fail = [&](std::string reason) {
        result.schedules.clear();
        result.error = ParseError{sheet.name, static_cast<int>(r + 1), std::move(reason)};
        return result;
      };
      const auto date = read_date(date_text, sheet_year);
      if (!date || !valid(*date)) return fail("\"" + date_text + "\" is not a date");
      if (!is_sunday(*date)) return fail(iso(*date) + " is not a Sunday");
      Week w{iso(*date),       cell(kChair),   cell(kUsher), cell(kScripture),
             cell(kCommunion), cell(kWorship), cell(kSound), cell(kCleaning)};
      if (!weeks.emplace(w.date, w).second) return fail(w.date + " appears twice");
    }
  }
  if (!any_table) {
    result.error = ParseError{"", 0, "no sheet has a date column (日期 / Date)"};
    return result;
  }
  for (auto& [date, week] : weeks) {
    const int year = std::stoi(date.substr(0, 4));
    const int month = std::stoi(date.substr(5, 2));
    const int start = (month - 1) / 3 * 3 + 1;
    if (result.schedules.empty() || result.schedules.back().year != year ||
        result.schedules.back().start_month != start)
      result.schedules.push_back({source, year, start, start + 2, {}});
    result.schedules.back().weeks.push_back(std::move(week));
  }
  return result;
}

Json to_json(const Schedule& s) {
  Json weeks = Json::array();
  for (const auto& w : s.weeks)
    weeks.push_back({{"date", w.date},
                     {"chair", w.chair},
                     {"usher", w.usher},
                     {"scripture", w.scripture},
                     {"communionOrTestimony", w.communion_or_testimony},
                     {"worship", w.worship},
                     {"sound", w.sound},
                     {"cleaning", w.cleaning}});
  return {{"source", s.source},
          {"quarter", {{"year", s.year}, {"startMonth", s.start_month}, {"endMonth", s.end_month}}},
          {"weeks", weeks}};
}

Json to_json(const std::vector<Schedule>& list) {
  Json out = Json::array();
  for (const auto& s : list) out.push_back(to_json(s));
  return out;
}

Schedule schedule_from_json(const Json& j) {
  Schedule s;
  s.source = j.value("source", "");
  const auto q = j.value("quarter", Json::object());
  s.year = q.value("year", 0);
  s.start_month = q.value("startMonth", 0);
  s.end_month = q.value("endMonth", 0);
  for (const auto& w : j.value("weeks", Json::array()))
    s.weeks.push_back({w.value("date", ""), w.value("chair", ""), w.value("usher", ""),
                       w.value("scripture", ""), w.value("communionOrTestimony", ""),
                       w.value("worship", ""), w.value("sound", ""), w.value("cleaning", "")});
  return s;
}

}  // namespace pelorin::server::rotation

#pragma once
// The rotation spreadsheet read into quarterly schedules. The layout the
// church keeps (server/README.md, "Rotation spreadsheet"): on any sheet, a
// header row naming the columns in Chinese or English, one row per Sunday
// below it. Weeks from every sheet are grouped by calendar quarter, so one
// sheet per quarter and one long table give the same schedules.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "rotation/xlsx.h"

namespace pelorin::server::rotation {

struct Week {
  std::string date;  // YYYY-MM-DD, a Sunday
  std::string chair, usher, scripture, communion_or_testimony, worship, sound, cleaning;
};

struct Schedule {
  std::string source;
  int year = 0, start_month = 0, end_month = 0;
  std::vector<Week> weeks;  // in date order
};

struct ParseError {
  std::string sheet;
  int row = 0;  // 1-based as the spreadsheet shows it; 0 for the workbook
  std::string reason;
  std::string text() const;
};

struct ParseResult {
  std::vector<Schedule> schedules;
  std::optional<ParseError> error;  // set: nothing of the workbook is usable
};

ParseResult parse_rotation(const std::vector<Sheet>& sheets, const std::string& source);

Json to_json(const Schedule& s);
Json to_json(const std::vector<Schedule>& list);
Schedule schedule_from_json(const Json& j);

}  // namespace pelorin::server::rotation

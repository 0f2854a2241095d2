#pragma once
// Cell texts of an .xlsx workbook, read with libzip and libxml2: every sheet
// in workbook order, as rows of cell texts (shared and inline strings
// resolved, numbers as written in the file). Styles are not read, so a date
// cell arrives as its serial day number.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::server::rotation {

struct Sheet {
  std::string name;
  // rows[r][c]: row r+1, column c (A = 0) of the sheet; empty cells are "".
  std::vector<std::vector<std::string>> rows;
};

struct XlsxError {
  std::string reason;
};

// nullopt with `error` set when the bytes are not a readable workbook.
std::optional<std::vector<Sheet>> read_xlsx(std::string_view bytes, XlsxError* error = nullptr);

// Column index of a cell reference ("C12" → 2); -1 when it has no letters.
int column_of(std::string_view cell_ref);

}  // namespace pelorin::server::rotation

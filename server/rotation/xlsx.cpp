#include "rotation/xlsx.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include <map>
#include <memory>

namespace pelorin::server::rotation {
namespace {

// Workbooks are small; a part beyond this is refused rather than inflated.
constexpr zip_uint64_t kMaxPartBytes = 64ull << 20;

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ReaderFree {
  void operator()(xmlTextReaderPtr r) const { xmlFreeTextReader(r); }
};

std::optional<std::string> read_part(zip_t* zip, const std::string& name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  if (st.size > kMaxPartBytes) return std::nullopt;
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(zip_fopen(zip, name.c_str(), 0), zip_fclose);
  if (!f) return std::nullopt;
  std::string data(st.size, '\0');
  zip_int64_t got = 0;
  while (got < static_cast<zip_int64_t>(st.size)) {
    const auto n = zip_fread(f.get(), data.data() + got, st.size - got);
    if (n <= 0) return std::nullopt;
    got += n;
  }
  return data;
}

// A pull reader over one XML part; no network, no entity expansion.
std::unique_ptr<xmlTextReader, ReaderFree> reader_for(const std::string& xml) {
  return std::unique_ptr<xmlTextReader, ReaderFree>(
      xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string local_name(xmlTextReaderPtr r) {
  const auto* n = xmlTextReaderConstLocalName(r);
  return n ? reinterpret_cast<const char*>(n) : "";
}

std::string attribute(xmlTextReaderPtr r, const char* name) {
  xmlChar* v = xmlTextReaderGetAttribute(r, reinterpret_cast<const xmlChar*>(name));
  if (!v) return "";
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// Attribute by local name in any namespace (r:id).
std::string attribute_local(xmlTextReaderPtr r, const char* local) {
  std::string out;
  if (xmlTextReaderMoveToFirstAttribute(r) == 1) {
    do {
      const auto* n = xmlTextReaderConstLocalName(r);
      if (n && std::string_view(reinterpret_cast<const char*>(n)) == local) {
        const auto* v = xmlTextReaderConstValue(r);
        out = v ? reinterpret_cast<const char*>(v) : "";
      }
    } while (xmlTextReaderMoveToNextAttribute(r) == 1);
    xmlTextReaderMoveToElement(r);
  }
  return out;
}

bool is_start(xmlTextReaderPtr r) {
  return xmlTextReaderNodeType(r) == XML_READER_TYPE_ELEMENT;
}
bool is_end(xmlTextReaderPtr r) {
  return xmlTextReaderNodeType(r) == XML_READER_TYPE_END_ELEMENT;
}
bool is_text(xmlTextReaderPtr r) {
  const int t = xmlTextReaderNodeType(r);
  return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
         t == XML_READER_TYPE_CDATA;
}
std::string value(xmlTextReaderPtr r) {
  const auto* v = xmlTextReaderConstValue(r);
  return v ? reinterpret_cast<const char*>(v) : "";
}

// <si> items: the text of every <t>, phonetic runs (<rPh>) left out.
std::optional<std::vector<std::string>> shared_strings(const std::string& xml) {
  std::vector<std::string> out;
  auto r = reader_for(xml);
  if (!r) return std::nullopt;
  int in_phonetic = 0;
  bool in_t = false;
  int ret;
  while ((ret = xmlTextReaderRead(r.get())) == 1) {
    const auto name = local_name(r.get());
    if (is_start(r.get())) {
      const bool empty = xmlTextReaderIsEmptyElement(r.get());
      if (name == "si") {
        out.emplace_back();
      } else if (name == "rPh" && !empty) {
        ++in_phonetic;
      } else if (name == "t" && !empty) {
        in_t = true;
      }
    } else if (is_end(r.get())) {
      if (name == "rPh") --in_phonetic;
      if (name == "t") in_t = false;
    } else if (in_t && in_phonetic == 0 && !out.empty() && is_text(r.get())) {
      out.back() += value(r.get());
    }
  }
  if (ret != 0) return std::nullopt;
  return out;
}

std::optional<std::vector<std::vector<std::string>>> sheet_rows(
    const std::string& xml, const std::vector<std::string>& strings) {
  std::vector<std::vector<std::string>> rows;
  auto r = reader_for(xml);
  if (!r) return std::nullopt;
  int row = -1, col = -1;
  std::string type, text;
  bool in_value = false;
  int ret;
  while ((ret = xmlTextReaderRead(r.get())) == 1) {
    const auto name = local_name(r.get());
    if (is_start(r.get())) {
      if (name == "row") {
        const auto n = attribute(r.get(), "r");
        row = n.empty() ? row + 1 : std::stoi(n) - 1;
        col = -1;
        if (row < 0 || row > 1'048'575) return std::nullopt;
      } else if (name == "c") {
        const auto ref = attribute(r.get(), "r");
        col = ref.empty() ? col + 1 : column_of(ref);
        if (col < 0 || col > 16'383) return std::nullopt;
        type = attribute(r.get(), "t");
        text.clear();
        if (xmlTextReaderIsEmptyElement(r.get())) continue;
      } else if ((name == "v" || name == "t") && !xmlTextReaderIsEmptyElement(r.get())) {
        in_value = true;
      }
    } else if (is_end(r.get())) {
      if (name == "v" || name == "t") in_value = false;
      if (name == "c" && row >= 0 && col >= 0) {
        std::string cell = text;
        if (type == "s") {
          std::size_t i = 0;
          try {
            i = std::stoul(text);
          } catch (...) {
            return std::nullopt;
          }
          if (i >= strings.size()) return std::nullopt;
          cell = strings[i];
        }
        if (!cell.empty()) {
          if (rows.size() <= static_cast<std::size_t>(row)) rows.resize(row + 1);
          auto& cells = rows[row];
          if (cells.size() <= static_cast<std::size_t>(col)) cells.resize(col + 1);
          cells[col] = std::move(cell);
        }
      }
    } else if (in_value && is_text(r.get())) {
      text += value(r.get());
    }
  }
  if (ret != 0) return std::nullopt;
  return rows;
}

// "worksheets/sheet1.xml" (relative to xl/) or "/xl/worksheets/sheet1.xml".
std::string part_path(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

int column_of(std::string_view ref) {
  int col = 0;
  std::size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + (ref[i] - 'A' + 1);
  return i == 0 ? -1 : col - 1;
}

std::optional<std::vector<Sheet>> read_xlsx(std::string_view bytes, XlsxError* error) {
  const auto fail = [&](const char* reason) -> std::optional<std::vector<Sheet>> {
    if (error) error->reason = reason;
    return std::nullopt;
  };
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
  if (!src) return fail("not a ZIP package");
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(src, ZIP_RDONLY, &ze));
  if (!zip) {
    zip_source_free(src);
    return fail("not a ZIP package");
  }
  const auto workbook = read_part(zip.get(), "xl/workbook.xml");
  const auto rels = read_part(zip.get(), "xl/_rels/workbook.xml.rels");
  if (!workbook || !rels) return fail("no workbook in the package");

  std::map<std::string, std::string> targets;
  {
    auto r = reader_for(*rels);
    while (r && xmlTextReaderRead(r.get()) == 1)
      if (is_start(r.get()) && local_name(r.get()) == "Relationship")
        targets[attribute(r.get(), "Id")] = attribute(r.get(), "Target");
  }
  std::vector<std::pair<std::string, std::string>> sheets;  // name, part
  {
    auto r = reader_for(*workbook);
    int ret;
    while (r && (ret = xmlTextReaderRead(r.get())) == 1)
      if (is_start(r.get()) && local_name(r.get()) == "sheet") {
        const auto it = targets.find(attribute_local(r.get(), "id"));
        if (it != targets.end())
          sheets.emplace_back(attribute(r.get(), "name"), part_path(it->second));
      }
  }
  std::vector<std::string> strings;
  if (const auto xml = read_part(zip.get(), "xl/sharedStrings.xml")) {
    auto parsed = shared_strings(*xml);
    if (!parsed) return fail("unreadable shared strings");
    strings = std::move(*parsed);
  }
  std::vector<Sheet> out;
  for (const auto& [name, part] : sheets) {
    const auto xml = read_part(zip.get(), part);
    if (!xml) return fail("a sheet named in the workbook is missing");
    auto rows = sheet_rows(*xml, strings);
    if (!rows) return fail("unreadable sheet");
    out.push_back({name, std::move(*rows)});
  }
  if (out.empty()) return fail("the workbook has no sheets");
  return out;
}

}  // namespace pelorin::server::rotation

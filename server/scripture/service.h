#pragma once
// Scripture bodies for the scripture slides: the passage a bulletin names,
// read from the English and the Chinese Bible module and cut into pages that
// fit the slides.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "core/error.h"
#include "core/json.h"
#include "scripture/bible.h"

namespace pelorin::server::scripture {

class ScriptureService {
 public:
  // Module names as the operator gave them (name or abbreviation); an empty
  // or missing module simply gives no pages in its language.
  ScriptureService(Library& library, std::string english_module, std::string chinese_module);

  // {chinesePages: [page text], englishPages: [[verse line]]}. Errors:
  // invalid_request for a book or reference that names no passage (see
  // refusal_reason), not_found when neither module has any of it.
  Result<Json> bodies(std::string_view book, std::string_view reference);

  // Where the pages of each language come from, so the interface can say so before a deck
  // is made: {chinese: {module, description} or null, english: the same}. Null for a
  // language whose module is not set or not installed.
  Json sources() const;

 private:
  Library& library_;
  std::string english_;
  std::string chinese_;
  // Every deck composition asks for its bulletin's passage again; the modules
  // do not change while the service runs, so answers are kept (a bounded few).
  using Key = std::tuple<int, int, int, int, int>;
  std::mutex mu_;
  std::map<Key, Json> answers_;
};

// "16 For God so loved…": each verse led by its number, and by chapter and
// number where a passage moves into the next chapter.
std::vector<std::string> verse_lines(const std::vector<Verse>& verses);

}  // namespace pelorin::server::scripture

#include "scripture/service.h"

#include "scripture/paging.h"

namespace pelorin::server::scripture {
namespace {
constexpr std::size_t kKeptAnswers = 256;
}  // namespace

ScriptureService::ScriptureService(Library& library, std::string english_module,
                                   std::string chinese_module)
    : library_(library), english_(std::move(english_module)), chinese_(std::move(chinese_module)) {}

std::vector<std::string> verse_lines(const std::vector<Verse>& verses) {
  std::vector<std::string> lines;
  lines.reserve(verses.size());
  for (std::size_t i = 0; i < verses.size(); ++i) {
    const Verse& v = verses[i];
    const bool new_chapter = i > 0 && verses[i - 1].chapter != v.chapter;
    std::string number = std::to_string(v.verse);
    if (new_chapter) number = std::to_string(v.chapter) + ":" + number;
    lines.push_back(number + " " + v.text);
  }
  return lines;
}

Result<Json> ScriptureService::bodies(std::string_view book, std::string_view reference) {
  const auto parsed = parse_passage(book, reference);
  if (!parsed) return parsed.error();
  const auto passage = resolve(*parsed, kjv_counts());
  if (!passage) return passage.error();
  const Key key{passage->book, passage->first_chapter, passage->first_verse, passage->last_chapter,
                passage->last_verse};
  {
    std::lock_guard lock(mu_);
    if (const auto it = answers_.find(key); it != answers_.end()) return it->second;
  }

  Json chinese = Json::array();
  for (const auto& page : page_verses(verse_lines(library_.read(chinese_, *passage)), kChineseBox))
    chinese.push_back(join_verses(page));
  Json english = Json::array();
  for (const auto& page : page_verses(verse_lines(library_.read(english_, *passage)), kEnglishBox))
    english.push_back(page);
  if (chinese.empty() && english.empty()) return Err::not_found;
  Json answer{{"chinesePages", std::move(chinese)}, {"englishPages", std::move(english)}};
  std::lock_guard lock(mu_);
  if (answers_.size() >= kKeptAnswers) answers_.clear();
  answers_.emplace(key, answer);
  return answer;
}

Json ScriptureService::sources() const {
  const auto source = [this](const std::string& configured) -> Json {
    if (configured.empty()) return nullptr;
    const std::string name = library_.find_module(configured);
    if (name.empty()) return nullptr;
    return {{"module", name}, {"description", library_.description(name)}};
  };
  return {{"chinese", source(chinese_)}, {"english", source(english_)}};
}

}  // namespace pelorin::server::scripture

#include "scripture/reference.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/json.h"
#include "scripture/text.h"

namespace pelorin::server::scripture {
namespace {

constexpr std::array<Book, 66> kBooks = {{
    {"Gen", "创世记 Genesis"},
    {"Exod", "出埃及记 Exodus"},
    {"Lev", "利未记 Leviticus"},
    {"Num", "民数记 Numbers"},
    {"Deut", "申命记 Deuteronomy"},
    {"Josh", "约书亚记 Joshua"},
    {"Judg", "士师记 Judges"},
    {"Ruth", "路得记 Ruth"},
    {"1Sam", "撒母耳记上 1 Samuel"},
    {"2Sam", "撒母耳记下 2 Samuel"},
    {"1Kgs", "列王纪上 1 Kings"},
    {"2Kgs", "列王纪下 2 Kings"},
    {"1Chr", "历代志上 1 Chronicles"},
    {"2Chr", "历代志下 2 Chronicles"},
    {"Ezra", "以斯拉记 Ezra"},
    {"Neh", "尼希米记 Nehemiah"},
    {"Esth", "以斯帖记 Esther"},
    {"Job", "约伯记 Job"},
    {"Ps", "诗篇 Psalms"},
    {"Prov", "箴言 Proverbs"},
    {"Eccl", "传道书 Ecclesiastes"},
    {"Song", "雅歌 Song of Songs"},
    {"Isa", "以赛亚书 Isaiah"},
    {"Jer", "耶利米书 Jeremiah"},
    {"Lam", "耶利米哀歌 Lamentations"},
    {"Ezek", "以西结书 Ezekiel"},
    {"Dan", "但以理书 Daniel"},
    {"Hos", "何西阿书 Hosea"},
    {"Joel", "约珥书 Joel"},
    {"Amos", "阿摩司书 Amos"},
    {"Obad", "俄巴底亚书 Obadiah"},
    {"Jonah", "约拿书 Jonah"},
    {"Mic", "弥迦书 Micah"},
    {"Nah", "那鸿书 Nahum"},
    {"Hab", "哈巴谷书 Habakkuk"},
    {"Zeph", "西番雅书 Zephaniah"},
    {"Hag", "哈该书 Haggai"},
    {"Zech", "撒迦利亚书 Zechariah"},
    {"Mal", "玛拉基书 Malachi"},
    {"Matt", "马太福音 Matthew"},
    {"Mark", "马可福音 Mark"},
    {"Luke", "路加福音 Luke"},
    {"John", "约翰福音 John"},
    {"Acts", "使徒行传 Acts"},
    {"Rom", "罗马书 Romans"},
    {"1Cor", "哥林多前书 1 Corinthians"},
    {"2Cor", "哥林多后书 2 Corinthians"},
    {"Gal", "加拉太书 Galatians"},
    {"Eph", "以弗所书 Ephesians"},
    {"Phil", "腓立比书 Philippians"},
    {"Col", "歌罗西书 Colossians"},
    {"1Thess", "帖撒罗尼迦前书 1 Thessalonians"},
    {"2Thess", "帖撒罗尼迦后书 2 Thessalonians"},
    {"1Tim", "提摩太前书 1 Timothy"},
    {"2Tim", "提摩太后书 2 Timothy"},
    {"Titus", "提多书 Titus"},
    {"Phlm", "腓利门书 Philemon"},
    {"Heb", "希伯来书 Hebrews"},
    {"Jas", "雅各书 James"},
    {"1Pet", "彼得前书 1 Peter"},
    {"2Pet", "彼得后书 2 Peter"},
    {"1John", "约翰一书 1 John"},
    {"2John", "约翰二书 2 John"},
    {"3John", "约翰三书 3 John"},
    {"Jude", "犹大书 Jude"},
    {"Rev", "启示录 Revelation"},
}};

// Lower-case ASCII with white-space runs as one blank, trimmed.
std::string fold(std::string_view s) {
  return to_lower_ascii(collapse_space(s));
}

// The reference with white space dropped, full-width digits and colon made
// ASCII and every dash or tilde form made '-'. Characters are kept otherwise,
// so anything unexpected still fails the grammar below.
std::string normalise_reference(std::string_view s) {
  std::string out;
  for_each_code_point(s, [&out](char32_t c, std::string_view bytes) {
    if (is_js_space(c)) return;
    if (c >= U'０' && c <= U'９') {
      out.push_back(static_cast<char>('0' + (c - U'０')));
    } else if (c == U'：' || c == U'.') {
      out.push_back(':');
    } else if (c == U'~' || c == U'～' || c == U'〜' || c == U'－' ||
               (c >= 0x2010 && c <= 0x2015)) {
      out.push_back('-');
    } else {
      out.append(bytes);
    }
  });
  return out;
}

// Reads 1 to 3 digits at `i` (no book has more than 150 chapters or 176
// verses); 0 when there are none or too many.
int number_at(const std::string& s, std::size_t& i) {
  const std::size_t start = i;
  int n = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) {
    n = n * 10 + (s[i] - '0');
    ++i;
  }
  const std::size_t digits = i - start;
  return digits == 0 || digits > 3 ? 0 : n;
}

}  // namespace

const std::vector<Book>& books() {
  static const std::vector<Book> kList(kBooks.begin(), kBooks.end());
  return kList;
}

std::optional<int> find_book(std::string_view text) {
  const std::string wanted = fold(text);
  if (wanted.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kBooks.size(); ++i) {
    const std::string_view name = kBooks[i].name;
    const auto blank = name.find(' ');
    if (wanted == fold(name) || wanted == name.substr(0, blank) ||
        wanted == fold(name.substr(blank + 1)))
      return static_cast<int>(i);
  }
  return std::nullopt;
}

Result<Passage> parse_passage(std::string_view book, std::string_view reference) {
  const auto index = find_book(book);
  if (!index) return Err::invalid_request;
  const std::string s = normalise_reference(reference);

  // chapter [":" verse] ["-" number [":" verse]]
  std::size_t i = 0;
  const auto skip = [&](char c) {
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
  };
  const int chapter = number_at(s, i);
  if (chapter == 0) return Err::invalid_request;
  int verse = 0;
  if (skip(':') && (verse = number_at(s, i)) == 0) return Err::invalid_request;
  const bool range = skip('-');
  int to = 0;
  int to_verse = 0;
  bool to_has_verse = false;
  if (range) {
    if ((to = number_at(s, i)) == 0) return Err::invalid_request;
    to_has_verse = skip(':');
    if (to_has_verse && (to_verse = number_at(s, i)) == 0) return Err::invalid_request;
  }
  if (i != s.size()) return Err::invalid_request;

  Passage p;
  p.book = *index;
  p.first_chapter = chapter;
  p.first_verse = verse;
  if (!range) {  // "3" or "3:16"
    p.last_chapter = chapter;
    p.last_verse = verse;
  } else if (verse != 0 && !to_has_verse) {  // "3:16-18"
    p.last_chapter = chapter;
    p.first_verse = std::min(verse, to);
    p.last_verse = std::max(verse, to);
  } else {  // "1-2", "1:31-2:3", "1-2:3"
    p.last_chapter = to;
    p.last_verse = to_verse;
    const bool backwards = to < chapter || (to == chapter && verse != 0 && to_verse < verse);
    if (backwards) return Err::invalid_request;
  }
  return p;
}

Result<Passage> resolve(Passage p, const Counts& counts) {
  const int chapters = counts.chapters(p.book);
  if (p.first_chapter > chapters) return Err::invalid_request;
  if (p.first_verse == 0) p.first_verse = 1;
  if (p.first_verse > counts.verses(p.book, p.first_chapter)) return Err::invalid_request;
  if (p.last_chapter > chapters) {
    p.last_chapter = chapters;
    p.last_verse = 0;
  }
  const int last_chapter_verses = counts.verses(p.book, p.last_chapter);
  if (p.last_verse == 0 || p.last_verse > last_chapter_verses) p.last_verse = last_chapter_verses;
  return p;
}

std::string_view refusal_reason(std::string_view book, std::string_view reference) {
  const auto parsed = parse_passage(book, reference);
  if (!find_book(book)) return "scriptureBook is not one of the 66 books";
  if (!parsed) return "scriptureReference is not chapter, chapter:verse or a range of them";
  return "no such chapter or verse in this book";
}

}  // namespace pelorin::server::scripture

#pragma once
// Scripture references as the bulletin stores them: a book from the fixed list
// of 66 ("箴言 Proverbs") and a reference such as "3:16", "3:16-18", "23",
// "1:31-2:3" or "1-2". Reading is lenient about spacing, full-width digits and
// dash forms (older records were typed by hand); anything else is refused.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace pelorin::server::scripture {

struct Book {
  std::string_view osis;  // OSIS book id, what the Bible modules are keyed by
  std::string_view name;  // stored form: Simplified Chinese name, a blank, English name
};

// The 66 books in canonical order.
const std::vector<Book>& books();

// The book a stored value names: the whole stored form, or its Chinese or its
// English half alone (case and spacing of the English ignored).
std::optional<int> find_book(std::string_view text);

// A passage of one book. Verse 0 stands for a whole chapter's start or end.
struct Passage {
  int book = 0;  // index into books()
  int first_chapter = 0;
  int first_verse = 0;
  int last_chapter = 0;
  int last_verse = 0;
  bool operator==(const Passage&) const = default;
};

// The reference's syntax only: `invalid_request` for a book outside the list
// or a reference that is not one of the forms above (or has a zero, or runs
// backwards across chapters). A verse range within one chapter written
// backwards ("16-14") is read forwards.
Result<Passage> parse_passage(std::string_view book, std::string_view reference);

// Chapter and verse counts of the versification the references use.
struct Counts {
  std::function<int(int book)> chapters;
  std::function<int(int book, int chapter)> verses;
};

// Checks the passage against real chapter and verse counts and makes every
// verse explicit: a chapter or start verse that does not exist is
// `invalid_request`; an end past the book or chapter is cut there.
Result<Passage> resolve(Passage p, const Counts& counts);

// Why parse_passage or resolve refused a book and reference, in words for
// the 400 answer.
std::string_view refusal_reason(std::string_view book, std::string_view reference);

}  // namespace pelorin::server::scripture

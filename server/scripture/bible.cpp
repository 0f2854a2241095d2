#include "scripture/bible.h"

#include <localemgr.h>
#include <markupfiltmgr.h>
#include <swfilter.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>
#include <versificationmgr.h>

#include <mutex>
#include <string_view>

#include "core/json.h"
#include "scripture/text.h"

namespace pelorin::server::scripture {
namespace {

// Notes are dropped when text is rendered without them, and with them any
// blank the module had only around the note ("God<note>…</note><w>created"
// would read "Godcreated"). Replacing each note with a blank before rendering
// keeps the words apart; tidy_verse removes the blanks that are too many.
class NoteSpacer : public sword::SWFilter {
 public:
  char processText(sword::SWBuf& text, const sword::SWKey*, const sword::SWModule*) override {
    std::string s(text.c_str(), text.length());
    std::size_t from = 0;
    bool changed = false;
    while ((from = s.find("<note", from)) != std::string::npos) {
      const auto close = s.find("</note>", from);
      const auto self_closed = s.find("/>", from);
      const auto tag_end = s.find('>', from);
      if (tag_end == std::string::npos) break;
      std::size_t end = 0;
      if (self_closed != std::string::npos && self_closed + 1 == tag_end)
        end = tag_end + 1;
      else if (close != std::string::npos)
        end = close + 7;
      else
        break;
      s.replace(from, end - from, " ");
      changed = true;
    }
    if (changed) text = s.c_str();
    return 0;
  }
};

const sword::VersificationMgr::System& kjv() {
  static const auto* system =
      sword::VersificationMgr::getSystemVersificationMgr()->getVersificationSystem("KJV");
  return *system;
}

const sword::VersificationMgr::Book* kjv_book(int book) {
  const std::string osis(books().at(static_cast<std::size_t>(book)).osis);
  // Book numbers count from 1, the list from 0.
  return kjv().getBook(kjv().getBookNumberByOSISName(osis.c_str()) - 1);
}

// Chinese text has no blanks between words; modules tagged word by word may
// still put some there.
bool is_wide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

bool closes(char32_t c) {
  return std::u32string_view(U",.;:!?)]’”、，。；：！？）」』").find(c) !=
         std::u32string_view::npos;
}

std::unique_ptr<sword::SWMgr> plain_text_manager() {
  // Books are addressed by their OSIS ids, which need no locale; loading the
  // ~100 locale files of the system library would add seconds to every start.
  static std::once_flag once;
  std::call_once(once, [] { sword::LocaleMgr::setSystemLocaleMgr(new sword::LocaleMgr("/")); });
  return std::make_unique<sword::SWMgr>(new sword::MarkupFilterMgr(sword::FMT_PLAIN));
}

}  // namespace

Library::Library(const std::filesystem::path& extra)
    : note_spacer_(std::make_unique<NoteSpacer>()), mgr_(plain_text_manager()) {
  std::error_code ec;
  if (!extra.empty() && std::filesystem::is_directory(extra / "mods.d", ec))
    mgr_->augmentModules(extra.string().c_str());
  // What a slide shows is the text alone.
  for (const char* option : {"Footnotes", "Cross-references", "Headings", "Strong's Numbers",
                             "Morphological Tags", "Lemmas", "Word Javascript"})
    mgr_->setGlobalOption(option, "Off");
  for (auto& [name, mod] : mgr_->getModules()) mod->addRawFilter(note_spacer_.get());
}

Library::~Library() = default;

sword::SWModule* Library::module(const std::string& name) const {
  if (name.empty()) return nullptr;
  const std::string wanted = to_lower_ascii(name);
  for (auto& [key, mod] : mgr_->getModules()) {
    const char* abbreviation = mod->getConfigEntry("Abbreviation");
    if (to_lower_ascii(key.c_str()) == wanted ||
        (abbreviation != nullptr && to_lower_ascii(abbreviation) == wanted))
      return mod;
  }
  return nullptr;
}

std::string Library::find_module(const std::string& name) const {
  std::lock_guard lock(mu_);
  const auto* mod = module(name);
  return mod == nullptr ? "" : mod->getName();
}

std::vector<std::string> Library::module_names() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> names;
  for (const auto& [key, mod] : mgr_->getModules()) names.emplace_back(key.c_str());
  return names;
}

std::string Library::description(const std::string& name) const {
  std::lock_guard lock(mu_);
  const auto* mod = module(name);
  if (mod == nullptr) return "";
  const char* text = mod->getDescription();
  return text == nullptr || *text == '\0' ? mod->getName() : text;
}

std::vector<Verse> Library::read(const std::string& name, const Passage& p) {
  std::lock_guard lock(mu_);
  std::vector<Verse> out;
  auto* mod = module(name);
  if (mod == nullptr) return out;
  std::unique_ptr<sword::SWKey> key(mod->createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  if (vk == nullptr) return out;  // not a Bible
  const std::string osis(books().at(static_cast<std::size_t>(p.book)).osis);
  vk->setIntros(false);
  vk->setText((osis + "." + std::to_string(p.first_chapter) + ".1").c_str());
  if (vk->popError() != 0) return out;
  // The module's own versification may end chapters elsewhere than KJV's.
  for (int chapter = p.first_chapter; chapter <= p.last_chapter; ++chapter) {
    vk->setChapter(chapter);
    if (vk->getChapter() != chapter) break;
    const int first = chapter == p.first_chapter ? p.first_verse : 1;
    const int last =
        std::min(chapter == p.last_chapter ? p.last_verse : vk->getVerseMax(), vk->getVerseMax());
    for (int verse = first; verse <= last; ++verse) {
      vk->setVerse(verse);
      if (!mod->hasEntry(vk)) continue;
      mod->setKey(*vk);
      std::string text = tidy_verse(mod->stripText());
      if (!text.empty()) out.push_back({chapter, verse, std::move(text)});
    }
  }
  return out;
}

const Counts& kjv_counts() {
  static const Counts counts{[](int book) {
                               const auto* b = kjv_book(book);
                               return b == nullptr ? 0 : b->getChapterMax();
                             },
                             [](int book, int chapter) {
                               const auto* b = kjv_book(book);
                               return b == nullptr || chapter < 1 || chapter > b->getChapterMax()
                                          ? 0
                                          : b->getVerseMax(chapter);
                             }};
  return counts;
}

std::string tidy_verse(std::string_view text) {
  // Collapse first so that "word ," and "word\n," both lose the blank.
  const std::string collapsed = collapse_space(text);
  std::string out;
  bool blank = false;
  char32_t previous = 0;
  for_each_code_point(collapsed, [&](char32_t c, std::string_view bytes) {
    if (c == U'¶') return;
    if (c == U' ') {
      blank = !out.empty();
      return;
    }
    if (blank && !closes(c) && !(is_wide(previous) && is_wide(c))) out.push_back(' ');
    blank = false;
    previous = c;
    out.append(bytes);
  });
  return out;
}

}  // namespace pelorin::server::scripture

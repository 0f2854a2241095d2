#pragma once
// Bible text from installed SWORD modules (libsword): the system's module
// library (Debian's sword-text-* packages in /usr/share/sword, ~/.sword,
// $SWORD_PATH) plus an optional folder of the operator's own modules. libsword
// is not thread-safe, so every read holds one lock.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scripture/reference.h"

namespace sword {
class SWMgr;
class SWModule;
class SWFilter;
}  // namespace sword

namespace pelorin::server::scripture {

struct Verse {
  int chapter = 0;
  int verse = 0;
  std::string text;  // plain text: no notes, headings or markup, one blank between words
};

class Library {
 public:
  // `extra` may be empty or missing; otherwise a folder laid out like a SWORD
  // library (mods.d/*.conf and the module data the confs point to).
  explicit Library(const std::filesystem::path& extra);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The installed module called `name`, or whose abbreviation is `name` (any
  // case): its name, or "" when there is none.
  std::string find_module(const std::string& name) const;
  std::vector<std::string> module_names() const;
  // The module's own description ("World English Bible"), or "" when it is not installed.
  std::string description(const std::string& name) const;

  // The passage's verses that the module has, in order; empty when the module
  // is missing or has none of them.
  std::vector<Verse> read(const std::string& module, const Passage& passage);

 private:
  sword::SWModule* module(const std::string& name) const;

  mutable std::mutex mu_;
  std::unique_ptr<sword::SWFilter> note_spacer_;
  std::unique_ptr<sword::SWMgr> mgr_;
};

// Chapter and verse counts of King James versification, which the scripture
// picker offers and references are written in.
const Counts& kjv_counts();

// Text of one verse as a module renders it without markup, tidied for a
// slide: pilcrows dropped, white space collapsed, no blank before closing
// punctuation or between two Chinese characters.
std::string tidy_verse(std::string_view text);

}  // namespace pelorin::server::scripture

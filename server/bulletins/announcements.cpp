#include "bulletins/announcements.h"

#include <set>

#include "bulletins/record.h"

namespace pelorin::server::bulletins {

namespace {

constexpr std::size_t kMaxAnnouncements = 500;

std::string member(const nlohmann::json& item, const char* name) {
  std::string out;
  if (const auto it = item.find(name); it != item.end()) as_text(*it, out);
  return out;
}

}  // namespace

bool is_theme_category(const std::string& category) {
  return category.rfind("theme:", 0) == 0;
}

std::vector<Announcement> replace_announcements(const std::vector<Announcement>& existing,
                                                const nlohmann::json& items,
                                                const std::function<std::string()>& new_id) {
  std::vector<Announcement> incoming;
  std::vector<bool> had_id;
  if (items.is_array()) {
    for (const auto& item : items) {
      if (!item.is_object()) continue;
      Announcement a{trim(member(item, "id")), trim(member(item, "category")),
                     member(item, "title"), member(item, "body")};
      if (a.category.empty()) a.category = "general";
      had_id.push_back(!a.id.empty());
      incoming.push_back(std::move(a));
      if (incoming.size() == kMaxAnnouncements) break;
    }
  }

  std::set<std::string> used;
  for (auto& a : incoming) {
    if (a.id.empty()) continue;
    if (!used.insert(a.id).second) a.id.clear();  // a repeat is a new item
  }

  // Hand out existing ids to id-less items in order, within the same kind.
  std::vector<bool> taken(existing.size(), false);
  for (std::size_t e = 0; e < existing.size(); ++e) taken[e] = used.count(existing[e].id) > 0;
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    auto& a = incoming[i];
    if (!a.id.empty()) continue;
    if (!had_id[i]) {
      const bool theme = is_theme_category(a.category);
      for (std::size_t e = 0; e < existing.size(); ++e) {
        const auto& old = existing[e];
        const bool same_kind =
            theme ? old.category == a.category : !is_theme_category(old.category);
        if (taken[e] || !same_kind) continue;
        taken[e] = true;
        a.id = old.id;
        break;
      }
    }
    if (a.id.empty()) a.id = new_id();
    used.insert(a.id);
  }

  // Items of special sections are edited elsewhere; a writer that lists only the ordinary
  // announcements must not delete them.
  for (std::size_t e = 0; e < existing.size(); ++e) {
    if (!taken[e] && is_theme_category(existing[e].category) && !used.count(existing[e].id))
      incoming.push_back(existing[e]);
  }
  return incoming;
}

nlohmann::json to_json(const std::vector<Announcement>& list) {
  auto out = nlohmann::json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& a = list[i];
    out.push_back({{"id", a.id},
                   {"sortOrder", i},
                   {"category", a.category},
                   {"title", a.title},
                   {"body", a.body}});
  }
  return out;
}

}  // namespace pelorin::server::bulletins

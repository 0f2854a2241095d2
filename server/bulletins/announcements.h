#pragma once
// Replacing a bulletin's announcements while keeping item ids stable: other
// members of the record refer to items as `announcement:<id>`, so an id must
// survive a save that sends the list without ids.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pelorin::server::bulletins {

struct Announcement {
  std::string id;
  std::string category;
  std::string title;
  std::string body;
  bool operator==(const Announcement&) const = default;
};

// Categories beginning with this prefix belong to a special section and are
// not listed among the ordinary announcements.
bool is_theme_category(const std::string& category);

// The list after a PUT of `items` (the body's array) over `existing`:
// - an item carrying an id keeps it (a repeated id gets a new one);
// - an id-less item takes the id of the next unused existing item of the same
//   kind (ordinary, or theme items of the same category), else a new id;
// - existing theme items the body leaves out are kept after the others in
//   their old order: the explicit save lists only ordinary announcements,
//   with or without their ids.
// Categories default to "general"; the position is the index in the result.
std::vector<Announcement> replace_announcements(const std::vector<Announcement>& existing,
                                                const nlohmann::json& items,
                                                const std::function<std::string()>& new_id);

nlohmann::json to_json(const std::vector<Announcement>& list);

}  // namespace pelorin::server::bulletins

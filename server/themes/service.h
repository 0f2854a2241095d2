#pragma once
// The shared holiday and activity templates: options users added (each with
// the presentation it was created from) and, per option key, the edited
// template in use. A template chosen here reaches every bulletin that picks
// the option, this year and the next.
#include <functional>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json.h"
#include "core/time.h"
#include "store/store.h"

namespace pelorin::server::themes {

// Whether a stored file with this id exists.
using BlobExists = std::function<bool(const std::string& blob_id)>;
// Empties the choice of a deleted option in every bulletin.
using ClearChoice = std::function<void(const std::string& key)>;

constexpr std::size_t kMaxTitleChars = 40;

// Built-in option keys that can carry a template (Baptism uses its own slide).
bool is_builtin_key(const std::string& key);
// `custom_` followed by 6 to 40 of a-z and 0-9.
bool is_custom_key(const std::string& key);

class ThemesService {
 public:
  ThemesService(store::Store& store, BlobExists blob_exists, ClearChoice clear_choice, Clock clock);

  // {templates: {key: blobId}, options: [{key, kind, title, blobId}]}
  Json catalogue();
  // `blob_id` nullopt: back to the original (built-in template, or the
  // option's own upload).
  Status set_template(const std::string& key, const Json& blob_id, const std::string& by);
  // The new option; its own upload is also its map entry.
  Result<Json> add_option(const Json& kind, const Json& title, const Json& blob_id,
                          const std::string& by);
  Status rename_option(const std::string& key, const Json& title);
  // Removes the option and its map entry, then resets the bulletins that chose it.
  Status remove_option(const std::string& key);

  // The template in use for an option key, on the caller's session.
  static std::optional<std::string> template_for(soci::session& sql, const std::string& key);

 private:
  store::Store& store_;
  BlobExists blob_exists_;
  ClearChoice clear_choice_;
  Clock clock_;
};

}  // namespace pelorin::server::themes

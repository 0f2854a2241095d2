#pragma once
// The attachment rules of a bulletin section, on the record's stored members:
// which files a section takes, the list in `sectionAttachments` (one entry per
// stored file) and the presentation appended after the section's own slide
// (`sectionPptxOverrides`).
#include <string>
#include <string_view>

#include "core/json.h"

namespace pelorin::server::invitations {

inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kVerse = "verse_of_week";

// Lower-case extension after the last dot ("" when none).
std::string extension(std::string_view file_name);
// .pptx or .ppt, any case.
bool is_presentation(std::string_view file_name);
// Slides, documents, text and common pictures.
bool is_accepted_attachment(std::string_view file_name);

// An entry of `sectionAttachments`.
struct Attachment {
  std::string blob_id;
  std::string file_name;
  std::string mime_type;
  std::string uploaded_at;
  // The presentation made from this file (a converted .ppt), when not the file itself.
  std::string converted_blob_id;
};

// Appends `a` to the section's list. A file already listed (same blob, as a
// repeated upload of identical content gives) is listed once, at the end.
void add_attachment(Json& fields, std::string_view section, const Attachment& a);

// Removes the entry of `blob_id`; false when the section does not list it. When
// that file is the section's appended presentation (itself or converted), the
// override goes too, so the deck does not keep slides of a deleted file.
bool remove_attachment(Json& fields, std::string_view section, const std::string& blob_id);

// The section's attachments as stored (an array, empty when none).
Json attachments_of(const Json& fields, std::string_view section);
// The blob of the section's appended presentation, "" when none.
std::string override_of(const Json& fields, std::string_view section);
void set_override(Json& fields, std::string_view section, const std::string& blob_id);

}  // namespace pelorin::server::invitations

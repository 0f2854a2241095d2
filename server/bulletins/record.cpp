#include "bulletins/record.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "bulletins/updated_at.h"
#include "core/time.h"

namespace pelorin::server::bulletins {

namespace {

enum class Kind {
  text,            // plain string
  textOrObject,    // string; a flat object of strings is kept as its JSON text
  flag,            // boolean
  textOrNull,      // string or null
  meetingVariant,  // 28, 29, 30 or null
  serviceDate,     // YYYY-MM-DD, ignored when malformed
  idList,          // array of section ids
  customSlides,
  meetingTemplates,
  overrides,    // object key -> blob id
  attachments,  // object section id -> attachments
  textOverrides,
};

struct Field {
  std::string_view name;
  Kind kind;
  Writer minimum;  // Writer::service marks members only the service sets
};

constexpr auto C = Writer::client;
constexpr auto S = Writer::service;

constexpr std::array kFields{
    Field{"serviceDate", Kind::serviceDate, C},
    Field{"serviceTime", Kind::text, C},
    Field{"showPreServiceChairName", Kind::flag, C},
    Field{"preServiceChairNames", Kind::text, C},
    Field{"scriptureBook", Kind::text, C},
    Field{"scriptureReference", Kind::text, C},
    Field{"birthdayMonth", Kind::text, C},
    Field{"birthdayNames", Kind::textOrObject, C},
    Field{"verseOfWeek", Kind::text, C},
    Field{"versePastorEmail", Kind::text, C},
    Field{"messagePastorEmail", Kind::text, C},
    Field{"versePastorInviteSentForDate", Kind::text, S},
    Field{"messagePastorInviteSentForDate", Kind::text, S},
    Field{"lastWeekOfferingDate", Kind::text, C},
    Field{"offeringTitheAmount", Kind::text, C},
    Field{"offeringOtherAmount", Kind::text, C},
    Field{"baptismText", Kind::text, C},
    Field{"staffMeetingYear", Kind::text, C},
    Field{"staffMeetingMonth", Kind::text, C},
    Field{"staffMeetingDate", Kind::text, C},
    Field{"staffMeetingStartTime", Kind::text, C},
    Field{"staffMeetingEndTime", Kind::text, C},
    Field{"testimonyShareDate", Kind::text, C},
    Field{"serviceRosterText", Kind::text, C},
    Field{"serviceRosterTodayDate", Kind::text, C},
    Field{"serviceRosterNextDate", Kind::text, C},
    Field{"serviceRosterChair", Kind::text, C},
    Field{"serviceRosterWorship", Kind::text, C},
    Field{"serviceRosterUsher", Kind::text, C},
    Field{"serviceRosterCleanNames", Kind::text, C},
    Field{"rotationStartMonth", Kind::text, C},
    Field{"rotationEndMonth", Kind::text, C},
    // Roster fields corrected by hand, which the rotation schedule no longer fills.
    Field{"rosterCorrections", Kind::idList, C},
    Field{"weeklyMeetingVariant", Kind::meetingVariant, C},
    Field{"weeklyMeetingTemplates", Kind::meetingTemplates, C},
    Field{"weeklyMeetingTemplateId", Kind::textOrNull, C},
    Field{"hiddenSections", Kind::idList, C},
    Field{"skipTestimonyWeek", Kind::flag, C},
    Field{"skipDepartmentReports", Kind::flag, C},
    Field{"familySectionOrder", Kind::idList, C},
    Field{"customSlides", Kind::customSlides, C},
    Field{"sectionPptxOverrides", Kind::overrides, C},
    Field{"sectionAttachments", Kind::attachments, C},
    Field{"slideTextOverrides", Kind::textOverrides, C},
    Field{"holidayCelebration", Kind::text, C},
    Field{"activitySelection", Kind::text, C},
    Field{"doxologyYoutubeVideoId", Kind::text, C},
    Field{"servicePlaylistId", Kind::text, S},
    Field{"worshipPresentationMode", Kind::text, C},
    Field{"worshipLyricsPptxBlobId", Kind::textOrNull, C},
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trim_end(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string{s};
}

// A member of an element object as text ("" when absent or without a text form).
std::string member_text(const Json& object, const char* name) {
  std::string out;
  if (const auto it = object.find(name); it != object.end()) as_text(*it, out);
  return out;
}

bool as_integer(const Json& value, long long& out) {
  if (value.is_number_integer()) {
    out = value.get<long long>();
    return true;
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d != static_cast<double>(static_cast<long long>(d))) return false;
    out = static_cast<long long>(d);
    return true;
  }
  if (value.is_string()) {
    const std::string s = trim(value.get<std::string>());
    if (s.empty() || s.size() > 18) return false;
    std::size_t pos = 0;
    try {
      out = std::stoll(s, &pos, 10);
    } catch (...) {
      return false;
    }
    return pos == s.size();
  }
  return false;
}

Json coerce_flag(const Json& v, bool& ok) {
  ok = true;
  if (v.is_boolean()) return v;
  if (v.is_null()) return false;
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) {
    const auto s = trim(v.get<std::string>());
    if (s == "true") return true;
    if (s == "false" || s.empty()) return false;
  }
  ok = false;
  return nullptr;
}

Json coerce_meeting_variant(const Json& v) {
  if (v.is_null()) return nullptr;
  long long n = 0;
  if (as_integer(v, n) && n >= 28 && n <= 30) return n;
  return 28;  // the interface reads every other value as the first variant
}

Json coerce_id_list(const Json& v) {
  Json out = Json::array();
  if (!v.is_array()) return out;
  std::set<std::string> seen;
  for (const auto& item : v) {
    if (!item.is_string()) continue;
    auto id = trim(item.get<std::string>());
    if (id.empty() || !seen.insert(id).second) continue;
    out.push_back(std::move(id));
    if (out.size() == kMaxListEntries) break;
  }
  return out;
}

Json coerce_custom_slides(const Json& v) {
  Json out = Json::array();
  if (!v.is_array()) return out;
  std::set<std::string> seen;
  for (const auto& item : v) {
    if (!item.is_object()) continue;
    auto id = trim(member_text(item, "id"));
    auto anchor = trim(member_text(item, "afterSectionId"));
    if (id.empty() || cut_utf16(id, kMaxCustomSlideIdLength) != id || anchor.empty() ||
        cut_utf16(anchor, kMaxAnchorLength) != anchor || !seen.insert(id).second)
      continue;
    Json slide{{"id", id},
               {"afterSectionId", anchor},
               {"title", trim(cut_utf16(trim(member_text(item, "title")), kMaxCustomTitleLength))}};
    std::string body;  // line breaks normalised to LF
    const auto raw = member_text(item, "body");
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\r') {
        body += raw[i];
        continue;
      }
      body += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    body = trim_end(cut_utf16(trim_end(body), kMaxCustomBodyLength));
    if (!body.empty()) slide["body"] = std::move(body);
    out.push_back(std::move(slide));
    if (out.size() == kMaxCustomSlides) break;
  }
  return out;
}

Json coerce_meeting_templates(const Json& v) {
  Json out = Json::array();
  if (!v.is_array()) return out;
  for (const auto& item : v) {
    if (!item.is_object()) continue;
    out.push_back({{"id", member_text(item, "id")},
                   {"label", member_text(item, "label")},
                   {"blobId", member_text(item, "blobId")}});
    if (out.size() == kMaxListEntries) break;
  }
  return out;
}

Json coerce_overrides(const Json& v) {
  Json out = Json::object();
  if (!v.is_object()) return out;
  for (const auto& [key, value] : v.items()) {
    if (value.is_string() && !key.empty()) out[key] = value;
    if (out.size() == kMaxListEntries) break;
  }
  return out;
}

// A list in which a key appears once, at the place of its last occurrence: a
// repeated key replaces the earlier element and moves to the end. Replaced
// elements are left as gaps, and only the elements kept are built into
// entries, so a long list of repeats costs O(n log k) rather than a search,
// a shift and a built entry for every element.
template <typename Key>
class LastWins {
 public:
  // False once kMaxListEntries different keys are held: the caller stops reading.
  bool add(Key key, const Json& element) {
    const auto [at, fresh] = index_.try_emplace(std::move(key), slots_.size());
    if (fresh)
      ++live_;
    else
      slots_[std::exchange(at->second, slots_.size())] = nullptr;
    slots_.push_back(&element);
    return live_ < kMaxListEntries;
  }
  // The elements kept, in order, each made into its stored entry by `entry`.
  template <typename Build>
  Json take(Build entry) const {
    Json out = Json::array();
    for (const Json* element : slots_) {
      if (element != nullptr) out.push_back(entry(*element));
    }
    return out;
  }

 private:
  std::map<Key, std::size_t> index_;  // key -> its slot
  std::vector<const Json*> slots_;    // elements in order, null where replaced
  std::size_t live_ = 0;
};

// Attachments are unique by blob id within a section.
Json coerce_attachments(const Json& v) {
  Json out = Json::object();
  if (!v.is_object()) return out;
  for (const auto& [section, list] : v.items()) {
    if (section.empty() || !list.is_array()) continue;
    LastWins<std::string> kept;
    for (const auto& item : list) {
      if (!item.is_object()) continue;
      auto blob_id = member_text(item, "blobId");
      if (!blob_id.empty() && !kept.add(std::move(blob_id), item)) break;
    }
    out[section] = kept.take([](const Json& item) {
      return Json{{"blobId", member_text(item, "blobId")},
                  {"fileName", member_text(item, "fileName")},
                  {"mimeType", member_text(item, "mimeType")},
                  {"uploadedAt", member_text(item, "uploadedAt")}};
    });
    if (out.size() == kMaxListEntries) break;
  }
  return out;
}

// The pair (slide, textIndex) is unique.
Json coerce_text_overrides(const Json& v) {
  if (!v.is_array()) return Json::array();
  LastWins<std::pair<long long, long long>> kept;
  const auto position = [](const Json& item, long long& slide, long long& index) {
    const auto s = item.find("slide");
    const auto t = item.find("textIndex");
    const auto x = item.find("text");
    return s != item.end() && t != item.end() && x != item.end() && x->is_string() &&
           as_integer(*s, slide) && as_integer(*t, index);
  };
  for (const auto& item : v) {
    long long slide = 0, index = 0;
    if (item.is_object() && position(item, slide, index) && !kept.add({slide, index}, item)) break;
  }
  return kept.take([&](const Json& item) {
    long long slide = 0, index = 0;
    position(item, slide, index);
    return Json{{"slide", slide}, {"textIndex", index}, {"text", item["text"]}};
  });
}

// Returns false when the value is dropped (the stored value stays).
bool coerce(Kind kind, const Json& v, Json& out) {
  std::string text;
  switch (kind) {
    case Kind::text:
      if (!as_text(v, text)) return false;
      out = std::move(text);
      return true;
    case Kind::textOrObject:
      // Only the flat shape {"1": "names", …} is kept as its text.
      if (v.is_object()) {
        for (const auto& member : v) {
          if (!member.is_string()) return false;
        }
        out = v.dump();
        return true;
      }
      if (!as_text(v, text)) return false;
      out = std::move(text);
      return true;
    case Kind::textOrNull:
      if (v.is_null()) {
        out = nullptr;
        return true;
      }
      if (!as_text(v, text)) return false;
      out = std::move(text);
      return true;
    case Kind::flag: {
      bool ok = false;
      out = coerce_flag(v, ok);
      return ok;
    }
    case Kind::meetingVariant:
      out = coerce_meeting_variant(v);
      return true;
    case Kind::serviceDate:
      if (!v.is_string() || !is_service_date(v.get<std::string>())) return false;
      out = v;
      return true;
    case Kind::idList:
      out = coerce_id_list(v);
      return true;
    case Kind::customSlides:
      out = coerce_custom_slides(v);
      return true;
    case Kind::meetingTemplates:
      out = coerce_meeting_templates(v);
      return true;
    case Kind::overrides:
      out = coerce_overrides(v);
      return true;
    case Kind::attachments:
      out = coerce_attachments(v);
      return true;
    case Kind::textOverrides:
      out = coerce_text_overrides(v);
      return true;
  }
  return false;
}

}  // namespace

std::string cut_utf16(std::string_view text, std::size_t limit) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t width = bytes == 4 ? 2 : 1;  // astral characters are surrogate pairs
    if (units + width > limit) break;
    units += width;
    i = std::min(text.size(), i + bytes);
  }
  return std::string{text.substr(0, i)};
}

bool as_text(const Json& value, std::string& out) {
  if (value.is_string()) {
    out = value.get<std::string>();
    // U+0000 means nothing in these texts, and PostgreSQL cannot store it.
    std::erase(out, '\0');
    return true;
  }
  if (value.is_null()) {
    out.clear();
    return true;
  }
  if (value.is_number()) {
    out = value.dump();
    return true;
  }
  return false;
}

bool is_service_date(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  // Round-tripping through the calendar rejects days such as 2026-02-30.
  const auto midnight = parse_stamp(std::string{s} + "T00:00:00.000Z");
  return midnight && iso_ms(*midnight).substr(0, 10) == s;
}

Json coerce_fields(const Json& body, Writer writer) {
  Json out = Json::object();
  if (!body.is_object()) return out;
  for (const auto& field : kFields) {
    if (field.minimum == Writer::service && writer != Writer::service) continue;
    const auto it = body.find(field.name);
    if (it == body.end()) continue;
    Json value;
    if (coerce(field.kind, *it, value)) out[std::string{field.name}] = std::move(value);
  }
  return out;
}

}  // namespace pelorin::server::bulletins

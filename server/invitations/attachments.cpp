#include "invitations/attachments.h"

#include <algorithm>
#include <array>

namespace pelorin::server::invitations {

std::string extension(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return "";
  return to_lower_ascii(file_name.substr(dot + 1));
}

bool is_presentation(std::string_view file_name) {
  const auto ext = extension(file_name);
  return ext == "pptx" || ext == "ppt";
}

bool is_accepted_attachment(std::string_view file_name) {
  static constexpr std::array<std::string_view, 12> kAccepted = {
      "pptx", "ppt", "doc", "docx", "pdf", "txt", "jpg", "jpeg", "png", "gif", "webp", "bmp"};
  const auto ext = extension(file_name);
  return std::find(kAccepted.begin(), kAccepted.end(), ext) != kAccepted.end();
}

Json attachments_of(const Json& fields, std::string_view section) {
  const auto all = fields.find("sectionAttachments");
  if (all == fields.end() || !all->is_object()) return Json::array();
  const auto list = all->find(std::string(section));
  if (list == all->end() || !list->is_array()) return Json::array();
  return *list;
}

std::string override_of(const Json& fields, std::string_view section) {
  const auto all = fields.find("sectionPptxOverrides");
  if (all == fields.end() || !all->is_object()) return "";
  const auto it = all->find(std::string(section));
  return it != all->end() && it->is_string() ? it->get<std::string>() : "";
}

void set_override(Json& fields, std::string_view section, const std::string& blob_id) {
  Json& all = fields["sectionPptxOverrides"];
  if (!all.is_object()) all = Json::object();
  all[std::string(section)] = blob_id;
}

namespace {

void store_list(Json& fields, std::string_view section, Json list) {
  Json& all = fields["sectionAttachments"];
  if (!all.is_object()) all = Json::object();
  all[std::string(section)] = std::move(list);
}

bool has_blob(const Json& entry, const std::string& blob_id) {
  return entry.is_object() && entry.value("blobId", std::string()) == blob_id;
}

}  // namespace

void add_attachment(Json& fields, std::string_view section, const Attachment& a) {
  Json list = attachments_of(fields, section);
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Json& e) { return has_blob(e, a.blob_id); }),
             list.end());
  Json entry = {{"blobId", a.blob_id},
                {"fileName", a.file_name},
                {"mimeType", a.mime_type},
                {"uploadedAt", a.uploaded_at}};
  if (!a.converted_blob_id.empty()) entry["pptxBlobId"] = a.converted_blob_id;
  list.push_back(std::move(entry));
  store_list(fields, section, std::move(list));
}

bool remove_attachment(Json& fields, std::string_view section, const std::string& blob_id) {
  Json list = attachments_of(fields, section);
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const Json& e) { return has_blob(e, blob_id); });
  if (it == list.end()) return false;
  const std::string converted = it->value("pptxBlobId", std::string());
  list.erase(it);
  store_list(fields, section, std::move(list));
  const std::string current = override_of(fields, section);
  if (!current.empty() && (current == blob_id || current == converted))
    fields["sectionPptxOverrides"].erase(std::string(section));
  return true;
}

}  // namespace pelorin::server::invitations

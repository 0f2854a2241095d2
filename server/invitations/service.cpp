#include "invitations/service.h"

#include <iostream>

#include "core/crypto.h"
#include "invitations/attachments.h"

namespace pelorin::server::invitations {
namespace {

bool plausible_email(const std::string& email) {
  const auto at = email.find('@');
  if (email.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= email.size() ||
      email.find('@', at + 1) != std::string::npos)
    return false;
  for (unsigned char c : email)
    if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',') return false;
  return true;
}

Json attachment_view(const Json& list) {
  Json out = Json::array();
  for (const auto& e : list) {
    if (!e.is_object()) continue;
    out.push_back({{"blobId", e.value("blobId", std::string())},
                   {"fileName", e.value("fileName", std::string())},
                   {"mimeType", e.value("mimeType", std::string())},
                   {"uploadedAt", e.value("uploadedAt", std::string())}});
  }
  return out;
}

bool lists_blob(const Json& list, const std::string& blob_id) {
  for (const auto& e : list)
    if (e.is_object() && (e.value("blobId", std::string()) == blob_id ||
                          e.value("pptxBlobId", std::string()) == blob_id))
      return true;
  return false;
}

Json staff_answer(const Json& record) {
  return {{"bulletin", record},
          {"sectionAttachments", record.value("sectionAttachments", Json::object())},
          {"sectionPptxOverrides", record.value("sectionPptxOverrides", Json::object())}};
}

constexpr const char* kPptxType =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation";

}  // namespace

std::string email_member(std::string_view section_id) {
  if (section_id == kVerse) return "versePastorEmail";
  if (section_id == kMessage) return "messagePastorEmail";
  return "";
}

std::string sent_for_member(std::string_view section_id) {
  if (section_id == kVerse) return "versePastorInviteSentForDate";
  if (section_id == kMessage) return "messagePastorInviteSentForDate";
  return "";
}

InvitationsService::InvitationsService(store::Store& store, bulletins::BulletinService& bulletins,
                                       uploads::BlobsService& blobs, Mailer& mailer, TokenKey key,
                                       PptConverter converter, ChurchClock church,
                                       InvitationsConfig config, Clock clock)
    : store_(store),
      bulletins_(bulletins),
      blobs_(blobs),
      mailer_(mailer),
      key_(std::move(key)),
      converter_(std::move(converter)),
      church_(church),
      config_(std::move(config)),
      clock_(clock),
      mail_limit_(clock, 3600 * 1000) {}

std::string InvitationsService::link(const std::string& section_id,
                                     const std::string& token) const {
  const char* route = section_id == kVerse     ? "/invite/verse"
                      : section_id == kMessage ? "/invite/message"
                                               : "/invite/bulletin-section";
  return config_.link_origin + route + "?token=" + token;
}

std::string InvitationsService::token_for(const std::string& bulletin_id,
                                          const std::string& section_id,
                                          const std::string& service_date, const std::string& email,
                                          const std::string& sender) {
  return store_.write([&](soci::session& sql) {
    store_.lock(sql, "invitation:" + bulletin_id + ":" + section_id);
    const auto expiry = invitation_expiry_ms(service_date);
    if (auto row = InvitationsRepo::latest(sql, bulletin_id, section_id);
        row && expiry && clock_() < *expiry) {
      if (row->email != email) InvitationsRepo::set_email(sql, row->id, email);
      return key_.token_for(row->id);
    }
    InvitationRow row;
    row.id = uuid_v4();
    const std::string token = key_.token_for(row.id);
    row.token_hash = sha256_hex(token);
    row.bulletin_id = bulletin_id;
    row.section_id = section_id;
    row.email = email;
    row.created_by = sender;
    row.created_at = iso_ms(clock_());
    InvitationsRepo::insert(sql, row);
    return token;
  });
}

Status InvitationsService::mail(const std::string& section_id, const std::string& service_date,
                                const std::string& email, const std::string& url) {
  const bool verse = section_id == kVerse;
  Mail m;
  m.to = email;
  m.subject =
      verse ? "Verse of the week for " + service_date + " / " + service_date + " 本週金句"
            : "Sunday message files for " + service_date + " / " + service_date + " 主日信息檔案";
  m.text = (verse ? "Please write the verse of the week for the " + service_date +
                        " bulletin on this page:\n\n"
                  : "Please upload the sermon slides and handouts for the " + service_date +
                        " bulletin on this page:\n\n") +
           url +
           "\n\nNo account is needed. The link works until a week after the service;"
           " open it again to make changes.\n\n" +
           (verse ? "請在以下頁面填寫 " + service_date + " 週報的本週金句：\n\n"
                  : "請在以下頁面上傳 " + service_date + " 週報的講道投影片與講義：\n\n") +
           url + "\n\n無需帳號。連結在聚會後一週內有效，可隨時再次開啟修改。\n";
  return mailer_.send(m);
}

Result<Json> InvitationsService::send(const std::string& bulletin_id, const std::string& section_id,
                                      const std::string& email_in, const std::string& sender) {
  const std::string email = trim(email_in);
  if (email_member(section_id).empty()) return Err::invalid_request;
  if (!plausible_email(email)) return Err::invalid_email;
  auto record = bulletins_.get(bulletin_id);
  if (!record) return record.error();
  if (!mailer_.configured()) return Err::email_not_configured;
  if (!mail_limit_.allow("invite:" + sender, config_.mails_per_hour))
    return Err::rate_limit_exceeded;
  const std::string date = record->value("serviceDate", std::string());
  const std::string url = link(section_id, token_for(bulletin_id, section_id, date, email, sender));
  if (auto st = mail(section_id, date, email, url); !st) return st.error();
  auto changed = bulletins_.edit(bulletin_id, [&](soci::session&, bulletins::BulletinRow& row) {
    row.fields[email_member(section_id)] = email;
    row.fields[sent_for_member(section_id)] = row.service_date;
    return ok();
  });
  if (!changed) return changed.error();
  return Json{{"email", email}, {"inviteUrl", url}, {"bulletin", *changed}};
}

Result<InvitationsService::Access> InvitationsService::resolve(const std::string& token) {
  if (token.empty() || token.size() > 200) return Err::invalid_invite_token;
  const auto row = store_.read(
      [&](soci::session& sql) { return InvitationsRepo::by_token_hash(sql, sha256_hex(token)); });
  if (!row) return Err::invalid_invite_token;
  auto record = bulletins_.get(row->bulletin_id);
  if (!record) return Err::invalid_invite_token;  // the bulletin was deleted
  const auto expiry = invitation_expiry_ms(record->value("serviceDate", std::string()));
  if (!expiry || clock_() >= *expiry) return Err::invalid_invite_token;
  return Access{*row, std::move(*record)};
}

Result<Json> InvitationsService::view(const std::string& token) {
  auto access = resolve(token);
  if (!access) return access.error();
  const std::string& section = access->invitation.section_id;
  const Json& record = access->record;
  Json v = {{"sectionId", section}, {"serviceDate", record.value("serviceDate", std::string())}};
  if (section == kVerse) {
    v["verseOfWeek"] = record.value("verseOfWeek", std::string());
    v["attachments"] = Json::array();
    v["hasPptxOverride"] = false;
    return v;
  }
  v["attachments"] = attachment_view(attachments_of(record, section));
  const std::string pptx = override_of(record, section);
  v["hasPptxOverride"] = !pptx.empty();
  if (!pptx.empty()) {
    v["pptxBlobId"] = pptx;
    if (const auto blob = blobs_.find(pptx)) {
      v["pptxFileName"] = blob->file_name;
      v["pptxUploadedAt"] = blob->created_at;
    }
  }
  return v;
}

Status InvitationsService::submit_verse(const std::string& token, const Json& verse) {
  auto access = resolve(token);
  if (!access) return access.error();
  if (access->invitation.section_id != kVerse) return Err::section_invite_not_supported;
  if (!verse.is_string()) return Err::verse_required;
  const std::string text = trim(clean_text(verse.get<std::string>()));
  if (text.empty()) return Err::verse_required;
  auto changed = bulletins_.edit(access->invitation.bulletin_id,
                                 [&](soci::session&, bulletins::BulletinRow& row) {
                                   row.fields["verseOfWeek"] = text;
                                   return ok();
                                 });
  if (!changed) return changed.error();
  return ok();
}

Result<Json> InvitationsService::attach(const std::string& bulletin_id,
                                        const std::string& section_id, const FileUpload& file,
                                        const std::string& owner, Err wrong_type) {
  // The message section keeps handouts too; other sections take slides only.
  const bool accepted = section_id == kMessage ? is_accepted_attachment(file.file_name)
                                               : is_presentation(file.file_name);
  if (!accepted) return wrong_type;
  if (file.file_name.empty()) return Err::missing_file;
  uploads::BlobMeta meta;
  meta.notes = "bulletin section attachment " + bulletin_id + " " + section_id;
  meta.reuse_existing = true;
  auto blob = blobs_.store_bytes(file.bytes, file.file_name, file.mime_type, meta, owner);
  if (!blob) return blob.error();
  // The name as uploaded this time: identical bytes sent earlier under another name come back
  // as that earlier stored file.
  Attachment entry{blob->id, file.file_name, blob->mime_type, iso_ms(clock_()), ""};
  std::string slides;  // the blob the deck appends
  if (is_presentation(file.file_name)) {
    if (extension(file.file_name) == "pptx") {
      slides = blob->id;
    } else if (auto pptx = converter_.to_pptx(file.bytes)) {
      std::string name = file.file_name.substr(0, file.file_name.rfind('.')) + ".pptx";
      auto converted = blobs_.store_bytes(*pptx, name, kPptxType, meta, owner);
      if (!converted) return converted.error();
      slides = entry.converted_blob_id = converted->id;
    } else {
      std::cerr << "invitations: no office suite converted " << blob->id
                << "; kept as an attachment only\n";
    }
  }
  return bulletins_.edit(bulletin_id, [&](soci::session&, bulletins::BulletinRow& row) {
    invitations::add_attachment(row.fields, section_id, entry);
    if (!slides.empty()) set_override(row.fields, section_id, slides);
    return ok();
  });
}

Result<Json> InvitationsService::detach(const std::string& bulletin_id,
                                        const std::string& section_id, const std::string& blob_id) {
  return bulletins_.edit(bulletin_id, [&](soci::session&, bulletins::BulletinRow& row) -> Status {
    if (!remove_attachment(row.fields, section_id, blob_id)) return Err::not_found;
    return ok();
  });
}

Status InvitationsService::upload(const std::string& token, const FileUpload& file) {
  auto access = resolve(token);
  if (!access) return access.error();
  const auto& inv = access->invitation;
  if (inv.section_id == kVerse) return Err::section_invite_not_supported;
  const Err wrong = inv.section_id == kMessage ? Err::invalid_attachment_type : Err::invalid_pptx;
  auto r = attach(inv.bulletin_id, inv.section_id, file, "invitation:" + inv.id, wrong);
  if (!r) return r.error();
  return ok();
}

Status InvitationsService::remove(const std::string& token, const std::string& blob_id) {
  auto access = resolve(token);
  if (!access) return access.error();
  const auto& inv = access->invitation;
  if (inv.section_id == kVerse) return Err::section_invite_not_supported;
  auto r = detach(inv.bulletin_id, inv.section_id, blob_id);
  if (!r) return r.error();
  return ok();
}

Result<uploads::BlobInfo> InvitationsService::file(const std::string& token,
                                                   const std::string* blob_id) {
  auto access = resolve(token);
  if (!access) return access.error();
  const std::string& section = access->invitation.section_id;
  std::string id;
  if (blob_id == nullptr) {
    id = override_of(access->record, section);
  } else if (lists_blob(attachments_of(access->record, section), *blob_id)) {
    id = *blob_id;
  }
  // A blob of another section or bulletin is answered as if it did not exist.
  if (id.empty()) return Err::not_found;
  auto blob = blobs_.find(id);
  if (!blob) return Err::not_found;
  return *blob;
}

Result<Json> InvitationsService::add_attachment(const std::string& bulletin_id,
                                                const std::string& section_id,
                                                const FileUpload& file, const std::string& owner) {
  auto r = attach(bulletin_id, section_id, file, owner, Err::invalid_attachment_type);
  if (!r) return r.error();
  return staff_answer(*r);
}

Result<Json> InvitationsService::delete_attachment(const std::string& bulletin_id,
                                                   const std::string& section_id,
                                                   const std::string& blob_id) {
  auto r = detach(bulletin_id, section_id, blob_id);
  if (!r) return r.error();
  return staff_answer(*r);
}

int InvitationsService::send_due(const std::string& service_date) {
  const auto list = bulletins_.list(std::nullopt);
  if (!list) return 0;
  std::string bulletin_id;
  for (const auto& item : *list)
    if (item.value("serviceDate", std::string()) == service_date)
      bulletin_id = item.value("id", std::string());
  if (bulletin_id.empty()) return 0;
  int sent = 0;
  for (const std::string_view name : {kVerse, kMessage}) {
    const std::string section(name);
    // Read again for each section: the record may have changed meanwhile.
    const auto record = bulletins_.get(bulletin_id);
    if (!record) return sent;
    const std::string email = trim(record->value(email_member(section), std::string()));
    if (!invitation_due(email, record->value(sent_for_member(section), std::string()),
                        service_date))
      continue;
    const std::string url =
        link(section, token_for(bulletin_id, section, service_date, email, "schedule"));
    if (auto st = mail(section, service_date, email, url); !st) {
      // Left unmarked, so the next round (and a restart the same day) tries again.
      std::cerr << "invitations: Saturday mail for " << section << " of " << service_date
                << " failed: " << error_code(st.error()) << "\n";
      continue;
    }
    const auto changed =
        bulletins_.edit(bulletin_id, [&](soci::session&, bulletins::BulletinRow& row) {
          row.fields[sent_for_member(section)] = service_date;
          return ok();
        });
    if (changed) ++sent;
  }
  return sent;
}

int InvitationsService::run_saturday() {
  const auto date = saturday_run_date(church_.at(clock_()));
  if (!date || !mailer_.configured()) return 0;
  if (store_.dialect() != store::Dialect::postgresql) return send_due(*date);
  // Other instances wait here and then find the dates recorded.
  return store_.write([&](soci::session& sql) {
    store_.lock(sql, "invitations:saturday");
    return send_due(*date);
  });
}

}  // namespace pelorin::server::invitations

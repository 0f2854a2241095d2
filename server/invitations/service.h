#pragma once
// Invitations to fill one bulletin section without an account, and the files
// attached to a section. An invitee's token reaches exactly its section of its
// bulletin: every request resolves the token again, and answers carry nothing
// of the record beyond that section. Record changes go through the bulletins
// service, so they are stamped and streamed like any other change.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/rate_limiter.h"
#include "bulletins/service.h"
#include "core/error.h"
#include "core/json.h"
#include "core/time.h"
#include "invitations/convert.h"
#include "invitations/repo.h"
#include "invitations/schedule.h"
#include "invitations/tokens.h"
#include "mail/mailer.h"
#include "store/store.h"
#include "uploads/service.h"

namespace pelorin::server::invitations {

struct InvitationsConfig {
  std::string link_origin;  // where the interface answers the /invite/ links
  int mails_per_hour = 20;  // per sending user; 0 turns the limit off
};

// One file as received.
struct FileUpload {
  std::string file_name;
  std::string mime_type;
  std::string_view bytes;
};

class InvitationsService {
 public:
  InvitationsService(store::Store& store, bulletins::BulletinService& bulletins,
                     uploads::BlobsService& blobs, Mailer& mailer, TokenKey key,
                     PptConverter converter, ChurchClock church, InvitationsConfig config,
                     Clock clock);

  // Mails the section's link to `email` (reusing a valid link) and records the
  // address and the service date it went out for. {email, inviteUrl, bulletin}
  Result<Json> send(const std::string& bulletin_id, const std::string& section_id,
                    const std::string& email, const std::string& sender);

  // What the invitee screens read: the section's content and files only.
  Result<Json> view(const std::string& token);
  Status submit_verse(const std::string& token, const Json& verse);
  Status upload(const std::string& token, const FileUpload& file);
  Status remove(const std::string& token, const std::string& blob_id);
  // The section's appended presentation (no blob id) or one of its attachments.
  Result<uploads::BlobInfo> file(const std::string& token, const std::string* blob_id);

  // Staff side: {bulletin, sectionAttachments, sectionPptxOverrides}.
  Result<Json> add_attachment(const std::string& bulletin_id, const std::string& section_id,
                              const FileUpload& file, const std::string& owner);
  Result<Json> delete_attachment(const std::string& bulletin_id, const std::string& section_id,
                                 const std::string& blob_id);

  // Mails the Saturday invitations when one is due now (see schedule.h);
  // answers how many went out. Several instances on one database send once.
  int run_saturday();

 private:
  struct Access {
    InvitationRow invitation;
    Json record;
  };
  Result<Access> resolve(const std::string& token);
  // The token of the section's valid invitation, made when there is none.
  std::string token_for(const std::string& bulletin_id, const std::string& section_id,
                        const std::string& service_date, const std::string& email,
                        const std::string& sender);
  Status mail(const std::string& section_id, const std::string& service_date,
              const std::string& email, const std::string& link);
  std::string link(const std::string& section_id, const std::string& token) const;
  // Stores the file and records it in the section; the changed record.
  Result<Json> attach(const std::string& bulletin_id, const std::string& section_id,
                      const FileUpload& file, const std::string& owner, Err wrong_type);
  Result<Json> detach(const std::string& bulletin_id, const std::string& section_id,
                      const std::string& blob_id);
  int send_due(const std::string& service_date);

  store::Store& store_;
  bulletins::BulletinService& bulletins_;
  uploads::BlobsService& blobs_;
  Mailer& mailer_;
  TokenKey key_;
  PptConverter converter_;
  ChurchClock church_;
  InvitationsConfig config_;
  Clock clock_;
  accounts::RateLimiter mail_limit_;
};

// The e-mail field names of a section's record ("" for sections without one).
std::string email_member(std::string_view section_id);
std::string sent_for_member(std::string_view section_id);

}  // namespace pelorin::server::invitations

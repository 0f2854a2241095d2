#pragma once
// The worship playlist of a bulletin: the songs sung that Sunday, in order,
// with their play clips, and the invitations that let a worship-team member
// edit exactly that playlist without signing in. Every change grows the
// bulletin's playlistVersion and is announced on its stream.
#include <memory>
#include <string>
#include <vector>

#include "accounts/rate_limiter.h"
#include "core/error.h"
#include "core/json.h"
#include "core/roles.h"
#include "core/time.h"
#include "mail/mailer.h"
#include "media/secret_box.h"
#include "media/service.h"
#include "store/store.h"
#include "worship/repo.h"

namespace pelorin::server::accounts {
class AccountsService;
}
namespace pelorin::server::bulletins {
class BulletinService;
}

namespace pelorin::server::worship {

// A member of the worship team, as offered in the invitation dialog.
struct Member {
  std::string id;
  std::string display_name;
  std::string email;
};

class WorshipService {
 public:
  // `members` lists the users with the worship-team role; `user_email` finds
  // the address of any user id (empty when unknown).
  WorshipService(store::Store& store, bulletins::BulletinService& bulletins,
                 media::MediaService& media, Mailer& mailer,
                 std::function<std::vector<Member>()> members, const media::SecretBox& secrets,
                 std::string link_origin, Clock clock);

  // Every answer below is the playlist answer:
  // {playlist: {id, title} | null, items, bulletin: {id, serviceDate, serviceTime}}.
  Result<Json> read(const std::string& bulletin_id);
  Result<Json> open(const std::string& bulletin_id);
  // `body`: {url} or {items: [{videoId, title}]}; adds `addedCount`, `skippedCount`.
  Result<Json> add(const std::string& bulletin_id, const Json& body, const std::string& added_by);
  Result<Json> import_account_playlist(const std::string& bulletin_id, const Json& body,
                                       const std::string& user_id);
  Result<Json> reorder(const std::string& bulletin_id, const Json& body);
  Result<Json> set_clips(const std::string& bulletin_id, const std::string& item_id,
                         const Json& body);
  Status remove(const std::string& bulletin_id, const std::string& item_id);

  // {inviteUrl, playlist: {id}, emailedCount, emailError?}
  Result<Json> invite(const std::string& bulletin_id, const Json& body, const Caller& caller);
  Json team_members();
  // The bulletin an invitation token opens; `invalid_invite_token` otherwise.
  Result<std::string> bulletin_of_token(const std::string& token);

 private:
  Result<Json> answer(const std::string& bulletin_id, const std::optional<PlaylistRow>& playlist);
  // Creates the playlist when missing; `created` tells whether it did. The
  // caller announces the change (once, with whatever else it changed).
  Result<PlaylistRow> ensure_playlist(const std::string& bulletin_id, bool& created);
  // Adds `videos` not yet in the list; announces the change.
  Result<Json> add_videos(const std::string& bulletin_id, std::vector<media::VideoResult> videos,
                          std::size_t skipped_before, const std::string& added_by);
  // After a committed change: the version grows, streams hear of it.
  void changed(const std::string& bulletin_id);
  std::string token_for(const InvitationRow& row) const;

  store::Store& store_;
  bulletins::BulletinService& bulletins_;
  media::MediaService& media_;
  Mailer& mailer_;
  std::function<std::vector<Member>()> members_;
  const media::SecretBox& secrets_;
  std::string link_origin_;
  Clock clock_;
  accounts::RateLimiter invite_limit_;
};

// The title a new playlist gets: the service date and "敬拜詩歌".
std::string playlist_title(const std::string& service_date);

}  // namespace pelorin::server::worship

#include "media/module.h"
#include "media/offload.h"
#include "media/service.h"
#include "worship/module.h"
#include "worship/service.h"

namespace pelorin::server::worship {
namespace {

using http::Method;
using http::Request;
using http::Response;

Json same(const Json& j) {
  return j;
}

// What every playlist request does with its body and answer, whether the
// playlist is named by a bulletin id (signed in) or an invitation token.
struct Edits {
  WorshipService& service;

  Response read(const std::string& bulletin) const {
    return http::answer(service.read(bulletin), same);
  }

  Response add(const std::string& bulletin, const Request& req, const std::string& by) const {
    const auto body = parse_object(req.body);
    if (!body) return Response::error(body.error());
    return http::answer(service.add(bulletin, *body, by), same);
  }

  Response reorder(const std::string& bulletin, const Request& req) const {
    const auto body = parse_object(req.body);
    if (!body) return Response::error(body.error());
    return http::answer(service.reorder(bulletin, *body), same);
  }

  Response clips(const std::string& bulletin, const Request& req) const {
    const auto body = parse_object(req.body);
    if (!body) return Response::error(body.error());
    return http::answer(service.set_clips(bulletin, req.param("itemId"), *body), same);
  }

  Response remove(const std::string& bulletin, const Request& req) const {
    const auto st = service.remove(bulletin, req.param("itemId"));
    if (!st) return Response::error(st.error());
    return Response::ok();
  }
};

}  // namespace

void add_routes(http::RouteTable& routes, WorshipService& service, media::MediaService& media,
                media::Offload& offload) {
  const Edits edits{service};
  // Additions may wait on the video service (titles, playlists): they answer
  // from the offload pool.
  const auto later = [&offload](Request& req, Err fault, std::function<Response()> work) {
    return offload.answer_later(req, std::move(work), fault);
  };
  const std::string base = "/v1/bulletins/{id}/worship-playlist";

  routes.add({Method::get, base, Permission::playlists,
              [edits](Request& req) { return edits.read(req.param("id")); }});
  routes.add({Method::post, base + "/open", Permission::worship_songs, [&service](Request& req) {
                return http::answer(service.open(req.param("id")), same);
              }});
  routes.add({Method::post, base + "/items", Permission::worship_songs,
              [edits, later](Request& req) {
                return later(req, Err::add_playlist_item_failed,
                             [edits, id = req.param("id"), r = req, by = req.caller->user_id] {
                               return edits.add(id, r, by);
                             });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::add_playlist_item_failed});
  routes.add({Method::put, base + "/items/order", Permission::worship_songs,
              [edits](Request& req) { return edits.reorder(req.param("id"), req); },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::reorder_playlist_failed});
  routes.add({Method::patch, base + "/items/{itemId}", Permission::worship_songs,
              [edits](Request& req) { return edits.clips(req.param("id"), req); },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::update_failed});
  routes.add({Method::del, base + "/items/{itemId}", Permission::worship_songs,
              [edits](Request& req) { return edits.remove(req.param("id"), req); },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::remove_playlist_item_failed});
  routes.add({Method::post, base + "/import-youtube", Permission::worship_songs,
              [&service, later](Request& req) {
                return later(
                    req, Err::youtube_import_failed,
                    [&service, id = req.param("id"), body = req.body, user = req.caller->user_id] {
                      const auto b = parse_object(body);
                      if (!b) return Response::error(b.error());
                      return http::answer(service.import_account_playlist(id, *b, user), same);
                    });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::youtube_import_failed});
  routes.add({Method::post, base + "/invite", Permission::manage_bulletin,
              [&service](Request& req) {
                const auto body = parse_object(req.body.empty() ? "{}" : req.body);
                if (!body) return Response::error(body.error());
                return http::answer(service.invite(req.param("id"), *body, *req.caller), same);
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::email_send_failed});
  routes.add({Method::get, "/v1/bulletins/worship-team-members", Permission::manage_bulletin,
              [&service](Request&) { return Response::json(service.team_members()); },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::load_failed});

  // The invitation page: the token alone opens exactly one playlist; a bearer
  // the browser still sends is ignored.
  const std::string invite = "/v1/playlists/invite/{token}";
  const auto with_token = [&service](const Request& req,
                                     const std::function<Response(const std::string&)>& f) {
    const auto bulletin = service.bulletin_of_token(req.param("token"));
    if (!bulletin) return Response::error(bulletin.error());
    return f(*bulletin);
  };
  routes.add({Method::get, invite, Permission::anyone, [edits, with_token](Request& req) {
                return with_token(req, [&](const std::string& b) { return edits.read(b); });
              }});
  routes.add({Method::post, invite + "/items", Permission::anyone,
              [edits, with_token, later](Request& req) {
                return later(req, Err::add_playlist_item_failed, [edits, with_token, r = req] {
                  return with_token(r, [&](const std::string& b) {
                    return edits.add(b, r, "invite:" + r.param("token").substr(0, 36));
                  });
                });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::add_playlist_item_failed});
  routes.add({Method::put, invite + "/items/order", Permission::anyone,
              [edits, with_token](Request& req) {
                return with_token(req, [&](const std::string& b) { return edits.reorder(b, req); });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::reorder_playlist_failed});
  routes.add({Method::patch, invite + "/items/{itemId}", Permission::anyone,
              [edits, with_token](Request& req) {
                return with_token(req, [&](const std::string& b) { return edits.clips(b, req); });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::update_failed});
  routes.add({Method::del, invite + "/items/{itemId}", Permission::anyone,
              [edits, with_token](Request& req) {
                return with_token(req, [&](const std::string& b) { return edits.remove(b, req); });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::remove_playlist_item_failed});
  // Invitees search like staff, without recommendations and without the
  // search being recorded.
  routes.add({Method::get, invite + "/youtube/search", Permission::anyone,
              [&service, &media, later](Request& req) {
                const auto bulletin = service.bulletin_of_token(req.param("token"));
                if (!bulletin) return Response::error(bulletin.error());
                return later(req, Err::youtube_search_failed,
                             [&media, q = media::search_query_of(req)] {
                               return http::answer(media.search(q), same);
                             });
              },
              http::kJsonBodyLimit, http::Credentials::bearer, Err::youtube_search_failed});
}

}  // namespace pelorin::server::worship

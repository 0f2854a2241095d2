#include <charconv>

#include "bulletins/module.h"
#include "bulletins/service.h"
#include "events/service.h"
#include "events/stream.h"

namespace pelorin::server::bulletins {

namespace {

using http::Method;
using http::Request;
using http::Response;

// An answer the service already serialised (and may have kept).
Response serialised(Result<std::string> body) {
  if (!body) return Response::error(body.error());
  return Response::bytes(std::move(body.value()), "application/json");
}

Response record(const Result<Json>& r, int status = 200) {
  return http::answer(
      r,
      [](const Json& b) {
        return Json{{"bulletin", b}};
      },
      status);
}

// `limit`: absent, or a positive whole number.
std::optional<std::optional<long long>> parse_limit(const Request& req) {
  const auto text = req.query_param("limit");
  if (!text) return std::optional<long long>{};
  long long n = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
  if (ec != std::errc{} || end != text->data() + text->size() || n <= 0) return std::nullopt;
  return std::optional<long long>{n};
}

}  // namespace

void add_routes(http::RouteTable& table, BulletinService& service, events::EventHub& hub) {
  // Every bulletin route answers a database fault with the domain's own code.
  const auto add = [&table](http::Route route) {
    route.fault = Err::bulletin_db_error;
    table.add(std::move(route));
  };
  add({Method::get, "/v1/bulletins", Permission::view_bulletin, [&service](Request& req) {
         const auto limit = parse_limit(req);
         if (!limit) return Response::error(Err::invalid_request);
         return serialised(service.list_answer(*limit));
       }});

  add({Method::post, "/v1/bulletins", Permission::manage_bulletin, [&service](Request& req) {
         const auto body = parse_object(req.body);
         if (!body) return Response::error(body.error());
         return record(service.create(*body, req.caller->user_id), 201);
       }});

  add({Method::get, "/v1/bulletins/scripture-preference", Permission::manage_bulletin,
       [&service](Request& req) {
         const auto id = req.query_param("bulletinId");
         if (!id || id->empty()) return Response::error(Err::invalid_request);
         return http::answer(service.scripture_preference(*id), [](const Json& p) {
           return Json{{"preference", p}};
         });
       }});

  add({Method::get, "/v1/bulletins/{id}", Permission::view_bulletin,
       [&service](Request& req) { return serialised(service.record_answer(req.param("id"))); }});

  add({Method::patch, "/v1/bulletins/{id}", Permission::manage_bulletin, [&service](Request& req) {
         const auto body = parse_object(req.body);
         if (!body) return Response::error(body.error());
         return record(service.update(req.param("id"), *body));
       }});

  add({Method::del, "/v1/bulletins/{id}", Permission::edit, [&service](Request& req) {
         const auto st = service.remove(req.param("id"));
         return st ? Response::ok() : Response::error(st.error());
       }});

  add({Method::put, "/v1/bulletins/{id}/announcements", Permission::manage_bulletin,
       [&service](Request& req) {
         const auto body = parse_object(req.body);
         if (!body) return Response::error(body.error());
         const auto items = body->find("announcements");
         if (items == body->end() || !items->is_array())
           return Response::error(Err::invalid_request);
         return record(service.replace_announcements(req.param("id"), *items));
       }});

  add({Method::get, "/v1/bulletins/{id}/version", Permission::view_bulletin,
       [&service](Request& req) { return serialised(service.version_answer(req.param("id"))); }});

  add({Method::get, "/v1/bulletins/{id}/events", Permission::view_bulletin,
       [&service, &hub](Request& req) {
         const auto& id = req.param("id");
         const auto v = service.version(id);
         if (!v) return Response::error(v.error());
         return events::open_stream(req, hub, id);
       },
       http::kJsonBodyLimit, http::Credentials::query_access_token});
}

}  // namespace pelorin::server::bulletins

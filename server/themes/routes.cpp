#include "themes/module.h"
#include "themes/service.h"

namespace pelorin::server::themes {

using http::Method;
using http::Request;
using http::Response;

namespace {

Response status_answer(const Status& st) {
  return st ? Response::ok() : Response::error(st.error());
}

Json member(const Json& body, const char* name) {
  const auto it = body.find(name);
  return it == body.end() ? Json() : *it;
}

}  // namespace

void add_routes(http::RouteTable& routes, ThemesService& service) {
  routes.add({Method::get, "/v1/bulletins/holiday-templates", Permission::view_bulletin,
              [&service](Request&) { return Response::json(service.catalogue()); }});

  routes.add({Method::put, "/v1/bulletins/holiday-templates/{key}", Permission::manage_bulletin,
              [&service](Request& req) {
                const auto body = parse_object(req.body);
                if (!body) return Response::error(body.error());
                if (!body->contains("blobId")) return Response::error(Err::invalid_blob_id);
                return status_answer(service.set_template(req.param("key"), member(*body, "blobId"),
                                                          req.caller->user_id));
              }});

  routes.add({Method::post, "/v1/bulletins/theme-options", Permission::manage_bulletin,
              [&service](Request& req) {
                const auto body = parse_object(req.body);
                if (!body) return Response::error(body.error());
                return http::answer(
                    service.add_option(member(*body, "kind"), member(*body, "title"),
                                       member(*body, "blobId"), req.caller->user_id),
                    [](const Json& o) {
                      return Json{{"option", o}};
                    },
                    201);
              }});

  routes.add({Method::patch, "/v1/bulletins/theme-options/{key}", Permission::manage_bulletin,
              [&service](Request& req) {
                const auto body = parse_object(req.body);
                if (!body) return Response::error(body.error());
                return status_answer(
                    service.rename_option(req.param("key"), member(*body, "title")));
              }});

  routes.add({Method::del, "/v1/bulletins/theme-options/{key}", Permission::manage_bulletin,
              [&service](Request& req) {
                return status_answer(service.remove_option(req.param("key")));
              }});
}

}  // namespace pelorin::server::themes

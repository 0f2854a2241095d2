#include "rotation/module.h"
#include "rotation/service.h"

namespace pelorin::server::rotation {

using http::Method;
using http::Request;
using http::Response;

void add_routes(http::RouteTable& routes, RotationService& service) {
  routes.add({Method::get, "/v1/bulletins/service-rotation/schedule", Permission::view_bulletin,
              [&service](Request&) {
                return Response::json({{"schedules", service.schedules()}});
              }});

  routes.add({Method::get, "/v1/bulletins/drive-sync/status", Permission::manage_bulletin,
              [&service](Request&) { return Response::json(service.status()); }});

  routes.add({Method::post, "/v1/bulletins/drive-sync/sync", Permission::manage_bulletin,
              [&service](Request&) { return Response::json(service.sync()); }});

  routes.add({Method::get, "/v1/bulletins/drive-sync/browse", Permission::manage_bulletin,
              [&service](Request& req) {
                return http::answer(service.browse(req.query_param("folderId").value_or("")),
                                    [](const Json& j) { return j; });
              }});

  routes.add({Method::put, "/v1/bulletins/drive-sync/rotation-file", Permission::manage_bulletin,
              [&service](Request& req) {
                const auto body = parse_object(req.body);
                if (!body) return Response::error(body.error());
                const auto it = body->find("fileIdOrUrl");
                if (it == body->end() || !it->is_string() || trim(it->get<std::string>()).empty())
                  return Response::error(Err::invalid_request);
                return Response::json(service.choose(it->get<std::string>()));
              }});
}

}  // namespace pelorin::server::rotation

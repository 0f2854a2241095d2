#include "scripture/module.h"

namespace pelorin::server::scripture {

void add_routes(http::RouteTable& routes, ScriptureService& service) {
  routes.add({http::Method::get, "/v1/bulletins/scripture-bodies", Permission::view_bulletin,
              [&service](http::Request& req) {
                const auto book = req.query_param("scriptureBook").value_or("");
                const auto reference = req.query_param("scriptureReference").value_or("");
                const auto bodies = service.bodies(book, reference);
                if (bodies) return http::Response::json(*bodies);
                if (bodies.error() != Err::invalid_request)
                  return http::Response::error(bodies.error());
                // Say which half was not understood: the code alone fits every bad request.
                return http::Response::json(
                    {{"error", error_code(Err::invalid_request)},
                     {"reason", std::string(refusal_reason(book, reference))}},
                    400);
              }});
  routes.add({http::Method::get, "/v1/bulletins/scripture-sources", Permission::view_bulletin,
              [&service](http::Request&) { return http::Response::json(service.sources()); }});
}

}  // namespace pelorin::server::scripture

#include "accounts/module.h"
#include "accounts/service.h"

namespace pelorin::server::accounts {
namespace {

using http::Method;
using http::Request;
using http::Response;

// A string member of the body, or the given error when it has another type.
Result<std::string> text(const Json& body, std::string_view key, Err wrong_type) {
  const auto m = string_member(body, key);
  if (!m.ok) return wrong_type;
  return m.value.value_or("");
}

Response auth_routes_register(AccountsService& s, Request& req) {
  auto body = parse_object(req.body);
  if (!body) return Response::error(body.error());
  auto email = text(*body, "email", Err::invalid_email);
  auto password = text(*body, "password", Err::weak_password);
  auto first = text(*body, "firstName", Err::invalid_first_name);
  auto last = text(*body, "lastName", Err::invalid_last_name);
  if (!email) return Response::error(email.error());
  if (!password) return Response::error(password.error());
  if (!first) return Response::error(first.error());
  if (!last) return Response::error(last.error());
  return http::answer(s.register_user({*email, *password, *first, *last}, req.client_address),
                      session_json);
}

}  // namespace

void add_routes(http::RouteTable& routes, AccountsService& service) {
  auto& s = service;
  auto& r = routes;
  r.add({Method::post, "/v1/auth/register", Permission::anyone,
         [&s](Request& req) { return auth_routes_register(s, req); }});
  r.add({Method::post, "/v1/auth/login", Permission::anyone, [&s](Request& req) {
           auto body = parse_object(req.body);
           if (!body) return Response::error(body.error());
           auto email = text(*body, "email", Err::invalid_email);
           auto password = text(*body, "password", Err::invalid_credentials);
           if (!email) return Response::error(email.error());
           if (!password) return Response::error(password.error());
           return http::answer(s.login(*email, *password, req.client_address), session_json);
         }});
  r.add({Method::post, "/v1/auth/refresh", Permission::anyone, [&s](Request& req) {
           auto body = parse_object(req.body);
           if (!body) return Response::error(body.error());
           auto token = text(*body, "refreshToken", Err::invalid_refresh_token);
           if (!token) return Response::error(token.error());
           return http::answer(s.refresh(*token), session_json);
         }});
  r.add({Method::get, "/v1/auth/session", Permission::signed_in, [&s](Request& req) {
           return http::answer(s.current_user(*req.caller), [&req](const User& u) {
             return Json{{"expiresAt", iso_ms(req.caller->expires_at_ms)}, {"user", user_json(u)}};
           });
         }});
  r.add({Method::post, "/v1/auth/forgot-password", Permission::anyone, [&s](Request& req) {
           auto body = parse_object(req.body);
           if (!body) return Response::error(body.error());
           auto email = text(*body, "email", Err::invalid_email);
           if (!email) return Response::error(email.error());
           const auto done = s.forgot_password(*email, req.client_address);
           return done ? Response::ok() : Response::error(done.error());
         }});
  r.add({Method::post, "/v1/auth/reset-password", Permission::anyone, [&s](Request& req) {
           auto body = parse_object(req.body);
           if (!body) return Response::error(body.error());
           auto token = text(*body, "token", Err::invalid_reset_token);
           auto password = text(*body, "password", Err::weak_password);
           if (!token) return Response::error(token.error());
           if (!password) return Response::error(password.error());
           const auto done = s.reset_password(*token, *password, req.client_address);
           return done ? Response::ok() : Response::error(done.error());
         }});

  r.add({Method::get, "/v1/admin/users", Permission::edit, [&s](Request&) {
           Json users = Json::array();
           for (const auto& u : s.list_users()) users.push_back(user_json(u, true));
           return Response::json({{"users", users}});
         }});
  r.add({Method::patch, "/v1/admin/users/{id}", Permission::edit, [&s](Request& req) {
           auto body = parse_object(req.body);
           if (!body) return Response::error(body.error());
           UserPatch patch;
           const auto first = string_member(*body, "firstName");
           const auto last = string_member(*body, "lastName");
           const auto role = string_member(*body, "role");
           if (!first.ok) return Response::error(Err::invalid_first_name);
           if (!last.ok) return Response::error(Err::invalid_last_name);
           if (!role.ok) return Response::error(Err::invalid_role);
           patch.first_name = first.value;
           patch.last_name = last.value;
           patch.role = role.value;
           return http::answer(s.update_user(*req.caller, req.param("id"), patch),
                               [](const User& u) {
                                 return Json{{"user", user_json(u, true)}};
                               });
         }});
  r.add({Method::del, "/v1/admin/users/{id}", Permission::edit, [&s](Request& req) {
           const auto done = s.delete_user(*req.caller, req.param("id"));
           return done ? Response::ok() : Response::error(done.error());
         }});
}

}  // namespace pelorin::server::accounts

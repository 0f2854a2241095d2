#include "invitations/module.h"
#include "invitations/service.h"
#include "uploads/module.h"
#include "uploads/multipart.h"

namespace pelorin::server::invitations {
namespace {

using http::Method;
using http::Request;
using http::Response;

// Attachments arrive as one request of any size (no chunked path).
constexpr std::size_t kAttachmentBodyLimit = std::size_t{200} << 20;

// The `file` part of a multipart body; nullopt when there is none.
std::optional<FileUpload> file_part(const Request& req) {
  const auto form = uploads::parse_form(req.content_type(), req.body);
  if (!form) return std::nullopt;
  for (const auto& part : *form)
    if (part.name == "file" && part.file_name)
      return FileUpload{clean_text(*part.file_name), part.content_type, part.body};
  return std::nullopt;
}

Response done(const Status& s) {
  return s ? Response::ok() : Response::error(s.error());
}

Json same(const Json& j) {
  return j;
}

}  // namespace

void add_routes(http::RouteTable& routes, InvitationsService& service,
                uploads::BlobsService& blobs) {
  auto& s = service;
  // Staff: send an invitation, attach and remove files of a section.
  routes.add({Method::post, "/v1/bulletins/{id}/sections/{sectionId}/invite",
              Permission::manage_bulletin, [&s](Request& req) {
                const auto body = parse_object(req.body);
                if (!body) return Response::error(body.error());
                const auto email = string_member(*body, "email");
                if (!email.ok) return Response::error(Err::invalid_email);
                const std::string sender =
                    req.caller->user_id.empty() ? "api-key" : req.caller->user_id;
                return http::answer(s.send(req.param("id"), req.param("sectionId"),
                                           email.value.value_or(""), sender),
                                    same);
              }});
  routes.add({Method::post, "/v1/bulletins/{id}/sections/{sectionId}/attachments",
              Permission::manage_bulletin,
              [&s](Request& req) {
                const auto file = file_part(req);
                if (!file) return Response::error(Err::missing_file);
                return http::answer(s.add_attachment(req.param("id"), req.param("sectionId"), *file,
                                                     req.caller->user_id),
                                    same);
              },
              kAttachmentBodyLimit});
  routes.add({Method::del, "/v1/bulletins/{id}/sections/{sectionId}/attachments/{blobId}",
              Permission::manage_bulletin, [&s](Request& req) {
                return http::answer(s.delete_attachment(req.param("id"), req.param("sectionId"),
                                                        req.param("blobId")),
                                    same);
              }});

  // Invitees: the token in the path is the only credential; a bearer the
  // browser happens to hold is ignored.
  const std::string base = "/v1/bulletins/section-invite/{token}";
  routes.add({Method::get, base, Permission::anyone,
              [&s](Request& req) { return http::answer(s.view(req.param("token")), same); }});
  routes.add({Method::post, base + "/verse", Permission::anyone, [&s](Request& req) {
                const auto body = parse_object(req.body);
                if (!body) return Response::error(body.error());
                return done(s.submit_verse(req.param("token"), body->value("verseOfWeek", Json())));
              }});
  routes.add({Method::post, base + "/pptx", Permission::anyone,
              [&s](Request& req) {
                const auto file = file_part(req);
                if (!file) return Response::error(Err::missing_file);
                return done(s.upload(req.param("token"), *file));
              },
              kAttachmentBodyLimit});
  routes.add({Method::get, base + "/pptx", Permission::anyone, [&s, &blobs](Request& req) {
                const auto blob = s.file(req.param("token"), nullptr);
                if (!blob) return Response::error(blob.error());
                return uploads::file_response(blobs, *blob);
              }});
  routes.add(
      {Method::get, base + "/attachments/{blobId}", Permission::anyone, [&s, &blobs](Request& req) {
         const auto blob = s.file(req.param("token"), &req.param("blobId"));
         if (!blob) return Response::error(blob.error());
         return uploads::file_response(blobs, *blob);
       }});
  routes.add({Method::del, base + "/attachments/{blobId}", Permission::anyone, [&s](Request& req) {
                return done(s.remove(req.param("token"), req.param("blobId")));
              }});
}

}  // namespace pelorin::server::invitations

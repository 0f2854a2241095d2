#include "templates/module.h"

namespace pelorin::server::templates {
namespace {

using http::Method;
using http::Request;
using http::Response;

constexpr const char* kPptx =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation";

// The file with its ETag; 304 when the caller already holds this version. The
// interface keeps the template and asks again before every composition, so
// the answer must be revalidated each time (no-cache), never kept blindly.
Response file_answer(const Request& req, const Result<TemplateFile>& file) {
  if (!file) return Response::error(file.error());
  Response r;
  if (const auto held = req.header("if-none-match"); held && etag_matches(*held, file->etag)) {
    r.status = 304;
    r.content_type.clear();
  } else {
    r = Response::bytes(*file->bytes, kPptx);
  }
  r.headers.emplace_back("ETag", file->etag);
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace

void add_routes(http::RouteTable& routes, TemplateFiles& files) {
  routes.add({Method::get, "/v1/bulletins/template/file", Permission::view_bulletin,
              [&files](Request& req) { return file_answer(req, files.deck()); }});

  routes.add(
      {Method::get, "/v1/bulletins/template/slides", Permission::view_bulletin, [&files](Request&) {
         return http::answer(files.slide_count(), [](int n) { return Json{{"totalSlides", n}}; });
       }});

  routes.add(
      {Method::get, "/v1/bulletins/template/birthday/{month}", Permission::view_bulletin,
       [&files](Request& req) { return file_answer(req, files.birthday(req.param("month"))); }});

  routes.add({Method::get, "/v1/bulletins/template/theme/{key}", Permission::view_bulletin,
              [&files](Request& req) { return file_answer(req, files.theme(req.param("key"))); }});
}

}  // namespace pelorin::server::templates

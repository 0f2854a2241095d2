#include "jobs/module.h"
#include "jobs/service.h"
#include "uploads/multipart.h"

namespace pelorin::server::jobs {
namespace {

using http::Method;
using http::Request;
using http::Response;

// A saved presentation arrives as one multipart request of any size.
constexpr std::size_t kOutputBodyLimit = std::size_t{256} << 20;

Json wrapped(const JobRow& job) {
  return Json{{"job", job_json(job)}};
}

Response put_output(JobsService& s, Request& req) {
  const auto form = uploads::parse_form(req.content_type(), req.body);
  if (!form) return Response::error(Err::missing_file);
  for (const auto& part : *form) {
    if (part.name != "file" || !part.file_name) continue;
    const std::string name = part.file_name->empty() ? "merged.pptx" : clean_text(*part.file_name);
    return http::answer(
        s.store_output(req.param("jobId"), part.body, name, part.content_type, req.caller->user_id),
        wrapped);
  }
  return Response::error(Err::missing_file);
}

}  // namespace

void add_routes(http::RouteTable& routes, JobsService& service) {
  auto& s = service;
  routes.add({Method::post, "/v1/jobs", Permission::merge, [&s](Request& req) {
                // The body may be empty or any JSON object; a job carries nothing yet.
                if (!req.body.empty()) {
                  auto body = parse_object(req.body);
                  if (!body) return Response::error(body.error());
                }
                return http::answer(s.create(req.caller->user_id), wrapped, 201);
              }});
  routes.add({Method::get, "/v1/jobs/{jobId}", Permission::merge,
              [&s](Request& req) { return http::answer(s.get(req.param("jobId")), wrapped); }});
  routes.add({Method::put, "/v1/jobs/{jobId}/output", Permission::merge,
              [&s](Request& req) { return put_output(s, req); }, kOutputBodyLimit});
}

}  // namespace pelorin::server::jobs

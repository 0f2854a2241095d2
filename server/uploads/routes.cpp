#include "uploads/module.h"
#include "uploads/multipart.h"
#include "uploads/service.h"

namespace pelorin::server::uploads {
namespace {

using http::Method;
using http::Request;
using http::Response;

// Content-Disposition with the stored name: a plain ASCII fallback plus the
// exact UTF-8 name, so quotes or line breaks in a name cannot break the header.
std::string disposition(const std::string& name) {
  std::string ascii, encoded;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    ascii += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? static_cast<char>(c) : '_';
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

bool is_pptx(const BlobInfo& b) {
  const std::string name = to_lower_ascii(b.file_name);
  return b.mime_type ==
             "application/vnd.openxmlformats-officedocument.presentationml.presentation" ||
         (name.size() > 5 && name.compare(name.size() - 5, 5, ".pptx") == 0);
}

Response send_blob(BlobsService& s, const std::string& id, bool preview) {
  const auto blob = s.find(id);
  if (!blob) return Response::error(Err::unknown_blob_id);
  // Until a converter is installed only .pptx files have a .pptx rendering.
  if (preview && !is_pptx(*blob)) return Response::error(Err::preview_conversion_failed);
  return file_response(s, *blob, preview);
}

Response single_upload(BlobsService& s, Request& req) {
  const std::string_view body = req.body_view();
  if (static_cast<long long>(body.size()) > s.limits().single_request_max) {
    return Response::error(Err::file_too_large);
  }
  const auto form = parse_form(req.content_type(), body);
  if (!form) return Response::error(Err::missing_file);
  const FormPart* file = nullptr;
  Json fields = Json::object();
  for (const auto& part : *form) {
    if (part.name == "file" && part.file_name && file == nullptr) {
      file = &part;
    } else if (!part.file_name) {
      fields[clean_text(part.name)] = clean_text(part.body);
    }
  }
  if (file == nullptr) return Response::error(Err::missing_file);
  return http::answer(s.store_bytes(file->body, *file->file_name, file->content_type,
                                    meta_from_json(fields), req.caller->user_id),
                      blob_json);
}

Response init_upload(BlobsService& s, Request& req) {
  auto body = parse_object(req.body);
  if (!body) return Response::error(body.error());
  const auto name = string_member(*body, "filename");
  const auto size = body->find("size");
  const auto chunk = body->find("chunkSize");
  if (!name.ok || !name.value || size == body->end() || !size->is_number_integer()) {
    return Response::error(Err::invalid_request);
  }
  long long chunk_size = 0;
  if (chunk != body->end() && chunk->is_number_integer()) chunk_size = chunk->get<long long>();
  return http::answer(s.init(*name.value, size->get<long long>(), chunk_size, meta_from_json(*body),
                             req.caller->user_id),
                      [](const UploadSession& u) {
                        return Json{{"uploadId", u.id},
                                    {"totalChunks", u.total_chunks},
                                    {"chunkSize", u.chunk_size}};
                      });
}

Response put_chunk(BlobsService& s, Request& req) {
  const std::string& index_text = req.param("index");
  long long index = -1;
  try {
    std::size_t used = 0;
    index = std::stoll(index_text, &used);
    if (used != index_text.size()) index = -1;
  } catch (const std::exception&) {
    index = -1;
  }
  if (index < 0) return Response::error(Err::missing_chunk);
  return http::answer(
      s.put_chunk(req.param("uploadId"), index, req.body_view(), req.caller->user_id),
      [index](long long received) {
        return Json{{"ok", true}, {"index", index}, {"received", received}};
      });
}

}  // namespace

Response file_response(BlobsService& s, const BlobInfo& blob, bool as_pptx_preview) {
  const auto path = s.content_path(blob);
  if (!path) return Response::error(Err::unknown_blob_id);
  Response r = Response::send_file(
      *path, as_pptx_preview
                 ? "application/vnd.openxmlformats-officedocument.presentationml.presentation"
                 : blob.mime_type);
  r.headers.emplace_back("Content-Disposition", disposition(blob.file_name));
  r.headers.emplace_back("ETag", "\"" + blob.sha256 + "\"");
  r.headers.emplace_back("Cache-Control", "private, max-age=3600");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

void add_routes(http::RouteTable& routes, BlobsService& service) {
  auto& s = service;
  const auto single_limit = static_cast<std::size_t>(s.limits().single_request_max + (1 << 20));
  const auto chunk_limit = static_cast<std::size_t>(s.limits().chunk_max);
  auto& r = routes;
  // File bodies go to disk as they arrive, so an upload's size does not
  // become the service's memory.
  const auto spooled = [](http::Route route) {
    route.spool_body = true;
    return route;
  };
  r.add(spooled({Method::post, "/v1/uploads", Permission::upload,
                 [&s](Request& req) { return single_upload(s, req); }, single_limit}));
  r.add({Method::post, "/v1/uploads/init", Permission::upload,
         [&s](Request& req) { return init_upload(s, req); }});
  r.add(spooled({Method::post, "/v1/uploads/{uploadId}/chunks/{index}", Permission::upload,
                 [&s](Request& req) { return put_chunk(s, req); }, chunk_limit}));
  r.add({Method::post, "/v1/uploads/{uploadId}/complete", Permission::upload, [&s](Request& req) {
           return http::answer(s.complete(req.param("uploadId"), req.caller->user_id), blob_json);
         }});
  r.add({Method::get, "/v1/blobs/{blobId}/content", Permission::download,
         [&s](Request& req) { return send_blob(s, req.param("blobId"), false); }});
  r.add({Method::get, "/v1/blobs/{blobId}/preview.pptx", Permission::download,
         [&s](Request& req) { return send_blob(s, req.param("blobId"), true); }});
}

}  // namespace pelorin::server::uploads

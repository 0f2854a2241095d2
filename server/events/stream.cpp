#include "events/stream.h"

#include <mutex>
#include <optional>

namespace pelorin::server::events {

namespace {

using Builder = restinio::response_builder_t<restinio::chunked_output_t>;

// Writes hub chunks to a RESTinio chunked response. The builder is not
// thread-safe, and a failed write may report back while we still hold it, so
// every use is under one recursive lock.
class ResponseSink final : public Sink {
 public:
  explicit ResponseSink(Builder builder) : builder_(std::move(builder)) {}

  void write(std::string chunk, std::function<void(bool)> done) override {
    std::lock_guard lock(mutex_);
    if (!builder_) {
      done(false);
      return;
    }
    builder_->append_chunk(std::move(chunk));
    builder_->flush([done = std::move(done)](const asio::error_code& ec) { done(!ec); });
  }

  void close() override {
    std::lock_guard lock(mutex_);
    if (!builder_) return;
    builder_->done();
    builder_.reset();
  }

 private:
  std::recursive_mutex mutex_;
  std::optional<Builder> builder_;
};

}  // namespace

http::Response open_stream(http::Request& req, EventHub& hub, const std::string& bulletin_id) {
  auto builder = req.raw->create_response<restinio::chunked_output_t>();
  builder.append_header(restinio::http_field::content_type, "text/event-stream; charset=utf-8")
      .append_header(restinio::http_field::cache_control, "no-store")
      // Reverse proxies must pass events on at once rather than buffer them.
      .append_header("X-Accel-Buffering", "no");
  for (const auto& [name, value] : req.response_headers) builder.append_header(name, value);
  hub.subscribe(bulletin_id, std::make_shared<ResponseSink>(std::move(builder)),
                req.caller ? req.caller->user_id : std::string{});
  return http::Response::taken_over();
}

}  // namespace pelorin::server::events

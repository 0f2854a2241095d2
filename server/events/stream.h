#pragma once
// An event stream over HTTP: the response stays open and the hub writes
// server-sent events into it as chunks.
#include <string>

#include "events/hub.h"
#include "http/router.h"

namespace pelorin::server::events {

// Answers `req` with a text/event-stream response registered in `hub` for
// `bulletin_id` (or, when the hub cannot serve, the realtime_unavailable
// event and the end of the stream).
http::Response open_stream(http::Request& req, EventHub& hub, const std::string& bulletin_id);

}  // namespace pelorin::server::events

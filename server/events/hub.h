#pragma once
// In-process fan-out of bulletin events to open streams. It knows nothing of
// HTTP: a stream is a Sink that writes a chunk and reports when it is done.
//
// Backpressure: each stream is written only after its previous write
// completed; what arrives meanwhile is queued and sent as one chunk. A stream
// whose queue outgrows the limit (a client that stopped reading) or whose
// write fails is dropped, so one slow reader never holds up the others or
// grows memory without bound.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "events/event.h"

namespace pelorin::server::events {

class Sink {
 public:
  virtual ~Sink() = default;
  // Writes one chunk and calls `done` once, with false when it failed.
  // `done` may run on any thread, also before write returns.
  virtual void write(std::string chunk, std::function<void(bool ok)> done) = 0;
  // Ends the stream after what has been written.
  virtual void close() = 0;
};

struct HubLimits {
  std::size_t max_pending_bytes = 64 * 1024;  // per stream
  std::size_t max_streams = 20000;            // per instance
  // Per user: a user opening more closes their oldest (a reloaded window
  // leaves its old stream behind until a write finds it gone).
  std::size_t max_streams_per_owner = 16;
};

class EventHub {
 public:
  explicit EventHub(HubLimits limits = {});
  ~EventHub();
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Opens a stream for one bulletin. When the hub cannot serve it
  // (unavailable, or at its stream limit) the sink gets the
  // realtime_unavailable event and is closed, and false is returned.
  // `owner` is the user the stream serves (empty: nobody's in particular).
  bool subscribe(const std::string& bulletin_id, std::shared_ptr<Sink> sink,
                 const std::string& owner = {});

  // Ends the streams of one user (their role changed or they were deleted):
  // a stream must not outlive the right that opened it.
  void close_streams_of(const std::string& owner);

  // Delivers an event to the streams of its bulletin on this instance.
  void deliver(const BulletinEvent& event);

  // Sends a heartbeat comment to every stream (keeps proxies and idle
  // timeouts from closing it, and finds streams whose client went away).
  void ping();
  // Pings every `interval` on a thread of the hub until stopped.
  void start_heartbeat(std::chrono::milliseconds interval);
  void stop_heartbeat();

  // While unavailable (e.g. the link between instances is down), open
  // streams are told realtime_unavailable and closed, and new ones refused,
  // so clients poll instead of waiting for events that cannot come.
  void set_available(bool available);
  bool available() const;

  std::size_t stream_count();
  // Ends every stream (shutdown).
  void close_all();

  class Stream;

 private:
  void for_each_stream(const std::function<void(Stream&)>& fn, const std::string* bulletin_id);

  HubLimits limits_;
  mutable std::mutex mutex_;
  bool available_ = true;
  std::unordered_map<std::string, std::vector<std::shared_ptr<Stream>>> streams_;
  std::size_t count_ = 0;
  std::uint64_t opened_ = 0;

  std::mutex heartbeat_mutex_;
  std::condition_variable heartbeat_wake_;
  bool heartbeat_stop_ = false;
  std::thread heartbeat_;
};

}  // namespace pelorin::server::events

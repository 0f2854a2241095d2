#include "events/hub.h"

#include <algorithm>

namespace pelorin::server::events {

// One open stream: a queue in front of a sink that is written one chunk at
// a time.
class EventHub::Stream : public std::enable_shared_from_this<Stream> {
 public:
  Stream(std::shared_ptr<Sink> sink, std::size_t maxPending, std::string owner)
      : owner(std::move(owner)), sink_(std::move(sink)), max_pending_(maxPending) {}

  const std::string owner;
  std::uint64_t opened = 0;  // order of subscription, set under the hub's lock

  // Queues a chunk; false when the stream is (now) closed.
  bool send(std::string_view chunk, bool close_after = false) {
    std::unique_lock lock(mutex_);
    if (closed_ || closing_) return false;
    if (pending_.size() + chunk.size() > max_pending_) {
      // The client is not reading: give up on it rather than buffer forever.
      closed_ = true;
      lock.unlock();
      sink_->close();
      return false;
    }
    pending_.append(chunk);
    closing_ = close_after;
    if (writing_) return true;
    writing_ = true;
    lock.unlock();
    pump();
    return true;
  }

  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  void close() {
    std::unique_lock lock(mutex_);
    if (closed_) return;
    closed_ = true;
    lock.unlock();
    sink_->close();
  }

 private:
  // Writes what is pending; the completion writes the next batch.
  void pump() {
    std::string batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    sink_->write(std::move(batch), [self = shared_from_this()](bool ok) { self->written(ok); });
  }

  void written(bool ok) {
    std::unique_lock lock(mutex_);
    if (!ok) closed_ = true;
    if (!closed_ && !pending_.empty()) {
      lock.unlock();
      pump();
      return;
    }
    writing_ = false;
    const bool finish = !closed_ && closing_;
    if (finish) closed_ = true;
    lock.unlock();
    if (finish || !ok) sink_->close();
  }

  std::shared_ptr<Sink> sink_;
  const std::size_t max_pending_;
  mutable std::mutex mutex_;
  std::string pending_;
  bool writing_ = false;
  bool closing_ = false;  // close once what is queued is written
  bool closed_ = false;
};

EventHub::EventHub(HubLimits limits) : limits_(limits) {}

EventHub::~EventHub() {
  stop_heartbeat();
  close_all();
}

bool EventHub::subscribe(const std::string& bulletin_id, std::shared_ptr<Sink> sink,
                         const std::string& owner) {
  auto stream = std::make_shared<Stream>(std::move(sink), limits_.max_pending_bytes, owner);
  bool accepted = false;
  std::shared_ptr<Stream> oldest;
  {
    std::lock_guard lock(mutex_);
    accepted = available_ && count_ < limits_.max_streams;
    if (accepted && !owner.empty()) {
      std::size_t open = 0;
      for (const auto& [id, list] : streams_) {
        for (const auto& s : list) {
          if (s->owner != owner || s->closed()) continue;
          ++open;
          if (!oldest || s->opened < oldest->opened) oldest = s;
        }
      }
      if (open < limits_.max_streams_per_owner) oldest.reset();
    }
    if (accepted) {
      stream->opened = ++opened_;
      streams_[bulletin_id].push_back(stream);
      ++count_;
    }
  }
  // Written outside the lock: a write may complete (or fail) at once.
  if (oldest) oldest->close();
  if (accepted)
    stream->send(kSseRetry);
  else
    stream->send(sse_unavailable(), /*close_after=*/true);
  return accepted;
}

void EventHub::for_each_stream(const std::function<void(Stream&)>& fn,
                               const std::string* bulletin_id) {
  // Copy the targets under the lock, write outside it: a write may complete
  // synchronously and must not wait for the hub.
  std::vector<std::shared_ptr<Stream>> targets;
  {
    std::lock_guard lock(mutex_);
    for (auto it = streams_.begin(); it != streams_.end();) {
      auto& list = it->second;
      const auto before = list.size();
      list.erase(std::remove_if(list.begin(), list.end(), [](auto& s) { return s->closed(); }),
                 list.end());
      count_ -= before - list.size();
      if (!bulletin_id || it->first == *bulletin_id)
        targets.insert(targets.end(), list.begin(), list.end());
      it = list.empty() ? streams_.erase(it) : std::next(it);
    }
  }
  for (auto& s : targets) fn(*s);
}

void EventHub::deliver(const BulletinEvent& event) {
  const auto chunk = sse_event("bulletin", to_json(event));
  for_each_stream([&](Stream& s) { s.send(chunk); }, &event.bulletin_id);
}

void EventHub::close_streams_of(const std::string& owner) {
  if (owner.empty()) return;
  for_each_stream(
      [&](Stream& s) {
        if (s.owner == owner) s.close();
      },
      nullptr);
}

void EventHub::ping() {
  for_each_stream([](Stream& s) { s.send(kSsePing); }, nullptr);
}

void EventHub::start_heartbeat(std::chrono::milliseconds interval) {
  stop_heartbeat();
  heartbeat_stop_ = false;
  heartbeat_ = std::thread([this, interval] {
    std::unique_lock lock(heartbeat_mutex_);
    while (!heartbeat_wake_.wait_for(lock, interval, [this] { return heartbeat_stop_; })) {
      lock.unlock();
      ping();
      lock.lock();
    }
  });
}

void EventHub::stop_heartbeat() {
  {
    std::lock_guard lock(heartbeat_mutex_);
    heartbeat_stop_ = true;
  }
  heartbeat_wake_.notify_all();
  if (heartbeat_.joinable()) heartbeat_.join();
}

void EventHub::set_available(bool available) {
  {
    std::lock_guard lock(mutex_);
    if (available_ == available) return;
    available_ = available;
  }
  if (!available) {
    const auto chunk = sse_unavailable();
    for_each_stream([&](Stream& s) { s.send(chunk, /*close_after=*/true); }, nullptr);
  }
}

bool EventHub::available() const {
  std::lock_guard lock(mutex_);
  return available_;
}

std::size_t EventHub::stream_count() {
  for_each_stream([](Stream&) {}, nullptr);  // sweeps closed streams
  std::lock_guard lock(mutex_);
  return count_;
}

void EventHub::close_all() {
  for_each_stream([](Stream& s) { s.close(); }, nullptr);
  std::lock_guard lock(mutex_);
  streams_.clear();
  count_ = 0;
}

}  // namespace pelorin::server::events

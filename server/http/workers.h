#pragma once
// The threads that run request handlers. Handlers wait on the database, hash
// passwords and send mail; on the few I/O threads that would stall every
// connection, health checks included. The queue is bounded: when it is full
// the request is refused at once rather than left waiting without end.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelorin::server::http {

class WorkerPool {
 public:
  WorkerPool(std::size_t threads, std::size_t max_queued);
  ~WorkerPool();  // finishes the queued work, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `job`; false when `max_queued` jobs already wait beyond those an
  // idle thread is about to take.
  bool try_post(std::function<void()> job);

 private:
  void run();

  std::size_t max_queued_;
  // Threads not running a job. A job just posted sits in the queue until its
  // thread wakes, so a burst would otherwise be refused while threads idle.
  std::size_t idle_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pelorin::server::http

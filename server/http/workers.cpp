#include "http/workers.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace pelorin::server::http {

WorkerPool::WorkerPool(std::size_t threads, std::size_t max_queued)
    : max_queued_(max_queued), idle_(std::max<std::size_t>(1, threads)) {
  const std::size_t count = idle_;
  for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

bool WorkerPool::try_post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= max_queued_ + idle_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      --idle_;
    }
    try {
      job();
    } catch (const std::exception& e) {
      std::cerr << "request worker: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "request worker: unknown failure\n";
    }
    std::lock_guard lock(mutex_);
    ++idle_;
  }
}

}  // namespace pelorin::server::http

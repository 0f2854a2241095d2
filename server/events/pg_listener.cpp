#include "events/pg_listener.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <iostream>
#include <memory>

namespace pelorin::server::events {

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

constexpr int kPollMs = 250;  // how quickly stop() is noticed
constexpr auto kFirstRetry = std::chrono::milliseconds(250);
constexpr auto kLongestRetry = std::chrono::seconds(5);

Connection listen(const std::string& conninfo, const std::string& channel) {
  Connection conn(PQconnectdb(conninfo.c_str()), &PQfinish);
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) return {nullptr, &PQfinish};
  char* quoted = PQescapeIdentifier(conn.get(), channel.c_str(), channel.size());
  if (!quoted) return {nullptr, &PQfinish};
  const std::string command = std::string("LISTEN ") + quoted;
  PQfreemem(quoted);
  PGresult* result = PQexec(conn.get(), command.c_str());
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  if (!ok) return {nullptr, &PQfinish};
  return conn;
}

}  // namespace

PgListener::PgListener(std::string conninfo, std::string channel, OnNotify on_notify,
                       OnState on_state)
    : conninfo_(std::move(conninfo)),
      channel_(std::move(channel)),
      on_notify_(std::move(on_notify)),
      on_state_(std::move(on_state)) {
  thread_ = std::thread([this] { run(); });
}

PgListener::~PgListener() {
  stop();
}

void PgListener::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PgListener::run() {
  auto pause = kFirstRetry;
  bool reported_down = false;
  while (!stop_) {
    Connection conn = listen(conninfo_, channel_);
    ++attempts_;
    if (!conn) {
      if (!reported_down) {
        std::cerr << "events: cannot listen for other instances' changes; retrying\n";
        on_state_(false);
        reported_down = true;
      }
      for (auto waited = std::chrono::milliseconds(0); waited < pause && !stop_;
           waited += std::chrono::milliseconds(kPollMs))
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestRetry);
      continue;
    }
    pause = kFirstRetry;
    if (reported_down) std::cerr << "events: listening again\n";
    reported_down = false;
    on_state_(true);

    while (!stop_) {
      pollfd pfd{PQsocket(conn.get()), POLLIN, 0};
      if (poll(&pfd, 1, kPollMs) < 0) break;
      if (!PQconsumeInput(conn.get())) break;  // the connection is gone
      while (PGnotify* n = PQnotifies(conn.get())) {
        on_notify_(n->extra ? n->extra : "");
        PQfreemem(n);
      }
      if (PQstatus(conn.get()) != CONNECTION_OK) break;
    }
    if (!stop_) {
      std::cerr << "events: lost the listening connection; reconnecting\n";
      on_state_(false);
      reported_down = true;
    }
  }
}

}  // namespace pelorin::server::events

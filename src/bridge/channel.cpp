#include "bridge/channel.hpp"

#include <memory>

namespace pelorin::host::bridge {

nlohmann::json envelope(const Outcome& outcome) {
  if (outcome) return {{"ok", outcome.value().value}};
  return {{"error", {{"code", outcome.error().code}, {"message", outcome.error().message}}}};
}

Respond answer_once(Respond send) {
  auto pending = std::make_shared<Respond>(std::move(send));
  return [pending](Outcome outcome) {
    if (!*pending) return;
    const Respond send = std::exchange(*pending, nullptr);
    send(std::move(outcome));
  };
}

}  // namespace pelorin::host::bridge

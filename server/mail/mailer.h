#pragma once
// Outgoing mail: SMTP through libcurl when configured, otherwise .eml files in
// an outbox folder, otherwise refused with `email_not_configured`.
#include <filesystem>
#include <memory>
#include <string>

#include "core/error.h"

namespace pelorin::server {

struct Settings;

struct Mail {
  std::string to;
  std::string subject;
  std::string text;  // plain UTF-8 body
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual bool configured() const = 0;
  virtual Status send(const Mail& mail) = 0;
};

std::unique_ptr<Mailer> make_mailer(const Settings& settings);

// The RFC 5322 message text of `mail` (headers, blank line, body).
std::string format_message(const Mail& mail, const std::string& from);

}  // namespace pelorin::server

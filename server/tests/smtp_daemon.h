#pragma once
// A real mail server for tests: the system's Exim, started by the test as an
// unprivileged process on a loopback port with a throwaway certificate, a
// login of the test's choosing and one mailbox file that collects every mail.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace pelorin::test {

class SmtpDaemon {
 public:
  enum class Tls {
    offered,      // STARTTLS advertised and granted; login only after it
    not_offered,  // no STARTTLS in the greeting's list
    refused,      // STARTTLS advertised, then answered with a refusal
  };

  // The daemon's binary, or "" when no Exim is installed.
  static std::filesystem::path binary();

  SmtpDaemon(Tls tls, std::string user, std::string password);
  ~SmtpDaemon();
  SmtpDaemon(const SmtpDaemon&) = delete;
  SmtpDaemon& operator=(const SmtpDaemon&) = delete;

  // Writes the certificate and configuration, starts the daemon and waits
  // until it accepts connections; throws with its log on failure.
  void start();

  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  // The certificate a client must trust (self-signed, for 127.0.0.1 and localhost).
  std::filesystem::path certificate() const { return dir_ / "cert.pem"; }
  // Every mail delivered so far, in mbox form ("" when none).
  std::string mailbox() const;
  // Waits up to `seconds` until a delivery has completed; the mailbox then.
  std::string wait_for_mail(int seconds) const;
  // What the daemon logged (in the foreground it logs to standard error).
  std::string log() const;

 private:
  Tls tls_;
  std::string user_, password_;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace pelorin::test

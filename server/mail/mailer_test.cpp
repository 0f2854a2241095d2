// Outgoing mail: the message text, the outbox folder, and SMTP to servers on
// loopback (a plain one of ours, and the system's Exim).
#include "mail/mailer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/settings.h"
#include "core/crypto.h"
#include "tests/smtp_daemon.h"

using namespace pelorin::server;
namespace fs = std::filesystem;

TEST(MailMessage, CrlfLinesSingleDotsAndEncodedSubject) {
  crypto_init();
  const std::string text =
      format_message({"pastor@example.org", "重设 password", "line one\n.hidden dot\r\nlast"},
                     "office@example.org");
  // Headers end at the first empty line; the body follows in CRLF lines.
  const auto split = text.find("\r\n\r\n");
  ASSERT_NE(split, std::string::npos);
  const std::string headers = text.substr(0, split);
  EXPECT_NE(headers.find("From: office@example.org\r\n"), std::string::npos);
  EXPECT_NE(headers.find("To: pastor@example.org\r\n"), std::string::npos);
  // Non-ASCII subjects travel as an RFC 2047 word ("重设 password" in base64).
  EXPECT_NE(headers.find("Subject: =?UTF-8?B?6YeN6K6+IHBhc3N3b3Jk?="), std::string::npos);
  // The message as its reader sees it: the SMTP transport doubles a leading
  // dot on the wire, so doubling it here too would deliver two dots.
  EXPECT_EQ(text.substr(split + 4), "line one\r\n.hidden dot\r\nlast\r\n");
}

TEST(MailOutbox, WritesOneFilePerMailAndRefusesHeaderInjection) {
  crypto_init();
  const fs::path dir = fs::temp_directory_path() / ("pelorin-outbox-" + random_token(8));
  Settings settings;
  settings.mail_dir = dir;
  settings.mail_from = "office@example.org";
  const auto mailer = make_mailer(settings);
  ASSERT_TRUE(mailer->configured());

  EXPECT_TRUE(mailer->send({"a@example.org", "Hello", "Body"}).ok());
  // A line break in a header value would let the sender add headers of its own.
  EXPECT_EQ(mailer->send({"a@example.org\r\nBcc: x@evil.example", "Hi", "B"}).error(),
            Err::email_send_failed);
  EXPECT_EQ(mailer->send({"a@example.org", "Hi\nBcc: x@evil.example", "B"}).error(),
            Err::email_send_failed);

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".eml");
  std::ifstream in(files[0], std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_NE(content.str().find("Subject: Hello\r\n"), std::string::npos);
  fs::remove_all(dir);
}

TEST(MailOutbox, WithNeitherServerNorFolderMailIsRefused) {
  const auto mailer = make_mailer(Settings{});
  EXPECT_FALSE(mailer->configured());
  EXPECT_EQ(mailer->send({"a@example.org", "Hi", "B"}).error(), Err::email_not_configured);
}

// A server on loopback that speaks SMTP but offers no STARTTLS, and records what it is told.
namespace {
class PlainSmtpServer {
 public:
  PlainSmtpServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    listen(fd_, 1);
    thread_ = std::thread([this] { serve(); });
  }
  ~PlainSmtpServer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int port = 0;
  std::string heard;

 private:
  void serve() {
    const int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    const auto say = [c](const std::string& s) {
      (void)::send(c, s.data(), s.size(), MSG_NOSIGNAL);
    };
    say("220 plain.test ESMTP\r\n");
    char buf[4096];
    ssize_t n;
    while ((n = recv(c, buf, sizeof buf, 0)) > 0) {
      const std::string line(buf, static_cast<size_t>(n));
      heard += line;
      if (line.rfind("EHLO", 0) == 0)
        say("250-plain.test\r\n250 AUTH PLAIN LOGIN\r\n");
      else if (line.rfind("DATA", 0) == 0)
        say("354 go on\r\n");
      else if (line.rfind("QUIT", 0) == 0)
        break;
      else
        say("250 ok\r\n");
    }
    close(c);
  }
  int fd_ = -1;
  std::thread thread_;
};
}  // namespace

TEST(MailSmtp, ServerWithoutTlsIsAFailureNotASend) {
  crypto_init();
  PlainSmtpServer server;
  Settings settings;
  settings.smtp_url = "smtp://127.0.0.1:" + std::to_string(server.port);
  settings.smtp_user = "office";
  settings.smtp_password = "secret password";
  settings.mail_from = "office@example.org";
  const auto mailer = make_mailer(settings);
  EXPECT_EQ(mailer->send({"pastor@example.org", "Invite", "https://church.example/x"}).error(),
            Err::email_send_failed);
  // It spoke to the server, but neither the password nor the mail went over the plain line.
  EXPECT_NE(server.heard.find("EHLO"), std::string::npos) << server.heard;
  EXPECT_EQ(server.heard.find("AUTH"), std::string::npos) << server.heard;
  EXPECT_EQ(server.heard.find("DATA"), std::string::npos) << server.heard;
}

// Through the system's own mail server (Exim) on loopback, started by the test
// without root, with a throwaway certificate trusted through the CA setting.
class MailThroughExim : public ::testing::Test {
 protected:
  void SetUp() override {
    if (pelorin::test::SmtpDaemon::binary().empty())
      GTEST_SKIP() << "Exim is not installed (Debian package exim4-daemon-light): "
                      "no real mail server to send through";
    crypto_init();
  }
  Settings settings_for(const pelorin::test::SmtpDaemon& daemon, bool trusted = true) const {
    Settings s;
    s.smtp_url = daemon.url();
    s.smtp_user = "office";
    s.smtp_password = password;
    s.mail_from = "office@example.org";
    if (trusted) s.smtp_ca_file = daemon.certificate();
    return s;
  }
  const std::string password = "pw " + random_token(12);
};

TEST_F(MailThroughExim, DeliversOverStartTlsAfterLoginWithDotsAsWritten) {
  pelorin::test::SmtpDaemon daemon(pelorin::test::SmtpDaemon::Tls::offered, "office", password);
  daemon.start();
  const auto mailer = make_mailer(settings_for(daemon));
  const auto sent =
      mailer->send({"pastor@example.org", "Invite", "first\n.one dot\n..two dots\n.\nlast"});
  ASSERT_TRUE(sent.ok()) << daemon.log();
  const std::string box = daemon.wait_for_mail(10);
  // "esmtpsa": received over TLS, after a login.
  EXPECT_NE(box.find("with esmtpsa"), std::string::npos) << box;
  EXPECT_NE(box.find("To: pastor@example.org"), std::string::npos) << box;
  // Each line arrives as written: stuffed once for the wire, unstuffed by the server.
  EXPECT_NE(box.find("\nfirst\n.one dot\n..two dots\n.\nlast\n"), std::string::npos) << box;
}

TEST_F(MailThroughExim, WithoutTlsOrWithAnUntrustedCertificateNothingIsSent) {
  using Tls = pelorin::test::SmtpDaemon::Tls;
  const struct {
    const char* what;
    Tls tls;
    bool trusted;
  } cases[] = {{"no STARTTLS offered", Tls::not_offered, true},
               {"STARTTLS refused", Tls::refused, true},
               {"certificate not trusted", Tls::offered, false}};
  for (const auto& c : cases) {
    pelorin::test::SmtpDaemon daemon(c.tls, "office", password);
    daemon.start();
    const auto mailer = make_mailer(settings_for(daemon, c.trusted));
    const auto sent = mailer->send({"pastor@example.org", "Invite", "https://church.example/x"});
    ASSERT_FALSE(sent.ok()) << c.what;
    EXPECT_EQ(sent.error(), Err::email_send_failed) << c.what;
    EXPECT_EQ(daemon.mailbox(), "") << c.what;
    EXPECT_EQ(daemon.log().find("<="), std::string::npos) << c.what << "\n" << daemon.log();
  }
}

// Outgoing mail without a mail server: the message text and the outbox folder.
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

using namespace pelorin::server;
namespace fs = std::filesystem;

TEST(MailMessage, SmtpLineEndsDotStuffingAndEncodedSubject) {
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
  // A line starting with a dot would end the SMTP DATA early unless doubled.
  EXPECT_EQ(text.substr(split + 4), "line one\r\n..hidden dot\r\nlast\r\n");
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

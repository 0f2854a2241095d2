// Outgoing mail without a mail server: the message text and the outbox folder.
#include "mail/mailer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

// A section invitation mailed by the real service through the system's mail
// server (Exim) on loopback: over STARTTLS, after a login whose password the
// service reads from its environment; a server without TLS gets nothing and
// the manager is told the mail failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "tests/server_fixture.h"
#include "tests/smtp_daemon.h"

using namespace pelorin::test;

namespace {

// A service sending through `daemon`, its SMTP password set only in its environment.
std::unique_ptr<TestServer> service_for(const SmtpDaemon& daemon, const std::string& password) {
  auto server = std::make_unique<TestServer>(std::vector<std::string>{
      "--smtp-url", daemon.url(), "--smtp-user", "office", "--smtp-ca-file",
      daemon.certificate().string(), "--mail-from", "office@church.example"});
  setenv("PELORIN_SMTP_PASSWORD", password.c_str(), 1);
  server->start();
  unsetenv("PELORIN_SMTP_PASSWORD");
  return server;
}

HttpResult invite_verse_pastor(TestServer& server) {
  const std::string manager = server.token_for("creator");
  const auto created =
      server.send("POST", "/v1/bulletins", {{"serviceDate", "2099-06-14"}}, manager);
  EXPECT_EQ(created.status, 201) << created.body;
  const std::string id = created.json()["bulletin"]["id"];
  return server.send("POST", "/v1/bulletins/" + id + "/sections/verse_of_week/invite",
                     {{"email", "pastor@example.org"}}, manager);
}

}  // namespace

TEST(InvitationMailOverSmtp, ArrivesOverStartTlsOrIsReportedAsFailed) {
  if (SmtpDaemon::binary().empty())
    GTEST_SKIP() << "Exim is not installed (Debian package exim4-daemon-light): "
                    "no real mail server to send through";
  std::random_device rd;
  const std::string password = "pw-" + std::to_string(rd()) + std::to_string(rd());

  SmtpDaemon mail_server(SmtpDaemon::Tls::offered, "office", password);
  mail_server.start();
  const auto service = service_for(mail_server, password);
  const auto sent = invite_verse_pastor(*service);
  ASSERT_EQ(sent.status, 200) << sent.body << "\n" << mail_server.log();
  const std::string box = mail_server.wait_for_mail(10);
  EXPECT_NE(box.find(sent.json()["inviteUrl"].get<std::string>()), std::string::npos) << box;
  EXPECT_NE(box.find("To: pastor@example.org"), std::string::npos) << box;
  EXPECT_NE(box.find("with esmtpsa"), std::string::npos) << box;  // TLS, then a login

  SmtpDaemon plain_server(SmtpDaemon::Tls::not_offered, "office", password);
  plain_server.start();
  const auto refused_service = service_for(plain_server, password);
  const auto failed = invite_verse_pastor(*refused_service);
  EXPECT_EQ(failed.status, 502) << failed.body;
  EXPECT_EQ(failed.error(), "email_send_failed");
  EXPECT_EQ(plain_server.mailbox(), "");
}

#include "tests/smtp_daemon.h"

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/server_fixture.h"

namespace pelorin::test {
namespace fs = std::filesystem;

namespace {

// Inside an Exim expansion `\`, `$`, `{` and `}` are special.
std::string expansion_literal(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '$' || c == '{' || c == '}') out += '\\';
    out += c;
  }
  return out;
}

// Runs `argv` with its output appended to `log`; as `uid`/`gid` when given.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& log, uid_t uid = 0,
            gid_t gid = 0) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(fd, 1);
  dup2(fd, 2);
  if (uid != 0 && uid != geteuid() &&
      (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
    _exit(126);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

}  // namespace

fs::path SmtpDaemon::binary() {
  for (const char* p : {"/usr/sbin/exim4", "/usr/sbin/exim"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return {};
}

SmtpDaemon::SmtpDaemon(Tls tls, std::string user, std::string password)
    : tls_(tls), user_(std::move(user)), password_(std::move(password)) {}

SmtpDaemon::~SmtpDaemon() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

void SmtpDaemon::start() {
  const fs::path exim = binary();
  if (exim.empty()) throw std::runtime_error("no Exim installed");
  dir_ = make_temp_dir("pelorin-smtp-");
  fs::create_directories(dir_ / "spool");
  port_ = free_port();

  int status = 0;
  const pid_t openssl =
      spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
             "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", (dir_ / "key.pem").string(),
             "-out", certificate().string()},
            dir_ / "openssl.log");
  waitpid(openssl, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("openssl could not make a certificate: " +
                             read_text(dir_ / "openssl.log"));

  // Never as root: a test run by root hands the daemon to `nobody`. Exim
  // itself gives up its set-user-id privilege for a configuration of ours.
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("no user nobody to run the mail server as");
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }

  const std::string d = dir_.string();
  const std::string check = "${if and {{eq{$auth2}{" + expansion_literal(user_) + "}}{eq{$auth3}{" +
                            expansion_literal(password_) + "}}}}";
  std::ostringstream conf;
  conf << "primary_hostname = smtp.test\n"
       << "spool_directory = " << d << "/spool\n"
       << "exim_user = " << uid << "\nexim_group = " << gid << "\n"
       << "daemon_smtp_ports = " << port_ << "\nlocal_interfaces = 127.0.0.1\n"
       << "keep_environment =\n"
       << "tls_certificate = " << d << "/cert.pem\ntls_privatekey = " << d << "/key.pem\n"
       << "tls_advertise_hosts = " << (tls_ == Tls::not_offered ? "" : "*") << "\n"
       << (tls_ == Tls::refused ? "acl_smtp_starttls = refuse\n" : "")
       // The login is offered only on an encrypted connection.
       << "auth_advertise_hosts = ${if eq{$tls_in_cipher}{}{}{*}}\n"
       << "acl_smtp_rcpt = recipient\n"
       << "begin acl\n"
       << "refuse:\n  deny message = no TLS here\n"
       << "recipient:\n  accept authenticated = *\n  deny message = sign in first\n"
       << "begin routers\n"
       << "everyone:\n  driver = accept\n  transport = mailbox\n"
       << "begin transports\n"
       << "mailbox:\n  driver = appendfile\n  file = " << d << "/mailbox\n"
       << "  user = " << uid << "\n  group = " << gid << "\n"
       << "begin authenticators\n"
       << "plain:\n  driver = plaintext\n  public_name = PLAIN\n  server_prompts = :\n"
       << "  server_condition = " << check << "\n  server_set_id = $auth2\n";
  const fs::path config = dir_ / "exim.conf";
  {
    std::ofstream out(config);
    out << conf.str();
  }
  fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
  if (geteuid() == 0) {
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (chown(e.path().c_str(), uid, gid) != 0) throw std::runtime_error("chown failed");
    }
    if (chown(dir_.c_str(), uid, gid) != 0) throw std::runtime_error("chown failed");
  }

  pid_ = spawn({exim.string(), "-C", config.string(), "-bdf"}, dir_ / "exim.out", uid, gid);
  for (int i = 0; i < 250; ++i) {
    if (accepts_connections(port_)) return;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the mail server exited at start:\n" + log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("the mail server did not start listening:\n" + log());
}

std::string SmtpDaemon::mailbox() const {
  return read_text(dir_ / "mailbox");
}

std::string SmtpDaemon::wait_for_mail(int seconds) const {
  // Exim delivers from a process of its own just after it accepts the mail,
  // and logs "Completed" once the mailbox holds all of it.
  for (int i = 0; i < seconds * 20; ++i) {
    if (log().find("Completed") != std::string::npos) return mailbox();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

std::string SmtpDaemon::log() const {
  return read_text(dir_ / "exim.out");
}

}  // namespace pelorin::test

#include "mail/mailer.h"

#include <curl/curl.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <iostream>

#include "app/settings.h"
#include "core/crypto.h"
#include "core/time.h"
#include "store/blob_store.h"

namespace pelorin::server {
namespace {

bool has_line_break(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

// Header values with non-ASCII text are sent as RFC 2047 base64 words.
std::string encode_header(const std::string& value) {
  bool ascii = true;
  for (unsigned char c : value) ascii = ascii && c < 0x80;
  if (ascii) return value;
  static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < value.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(value[i]) << 16) |
                       (i + 1 < value.size() ? static_cast<unsigned char>(value[i + 1]) << 8 : 0) |
                       (i + 2 < value.size() ? static_cast<unsigned char>(value[i + 2]) : 0);
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    out += i + 1 < value.size() ? kB64[(n >> 6) & 63] : '=';
    out += i + 2 < value.size() ? kB64[n & 63] : '=';
  }
  return "=?UTF-8?B?" + out + "?=";
}

std::string rfc5322_date() {
  char buf[64];
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

class NoMailer final : public Mailer {
 public:
  bool configured() const override { return false; }
  Status send(const Mail&) override { return Err::email_not_configured; }
};

class OutboxMailer final : public Mailer {
 public:
  OutboxMailer(std::filesystem::path dir, std::string from)
      : dir_(std::move(dir)), from_(std::move(from)) {
    std::filesystem::create_directories(dir_);
  }
  bool configured() const override { return true; }
  Status send(const Mail& mail) override {
    if (has_line_break(mail.to) || has_line_break(mail.subject)) return Err::email_send_failed;
    // Time first so a listing shows the outbox in the order mails were sent.
    const std::string name = std::to_string(system_now_ms()) + "-" + random_token(6) + ".eml";
    const auto tmp = dir_ / ("." + name + ".part");
    store::write_file_durably(tmp, format_message(mail, from_));
    std::filesystem::rename(tmp, dir_ / name);
    return ok();
  }

 private:
  std::filesystem::path dir_;
  std::string from_;
};

class SmtpMailer final : public Mailer {
 public:
  explicit SmtpMailer(const Settings& s)
      : url_(s.smtp_url),
        user_(s.smtp_user),
        password_(s.smtp_password),
        from_(s.mail_from),
        ca_file_(s.smtp_ca_file.string()) {}
  bool configured() const override { return true; }

  Status send(const Mail& mail) override {
    if (has_line_break(mail.to) || has_line_break(mail.subject)) return Err::email_send_failed;
    if (from_.empty() || has_line_break(from_)) return Err::invalid_mail_from;
    Payload payload{format_message(mail, from_), 0};
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return Err::email_send_failed;
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    if (!user_.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, user_.c_str());
    if (!password_.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    // TLS or nothing: a server that does not offer STARTTLS would otherwise get the
    // password and the invitation links in the clear.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!ca_file_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from_ + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &SmtpMailer::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    const CURLcode rc = curl_easy_perform(curl);
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK) return ok();
    std::cerr << "mail: SMTP send failed: " << curl_easy_strerror(rc) << " (reply " << reply
              << ")\n";
    // The reply codes below mean something only as the answer to MAIL FROM,
    // RCPT TO or DATA; earlier (a refused STARTTLS, an untrusted certificate,
    // a refused login) the mail simply was not sent.
    if (rc != CURLE_SEND_ERROR || reply == 0) return Err::email_send_failed;
    // 550/553 on MAIL FROM usually means the sender address is refused; 554
    // with a relay refusal usually means this machine may not send.
    if (reply == 553 || reply == 555) return Err::invalid_mail_from;
    if (reply == 554) return Err::smtp_ip_unauthorized;
    return Err::email_send_failed;
  }

 private:
  struct Payload {
    std::string text;
    std::size_t offset;
  };
  static size_t read(char* buf, size_t size, size_t n, void* user) noexcept {
    auto* p = static_cast<Payload*>(user);
    const size_t room = size * n;
    const size_t left = p->text.size() - p->offset;
    const size_t take = std::min(room, left);
    std::copy_n(p->text.data() + p->offset, take, buf);
    p->offset += take;
    return take;
  }

  std::string url_, user_, password_, from_, ca_file_;
};

}  // namespace

std::string format_message(const Mail& mail, const std::string& from) {
  std::string body;
  body.reserve(mail.text.size() + 64);
  // CRLF line ends, as the message format wants. A dot at a line start stays
  // single: the SMTP transport doubles it on the wire, and an outbox file holds
  // the message as its reader sees it.
  for (const char c : mail.text) {
    if (c == '\r') continue;
    if (c == '\n')
      body += "\r\n";
    else
      body += c;
  }
  std::string out;
  out += "Date: " + rfc5322_date() + "\r\n";
  out += "From: " + (from.empty() ? std::string("pelorin@localhost") : from) + "\r\n";
  out += "To: " + mail.to + "\r\n";
  out += "Subject: " + encode_header(mail.subject) + "\r\n";
  out += "Message-ID: <" + random_token(16) + "@pelorin>\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
  out += body;
  out += "\r\n";
  return out;
}

std::unique_ptr<Mailer> make_mailer(const Settings& settings) {
  if (!settings.smtp_url.empty()) return std::make_unique<SmtpMailer>(settings);
  if (!settings.mail_dir.empty())
    return std::make_unique<OutboxMailer>(settings.mail_dir, settings.mail_from);
  return std::make_unique<NoMailer>();
}

}  // namespace pelorin::server

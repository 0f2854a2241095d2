#pragma once
// The drive reached as a service account: the account's key file (JSON with
// client_email, private_key and token_uri, as the drive's console hands it
// out) signs a JWT that buys an access token, kept until shortly before it
// expires; files are listed, read and exported over HTTPS with libcurl. The
// private key never leaves this object and is never logged.
#include <filesystem>
#include <mutex>

#include "core/time.h"
#include "rotation/drive.h"

namespace pelorin::server::rotation {

struct DriveClientConfig {
  std::filesystem::path key_file;
  std::string api_base = "https://www.googleapis.com";
  long timeout_ms = 20000;
};

class DriveClient : public Drive {
 public:
  // Reads the key file; a missing or unusable one leaves the client unconfigured.
  DriveClient(DriveClientConfig config, Clock clock);

  bool configured() const override { return !email_.empty(); }
  std::string account_email() const override { return email_; }
  Result<std::vector<DriveItem>> list(const std::string& folder_id) override;
  Result<DriveItem> metadata(const std::string& file_id) override;
  Result<std::string> download(const DriveItem& item) override;

 private:
  struct Answer {
    long status = 0;
    std::string body;
  };
  Result<std::string> access_token();
  // GET with the access token; transport failures and 5xx → drive_request_failed.
  Result<Answer> get(const std::string& url);

  DriveClientConfig config_;
  Clock clock_;
  std::string email_, private_key_, token_uri_;
  std::mutex mu_;
  std::string token_;
  std::int64_t token_expires_ms_ = 0;
};

}  // namespace pelorin::server::rotation

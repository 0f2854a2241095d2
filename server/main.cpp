// pelorin-server: the backend service and its operator commands.
#include <curl/curl.h>

#include <iostream>
#include <string>
#include <vector>

#include "accounts/service.h"
#include "app/app.h"
#include "app/settings.h"
#include "core/crypto.h"
#include "store/move.h"

using namespace pelorin::server;

namespace {

int add_user(App& app, const Command& cmd) {
  const auto role = parse_role(cmd.role);
  if (!role) {
    std::cerr << "unknown role \"" << cmd.role
              << "\" (admin, worship_team, creator, member, vip)\n";
    return 2;
  }
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  auto& accounts = app.registry().get<accounts::AccountsService>();
  accounts::NewUser u{
      cmd.email, password,
      cmd.first_name.empty() ? cmd.email.substr(0, cmd.email.find('@')) : cmd.first_name,
      cmd.last_name};
  const auto result = accounts.add_user(u, *role);
  if (!result) {
    std::cerr << "cannot add the user: " << error_code(result.error()) << '\n';
    return 1;
  }
  std::cout << "added " << result->email << " (" << role_name(result->role) << "), id "
            << result->id << '\n';
  return 0;
}

int add_api_key(App& app, const Command& cmd) {
  const auto role = parse_role(cmd.role);
  if (!role) {
    std::cerr << "unknown role \"" << cmd.role
              << "\" (admin, worship_team, creator, member, vip)\n";
    return 2;
  }
  auto& accounts = app.registry().get<accounts::AccountsService>();
  std::cout << accounts.add_api_key(*role, cmd.label) << '\n';
  std::cerr << "Store this key now: it is shown only once.\n";
  return 0;
}

int list_api_keys(App& app) {
  for (const auto& k : app.registry().get<accounts::AccountsService>().list_api_keys())
    std::cout << k.id << '\t' << role_name(k.role) << '\t' << k.created_at << '\t' << k.label
              << '\n';
  return 0;
}

int revoke_api_key(App& app, const Command& cmd) {
  if (!app.registry().get<accounts::AccountsService>().revoke_api_key(cmd.key_id)) {
    std::cerr << "no key with id " << cmd.key_id << " (see api-keys list)\n";
    return 1;
  }
  std::cout << "revoked " << cmd.key_id << '\n';
  return 0;
}

// Copies the church's SQLite data folder into an empty PostgreSQL database.
// Both sides are opened as the service would open them, so each is migrated
// to this build's schema first.
int migrate(const Command& cmd) {
  Settings from = cmd.settings;
  from.database_url = cmd.migrate_from;
  from.blob_store = "folder";
  from.workers = 2;
  Settings to = cmd.settings;
  to.database_url = cmd.migrate_to;
  to.workers = 2;
  App source(from);
  App target(to);
  std::cout << "moving " << from.sqlite_path().string() << " and the files in "
            << (from.data_dir / "blobs").string() << " to PostgreSQL" << std::endl;
  try {
    const auto r = store::move_church(source.store(), source.blobs(), target.store(),
                                      target.blobs(), {to.blob_store != "folder"}, std::cout);
    std::cout << "moved " << r.rows << " records in " << r.tables << " tables and " << r.files
              << " files (" << r.bytes << " bytes); " << r.files_there
              << " files were there already; row counts checked" << std::endl;
    if (r.files_missing > 0) {
      std::cout << r.files_missing
                << " stored files were missing or damaged in the source (listed above)"
                << std::endl;
    }
    return 0;
  } catch (const store::MoveRefused& e) {
    std::cerr << "pelorin-server migrate: refused: " << e.what() << '\n';
    return 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Command cmd;
  try {
    cmd = parse_command_line(std::vector<std::string>(argv + 1, argv + argc), process_env());
  } catch (const std::invalid_argument& e) {
    std::cerr << "pelorin-server: " << e.what() << '\n';
    return 2;
  }
  if (cmd.kind == Command::Kind::help) {
    // Asked for: the answer. Nothing asked: the usage, as a mistake.
    (argc > 1 ? std::cout : std::cerr) << help_text();
    return argc > 1 ? 0 : 2;
  }
  try {
    crypto_init();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (cmd.kind == Command::Kind::migrate) return migrate(cmd);
    App app(cmd.settings);
    switch (cmd.kind) {
      case Command::Kind::serve:
        app.serve();
        return 0;
      case Command::Kind::users_add:
        return add_user(app, cmd);
      case Command::Kind::api_keys_add:
        return add_api_key(app, cmd);
      case Command::Kind::api_keys_list:
        return list_api_keys(app);
      case Command::Kind::api_keys_revoke:
        return revoke_api_key(app, cmd);
      case Command::Kind::help:
      case Command::Kind::migrate:
        break;
    }
  } catch (const std::exception& e) {
    std::cerr << "pelorin-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

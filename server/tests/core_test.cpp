// Pure rules of the service core: error table, roles, parsing helpers, settings.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "app/settings.h"
#include "core/error.h"
#include "core/roles.h"
#include "core/time.h"
#include "http/access.h"
#include "http/router.h"
#include "http/workers.h"

using namespace pelorin::server;

TEST(ErrorTable, CodesAreDistinctAnd401IsOnlyForCredentials) {
  std::set<std::string_view> codes;
  for (int i = 0; i <= static_cast<int>(Err::api_unavailable); ++i) {
    const auto& info = error_info(static_cast<Err>(i));
    EXPECT_TRUE(codes.insert(info.code).second) << info.code;
    if (info.status == 401) {
      EXPECT_TRUE(info.code == "unauthorized" || info.code == "invalid_refresh_token") << info.code;
    }
    EXPECT_GE(info.status, 400);
  }
  EXPECT_EQ(error_code(Err::rate_limit_exceeded), "rate_limit_exceeded");
  EXPECT_EQ(error_info(Err::rate_limit_exceeded).status, 429);
  EXPECT_EQ(error_info(Err::api_unavailable).code, "api_unavailable");
}

TEST(Roles, PermissionFlagsFollowTheRoleTable) {
  // Columns: admin, worship_team, creator, member, vip.
  const std::map<Permission, std::array<bool, 5>> table = {
      {Permission::edit, {true, false, false, false, false}},
      {Permission::manage_bulletin, {true, false, true, false, false}},
      {Permission::view_bulletin, {true, true, true, false, false}},
      {Permission::playlists, {true, true, true, true, false}},
      {Permission::upload, {true, true, true, false, false}},
      {Permission::download, {true, true, true, false, false}},
      {Permission::play_video, {true, true, true, false, true}},
      {Permission::signed_in, {true, true, true, true, true}},
  };
  const std::array roles = {Role::admin, Role::worship_team, Role::creator, Role::member,
                            Role::vip};
  for (const auto& [permission, allowed] : table) {
    for (std::size_t i = 0; i < roles.size(); ++i) {
      EXPECT_EQ(allows(permission, roles[i]), allowed[i])
          << role_name(roles[i]) << " " << static_cast<int>(permission);
    }
  }
  EXPECT_EQ(refusal(Permission::edit), Err::admin_required);
  EXPECT_EQ(refusal(Permission::manage_bulletin), Err::bulletin_forbidden);
  EXPECT_EQ(role_or_member("editor"), Role::member);
  EXPECT_FALSE(parse_role("Admin").has_value());
}

TEST(Wire, TimesAndEncodings) {
  EXPECT_EQ(iso_ms(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(iso_ms(1781406765123), "2026-06-14T03:12:45.123Z");
  EXPECT_EQ(http::percent_decode("a%20b%2Fc", false), "a b/c");
  EXPECT_EQ(http::percent_decode("a+b", true), "a b");
  EXPECT_FALSE(http::percent_decode("bad%2", false).has_value());
  EXPECT_FALSE(http::percent_decode("bad%zz", false).has_value());
  const auto q = http::parse_query("limit=100&access_token=a%2Bb&&flag");
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[1].second, "a+b");
  EXPECT_EQ(q[2].first, "flag");
  EXPECT_TRUE(is_clean_text("詩歌 ok"));
  EXPECT_FALSE(is_clean_text(std::string("a\0b", 3)));
  EXPECT_FALSE(is_clean_text("\xff"));
  EXPECT_FALSE(is_clean_text("\xe8\xa9"));      // cut short
  EXPECT_FALSE(is_clean_text("\xc0\xaf"));      // overlong '/'
  EXPECT_FALSE(is_clean_text("\xed\xa0\x80"));  // surrogate
  EXPECT_EQ(clean_text(std::string("a\0b\xff\xe8\xa9\xa9", 7)), "ab\xEF\xBF\xBD詩");
  EXPECT_EQ(http::bearer_token("Bearer abc"), "abc");
  EXPECT_EQ(http::bearer_token("bearer  abc "), "abc");
  EXPECT_EQ(http::bearer_token("Basic abc"), "");
  EXPECT_EQ(http::bearer_token("Bearer "), "");
}

TEST(SettingsParsing, CommandLineWinsOverEnvironment) {
  std::map<std::string, std::string> env = {
      {"PELORIN_LISTEN", "0.0.0.0:9000"},
      {"PELORIN_PUBLIC_ORIGIN", "https://a.example,https://b.example"},
      {"PELORIN_ACCESS_TOKEN_TTL", "60"},
      {"HOME", "/home/pastor"}};
  const Env lookup = [&env](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  auto cmd =
      parse_command_line({"serve", "--listen", "[::1]:8080", "--access-token-ttl=5"}, lookup);
  EXPECT_EQ(cmd.kind, Command::Kind::serve);
  EXPECT_EQ(cmd.settings.listen_host, "::1");
  EXPECT_EQ(cmd.settings.listen_port, 8080);
  EXPECT_EQ(cmd.settings.access_token_ttl_s, 5);
  EXPECT_EQ(cmd.settings.public_origins,
            (std::vector<std::string>{"https://a.example", "https://b.example"}));
  EXPECT_EQ(cmd.settings.data_dir, "/home/pastor/.local/share/pelorin");
  EXPECT_EQ(cmd.settings.database_url, "sqlite:/home/pastor/.local/share/pelorin/pelorin.db");
  EXPECT_EQ(cmd.settings.link_origin(), "https://a.example");

  cmd = parse_command_line({"serve", "--public-origin", "https://c.example/"}, lookup);
  EXPECT_EQ(cmd.settings.public_origins, (std::vector<std::string>{"https://c.example/"}));
  EXPECT_EQ(cmd.settings.link_origin(), "https://c.example");

  for (const auto& bad : std::vector<std::vector<std::string>>{{"serve", "--listen", "8080"},
                                                               {"serve", "--listen", "h:99999"},
                                                               {"serve", "--bogus"},
                                                               {"serve", "--data"},
                                                               {"users", "add", "--email", "a@b.c"},
                                                               {"frobnicate"}}) {
    EXPECT_THROW(parse_command_line(bad, lookup), std::invalid_argument) << bad.back();
  }
  EXPECT_EQ(parse_command_line({"--help"}, lookup).kind, Command::Kind::help);
  EXPECT_EQ(parse_command_line({}, lookup).kind, Command::Kind::help);  // usage, not a crash
  EXPECT_THROW(parse_command_line({"users"}, lookup), std::invalid_argument);
  EXPECT_NE(help_text().find("--access-token-ttl"), std::string::npos);
}

// Capacity is the threads plus the queue, also for a burst that arrives before
// an idle thread has woken to take the job posted for it.
TEST(WorkerPool, BurstFillsIdleThreadsAndQueueBeforeRefusing) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  int accepted = 0;
  {
    http::WorkerPool pool(2, 2);
    for (int i = 0; i < 6; ++i) {
      const bool queued = pool.try_post([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
      });
      if (queued) ++accepted;
    }
    {
      std::lock_guard lock(m);
      release = true;
    }
    cv.notify_all();
  }
  EXPECT_EQ(accepted, 4);
}

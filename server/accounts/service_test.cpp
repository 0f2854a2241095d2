// Accounts without sockets: token lifetimes, rotation, resets, limits, first admin.
#include "accounts/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "accounts/module.h"
#include "core/crypto.h"
#include "tests/unit_store.h"

using namespace pelorin::server;
using namespace pelorin::server::accounts;

namespace {

class CapturingMailer final : public Mailer {
 public:
  bool configured() const override { return true; }
  Status send(const Mail& m) override {
    sent.push_back(m);
    return ok();
  }
  std::vector<Mail> sent;
};

class AccountsUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    crypto_init();
    store = std::make_unique<test::UnitStore>(add_migrations);
    AccountsConfig config;
    config.link_origin = "https://church.example";
    service = std::make_unique<AccountsService>(store->store(), mailer, config,
                                                [this] { return now.load(); });
  }
  Session signed_up(const std::string& email) {
    auto s = service->register_user({email, "password!", "Test", ""}, "10.0.0.1");
    EXPECT_TRUE(s.ok());
    return *s;
  }
  std::atomic<long long> now{1'800'000'000'000};
  CapturingMailer mailer;
  std::unique_ptr<test::UnitStore> store;
  std::unique_ptr<AccountsService> service;
};

constexpr long long kMinute = 60'000;
constexpr long long kHour = 60 * kMinute;

}  // namespace

TEST_F(AccountsUnit, AccessTokensLastAnHour) {
  const Session s = signed_up("a@example.org");
  EXPECT_EQ(s.expires_ms, now + kHour);
  ASSERT_TRUE(service->caller_from_access_token(s.token).has_value());
  EXPECT_EQ(service->caller_from_access_token(s.token)->role, Role::admin);
  now += kHour - 1;
  EXPECT_TRUE(service->caller_from_access_token(s.token).has_value());
  now += 1;
  EXPECT_FALSE(service->caller_from_access_token(s.token).has_value());
  EXPECT_FALSE(service->caller_from_access_token("not a token").has_value());
}

TEST_F(AccountsUnit, RefreshRotatesWithAShortGraceAndExpiresAfterThirtyDays) {
  const Session s = signed_up("a@example.org");
  auto first = service->refresh(s.refresh_token);
  ASSERT_TRUE(first.ok());
  EXPECT_NE(first->refresh_token, s.refresh_token);
  now += 59'000;
  EXPECT_TRUE(service->refresh(s.refresh_token).ok()) << "a second window within the grace";

  now += 30LL * 24 * kHour - 60'000;  // just before the newer token's thirty days end
  auto late = service->refresh(first->refresh_token);
  ASSERT_TRUE(late.ok());
  now += 30LL * 24 * kHour;
  EXPECT_EQ(service->refresh(late->refresh_token).error(), Err::invalid_refresh_token);
}

TEST_F(AccountsUnit, ARotatedRefreshTokenSeenAgainEndsItsSignIn) {
  struct Case {
    const char* what;
    int redemptions_in_grace;  // before the one that is refused
    long long then_wait_ms;
  } cases[] = {{"a second redemption in the grace", 1, 0},
               {"a redemption after the grace", 0, 61'000}};
  int n = 0;
  for (const auto& c : cases) {
    const Session s = signed_up("chain" + std::to_string(n++) + "@example.org");
    const Session other = *service->login(s.user.email, "password!", "1.1.1.1");
    auto next = service->refresh(s.refresh_token);
    ASSERT_TRUE(next.ok()) << c.what;
    for (int i = 0; i < c.redemptions_in_grace; ++i)
      EXPECT_TRUE(service->refresh(s.refresh_token).ok()) << c.what;
    now += c.then_wait_ms;
    EXPECT_EQ(service->refresh(s.refresh_token).error(), Err::invalid_refresh_token) << c.what;
    EXPECT_EQ(service->refresh(next->refresh_token).error(), Err::invalid_refresh_token)
        << c.what << ": the chain ended";
    EXPECT_TRUE(service->refresh(other.refresh_token).ok()) << c.what << ": other sign-ins stay";
  }
}

TEST_F(AccountsUnit, ResetTokensAreSingleUseAndExpireAfterAnHour) {
  signed_up("a@example.org");
  auto token_from_mail = [this] {
    const std::string& text = mailer.sent.back().text;
    const auto at = text.find("token=") + 6;
    return text.substr(at, text.find('\n', at) - at);
  };
  ASSERT_TRUE(service->forgot_password("A@example.org", "1.1.1.1").ok());
  ASSERT_EQ(mailer.sent.size(), 1u);
  EXPECT_EQ(mailer.sent[0].to, "a@example.org");
  EXPECT_NE(mailer.sent[0].text.find("https://church.example/reset-password?token="),
            std::string::npos);
  const std::string token = token_from_mail();
  EXPECT_TRUE(service->reset_password(token, "new password", "1.1.1.1").ok());
  EXPECT_EQ(service->reset_password(token, "newer password", "1.1.1.1").error(),
            Err::invalid_reset_token);
  EXPECT_TRUE(service->login("a@example.org", "new password", "1.1.1.1").ok());

  ASSERT_TRUE(service->forgot_password("a@example.org", "1.1.1.1").ok());
  const std::string late = token_from_mail();
  now += kHour;
  EXPECT_EQ(service->reset_password(late, "too late pw", "1.1.1.1").error(),
            Err::invalid_reset_token);

  EXPECT_TRUE(service->forgot_password("nobody@example.org", "1.1.1.1").ok());
  EXPECT_EQ(mailer.sent.size(), 2u);
}

TEST_F(AccountsUnit, RateLimitsCountPerAddressAndPerEmailPerMinute) {
  RateLimiter limiter([this] { return now.load(); });
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limiter.allow("email:a", 5));
  EXPECT_FALSE(limiter.allow("email:a", 5));
  EXPECT_TRUE(limiter.allow("email:b", 5));
  EXPECT_TRUE(limiter.allow("email:a", 0)) << "0 turns the limit off";
  now += kMinute;
  EXPECT_TRUE(limiter.allow("email:a", 5));
}

TEST_F(AccountsUnit, RateLimiterKeepsKeysAndTableBounded) {
  RateLimiter limiter([this] { return now.load(); }, kMinute, 3);
  // A long key is counted under its hash, still apart from its neighbours.
  const std::string long_a(1 << 20, 'a'), long_b = long_a + "b";
  EXPECT_TRUE(limiter.allow(long_a, 1));
  EXPECT_FALSE(limiter.allow(long_a, 1));
  EXPECT_TRUE(limiter.allow(long_b, 1));
  EXPECT_TRUE(limiter.allow("k", 1));
  // Full of running windows: a new key is refused, a known one still counted.
  EXPECT_FALSE(limiter.allow("new", 1));
  EXPECT_EQ(limiter.size(), 3u);
  now += kMinute;
  EXPECT_TRUE(limiter.allow("new", 1)) << "ended windows make room";
  EXPECT_EQ(limiter.size(), 1u);
}

TEST_F(AccountsUnit, FailedSignInsOfOneAddressDoNotLockOutAnother) {
  ASSERT_TRUE(service->register_user({"victim@example.org", "right password", "V", ""}, "1.1.1.1"));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(service->login("victim@example.org", "wrong", "6.6.6.6").error(),
              Err::invalid_credentials);
  EXPECT_EQ(service->login("victim@example.org", "wrong", "6.6.6.6").error(),
            Err::rate_limit_exceeded);
  EXPECT_TRUE(service->login("victim@example.org", "right password", "2.2.2.2").ok());
}

TEST_F(AccountsUnit, InputRules) {
  struct Case {
    std::string email;
    bool ok;
  };
  for (const auto& c : std::vector<Case>{{"a@b.co", true},
                                         {"first.last+tag@sub.example.org", true},
                                         {"", false},
                                         {"@b.co", false},
                                         {"a@b", false},
                                         {"a@@b.co", false},
                                         {"a b@c.co", false},
                                         {"a@b..co", false},
                                         {"a@b.co.", false},
                                         {"a\n@b.co", false}}) {
    EXPECT_EQ(check_email(c.email).ok(), c.ok) << c.email;
  }
  EXPECT_FALSE(check_password("1234567").ok());
  EXPECT_TRUE(check_password("密码密码密码密码").ok()) << "eight characters, not bytes";
  EXPECT_TRUE(check_last_name("").ok());
  EXPECT_FALSE(check_first_name("").ok());
  EXPECT_FALSE(check_first_name(std::string(101, 'x')).ok());
}

TEST_F(AccountsUnit, ConcurrentFirstRegistrationsMakeExactlyOneAdmin) {
  std::vector<std::thread> threads;
  std::atomic<int> admins{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      auto s = service->register_user(
          {"u" + std::to_string(i) + "@example.org", "password!", "U", ""}, "ip");
      if (s.ok() && s->user.role == Role::admin) ++admins;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(admins.load(), 1);
  EXPECT_EQ(service->list_users().size(), 4u);
}

#include "bridge/dispatcher.hpp"

#include <gtest/gtest.h>

using namespace pelorin::host;
using bridge::Group;

namespace {

bridge::Dispatcher make_dispatcher() {
  bridge::Dispatcher d(bridge::Permissions(
      {"main", "bulletin-slideshow-presenter", "bulletin-slideshow-projector"}));
  d.add("save_download", Group::own,
        [](bridge::Invocation&&, bridge::Respond r) { r(bridge::Outcome::success("saved")); });
  d.add("window_show", Group::windows,
        [](bridge::Invocation&&, bridge::Respond r) { r(bridge::Outcome::success()); });
  d.add("http_fetch", Group::network, [](bridge::Invocation&& call, bridge::Respond r) {
    r(bridge::Outcome::success(call.args.at("url").get<std::string>()));
  });
  return d;
}

bridge::Outcome call(const bridge::Dispatcher& d, const std::string& label,
                     const std::string& command, nlohmann::json args = nlohmann::json::object()) {
  bridge::Outcome out = bridge::Outcome::failure("no_answer", "");
  int answers = 0;
  d.dispatch({label, command, std::move(args), {}, std::nullopt}, [&](bridge::Outcome o) {
    out = std::move(o);
    ++answers;
  });
  EXPECT_EQ(answers, 1) << command;
  return out;
}

TEST(Dispatcher, PermissionFollowsTheWindowLabel) {
  const auto d = make_dispatcher();
  struct Case {
    std::string label;
    std::string command;
    bool allowed;
  };
  const Case cases[] = {
      {"main", "window_show", true},
      {"bulletin-slideshow-projector", "window_show", true},
      {"bulletin-slideshow-presenter", "window_show", true},
      {"stranger", "window_show", false},
      {"", "window_show", false},
      {"Main", "window_show", false},
      {"stranger", "save_download", true},  // the host's own commands stay open
      {"main", "save_download", true},
  };
  for (const auto& c : cases) {
    const auto out = call(d, c.label, c.command);
    EXPECT_EQ(out.ok(), c.allowed) << c.label << " " << c.command;
    if (!c.allowed) {
      EXPECT_EQ(out.error().code, "forbidden");
    }
  }
}

TEST(Dispatcher, UnknownAndMalformedCallsAreAnswered) {
  const auto d = make_dispatcher();
  EXPECT_EQ(call(d, "main", "no_such_thing").error().code, "unknown_command");
  EXPECT_EQ(call(d, "main", "http_fetch", {{"url", 42}}).error().code, "invalid_arguments");
  EXPECT_EQ(call(d, "main", "http_fetch").error().code, "invalid_arguments");
  EXPECT_EQ(call(d, "main", "http_fetch", {{"url", "http://x/"}}).value().value, "http://x/");
}

TEST(Dispatcher, ACommandThatAnswersTwiceOrAnswersThenThrowsReachesThePageOnce) {
  bridge::Dispatcher d(bridge::Permissions({"main"}));
  d.add("twice", Group::own, [](bridge::Invocation&&, bridge::Respond r) {
    r(bridge::Outcome::success(1));
    r(bridge::Outcome::success(2));
  });
  d.add("throws_late", Group::own, [](bridge::Invocation&&, bridge::Respond r) {
    r(bridge::Outcome::success(1));
    throw std::runtime_error("after the answer");
  });
  EXPECT_EQ(call(d, "main", "twice").value().value, 1);
  EXPECT_EQ(call(d, "main", "throws_late").value().value, 1);
}

TEST(Channel, EnvelopeIsOkOrCodeAndMessage) {
  EXPECT_EQ(bridge::envelope(bridge::Outcome::success({{"a", 1}})),
            nlohmann::json::parse(R"({"ok": {"a": 1}})"));
  EXPECT_EQ(bridge::envelope(bridge::Outcome::success()), nlohmann::json::parse(R"({"ok": null})"));
  EXPECT_EQ(
      bridge::envelope(bridge::Outcome::failure("save_failed", "/x: denied")),
      nlohmann::json::parse(R"({"error": {"code": "save_failed", "message": "/x: denied"}})"));
}

TEST(Dispatcher, RegisteringTwiceFailsAtStart) {
  auto d = make_dispatcher();
  EXPECT_THROW(d.add("window_show", Group::windows, [](bridge::Invocation&&, bridge::Respond) {}),
               std::logic_error);
}

}  // namespace

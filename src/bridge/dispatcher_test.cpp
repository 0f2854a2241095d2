#include "bridge/dispatcher.hpp"

#include <gtest/gtest.h>

using namespace pelorin::host;
using bridge::Group;

namespace {

bridge::Dispatcher make_dispatcher() {
  bridge::Dispatcher d(bridge::Permissions(
      {"main", "bulletin-slideshow-presenter", "bulletin-slideshow-projector"}));
  d.add("save_download", Group::own, [](platform::Invocation&&, platform::Respond r) {
    r(platform::Outcome::success("saved"));
  });
  d.add("window_show", Group::windows,
        [](platform::Invocation&&, platform::Respond r) { r(platform::Outcome::success()); });
  d.add("http_fetch", Group::network, [](platform::Invocation&& call, platform::Respond r) {
    r(platform::Outcome::success(call.args.at("url").get<std::string>()));
  });
  return d;
}

platform::Outcome call(const bridge::Dispatcher& d, const std::string& label,
                       const std::string& command, nlohmann::json args = nlohmann::json::object()) {
  platform::Outcome out = platform::Outcome::failure("no_answer", "");
  int answers = 0;
  d.dispatch({label, command, std::move(args), {}, std::nullopt}, [&](platform::Outcome o) {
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
    EXPECT_EQ(out.ok, c.allowed) << c.label << " " << c.command;
    if (!c.allowed) EXPECT_EQ(out.value.at("code"), "forbidden");
  }
}

TEST(Dispatcher, UnknownAndMalformedCallsAreAnswered) {
  const auto d = make_dispatcher();
  EXPECT_EQ(call(d, "main", "no_such_thing").value.at("code"), "unknown_command");
  EXPECT_EQ(call(d, "main", "http_fetch", {{"url", 42}}).value.at("code"), "invalid_arguments");
  EXPECT_EQ(call(d, "main", "http_fetch").value.at("code"), "invalid_arguments");
  EXPECT_EQ(call(d, "main", "http_fetch", {{"url", "http://x/"}}).value, "http://x/");
}

TEST(Dispatcher, RegisteringTwiceFailsAtStart) {
  auto d = make_dispatcher();
  EXPECT_THROW(
      d.add("window_show", Group::windows, [](platform::Invocation&&, platform::Respond) {}),
      std::logic_error);
}

}  // namespace

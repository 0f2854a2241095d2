#include "http/router.h"

#include <gtest/gtest.h>

using namespace pelorin::server;
using namespace pelorin::server::http;

TEST(RouteTable, LiteralSegmentsWinOverParameters) {
  RouteTable t;
  auto named = [](std::string name) {
    return [name](Request&) { return Response::json({{"route", name}}); };
  };
  t.add({Method::get, "/v1/bulletins/{id}", Permission::view_bulletin, named("record")});
  t.add({Method::get, "/v1/bulletins/scripture-preference", Permission::manage_bulletin,
         named("preference")});
  t.add({Method::get, "/v1/bulletins/{id}/version", Permission::view_bulletin, named("version")});

  const auto pref = t.match(Method::get, "/v1/bulletins/scripture-preference");
  ASSERT_NE(pref.route, nullptr);
  EXPECT_EQ(pref.route->pattern, "/v1/bulletins/scripture-preference");

  const auto rec = t.match(Method::get, "/v1/bulletins/abc%2Fdef");
  ASSERT_NE(rec.route, nullptr);
  EXPECT_EQ(rec.params.at("id"), "abc/def");

  const auto wrong_method = t.match(Method::post, "/v1/bulletins/x");
  EXPECT_EQ(wrong_method.route, nullptr);
  EXPECT_TRUE(wrong_method.path_known);

  EXPECT_EQ(t.match(Method::get, "/v1/bulletins/").route, nullptr);
  EXPECT_EQ(t.match(Method::get, "/v1/bulletins/a/b/c").route, nullptr);
  EXPECT_THROW(t.add({Method::get, "/v1/bulletins/{other}", Permission::anyone, named("dup")}),
               std::logic_error);
}

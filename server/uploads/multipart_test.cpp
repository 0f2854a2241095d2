// Multipart bodies: fields and files, truncated bodies refused.
#include "uploads/multipart.h"

#include <gtest/gtest.h>

using namespace pelorin::server;
using namespace pelorin::server::uploads;

TEST(Multipart, ParsesFieldsFilesAndRefusesTruncatedBodies) {
  const std::string body =
      std::string(
          "--XyZ\r\nContent-Disposition: form-data; name=\"notes\"\r\n\r\nline one\r\nline two\r\n"
          "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x.ppt\"; "
          "filename*=UTF-8''%E8%A9%A9.pptx\r\n"
          "Content-Type: application/octet-stream\r\n\r\n") +
      std::string(1, '\0') +
      "\x01"
      "binary\r\n--XyZ--\r\n";
  const auto parts = parse_form("multipart/form-data; boundary=XyZ", body);
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "notes");
  EXPECT_FALSE((*parts)[0].file_name.has_value());
  EXPECT_EQ((*parts)[0].body, "line one\r\nline two");
  EXPECT_EQ((*parts)[1].file_name, "詩.pptx");

  EXPECT_FALSE(parse_form("multipart/form-data; boundary=XyZ", body.substr(0, body.size() - 12))
                   .has_value());
  EXPECT_FALSE(parse_form("application/json", body).has_value());
  EXPECT_FALSE(parse_form("multipart/form-data", body).has_value());

  EXPECT_EQ(guess_mime_type("Deck.PPTX", "application/octet-stream"),
            "application/vnd.openxmlformats-officedocument.presentationml.presentation");
  EXPECT_EQ(guess_mime_type("a.bin", "image/png; charset=x"), "image/png");
  EXPECT_EQ(guess_mime_type("noext", ""), "application/octet-stream");
  EXPECT_EQ(guess_mime_type("a.pdf", "text/html\r\nSet-Cookie: x"), "application/pdf");
}

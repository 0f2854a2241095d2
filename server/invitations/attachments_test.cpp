// The attachment list of a section and its appended presentation.
#include "invitations/attachments.h"

#include <gtest/gtest.h>

using namespace pelorin::server;
using namespace pelorin::server::invitations;

namespace {

Attachment file(const std::string& blob, const std::string& name = "f.pdf") {
  return {blob, name, "application/pdf", "2026-06-13T01:00:00.000Z", ""};
}

std::vector<std::string> blobs(const Json& fields, std::string_view section = kMessage) {
  std::vector<std::string> out;
  for (const auto& e : attachments_of(fields, section)) out.push_back(e.at("blobId"));
  return out;
}

}  // namespace

TEST(SectionFiles, AcceptedTypesByLastExtensionInAnyCase) {
  struct Case {
    const char* name;
    bool accepted;
    bool presentation;
  };
  for (const Case& c : std::initializer_list<Case>{{"Sermon.PPTX", true, true},
                                                   {"old.ppt", true, true},
                                                   {"notes.docx", true, false},
                                                   {"photo.JPeG", true, false},
                                                   {"run.pdf.exe", false, false},
                                                   {"pptx", false, false},
                                                   {"slides.pptx.zip", false, false},
                                                   {"", false, false}}) {
    EXPECT_EQ(is_accepted_attachment(c.name), c.accepted) << c.name;
    EXPECT_EQ(is_presentation(c.name), c.presentation) << c.name;
  }
}

TEST(SectionFiles, SameBlobListedOnceAtTheEndAndOtherSectionsUntouched) {
  Json fields = {{"sectionAttachments", {{"custom:1", {{{"blobId", "x"}}}}}}};
  add_attachment(fields, kMessage, file("a"));
  add_attachment(fields, kMessage, file("b"));
  add_attachment(fields, kMessage, file("a", "again.pdf"));
  EXPECT_EQ(blobs(fields), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(attachments_of(fields, kMessage)[1].at("fileName"), "again.pdf");
  EXPECT_EQ(blobs(fields, "custom:1"), (std::vector<std::string>{"x"}));
}

TEST(SectionFiles, RemovingTheAppendedPresentationRemovesItsOverrideOnly) {
  struct Case {
    const char* removed;
    bool found;
    const char* override_after;  // "" = key gone
  };
  for (const Case& c : std::initializer_list<Case>{
           {"deck", true, ""},         // the presentation itself
           {"old-ppt", true, ""},      // the .ppt the presentation was converted from
           {"handout", true, "deck"},  // another file: the slides stay
           {"unknown", false, "deck"}}) {
    Json fields = Json::object();
    add_attachment(fields, kMessage, file("handout"));
    Attachment ppt = file("old-ppt", "old.ppt");
    ppt.converted_blob_id = c.removed == std::string("old-ppt") ? "deck" : "";
    add_attachment(fields, kMessage, ppt);
    add_attachment(fields, kMessage, file("deck", "deck.pptx"));
    set_override(fields, kMessage, "deck");
    set_override(fields, "message_title", "title-deck");
    EXPECT_EQ(remove_attachment(fields, kMessage, c.removed), c.found) << c.removed;
    EXPECT_EQ(override_of(fields, kMessage), c.override_after) << c.removed;
    // The title slide package belongs to the section builder, never to a file.
    EXPECT_EQ(override_of(fields, "message_title"), "title-deck") << c.removed;
  }
}

TEST(SectionFiles, MalformedStoredMembersReadAsEmpty) {
  Json fields = {{"sectionAttachments", "oops"}, {"sectionPptxOverrides", {{"message", 3}}}};
  EXPECT_TRUE(attachments_of(fields, kMessage).empty());
  EXPECT_EQ(override_of(fields, kMessage), "");
  add_attachment(fields, kMessage, file("a"));
  EXPECT_EQ(blobs(fields), std::vector<std::string>{"a"});
}

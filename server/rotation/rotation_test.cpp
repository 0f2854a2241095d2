// The rotation's own parts: the workbook reader on the sample spreadsheet, the
// layout rules, pasted links, the signed sign-in assertion, and the service's
// sync rules against a drive of our own.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "core/crypto.h"
#include "rotation/drive.h"
#include "rotation/jwt.h"
#include "rotation/module.h"
#include "rotation/schedule.h"
#include "rotation/service.h"
#include "rotation/xlsx.h"
#include "tests/unit_store.h"

namespace pelorin::server::rotation {
namespace {

std::string read_file(const std::string& name) {
  std::ifstream in(std::string(ROTATION_TESTDATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RotationWorkbook, TheSampleParsesIntoOneSchedulePerQuarter) {
  XlsxError e;
  const auto sheets = read_xlsx(read_file("rotation-sample.xlsx"), &e);
  ASSERT_TRUE(sheets) << e.reason;
  ASSERT_EQ(sheets->size(), 3u);
  EXPECT_EQ((*sheets)[1].name, "2026 Q3");

  const auto r = parse_rotation(*sheets, "Rotation 2026.xlsx");
  ASSERT_FALSE(r.error) << r.error->text();
  ASSERT_EQ(r.schedules.size(), 3u);
  const auto& q3 = r.schedules[0];
  EXPECT_EQ(q3.source, "Rotation 2026.xlsx");
  EXPECT_EQ((std::tuple{q3.year, q3.start_month, q3.end_month}), (std::tuple{2026, 7, 9}));
  ASSERT_EQ(q3.weeks.size(), 13u);
  // Dates stored as serial day numbers, the Chinese header, the note row skipped.
  const auto& first = q3.weeks[0];
  EXPECT_EQ(first.date, "2026-07-05");
  EXPECT_EQ(first.chair, "王大明弟兄");
  EXPECT_EQ(first.worship, "李約翰");
  EXPECT_EQ(first.usher, "周弟兄");
  EXPECT_EQ(first.scripture, "詩篇 1篇");
  EXPECT_EQ(first.communion_or_testimony, "聖餐");
  EXPECT_EQ(first.sound, "音控1");
  EXPECT_EQ(first.cleaning, "第一小組，林美華姊妹");
  EXPECT_EQ(q3.weeks.back().date, "2026-09-27");
  // M/D dates under English headers take the year from the sheet's name; a week
  // in January lands in the next year's first quarter.
  EXPECT_EQ(r.schedules[1].weeks[0].date, "2026-10-04");
  EXPECT_EQ(r.schedules[1].end_month, 12);
  EXPECT_EQ(r.schedules[2].year, 2027);
  EXPECT_EQ(r.schedules[2].weeks[0].date, "2027-01-03");

  const auto j = to_json(r.schedules[0]);
  EXPECT_EQ(j["quarter"], (Json{{"year", 2026}, {"startMonth", 7}, {"endMonth", 9}}));
  EXPECT_EQ(j["weeks"][0]["communionOrTestimony"], "聖餐");
  EXPECT_EQ(to_json(schedule_from_json(j)), j);
}

TEST(RotationWorkbook, AnUnreadableRowRejectsTheWholeWorkbook) {
  const auto sheets = read_xlsx(read_file("rotation-bad.xlsx"));
  ASSERT_TRUE(sheets);
  const auto r = parse_rotation(*sheets, "bad");
  ASSERT_TRUE(r.error);
  EXPECT_TRUE(r.schedules.empty());
  EXPECT_EQ(r.error->text(), "sheet 2026 Q4, row 4: \"next week\" is not a date");
}

TEST(RotationWorkbook, NotAWorkbook) {
  XlsxError e;
  EXPECT_FALSE(read_xlsx("PK\x03\x04 but not really", &e));
  EXPECT_FALSE(e.reason.empty());
  EXPECT_FALSE(read_xlsx(read_file("../../assets/README.md")));
}

TEST(RotationLayout, DatesAndHeaders) {
  struct Case {
    std::string sheet, header, date;
    std::string expected;  // date, or the reason's end
  } cases[] = {
      {"Q1", "日期", "2026/7/5", "2026-07-05"},
      {"Q1", "Date", "2026.07.05", "2026-07-05"},
      {"Q1", " date ", "2026年7月5日", "2026-07-05"},
      {"2026 Q3", "主日", "7/5", "2026-07-05"},
      {"2026 Q3", "日期", "7月5日", "2026-07-05"},
      {"Q3", "日期", "7/5", "is not a date"},  // no year anywhere
      {"Q1", "日期", "46208", "2026-07-05"},
      {"Q1", "日期", "2026-07-06", "is not a Sunday"},
      {"Q1", "日期", "2026-02-30", "is not a date"},
      {"Q1", "日期", "2026 - 7 - 5 日", "2026-07-05"},
      {"Q1", "日期", "46208.000", "2026-07-05"},
      {"Q1", "日期", "46208.5", "is not a date"},
      {"Q1", "日期", "20260-7-5", "is not a date"},
      {"2026 Q3", "日期", "123/4", "is not a date"},
      {"Q12026", "日期", "7/5", "is not a date"},  // five digits are no year
      // Cells are whatever the shared file holds: long runs must not exhaust the stack.
      {"2026 Q3", "日期", "7" + std::string(100000, ' ') + "/5", "2026-07-05"},
      {"Q1", "日期", "2026-07-05" + std::string(100000, ' ') + "x", "is not a date"},
      {"Q1", "日期", std::string(100000, '1'), "is not a date"},
  };
  for (const auto& c : cases) {
    const Sheet s{c.sheet, {{c.header, "Chair"}, {c.date, "Amy"}}};
    const auto r = parse_rotation({s}, "x");
    if (r.error) {
      EXPECT_TRUE(r.error->reason.ends_with(c.expected)) << c.date << ": " << r.error->text();
    } else {
      ASSERT_EQ(r.schedules.size(), 1u) << c.date;
      EXPECT_EQ(r.schedules[0].weeks[0].date, c.expected) << c.date;
      EXPECT_EQ(r.schedules[0].weeks[0].chair, "Amy") << c.date;
    }
  }
  const auto twice =
      parse_rotation({{"a", {{"Date"}, {"2026-07-05"}}}, {"b", {{"Date"}, {"2026-07-05"}}}}, "x");
  ASSERT_TRUE(twice.error);
  EXPECT_EQ(twice.error->text(), "sheet b, row 2: 2026-07-05 appears twice");
  EXPECT_TRUE(parse_rotation({{"notes", {{"hello"}}}}, "x").error);
}

TEST(DriveLinks, PastedLinksAndBareIdsResolve) {
  const std::string id = "1AbC-def_GHIjklMNOpqr";
  for (const std::string& text :
       {id, "  " + id + "\n", "https://drive.google.com/file/d/" + id + "/view?usp=sharing",
        "https://docs.google.com/spreadsheets/d/" + id + "/edit#gid=0",
        "https://drive.google.com/open?id=" + id,
        "https://drive.google.com/uc?export=download&id=" + id})
    EXPECT_EQ(drive_file_id(text), id) << text;
  EXPECT_EQ(drive_file_id("https://h/a/d/first/x/d/" + id + "?id=other"), id);
  EXPECT_EQ(drive_file_id("https://h/open?id=first&x=1&id=" + id + "#id=not"), id);
  for (const std::string& bad :
       {std::string(), std::string("not an id"), std::string("https://example.org/"),
        std::string("' or 1=1 --"), std::string("a/b"), std::string("ftp://h/d/" + id),
        std::string("https:///d/" + id), std::string("https://h/x#/d/" + id),
        std::string("https://h/x?uid=" + id), std::string("https://h/x?id=&d/" + id),
        // A pasted link of any length is read without exhausting the stack.
        "https://h/" + std::string(600000, 'a'), "https://h/?" + std::string(600000, '&')})
    EXPECT_EQ(drive_file_id(bad), "") << bad.substr(0, 40);
}

TEST(DriveSignIn, TheAssertionVerifiesWithThePublicKey) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  ASSERT_NE(key, nullptr);
  const auto pem = [&](bool priv) {
    BIO* bio = BIO_new(BIO_s_mem());
    priv ? PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr)
         : PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string s(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return s;
  };
  const auto private_pem = pem(true), public_pem = pem(false);
  EVP_PKEY_free(key);

  const Json claims{{"iss", "a@b"}, {"aud", "http://127.0.0.1/token"}, {"iat", 1}, {"exp", 3601}};
  const auto jwt = sign_rs256(claims, private_pem);
  ASSERT_TRUE(jwt);
  EXPECT_TRUE(verify_rs256(*jwt, public_pem));
  const auto dot = jwt->find('.');
  EXPECT_EQ(jwt->substr(0, dot), base64url(R"({"alg":"RS256","typ":"JWT"})"));
  // Changed claims no longer verify.
  auto forged = *jwt;
  forged[dot + 3] = forged[dot + 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(verify_rs256(forged, public_pem));
  EXPECT_FALSE(sign_rs256(claims, "not a key"));
}

// A drive of our own: files by id, each with its bytes.
class MemoryDrive : public Drive {
 public:
  bool configured() const override { return true; }
  std::string account_email() const override { return "sync@example.org"; }
  Result<std::vector<DriveItem>> list(const std::string&) override {
    return std::vector<DriveItem>{};
  }
  Result<DriveItem> metadata(const std::string& id) override {
    if (!files.count(id)) return Err::drive_rotation_file_failed;
    return DriveItem{id, id + ".xlsx", "", ""};
  }
  Result<std::string> download(const DriveItem& item) override { return files.at(item.id); }
  std::map<std::string, std::string> files;
};

TEST(RotationSync, AMalformedSheetReportsItsRowAndKeepsThePreviousSchedules) {
  crypto_init();
  test::UnitStore db(add_migrations);
  auto drive = std::make_shared<MemoryDrive>();
  drive->files = {{"good", read_file("rotation-sample.xlsx")},
                  {"bad", read_file("rotation-bad.xlsx")},
                  {"junk", "hello"}};
  RotationService service(db.store(), drive, [] { return 1'700'000'000'000; });
  EXPECT_EQ(service.schedules(), Json::array());
  EXPECT_EQ(service.status()["rotation"]["lastSyncedAt"], nullptr);

  auto r = service.choose("https://drive.google.com/file/d/good/view");
  EXPECT_EQ(r["state"]["rotation"]["lastError"], nullptr);
  EXPECT_EQ(r["state"]["rotation"]["name"], "good.xlsx");
  EXPECT_EQ(r["state"]["rotation"]["lastSyncedAt"], "2023-11-14T22:13:20.000Z");
  ASSERT_EQ(r["schedules"].size(), 3u);
  const auto before = service.schedules();

  r = service.choose("bad");
  EXPECT_EQ(r["state"]["rotation"]["lastError"], "drive_rotation_file_failed");
  EXPECT_EQ(r["state"]["rotation"]["lastErrorDetail"],
            "sheet 2026 Q4, row 4: \"next week\" is not a date");
  EXPECT_EQ(service.schedules(), before);
  EXPECT_EQ(service.status()["rotation"]["lastError"], "drive_rotation_file_failed");

  drive->files["bad"] = read_file("rotation-sample.xlsx");  // mended on the drive
  r = service.sync();
  EXPECT_EQ(r["state"]["rotation"]["lastError"], nullptr);
  EXPECT_EQ(r["state"]["rotation"]["lastErrorDetail"], "");
  const auto mended = service.schedules();  // now named after the mended file
  EXPECT_EQ(mended[0]["source"], "bad.xlsx");

  // A refused choice leaves the spreadsheet in use as it was.
  r = service.choose("missing");
  EXPECT_EQ(r["state"]["rotation"]["lastError"], "drive_rotation_file_failed");
  EXPECT_EQ(service.status()["rotationFileId"], "bad");
  r = service.choose("junk");
  EXPECT_EQ(r["state"]["rotation"]["lastError"], "drive_rotation_file_failed");
  EXPECT_EQ(service.schedules(), mended);
}

TEST(RotationSync, WithoutAnAccountEverythingSaysSo) {
  crypto_init();
  test::UnitStore db(add_migrations);
  RotationService service(db.store(), unconfigured_drive(), [] { return 0; });
  EXPECT_EQ(service.status()["configured"], false);
  EXPECT_EQ(service.sync()["state"]["lastError"], "drive_not_configured");
  EXPECT_EQ(service.choose("abcdefghijk")["state"]["rotation"]["lastError"],
            "drive_not_configured");
  EXPECT_EQ(service.browse("").error(), Err::drive_not_configured);
}

}  // namespace
}  // namespace pelorin::server::rotation

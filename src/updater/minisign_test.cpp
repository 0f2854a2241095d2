#include "updater/minisign.hpp"

#include <sodium.h>

#include "updater/test_support.hpp"

namespace pelorin::host::minisign {
namespace {

using namespace updates::testing;

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating zero
  return out;
}

class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = scratch("minisign");
    make_key(dir / "ours");
    make_key(dir / "other");
    write(dir / "package", std::string(100000, 'p') + "end");
    sign(dir / "ours", dir / "package", dir / "prehashed.sig", "version:1.2.3");
    sign(dir / "ours", dir / "package", dir / "legacy.sig", "version:1.2.3", true);
    sign(dir / "other", dir / "package", dir / "other.sig", "version:1.2.3");
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  static PublicKey key(const std::string& name) {
    auto k = parse_public_key(base64(read(dir / (name + ".pub"))));
    EXPECT_TRUE(k.ok());
    return k.value();
  }
  static inline fs::path dir;
};

TEST_F(MinisignTest, PublicKeyTakesTheSettingsFormAndTheFileAndItsKeyLine) {
  const std::string file = read(dir / "ours.pub");
  const std::string setting = base64(file);
  EXPECT_EQ(setting.size(), 152u);  // the length the build setting has
  const std::string key_line = file.substr(file.find('\n') + 1);
  for (const auto& form : {setting, file, key_line}) {
    const auto k = parse_public_key(form);
    ASSERT_TRUE(k.ok()) << form;
    EXPECT_EQ(k.value().key, key("ours").key);
  }
  for (const std::string& bad :
       {std::string(), std::string("not a key"), base64("untrusted comment: x\nAAAA\n")}) {
    const auto k = parse_public_key(bad);
    ASSERT_FALSE(k.ok()) << bad;
    EXPECT_EQ(k.error().code, "bad_public_key");
  }
}

TEST_F(MinisignTest, VerifiesSignaturesOfTheRealToolAndRefusesWhatDoesNotMatch) {
  write(dir / "tampered", read(dir / "package").replace(10, 1, "q"));
  write(dir / "truncated", read(dir / "package").substr(0, 5000));
  std::string altered_comment = read(dir / "prehashed.sig");
  altered_comment.replace(altered_comment.find("version:1.2.3"), 13, "version:9.9.9");
  write(dir / "altered.sig", altered_comment);

  struct Case {
    const char* name;
    const char* key;
    const char* signature;
    const char* file;
    bool good;
  } cases[] = {
      {"pre-hashed", "ours", "prehashed.sig", "package", true},
      {"legacy", "ours", "legacy.sig", "package", true},
      {"made with another key", "ours", "other.sig", "package", false},
      {"checked with another key", "other", "prehashed.sig", "package", false},
      {"tampered file, pre-hashed", "ours", "prehashed.sig", "tampered", false},
      {"tampered file, legacy", "ours", "legacy.sig", "tampered", false},
      {"truncated download", "ours", "prehashed.sig", "truncated", false},
      {"altered trusted comment", "ours", "altered.sig", "package", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Manifests carry the signature file as Base64; the file's own text is taken too.
    for (const auto& text : {base64(read(dir / c.signature)), read(dir / c.signature)}) {
      const auto sig = parse_signature(text);
      ASSERT_TRUE(sig.ok());
      const auto on_disk = verify_file(key(c.key), sig.value(), dir / c.file);
      const auto in_memory = verify_bytes(key(c.key), sig.value(), read(dir / c.file));
      EXPECT_EQ(on_disk.ok(), c.good);
      EXPECT_EQ(in_memory.ok(), c.good);
      if (c.good) {
        EXPECT_EQ(on_disk.value(), "version:1.2.3");
      } else {
        EXPECT_EQ(on_disk.error().code, "bad_signature");
      }
    }
  }
}

TEST_F(MinisignTest, MalformedSignaturesAreRefusedBeforeAnyCheck) {
  const std::string good = read(dir / "prehashed.sig");
  const std::string lines[] = {
      "", "not base64 at all",
      good.substr(0, good.find("trusted comment")),                  // cut after the signature line
      "untrusted comment: x\nRWQAAAA=\ntrusted comment: x\nAAAA\n",  // short signature line
  };
  for (const auto& text : lines) {
    const auto sig = parse_signature(text);
    ASSERT_FALSE(sig.ok()) << text;
    EXPECT_EQ(sig.error().code, "bad_signature");
  }
  EXPECT_EQ(verify_file(key("ours"), parse_signature(good).value(), dir / "missing").error().code,
            "read_failed");
}

}  // namespace
}  // namespace pelorin::host::minisign

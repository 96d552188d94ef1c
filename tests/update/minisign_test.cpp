// Signatures made by the minisign tool, checked by our reader and verifier.
#include <gtest/gtest.h>

#include "update/installer.hpp"
#include "update/minisign.hpp"
#include "update_fixtures.hpp"

namespace vlm::update {
namespace {

using namespace vlm::update::testing;

std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempFolder();
    key = new MinisignKey(folder->path() / "key");
    other_key = new MinisignKey(folder->path() / "other");
    archive_path = folder->path() / "update.tar.gz";
    write_file(archive_path,
               make_archive({{"app/bin/radio-velmora-player", {}, "new build", 0755}}));
  }
  static void TearDownTestSuite() {
    delete other_key;
    delete key;
    delete folder;
  }

  static std::string archive() { return read_file(archive_path); }

  static inline TempFolder* folder = nullptr;
  static inline MinisignKey* key = nullptr;
  static inline MinisignKey* other_key = nullptr;
  static inline std::filesystem::path archive_path;
};

// The build setting holds the whole public key file in base64. Its length follows the key id
// in the comment line, which minisign prints without leading zeros, so only the round trip is
// fixed.
TEST_F(Minisign, PublicKeyFileSurvivesItsBase64Form) {
  const std::string encoded = to_base64(key->public_key_file());
  EXPECT_EQ(encoded.size() % 4, 0u);
  const auto decoded = decode_base64(encoded);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value(), key->public_key_file());
  EXPECT_TRUE(parse_public_key(decoded.value()).ok());
}

TEST_F(Minisign, VerificationTable) {
  const std::string good = key->sign(archive_path);
  const std::string legacy = key->sign(archive_path, true);
  const std::string by_other_key = other_key->sign(archive_path);
  // The trusted comment is covered by the global signature: editing it must be noticed.
  std::string edited_comment = good;
  edited_comment.replace(edited_comment.find("timestamp:1"), 11, "timestamp:2");
  std::string tampered = archive();
  tampered[tampered.size() / 2] ^= 0x01;

  struct Case {
    const char* name;
    std::string signature;
    std::string data;
    const char* error;  // nullptr: verifies
  } cases[] = {
      {"pre-hashed", good, archive(), nullptr},
      {"legacy", legacy, archive(), nullptr},
      {"tampered archive", good, tampered, "The signature does not match the download"},
      {"tampered archive, legacy", legacy, tampered, "The signature does not match the download"},
      {"truncated archive", good, archive().substr(0, 10),
       "The signature does not match the download"},
      {"edited trusted comment", edited_comment, archive(),
       "The signature's trusted comment does not match its global signature"},
      {"other key", by_other_key, archive(), "The signature was made with another key"},
  };
  for (const auto& c : cases) {
    const Status status =
        verify_update(bytes_of(c.data), to_base64(key->public_key_file()), to_base64(c.signature));
    if (c.error) {
      ASSERT_FALSE(status.ok()) << c.name;
      EXPECT_EQ(status.error(), c.error) << c.name;
    } else {
      EXPECT_TRUE(status.ok()) << c.name << ": " << status.error();
    }
  }
}

TEST_F(Minisign, SameKeyIdButOtherKeyBytesFails) {
  // A key file whose id matches but whose key differs (a forged id) must not verify.
  auto forged = parse_public_key(other_key->public_key_file());
  const auto own = parse_public_key(key->public_key_file());
  forged->key_id = own->key_id;
  const auto signature = parse_signature(key->sign(archive_path));
  EXPECT_FALSE(verify_signature(*forged, *signature, bytes_of(archive())).ok());
}

TEST_F(Minisign, MalformedInputTable) {
  const std::string good = key->sign(archive_path);
  const auto lines = [&] {
    std::vector<std::string> out;
    std::string line;
    for (char c : good) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  }();
  ASSERT_EQ(lines.size(), 4u);
  const std::string unknown_algorithm = [&] {
    std::string raw = *decode_base64(lines[1]);
    raw[1] = 'X';
    return lines[0] + "\n" + to_base64(raw) + "\n" + lines[2] + "\n" + lines[3] + "\n";
  }();
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty", "", "Invalid minisign signature"},
      {"three lines", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n",
       "Invalid minisign signature"},
      {"no trusted comment prefix", lines[0] + "\n" + lines[1] + "\ncomment: x\n" + lines[3] + "\n",
       "Invalid minisign signature"},
      {"signature line not base64", lines[0] + "\n" + "@@@@\n" + lines[2] + "\n" + lines[3] + "\n",
       "Invalid minisign signature"},
      {"short global signature",
       lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3].substr(0, 40) + "\n",
       "Invalid minisign global signature"},
      {"unknown algorithm", unknown_algorithm, "Unsupported minisign signature algorithm"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_signature(c.text);
    ASSERT_FALSE(parsed.ok()) << c.name;
    EXPECT_EQ(parsed.error(), c.error) << c.name;
  }
  EXPECT_TRUE(parse_signature(good).ok());

  for (const char* key_text : {"", "untrusted comment: x\n", "untrusted comment: x\nAAAA\n",
                               "untrusted comment: x\nRWQ=\nRWQ=\n"})
    EXPECT_FALSE(parse_public_key(key_text).ok()) << key_text;
}

TEST_F(Minisign, BuildWithoutKeyOrWithGarbageRefuses) {
  const std::string good = to_base64(key->sign(archive_path));
  EXPECT_EQ(verify_update(bytes_of(archive()), "", good).error(), "This build has no update key");
  EXPECT_EQ(verify_update(bytes_of(archive()), "not base64!", good).error(),
            "The update key of this build is not base64");
  EXPECT_EQ(verify_update(bytes_of(archive()), to_base64(key->public_key_file()), "%%").error(),
            "The update signature is not base64");
}

}  // namespace
}  // namespace vlm::update

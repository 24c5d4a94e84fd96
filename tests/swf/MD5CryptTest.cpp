/*
 * Tests the MD5 digest and the "$1$" crypt scheme declared in swf/MD5Crypt.h. Digests are checked
 * against the standard vectors and against the same message fed in pieces. Crypt hashes are
 * checked against the system's crypt_r given the same password and the salt it should end up with.
 * The tests expect a "$1$" prefix on the salt to be dropped, a longer salt to be cut to two
 * characters, and a salt shorter than two to be replaced by a random one from CryptAlphabet.
 */
#include "swf/MD5Crypt.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <random>
#include <set>

using namespace swf;

namespace {

// Lower-case hex, high nibble first, two characters per byte; for example, byte 0x9F gives "9f".
std::string HexOf(const TMD5Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The system's own "$1$" implementation, for comparison.
std::string SystemCrypt(const std::string& password, const std::string& salt) {
  crypt_data data{};
  // The "$1$salt$" setting selects the MD5 scheme. A null result becomes an empty string, so a
  // failing system call shows up as a mismatch rather than a crash.
  const char* hash = crypt_r(password.c_str(), ("$1$" + salt + "$").c_str(), &data);
  return hash ? hash : "";
}

bool InAlphabet(char c) { return CryptAlphabet.find(c) != std::string_view::npos; }

}  // namespace

TEST(MD5, DigestsOfTheStandardVectors) {
  struct Row {
    std::string text;
    const char* digest;
  };
  const Row rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(HexOf(MD5(row.text)), row.digest);
  }
}

TEST(MD5, PiecesGiveTheDigestOfTheWhole) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 7);
  // 55 is the longest message whose padding fits in one 64-byte block, and 56 needs a second
  // block. 64, 65, 119 and 120 sit at the same edges one block later. Pieces of 13 bytes never
  // line up with block boundaries.
  for (std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 300u}) {
    SCOPED_TRACE(length);
    const std::string_view whole(message.data(), length);
    TMD5 md5;
    for (std::size_t at = 0; at < length; at += 13) md5.Update(whole.substr(at, 13));
    EXPECT_EQ(md5.Finish(), MD5(whole));
    // Finishing clears the state: the same object starts a new message.
    md5.Update("abc");
    EXPECT_EQ(HexOf(md5.Finish()), "900150983cd24fb0d6963f7d28e17f72");
  }
}

TEST(MD5Crypt, StandardScheme) {
  EXPECT_EQ(MD5Crypt("password", "ab"), "$1$ab$oKsM6dtDD2L1bKowOBX.7.");
  struct Row {
    const char* what;
    std::string password;
    std::string salt;
    std::string usedSalt;
  };
  // usedSalt is what the system is given. For example, "$1$xyzwvuts" loses its prefix and is cut
  // to "xy".
  const Row rows[] = {
      {"empty password", "", "ab", "ab"},
      {"password above 16 bytes", "correct horse battery staple, twice as long", "Zz", "Zz"},
      {"password of exactly 16 bytes", "0123456789abcdef", "./", "./"},
      {"salt with the $1$ prefix", "secret", "$1$xyzwvuts", "xy"},
      {"longer salt is cut to two", "secret", "abcdef", "ab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string hash = MD5Crypt(row.password, row.salt);
    EXPECT_EQ(hash, SystemCrypt(row.password, row.usedSalt));
    EXPECT_EQ(hash.substr(0, 6), "$1$" + row.usedSalt + "$");
    // Three characters "$1$", two of salt, one "$", then 22 of hash: 28 in all.
    EXPECT_EQ(hash.size(), 28u);
  }
}

TEST(MD5Crypt, AgreesWithTheSystemForManyPasswords) {
  // The fixed seed makes every run draw the same passwords and salts.
  std::mt19937 random(2024);
  for (int i = 0; i < 60; ++i) {
    std::string password;
    const int length = i;  // 0 to 59 bytes: every branch of the length loops
    // Bytes run from 1 to 255 because a zero byte would end the C string passed to crypt_r.
    for (int k = 0; k < length; ++k) password += static_cast<char>(1 + random() % 255);
    std::string salt;
    salt += CryptAlphabet[random() % 64];
    salt += CryptAlphabet[random() % 64];
    SCOPED_TRACE(i);
    EXPECT_EQ(MD5Crypt(password, salt), SystemCrypt(password, salt));
  }
}

TEST(MD5Crypt, ShortSaltsAreReplacedByRandomOnes) {
  // Once "$1$" is dropped, "$1$" and "$1$q" leave zero and one characters, as short as "" and "a".
  for (const char* salt : {"", "a", "$1$", "$1$q"}) {
    SCOPED_TRACE(salt);
    std::set<std::string> hashes;
    for (int i = 0; i < 8; ++i) {
      const std::string hash = MD5Crypt("password", salt);
      ASSERT_EQ(hash.size(), 28u);
      EXPECT_EQ(hash.substr(0, 3), "$1$");
      EXPECT_TRUE(InAlphabet(hash[3]) && InAlphabet(hash[4]));
      EXPECT_EQ(hash[5], '$');
      // The hash is that of its own salt.
      EXPECT_EQ(MD5Crypt("password", hash.substr(3, 2)), hash);
      hashes.insert(hash);
    }
    // 4096 salts: eight equal draws in a row would be a broken generator.
    EXPECT_GT(hashes.size(), 1u);
  }
}

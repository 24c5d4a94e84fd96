/*
 * Checks that EncodeXMLText turns any byte string into text that IsXMLSafeText accepts and that
 * DecodeXMLText turns back into the same bytes. Bytes that cannot stand in XML become byte
 * characters, which B builds here, while well-formed UTF-8 holding legal XML characters passes
 * through. A table of cases, all 256 bytes and seeded random strings check the round trip. Further
 * cases show that decoding copies text it did not produce and that valid UTF-8 is not always
 * XML-safe.
 */
#include "platform/XMLText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace platform;

namespace {

// Encodes a code point as UTF-8 in one to four bytes without checking it, so rows can build U+FFFE
// or U+FFFF; for example 0xE9 takes the two-byte branch and gives 0xC3 0xA9.
std::string U(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The expected encoding of a single byte: the character at XMLByteCharBase plus the byte, in
// UTF-8.
std::string B(char32_t byte) { return U(XMLByteCharBase + byte); }

}  // namespace

TEST(XMLText, EncodesWhatXMLCannotHold) {
  struct Row {
    const char* what;
    std::string bytes;
    std::string encoded;
  };
  const Row rows[] = {
      {"plain ASCII stays", "Hello <&> \"x\"", "Hello <&> \"x\""},
      {"tab, line feed, carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"control characters", std::string("\x01\x00\x1F", 3), B(0x01) + B(0x00) + B(0x1F)},
      {"Latin-1 byte that is no UTF-8", "caf\xE9", "caf" + B(0xE9)},
      {"well-formed UTF-8 stays", U(0xE9) + U(0x20AC) + U(0x1F600), U(0xE9) + U(0x20AC) + U(0x1F600)},
      {"the byte characters themselves are escaped", U(0xF700) + U(0xF7FF),
       B(0xEF) + B(0x9C) + B(0x80) + B(0xEF) + B(0x9F) + B(0xBF)},
      {"U+FFFE and U+FFFF are no XML characters", U(0xFFFE), B(0xEF) + B(0xBF) + B(0xBE)},
      {"overlong form", "\xC0\xAF", B(0xC0) + B(0xAF)},
      {"surrogate in UTF-8", "\xED\xA0\x80", B(0xED) + B(0xA0) + B(0x80)},
      {"truncated sequence at the end", "a\xE2\x82", "a" + B(0xE2) + B(0x82)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", B(0xF4) + B(0x90) + B(0x80) + B(0x80)},
      {"DEL and C1 controls are XML characters", "\x7F" + U(0x85), "\x7F" + U(0x85)},
  };
  // Each row must encode to the expected text, that text must be XML-safe, and decoding it must
  // give the row's bytes back.
  for (const auto& r : rows) {
    const std::string encoded = EncodeXMLText(r.bytes);
    EXPECT_EQ(encoded, r.encoded) << r.what;
    EXPECT_TRUE(IsXMLSafeText(encoded)) << r.what;
    EXPECT_EQ(DecodeXMLText(encoded), r.bytes) << r.what;
  }
}

TEST(XMLText, EveryByteStringComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(DecodeXMLText(EncodeXMLText(all)), all);
  EXPECT_TRUE(IsXMLSafeText(EncodeXMLText(all)));

  // Random strings, biased towards the bytes of UTF-8 sequences and of the byte characters.
  std::mt19937 random(12345);
  const unsigned char pool[] = {0x00, 0x01, 0x09, 0x0A, 0x0D, 0x20, 0x41, 0x7F, 0x80, 0x9C, 0x9F,
                                0xBF, 0xC2, 0xC3, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF7, 0xFF};
  // The fixed seed makes the 2000 strings, each 0 to 11 bytes long, the same on every run; ASSERT
  // stops at the first failing string.
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) s += static_cast<char>(pool[random() % sizeof pool]);
    const std::string encoded = EncodeXMLText(s);
    ASSERT_TRUE(IsXMLSafeText(encoded));
    ASSERT_EQ(DecodeXMLText(encoded), s);
  }
}

TEST(XMLText, DecodeLeavesOtherTextAlone) {
  // Text from a hand-written document: no byte characters, even malformed bytes are copied.
  EXPECT_EQ(DecodeXMLText("a\xEF\x9C"), "a\xEF\x9C");
  EXPECT_EQ(DecodeXMLText(U(0xF6FF) + U(0xF800)), U(0xF6FF) + U(0xF800));
  // A byte character decodes even where encoding would not produce one, since encoding keeps the
  // ASCII byte 'A' as it is.
  EXPECT_EQ(DecodeXMLText(B(0x41) + "x"), "Ax");
}

TEST(XMLText, Validation) {
  EXPECT_TRUE(IsValidUTF8(""));
  EXPECT_TRUE(IsValidUTF8(U(0x10FFFF)));
  EXPECT_FALSE(IsValidUTF8("\xE9"));
  EXPECT_TRUE(IsValidUTF8("\x01"));
  // The byte 0x01 is valid UTF-8 but no XML character, so the two checks disagree on it.
  EXPECT_FALSE(IsXMLSafeText("\x01"));
  EXPECT_FALSE(IsXMLSafeText(U(0xFFFF)));
}

/*
 * Tests the version helpers. These pack four 16-bit parts into VersionMS and VersionLS, parse and
 * format dotted text, compare versions, pack them into a 32-bit integer with one byte per part,
 * parse integers from text, and read the version of a PE image. StrToVersion parses each part like
 * TextToInt64 and keeps the low 16 bits, so the table rows double as traces of that parser.
 */
#include "common/VerInfo.h"

#include "platform/PeImageBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace common;

namespace {

// All parts zero, the result for text without exactly four parts and for files that carry no
// version.
constexpr TModuleVersion kZero{};

}  // namespace

TEST(VersionValues, EncodeAndDecode) {
  const TModuleVersion v = EncodeVersion(11, 2, 202, 235);
  // The major part is the high half of VersionMS: 11 << 16 | 2 is 0x000B0002.
  EXPECT_EQ(v.VersionMS, 11u << 16 | 2);
  EXPECT_EQ(v.VersionLS, 202u << 16 | 235);
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  DecodeVersion(EncodeVersion(65535, 1, 0, 65534), major, minor, release, build);
  EXPECT_EQ(major, 65535);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(release, 0);
  EXPECT_EQ(build, 65534);
}

TEST(VersionValues, StrToVersionAndBack) {
  struct Row {
    const char* text;
    TModuleVersion version;
  };
  // Exactly four parts are required, and an empty part counts as 0. "2a" stops at the letter, and
  // "$B", "x2" and "0xCA" are hex, while "EB" without a prefix gives 0. 65537 keeps its low 16
  // bits, 1, and -1 becomes 65535. The huge number first saturates to the largest 64-bit value,
  // whose low 16 bits are 65535.
  const Row rows[] = {
      {"11.2.202.235", EncodeVersion(11, 2, 202, 235)},
      {"11.2.202", kZero},
      {"11.2.202.235.1", kZero},
      {"", kZero},
      {"...", kZero},
      {"11..202.235", EncodeVersion(11, 0, 202, 235)},
      {"11.2a.202.235", EncodeVersion(11, 2, 202, 235)},
      {"11.2.202.", EncodeVersion(11, 2, 202, 0)},
      {"$B.x2.0xCA.EB", EncodeVersion(11, 2, 202, 0)},
      {"65537.-1.7.8", EncodeVersion(1, 65535, 7, 8)},
      {"99999999999999999999999.1.2.3", EncodeVersion(65535, 1, 2, 3)},
  };
  for (const Row& r : rows) EXPECT_EQ(StrToVersion(r.text), r.version) << r.text;
  EXPECT_EQ(VersionToStr(StrToVersion("11.2.202.235")), "11.2.202.235");
  EXPECT_EQ(VersionToStr(EncodeVersion(65535, 0, 65535, 0)), "65535.0.65535.0");
  EXPECT_EQ(VersionToStr(kZero), "0.0.0.0");
}

TEST(VersionValues, Compare) {
  struct Row {
    TModuleVersion a;
    TModuleVersion b;
    // 0 means equal, 1 means a is newer and 2 means b is newer.
    std::uint8_t result;
  };
  // The 0x8000 row shows the major part compares unsigned, so its top bit does not make it older.
  const Row rows[] = {
      {EncodeVersion(10, 3, 183, 7), EncodeVersion(10, 2, 999, 9), 1},
      {EncodeVersion(10, 2, 999, 9), EncodeVersion(10, 3, 183, 7), 2},
      {kZero, EncodeVersion(0, 0, 0, 1), 2},
      {EncodeVersion(0, 0, 0, 1), kZero, 1},
      {EncodeVersion(1, 2, 3, 4), EncodeVersion(1, 2, 3, 4), 0},
      {EncodeVersion(1, 2, 4, 0), EncodeVersion(1, 2, 3, 65535), 1},
      {EncodeVersion(0x8000, 0, 0, 0), EncodeVersion(0x7FFF, 65535, 65535, 65535), 1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CompareVersions(r.a, r.b), r.result) << VersionToStr(r.a) << " vs " << VersionToStr(r.b);
}

TEST(VersionValues, PackedIntegers) {
  // Each byte of the integer is one part, from the top byte down: 0x0B, 0x02, 0xCA, 0xEB are 11,
  // 2, 202, 235.
  EXPECT_EQ(IntToVersion(0x0B02CAEB), EncodeVersion(11, 2, 202, 235));
  EXPECT_EQ(IntToVersion(static_cast<std::int32_t>(0xFF000001u)), EncodeVersion(255, 0, 0, 1));
  EXPECT_EQ(VersionToInt(EncodeVersion(11, 2, 202, 235)), 0x0B02CAEB);
  EXPECT_EQ(VersionToInt(kZero), 0);
  // Parts above 255 spill into the next part, and the top wraps without a trap.
  EXPECT_EQ(VersionToInt(EncodeVersion(0, 0, 0, 256)), 0x100);
  EXPECT_EQ(VersionToInt(EncodeVersion(65535, 65535, 65535, 65535)), static_cast<std::int32_t>(0xFFFFFEFFu));
}

TEST(VersionValues, TextToInt64) {
  struct Row {
    const char* text;
    std::int64_t value;
  };
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Hex is marked by $, 0x, 0X or a bare x. Leading spaces are skipped, and parsing stops at the
  // first non-digit. Text with no digits, or a space after the sign, gives 0, and a leading 0 is
  // still decimal. Out-of-range values saturate at the 64-bit limits in both directions.
  const Row rows[] = {
      {"$1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"x1f", 31},
      {"  -12abc", -12},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"+7", 7},
      {"-$10", -16},
      {"$", 0},
      {"0x", 0},
      {"0xg", 0},
      {"012", 12},
      {"- 5", 0},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"-9223372036854775808", kMin},
      {"-99999999999999999999999999", kMin},
      {"$FFFFFFFFFFFFFFFFFFFF", kMax},
      {"123456789012345678901234567890", kMax},
  };
  for (const Row& r : rows) EXPECT_EQ(TextToInt64(r.text), r.value) << '"' << r.text << '"';
}

TEST(VersionValues, GetFileVersion) {
  testsupport::TempDir dir;
  const std::string module = dir.File("player.dll");
  // The built image carries the four parts in its version resource. A text file and a missing file
  // both fall back to kZero rather than raising.
  testsupport::WriteFileBytes(module, testsupport::BuildPeImage(10, 0, 45, 2).bytes);
  EXPECT_EQ(GetFileVersion(module), EncodeVersion(10, 0, 45, 2));
  const std::string text = dir.File("readme.txt");
  testsupport::WriteFileBytes(text, testsupport::ToBytes("no version here"));
  EXPECT_EQ(GetFileVersion(text), kZero);
  EXPECT_EQ(GetFileVersion(dir.File("missing.dll")), kZero);
}

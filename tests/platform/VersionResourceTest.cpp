/*
 * Checks that ReadFixedFileVersion takes the file version out of a built executable image, and
 * gives an all-zero result for anything it cannot follow. Each test builds an image with
 * BuildPeImage, which records where its parts sit. The test then changes or cuts bytes at those
 * places, writes the result to one file in a temporary folder through VersionOf, and reads the
 * version back. A zero result is how every failure is reported here; no test expects an exception.
 */
#include "platform/VersionResource.h"

#include "PeImageBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using platform::ReadFixedFileVersion;
using platform::TFixedFileVersion;
using testsupport::BuildPeImage;
using testsupport::PeImage;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Every call writes to the same name, so each call in a loop replaces the file the previous call
// left.
TFixedFileVersion VersionOf(const TempDir& dir, const std::vector<std::uint8_t>& bytes) {
  const std::string file = dir.File("module.dll");
  WriteFileBytes(file, bytes);
  return ReadFixedFileVersion(file);
}

// Only the two file version halves are checked, and a failed read must leave both at zero.
bool IsZero(const TFixedFileVersion& v) { return v.FileVersionMS == 0 && v.FileVersionLS == 0; }

}  // namespace

TEST(VersionResource, ReadsTheFixedFileVersion) {
  TempDir dir;
  // Both optional header forms are built, the one with pe32Plus false and the one with pe32Plus
  // true, and the version must come out the same from each.
  for (const bool pe32Plus : {false, true}) {
    const TFixedFileVersion v = VersionOf(dir, BuildPeImage(10, 0, 45, 2, pe32Plus).bytes);
    // The four numbers are packed two to a half, the first number in the high 16 bits. So 10 and 0
    // give 10 << 16 = 655360, and 45 and 2 give 45 << 16 | 2 = 2949122.
    EXPECT_EQ(v.FileVersionMS, 10u << 16 | 0) << pe32Plus;
    EXPECT_EQ(v.FileVersionLS, 45u << 16 | 2) << pe32Plus;
  }
}

TEST(VersionResource, EveryTruncationGivesZero) {
  TempDir dir;
  const PeImage image = BuildPeImage(10, 0, 45, 2);
  // Every cut in front of the end of the file version loses a part the reader needs: the
  // headers, the section table, a directory level, the data entry or the fixed part.
  const std::size_t needed = image.fixedInfo + 16;
  // Every prefix is tried, from the empty file at cut 0 up to one byte short of needed.
  for (std::size_t cut = 0; cut < needed; ++cut) {
    const std::vector<std::uint8_t> bytes(image.bytes.begin(),
                                          image.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    ASSERT_TRUE(IsZero(VersionOf(dir, bytes))) << "cut at " << cut;
  }
}

TEST(VersionResource, MalformedImagesGiveZero) {
  struct Row {
    const char* name;
    std::function<void(PeImage&)> damage;
  };
  const Row rows[] = {
      {"no MZ", [](PeImage& i) { i.bytes[0] = 'Z'; }},
      {"PE header offset past the end", [](PeImage& i) { i.Put32(0x3C, 0xFFFFFFF0u); }},
      {"no PE signature", [](PeImage& i) { i.bytes[i.peHeader + 2] = 'X'; }},
      {"unknown optional header magic", [](PeImage& i) { i.Put16(i.optionalHeader, 0x107); }},
      {"optional header too short", [](PeImage& i) { i.Put16(i.peHeader + 4 + 16, 64); }},
      {"optional header longer than the file", [](PeImage& i) { i.Put16(i.peHeader + 4 + 16, 0xFFFF); }},
      {"no resource directory entry", [](PeImage& i) { i.Put32(i.optionalHeader + 92, 2); }},
      {"empty resource directory", [](PeImage& i) { i.Put32(i.resourceDirectory, 0); }},
      {"resources outside every section", [](PeImage& i) { i.Put32(i.resourceDirectory, 0x9000); }},
      {"section table past the end", [](PeImage& i) { i.Put16(i.peHeader + 4 + 2, 0xFFFF); }},
      {"section data past the end", [](PeImage& i) { i.Put32(i.sectionTable + 20, 0x7FFFFFF0); }},
      {"no section", [](PeImage& i) { i.Put16(i.peHeader + 4 + 2, 0); }},
      {"no version type", [](PeImage& i) { i.Put32(i.typeEntry, 3); }},
      {"version type as a named entry", [](PeImage& i) { i.Put32(i.typeEntry, 0x80000010u); }},
      {"entry count past the section", [](PeImage& i) { i.Put16(i.resources + 14, 0xFFFF); }},
      {"named entry count past the section", [](PeImage& i) { i.Put16(i.resources + 12, 0xFFFF); }},
      {"root points at itself", [](PeImage& i) { i.Put32(i.typeEntry + 4, 0x80000000u); }},
      {"name level points back at the root", [](PeImage& i) { i.Put32(i.nameEntry + 4, 0x80000000u); }},
      {"language level is another directory", [](PeImage& i) { i.Put32(i.languageEntry + 4, 0x80000030u); }},
      {"type entry is data", [](PeImage& i) { i.Put32(i.typeEntry + 4, 0x48); }},
      {"subdirectory past the end", [](PeImage& i) { i.Put32(i.typeEntry + 4, 0x8000FFF0u); }},
      {"data entry past the end", [](PeImage& i) { i.Put32(i.languageEntry + 4, 0x7FFFFFF0u); }},
      {"no version name 1", [](PeImage& i) { i.Put32(i.nameEntry, 2); }},
      {"data outside every section", [](PeImage& i) { i.Put32(i.dataEntry, 0x00100000); }},
      {"data address wraps", [](PeImage& i) { i.Put32(i.dataEntry, 0xFFFFFFF0u); }},
      {"data size too small", [](PeImage& i) { i.Put32(i.dataEntry + 4, 60); }},
      {"data beyond the section", [](PeImage& i) { i.Put32(i.dataEntry, 0x1000 + 0x1F0); }},
      {"block length shorter than the fixed part", [](PeImage& i) { i.Put16(i.versionInfo, 60); }},
      {"block length beyond the data", [](PeImage& i) { i.Put16(i.versionInfo, 0x4000); }},
      {"no fixed part", [](PeImage& i) { i.Put16(i.versionInfo + 2, 0); }},
      {"wrong key", [](PeImage& i) { i.Put16(i.versionInfo + 6, 'X'); }},
      {"wrong signature", [](PeImage& i) { i.Put32(i.fixedInfo, 0xFEEF04BC); }},
  };
  TempDir dir;
  for (const Row& row : rows) {
    // A fresh image for each row keeps one row's damage from adding to the next row's.
    PeImage image = BuildPeImage(10, 0, 45, 2);
    row.damage(image);
    EXPECT_TRUE(IsZero(VersionOf(dir, image.bytes))) << row.name;
  }
}

TEST(VersionResource, OtherFilesGiveZero) {
  TempDir dir;
  // A text that starts with the same two letters as the image still gives zero. So do an empty
  // file, a missing name, a folder and an empty name.
  EXPECT_TRUE(IsZero(VersionOf(dir, testsupport::ToBytes("MZ is how this text file starts\n"))));
  EXPECT_TRUE(IsZero(VersionOf(dir, {})));
  EXPECT_TRUE(IsZero(ReadFixedFileVersion(dir.File("missing.dll"))));
  EXPECT_TRUE(IsZero(ReadFixedFileVersion(dir.Path())));
  EXPECT_TRUE(IsZero(ReadFixedFileVersion("")));
}

/*
 * Tests for reading a package file and copying its entries out. A package holds a three-byte
 * signature, a 32-bit little-endian entry count, and then one 16-byte header plus data block per
 * entry. The signature is "FPS" for a projector package or "FPC" for player control.
 * ReadFlashPackage fills a TFlashPackage with the kind and each entry's version, data offset and
 * size; ExtractPackageEntry then reopens the file and appends one entry's bytes to a stream. The
 * tests cover offsets, rejected files, a cut last entry, and the rule that an extract copies all
 * of an entry or nothing. A rejected file still sets Kind from a known signature.
 */
#include "common/SWFUtils.Packer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace common;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::LE32;
using testsupport::TempDir;
using testsupport::ToBytes;
using testsupport::WriteFileBytes;

namespace {

// Low word first, then high word, so the value is little-endian. For example, 0x7FFFFFFFFFFFFFFF
// becomes LE32(0xFFFFFFFF) followed by LE32(0x7FFFFFFF).
Bytes LE64(std::uint64_t value) {
  return Concat({LE32(static_cast<std::uint32_t>(value)), LE32(static_cast<std::uint32_t>(value >> 32))});
}

// One entry header: VersionMS, VersionLS and the data size.
Bytes EntryHeader(const TModuleVersion& version, std::int64_t size) {
  // A negative size goes through the unsigned cast as its two's complement: -16 is written as
  // 0xFFFFFFFFFFFFFFF0.
  return Concat({LE32(version.VersionMS), LE32(version.VersionLS), LE64(static_cast<std::uint64_t>(size))});
}

// Byte i is seed + 3*i, wrapping at 256, so blocks with different seeds can be told apart in
// comparisons.
Bytes Data(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 3);
  return bytes;
}

const TModuleVersion kV11 = EncodeVersion(11, 2, 202, 235);
const TModuleVersion kV10 = EncodeVersion(10, 3, 183, 7);

// Every test writes to the same file in its own temporary folder. Write overwrites that file and
// returns its path, so it can be passed straight to ReadFlashPackage.
class PackerTest : public ::testing::Test {
protected:
  std::string Write(const Bytes& bytes) {
    WriteFileBytes(file_, bytes);
    return file_;
  }
  TempDir dir_;
  std::string file_ = dir_.File("flash.fps");
};

}  // namespace

TEST_F(PackerTest, OneProjectorEntry) {
  const Bytes file = Concat({ToBytes("FPS"), LE32(1), EntryHeader(kV11, 10), Data(10, 1)});
  // The size is 3 signature bytes + 4 count bytes + 16 header bytes + 10 data bytes = 33.
  ASSERT_EQ(file.size(), 33u);
  TFlashPackage package;
  ASSERT_TRUE(ReadFlashPackage(Write(file), package));
  EXPECT_EQ(package.Kind, TPackageKind::pkProjector);
  ASSERT_EQ(package.Entries.size(), 1u);
  EXPECT_EQ(package.Entries[0].Version, kV11);
  // The data starts right after the signature, count and header: 3 + 4 + 16 = 23.
  EXPECT_EQ(package.Entries[0].DataOffset, 23);
  EXPECT_EQ(package.Entries[0].DataSize, 10);
  platform::TMemoryStream out;
  out.WriteBuffer("ab", 2);  // the copy goes to the current position
  ASSERT_TRUE(ExtractPackageEntry(file_, package.Entries[0], out));
  // The "ab" written earlier stays in front of the data, so the extract appends at the position
  // and does not replace the stream.
  EXPECT_EQ(out.Bytes(), Concat({ToBytes("ab"), Data(10, 1)}));
}

TEST_F(PackerTest, EntriesInFileOrder) {
  const Bytes file = Concat({ToBytes("FPC"), LE32(3), EntryHeader(kV11, 4), Data(4, 10), EntryHeader(kV10, 0),
                             EntryHeader(EncodeVersion(9, 0, 0, 1), 5), Data(5, 20)});
  TFlashPackage package;
  ASSERT_TRUE(ReadFlashPackage(Write(file), package));
  EXPECT_EQ(package.Kind, TPackageKind::pkPlayerControl);
  ASSERT_EQ(package.Entries.size(), 3u);
  EXPECT_EQ(package.Entries[1].Version, kV10);
  // Entry 1's data begins after the first header (7 + 16), entry 0's 4 data bytes and its own
  // header (16), which gives 43. Entry 1 has size 0, so entry 2's header follows directly, which
  // adds 16 to give 59.
  EXPECT_EQ(package.Entries[1].DataOffset, 7 + 16 + 4 + 16);
  EXPECT_EQ(package.Entries[2].DataOffset, 7 + 16 + 4 + 16 + 16);
  // A data size of 0 copies nothing and succeeds.
  platform::TMemoryStream empty;
  EXPECT_TRUE(ExtractPackageEntry(file_, package.Entries[1], empty));
  EXPECT_EQ(empty.Size(), 0);
  platform::TMemoryStream last;
  ASSERT_TRUE(ExtractPackageEntry(file_, package.Entries[2], last));
  EXPECT_EQ(last.Bytes(), Data(5, 20));
}

TEST_F(PackerTest, BadFilesGiveFalseAndNoEntries) {
  struct Row {
    const char* name;
    Bytes bytes;
    TPackageKind kind;
  };
  // Two complete entries take 16 + 2 + 16 + 1 = 35 bytes, which are used to build a file that
  // stops 9 bytes into a third header.
  const Bytes two = Concat({EntryHeader(kV11, 2), Data(2, 0), EntryHeader(kV10, 1), Data(1, 0)});
  // The kind column is pkUnknown only where the signature is not matched exactly; every other row
  // fails later and keeps the kind read from its signature.
  const Row rows[] = {
      {"lower-case signature", Concat({ToBytes("fps"), LE32(1), EntryHeader(kV11, 0)}),
       TPackageKind::pkUnknown},
      {"other signature", Concat({ToBytes("FPX"), LE32(1), EntryHeader(kV11, 0)}), TPackageKind::pkUnknown},
      {"shorter than a signature", ToBytes("FP"), TPackageKind::pkUnknown},
      {"empty file", {}, TPackageKind::pkUnknown},
      {"count 0", Concat({ToBytes("FPS"), LE32(0)}), TPackageKind::pkProjector},
      {"negative count", Concat({ToBytes("FPC"), LE32(0xFFFFFFFFu), EntryHeader(kV11, 0)}),
       TPackageKind::pkPlayerControl},
      {"no count", ToBytes("FPS\x01"), TPackageKind::pkProjector},
      {"ends inside the third header", Concat({ToBytes("FPS"), LE32(3), two, Bytes(9, 0)}),
       TPackageKind::pkProjector},
      {"count beyond the file", Concat({ToBytes("FPS"), LE32(0x7FFFFFFF), EntryHeader(kV11, 0)}),
       TPackageKind::pkProjector},
      {"first of two entries runs past the file",
       Concat({ToBytes("FPS"), LE32(2), EntryHeader(kV11, 40), Data(10, 0), EntryHeader(kV10, 0)}),
       TPackageKind::pkProjector},
      {"huge data size",
       Concat({ToBytes("FPS"), LE32(2), EntryHeader(kV11, 0x7FFFFFFFFFFFFFFF), EntryHeader(kV10, 0)}),
       TPackageKind::pkProjector},
      {"negative data size", Concat({ToBytes("FPS"), LE32(2), EntryHeader(kV11, 0), EntryHeader(kV10, -16)}),
       TPackageKind::pkProjector},
  };
  for (const Row& row : rows) {
    TFlashPackage package;
    package.Entries.resize(2);  // whatever was there before is dropped
    EXPECT_FALSE(ReadFlashPackage(Write(row.bytes), package)) << row.name;
    EXPECT_TRUE(package.Entries.empty()) << row.name;
    EXPECT_EQ(package.Kind, row.kind) << row.name;
  }
  TFlashPackage package;
  // A missing file fails before any signature is read, so the kind stays unknown; a folder given
  // as the path fails too.
  EXPECT_FALSE(ReadFlashPackage(dir_.File("missing.fps"), package));
  EXPECT_EQ(package.Kind, TPackageKind::pkUnknown);
  EXPECT_FALSE(ReadFlashPackage(dir_.Path(), package));
}

// The last entry's data is not looked at: a file cut inside it still reads, its whole entries
// copy out and the cut one fails to copy.
TEST_F(PackerTest, CutInsideTheLastEntryStillReads) {
  struct Row {
    const char* name;
    Bytes bytes;
    std::size_t entries;
  };
  const Row rows[] = {
      {"one entry, 4 of 10 data bytes", Concat({ToBytes("FPS"), LE32(1), EntryHeader(kV11, 10), Data(4, 1)}), 1},
      {"one entry, no data byte", Concat({ToBytes("FPS"), LE32(1), EntryHeader(kV11, 10)}), 1},
      {"second entry cut", Concat({ToBytes("FPC"), LE32(2), EntryHeader(kV10, 3), Data(3, 7), EntryHeader(kV11, 8),
                                   Data(5, 2)}),
       2},
      {"last entry of a huge size",
       Concat({ToBytes("FPS"), LE32(2), EntryHeader(kV10, 3), Data(3, 7), EntryHeader(kV11, 0x7FFFFFFFFFFFFFFF)}), 2},
  };
  for (const Row& row : rows) {
    TFlashPackage package;
    ASSERT_TRUE(ReadFlashPackage(Write(row.bytes), package)) << row.name;
    ASSERT_EQ(package.Entries.size(), row.entries) << row.name;
    // Only the entries before the last are copied. Each of them is Data(3, 7) in these rows, and
    // for a single-entry row the loop runs zero times.
    for (std::size_t i = 0; i + 1 < row.entries; ++i) {
      platform::TMemoryStream whole;
      EXPECT_TRUE(ExtractPackageEntry(file_, package.Entries[i], whole)) << row.name;
      EXPECT_EQ(whole.Bytes(), Data(3, 7)) << row.name;
    }
    EXPECT_EQ(package.Entries.back().Version, kV11) << row.name;
    platform::TMemoryStream cut;
    // Reading the package succeeded, but copying the cut entry fails and writes nothing.
    EXPECT_FALSE(ExtractPackageEntry(file_, package.Entries.back(), cut)) << row.name;
    EXPECT_EQ(cut.Size(), 0) << row.name;
  }
}

// The entry's 10 data bytes fill offsets 23 to 32 of this 33-byte file.
TEST_F(PackerTest, ExtractNeverCopiesPartOfAnEntry) {
  Write(Concat({ToBytes("FPS"), LE32(1), EntryHeader(kV11, 10), Data(10, 1)}));
  struct Row {
    const char* name;
    std::int64_t offset;
    std::int64_t size;
  };
  // 23 + 11 = 34 runs one byte past the 33-byte file. 23 + 0x7FFFFFFFFFFFFFFF overflows int64, so
  // the check must reject the request instead of wrapping.
  const Row rows[] = {
      {"runs past the end", 23, 11},
      {"starts past the end", 40, 1},
      {"negative offset", -1, 2},
      {"negative size", 23, -1},
      {"sum overflows", 23, 0x7FFFFFFFFFFFFFFF},
  };
  for (const Row& row : rows) {
    platform::TMemoryStream out;
    EXPECT_FALSE(ExtractPackageEntry(file_, TFlashPackageEntry{kV11, row.offset, row.size}, out)) << row.name;
    EXPECT_EQ(out.Size(), 0) << row.name;
  }
  platform::TMemoryStream out;
  // The file is missing, so even a zero-byte copy fails.
  EXPECT_FALSE(ExtractPackageEntry(dir_.File("missing.fps"), TFlashPackageEntry{kV11, 23, 0}, out));
  // A file cut short after it was read.
  TFlashPackage package;
  ASSERT_TRUE(ReadFlashPackage(file_, package));
  // The file is rewritten one data byte short, at 32 bytes. The entry read before still asks for
  // bytes 23 to 32, and the last of them is gone.
  Write(Concat({ToBytes("FPS"), LE32(1), EntryHeader(kV11, 10), Data(9, 1)}));
  EXPECT_FALSE(ExtractPackageEntry(file_, package.Entries[0], out));
  EXPECT_EQ(out.Size(), 0);
}

// The test support the movie tests share: the comparison of movie bodies and whole movies (a
// difference is reported as the first differing tag, its code, its offset and its first differing
// byte, never as two dumps of the bodies), and the folder of the sample movies, whose absence
// fails the tests under CI instead of skipping them; the typed reads of the tag helpers; and the
// bit writer of the hand-made movies.
#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/tags/Shapes.h"

#include "platform/Exceptions.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using swftest::Bytes;
using swftest::Movie;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;

namespace {

std::string BodyDifference(const Bytes& expected, const Bytes& actual) {
  const testing::AssertionResult result = testsupport::SameMovieBody("expected", "actual", expected, actual);
  return result ? std::string() : std::string(result.message());
}

std::string MovieDifference(const Bytes& expected, const Bytes& actual) {
  const testing::AssertionResult result = testsupport::SameMovie("expected", "actual", expected, actual);
  return result ? std::string() : std::string(result.message());
}

}  // namespace

TEST(MovieCompare, NamesTheFirstDifferingTagAndByte) {
  // A long tag ahead of the difference, so the offsets are not small by chance.
  const Bytes lead = Tag(100, Bytes(80, 7));
  const Bytes expected = Concat({lead, Tag(9, Hex("11 22 33")), Tag(1), Tag(0)});
  struct Row {
    const char* name;
    Bytes actual;
    std::vector<std::string> says;
  };
  const Row rows[] = {
      {"a byte of a body", Concat({lead, Tag(9, Hex("11 22 34")), Tag(1), Tag(0)}),
       {"tag #1 at offset 86", "code 9", "first differing byte at offset 90 (byte 4 of the tag)", "expected 0x33",
        "actual 0x34", "43 02 11 22 33"}},
      {"another code", Concat({lead, Tag(10, Hex("11 22 33")), Tag(1), Tag(0)}),
       {"tag #1 at offset 86", "expected code 9", "actual code 10"}},
      {"a longer body", Concat({lead, Tag(9, Hex("11 22 33 44")), Tag(1), Tag(0)}),
       {"tag #1 at offset 86", "3-byte body", "4-byte body", "byte 0 of the tag"}},
      {"a tag missing at the end", Concat({lead, Tag(9, Hex("11 22 33")), Tag(1)}),
       {"tag #3 at offset 93", "expected goes on with code 0"}},
      {"a tag more at the end", Concat({lead, Tag(9, Hex("11 22 33")), Tag(1), Tag(0), Tag(0)}),
       {"tag #4 at offset 95", "actual goes on with code 0"}},
      {"a byte too few for a header", Concat({lead, Tag(9, Hex("11 22 33")), Tag(1), Tag(0), Hex("AA")}),
       {"tag #4 at offset 95", "1 byte(s) too few for a tag header"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string message = BodyDifference(expected, row.actual);
    for (const std::string& part : row.says)
      EXPECT_NE(message.find(part), std::string::npos) << part << " in\n" << message;
    // The long tag in front is not printed.
    EXPECT_EQ(message.find("07 07 07 07 07 07 07 07 07 07"), std::string::npos) << message;
  }
  EXPECT_EQ(BodyDifference(expected, expected), "");
}

TEST(MovieCompare, GoesIntoASpriteToItsFirstDifferingSubTag) {
  const Bytes expected =
      Concat({Tag(1), Tag(39, Concat({Hex("01 00 01 00"), Tag(1), Tag(9, Hex("11 22 33")), Tag(0)})), Tag(0)});
  const Bytes actual =
      Concat({Tag(1), Tag(39, Concat({Hex("01 00 01 00"), Tag(1), Tag(9, Hex("11 22 33 44")), Tag(0)})), Tag(0)});
  const std::string message = BodyDifference(expected, actual);
  EXPECT_NE(message.find("tag #1 at offset 2 (DefineSprite), its sub-tag #1 at offset 10"), std::string::npos)
      << message;
  EXPECT_NE(message.find("the sprite's body is 13 bytes expected, 14 actual"), std::string::npos) << message;
  // A sprite of another ID is one differing tag.
  const Bytes otherID =
      Concat({Tag(1), Tag(39, Concat({Hex("02 00 01 00"), Tag(1), Tag(9, Hex("11 22 33")), Tag(0)})), Tag(0)});
  EXPECT_NE(BodyDifference(expected, otherID).find("tag #1 at offset 2: expected code 39"), std::string::npos);
}

TEST(MovieCompare, WholeMoviesHeaderFirstThenTheBodyEvenCompressed) {
  const Bytes body = Concat({Tag(9, Hex("11 22 33")), Tag(1), Tag(0)});
  const Bytes movie = Movie(body, 8);
  EXPECT_EQ(MovieDifference(movie, movie), "");
  EXPECT_NE(MovieDifference(movie, Movie(body, 9)).find("header differs at byte 3 (version)"), std::string::npos);
  const Bytes changed = Movie(Concat({Tag(9, Hex("11 22 34")), Tag(1), Tag(0)}), 8);
  const std::string message = MovieDifference(movie, changed);
  EXPECT_NE(message.find("tag #0 at offset 0"), std::string::npos) << message;
  EXPECT_NE(message.find("behind a 13-byte header"), std::string::npos) << message;
  // A body of another length is told as the body's difference, with the file lengths.
  const std::string shorter = MovieDifference(movie, Movie(Concat({Tag(9, Hex("11 22 33")), Tag(0)}), 8));
  EXPECT_NE(shorter.find("tag #1 at offset 5: expected code 1"), std::string::npos) << shorter;
  EXPECT_NE(shorter.find("file length is 22 expected, 20 actual"), std::string::npos) << shorter;
  // Compressed movies are compared uncompressed.
  const std::string compressed = MovieDifference(swftest::Compress(movie), swftest::Compress(changed));
  EXPECT_NE(compressed.find("compared uncompressed"), std::string::npos) << compressed;
  EXPECT_NE(compressed.find("expected 0x33, actual 0x34"), std::string::npos) << compressed;
}

TEST(SampleMoviesDir, AMissingFolderIsASkipAloneAndAFailureUnderCI) {
  // CI as the test found it is put back afterwards.
  const char* found = std::getenv("CI");
  const std::optional<std::string> saved = found != nullptr ? std::optional<std::string>(found) : std::nullopt;
  const testsupport::TempDir dir;
  const std::string missing = dir.File("no-such-folder");

  ::unsetenv("CI");
  EXPECT_EQ(testsupport::SampleMoviesDir(missing), "");
  EXPECT_EQ(testsupport::SampleMoviesDir(dir.Path()), dir.Path());
  ::setenv("CI", "1", 1);
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(testsupport::SampleMoviesDir(missing), ""), "CI is set");
  EXPECT_EQ(testsupport::SampleMoviesDir(dir.Path()), dir.Path());

  if (saved) {
    ::setenv("CI", saved->c_str(), 1);
  } else {
    ::unsetenv("CI");
  }
}

// A body or an element is read only into the class asked for, or one derived from it; another
// class is an error, never a null tag.
TEST(TagFixtures, TypedReadsRefuseAnotherClass) {
  // DefineShape: ID 1, an empty RECT, no styles, no index bits, the end record.
  const Bytes body = Hex("01 00 00 00 00 00 00");
  EXPECT_EQ(swftest::TagFromBody<swf::TSWFDefineShape>(swf::tagDefineShape, body)->ShapeId, 1);
  EXPECT_THROW(swftest::TagFromBody<swf::TSWFDefineShape4>(swf::tagDefineShape, body), platform::EConvertError);
  const std::string element =
      "<DefineShape4 ID=\"2\" XMax=\"0\" YMax=\"0\" UsesNonScalingStrokes=\"false\" UsesScalingStrokes=\"false\"/>";
  EXPECT_EQ(swftest::TagFromXML<swf::TSWFDefineShape>(element)->TagID, swf::tagDefineShape4);
  EXPECT_THROW(swftest::TagFromXML<swf::TSWFDefineShape4>("<DefineShape ID=\"2\" XMax=\"0\" YMax=\"0\"/>"),
               platform::EConvertError);
}

// The bit writer of the hand-made movies packs fields most significant bit first, across byte
// boundaries, and pads the last byte with zero bits: as the object model's own engine does.
TEST(BitWriter, PacksFieldsAsTheEngineDoes) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::uint32_t, int>> fields;
    const char* bytes;
  };
  const Row rows[] = {
      {"one bit", {{1, 1}}, "80"},
      {"a field across a byte boundary, padded", {{0b101, 3}, {0xFF, 8}}, "BF E0"},
      {"only the low bits of a value", {{0xFFFFFF0F, 4}, {0, 4}}, "F0"},
      {"a RECT of 16-bit fields", {{16, 5}, {0, 16}, {11000, 16}, {0, 16}, {8000, 16}}, "80 00 01 57 C0 00 00 FA 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::BitWriter bits;
    swf::TBitsEngine engine;
    for (const auto& [value, count] : row.fields) {
      bits.Put(value, count);
      engine.WriteBits(value & static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1), static_cast<unsigned>(count));
    }
    engine.FlushBits(true);
    EXPECT_EQ(bits.Written(), Hex(row.bytes));
    EXPECT_EQ(bits.Written(), engine.TakeBytes());
    Bytes appended = Hex("AA");
    bits.AppendTo(appended);
    EXPECT_EQ(appended, Concat({Hex("AA"), Hex(row.bytes)}));
  }
}

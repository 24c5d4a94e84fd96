// Movies whose bytes the tag walk once changed on a rebuild: each comes back byte for byte from
// its tags, saved again, and through its XML form.
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/tags/Sprite.h"

#include "platform/XMLNode.h"

#include "support/MovieFixtures.h"
#include "support/MovieSupport.h"
#include "support/MovieXMLWriter.h"

#include <gtest/gtest.h>

using namespace swf;
using swftest::Bytes;
using swftest::Movie;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::SavedMovie;

namespace {

// Read with objects and actions, rebuilt and saved.
Bytes ThroughTags(const Bytes& movie, std::vector<std::uint16_t>* codes = nullptr) {
  auto stream = swftest::StreamOf(movie);
  TSWFStreamReader reader(*stream);
  reader.ReadTags(true, true);
  if (codes != nullptr)
    for (const auto& entry : reader.TagList) codes->push_back(entry->TagCode);
  reader.RebuildBody();
  return SavedMovie(reader);
}

// Read with objects, written to XML text, read back from it, rebuilt and saved.
Bytes ThroughXML(const Bytes& movie) {
  auto stream = swftest::StreamOf(movie);
  TSWFStreamReader reader(*stream);
  reader.ReadTags(true, true);
  platform::TXMLDocument doc;
  swftest::WriteMovieXML(reader, doc);
  platform::TXMLDocument loaded;
  loaded.LoadFromXML(doc.SaveToXML());
  TSWFStreamReader back;
  std::string errors;
  back.OnXMLError = [&](TBasedSWFStream&, const TBasedSWFStream::TXMLNodeError& error) { errors += error.Reason; };
  EXPECT_TRUE(back.LoadFromXML(loaded, true)) << errors;
  back.RebuildBody();
  return SavedMovie(back);
}

// The frame part of a header: a RECT of `bits` bits a field completed by `padding`, frame rate
// 12, frame count 1.
Bytes FramePart(unsigned bits, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax,
                std::uint8_t padding = 0) {
  TBitsEngine out;
  out.WriteBits(bits, 5);
  for (const std::int32_t value : {xMin, xMax, yMin, yMax}) out.WriteSBits(value, bits);
  out.PadBits(padding);
  out.WriteWord(0x0C00);
  out.WriteWord(1);
  return out.TakeBytes();
}

// A sprite tag: ID 1, one frame, the sub-tags as given (nothing appended).
Bytes Sprite(const Bytes& subTags, bool longForm = false) {
  return Tag(tagDefineSprite, Concat({Hex("01 00 01 00"), subTags}), longForm);
}

struct TFormCase {
  const char* name;
  Bytes movie;
  // The codes of the tag list: 240 where a tag is kept raw.
  std::vector<std::uint16_t> codes;
};

}  // namespace

TEST(TagWalkForms, MoviesComeBackByteForByte) {
  const TFormCase rows[] = {
      // Empty bodies: classes that need bytes are kept raw with none.
      {"empty SetBackgroundColor", Movie(Concat({Tag(9), Tag(1), Tag(0)})), {240, 1, 0}},
      {"empty DefineBinaryData", Movie(Concat({Tag(87), Tag(0)})), {240, 0}},
      {"empty DefineSprite", Movie(Concat({Tag(39), Tag(0)})), {240, 0}},
      // Inside a sprite the sub-tag's error keeps the whole sprite raw.
      {"empty colour inside a sprite", Movie(Concat({Sprite(Concat({Tag(9), Tag(1), Tag(0)})), Tag(0)})), {240, 0}},
      {"empty binary data inside a sprite", Movie(Concat({Sprite(Concat({Tag(87), Tag(0)})), Tag(0)})), {240, 0}},
      // Long headers on short bodies, and a short one under a code that always takes the long.
      {"long header on a short colour", Movie(Concat({Tag(9, Hex("11 22 33"), true), Tag(0)})), {9, 0}},
      {"long header on a short sprite", Movie(Concat({Sprite(Tag(0), true), Tag(0)})), {39, 0}},
      {"long headers inside a sprite",
       Movie(Concat({Sprite(Concat({Tag(9, Hex("11 22 33"), true), Tag(1, {}, true), Tag(0)})), Tag(0)})), {39, 0}},
      {"short header under code 60", Movie(Concat({Tag(60, Hex("01 00 02 00 10 00 20 00 00 02")), Tag(0)})), {60, 0}},
      {"short header under code 36 inside a sprite",
       Movie(Concat({Sprite(Concat({Tag(36, Hex("01 00 05 01 00 01 00")), Tag(0)})), Tag(0)})), {39, 0}},
      // How a sprite ends.
      {"sprite closed by a long-header End", Movie(Concat({Sprite(Concat({Tag(1), Tag(0, {}, true)})), Tag(0)})), {39, 0}},
      {"sprite without End", Movie(Concat({Sprite(Tag(1)), Tag(1), Tag(0)})), {39, 1, 0}},
      {"bytes after a sprite's End", Movie(Concat({Sprite(Concat({Tag(1), Tag(0), Hex("AA BB CC")})), Tag(0)})),
       {39, 0}},
      {"a second End after a sprite's End", Movie(Concat({Sprite(Concat({Tag(1), Tag(0), Tag(0)})), Tag(0)})), {39, 0}},
      {"bytes left over by a sub-tag and after the End",
       Movie(Concat({Sprite(Concat({Tag(9, Hex("11 22 33 44")), Tag(1, Hex("AA")), Tag(0, Hex("BB")), Hex("CC")})),
                     Tag(0)})),
       {39, 0}},
      {"a byte after the movie's End", Movie(Concat({Tag(1), Tag(0), Hex("AA")})), {1, 0}},
      {"a cut long header after the movie's End", Movie(Concat({Tag(1), Tag(0), Hex("3F 02 01")})), {1, 0}},
      // DefineBinaryData keeps its reserved field.
      {"binary data with reserved field 1", Movie(Concat({Tag(87, Hex("05 00 01 00 00 00 AB CD")), Tag(0)})), {87, 0}},
      // The header's frame rectangle in the form it was written with: 15 bits where 8 would do, and
      // Xmin above Xmax.
      {"frame rectangle with more bits than needed", Movie(Concat({Tag(1), Tag(0)}), 8, FramePart(15, 0, 100, 0, 100)),
       {1, 0}},
      {"frame rectangle with min above max", Movie(Concat({Tag(1), Tag(0)}), 8, FramePart(8, 100, 10, 0, 50)), {1, 0}},
      // Padding bits after the rectangle (15 bits a field leave 7), in the fewest bits and in more.
      {"frame rectangle with padding", Movie(Concat({Tag(1), Tag(0)}), 8, FramePart(15, 0, 11000, 0, 8000, 0x7F)),
       {1, 0}},
      {"frame rectangle with more bits and padding", Movie(Concat({Tag(1), Tag(0)}), 8, FramePart(9, 0, 100, 0, 100, 0x05)),
       {1, 0}},
  };
  for (const TFormCase& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint16_t> codes;
    const Bytes once = ThroughTags(row.movie, &codes);
    EXPECT_EQ(codes, row.codes);
    EXPECT_SAME_MOVIE(row.movie, once) << "rebuilt from its tags";
    EXPECT_SAME_MOVIE(row.movie, ThroughTags(once)) << "saved a second time";
    EXPECT_SAME_MOVIE(row.movie, ThroughXML(row.movie)) << "through XML";
  }
}

TEST(TagWalkForms, AMovieWhoseTagOverrunsItsEndComesToRestAtOnce) {
  // A SetBackgroundColor that claims 1000 bytes where 40 are left holds them raw; saved again and
  // again, the movie keeps all of them (a colour class reading its first three would drop the rest).
  const Bytes rest(40, 0x5A);
  const Bytes movie = Movie(Concat({Tag(1), swftest::LongHeader(9, 1000), rest}));
  const Bytes first = ThroughTags(movie);
  EXPECT_SAME_MOVIE(Movie(Concat({Tag(1), Tag(9, rest, true)})), first);
  const Bytes second = ThroughTags(first);
  EXPECT_SAME_MOVIE(first, second);
  EXPECT_SAME_MOVIE(first, ThroughTags(second));
  EXPECT_SAME_MOVIE(first, ThroughXML(first));
}

TEST(TagWalkForms, TagsMadeOrChangedFollowTheHeaderRule) {
  auto stream = swftest::StreamOf(Movie(Concat({Tag(9, Hex("11 22 33"), true), Tag(0)})));
  TSWFStreamReader reader(*stream);
  reader.ReadTags(true, false);
  reader.TagList[0]->TagObject()->HeaderForm = THeaderForm::Rule;
  reader.RebuildBody();
  EXPECT_SAME_MOVIE_BODY(Concat({Tag(9, Hex("11 22 33")), Tag(0)}), reader.GetBodyStream().Bytes());
  // A frame rectangle set by a caller is normalised and written with the fewest bits.
  auto framed = swftest::StreamOf(Movie(Concat({Tag(0)}), 8, FramePart(15, 0, 100, 0, 100)));
  TSWFStreamReader header(*framed);
  EXPECT_EQ(header.GetHeaderSize(), 21);
  header.MovieRect.Right = 50;
  EXPECT_EQ(header.GetHeaderSize(), 17);
  // ... and without the padding it was read with.
  auto padded = swftest::StreamOf(Movie(Concat({Tag(0)}), 8, FramePart(15, 0, 11000, 0, 8000, 0x7F)));
  TSWFStreamReader paddedHeader(*padded);
  EXPECT_EQ(paddedHeader.HeaderRectPadding(), 0x7F);
  paddedHeader.MovieRect.Right = 10000;
  EXPECT_EQ(paddedHeader.HeaderRectPadding(), 0);
  EXPECT_FALSE(paddedHeader.HeaderRectKeepsForm());
}

// The tag list reader: loading plain and compressed movies, the tag walk with its raw fallback,
// sprite sub-entries, the list operations, and hostile movies.
#include "swf/SWFStreamReader.h"
#include "swf/tags/Sprite.h"
#include "swf/tags/ControlTags.h"
#include "swf/SWFTagFactory.h"

#include "platform/Exceptions.h"

#include "support/MovieFixtures.h"
#include "support/MovieSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace swf;
using swftest::Bytes;
using swftest::Movie;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::ToBytes;
using testsupport::SavedMovie;

namespace {

// The one-frame movie of 30 bytes: SetBackgroundColor white, ShowFrame, End.
const Bytes OneFrameMovie =
    Hex("46 57 53 08 1E 00 00 00 78 00 05 5F 00 00 0F A0 00 00 18 01 00 43 02 FF 00 00 40 00 00 00");

std::unique_ptr<TSWFStreamReader> Load(const Bytes& movie) {
  auto stream = swftest::StreamOf(movie);
  return std::make_unique<TSWFStreamReader>(*stream);
}

std::unique_ptr<TSWFStreamReader> LoadAndRead(const Bytes& movie, bool createObjects = true) {
  auto reader = Load(movie);
  reader->ReadTags(createObjects, false);
  return reader;
}

Bytes BodyOf(TSWFStreamReader& reader) { return reader.GetBodyStream().Bytes(); }

std::vector<std::uint16_t> Codes(const TSWFStreamReader& reader) {
  std::vector<std::uint16_t> codes;
  for (const auto& entry : reader.TagList) codes.push_back(entry->TagCode);
  return codes;
}

TSWFByteCodeTag& RawOf(const TSWFTagInfo& entry) { return dynamic_cast<TSWFByteCodeTag&>(*entry.TagObject()); }

}  // namespace

// ---- Loading ---------------------------------------------------------------------------------

TEST(TagListReader, OneFrameMovieReadsAndSavesBack) {
  auto reader = LoadAndRead(OneFrameMovie);
  EXPECT_TRUE(reader->ValidSignature);
  EXPECT_EQ(reader->Version(), 8);
  EXPECT_EQ(reader->FileLength(), 30u);
  EXPECT_EQ(reader->MovieRect, (TRect{0, 0, 11000, 8000}));
  EXPECT_EQ(reader->FrameRate(), 0x1800);
  EXPECT_EQ(reader->FrameCount, 1);
  ASSERT_EQ(Codes(*reader), (std::vector<std::uint16_t>{9, 1, 0}));
  const auto& list = reader->TagList;
  EXPECT_EQ(list[0]->Offset, 0);
  EXPECT_EQ(list[0]->Frame, 1);
  EXPECT_EQ(list[0]->Length, 3);
  EXPECT_EQ(list[1]->Offset, 5);
  EXPECT_EQ(list[1]->Frame, 1);
  EXPECT_EQ(list[2]->Offset, 7);
  EXPECT_EQ(list[2]->Frame, 2);
  const auto& color = dynamic_cast<const TSWFSetBackgroundColor&>(*list[0]->TagObject());
  EXPECT_EQ(color.Color.GetRec(), MakeRGBRec(0xFF, 0x00, 0x00));
  EXPECT_TRUE(list[0]->OwnsObject());

  EXPECT_SAME_MOVIE(OneFrameMovie, SavedMovie(*reader));
  reader->RebuildBody();
  EXPECT_SAME_MOVIE(OneFrameMovie, SavedMovie(*reader));

  reader->SetCompressed(true);
  const Bytes compressed = SavedMovie(*reader);
  EXPECT_EQ(Bytes(compressed.begin(), compressed.begin() + 8), Hex("43 57 53 08 1E 00 00 00"));
  const auto rest = platform::InflateBytes(compressed.data() + 8, compressed.size() - 8, 1000);
  EXPECT_EQ(Bytes(rest.begin(), rest.end()), Bytes(OneFrameMovie.begin() + 8, OneFrameMovie.end()));

  // The compressed movie reads back to the same tags.
  auto again = LoadAndRead(compressed);
  EXPECT_TRUE(again->Compressed());
  EXPECT_EQ(Codes(*again), Codes(*reader));
  EXPECT_SAME_MOVIE_BODY(BodyOf(*reader), BodyOf(*again));
}

TEST(TagListReader, NotAMovieLeavesTheReaderEmpty) {
  const Bytes rows[] = {Hex(""), Hex("46 57 53"), ToBytes("fws\x08 and more"), ToBytes("GIF89a......"),
                        ToBytes("ZWS\x0d lzma movies are not read")};
  for (const Bytes& bytes : rows) {
    auto reader = LoadAndRead(bytes);
    EXPECT_FALSE(reader->ValidSignature);
    EXPECT_TRUE(reader->TagList.empty());
    EXPECT_EQ(reader->GetBodyStream().Size(), 0);
  }
}

// A plain movie whose file holds fewer bytes than its header's file length is loaded as far as
// it goes and reports the cut; a whole movie, a longer file, a compressed movie and no movie do
// not. A save writes the length it holds.
TEST(TagListReader, ReportsAMovieCutShort) {
  struct Row {
    const char* name;
    Bytes bytes;
    bool cut;
    std::int64_t loaded;
  };
  const Bytes cut(OneFrameMovie.begin(), OneFrameMovie.begin() + 24);
  Bytes longer = OneFrameMovie;
  longer.push_back(0);
  TSWFStreamReader compressing(*swftest::StreamOf(OneFrameMovie));
  compressing.SetCompressed(true);
  const Row rows[] = {
      {"whole", OneFrameMovie, false, 30},
      {"cut inside the first tag", cut, true, 24},
      {"header alone", Bytes(OneFrameMovie.begin(), OneFrameMovie.begin() + 21), true, 21},
      {"a byte more than stated", longer, false, 31},
      {"compressed", SavedMovie(compressing), false, 30},
      {"no movie", ToBytes("GIF89a......"), false, 0},
  };
  for (const Row& row : rows) {
    auto reader = LoadAndRead(row.bytes);
    EXPECT_EQ(reader->IsCut(), row.cut) << row.name;
    EXPECT_EQ(reader->LoadedLength(), row.loaded) << row.name;
  }
  auto reader = LoadAndRead(cut);
  EXPECT_EQ(reader->FileLength(), 30u);
  const Bytes saved = SavedMovie(*reader);
  EXPECT_EQ(saved.size(), cut.size());
  EXPECT_EQ(reader->FileLength(), 24u);
  EXPECT_FALSE(reader->IsCut());
  // A later load that is no movie reports nothing.
  reader->LoadFromStream(*swftest::StreamOf(ToBytes("not a movie")));
  EXPECT_FALSE(reader->IsCut());
}

TEST(TagListReader, HeaderCutShortRaisesTheReadError) {
  EXPECT_THROW(Load(Hex("46 57 53 08 1E 00")), platform::EReadError);
  // The RECT announces 15-bit values: nine bytes, of which three are there.
  EXPECT_THROW(Load(Hex("46 57 53 08 1E 00 00 00 78 00 05")), platform::EReadError);
}

TEST(TagListReader, CheckSignatureNeedsFourBytes) {
  TSWFStreamReader reader;
  auto three = swftest::StreamOf(Hex("43 57 53"));
  EXPECT_FALSE(reader.CheckSignature(*three));
  auto four = swftest::StreamOf(Hex("43 57 53 08"));
  EXPECT_TRUE(reader.CheckSignature(*four));
  EXPECT_TRUE(reader.Compressed());
}

// ---- The walk --------------------------------------------------------------------------------

TEST(TagListReader, FramesAndOffsets) {
  auto reader = LoadAndRead(Movie(Hex("40 00 00 00")));
  ASSERT_EQ(Codes(*reader), (std::vector<std::uint16_t>{1, 0}));
  EXPECT_EQ(reader->TagList[0]->Frame, 1);
  EXPECT_EQ(reader->TagList[0]->Offset, 0);
  EXPECT_EQ(reader->TagList[1]->Frame, 2);
  EXPECT_EQ(reader->TagList[1]->Offset, 2);
}

TEST(TagListReader, OnlyTheValue63AnnouncesALongLength) {
  // 0x0093: code 2, length 19, short header.
  auto reader = LoadAndRead(Movie(Concat({Hex("93 00"), Bytes(19, 0), Tag(100, Bytes(62, 1)), Tag(100, Bytes(3, 2), true)})), false);
  ASSERT_EQ(reader->TagList.size(), 3u);
  EXPECT_EQ(reader->TagList[0]->TagCode, 2);
  EXPECT_EQ(reader->TagList[0]->Length, 19);
  EXPECT_FALSE(reader->TagList[0]->LongHeader);
  EXPECT_EQ(reader->TagList[1]->Length, 62);
  EXPECT_FALSE(reader->TagList[1]->LongHeader);
  EXPECT_EQ(reader->TagList[2]->Length, 3);
  EXPECT_TRUE(reader->TagList[2]->LongHeader);
  EXPECT_EQ(reader->TagList[2]->GetFullSize(), 9);
}

TEST(TagListReader, AFailedTagBecomesRawAndTheWalkGoesOn) {
  // A SetBackgroundColor of two bytes cannot be read as a colour.
  const Bytes body = Concat({Tag(9, Hex("11 22")), Tag(1), Tag(0)});
  auto reader = LoadAndRead(Movie(body));
  ASSERT_EQ(Codes(*reader), (std::vector<std::uint16_t>{240, 1, 0}));
  const TSWFByteCodeTag& raw = RawOf(*reader->TagList[0]);
  EXPECT_EQ(raw.OriginalCode, 9);
  EXPECT_FALSE(raw.Message.empty());
  EXPECT_EQ(Bytes(raw.DataBytes().begin(), raw.DataBytes().end()), Hex("11 22"));
  EXPECT_EQ(reader->TagList[1]->Offset, 4);
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, BodyOf(*reader));
}

TEST(TagListReader, TagsWithoutAClassAreRawUnknownTags) {
  auto reader = LoadAndRead(Movie(Concat({Tag(100, Hex("01 02 03")), Tag(0)})));
  ASSERT_EQ(Codes(*reader), (std::vector<std::uint16_t>{100, 0}));
  EXPECT_TRUE(IsUnknownTag(*reader->TagList[0]->TagObject()));
  EXPECT_EQ(RawOf(*reader->TagList[0]).OriginalCode, 100);
}

TEST(TagListReader, TheWalkTakesEveryTagUpToTheBodysEnd) {
  // No End at all, and tags behind an End.
  auto noEnd = LoadAndRead(Movie(Concat({Tag(1), Tag(1)})));
  EXPECT_EQ(Codes(*noEnd), (std::vector<std::uint16_t>{1, 1}));
  auto behindEnd = LoadAndRead(Movie(Concat({Tag(1), Tag(0), Tag(9, Hex("01 02 03")), Tag(0)})));
  EXPECT_EQ(Codes(*behindEnd), (std::vector<std::uint16_t>{1, 0, 9, 0}));
}

TEST(TagListReader, EachTagEndsAtItsDeclaredLength) {
  // The colour's class reads three of the five bytes: the tag is its class and keeps the other
  // two; the walk goes on behind all five.
  const Bytes body = Concat({Tag(9, Hex("11 22 33 44 55")), Tag(1), Tag(0)});
  auto reader = LoadAndRead(Movie(body));
  EXPECT_EQ(Codes(*reader), (std::vector<std::uint16_t>{9, 1, 0}));
  const auto& color = dynamic_cast<const TSWFSetBackgroundColor&>(*reader->TagList[0]->TagObject());
  EXPECT_EQ(color.Color.GetRec(), MakeRGBRec(0x11, 0x22, 0x33));
  EXPECT_EQ(color.ExtraBytes, Hex("44 55"));
  EXPECT_EQ(reader->TagList[0]->Length, 5);
  EXPECT_EQ(reader->TagList[1]->Offset, 7);
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, BodyOf(*reader));
  EXPECT_EQ(reader->TagList[0]->Length, 5);
}

TEST(TagListReader, ATagWhoseClassWouldNotGiveBackWhatItReadIsKeptRaw) {
  // A morph shape's end-edge offset is written as the writer works it out, so its class could
  // not give back a body with a wrong one (here 0 where its end edges start 16 bytes on, and a
  // byte after them): its reader refuses the offset and the tag stays raw with all its bytes.
  const Bytes morph = Hex(
      "01 00 48 01 90 00 64 00 50 00 C8 00 0C 80 00 00 00 00 01 00 FF 00 00 FF 00 00 FF FF 00 10 0B B8 C8 00 00 04 "
      "1C 0C 80 00 AA");
  const Bytes body = Concat({Tag(46, morph), Tag(1), Tag(0)});
  auto reader = LoadAndRead(Movie(body));
  EXPECT_EQ(Codes(*reader), (std::vector<std::uint16_t>{tagErrorTag, 1, 0}));
  const TSWFByteCodeTag& raw = RawOf(*reader->TagList[0]);
  EXPECT_EQ(raw.OriginalCode, 46);
  EXPECT_NE(raw.Message.find("end edges Offset 0, but the end edges start 16 bytes after it"), std::string::npos)
      << raw.Message;
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, BodyOf(*reader));
}

TEST(TagListReader, VetoedObjectsAreNotCreatedAndTheirBytesAreKept) {
  const Bytes body = Concat({Tag(100, Hex("01")), Tag(9, Hex("11 22 33")), Tag(1), Tag(0)});
  auto reader = Load(Movie(body));
  std::vector<std::uint16_t> asked;
  reader->OnCreateObject = [&](TSWFTagInfo& info, bool& create) {
    asked.push_back(info.TagCode);
    create = false;
  };
  reader->ReadTags(true, false);
  EXPECT_EQ(asked, (std::vector<std::uint16_t>{100, 9, 1, 0}));
  for (const auto& entry : reader->TagList) EXPECT_EQ(entry->TagObject(), nullptr);
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, BodyOf(*reader));

  // The desktop program's filter: only SetBackgroundColor gets an object.
  reader->OnCreateObject = TSWFStreamReader::CreateOnly({tagSetBackgroundColor});
  reader->ReadTags(true, false);
  ASSERT_EQ(reader->TagList.size(), 4u);
  EXPECT_EQ(reader->TagList[0]->TagObject(), nullptr);
  EXPECT_NE(dynamic_cast<TSWFSetBackgroundColor*>(reader->TagList[1]->TagObject()), nullptr);
  EXPECT_EQ(reader->TagList[2]->TagObject(), nullptr);

  // Without objects at all.
  reader->OnCreateObject = nullptr;
  reader->ReadTags(false, false);
  for (const auto& entry : reader->TagList) EXPECT_EQ(entry->TagObject(), nullptr);
}

TEST(TagListReader, AnExceptionOfTheVetoHandlerPassesThrough) {
  auto reader = Load(OneFrameMovie);
  reader->OnCreateObject = [](TSWFTagInfo&, bool&) { throw platform::EConvertError("no"); };
  EXPECT_THROW(reader->ReadTags(true, false), platform::EConvertError);
}

TEST(TagListReader, ProgressOfTheWalkAndTheRebuild) {
  auto reader = Load(OneFrameMovie);
  std::vector<std::pair<int, int>> seen;
  reader->OnProgress = [&](TBasedSWFStream&, int percent, std::uint8_t stage) { seen.emplace_back(stage, percent); };
  reader->ReadTags(true, false);
  reader->RebuildBody();
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 56}, {0, 78}, {1, 33}, {1, 67}, {1, 100}};
  EXPECT_EQ(seen, expected);
}

// ---- Sprites ---------------------------------------------------------------------------------

TEST(TagListReader, SpriteSubEntriesPointIntoTheSprite) {
  // The sprite's first sub-tag has a long header, so the second lies 6 bytes behind it.
  const Bytes sprite = Concat({Hex("03 00 01 00"), Tag(1, {}, true), Tag(9, Hex("01 02 03")), Tag(0)});
  const Bytes body = Concat({Tag(100, Hex("AA")), Tag(39, sprite), Tag(1), Tag(0)});
  auto reader = LoadAndRead(Movie(body));
  ASSERT_EQ(Codes(*reader), (std::vector<std::uint16_t>{100, 39, 1, 0}));
  const TSWFTagInfo& entry = *reader->TagList[1];
  EXPECT_EQ(entry.Offset, 3);
  ASSERT_EQ(entry.SubTags.size(), 3u);
  const auto& sub = entry.SubTags;
  EXPECT_EQ(sub[0]->Offset, 3 + 2 + 4);
  EXPECT_EQ(sub[0]->TagCode, 1);
  EXPECT_TRUE(sub[0]->LongHeader);
  EXPECT_EQ(sub[1]->Offset, 3 + 2 + 4 + 6);
  EXPECT_EQ(sub[1]->TagCode, 9);
  EXPECT_EQ(sub[1]->Length, 3);
  EXPECT_EQ(sub[2]->Offset, 3 + 2 + 4 + 6 + 5);
  for (const auto& s : sub) EXPECT_FALSE(s->OwnsObject());
  const auto& object = dynamic_cast<const TSWFDefineSprite&>(*entry.TagObject());
  EXPECT_EQ(sub[1]->TagObject(), object.Tags[1].get());
  // Each sub-entry's header lies where it says.
  for (const auto& s : sub) {
    const std::uint16_t word = static_cast<std::uint16_t>(body[static_cast<std::size_t>(s->Offset)] |
                                                          body[static_cast<std::size_t>(s->Offset) + 1] << 8);
    EXPECT_EQ(word >> 6, WrittenTagCode(*s->TagObject()));
  }
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, BodyOf(*reader));
  EXPECT_EQ(reader->TagList[1]->SubTags[1]->Offset, 3 + 2 + 4 + 6);
}

TEST(TagListReader, SpriteSubEntriesCountTheBytesTheirTagsKeep) {
  // A colour with a byte over, a ShowFrame with a body, the End, and two bytes after the End: the
  // sub-entries lie on their headers and measure their whole bodies, before and after a rebuild.
  const Bytes sprite =
      Concat({Hex("03 00 01 00"), Tag(9, Hex("01 02 03 04")), Tag(1, Hex("AA BB")), Tag(0), Hex("CC DD")});
  const Bytes body = Concat({Tag(100, Hex("EE")), Tag(39, sprite), Tag(0)});
  auto reader = LoadAndRead(Movie(body));
  ASSERT_EQ(Codes(*reader), (std::vector<std::uint16_t>{100, 39, 0}));
  const auto& object = dynamic_cast<const TSWFDefineSprite&>(*reader->TagList[1]->TagObject());
  EXPECT_EQ(object.ExtraBytes, Hex("CC DD"));
  EXPECT_EQ(object.GetSubTag(1).ExtraBytes, Hex("AA BB"));
  const std::vector<std::int32_t> offsets = {3 + 2 + 4, 3 + 2 + 4 + 6, 3 + 2 + 4 + 6 + 4};
  const std::vector<std::int32_t> lengths = {4, 2, 0};
  for (const bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "after a rebuild" : "as read");
    if (rebuilt) {
      reader->RebuildBody();
      EXPECT_SAME_MOVIE_BODY(body, BodyOf(*reader));
    }
    const auto& sub = reader->TagList[1]->SubTags;
    ASSERT_EQ(sub.size(), 3u);
    for (std::size_t i = 0; i < sub.size(); ++i) {
      EXPECT_EQ(sub[i]->Offset, offsets[i]) << i;
      EXPECT_EQ(sub[i]->Length, lengths[i]) << i;
      EXPECT_EQ(sub[i]->TagCode, (std::vector<std::uint16_t>{9, 1, 0})[i]) << i;
      EXPECT_EQ(sub[i]->TagObject(), object.Tags[i].get()) << i;
    }
  }
}

TEST(TagListReader, ASpriteWhoseSubTagFailsIsKeptRawWhole) {
  const Bytes sprite = Concat({Hex("03 00 01 00"), Tag(9, Hex("01 02")), Tag(0)});
  const Bytes body = Concat({Tag(39, sprite), Tag(0)});
  auto reader = LoadAndRead(Movie(body));
  ASSERT_EQ(Codes(*reader), (std::vector<std::uint16_t>{240, 0}));
  EXPECT_EQ(RawOf(*reader->TagList[0]).OriginalCode, 39);
  EXPECT_TRUE(reader->TagList[0]->SubTags.empty());
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(body, BodyOf(*reader));
}

// ---- List operations -------------------------------------------------------------------------

TEST(TagListReader, GetTagInfoTakesAFullWidthIndex) {
  Bytes body;
  for (int i = 0; i < 70000; ++i) body.insert(body.end(), {0x40, 0x00});
  body.insert(body.end(), {0x03, 0x19, 0x01, 0x02, 0x03});
  auto reader = LoadAndRead(Movie(body), false);
  ASSERT_EQ(reader->TagList.size(), 70001u);
  EXPECT_EQ(reader->GetTagInfo(70000).TagCode, 100);
  EXPECT_EQ(reader->GetTagInfo(70000).Offset, 140000);
  EXPECT_EQ(reader->GetTagInfo(0).TagCode, 1);
  EXPECT_THROW(reader->GetTagInfo(70001), platform::EListError);
}

TEST(TagListReader, FrameToTagIndex) {
  auto reader = LoadAndRead(Movie(Concat({Tag(9, Hex("01 02 03")), Tag(1), Tag(100), Tag(1), Tag(0)})), false);
  EXPECT_EQ(reader->FrameToTagIndex(0), 0);
  EXPECT_EQ(reader->FrameToTagIndex(1), 1);
  EXPECT_EQ(reader->FrameToTagIndex(2), 3);
  EXPECT_EQ(reader->FrameToTagIndex(3), 4);
  TSWFStreamReader empty;
  EXPECT_EQ(empty.FrameToTagIndex(2), 0);
}

TEST(TagListReader, RebuildRecordsTheNewPlacesSoASecondRebuildIsRight) {
  // The colour, read with a long header, is told to follow the header rule: it shrinks by four
  // bytes, which moves the tags behind it; those have no objects and are copied from the body by
  // their offsets.
  const Bytes body = Concat({Tag(9, Hex("11 22 33"), true), Tag(100, Bytes(70, 7)), Tag(1), Tag(0)});
  auto reader = Load(Movie(body));
  reader->OnCreateObject = TSWFStreamReader::CreateOnly({tagSetBackgroundColor});
  reader->ReadTags(true, false);
  reader->TagList[0]->TagObject()->HeaderForm = THeaderForm::Rule;
  reader->RebuildBody();
  const Bytes once = BodyOf(*reader);
  EXPECT_SAME_MOVIE_BODY(Concat({Tag(9, Hex("11 22 33")), Tag(100, Bytes(70, 7)), Tag(1), Tag(0)}), once);
  EXPECT_EQ(reader->TagList[1]->Offset, 5);
  EXPECT_TRUE(reader->TagList[1]->LongHeader);
  EXPECT_EQ(reader->TagList[0]->Length, 3);
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(once, BodyOf(*reader));
}

namespace {

// A tag whose writer writes part of its body and then, while Fail is set, fails.
class TFailsPartWay : public TSWFObject {
public:
  TFailsPartWay() : TSWFObject(100) {}
  bool Fail = true;
  void WriteData(TBitsEngine& be) const override {
    be.WriteBytes(Bytes(100, 0xAB));
    if (Fail) throw platform::ERangeError("part way");
  }
};

}  // namespace

// Each rebuild writes into the body stream the one before replaced: bodies that grow and shrink,
// a rebuild that fails part of the way (the body stays as it was), and another movie loaded
// into the same reader all come out right.
TEST(TagListReader, RebuildsReuseTheBodyStreamAcrossSizesFailuresAndMovies) {
  const Bytes color = Tag(9, Hex("11 22 33"));
  const Bytes small = Concat({color, Tag(1), Tag(0)});
  auto reader = Load(Movie(small));
  reader->ReadTags(true, false);
  auto entry = std::make_unique<TSWFTagInfo>(100, false);
  auto failing = std::make_unique<TFailsPartWay>();
  TFailsPartWay& tag = *failing;
  entry->SetTagObject(std::move(failing));
  reader->TagList.insert(reader->TagList.begin() + 1, std::move(entry));

  EXPECT_THROW(reader->RebuildBody(), platform::ERangeError);
  EXPECT_EQ(BodyOf(*reader), small);
  tag.Fail = false;
  const Bytes grown = Concat({color, Tag(100, Bytes(100, 0xAB)), Tag(1), Tag(0)});
  for (int round = 0; round < 2; ++round) {
    reader->RebuildBody();
    EXPECT_EQ(BodyOf(*reader), grown);
    EXPECT_EQ(reader->TagList[2]->Offset, static_cast<std::int32_t>(color.size() + 106));
  }
  reader->TagList.erase(reader->TagList.begin() + 1);
  reader->RebuildBody();
  EXPECT_EQ(BodyOf(*reader), small);
  EXPECT_EQ(SavedMovie(*reader), Movie(small));

  const Bytes other = Concat({Tag(100, Bytes(5000, 0x42)), Tag(1), Tag(1), Tag(0)});
  auto stream = swftest::StreamOf(Movie(other));
  reader->LoadFromStream(*stream);
  reader->ReadTags(true, false);
  reader->RebuildBody();
  EXPECT_EQ(BodyOf(*reader), other);
  EXPECT_EQ(SavedMovie(*reader), Movie(other));
}

TEST(TagListReader, MoveResourceTags) {
  const Bytes bits = Tag(6, Hex("01 00 FF D8"));
  const Bytes font = Tag(10, Hex("02 00"));
  struct Row {
    const char* name;
    Bytes body;
    int to, from, last;
    std::vector<std::uint16_t> codes;
  };
  const Row rows[] = {
      // One frame examined, holding exactly one entry; the leading FileAttributes stays first.
      {"to frame 0 behind FileAttributes", Concat({Tag(69, Hex("08 00 00 00")), Tag(1), bits, Tag(1), Tag(0)}), 0, 1, 1,
       {69, 6, 1, 1, 0}},
      {"to frame 0 without FileAttributes", Concat({Tag(100), Tag(1), Tag(100), bits, font, Tag(1), Tag(0)}), 0, 1, 1,
       {6, 10, 100, 1, 100, 1, 0}},
      {"to the start of frame 1", Concat({Tag(1), Tag(100), Tag(1), bits, Tag(1), Tag(0)}), 1, 2, 2,
       {1, 6, 100, 1, 1, 0}},
      {"from frame 0 onto itself", Concat({Tag(100), bits, Tag(1), Tag(0)}), 0, 0, 0, {6, 100, 1, 0}},
      {"all frames (-1) to frame 0", Concat({Tag(1), bits, Tag(1), font, Tag(1), Tag(0)}), 0, 1, -1,
       {6, 10, 1, 1, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto reader = LoadAndRead(Movie(row.body), false);
    reader->FrameCount = 3;
    reader->MoveResourceTags(row.to, row.from, row.last);
    EXPECT_EQ(Codes(*reader), row.codes);
    reader->RebuildBody();
    EXPECT_EQ(BodyOf(*reader).size(), row.body.size());
  }
}

// ---- Hostile movies --------------------------------------------------------------------------

namespace {

// Sprites nested `depth` deep, each the only sub-tag of the one around it and closed by End:
// level k is a long header, ID k, frame count 1, level k + 1, End.
Bytes NestedSprites(int depth) {
  Bytes out;
  out.reserve(static_cast<std::size_t>(depth) * 12 + 2);
  // Level k's body: 4 + (size of level k + 1) + 2; the innermost "level" is one End tag.
  std::uint32_t bodySize = 4 + 2 + 2;
  std::vector<std::uint32_t> bodySizes(static_cast<std::size_t>(depth));
  for (int level = depth; level >= 1; --level) {
    bodySizes[static_cast<std::size_t>(level - 1)] = bodySize;
    bodySize = 4 + (6 + bodySize) + 2;
  }
  for (int level = 1; level <= depth; ++level) {
    const Bytes header = swftest::LongHeader(39, bodySizes[static_cast<std::size_t>(level - 1)]);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level >> 8), 1, 0});
  }
  out.insert(out.end(), {0, 0});
  for (int level = 1; level <= depth; ++level) out.insert(out.end(), {0, 0});
  return out;
}

}  // namespace

TEST(HostileMovies, EachReadsToItsDocumentedResult) {
  struct Row {
    const char* name;
    Bytes movie;
    std::function<void(TSWFStreamReader&)> check;
  };
  const Row rows[] = {
      // The last tag's long header claims 1000 bytes; 10 follow.
      {"last tag claims 1000 bytes, 10 present",
       Movie(Concat({Tag(1), swftest::LongHeader(100, 1000), Bytes(10, 0xEE)})),
       [](TSWFStreamReader& r) {
         ASSERT_EQ(Codes(r), (std::vector<std::uint16_t>{1, 240}));
         EXPECT_EQ(r.TagList[1]->Length, 10);
         const TSWFByteCodeTag& raw = RawOf(*r.TagList[1]);
         EXPECT_EQ(raw.OriginalCode, 100);
         EXPECT_EQ(raw.DataSize(), 10);
         EXPECT_NE(raw.Message.find("claims 1000 bytes, 10 left"), std::string::npos) << raw.Message;
       }},
      // A long length of 0xFFFFFFF0, negative as a signed length.
      {"long length 0xFFFFFFF0", Movie(Concat({swftest::LongHeader(9, 0xFFFFFFF0), Hex("11 22 33"), Tag(0)})),
       [](TSWFStreamReader& r) {
         ASSERT_EQ(Codes(r), (std::vector<std::uint16_t>{240}));
         EXPECT_EQ(r.TagList[0]->Length, 5);
         EXPECT_EQ(RawOf(*r.TagList[0]).OriginalCode, 9);
       }},
      {"200,000 nested sprite headers", Movie(Concat({NestedSprites(200000), Tag(0)})),
       [](TSWFStreamReader& r) {
         ASSERT_EQ(Codes(r), (std::vector<std::uint16_t>{39, 0}));
         const auto& outer = dynamic_cast<const TSWFDefineSprite&>(*r.TagList[0]->TagObject());
         ASSERT_EQ(outer.Tags.size(), 2u);
         EXPECT_EQ(dynamic_cast<const TSWFByteCodeTag&>(*outer.Tags[0]).OriginalCode, 39);
         EXPECT_EQ(r.TagList[0]->SubTags[0]->TagCode, 240);
       }},
      // Garbage after End: 0x3412 is code 208 with 18 bytes, of which 3 are there; then nothing.
      {"garbage after End", Movie(Concat({Tag(1), Tag(0), Hex("12 34 56 78 9A")})),
       [](TSWFStreamReader& r) {
         ASSERT_EQ(Codes(r), (std::vector<std::uint16_t>{1, 0, 240}));
         EXPECT_EQ(RawOf(*r.TagList[2]).OriginalCode, 208);
         EXPECT_EQ(r.TagList[2]->Length, 3);
       }},
      // One byte after End: no header can be read from it, and the walk ends.
      {"a lone byte after End", Movie(Concat({Tag(1), Tag(0), Hex("7F")})),
       [](TSWFStreamReader& r) { EXPECT_EQ(Codes(r), (std::vector<std::uint16_t>{1, 0})); }},
      // A long header whose UI32 length is cut after two bytes.
      {"long length cut", Movie(Concat({Tag(1), Hex("3F 19 01 00")})),
       [](TSWFStreamReader& r) { EXPECT_EQ(Codes(r), (std::vector<std::uint16_t>{1})); }},
      {"empty body", Movie({}), [](TSWFStreamReader& r) { EXPECT_TRUE(r.TagList.empty()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(compressed ? "CWS" : "FWS");
      const Bytes movie = compressed ? swftest::Compress(row.movie) : row.movie;
      auto reader = LoadAndRead(movie);
      row.check(*reader);
      // Whatever was read writes out, and what was written reads back and comes to rest: a tag
      // kept raw because its length was cut may read as its class the next time, and from then
      // on the bytes stay the same.
      reader->RebuildBody();
      auto again = LoadAndRead(SavedMovie(*reader));
      again->RebuildBody();
      const Bytes saved = SavedMovie(*again);
      auto third = LoadAndRead(saved);
      third->RebuildBody();
      EXPECT_SAME_MOVIE(saved, SavedMovie(*third));
    }
  }
}

TEST(HostileMovies, CompressedHeadersThatCannotBeTrusted) {
  const Bytes body = Concat({Tag(1), Tag(0)});
  // Its header takes 21 bytes.
  const Bytes good = swftest::Compress(OneFrameMovie);
  struct Row {
    const char* name;
    Bytes movie;
  };
  auto withLength = [&](std::uint32_t length) {
    Bytes movie = good;
    const Bytes le = testsupport::LE32(length);
    std::copy(le.begin(), le.end(), movie.begin() + 4);
    return movie;
  };
  const Row rows[] = {
      {"claims 4 GiB", withLength(0xFFFFFFFF)},
      {"claims 2 GiB", withLength(0x80000000)},
      {"claims less than a header", withLength(12)},
      {"claims less than its own header", withLength(20)},
      {"claims more than the data holds", withLength(1000)},
      // Just below 2 GiB: the body grows only as fast as data arrives, so this allocates little.
      {"claims almost 2 GiB", withLength(0x7FFFFFFF)},
      {"zlib data cut", Bytes(good.begin(), good.begin() + 8 + (good.size() - 8) / 2)},
      {"zlib data cut right after the head", Bytes(good.begin(), good.begin() + 9)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(Load(row.movie), platform::EReadError);
  }
  // Corrupt zlib data is the decompression error.
  Bytes corrupt = good;
  corrupt[9] ^= 0xFF;
  corrupt[10] ^= 0xFF;
  EXPECT_THROW(Load(corrupt), platform::Exception);
  // A body shorter than the length is no error for a plain movie: the header's length is not used.
  Bytes plain = Movie(body);
  plain[4] = 0xFF;
  EXPECT_EQ(Codes(*LoadAndRead(plain)), (std::vector<std::uint16_t>{1, 0}));
}

// ---- Sample movies ---------------------------------------------------------------------------

TEST(SampleMovies, ReadWithoutFailedTagsAndComeToRest) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(dir);
  // LZMA movies ("ZWS") are not read by the object model, and not counted.
  const int read = testsupport::ForEachMovieIn(dir + "/swf-format-tests", true, [](TSWFStreamReader& reader) {
    EXPECT_FALSE(reader.TagList.empty());
    for (const auto& entry : reader.TagList) {
      if (const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(entry->TagObject())) {
        EXPECT_TRUE(IsUnknownTag(*raw)) << "tag " << raw->OriginalCode << ": " << raw->Message;
      }
    }
    reader.RebuildBody();
    const Bytes saved = SavedMovie(reader);
    auto again = LoadAndRead(saved);
    again->RebuildBody();
    EXPECT_SAME_MOVIE(saved, SavedMovie(*again));
    EXPECT_EQ(Codes(*again), Codes(reader));
  });
  EXPECT_GT(read, 0);
}

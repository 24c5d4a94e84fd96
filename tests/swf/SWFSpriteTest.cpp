// DefineSprite: its sub-tags read back to back through bounded views, written back with a closing
// End, copied deeply, and its context.
#include "swf/tags/Sprite.h"
#include "swf/tags/ControlTags.h"
#include "swf/SWFTagRegistry.h"
#include "swf/SWFTagFactory.h"

#include "platform/Exceptions.h"

#include "support/MovieFixtures.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace swf;
using swftest::Bytes;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// Read as the readers read it: the bytes after its first End become its ExtraBytes.
std::unique_ptr<TSWFDefineSprite> ReadSprite(const Bytes& body) {
  auto sprite = std::make_unique<TSWFDefineSprite>();
  sprite->BodySize = static_cast<std::int32_t>(body.size());
  TBitsEngine view(body.data(), body.size());
  sprite->ReadBody(view);
  return sprite;
}

// The body as the sprite's tag holds it: what WriteData writes, then its ExtraBytes.
Bytes BodyOf(TSWFDefineSprite& sprite) { return swftest::WrittenBody(sprite); }

std::vector<std::uint16_t> CodesOf(const TSWFDefineSprite& sprite) {
  std::vector<std::uint16_t> codes;
  for (const auto& tag : sprite.Tags) codes.push_back(WrittenTagCode(*tag));
  return codes;
}

const TSWFByteCodeTag& RawAt(const TSWFDefineSprite& sprite, std::size_t index) {
  return dynamic_cast<const TSWFByteCodeTag&>(sprite.GetSubTag(index));
}

}  // namespace

TEST(Sprite, ReadsTwoFramesAndWritesThemBack) {
  const Bytes body = Hex("01 00 02 00 40 00 40 00 00 00");
  auto sprite = ReadSprite(body);
  EXPECT_EQ(sprite->SpriteID, 1);
  EXPECT_EQ(sprite->FrameCount, 2);
  EXPECT_EQ(CodesOf(*sprite), (std::vector<std::uint16_t>{1, 1, 0}));
  EXPECT_EQ(BodyOf(*sprite), body);
  EXPECT_EQ(sprite->MinVersion(), 3);
}

TEST(Sprite, AnEndIsWrittenAsReadAndAppendedToSpritesMadeOrChanged) {
  // Read sprites come back as they were, with or without their End, in either header form.
  for (const Bytes& body : {Hex("01 00 01 00 40 00"), Hex("07 00 00 00"), Hex("01 00 01 00 40 00 00 00"),
                            Hex("01 00 01 00 40 00 3F 00 00 00 00 00")}) {
    auto sprite = ReadSprite(body);
    EXPECT_EQ(BodyOf(*sprite), body);
    // A copy is written as the original.
    TSWFDefineSprite copy;
    copy.Assign(*sprite);
    EXPECT_EQ(BodyOf(copy), body);
  }
  // A sprite read without End that gains a tag, and one made new, get their End.
  auto changed = ReadSprite(Hex("01 00 01 00 40 00"));
  EXPECT_TRUE(changed->WrittenWithoutEnd());
  changed->Tags.push_back(CreateTagObject(tagShowFrame));
  EXPECT_EQ(BodyOf(*changed), Hex("01 00 01 00 40 00 40 00 00 00"));
  TSWFDefineSprite made;
  made.SpriteID = 7;
  EXPECT_EQ(BodyOf(made), Hex("07 00 00 00 00 00"));
}

TEST(Sprite, TheBytesAfterItsFirstEndAreItsExtraBytes) {
  const Bytes body = Hex("01 00 01 00 00 00 40 00 40 00");
  auto sprite = ReadSprite(body);
  // The End stays its last sub-tag; the ShowFrames behind it are bytes of the sprite.
  EXPECT_EQ(CodesOf(*sprite), (std::vector<std::uint16_t>{0}));
  EXPECT_EQ(sprite->ExtraBytes, Hex("40 00 40 00"));
  EXPECT_FALSE(sprite->WrittenWithoutEnd());
  EXPECT_EQ(BodyOf(*sprite), body);
  ASSERT_EQ(sprite->SubTagPlaces().size(), 1u);
  EXPECT_EQ(sprite->SubTagPlaces()[0].Offset, 4);
  TSWFDefineSprite copy;
  copy.Assign(*sprite);
  EXPECT_EQ(BodyOf(copy), body);
}

TEST(Sprite, EachSubTagEndsAtItsDeclaredLength) {
  // The colour's body holds five bytes, of which its class reads three: it stays a colour that
  // keeps the other two, and the ShowFrame behind it is still found.
  const Bytes body = Concat({Hex("01 00 01 00"), Tag(9, Hex("11 22 33 44 55")), Tag(1), Tag(0)});
  auto sprite = ReadSprite(body);
  ASSERT_EQ(CodesOf(*sprite), (std::vector<std::uint16_t>{9, 1, 0}));
  ASSERT_NE(dynamic_cast<const TSWFSetBackgroundColor*>(&sprite->GetSubTag(0)), nullptr);
  EXPECT_EQ(sprite->GetSubTag(0).ExtraBytes, Hex("44 55"));
  EXPECT_TRUE(sprite->ExtraBytes.empty());
  EXPECT_EQ(sprite->SubTagPlaces()[0].TagCode, tagSetBackgroundColor);
  EXPECT_EQ(sprite->SubTagPlaces()[0].Length, 5);
  EXPECT_EQ(sprite->SubTagPlaces()[1].Offset, 11);
  EXPECT_EQ(BodyOf(*sprite), body);
  EXPECT_EQ(sprite->SubTagPlaces()[1].Offset, 11);
}

TEST(Sprite, SubTagPlacesAreTheRealHeaderPositions) {
  // A ShowFrame with a long header, then a raw tag: the second lies 6 bytes after the first.
  const Bytes body = Concat({Hex("01 00 01 00"), Tag(1, {}, true), Tag(100, Hex("01 02")), Tag(0)});
  auto sprite = ReadSprite(body);
  const auto& places = sprite->SubTagPlaces();
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].Offset, 4);
  EXPECT_TRUE(places[0].LongHeader);
  EXPECT_EQ(places[1].Offset, 10);
  EXPECT_EQ(places[1].Length, 2);
  EXPECT_EQ(places[1].TagCode, 100);
  EXPECT_EQ(places[2].Offset, 14);
  // Written back: the raw tags keep their forms, so the body comes back unchanged.
  EXPECT_EQ(BodyOf(*sprite), body);
  EXPECT_EQ(sprite->SubTagPlaces()[2].Offset, 14);
}

TEST(Sprite, ASpriteInsideASpriteIsKeptRaw) {
  const Bytes inner = Concat({Hex("02 00 01 00"), Tag(1), Tag(0)});
  const Bytes body = Concat({Hex("01 00 01 00"), Tag(39, inner), Tag(0)});
  auto sprite = ReadSprite(body);
  ASSERT_EQ(sprite->Tags.size(), 2u);
  const TSWFByteCodeTag& raw = RawAt(*sprite, 0);
  EXPECT_EQ(raw.OriginalCode, 39);
  EXPECT_EQ(Bytes(raw.DataBytes().begin(), raw.DataBytes().end()), inner);
  EXPECT_NE(raw.Message.find("inside a DefineSprite"), std::string::npos);
  EXPECT_EQ(sprite->SubTagPlaces()[0].TagCode, tagErrorTag);
  EXPECT_EQ(BodyOf(*sprite), body);
}

// A morph shape with an end-edge offset of 0 where its end edges start 16 bytes on, and a byte
// after its end edges.
const Bytes WrongOffsetMorph = Hex(
    "01 00 48 01 90 00 64 00 50 00 C8 00 0C 80 00 00 00 00 01 00 FF 00 00 FF 00 00 FF FF 00 10 0B B8 C8 00 00 04 "
    "1C 0C 80 00 AA");

TEST(Sprite, MalformedSubTags) {
  struct Row {
    const char* name;
    Bytes body;
    // Expected sub-tag codes, or empty when reading must raise EReadError.
    std::vector<std::uint16_t> codes;
  };
  const Row rows[] = {
      // Byte 6..7: code 100 claiming 20 bytes, 2 left: the sprite cannot be read as a sprite (a
      // sub-tag cut to fit would change its bytes), so the tag list keeps it raw whole.
      {"length past the sprite's end", Hex("01 00 01 00 14 19 AA BB"), {}},
      // A long length of 0xFFFFFFF0 (negative as signed): the same.
      {"huge long length", Concat({Hex("01 00 01 00"), swftest::LongHeader(100, 0xFFFFFFF0), Hex("AA")}), {}},
      // A morph shape whose end-edge offset its class would write otherwise, with a byte over:
      // its reader refuses the offset, and so the sprite's reading fails, as for any sub-tag
      // whose reader fails (the tag list then keeps the sprite raw whole).
      {"sub-tag that would not come back",
       Concat({Hex("01 00 01 00"), Tag(46, WrongOffsetMorph), Tag(0)}),
       {}},
      // One byte where a header word should be.
      {"header word cut", Hex("01 00 01 00 40 00 40"), {}},
      // A long header whose length has two of its four bytes.
      {"long length cut", Hex("01 00 01 00 3F 19 01 00"), {}},
      // A SetBackgroundColor of two bytes: its reader fails, and so does the sprite's.
      {"sub-tag reader fails", Concat({Hex("01 00 01 00"), Tag(9, Hex("11 22")), Tag(0)}), {}},
      {"body shorter than ID and frame count", Hex("01 00 01"), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.codes.empty()) {
      EXPECT_THROW(ReadSprite(row.body), platform::EReadError);
      continue;
    }
    auto sprite = ReadSprite(row.body);
    EXPECT_EQ(CodesOf(*sprite), row.codes);
    const TSWFByteCodeTag& raw = RawAt(*sprite, 0);
    EXPECT_NE(raw.Message.find("kept raw"), std::string::npos) << raw.Message;
    EXPECT_EQ(Bytes(raw.DataBytes().begin(), raw.DataBytes().end()), WrongOffsetMorph);
    EXPECT_EQ(sprite->SubTagPlaces()[0].TagCode, tagErrorTag);
    EXPECT_EQ(BodyOf(*sprite), row.body);
  }
}

TEST(Sprite, AssignCopiesDeeplyAndAppends) {
  auto source = ReadSprite(Concat({Hex("05 00 02 00"), Tag(9, Hex("11 22 33")), Tag(100, Hex("01")), Tag(1), Tag(0)}));
  source->SWFVersion = 7;
  source->ParseActions = true;
  source->BodySize = 99;
  TSWFDefineSprite copy;
  copy.Tags.push_back(CreateTagObject(1));
  copy.Assign(*source);
  EXPECT_EQ(copy.SpriteID, 5);
  EXPECT_EQ(copy.FrameCount, 2);
  EXPECT_EQ(copy.SWFVersion, 7);
  EXPECT_TRUE(copy.ParseActions);
  EXPECT_EQ(copy.BodySize, 99);
  ASSERT_EQ(copy.Tags.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(copy.Tags[i + 1].get(), source->Tags[i].get());
  // A raw sub-tag keeps the code it had in the file.
  EXPECT_EQ(RawAt(copy, 2).OriginalCode, 100);
  EXPECT_EQ(RawAt(copy, 2).Message, "Uniknow tag");
  copy.Tags.erase(copy.Tags.begin());
  EXPECT_EQ(BodyOf(copy), BodyOf(*source));

  // Assigned to itself, a sprite stays as it is.
  const Bytes body = BodyOf(*source);
  source->Assign(*source);
  ASSERT_EQ(source->Tags.size(), 4u);
  EXPECT_EQ(RawAt(*source, 1).OriginalCode, 100);
  EXPECT_EQ(BodyOf(*source), body);
}

TEST(Sprite, GetSubTagOutsideTheListRaises) {
  TSWFDefineSprite sprite;
  EXPECT_THROW(sprite.GetSubTag(0), platform::EListError);
}

TEST(TagContext, SpriteGetsVersionAndActionsAtTheTopLevelOnly) {
  TTagReadContext context;
  context.Version = 9;
  context.ParseActions = true;
  TSWFDefineSprite inMovie;
  SetTagContext(inMovie, context, TTagScope::Movie);
  EXPECT_EQ(inMovie.SWFVersion, 9);
  EXPECT_TRUE(inMovie.ParseActions);
  TSWFDefineSprite inSprite;
  SetTagContext(inSprite, context, TTagScope::Sprite);
  EXPECT_EQ(inSprite.SWFVersion, 0);
  EXPECT_FALSE(inSprite.ParseActions);
  // An object of another class under a code of the table is a fault of the caller, reported.
  TSWFByteCodeTag raw;
  raw.TagID = 39;
  EXPECT_THROW(SetTagContext(raw, context, TTagScope::Movie), std::bad_cast);
}

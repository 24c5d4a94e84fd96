// The tag contract: tag headers, raw tags, the payload base, DefineBinaryData, SetBackgroundColor
// and the tag factory.
#include "swf/SWFObject.h"
#include "swf/actions/ActionBase.h"
#include "swf/tags/ActionTags.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/BinaryData.h"
#include "swf/tags/Sprite.h"
#include "swf/tags/Video.h"
#include "swf/SWFTagFactory.h"

#include "platform/Exceptions.h"

#include "support/MovieFixtures.h"
#include "TagCodesWithClasses.h"
#include "TagFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace swf;
using swftest::Bytes;
using swftest::Raw;
using swftest::ReadBody;
using swftest::TagBytes;
using testsupport::Concat;
using testsupport::Hex;

// ---- Tag header ------------------------------------------------------------------------------

TEST(TagHeader, ShortAndLongForms) {
  struct Row {
    const char* name;
    std::uint16_t code;
    std::size_t bodySize;
    std::size_t headerSize;
  };
  const Row rows[] = {
      {"empty body, short", 100, 0, 2},
      {"62 bytes still short", 100, 62, 2},
      {"63 bytes need the long form", 100, 63, 6},
      {"SoundStreamBlock always long", 19, 10, 6},
      {"DefineBitsLossless always long", 20, 1, 6},
      {"DefineBitsLossless2 always long", 36, 1, 6},
      {"DefineVideoStream always long", 60, 1, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes payload(row.bodySize, 0xAB);
    auto raw = Raw(row.code, payload);
    const Bytes out = TagBytes(*raw);
    ASSERT_EQ(out.size(), row.headerSize + row.bodySize);
    TBitsEngine in(out.data(), out.size());
    const std::uint16_t word = in.ReadWord();
    EXPECT_EQ(word >> 6, row.code);
    if (row.headerSize == 6) {
      EXPECT_EQ(word & 63, 63);
      EXPECT_EQ(in.ReadDWord(), row.bodySize);
    } else {
      EXPECT_EQ(word & 63u, row.bodySize);
    }
    EXPECT_EQ(raw->BodySize, static_cast<std::int32_t>(row.bodySize));
  }
}

TEST(TagHeader, FullSizeCountsOnlyTheLengthNotTheForcedLongForm) {
  auto block = Raw(19, Bytes(10, 0));
  block->BodySize = 10;
  EXPECT_EQ(block->GetFullSize(), 12);
  block->BodySize = 62;
  EXPECT_EQ(block->GetFullSize(), 64);
  block->BodySize = 63;
  EXPECT_EQ(block->GetFullSize(), 69);
}

TEST(TagHeader, RefusesWhatTheHeaderCannotHold) {
  TBitsEngine out;
  EXPECT_THROW(WriteTagHeader(out, 1024, 0, false), platform::ERangeError);
  EXPECT_THROW(WriteTagHeader(out, 2, 63, false), platform::ERangeError);
  EXPECT_THROW(WriteTagHeader(out, 2, -1, true), platform::ERangeError);
  // A raw tag made for a code above 10 bits cannot be written under it.
  std::unique_ptr<TSWFObject> big = CreateTagObject(1500);
  EXPECT_THROW(TagBytes(*big), platform::ERangeError);
}

// A tag's body is written in place behind room for the header it was last written with, and
// moved when its new length calls for the other form: every output gets the same bytes, a
// sprite's sub-tags (written in place inside it) included.
TEST(TagHeader, TheBodyWrittenInPlaceGetsTheHeaderItsLengthCallsFor) {
  struct Row {
    const char* name;
    std::int32_t oldBodySize;
    std::size_t dataSize;
    THeaderForm form;
  };
  const Row rows[] = {
      {"short stays short", 10, 4, THeaderForm::Rule},
      {"short grows long", 10, 200, THeaderForm::Rule},
      {"long shrinks short", 200, 4, THeaderForm::Rule},
      {"long stays long", 200, 300, THeaderForm::Rule},
      {"kept long for a short body", 4, 4, THeaderForm::Long},
      {"kept short grows long", 4, 100, THeaderForm::Short},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSWFDefineBinaryData tag;
    tag.CharacterId = 7;
    Bytes data(row.dataSize);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    tag.SetData(data.data(), static_cast<std::int32_t>(data.size()));
    tag.HeaderForm = row.form;
    const Bytes body = Concat({Hex("07 00 00 00 00 00"), data});
    const Bytes expected = swftest::Tag(87, body, row.form == THeaderForm::Long);
    // The same tag as a sprite's only sub-tag, behind the sprite's ID and frame count.
    TSWFDefineSprite sprite;
    sprite.SpriteID = 3;
    sprite.Tags.push_back(std::make_unique<TSWFDefineBinaryData>());
    sprite.Tags[0]->Assign(tag);
    const Bytes spriteBytes = swftest::Tag(39, Concat({Hex("03 00 00 00"), expected, Hex("00 00")}));

    const auto written = [&](TSWFObject& object, TBitsEngine& be, std::int64_t from) {
      object.BodySize = row.oldBodySize;
      if (auto* inner = dynamic_cast<TSWFDefineSprite*>(&object)) inner->Tags[0]->BodySize = row.oldBodySize;
      object.WriteTag(be);
      const std::span<const std::uint8_t> bytes = be.Written();
      return Bytes(bytes.begin() + from, bytes.end());
    };
    for (TSWFObject* object : {static_cast<TSWFObject*>(&tag), static_cast<TSWFObject*>(&sprite)}) {
      const Bytes& want = object == &tag ? expected : spriteBytes;
      TBitsEngine own;
      own.WriteByte(0xEE);  // the tag does not start at 0
      EXPECT_EQ(written(*object, own, 1), want);
      platform::TMemoryStream stream;
      TBitsEngine filling = TBitsEngine::Filling(stream);
      EXPECT_EQ(written(*object, filling, 0), want);
      Bytes vector;
      TBitsEngine appended = TBitsEngine::AppendTo(vector);
      EXPECT_EQ(written(*object, appended, 0), want);
      EXPECT_EQ(object->BodySize, static_cast<std::int32_t>(object == &tag ? body.size() : 4 + expected.size() + 2));
    }
  }
}

// A tag write that fails part of the way leaves nothing of the tag in the output, in place or
// not, and the next write is right.
TEST(TagHeader, AWriteThatFailsPartWayLeavesNothing) {
  TSWFDefineBinaryData tag;
  tag.CharacterId = 1;
  bool fail = true;
  tag.OnDataWrite = [&](const TSWFDataObject&, TBitsEngine& be) {
    be.WriteBytes(Bytes(100, 0xAB));
    if (fail) throw platform::ERangeError("part way");
  };
  tag.BodySize = 10;
  TBitsEngine own;
  own.WriteWord(0x4000);
  EXPECT_THROW(tag.WriteTag(own), platform::ERangeError);
  EXPECT_EQ(Bytes(own.Written().begin(), own.Written().end()), Hex("00 40"));
  EXPECT_EQ(tag.BodySize, 10);
  fail = false;
  tag.WriteTag(own);
  EXPECT_EQ(Bytes(own.Written().begin(), own.Written().end()),
            Concat({Hex("00 40"), swftest::Tag(87, Concat({Hex("01 00 00 00 00 00"), Bytes(100, 0xAB)}))}));
}

TEST(TagHeader, DescribeWrittenTagTellsTheForm) {
  auto raw = Raw(100, Bytes(5, 0));
  const Bytes shortForm = TagBytes(*raw);
  EXPECT_EQ(DescribeWrittenTag(*raw, static_cast<std::int64_t>(shortForm.size())).LongHeader, false);
  EXPECT_EQ(DescribeWrittenTag(*raw, static_cast<std::int64_t>(shortForm.size())).Length, 5);
  raw->HeaderForm = THeaderForm::Long;
  const Bytes longForm = TagBytes(*raw);
  EXPECT_EQ(longForm.size(), 11u);
  EXPECT_EQ(DescribeWrittenTag(*raw, static_cast<std::int64_t>(longForm.size())).LongHeader, true);
  EXPECT_EQ(DescribeWrittenTag(*raw, static_cast<std::int64_t>(longForm.size())).Length, 5);
}

// ---- Bits a writer leaves pending ---------------------------------------------------------------

namespace {

// A tag class whose writer ends inside a byte: three bits of flags and no padding.
class TLeavesThreeBits : public TSWFObject {
public:
  TLeavesThreeBits() : TSWFObject(tagFileAttributes) {}
  void WriteData(TBitsEngine& be) const override { be.WriteBits(5, 3); }

protected:
  void AssignFrom(const TBasedSWFObject& source) override { TSWFObject::AssignFrom(source); }
};

// DefineVideoStream written with its deblocking field one bit too narrow (2 bits, not 3): the
// codec byte then continues the bit stream, and seven bits of it are left pending.
class TNarrowDeblocking : public TSWFDefineVideoStream {
public:
  void WriteData(TBitsEngine& be) const override {
    be.WriteWord(ID);
    be.WriteWord(NumFrames);
    be.WriteWord(Width);
    be.WriteWord(Height);
    be.WriteBits(Reserved, 4);
    be.WriteBits(VideoFlagsDeblocking, 2);
    be.WriteBit(VideoFlagsSmoothing);
    be.WriteByte(Codec);
  }
};

// An action whose data ends inside a byte: four bits.
class TLeavesFourBitsAction : public TSWFAction {
public:
  TLeavesFourBitsAction() : TSWFAction(0x9F) {}
  void WriteData(TBitsEngine& be, TActionWriteContext&) const override { be.WriteBits(9, 4); }
};

struct TPendingBitsCase {
  std::string Name;
  std::function<std::unique_ptr<TSWFObject>()> Make;
  // The whole message of the write error.
  std::string Message;
};

void PrintTo(const TPendingBitsCase& c, std::ostream* out) { *out << c.Name; }

const std::vector<TPendingBitsCase>& PendingBitsCases() {
  static const std::vector<TPendingBitsCase> cases = {
      {"ATagWhoseWriterLeavesBits", [] { return std::make_unique<TLeavesThreeBits>(); },
       "Stream write error: (anonymous namespace)::TLeavesThreeBits left 3 bits pending at the end of the body of "
       "tag 69 (FileAttributes)"},
      {"AFieldOneBitTooNarrow",
       [] {
         auto video = std::make_unique<TNarrowDeblocking>();
         video->ID = 1;
         video->VideoFlagsDeblocking = 2;
         video->Codec = 2;
         return video;
       },
       "Stream write error: (anonymous namespace)::TNarrowDeblocking left 7 bits pending at the end of the body of "
       "tag 60 (DefineVideoStream)"},
      // The sprite's sub-tags are written by WriteTag as every tag is: the sub-tag is named.
      {"ASpriteSubTag",
       [] {
         auto sprite = std::make_unique<TSWFDefineSprite>();
         sprite->Tags.push_back(std::make_unique<TLeavesThreeBits>());
         return sprite;
       },
       "Stream write error: (anonymous namespace)::TLeavesThreeBits left 3 bits pending at the end of the body of "
       "tag 69 (FileAttributes)"},
      // An action's data, written before its length into a buffer of its own: the action is named.
      {"AnActionInTheActionList",
       [] {
         auto tag = std::make_unique<TSWFDoAction>();
         tag->Actions().Add(std::make_unique<TLeavesFourBitsAction>());
         return tag;
       },
       "Stream write error: (anonymous namespace)::TLeavesFourBitsAction left 4 bits pending at the end of the data "
       "of action 0x9F (ActionGotoFrame2)"},
  };
  return cases;
}

class PendingBits : public testing::TestWithParam<TPendingBitsCase> {};

// A write that would lose bits is a write error, raised where the writer ends, naming its class
// and the tag or action it wrote; nothing reaches the output, and no bit is dropped.
TEST_P(PendingBits, AreAWriteErrorNamingTheWriter) {
  const std::unique_ptr<TSWFObject> tag = GetParam().Make();
  TBitsEngine out;
  try {
    tag->WriteToStream(out);
    FAIL() << "written: " << testing::PrintToString(Bytes(out.Written().begin(), out.Written().end()));
  } catch (const platform::EWriteError& error) {
    EXPECT_EQ(error.Message(), GetParam().Message);
  }
  EXPECT_TRUE(out.Written().empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, PendingBits, testing::ValuesIn(PendingBitsCases()),
                         [](const testing::TestParamInfo<TPendingBitsCase>& row) { return row.param.Name; });

}  // namespace

// ---- Raw tags --------------------------------------------------------------------------------

TEST(RawTag, WritesUnderItsOwnCodeWithItsBytes) {
  auto raw = Raw(100, Hex("01 02 03"));
  EXPECT_EQ(raw->TagID, tagErrorTag);
  EXPECT_EQ(TagBytes(*raw), Hex("03 19 01 02 03"));
  // A second write gives the same bytes, still under code 100.
  EXPECT_EQ(TagBytes(*raw), Hex("03 19 01 02 03"));
  EXPECT_EQ(raw->TagID, tagErrorTag);
  EXPECT_EQ(raw->OriginalCode, 100);
}

TEST(RawTag, KeepsTheLongFormOfTheFile) {
  auto raw = Raw(100, Hex("01 02 03"), true);
  EXPECT_EQ(TagBytes(*raw), Hex("3F 19 03 00 00 00 01 02 03"));
}

TEST(RawTag, EndAndShowFrameKeepTheirBodies) {
  // Without classes of their own, End and ShowFrame are raw tags and come back byte for byte,
  // even with a body they should not have.
  EXPECT_EQ(TagBytes(*Raw(tagShowFrame, {})), Hex("40 00"));
  EXPECT_EQ(TagBytes(*Raw(tagEnd, {})), Hex("00 00"));
  EXPECT_EQ(TagBytes(*Raw(tagShowFrame, Hex("AA"))), Hex("41 00 AA"));
}

TEST(RawTag, ReadsExactlyItsBodyAndRefusesAShortView) {
  const Bytes body = Hex("0A 0B 0C");
  auto tag = ReadBody(100, body);
  auto* raw = dynamic_cast<TSWFByteCodeTag*>(tag.get());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(Bytes(raw->DataBytes().begin(), raw->DataBytes().end()), body);
  EXPECT_TRUE(raw->SelfDestroy());

  TSWFByteCodeTag shortView;
  shortView.BodySize = 1000;
  TBitsEngine view(body.data(), body.size());
  EXPECT_THROW(shortView.ReadData(view), platform::EReadError);
  EXPECT_EQ(shortView.DataSize(), 0);
}

TEST(RawTag, AssignCopiesCodeMessageAndPayload) {
  auto source = Raw(50, Hex("01 02"), true);
  source->Message = "why";
  source->BodySize = 2;
  TSWFByteCodeTag copy;
  copy.Assign(*source);
  EXPECT_EQ(copy.OriginalCode, 50);
  EXPECT_EQ(copy.Message, "why");
  EXPECT_EQ(copy.HeaderForm, THeaderForm::Long);
  EXPECT_EQ(copy.BodySize, 2);
  ASSERT_EQ(copy.DataSize(), 2);
  EXPECT_NE(copy.Data(), source->Data());
  EXPECT_EQ(TagBytes(copy), TagBytes(*source));

  // Assigned to itself, the tag keeps its payload.
  copy.Assign(copy);
  EXPECT_EQ(Bytes(copy.DataBytes().begin(), copy.DataBytes().end()), Hex("01 02"));
  EXPECT_EQ(copy.OriginalCode, 50);
}

TEST(RawTag, AssignFromAnotherClassIsRefused) {
  TSWFByteCodeTag raw;
  TSWFSetBackgroundColor color;
  EXPECT_THROW(raw.Assign(color), platform::EConvertError);
  EXPECT_THROW(color.Assign(raw), platform::EConvertError);
}

// ---- The payload base ------------------------------------------------------------------------

TEST(DataObject, PayloadOwnershipAndAssign) {
  const Bytes bytes = Hex("01 02 03");
  TSWFDefineBinaryData borrowed;
  borrowed.SetDataRef(bytes.data(), 3);
  EXPECT_FALSE(borrowed.SelfDestroy());
  EXPECT_EQ(borrowed.Data(), bytes.data());

  // Assign copies a payload into a buffer of the target's own.
  TSWFDefineBinaryData copy;
  copy.Assign(borrowed);
  EXPECT_TRUE(copy.SelfDestroy());
  EXPECT_NE(copy.Data(), bytes.data());
  EXPECT_EQ(Bytes(copy.DataBytes().begin(), copy.DataBytes().end()), bytes);

  // A source without payload leaves the target's payload as it was.
  TSWFDefineBinaryData empty;
  copy.Assign(empty);
  EXPECT_EQ(copy.DataSize(), 3);

  // A source with a write callback hands on only the callback.
  TSWFDefineBinaryData withCallback;
  withCallback.SetData(bytes.data(), 3);
  withCallback.OnDataWrite = [](const TSWFDataObject&, TBitsEngine& be) { be.WriteByte(0x77); };
  TSWFDefineBinaryData target;
  target.Assign(withCallback);
  EXPECT_EQ(target.DataSize(), 0);
  target.CharacterId = 5;
  EXPECT_EQ(TagBytes(target), Hex("C7 15 05 00 00 00 00 00 77"));
}

// ---- DefineBinaryData and SetBackgroundColor -------------------------------------------------

TEST(DefineBinaryData, BodyLayout) {
  TSWFDefineBinaryData tag;
  tag.CharacterId = 5;
  const Bytes payload = Hex("01 02 03");
  tag.SetData(payload.data(), 3);
  const Bytes out = TagBytes(tag);
  EXPECT_EQ(out, Hex("C9 15 05 00 00 00 00 00 01 02 03"));

  auto read = ReadBody(87, Hex("05 00 AA BB CC DD 01 02 03"));
  auto& data = dynamic_cast<TSWFDefineBinaryData&>(*read);
  EXPECT_EQ(data.CharacterId, 5);
  EXPECT_EQ(Bytes(data.DataBytes().begin(), data.DataBytes().end()), payload);
  // The reserved word is kept as read, so the body comes back unchanged; a tag made new has 0.
  EXPECT_EQ(data.Reserved, 0xDDCCBBAAu);
  EXPECT_EQ(TagBytes(data), Hex("C9 15 05 00 AA BB CC DD 01 02 03"));

  // A body too short for the character ID and the reserved word fails, so the reader keeps the
  // tag raw with its bytes.
  EXPECT_THROW(ReadBody(87, Hex("05 00 00")), platform::EReadError);
}

TEST(SetBackgroundColor, ReadsAndWritesItsRGB) {
  TSWFSetBackgroundColor tag;
  tag.Color.SetRec(MakeRGBRec(0x11, 0x22, 0x33));
  EXPECT_EQ(TagBytes(tag), Hex("43 02 11 22 33"));

  auto read = ReadBody(9, Hex("FF 00 80"));
  auto& color = dynamic_cast<TSWFSetBackgroundColor&>(*read);
  EXPECT_EQ(color.Color.R(), 0xFF);
  EXPECT_EQ(color.Color.G(), 0x00);
  EXPECT_EQ(color.Color.B(), 0x80);

  TSWFSetBackgroundColor copy;
  copy.Assign(color);
  EXPECT_EQ(copy.Color.GetRec(), color.Color.GetRec());
  EXPECT_EQ(copy.BodySize, 3);

  EXPECT_THROW(ReadBody(9, Hex("FF 00")), platform::EReadError);
}

// ---- Factory ---------------------------------------------------------------------------------

TEST(TagFactory, EveryCodeGivesAnObjectOfItsClassOrARawTag) {
  std::set<std::uint32_t> listed;
  for (const swftest::TTagFamilyCodes& family : swftest::TagCodesWithClasses)
    for (const swftest::TTagCodeWithClass& code : family.Codes) listed.insert(code.Code);
  for (std::uint32_t code = 0; code <= 1100; ++code) {
    SCOPED_TRACE(code);
    std::unique_ptr<TSWFObject> tag = CreateTagObject(static_cast<std::uint16_t>(code));
    ASSERT_NE(tag, nullptr);
    // A code has a class exactly when the list of the codes with classes names it.
    EXPECT_EQ(TagHasClass(static_cast<std::uint16_t>(code)), listed.count(code) != 0)
        << "code " << code << " and the list of tests/swf/TagCodesWithClasses.h";
    if (TagHasClass(static_cast<std::uint16_t>(code))) {
      EXPECT_EQ(tag->TagID, code);
      EXPECT_FALSE(IsUnknownTag(*tag));
    } else {
      const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(tag.get());
      ASSERT_NE(raw, nullptr);
      EXPECT_EQ(raw->TagID, tagErrorTag);
      EXPECT_EQ(raw->OriginalCode, code);
      EXPECT_EQ(raw->Message, "Uniknow tag");
      EXPECT_TRUE(IsUnknownTag(*tag));
    }
  }
}

TEST(TagFactory, ClassesOfThisLayer) {
  auto color = CreateTagObject(9);
  ASSERT_NE(dynamic_cast<TSWFSetBackgroundColor*>(color.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TSWFSetBackgroundColor&>(*color).Color.GetRec(), MakeRGBRec(0, 0, 0));
  EXPECT_NE(dynamic_cast<TSWFDefineSprite*>(CreateTagObject(39).get()), nullptr);
  EXPECT_NE(dynamic_cast<TSWFDefineBinaryData*>(CreateTagObject(87).get()), nullptr);
  // NameCharacter has a name but no class; 240 is the raw tag's own code.
  EXPECT_FALSE(TagHasClass(40));
  EXPECT_FALSE(TagHasClass(240));
}

#include "swf/RecordChecks.h"

#include "support/MovieFixtures.h"

#include "swf/BitsEngine.h"
#include "swf/abc/ABCConstantPool.h"
#include "swf/actions/ActionBase.h"
#include "swf/records/ClipActions.h"
#include "swf/records/Filters.h"
#include "swf/tags/Bitmaps.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/MorphShapes.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sounds.h"

#include "platform/Exceptions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

using namespace swf;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

// A filter list read from the bytes.
void ReadFilterList(const Bytes& data) {
  TBitsEngine be(data.data(), data.size());
  TSWFFilterList().ReadFromStream(be);
}

// The message of the EReadError that `read` raises; empty when it raises none.
std::string ReadErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const platform::EReadError& e) {
    return e.Message();
  }
  return {};
}

TEST(FieldRanges, BitFieldsAndSixteenBitWordsTakeExactlyTheirRange) {
  EXPECT_EQ(CheckedBits<std::uint8_t>(3, 2, "Two bits"), 3);
  EXPECT_THROW(CheckedBits<std::uint8_t>(4, 2, "Two bits"), platform::ERangeError);
  EXPECT_THROW(CheckedBits<std::uint8_t>(-1, 2, "Two bits"), platform::ERangeError);
  EXPECT_EQ(CheckedBits<std::uint32_t>(std::int64_t{0xFFFFFFFF}, 32, "Word"), 0xFFFFFFFFu);
  EXPECT_THROW(CheckedBits<std::uint32_t>(std::int64_t{0x100000000}, 32, "Word"), platform::ERangeError);
  EXPECT_EQ(CheckedWord16(-32768, "Offset"), 0x8000);
  EXPECT_EQ(CheckedWord16(-1, "Offset"), 0xFFFF);
  EXPECT_EQ(CheckedWord16(0xFFFF, "Offset"), 0xFFFF);
  EXPECT_THROW(CheckedWord16(-32769, "Offset"), platform::ERangeError);
  EXPECT_THROW(CheckedWord16(0x10000, "Offset"), platform::ERangeError);
  try {
    CheckedBits<std::uint8_t>(9, 3, "Text record reserved bits");
    ADD_FAILURE() << "9 fits no 3-bit field";
  } catch (const platform::ERangeError& e) {
    EXPECT_EQ(e.Message(), "Text record reserved bits: value 9 does not fit in a 3-bit field");
  }
}

TEST(CountAgainstBytesLeft, PassesExactlyTheCountsThatFit) {
  struct Row {
    const char* name;
    std::size_t left;
    std::uint64_t count;
    std::size_t minBytes;
    bool fits;
  };
  constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();
  const Row rows[] = {
      {"nothing in nothing", 0, 0, 4, true},
      {"one item in nothing", 0, 1, 1, false},
      {"items filling the bytes", 6, 3, 2, true},
      {"one item more than the bytes", 6, 4, 2, false},
      {"items leaving a byte over", 7, 3, 2, true},
      {"a minimum of 0 counts as 1", 5, 5, 0, true},
      {"a minimum of 0 still bounds the count", 5, 6, 0, false},
      // count * minBytes wraps to 0 in 64 bits: the check must not multiply.
      {"a product that wraps to 0", 7, std::uint64_t{1} << 61, 8, false},
      {"a product that wraps below the bytes", 7, (Max / 8) + 1, 8, false},
      {"the largest count", 100, Max, 1, false},
  };
  for (const Row& row : rows) {
    const Bytes bytes(row.left, 0xAA);
    TBitsEngine be(bytes.data(), bytes.size());
    const std::string message = ReadErrorOf([&] { CheckCountFits(be, row.count, row.minBytes, "Test items"); });
    EXPECT_EQ(message.empty(), row.fits) << row.name << ": " << message;
    EXPECT_EQ(be.BytesLeft(), row.left) << row.name << ": the check reads nothing";
  }
}

TEST(CountAgainstBytesLeft, NamesTheItemItsCountTheMinimumAndTheBytesLeft) {
  const Bytes bytes(6, 0);
  TBitsEngine be(bytes.data(), bytes.size());
  EXPECT_EQ(ReadErrorOf([&] { CheckCountFits(be, 4, 2, "Scene names"); }),
            "Scene names: 4 of at least 2 bytes each cannot stand in the 6 bytes left");
  EXPECT_EQ(ReadErrorOf([&] { CheckCountFits(be, 9, 1, "ABC string bytes"); }),
            "ABC string bytes: 9 of at least 1 byte each cannot stand in the 6 bytes left");
}

// One fault, a count beyond the bytes left, gives the one message in every family's reader.
TEST(CountAgainstBytesLeft, EveryFamilyRaisesTheOneMessage) {
  struct Row {
    const char* name;
    std::function<void()> read;
    const char* message;
  };
  const Row rows[] = {
      // Two envelope points announced, one point's eight bytes follow.
      {"StartSound envelope", [] { swftest::ReadBody(tagStartSound, Hex("01 00 08 02 00 00 00 00 00 00 00 00")); },
       "StartSound envelope points: 2 of at least 8 bytes each cannot stand in the 8 bytes left"},
      // Two assets announced, one asset's four bytes follow.
      {"ExportAssets assets", [] { swftest::ReadBody(tagExportAssets, Hex("02 00 01 00 41 00")); },
       "ExportAssets assets: 2 of at least 3 bytes each cannot stand in the 4 bytes left"},
      // Five scenes announced, three bytes follow.
      {"scene list", [] { swftest::ReadBody(tagDefineSceneAndFrameLabelData, Hex("05 00 41 00")); },
       "DefineSceneAndFrameLabelData scenes: 5 of at least 2 bytes each cannot stand in the 3 bytes left"},
      // Alpha data offset 0xFFFFFFF0 in front of six bytes of image data.
      {"JPEG3 image data", [] { swftest::ReadBody(tagDefineBitsJPEG3, Hex("01 00 F0 FF FF FF FF D8 01 02 FF D9")); },
       "Image data bytes: 4294967280 of at least 1 byte each cannot stand in the 6 bytes left"},
      // KerningCount 0xFFFF, one pair of four bytes follows.
      {"DefineFont2 kerning",
       [] {
         swftest::ReadBody(tagDefineFont2, Hex("01 00 80 00 00 01 00 04 00 06 00 10 00 41 00 00 00 00 00 00 00 00 00 "
                                               "FF FF 41 41 00 00"));
       },
       "DefineFont2 1 kerning pairs: 65535 of at least 4 bytes each cannot stand in the 4 bytes left"},
      // The major version's high byte 0, no ints or uints, a double table of count 3 (two
      // entries) in front of one double's eight bytes.
      {"ABC double table",
       [] {
         const Bytes data = Hex("00 00 00 03 00 00 00 00 00 00 00 00");
         TBitsEngine be(data.data(), data.size());
         TEncodedU32Context u32;
         TSWFAS3ConstantPool().ReadFromStream(be, u32);
       },
       "ABC double table: 2 of at least 8 bytes each cannot stand in the 8 bytes left"},
      // ConstantPool count 3 in front of two bytes.
      {"ConstantPool strings",
       [] {
         const Bytes data = Hex("03 00 61 00");
         TBitsEngine be(data.data(), data.size());
         CreateActionObject(0x88)->ReadData(be);
       },
       "ConstantPool strings: 3 of at least 1 byte each cannot stand in the 2 bytes left"},
      // A version 5 record of event Load whose size 255 runs past its two bytes.
      {"clip action record",
       [] {
         const Bytes data = Hex("00 00 01 00 01 00 FF 00 00 00 00 00");
         TBitsEngine be(data.data(), data.size());
         TSWFClipActions().ReadFromStream(be, 5, true);
       },
       "Clip action record bytes: 255 of at least 1 byte each cannot stand in the 2 bytes left"},
      // A fill count 0xFF, UI16 0xFFFF, in front of three bytes; each fill takes at least three.
      {"shape fill styles", [] { swftest::ReadBody(tagDefineShape2, Hex("01 00 00 FF FF FF 00 00 00")); },
       "Fill styles: 65535 of at least 3 bytes each cannot stand in the 3 bytes left"},
      // No fills and 200 morph lines in front of eight bytes; each takes at least eleven.
      {"morph line styles",
       [] { swftest::ReadBody(tagDefineMorphShape, Hex("01 00 00 00 00 00 00 00 00 C8 14 00 14 00 00 00 00 00")); },
       "Morph line styles: 200 of at least 11 bytes each cannot stand in the 8 bytes left"},
      // One GradientGlow filter announcing 200 entries in front of its 19 fixed bytes.
      {"gradient filter entries", [] { ReadFilterList(testsupport::Concat({Hex("01 04 C8"), Bytes(19, 0)})); },
       "Filter GradientGlow gradient entries: 200 of at least 5 bytes each cannot stand in the 19 bytes left"},
      // A convolution matrix of 255 by 255 values; the colour and flags follow its divisor and bias.
      {"convolution matrix", [] { ReadFilterList(Hex("01 05 FF FF 00 00 80 3F 00 00 00 00 00 00 00 00 00")); },
       "Filter Convolution matrix values: 65025 of at least 4 bytes each cannot stand in the 5 bytes left"},
      // Five filters announced in front of two bytes.
      {"filter list", [] { ReadFilterList(Hex("05 01 00")); },
       "Filter list filters: 5 of at least 1 byte each cannot stand in the 2 bytes left"},
  };
  for (const Row& row : rows) EXPECT_EQ(ReadErrorOf(row.read), row.message) << row.name;
}

TEST(HexadecimalNumbers, UpperCaseDigitsPaddedToTheirWidth) {
  EXPECT_EQ(UpperHexDigits(0, 0), "0");
  EXPECT_EQ(UpperHexDigits(0x1F, 4), "001F");
  EXPECT_EQ(UpperHexDigits(0xABCDEF, 2), "ABCDEF");
  EXPECT_EQ(UpperHexDigits(std::numeric_limits<std::uint64_t>::max(), 8), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(HexNumber(0x09), "0x09");
  EXPECT_EQ(HexNumber(0x99), "0x99");
  EXPECT_EQ(HexNumber(0x1234), "0x1234");
}

}  // namespace

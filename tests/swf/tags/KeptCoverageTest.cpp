// Every row of the table of kept choices (KeptChoices, swf/KeptForms.h) has a case here: a tag's
// bytes holding a non-canonical value for it. Each case is read as its class in a movie and comes
// back byte for byte, alone and rebuilt in its movie; its XML element (or an element inside it)
// carries the row's attribute, and the element read back gives the same bytes, under the
// attribute's former name too where the row has one; a tag of its class made new carries the
// row's attribute only with its absent value (the canonical form). A row without a case fails
// KeptCoverage.EveryRowHasACase, named; only a row with no XML attribute (a choice no file or
// document holds) needs none.
#include "support/MovieFixtures.h"
#include "TagFixtures.h"
#include "TagHarness.h"

#include "swf/KeptForms.h"
#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/XMLValues.h"
#include "swf/records/Styles.h"
#include "swf/tags/ABCTags.h"
#include "swf/tags/ActionTags.h"
#include "swf/tags/BinaryData.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/Placement.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sounds.h"
#include "swf/tags/Sprite.h"
#include "swf/tags/Texts.h"
#include "swf/tags/Video.h"

#include "support/MovieSupport.h"

#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace swf;
using swftest::Bytes;
using swftest::TagBytes;
using swftest::WrittenBy;
using testsupport::Concat;
using testsupport::Hex;

namespace {

struct TKeptCase {
  TKept Row;
  // The tag as a movie holds it, header included.
  Bytes Tag;
  std::uint8_t Version = 10;
};

void PrintTo(const TKeptCase& c, std::ostream* out) { *out << KeptRow(c.Row).Member; }

// The tag of a body under the header its code takes by the rule.
Bytes Rule(std::uint16_t code, const std::string& body) { return swftest::TagWithRuleHeader(code, Hex(body)); }
Bytes Rule(std::uint16_t code, const Bytes& body) { return swftest::TagWithRuleHeader(code, body); }

// A PlaceObject2 head: flags, depth 1, character 1.
void PlaceHead(TBitsEngine& be, std::uint8_t flags) {
  be.WriteByte(flags);
  be.WriteWord(1);
  be.WriteWord(1);
}

// A PlaceObject2 whose CXFORMWITHALPHA has add terms 1, 2, 3, 4 in 8 bits (4 would do) and
// padding bits 11.
Bytes WideTransformTag() {
  return Rule(tagPlaceObject2, WrittenBy([](TBitsEngine& be) {
                PlaceHead(be, 0x0A);
                be.WriteBit(true);
                be.WriteBit(false);
                be.WriteBits(8, 4);
                for (int term = 1; term <= 4; ++term) be.WriteSBits(term, 8);
                be.WriteBits(3, 2);
                be.FlushBits(true);
              }));
}

// A DoABC block of 46.16 with an empty name, lazy: the pool, then methods to bodies.
const std::string EmptyPool = "00 00 00 00 00 00 00 ";
const std::string EmptyTables = "00 00 00 00 00";
Bytes ABCBlock(const std::string& pool, const std::string& tables) {
  return Rule(tagDoABC, "01 00 00 00 00 10 00 2E 00 " + pool + " " + tables);
}

// A DefineShape4 whose flag byte and LINESTYLE2 carry reserved bits.
Bytes Shape4WithReservedBits() {
  TSWFDefineShape4 shape;
  shape.Reserved = 0xF0;
  auto line = std::make_unique<TSWFLineStyle2>();
  line->Reserved = 0xA8;
  shape.LineStyles.push_back(std::move(line));
  return TagBytes(shape);
}

const std::vector<TKeptCase>& KeptCases() {
  static const std::vector<TKeptCase> cases = {
      // Bit counts.
      {TKept::RectBits, Rule(tagDefineScalingGrid, "02 00 78 0C 80 64 00 32 01 90 00"), 8},
      {TKept::FontBoundsBits,
       Rule(tagDefineFont2, "02 00 80 00 00 01 00 04 00 09 00 10 14 1D 05 00 41 20 03 C8 00 00 00 14 00 08 00 00 00"),
       8},
      // Scale 1.0 in 20 bits (18 would do), a translation in 9 bits.
      {TKept::MatrixScaleBits, Rule(tagPlaceObject2, WrittenBy([](TBitsEngine& be) {
                                      PlaceHead(be, 0x06);
                                      swftest::WideScaleMatrix(be);
                                    })),
       6},
      // Skew 1.0 and 0 in 20 bits, no translation.
      {TKept::MatrixSkewBits, Rule(tagPlaceObject2, WrittenBy([](TBitsEngine& be) {
                                     PlaceHead(be, 0x06);
                                     be.WriteBit(false);
                                     be.WriteBit(true);
                                     be.WriteBits(20, 5);
                                     be.WriteSBits(65536, 20);
                                     be.WriteSBits(0, 20);
                                     be.WriteBits(0, 5);
                                     be.FlushBits(true);
                                   })),
       6},
      {TKept::MatrixTranslateBits, Rule(tagPlaceObject2, "06 01 00 01 00 02 00"), 6},
      // Add terms 1, 2, 3, 4 in 8 bits (4 would do), padding bits 11.
      {TKept::ColorTransformBits, WideTransformTag(), 6},
      {TKept::EdgeBits, Rule(2, "10 00 00 00 00 00 04 AA 56 C0 2D 00 08 04 01 80 9A 7D 1C 00")},
      {TKept::MoveBits, Rule(2, "12 00 00 00 00 00 04 26 15 05 40 1F FC 00")},
      {TKept::ShapeFillBits, Rule(83, "0C 00 00 00 00 01 00 FF 00 00 FF 00 20 15 0C 8C 8E 42 80")},
      {TKept::ShapeLineBits,
       Rule(32, "0D 00 00 02 00 01 02 03 04 00 05 06 07 08 01 14 00 09 09 09 09 10 0C CA 29 C5 A0 00")},
      {TKept::NewStylesFillBits, Rule(2, "0F 00 00 00 00 00 40 FF 02 00 00 01 02 03 00 04 05 06 00 11 0C CF 01 D0 88 00")},
      {TKept::NewStylesLineBits, Rule(2, "0F 00 00 00 00 00 40 FF 02 00 00 01 02 03 00 04 05 06 00 11 0C CF 01 D0 88 00")},
      {TKept::TextGlyphBits, Rule(tagDefineText, "01 00 00 00 04 0A 80 01 10 14 00"), 8},
      {TKept::TextAdvanceBits, Rule(tagDefineText, "01 00 00 00 04 0A 80 01 10 14 00"), 8},
      // Paddings.
      {TKept::RectPadding, Rule(tagDefineScalingGrid, "02 00 58 C8 64 03 21 90 01"), 8},
      {TKept::MatrixPadding, Rule(tagPlaceObject2, "06 01 00 01 00 02 7F"), 6},
      {TKept::ColorTransformPadding, WideTransformTag(), 6},
      {TKept::ShapeEndPadding, Rule(tagDefineShape, "01 00 00 00 00 00 03"), 6},
      {TKept::NewStylesPadding, Rule(22, "01 00 00 00 00 00 41 00 00 00 00")},
      {TKept::TextRecordPadding, Rule(tagDefineText, "01 00 00 00 01 02 80 01 B5 00"), 8},
      // Other encodings.
      {TKept::RectReversed, Rule(tagDefineScalingGrid, "02 00 5B 20 19 03 21 90 00"), 8},
      {TKept::EdgeLineForm, Rule(2, "11 00 00 00 00 00 04 4B A4 05 30 0C AE 00 00")},
      {TKept::WideFillCount, Rule(22, "0E 00 00 FF 01 00 00 AA BB CC FF 00 00 10 14 A8 47 2A 20 00")},
      {TKept::WideLineCount, Rule(22, "0E 00 00 FF 01 00 00 AA BB CC FF 00 00 10 14 A8 47 2A 20 00")},
      {TKept::NameTail, Rule(tagDefineFont3, "0A 00 14 00 05 41 62 00 58 00 00 00 02 00"), 8},
      {TKept::GlyphPositions, Rule(tagDefineFont2, "01 00 00 00 01 41 02 00 08 00 06 00 0D 00 10 00 10 14 1D 05 00 41 42"),
       8},
      {TKept::BytesAfterGlyphs, Rule(tagDefineFont, "02 00 04 00 09 00 10 14 1D 05 00 10 00 EE FF"), 8},
      {TKept::EmptyEnvelope, Rule(tagStartSound, "05 00 08 00")},
      {TKept::EncodedU32Forms, Rule(tagDefineSceneAndFrameLabelData, "80 80 80 80 10 00"), 9},
      // A ShowFrame under a long header.
      {TKept::LongHeader, Hex("7F 00 00 00 00 00")},
      {TKept::WideOffsets, Rule(tagDefineFont2, "04 00 08 00 00 01 00 08 00 00 00 0D 00 00 00 10 14 1D 05 00 41"), 8},
      {TKept::DoActionWithoutEnd, Rule(tagDoAction, "07 06")},
      {TKept::SpriteWithoutEnd, Rule(tagDefineSprite, "02 00 01 00 40 00"), 8},
      // Both stroke flags set in a DefineShape4 without line styles.
      {TKept::StrokeFlags, Rule(tagDefineShape4, "0A 00 00 00 03 00 00 00 00")},
      {TKept::FileAttributesExtraFlag, Rule(tagFileAttributes, "08 00 00 00"), 9},
      {TKept::BitmapCacheByte, Rule(tagPlaceObject3, "02 64 02 00 06 00 01 01 11 22 33 44"), 11},
      {TKept::FontCodeTableOffset, Rule(tagDefineFont2, "06 00 04 01 00 00 00"), 8},
      // A record whose bytes do not parse into exactly its actions (an end code, then a Stop).
      {TKept::ClipRawHoldsEnd,
       Rule(tagPlaceObject2, "82 01 00 05 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 00 07 00 00 00 00"), 8},
      // A method with the flag of options and none, one with the flag of parameter names and no
      // parameters.
      {TKept::MethodHasOptional, ABCBlock(EmptyPool, "01 00 00 00 08 00 00 00 00 00")},
      {TKept::MethodHasParamNames, ABCBlock(EmptyPool, "01 00 00 00 A0 00 00 00 00")},
      // The reserved word and an empty hash, where the canonical body is empty.
      {TKept::ProtectEmptyHash, Rule(tagProtect, "00 00 00"), 5},
      // A glyph whose first record, a move without a fill style, is written as it stands.
      {TKept::GlyphFirstRecord, Rule(tagDefineFont2, "01 00 00 00 01 41 01 00 04 00 08 00 10 04 00 00 41"), 8},
      // Reserved bits.
      {TKept::GetURL2Reserved, Rule(tagDoAction, "9A 01 00 27 00 00")},
      {TKept::GotoFrame2Reserved, Rule(tagDoAction, "9F 01 00 FC 00 00")},
      {TKept::DefineFunction2Reserved, Rule(tagDoAction, "8E 09 00 66 00 00 00 05 FF FF 00 00 00")},
      {TKept::TryReserved, Rule(tagDoAction, "8F 09 00 F8 00 00 00 00 00 00 37 00 00")},
      {TKept::VideoStreamReserved, Rule(tagDefineVideoStream, "02 00 01 00 10 00 10 00 F8 03")},
      {TKept::ProtectReserved, Rule(tagProtect, "07 01 00"), 5},
      {TKept::ImportAssets2Reserved, Rule(tagImportAssets2, "00 00 00 00 00"), 8},
      {TKept::FontInfoReserved, Rule(tagDefineFontInfo, "04 00 00 C0"), 6},
      {TKept::ZoneRecordReserved, Rule(tagDefineFontAlignZones, "01 00 C5 00 FC"), 8},
      {TKept::AlignZonesReserved, Rule(tagDefineFontAlignZones, "01 00 C5 00 FC"), 8},
      {TKept::CSMTextSettingsReserved, Rule(tagCSMTextSettings, "02 00 07 00 00 00 00 00 00 00 00 FF"), 8},
      {TKept::CSMTextSettingsReservedLow, Rule(tagCSMTextSettings, "02 00 07 00 00 00 00 00 00 00 00 FF"), 8},
      {TKept::TextRecordReserved, Rule(tagDefineText, "01 00 00 00 00 00 F0 00 00"), 8},
      {TKept::BinaryDataReserved, Rule(tagDefineBinaryData, "05 00 01 00 00 00 AB"), 9},
      {TKept::SoundInfoReserved, Rule(tagStartSound, "05 00 D0")},
      {TKept::SoundStreamHeadReserved, Rule(tagSoundStreamHead, "F5 16 40 00")},
      {TKept::ButtonRecordReserved, Rule(tagDefineButton, "03 00 31 02 00 01 00 00 00 00")},
      {TKept::Button2Reserved, Rule(tagDefineButton2, "05 00 81 00 00 C2 01 00 01 00 00 00 00")},
      {TKept::LineStyle2Reserved, Shape4WithReservedBits()},
      {TKept::StrokeFlagsReserved, Shape4WithReservedBits()},
      {TKept::MethodReserved, ABCBlock(EmptyPool, "02 01 00 01 00 B7 02 00 03 00 38 01 02 03 00 00 00 00")},
      {TKept::TraitReserved, ABCBlock(EmptyPool, "00 00 00 01 00 02 01 81 00 00 01 F0 00 00 00 01 00 00")},
      {TKept::InstanceReserved, ABCBlock(EmptyPool, "00 00 01 01 00 F9 02 00 00 00 00 00 00 00")},
      {TKept::DoABCReserved, Rule(tagDoABC, "08 00 00 80 00 10 00 2E 00 " + EmptyPool + EmptyTables)},
      {TKept::FileAttributesReserved, Rule(tagFileAttributes, "86 01 00 80"), 8},
      {TKept::PlaceObject3Reserved, Rule(tagPlaceObject3, "02 08 02 00 06 00"), 8},
      {TKept::BlurReserved, Rule(tagPlaceObject3, "02 01 02 00 06 00 01 01 00 00 05 00 00 00 05 00 0D"), 8},
      {TKept::ConvolutionReserved,
       Rule(tagPlaceObject3, "00 01 01 00 01 05 01 01 00 00 80 3F 00 00 00 00 00 00 80 3F 00 00 00 00 FE"), 8},
      {TKept::ClipEventReserved,
       Rule(tagPlaceObject2, "82 01 00 05 00 00 00 01 00 00 80 01 00 00 80 02 00 00 00 07 00 00 00 00 00"), 8},
      {TKept::ClipAllEventsReserved,
       Rule(tagPlaceObject2, "82 01 00 05 00 00 00 01 00 F8 00 01 00 08 00 02 00 00 00 07 00 00 00 00 00"), 8},
      {TKept::ClipActionsReserved,
       Rule(tagPlaceObject2, "82 01 00 05 00 00 01 01 00 00 00 01 00 00 00 07 00 00 00 99 02 00 01 00 07 00 00 00 00 00"),
       6},
  };
  return cases;
}

TEST(KeptCoverage, EveryRowHasACase) {
  std::set<TKept> covered;
  for (const TKeptCase& c : KeptCases()) covered.insert(c.Row);
  for (const TKeptChoice& row : KeptChoices) {
    if (row.Attr.empty()) {
      // No file or document holds the choice; the row says why.
      EXPECT_FALSE(row.OwnXML.empty()) << row.Owner << " " << row.Member << ": a row without an attribute says why";
      continue;
    }
    EXPECT_TRUE(covered.contains(row.Id))
        << "kept choice " << row.Member << " (" << row.Owner << ", XML \"" << row.Attr
        << "\") has no case in KeptCases: add a tag's bytes holding a non-canonical value for it";
  }
}

// Does the element's text hold the attribute?
bool HoldsAttribute(const std::string& xml, const std::string& name) {
  return xml.find(" " + name + "=\"") != std::string::npos;
}

class KeptCoverageCase : public testing::TestWithParam<TKeptCase> {};

TEST_P(KeptCoverageCase, ComesBackThroughTheFileFormAndXML) {
  const TKeptCase& c = GetParam();
  const TKeptChoice& row = KeptRow(c.Row);
  const Bytes movieBody = Concat({c.Tag, swftest::Tag(tagEnd)});
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(c.Tag, c.Version));
  ASSERT_EQ(reader->TagList.size(), 2u);
  TSWFObject* tag = reader->TagList[0]->TagObject();
  ASSERT_NE(tag, nullptr);
  if (const auto* raw = AsByteCodeTag(*tag)) FAIL() << "kept raw: " << raw->Message;
  EXPECT_SAME_MOVIE_BODY(c.Tag, TagBytes(*tag)) << "written alone";
  reader->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(movieBody, reader->GetBodyStream().Bytes()) << "rebuilt in its movie";

  TXMLReadWriteSettings settings;
  std::string xml;
  std::unique_ptr<TSWFObject> back = swftest::TagThroughXML(*tag, settings, c.Version, &xml);
  const std::string name(row.Attr);
  EXPECT_TRUE(HoldsAttribute(xml, name)) << "no attribute " << name << " in " << xml;
  EXPECT_SAME_MOVIE_BODY(c.Tag, TagBytes(*back)) << "through XML: " << xml;

  if (!row.FormerAttr.empty()) {
    const std::string former(row.FormerAttr);
    ASSERT_GT(swftest::RenameAttribute(xml, name, former), 0) << xml;
    TXMLReadWriteSettings formerSettings;
    EXPECT_SAME_MOVIE_BODY(c.Tag, TagBytes(*swftest::ReadTagXML(xml, formerSettings, c.Version)))
        << "under the former name: " << xml;
  }
}

// The texts of the attribute in the element's text, in order.
std::vector<std::string> AttributeTexts(const std::string& xml, const std::string& name) {
  std::vector<std::string> texts;
  const std::string key = " " + name + "=\"";
  for (std::size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
    const std::size_t start = at + key.size();
    texts.push_back(xml.substr(start, xml.find('"', start) - start));
  }
  return texts;
}

// The canonical form is the one a tag made new is written in: a tag of the case's class made new
// carries the row's attribute nowhere, or only with the row's value when absent (a choice whose
// attribute is a value of the tag, always written).
TEST_P(KeptCoverageCase, ATagMadeNewHasTheCanonicalForm) {
  const TKeptCase& c = GetParam();
  const TKeptChoice& row = KeptRow(c.Row);
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(c.Tag, c.Version));
  const std::unique_ptr<TSWFObject> made = CreateTagObject(reader->TagList.at(0)->TagObject()->TagID);
  TXMLReadWriteSettings settings;
  std::string xml;
  swftest::TagThroughXML(*made, settings, c.Version, &xml);
  for (const std::string& text : AttributeTexts(xml, std::string(row.Attr)))
    EXPECT_TRUE(text == std::to_string(row.Absent) || (row.Absent == 0 && text == "false"))
        << row.Attr << "=\"" << text << "\" in " << xml;
}

std::string KeptCaseName(const testing::TestParamInfo<TKeptCase>& info) {
  std::string name;
  for (const char ch : KeptRow(info.param.Row).Member)
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name + "_" + std::to_string(static_cast<int>(info.param.Row));
}

INSTANTIATE_TEST_SUITE_P(KeptCoverage, KeptCoverageCase, testing::ValuesIn(KeptCases()), KeptCaseName);

}  // namespace

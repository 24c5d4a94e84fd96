// The font tags: DefineFont 1 to 3, DefineFontInfo 1 and 2, DefineFontAlignZones,
// CSMTextSettings and DefineFontName. The harness rows cover each branch of the layouts; the
// focused tests show the offset widths, the glyph count a font leaves for its information tag,
// the limits of the writers, the XML forms read from hand-written elements, the external glyph
// files, the layouts and names other writers give a font (kept, and given up when the glyphs or
// the name change), sample fonts laid out that way by hand, and bodies that must stay raw.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "support/TestSupport.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/tags/Fonts.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

using swftest::BodyBytes;
using swftest::TagFromXML;
using swftest::TagThroughXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

const TTagCase FontRows[] = {
    {"FontWithoutGlyphs", swf::tagDefineFont, 8, Hex("01 00 00 00"), {{"ID", "1"}}},
    // Two glyphs: a move to (0, 0) with fill style 1 and a horizontal edge of 20; an empty one.
    {"FontTwoGlyphs", swf::tagDefineFont, 8, Hex("02 00 04 00 09 00 10 14 1D 05 00 10 00"), {{"ID", "2"}}},
    // Font 1, name "A", one glyph of one edge, code 'A'.
    {"Font2OneGlyph", swf::tagDefineFont2, 8, Hex("01 00 00 00 01 41 01 00 04 00 09 00 10 14 1D 05 00 41"),
     {{"ID", "1"}, {"Name", "A"}, {"ANSI", "false"}, {"LanguageCode", "0"}}},
    // The layout: ascent 800, descent 200, the advance -1, empty bounds, one kerning pair of -10.
    {"Font2LayoutAndKerning", swf::tagDefineFont2, 8,
     Hex("02 00 80 00 00 01 00 04 00 09 00 10 14 1D 05 00 41 20 03 C8 00 00 00 FF FF 00 01 00 41 41 F6 FF"),
     {{"Ascent", "800"}, {"Descent", "200"}, {"Leading", "0"}}},
    // Empty bounds in a RECT of 1 bit, as authoring tools write them.
    {"Font2BoundsOfOneBit", swf::tagDefineFont2, 8,
     Hex("02 00 80 00 00 01 00 04 00 09 00 10 14 1D 05 00 41 20 03 C8 00 00 00 14 00 08 00 00 00"), {}},
    {"Font2WideOffsets", swf::tagDefineFont2, 8,
     Hex("04 00 08 00 00 01 00 08 00 00 00 0D 00 00 00 10 14 1D 05 00 41"), {{"WideOffsets", "true"}}},
    {"Font2EveryStyleFlag", swf::tagDefineFont2, 8, Hex("09 00 77 05 02 41 62 01 00 04 00 06 00 10 00 20 00"),
     {{"SmallText", "true"}, {"ShiftJIS", "true"}, {"Italic", "true"}, {"Bold", "true"}, {"WideCodes", "true"}}},
    // A name counted with its 0 byte, and one counted with bytes after it: the name is the text
    // before the 0, the rest its tail.
    {"Font2NameWithItsZero", swf::tagDefineFont2, 8, Hex("0A 00 10 00 03 41 62 00 00 00 02 00"),
     {{"Name", "Ab"}, {"NameTail", "00"}}},
    {"Font3NameWithBytesAfterItsZero", swf::tagDefineFont3, 8, Hex("0A 00 14 00 05 41 62 00 58 00 00 00 02 00"),
     {{"Name", "Ab"}, {"NameTail", "005800"}}},
    // Glyph 0, then glyph 2, then glyph 1 (DefineFont's first offset gives the count, so glyph 0
    // comes first).
    {"FontGlyphsOutOfOrder", swf::tagDefineFont, 8,
     Hex("03 00 06 00 0A 00 08 00 10 00 10 00 10 14 1D 05 00"), {{"GlyphPositions", "0 4 2"}}},
    // An odd first offset: one byte between the table and glyph 0.
    {"FontByteBeforeTheFirstGlyph", swf::tagDefineFont, 8, Hex("01 00 03 00 5A 10 00"),
     {{"GlyphPositions", "1"}, {"BytesAfterGlyphs", "5A"}}},
    {"FontBytesAfterTheLastGlyph", swf::tagDefineFont, 8, Hex("02 00 04 00 09 00 10 14 1D 05 00 10 00 EE FF"),
     {{"BytesAfterGlyphs", "EEFF"}}},
    {"FontWithoutGlyphsBytesAfterTheTable", swf::tagDefineFont, 8, Hex("01 00 00 00 EE"), {{"BytesAfterGlyphs", "EE"}}},
    // Two codes, glyph 1 stored before glyph 0.
    {"Font2GlyphsInReverseOrder", swf::tagDefineFont2, 8,
     Hex("01 00 00 00 01 41 02 00 08 00 06 00 0D 00 10 00 10 14 1D 05 00 41 42"), {{"GlyphPositions", "2 0"}}},
    {"Font2TwoCodesShareAGlyph", swf::tagDefineFont2, 8, Hex("01 00 00 00 00 02 00 06 00 06 00 08 00 10 00 41 42"),
     {{"GlyphPositions", "0 0"}}},
    {"Font2GapBetweenGlyphs", swf::tagDefineFont2, 8,
     Hex("01 00 00 00 00 02 00 06 00 09 00 0B 00 10 00 77 10 00 41 42"),
     {{"GlyphPositions", "0 3"}, {"BytesAfterGlyphs", "77"}}},
    // Two bytes between the last glyph and the code table.
    {"Font2BytesAfterTheLastGlyph", swf::tagDefineFont2, 8,
     Hex("01 00 80 00 00 01 00 04 00 0B 00 10 14 1D 05 00 AB CD 41 20 03 C8 00 00 00 FF FF 00 00 00"),
     {{"BytesAfterGlyphs", "ABCD"}}},
    {"Font2EmptyGlyph", swf::tagDefineFont2, 8, Hex("08 00 00 00 00 01 00 04 00 06 00 10 00 20"), {}},
    {"Font2NoGlyphs", swf::tagDefineFont2, 8, Hex("05 00 10 00 00 00 00 02 00"), {{"ANSI", "true"}}},
    {"Font2NoGlyphsWithoutCodeTableOffset", swf::tagDefineFont2, 8, Hex("06 00 04 01 00 00 00"),
     {{"CodeTableOffset", "false"}}},
    {"Font2NoGlyphsLayoutWithOffset", swf::tagDefineFont2, 8, Hex("07 00 80 00 00 00 00 02 00 01 00 02 00 03 00 00 00"),
     {{"Ascent", "1"}}},
    {"Font2NoGlyphsLayoutWithoutOffset", swf::tagDefineFont2, 8,
     Hex("07 00 80 00 00 00 00 01 00 02 00 03 00 01 00 41 42 FF FF"), {{"CodeTableOffset", "false"}}},
    // 16-bit codes and kerning codes.
    {"Font3LayoutAndKerning", swf::tagDefineFont3, 8,
     Hex("03 00 84 00 00 01 00 04 00 09 00 10 14 1D 05 00 41 00 20 03 C8 00 00 00 14 00 00 01 00 41 00 42 00 0A 00"),
     {{"WideCodes", "true"}, {"Ascent", "800"}}},
    {"Font3NarrowCodesAsRead", swf::tagDefineFont3, 8, Hex("03 00 00 00 00 01 00 04 00 06 00 10 00 41"),
     {{"WideCodes", "false"}}},
    // Glyphs indexed in 2 fill bits (their widths byte 0x20), as some makers write glyphs: kept,
    // on their "Glyph" as "FillBits" (GlyphWidthsAsRead).
    {"FontGlyphOfTwoFillBits", swf::tagDefineFont, 8, Hex("01 00 02 00 20 00"), {{"ID", "1"}}},
    {"Font2GlyphOfTwoFillBits", swf::tagDefineFont2, 8, Hex("01 00 00 00 01 41 01 00 04 00 0A 00 20 14 0E 82 80 00 41"),
     {{"ID", "1"}}},
    // A glyph whose style change (new styles and Fill1 in 0 bits: 0 10100) leaves the bits 01
    // before its empty arrays, and whose end record leaves 01 after it (GlyphPaddingAsRead).
    {"FontGlyphPaddingBeforeNewStyles", swf::tagDefineFont, 8, Hex("01 6E 02 00 00 51 00 00 51 01"), {{"ID", "28161"}}},

    // Font 1, name "Abc", ANSI, three 8-bit codes.
    {"FontInfoNarrowCodes", swf::tagDefineFontInfo, 6, Hex("01 00 03 41 62 63 08 41 42 43"),
     {{"ID", "1"}, {"Name", "Abc"}, {"ANSI", "true"}, {"WideCodes", "false"}}},
    {"FontInfoWideCodes", swf::tagDefineFontInfo, 6, Hex("01 00 01 41 09 41 00 2C 01"), {{"WideCodes", "true"}}},
    // A counted name that holds its terminating 0 byte keeps it as its tail.
    {"FontInfoNameWithItsZero", swf::tagDefineFontInfo, 5, Hex("02 00 04 41 62 63 00 08 41"),
     {{"ID", "2"}, {"Name", "Abc"}, {"NameTail", "00"}}},
    {"FontInfo2NameWithItsZero", swf::tagDefineFontInfo2, 6, Hex("02 00 02 41 00 01 02 41 00"),
     {{"Name", "A"}, {"NameTail", "00"}}},
    {"FontInfoEveryFlag", swf::tagDefineFontInfo, 6, Hex("03 00 00 3F 41 00"),
     {{"SmallText", "true"}, {"ShiftJIS", "true"}, {"Italic", "true"}, {"Bold", "true"}}},
    {"FontInfoReservedBits", swf::tagDefineFontInfo, 6, Hex("04 00 00 C0"), {{"Reserved", "3"}}},
    {"FontInfoWithoutCodes", swf::tagDefineFontInfo, 6, Hex("05 00 01 41 08"), {{"ID", "5"}}},
    {"FontInfo2Codes", swf::tagDefineFontInfo2, 6, Hex("01 00 03 41 62 63 01 02 41 00 42 00"),
     {{"LanguageCode", "2"}, {"WideCodes", "true"}, {"Italic", "false"}, {"Bold", "false"}}},
    // The codes are 16-bit whatever the WideCodes bit says; the bit is kept as read.
    {"FontInfo2WideBitClear", swf::tagDefineFontInfo2, 6, Hex("01 00 00 00 01 41 00"), {{"WideCodes", "false"}}},

    // Font 5, hint 2, one record of two zone data, both masks.
    {"AlignZonesTwoZones", swf::tagDefineFontAlignZones, 8, Hex("05 00 80 02 00 00 00 3C 00 00 00 3C 03"),
     {{"ID", "5"}, {"CSMTableHint", "2"}}},
    {"AlignZonesEmptyTable", swf::tagDefineFontAlignZones, 8, Hex("01 00 40"), {{"CSMTableHint", "1"}}},
    {"AlignZonesRecordWithoutData", swf::tagDefineFontAlignZones, 8, Hex("01 00 00 00 01 01 11 22 33 44 02"), {}},
    {"AlignZonesReservedBits", swf::tagDefineFontAlignZones, 8, Hex("01 00 C5 00 FC"), {{"Reserved", "5"}}},

    // Text 7, UseFlashType 1, GridFit 2, thickness 0, sharpness 1.
    {"CSMTextSettings", swf::tagCSMTextSettings, 8, Hex("07 00 50 00 00 00 00 00 00 80 3F 00"),
     {{"ID", "7"}, {"UseFlashType", "1"}, {"GridFit", "2"}, {"Thickness", "0"}, {"Sharpness", "1"}}},
    {"CSMTextSettingsFractions", swf::tagCSMTextSettings, 8, Hex("02 00 C8 CD CC CC 3D 00 00 C8 C2 00"),
     {{"Thickness", "0.1"}, {"Sharpness", "-100"}}},
    {"CSMTextSettingsReserved", swf::tagCSMTextSettings, 8, Hex("02 00 07 00 00 00 00 00 00 00 00 FF"),
     {{"ReservedLow", "7"}, {"Reserved", "255"}}},
    // A NaN with a payload and a NaN with its sign set keep their bits through XML.
    {"CSMTextSettingsNaNBits", swf::tagCSMTextSettings, 10, Hex("01 00 00 01 00 C0 7F FF FF FF FF 00"),
     {{"Thickness", "NAN"}, {"ThicknessBits", "$7FC00001"}, {"Sharpness", "NAN"}, {"SharpnessBits", "$FFFFFFFF"}}},

    {"FontName", swf::tagDefineFontName, 9, Hex("01 00 41 72 69 61 6C 00 28 63 29 00"),
     {{"FontID", "1"}, {"Font", "Arial"}, {"Copyright", "(c)"}}},
    {"FontNameEmptyTexts", swf::tagDefineFontName, 9, Hex("02 00 00 00"), {{"Font", ""}, {"Copyright", ""}}},
};

}  // namespace

QUILLON_TAG_HARNESS(Fonts, FontRows);

namespace {

TEST(FontInfo, ReadsTheCodesItsBodyHolds) {
  // Whatever font was read before: the codes are the rest of the body.
  swf::LastFontGlyphCount = 7;
  auto narrow = swftest::ReadBody(swf::tagDefineFontInfo, Hex("01 00 00 00 41 42 43"));
  EXPECT_EQ(dynamic_cast<swf::TSWFDefineFontInfo&>(*narrow).CodeTable, (std::vector<std::uint16_t>{0x41, 0x42, 0x43}));
  swf::LastFontGlyphCount = 0;
  auto wide = swftest::ReadBody(swf::tagDefineFontInfo, Hex("01 00 00 01 41 00 42 00 43 00"));
  EXPECT_EQ(dynamic_cast<swf::TSWFDefineFontInfo&>(*wide).CodeTable, (std::vector<std::uint16_t>{0x41, 0x42, 0x43}));
  auto info2 = swftest::ReadBody(swf::tagDefineFontInfo2, Hex("01 00 00 00 00 41 00 42 00 43 00"));
  EXPECT_EQ(dynamic_cast<swf::TSWFDefineFontInfo&>(*info2).CodeTable, (std::vector<std::uint16_t>{0x41, 0x42, 0x43}));
}

TEST(FontInfo, WriterRefusesWhatItsFieldsCannotHold) {
  swf::TSWFDefineFontInfo info;
  info.FontName = std::string(255, 'n');
  EXPECT_NO_THROW(BodyBytes(info));
  info.FontName.push_back('n');
  EXPECT_THROW(BodyBytes(info), platform::ERangeError);

  info.FontName = "A";
  info.CodeTable = {0x41, 0x100};
  EXPECT_THROW(BodyBytes(info), platform::ERangeError);
  info.WideCodes = true;
  EXPECT_EQ(BodyBytes(info), Hex("00 00 01 41 01 41 00 00 01"));
}

TEST(FontInfo, XMLDefaultsAndFlagsOfBothTags) {
  auto info = TagFromXML(R"(<DefineFontInfo ID="3" Name="F" WideCodes="false"><Glyph Num="0" Code="65"/>)"
                         R"(<Glyph Num="1"/><Glyph Code="66"/></DefineFontInfo>)",
                         8);
  // ANSI defaults to true; a child without "Code" adds no code.
  EXPECT_EQ(BodyBytes(*info), Hex("03 00 01 46 08 41 42"));

  auto info2 = TagFromXML(R"(<DefineFontInfo2 ID="3" Name="F" LanguageCode="1"><Glyph Code="300"/>)"
                          R"(</DefineFontInfo2>)",
                          8);
  EXPECT_EQ(BodyBytes(*info2), Hex("03 00 01 46 09 01 2C 01"));
  EXPECT_THROW(TagFromXML(R"(<DefineFontInfo2 ID="3" Name="F" LanguageCode="1"><Glyph/></DefineFontInfo2>)", 8),
               platform::EVariantError);
  EXPECT_THROW(TagFromXML(R"(<DefineFontInfo ID="3" Name="F"/>)", 8), platform::EVariantError);
}

TEST(AlignZones, NumZoneDataIsWrittenFromTheList) {
  swf::TSWFDefineFontAlignZones zones;
  zones.FontID = 1;
  zones.CSMTableHint = 2;
  swf::TSWFZoneRecord& record = zones.ZoneTable.AddZoneRecord();
  record.NumZoneData = 5;
  record.AddZoneData() = {0x1234, 0x5678};
  record.MaskX = true;
  EXPECT_EQ(BodyBytes(zones), Hex("01 00 80 01 34 12 78 56 01"));
  EXPECT_EQ(record.NumZoneData, 1);

  record.ZoneData.resize(256);
  EXPECT_THROW(BodyBytes(zones), platform::ERangeError);
  record.ZoneData.clear();
  zones.CSMTableHint = 4;
  EXPECT_THROW(BodyBytes(zones), platform::ERangeError);
}

TEST(AlignZones, ZoneRecordsFromXML) {
  // A record without "Align1" has no zone data; "Align2" is read only after "Align1".
  auto tag = TagFromXML(R"(<DefineFontAlignZones ID="2" CSMTableHint="1"><ZoneRecord MaskX="true" MaskY="false" )"
                        R"(Align2="9" Range2="9"/><Any MaskX="0" MaskY="1" Align1="1" Range1="2" Align2="3" )"
                        R"(Range2="4"/></DefineFontAlignZones>)",
                        8);
  EXPECT_EQ(BodyBytes(*tag), Hex("02 00 40 00 01 02 01 00 02 00 03 00 04 00 02"));
  EXPECT_THROW(TagFromXML(R"(<DefineFontAlignZones ID="2" CSMTableHint="1"><Z MaskX="1" MaskY="1" Align1="1"/>)"
                          R"(</DefineFontAlignZones>)",
                          8),
               platform::EVariantError);
}

TEST(CopyOfFields, AssignCopiesEveryField) {
  swf::TSWFDefineFontAlignZones zones;
  zones.FontID = 9;
  zones.CSMTableHint = 3;
  zones.Reserved = 1;
  zones.ZoneTable.AddZoneRecord().AddZoneData() = {1, 2};
  swf::TSWFDefineFontAlignZones zonesCopy;
  zonesCopy.Assign(zones);
  EXPECT_EQ(BodyBytes(zonesCopy), BodyBytes(zones));

  swf::TSWFDefineFontName name;
  name.FontID = 4;
  name.FontName = "N";
  name.Copyright = "C";
  swf::TSWFDefineFontName nameCopy;
  nameCopy.Assign(name);
  EXPECT_EQ(BodyBytes(nameCopy), Hex("04 00 4E 00 43 00"));

  swf::TSWFCSMTextSettings settings;
  EXPECT_THROW(settings.Assign(name), platform::EConvertError);
}

TEST(CSMTextSettings, WriterRefusesValuesAboveTheirBits) {
  swf::TSWFCSMTextSettings settings;
  settings.UseFlashType = 1;
  settings.GridFit = 2;
  EXPECT_EQ(BodyBytes(settings), Hex("00 00 50 00 00 00 00 00 00 00 00 00"));
  settings.GridFit = 8;
  EXPECT_THROW(BodyBytes(settings), platform::ERangeError);
  settings.GridFit = 0;
  settings.UseFlashType = 4;
  EXPECT_THROW(BodyBytes(settings), platform::ERangeError);
  EXPECT_THROW(TagFromXML(R"(<CSMTextSettings ID="1" UseFlashType="1" GridFit="8" Thickness="0" Sharpness="0"/>)", 8),
               platform::EConvertError);
  EXPECT_THROW(TagFromXML(R"(<CSMTextSettings ID="1" UseFlashType="1" GridFit="1" Thickness="0"/>)", 8),
               platform::EVariantError);
}

// ---- DefineFont 1 to 3 -------------------------------------------------------------------------

// A glyph: a move to (x, y) with fill style 1, then `edges` general lines of (dx, dy).
swf::TSWFShapeRecordList MakeGlyph(int edges, std::int32_t dx = 20, std::int32_t dy = 0) {
  swf::TSWFShapeRecordList glyph;
  auto move = std::make_unique<swf::TSWFStyleChangeRecord>();
  move->StateMoveTo = true;
  move->SetFill1(1);
  glyph.push_back(std::move(move));
  for (int i = 0; i < edges; ++i) {
    auto edge = std::make_unique<swf::TSWFStraightEdgeRecord>();
    edge->X = dx;
    edge->Y = dy;
    glyph.push_back(std::move(edge));
  }
  glyph.push_back(std::make_unique<swf::TSWFEndShapeRecord>());
  return glyph;
}

// A DefineFont2 of `count` glyphs of `edges` edges each, codes 0, 1, 2, ...
std::unique_ptr<swf::TSWFDefineFont2> MakeFont2(std::size_t count, int edges = 0, std::int32_t delta = 20) {
  auto font = std::make_unique<swf::TSWFDefineFont2>();
  font->FontID = 1;
  for (std::size_t i = 0; i < count; ++i) {
    font->Glyphs.push_back(MakeGlyph(edges, delta, delta));
    font->CodeTable.push_back(static_cast<std::uint16_t>(i));
  }
  return font;
}

TEST(Font2, OffsetWidthByCodeCountAndGlyphData) {
  // 128 codes keep 16-bit offsets, 129 take 32-bit ones.
  for (const std::size_t count : {std::size_t{128}, std::size_t{129}}) {
    auto font = MakeFont2(count);
    const Bytes body = BodyBytes(*font);
    EXPECT_EQ((body[2] & 0x08) != 0, count > 128) << count << " codes";
    EXPECT_EQ(font->WideOffsets, count > 128);
    auto back = swftest::ReadBody(swf::tagDefineFont2, body);
    EXPECT_EQ(BodyBytes(*back), body);
  }
  // 128 glyphs of more than 64 KB: 32-bit offsets, and every glyph comes back whole.
  auto big = MakeFont2(128, 120, 60000);
  const Bytes body = BodyBytes(*big);
  EXPECT_GT(body.size(), 65536u);
  EXPECT_TRUE(big->WideOffsets);
  auto back = swftest::ReadBody(swf::tagDefineFont2, body);
  const auto& read = dynamic_cast<const swf::TSWFDefineFont2&>(*back);
  ASSERT_EQ(read.Glyphs.size(), 128u);
  EXPECT_EQ(read.Glyphs[127].size(), 122u);
  EXPECT_EQ(BodyBytes(*back), body);

  // A font read with 16-bit offsets keeps them for more than 128 codes while they fit.
  auto narrow = MakeFont2(130);
  narrow->KeepOffsetWidth = true;
  const Bytes narrowBody = BodyBytes(*narrow);
  EXPECT_EQ(narrowBody[2] & 0x08, 0);
  auto narrowBack = swftest::ReadBody(swf::tagDefineFont2, narrowBody);
  swf::TXMLReadWriteSettings settings;
  EXPECT_EQ(BodyBytes(*TagThroughXML(*narrowBack, settings, 8)), narrowBody);
}

TEST(Font, DefineFontRefusesGlyphDataBeyondSixteenBitOffsets) {
  swf::TSWFDefineFont font;
  for (int i = 0; i < 128; ++i) font.Glyphs.push_back(MakeGlyph(120, 60000, 60000));
  EXPECT_THROW(BodyBytes(font), platform::ERangeError);
  font.Glyphs.resize(2);
  EXPECT_NO_THROW(BodyBytes(font));
}

TEST(Font, GlyphCountLeftForTheFontInformation) {
  // A DefineFont of 3 glyphs, then its DefineFontInfo with 3 codes.
  const Bytes tags = Concat({swftest::Tag(swf::tagDefineFont, Hex("01 00 06 00 08 00 0A 00 10 00 10 00 10 00")),
                             swftest::Tag(swf::tagDefineFontInfo, Hex("01 00 01 41 08 61 62 63"))});
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(tags, 6));
  ASSERT_EQ(reader->TagList.size(), 3u);
  EXPECT_EQ(swf::LastFontGlyphCount, 3);
  const auto* info = dynamic_cast<const swf::TSWFDefineFontInfo*>(reader->TagList[1]->TagObject());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->CodeTable.size(), 3u);

  // A font without glyphs is its ID and one 0 entry, and leaves a count of 0.
  swf::TSWFDefineFont empty;
  empty.FontID = 7;
  EXPECT_EQ(BodyBytes(empty), Hex("07 00 00 00"));
  swftest::ReadBody(swf::tagDefineFont, BodyBytes(empty));
  EXPECT_EQ(swf::LastFontGlyphCount, 0);
}

TEST(Font2, FirstRecordOfAGlyphGetsFillStyleOne) {
  // A first move without a fill style: DefineFont2 writes it with fill style 1 and the line-style
  // flag, DefineFont as it is.
  auto glyph = [] {
    swf::TSWFShapeRecordList records;
    auto move = std::make_unique<swf::TSWFStyleChangeRecord>();
    move->StateMoveTo = true;
    records.push_back(std::move(move));
    records.push_back(std::make_unique<swf::TSWFEndShapeRecord>());
    return records;
  };
  swf::TSWFDefineFont font;
  font.Glyphs.push_back(glyph());
  EXPECT_EQ(BodyBytes(font), Hex("00 00 02 00 10 04 00 00"));
  swf::TSWFDefineFont2 font2;
  font2.Glyphs.push_back(glyph());
  font2.CodeTable.push_back(0x41);
  EXPECT_EQ(BodyBytes(font2), Hex("00 00 00 00 00 01 00 04 00 08 00 10 34 10 00 41"));
  const auto& first = static_cast<const swf::TSWFStyleChangeRecord&>(*font2.Glyphs[0][0]);
  EXPECT_TRUE(first.StateFillStyle1 && first.StateLineStyle);
  EXPECT_EQ(first.Fill1, 1);
}

TEST(Font2, WriterRefusesListsOfDifferentLengths) {
  auto font = MakeFont2(2);
  font->CodeTable.pop_back();
  EXPECT_THROW(BodyBytes(*font), platform::ERangeError);
  font = MakeFont2(2);
  font->HasLayout = true;
  font->Advances = {10, 20};
  font->Bounds.resize(1);
  EXPECT_THROW(BodyBytes(*font), platform::ERangeError);
  font->Bounds.resize(2);
  EXPECT_NO_THROW(BodyBytes(*font));
  font->Advances[0] = 70000;
  EXPECT_THROW(BodyBytes(*font), platform::ERangeError);
  font->Advances[0] = -1;
  font->FontName = std::string(256, 'n');
  EXPECT_THROW(BodyBytes(*font), platform::ERangeError);
  font->FontName.clear();
  font->CodeTable[1] = 300;
  EXPECT_THROW(BodyBytes(*font), platform::ERangeError);
  font->WideCodes = true;
  EXPECT_NO_THROW(BodyBytes(*font));
}

TEST(Font2, AdvancesAndKerningThroughXML) {
  auto font = MakeFont2(2);
  font->HasLayout = true;
  font->Ascent = 900;
  font->Advances = {-1, 300};
  font->Bounds.resize(2);
  font->Bounds[1].SetRect({-10, -20, 30, 40});
  font->Kerning.push_back({-5, 0, 1});
  font->Kerning.push_back({300, 1, 0});
  const Bytes body = BodyBytes(*font);
  // The advance of -1 as FF FF, right after the three metrics.
  const Bytes metricsAndAdvances = Hex("84 03 00 00 00 00 FF FF 2C 01");
  EXPECT_NE(std::search(body.begin(), body.end(), metricsAndAdvances.begin(), metricsAndAdvances.end()), body.end());
  swf::TXMLReadWriteSettings settings;
  std::string xml;
  auto back = TagThroughXML(*font, settings, 8, &xml);
  EXPECT_NE(xml.find(R"(Advance="65535")"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(KerningAdjustment="-5")"), std::string::npos) << xml;
  const auto& read = dynamic_cast<const swf::TSWFDefineFont2&>(*back);
  EXPECT_EQ(read.Advances, (std::vector<std::int32_t>{-1, 300}));
  ASSERT_EQ(read.Kerning.size(), 2u);
  EXPECT_EQ(read.Kerning[0].KerningAdjustment, -5);
  EXPECT_EQ(read.Kerning[1].KerningAdjustment, 300);
  EXPECT_EQ(BodyBytes(*back), body);
}

TEST(Font2, XMLReaderInfersCodeWidthAndLayout) {
  // A code above 255 makes the codes 16-bit.
  auto wide = TagFromXML(R"(<DefineFont2 ID="1" Name="F" LanguageCode="0"><Glyph Code="300"><End/></Glyph>)"
                         R"(</DefineFont2>)",
                         8);
  EXPECT_TRUE(dynamic_cast<const swf::TSWFDefineFont2&>(*wide).WideCodes);
  auto font3 = TagFromXML(R"(<DefineFont3 ID="1" Name="F" LanguageCode="0"><Glyph Code="65"/></DefineFont3>)", 8);
  EXPECT_TRUE(dynamic_cast<const swf::TSWFDefineFont2&>(*font3).WideCodes);
  // Without "Ascent", a glyph with "Advance" gives the layout; from then on every glyph needs one.
  auto layout = TagFromXML(R"(<DefineFont2 ID="1" Name="F" LanguageCode="0"><Glyph Code="65" Advance="5" )"
                           R"(XMax="10" YMax="10"/><Kerning KerningCode1="65" KerningCode2="65" )"
                           R"(KerningAdjustment="-2"/></DefineFont2>)",
                           8);
  const auto& read = dynamic_cast<const swf::TSWFDefineFont2&>(*layout);
  EXPECT_TRUE(read.HasLayout);
  EXPECT_EQ(read.Advances, std::vector<std::int32_t>{5});
  EXPECT_EQ(read.Kerning.size(), 1u);
  EXPECT_THROW(TagFromXML(R"(<DefineFont2 ID="1" Name="F" LanguageCode="0"><Glyph Code="65" Advance="5" )"
                          R"(XMax="1" YMax="1"/><Glyph Code="66"/></DefineFont2>)",
                          8),
               platform::EVariantError);
  EXPECT_THROW(TagFromXML(R"(<DefineFont2 ID="1" Name="F"/>)", 8), platform::EVariantError);
}

TEST(FontsXML, KerningPairsInAnyOrderTheFirstOfANameAndTheirErrors) {
  struct Case {
    const char* pair;
    // Code 1, code 2 and the adjustment, or the error.
    std::vector<std::int32_t> values;
    const char* error;
  };
  const Case cases[] = {
      {R"(KerningAdjustment="-2" KerningCode2="66" KerningCode1="65")", {65, 66, -2}, nullptr},
      {R"(KerningCode1="65" KerningCode1="70" KerningCode2="66" KerningAdjustment="65535")", {65, 66, -1}, nullptr},
      {R"(KerningCode1="65" KerningAdjustment="3")", {},
       "Element \"Kerning\", attribute \"KerningCode2\": the attribute is missing"},
      {R"(KerningCode1="65536" KerningCode2="1" KerningAdjustment="3")", {},
       "Element \"Kerning\", attribute \"KerningCode1\": '65536' is out of the integer range"},
      {R"(KerningCode1="1" KerningCode2="1" KerningAdjustment="-32769")", {},
       "\"KerningAdjustment\" -32769 is outside -32768..65535"},
  };
  for (const Case& c : cases) {
    const std::string xml = std::string(R"(<DefineFont2 ID="1" Name="F" LanguageCode="0"><Kerning )") + c.pair +
                            "/></DefineFont2>";
    if (c.error != nullptr) {
      EXPECT_EQ(testsupport::RaisedMessage([&] { TagFromXML(xml, 8); }), c.error) << xml;
      continue;
    }
    const auto tag = TagFromXML(xml, 8);
    const auto& font = dynamic_cast<const swf::TSWFDefineFont2&>(*tag);
    ASSERT_EQ(font.Kerning.size(), 1u) << xml;
    const swf::TSWFKerningRecord& pair = font.Kerning[0];
    EXPECT_EQ((std::vector<std::int32_t>{pair.KerningCode1, pair.KerningCode2, pair.KerningAdjustment}), c.values)
        << xml;
  }
}

TEST(FontFiles, GlyphsInExternalACAndBytecodeFiles) {
  struct Case {
    const char* name;
    std::uint8_t fileType;
    const char* word;
  };
  const Case cases[] = {{"AC", swf::CodeFileTypeXML, "AC"}, {"bytecode", swf::CodeFileTypeByteCode, "bytecode"}};
  for (const Case& c : cases) {
    testsupport::TempDir folder;
    swf::TXMLReadWriteSettings settings;
    settings.SetXMLFileName(folder.File("movie.xml"));
    settings.ExternalKinds.Include(swf::dkFont);
    settings.FontFileType = c.fileType;
    settings.StartWrite();

    auto font2 = MakeFont2(2, 1);
    font2->HasLayout = true;
    font2->Advances = {1, 2};
    font2->Bounds.resize(2);
    font2->Kerning.push_back({7, 0, 1});
    swf::TSWFDefineFont font;
    font.FontID = 3;
    font.Glyphs.push_back(MakeGlyph(2));
    for (swf::TSWFObject* tag : std::initializer_list<swf::TSWFObject*>{font2.get(), &font}) {
      std::string xml;
      auto back = TagThroughXML(*tag, settings, 8, &xml);
      EXPECT_EQ(BodyBytes(*back), BodyBytes(*tag)) << c.name << ": " << xml;
      EXPECT_EQ(xml.find("<Glyph"), std::string::npos) << c.name << ": " << xml;
      EXPECT_NE(xml.find(std::string(R"(FileType=")") + c.word + "\""), std::string::npos) << xml;
    }
    // The files: "font0.dat" and "font1.dat" beside the XML, in the form asked for.
    const Bytes first = testsupport::ReadFileBytes(folder.File("font0.dat"));
    if (c.fileType == swf::CodeFileTypeByteCode) {
      EXPECT_EQ(first, BodyBytes(*font2)) << c.name;
    } else {
      const std::string text(first.begin(), first.end());
      EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u) << text;
      EXPECT_NE(text.find("<Kerning"), std::string::npos) << text;
    }
    EXPECT_FALSE(testsupport::ReadFileBytes(folder.File("font1.dat")).empty());

    // A "File" that does not exist is an error naming it.
    EXPECT_THROW(
        TagFromXML(std::string(R"(<DefineFont ID="1" File="gone.dat" FileType=")") + c.word + R"("/>)", settings, 8),
        platform::EFOpenError);
  }
}

TEST(FontFiles, BytecodeFileWithBytesAfterTheFontIsRefused) {
  // A DefineFont2 without glyphs or layout, and a byte after its code table.
  testsupport::TempDir folder;
  testsupport::WriteFileBytes(folder.File("f.dat"), Hex("05 00 10 00 00 00 00 02 00 FF"));
  swf::TXMLReadWriteSettings settings;
  settings.SetXMLFileName(folder.File("movie.xml"));
  EXPECT_THROW(
      TagFromXML(R"(<DefineFont2 ID="1" Name="" LanguageCode="0" File="f.dat" FileType="bytecode"/>)", settings, 8),
      platform::EConvertError);
}

TEST(FontKeptForms, ChangedGlyphsAndNamesAreWrittenInTheWritersForm) {
  struct Case {
    const char* name;
    std::uint16_t code;
    const char* body;
    std::function<void(swf::TSWFObject&)> change;
    const char* written;
    const char* goneFromXML;
  };
  const auto font2 = [](swf::TSWFObject& tag) -> swf::TSWFDefineFont2& {
    return dynamic_cast<swf::TSWFDefineFont2&>(tag);
  };
  const Case cases[] = {
      // The glyphs trade places: the kept positions no longer fit them, so they go in order.
      {"glyphs swapped", swf::tagDefineFont2, "01 00 00 00 01 41 02 00 08 00 06 00 0D 00 10 00 10 14 1D 05 00 41 42",
       [&](swf::TSWFObject& tag) { std::swap(font2(tag).Glyphs[0], font2(tag).Glyphs[1]); },
       "01 00 00 00 01 41 02 00 06 00 08 00 0D 00 10 00 10 14 1D 05 00 41 42", "GlyphPositions"},
      // A glyph grows over the gap: the gap's byte goes after the last glyph.
      {"glyph grows", swf::tagDefineFont2, "01 00 00 00 00 02 00 06 00 09 00 0B 00 10 00 77 10 00 41 42",
       [&](swf::TSWFObject& tag) { font2(tag).Glyphs[0] = MakeGlyph(1); },
       "01 00 00 00 00 02 00 06 00 0B 00 0E 00 10 14 1D 05 00 10 00 77 41 42", "GlyphPositions"},
      // A glyph of the same size where it was: the layout still fits.
      {"glyph of the same size", swf::tagDefineFont, "03 00 06 00 0A 00 08 00 10 00 10 00 10 14 1D 05 00",
       [](swf::TSWFObject& tag) { dynamic_cast<swf::TSWFDefineFont&>(tag).Glyphs[1] = MakeGlyph(1, 30, 0); },
       "03 00 06 00 0A 00 08 00 10 00 10 00 10 14 1D 07 80", nullptr},
      // Another name is written without the bytes the old one had after it.
      {"name changed", swf::tagDefineFont2, "0A 00 10 00 03 41 62 00 00 00 02 00",
       [&](swf::TSWFObject& tag) { font2(tag).FontName = "Xy"; }, "0A 00 10 00 02 58 79 00 00 02 00", "NameTail"},
      {"info name changed", swf::tagDefineFontInfo, "02 00 04 41 62 63 00 08 41",
       [](swf::TSWFObject& tag) { dynamic_cast<swf::TSWFDefineFontInfo&>(tag).FontName = "Abcd"; },
       "02 00 04 41 62 63 64 08 41", "NameTail"},
  };
  for (const Case& c : cases) {
    auto tag = swftest::ReadBody(c.code, Hex(c.body));
    c.change(*tag);
    EXPECT_EQ(BodyBytes(*tag), Hex(c.written)) << c.name;
    swf::TXMLReadWriteSettings settings;
    std::string xml;
    auto back = TagThroughXML(*tag, settings, 8, &xml);
    EXPECT_EQ(BodyBytes(*back), Hex(c.written)) << c.name;
    if (c.goneFromXML != nullptr) {
      EXPECT_EQ(xml.find(c.goneFromXML), std::string::npos) << c.name << ": " << xml;
    }
  }

  // A font made new keeps nothing: its glyphs one after the other.
  auto made = MakeFont2(2, 1);
  made->FontName = "Ab";
  EXPECT_EQ(BodyBytes(*made),
            Hex("01 00 00 00 02 41 62 02 00 06 00 0C 00 12 00 10 14 1D 2A 28 00 10 14 1D 2A 28 00 00 01"));
}

TEST(FontKeptForms, NamesOfOlderDocumentsKeepTheirZeroByte) {
  // A document written while names held their 0 byte: the name is the text before it.
  auto font = TagFromXML(
      std::string("<DefineFont2 ID=\"10\" Name=\"Ab") + "\xEF\x9C\x80" + "\" ANSI=\"true\" LanguageCode=\"0\"/>", 8);
  const auto& read = dynamic_cast<const swf::TSWFDefineFont2&>(*font);
  EXPECT_EQ(read.FontName, "Ab");
  EXPECT_EQ(BodyBytes(*font), Hex("0A 00 10 00 03 41 62 00 00 00 02 00"));
  // A tail that does not start with the 0 byte would make another name.
  EXPECT_THROW(TagFromXML(R"(<DefineFont2 ID="1" Name="A" NameTail="41" LanguageCode="0"/>)", 8),
               platform::EConvertError);
  EXPECT_THROW(TagFromXML(R"(<DefineFont ID="1" BytesAfterGlyphs="ABC"/>)", 8), platform::EConvertError);
}

// ---- Sample fonts laid out by hand ---------------------------------------------------------------

// The body of the first tag of the code in a sample movie, as its class writes it (the samples
// come back identical); empty when there is no such movie or tag.
Bytes SampleBody(const std::string& movie, std::uint16_t code) {
  const std::string dir = testsupport::CorpusDir();
  if (dir.empty()) return {};
  auto stream = swftest::StreamOf(testsupport::ReadFileBytes(dir + "/swf-format-tests/" + movie));
  swf::TSWFStreamReader reader(*stream);
  reader.ReadTags(true, true);
  for (const auto& entry : reader.TagList)
    if (entry->TagCode == code) return BodyBytes(*entry->TagObject());
  return {};
}

std::uint32_t ValueAt(const Bytes& bytes, std::size_t at, unsigned width) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < width; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
  return value;
}

void PutValue(Bytes& bytes, std::uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A font body laid out as other tools do: the glyphs of the canonical body `body` (whose offset
// table of `entries` entries of `width` bytes starts at `table`) stored in the order `order`, each
// followed by `gap` bytes 0x5A, then `after` and the rest of the body; the 16-bit glyph offsets
// of a DefineFont keep glyph 0 first.
Bytes Relaid(const Bytes& body, std::size_t table, std::size_t entries, unsigned width, std::size_t glyphCount,
             const std::vector<std::size_t>& order, std::size_t gap, const Bytes& after) {
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < entries; ++i) offsets.push_back(ValueAt(body, table + i * width, width));
  const std::uint32_t end =
      entries > glyphCount ? offsets[glyphCount] : static_cast<std::uint32_t>(body.size() - table);
  Bytes part;
  std::vector<std::uint64_t> placed(glyphCount);
  for (const std::size_t i : order) {
    placed[i] = entries * width + part.size();
    const std::uint32_t stop = i + 1 < glyphCount ? offsets[i + 1] : end;
    part.insert(part.end(), body.begin() + static_cast<std::ptrdiff_t>(table + offsets[i]),
                body.begin() + static_cast<std::ptrdiff_t>(table + stop));
    part.insert(part.end(), gap, 0x5A);
  }
  part.insert(part.end(), after.begin(), after.end());
  Bytes out(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(table));
  for (const std::uint64_t offset : placed) PutValue(out, offset, width);
  if (entries > glyphCount) PutValue(out, entries * width + part.size(), width);
  out.insert(out.end(), part.begin(), part.end());
  out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(table + end), body.end());
  return out;
}

TEST(FontKeptForms, SampleFontsLaidOutByOtherToolsComeBackIdentical) {
  struct Case {
    const char* movie;
    std::uint16_t code;
  };
  const Case cases[] = {{"DefineFont-MX.swf", swf::tagDefineFont},
                        {"DefineFont2-CS6.swf", swf::tagDefineFont2},
                        {"DefineFont3-CS6.swf", swf::tagDefineFont3}};
  int fonts = 0;
  for (const Case& c : cases) {
    const Bytes body = SampleBody(c.movie, c.code);
    if (body.empty()) continue;
    SCOPED_TRACE(c.movie);
    std::size_t table = 2;
    std::size_t count = ValueAt(body, 2, 2) / 2;
    std::size_t entries = count;
    unsigned width = 2;
    Bytes relaid;
    std::vector<std::pair<std::string, std::string>> attributes;
    if (c.code == swf::tagDefineFont) {
      // Glyph 0 first (its offset gives the count), the others in reverse, two bytes after each.
      std::vector<std::size_t> order{0};
      for (std::size_t i = count; i-- > 1;) order.push_back(i);
      relaid = Relaid(body, table, entries, width, count, order, 2, Hex("A1 A2"));
      std::string unused;
      for (std::size_t i = 0; i < count; ++i) unused += "5A5A";
      attributes = {{"BytesAfterGlyphs", unused + "A1A2"}};
    } else {
      // The name counts one byte more after its 0, the glyphs go in reverse, a byte after each and
      // three more after the last.
      const std::size_t nameLength = body[4];
      ASSERT_EQ(body[4 + nameLength], 0) << "the sample's name holds its 0 byte";
      Bytes named(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(5 + nameLength));
      named[4] = static_cast<std::uint8_t>(nameLength + 1);
      named.push_back(0x07);
      named.insert(named.end(), body.begin() + static_cast<std::ptrdiff_t>(5 + nameLength), body.end());
      table = 7 + nameLength + 1;
      count = ValueAt(named, table - 2, 2);
      entries = count + 1;
      width = (named[2] & 0x08) != 0 ? 4 : 2;
      std::vector<std::size_t> order;
      for (std::size_t i = count; i-- > 0;) order.push_back(i);
      relaid = Relaid(named, table, entries, width, count, order, 1, Hex("A1 A2 A3"));
      std::string unused;
      for (std::size_t i = 0; i < count; ++i) unused += "5A";
      attributes = {{"NameTail", "0007"}, {"BytesAfterGlyphs", unused + "A1A2A3"}};
    }
    ASSERT_GT(count, 0u);
    ASSERT_NE(relaid, body);
    swftest::CheckTagCase({"relaid", c.code, 8, relaid, attributes});
    auto tag = swftest::ReadBody(c.code, relaid);
    // One glyph lies as the writer puts it, whatever comes after it.
    EXPECT_EQ(dynamic_cast<const swf::TSWFDefineFont&>(*tag).GlyphLayout.Positions.size(), count > 1 ? count : 0);
    ++fonts;
  }
  if (fonts == 0) GTEST_SKIP() << "no sample movies";
}

TEST(FontTags, MinVersions) {
  const std::pair<std::uint16_t, int> cases[] = {
      {swf::tagDefineFont, 1},      {swf::tagDefineFontInfo, 1},      {swf::tagDefineFont2, 3},
      {swf::tagDefineFontInfo2, 6}, {swf::tagDefineFont3, 8},         {swf::tagDefineFontAlignZones, 8},
      {swf::tagCSMTextSettings, 8}, {swf::tagDefineFontName, 9},
  };
  for (const auto& [code, version] : cases) EXPECT_EQ(swf::CreateTagObject(code)->MinVersion(), version) << code;
}

TEST(Font2, GlyphWidthsAsRead) {
  const Bytes body = Hex("01 00 00 00 01 41 01 00 04 00 0A 00 20 14 0E 82 80 00 41");
  auto font = swftest::ReadBody(swf::tagDefineFont2, body);
  platform::TXMLDocument doc;
  swf::TXMLReadWriteSettings settings;
  const platform::IXMLNode element = doc.CreateDocumentElement("DefineFont2");
  font->WriteToXML(element, settings);
  EXPECT_NE(element.XML().find(R"(<Glyph Num="0" Code="65" FillBits="2">)"), std::string::npos) << element.XML();
  // Without the kept widths the glyph takes 1 fill bit and no line bits.
  auto& typed = dynamic_cast<swf::TSWFDefineFont2&>(*font);
  typed.Glyphs.at(0).Form = {};
  EXPECT_EQ(swftest::BodyBytes(*font), Hex("01 00 00 00 01 41 01 00 04 00 09 00 10 14 1D 05 00 41"));
}

TEST(Font, GlyphPaddingAsRead) {
  auto font = swftest::ReadBody(swf::tagDefineFont, Hex("01 6E 02 00 00 51 00 00 51 01"));
  const std::string xml = swftest::TagXML(*font);
  EXPECT_NE(xml.find(R"(<MoveTo Fill1="0" FillBits="5" LineBits="1" Padding="1">)"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<End Padding="1"/>)"), std::string::npos) << xml;
}

TEST(FontHostile, MalformedBodiesStayRawWithTheirBytes) {
  swftest::ExpectHostileBodiesStayRaw(
      {
          {"font first offset odd without glyphs", swf::tagDefineFont, Hex("01 00 01 00 10 00"),
           "a first offset of 1 gives no glyph"},
          {"font glyph offset inside the table", swf::tagDefineFont, Hex("01 00 04 00 02 00 10 00"),
           "glyph 1 offset 2 lies inside the offset table of 4 bytes"},
          {"font offset table past the body", swf::tagDefineFont, Hex("01 00 FE FF 04 00"),
           "DefineFont 1 glyph offsets: 32766 of at least 2 bytes each cannot stand in the 2 bytes left"},
          {"font glyph offset lies", swf::tagDefineFont, Hex("01 00 04 00 07 00 10 00 10 00"),
           "1 bytes wanted at position 12, 0 left"},
          {"font glyph records past the body", swf::tagDefineFont, Hex("01 00 02 00 10 3F"),
           "1 bytes wanted at position 8, 0 left"},
          {"font2 glyph offset lies", swf::tagDefineFont2, Hex("01 00 00 00 00 01 00 04 00 07 00 10 00 41"),
           "DefineFont2 1 codes: 1 of at least 1 byte each cannot stand in the 0 bytes left"},
          {"font2 code table offset lies", swf::tagDefineFont2, Hex("01 00 00 00 00 01 00 04 00 09 00 10 00 41"),
           "DefineFont2 1 glyph bytes: 5 of at least 1 byte each cannot stand in the 3 bytes left"},
          {"font2 offset beyond the body", swf::tagDefineFont2,
           Hex("01 00 08 00 00 01 00 FF FF 00 00 0A 00 00 00 10 00 41"),
           "glyph 0 offset 65535 lies past the glyph data"},
          {"font2 glyph count past the body", swf::tagDefineFont2, Hex("01 00 00 00 00 FF FF 04 00"),
           "DefineFont2 1 glyph offsets: 65536 of at least 2 bytes each cannot stand in the 2 bytes left"},
          {"font2 empty table offset lies", swf::tagDefineFont2, Hex("01 00 00 00 00 00 00 04 00"),
           "code table offset 4, but it lies at 2"},
          {"font2 code table offset inside the table", swf::tagDefineFont2,
           Hex("01 00 00 00 00 01 00 04 00 02 00 10 00 41"),
           "code table offset 2 lies inside the offset table of 4 bytes"},
          {"font2 glyph runs into the code table", swf::tagDefineFont2,
           Hex("01 00 00 00 00 01 00 04 00 05 00 10 00 41"), "1 bytes wanted at position 14, 0 left"},
          {"font2 glyph offset inside the table", swf::tagDefineFont2, Hex("01 00 00 00 00 01 00 02 00 06 00 10 00 41"),
           "glyph 0 offset 2 lies inside the offset table of 4 bytes"},
          {"font2 kerning count past the body", swf::tagDefineFont2,
           Hex("01 00 80 00 00 01 00 04 00 06 00 10 00 41 00 00 00 00 00 00 00 00 00 FF FF 41 41 00 00"),
           "DefineFont2 1 kerning pairs: 65535 of at least 4 bytes each cannot stand in the 4 bytes left"},
          {"font2 advances past the body", swf::tagDefineFont2,
           Hex("01 00 80 00 00 01 00 04 00 06 00 10 00 41 00 00 00"), "2 bytes wanted at position 18, 1 left"},
          {"font3 codes past the body", swf::tagDefineFont3, Hex("01 00 04 00 00 01 00 04 00 06 00 10 00 41"),
           "DefineFont2 1 codes: 1 of at least 2 bytes each cannot stand in the 1 bytes left"},
          {"info name past the body", swf::tagDefineFontInfo, Hex("01 00 09 41 42"),
           "9 bytes wanted at position 5, 2 left"},
          {"zone count past the body", swf::tagDefineFontAlignZones, Hex("01 00 00 02 00 00 00 3C 03"),
           "2 bytes wanted at position 10, 1 left"},
          {"zone record without its mask", swf::tagDefineFontAlignZones, Hex("01 00 00 00"),
           "1 bytes wanted at position 6, 0 left"},
          {"font name without its end", swf::tagDefineFontName, Hex("01 00 41 00 42"),
           "string at position 6 has no terminating 0 byte"},
      },
      {.Version = 8});
}

}  // namespace

// ---- The corpus ------------------------------------------------------------------------------

namespace {

TEST(FontsAndTexts, CorpusMoviesReadEveryFontAndTextAndComeBackIdentical) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(dir);
  // The codes of the font and text families.
  const std::uint16_t codes[] = {10, 11, 13, 33, 37, 48, 62, 73, 74, 75, 88};
  int tags = 0;
  testsupport::ForEachMovieIn(dir + "/swf-format-tests", true, [&](swf::TSWFStreamReader& reader) {
    bool found = false;
    for (const auto& entry : reader.TagList) {
      if (std::find(std::begin(codes), std::end(codes), entry->TagCode) == std::end(codes)) continue;
      swf::TSWFObject* tag = entry->TagObject();
      ASSERT_NE(tag, nullptr);
      ASSERT_EQ(dynamic_cast<const swf::TSWFByteCodeTag*>(tag), nullptr) << "code " << entry->TagCode << " kept raw";
      swf::TXMLReadWriteSettings settings;
      EXPECT_EQ(BodyBytes(*TagThroughXML(*tag, settings, 8)), BodyBytes(*tag))
          << "code " << entry->TagCode << " through XML";
      found = true;
      ++tags;
    }
    if (!found) return;
    EXPECT_TRUE(testsupport::RebuildsTheSameBody(reader));
  });
  EXPECT_GT(tags, 0);
}

}  // namespace

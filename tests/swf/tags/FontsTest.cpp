// The font tags: DefineFontInfo 1 and 2, DefineFontAlignZones, CSMTextSettings and
// DefineFontName. The harness rows cover each branch of the layouts; the focused tests show the
// code count of a font information tag, the limits of the writers, the XML forms read from
// hand-written elements, and bodies that must stay raw.
#include "TagHarness.h"

#include "MovieFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/tags/Fonts.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <string>

using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

const TTagCase FontRows[] = {
    // Font 1, name "Abc", ANSI, three 8-bit codes.
    {"FontInfoNarrowCodes", swf::tagDefineFontInfo, 6, Hex("01 00 03 41 62 63 08 41 42 43"),
     {{"ID", "1"}, {"Name", "Abc"}, {"ANSI", "true"}, {"WideCodes", "false"}}},
    {"FontInfoWideCodes", swf::tagDefineFontInfo, 6, Hex("01 00 01 41 09 41 00 2C 01"), {{"WideCodes", "true"}}},
    // A counted name that holds its terminating 0 byte keeps it.
    {"FontInfoNameWithItsZero", swf::tagDefineFontInfo, 5, Hex("02 00 04 41 62 63 00 08 41"), {{"ID", "2"}}},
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
     {{"FlagsReserved", "7"}, {"Reserved", "255"}}},

    {"FontName", swf::tagDefineFontName, 9, Hex("01 00 41 72 69 61 6C 00 28 63 29 00"),
     {{"FontID", "1"}, {"Font", "Arial"}, {"Copyright", "(c)"}}},
    {"FontNameEmptyTexts", swf::tagDefineFontName, 9, Hex("02 00 00 00"), {{"Font", ""}, {"Copyright", ""}}},
};

Bytes Written(swf::TSWFObject& tag) {
  swf::TBitsEngine out;
  tag.WriteData(out);
  return out.TakeBytes();
}

std::unique_ptr<swf::TSWFObject> FromXMLText(const std::string& text) {
  platform::TXMLDocument doc;
  doc.LoadFromXML(text);
  swf::TXMLReadWriteSettings settings;
  return swf::ReadTagElement(doc.DocumentElement(), settings, 8, swf::TTagScope::Movie);
}

// The tags of a movie of the version made of the tags given, read with ParseActions on.
std::unique_ptr<swf::TSWFStreamReader> ReadMovie(const Bytes& tags, std::uint8_t version,
                                                 std::unique_ptr<platform::TMemoryStream>& stream) {
  stream = swftest::StreamOf(swftest::Movie(Concat({tags, swftest::Tag(swf::tagEnd)}), version));
  auto reader = std::make_unique<swf::TSWFStreamReader>(*stream);
  reader->ReadTags(true, true);
  return reader;
}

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
  EXPECT_NO_THROW(Written(info));
  info.FontName.push_back('n');
  EXPECT_THROW(Written(info), platform::ERangeError);

  info.FontName = "A";
  info.CodeTable = {0x41, 0x100};
  EXPECT_THROW(Written(info), platform::ERangeError);
  info.WideCodes = true;
  EXPECT_EQ(Written(info), Hex("00 00 01 41 01 41 00 00 01"));
}

TEST(FontInfo, XMLDefaultsAndFlagsOfBothTags) {
  auto info = FromXMLText(R"(<DefineFontInfo ID="3" Name="F" WideCodes="false"><Glyph Num="0" Code="65"/>)"
                          R"(<Glyph Num="1"/><Glyph Code="66"/></DefineFontInfo>)");
  // ANSI defaults to true; a child without "Code" adds no code.
  EXPECT_EQ(Written(*info), Hex("03 00 01 46 08 41 42"));

  auto info2 = FromXMLText(R"(<DefineFontInfo2 ID="3" Name="F" LanguageCode="1"><Glyph Code="300"/>)"
                           R"(</DefineFontInfo2>)");
  EXPECT_EQ(Written(*info2), Hex("03 00 01 46 09 01 2C 01"));
  EXPECT_THROW(FromXMLText(R"(<DefineFontInfo2 ID="3" Name="F" LanguageCode="1"><Glyph/></DefineFontInfo2>)"),
               platform::EVariantError);
  EXPECT_THROW(FromXMLText(R"(<DefineFontInfo ID="3" Name="F"/>)"), platform::EVariantError);
}

TEST(AlignZones, NumZoneDataIsWrittenFromTheList) {
  swf::TSWFDefineFontAlignZones zones;
  zones.FontID = 1;
  zones.CSMTableHint = 2;
  swf::TSWFZoneRecord& record = zones.ZoneTable.AddZoneRecord();
  record.NumZoneData = 5;
  record.AddZoneData() = {0x1234, 0x5678};
  record.MaskX = true;
  EXPECT_EQ(Written(zones), Hex("01 00 80 01 34 12 78 56 01"));
  EXPECT_EQ(record.NumZoneData, 1);

  record.ZoneData.resize(256);
  EXPECT_THROW(Written(zones), platform::ERangeError);
  record.ZoneData.clear();
  zones.CSMTableHint = 4;
  EXPECT_THROW(Written(zones), platform::ERangeError);
}

TEST(AlignZones, ZoneRecordsFromXML) {
  // A record without "Align1" has no zone data; "Align2" is read only after "Align1".
  auto tag = FromXMLText(R"(<DefineFontAlignZones ID="2" CSMTableHint="1"><ZoneRecord MaskX="true" MaskY="false" )"
                         R"(Align2="9" Range2="9"/><Any MaskX="0" MaskY="1" Align1="1" Range1="2" Align2="3" )"
                         R"(Range2="4"/></DefineFontAlignZones>)");
  EXPECT_EQ(Written(*tag), Hex("02 00 40 00 01 02 01 00 02 00 03 00 04 00 02"));
  EXPECT_THROW(FromXMLText(R"(<DefineFontAlignZones ID="2" CSMTableHint="1"><Z MaskX="1" MaskY="1" Align1="1"/>)"
                           R"(</DefineFontAlignZones>)"),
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
  EXPECT_EQ(Written(zonesCopy), Written(zones));

  swf::TSWFDefineFontName name;
  name.FontID = 4;
  name.FontName = "N";
  name.Copyright = "C";
  swf::TSWFDefineFontName nameCopy;
  nameCopy.Assign(name);
  EXPECT_EQ(Written(nameCopy), Hex("04 00 4E 00 43 00"));

  swf::TSWFCSMTextSettings settings;
  EXPECT_THROW(settings.Assign(name), platform::EConvertError);
}

TEST(CSMTextSettings, WriterRefusesValuesAboveTheirBits) {
  swf::TSWFCSMTextSettings settings;
  settings.UseFlashType = 1;
  settings.GridFit = 2;
  EXPECT_EQ(Written(settings), Hex("00 00 50 00 00 00 00 00 00 00 00 00"));
  settings.GridFit = 8;
  EXPECT_THROW(Written(settings), platform::ERangeError);
  settings.GridFit = 0;
  settings.UseFlashType = 4;
  EXPECT_THROW(Written(settings), platform::ERangeError);
  EXPECT_THROW(FromXMLText(R"(<CSMTextSettings ID="1" UseFlashType="1" GridFit="8" Thickness="0" Sharpness="0"/>)"),
               platform::EConvertError);
  EXPECT_THROW(FromXMLText(R"(<CSMTextSettings ID="1" UseFlashType="1" GridFit="1" Thickness="0"/>)"),
               platform::EVariantError);
}

TEST(FontHostile, MalformedBodiesStayRawWithTheirBytes) {
  struct Case {
    const char* name;
    std::uint16_t code;
    const char* body;
  };
  const Case cases[] = {
      {"info name past the body", swf::tagDefineFontInfo, "01 00 09 41 42"},
      {"info odd byte of 16-bit codes", swf::tagDefineFontInfo, "01 00 00 01 41 00 42"},
      {"info2 odd byte of codes", swf::tagDefineFontInfo2, "01 00 00 01 00 41 00 42"},
      {"zone count past the body", swf::tagDefineFontAlignZones, "01 00 00 02 00 00 00 3C 03"},
      {"zone record without its mask", swf::tagDefineFontAlignZones, "01 00 00 00"},
      {"csm settings with a byte too many", swf::tagCSMTextSettings, "01 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"font name without its end", swf::tagDefineFontName, "01 00 41 00 42"},
  };
  for (const Case& c : cases) {
    const Bytes tag = swftest::Tag(c.code, Hex(c.body));
    std::unique_ptr<platform::TMemoryStream> stream;
    auto reader = ReadMovie(tag, 8, stream);
    ASSERT_EQ(reader->TagList.size(), 2u) << c.name;
    EXPECT_NE(dynamic_cast<const swf::TSWFByteCodeTag*>(reader->TagList[0]->TagObject()), nullptr) << c.name;
    reader->RebuildBody();
    EXPECT_EQ(reader->GetBodyStream().Bytes(), Concat({tag, swftest::Tag(swf::tagEnd)})) << c.name;
  }
}

}  // namespace

// The text tags: DefineText and DefineText2 with their text records and glyph entries, and
// DefineEditText. The harness rows cover each branch of the layouts; the focused tests show what
// the harness cannot: bit counts chosen by the XML reader, the signed 16-bit positions and
// leading, the record bits and wider counts other writers give (kept while the entries fit them,
// also in sample texts widened by hand), the texts of an edit field through XML, its font class
// whatever the version, and bodies that must stay raw.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLSettings.h"
#include "swf/tags/Texts.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using swftest::BodyBytes;
using swftest::TagFromXML;
using swftest::TagThroughXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

const TTagCase TextRows[] = {
    // Text 2, bounds 0..200 x 0..100, one record (font 1, black, x 0xFFF6, height 240) of two
    // glyphs in 1 + 7 bits.
    {"TextOneRecordTwoGlyphs", swf::tagDefineText, 8,
     Hex("02 00 48 01 90 00 32 00 00 01 07 8D 01 00 00 00 FF F6 FF F0 00 02 28 A8 00"),
     {{"ID", "2"}, {"XMax", "200"}, {"YMax", "100"}}},
    {"TextWithoutRecords", swf::tagDefineText, 8, Hex("01 00 00 00 00 00 00"), {{"ID", "1"}}},
    {"TextRecordWithoutGlyphs", swf::tagDefineText, 8, Hex("01 00 00 00 00 00 80 00 00"), {}},
    // A translated matrix; a record with font and height, then one with an x offset and a
    // negative advance.
    {"TextTwoRecordsAndMatrix", swf::tagDefineText, 8,
     Hex("05 00 00 0A AB 00 01 07 88 01 00 F0 00 01 28 81 64 00 02 A8 58 00"), {{"ID", "5"}}},
    // Counts of 4 and 10 bits where 1 and 4 would do: the XML keeps them.
    {"TextBitCountsAboveTheLeast", swf::tagDefineText, 8, Hex("01 00 00 00 04 0A 80 01 10 14 00"),
     {{"GlyphBits", "4"}, {"AdvanceBits", "10"}}},
    // Every field of a record, the colour as RGBA; index 2 and advance -3 in 2 + 3 bits.
    {"Text2RecordWithEveryField", swf::tagDefineText2, 8,
     Hex("04 00 00 00 02 03 8F 03 00 11 22 33 44 0A 00 14 00 40 01 01 A8 00"), {{"ID", "4"}}},
    {"Text2ColorOnly", swf::tagDefineText2, 8, Hex("06 00 00 00 00 00 84 11 22 33 80 00 00"), {}},
    // An advance of -1 in 1 bit, where the writer gives it 2.
    {"TextAdvanceCountOfTwosComplement", swf::tagDefineText, 8, Hex("01 00 00 00 00 01 80 01 80 00"),
     {{"AdvanceBits", "1"}}},
    // The reserved bits of a record's flags (its "Reserved"), kept as read.
    {"TextRecordReservedBits", swf::tagDefineText, 8, Hex("01 00 00 00 00 00 F0 00 00"), {}},
    // Index 1 and advance 1 in 1 + 2 bits, the five bits after them 10101 (its "Padding").
    {"TextRecordPaddingBits", swf::tagDefineText, 8, Hex("01 00 00 00 01 02 80 01 B5 00"), {}},
    {"TextBytesAfterTheEnd", swf::tagDefineText, 8, Hex("01 00 00 00 00 00 00 AA BB"), {{"ExtraBytes", "AABB"}}},

    {"EditTextMinimal", swf::tagDefineEditText, 8, Hex("01 00 00 00 00 00"),
     {{"ID", "1"}, {"AutoSize", "false"}, {"UseOutlines", "false"}}},
    // Every flag of the first byte, AutoSize, layout, NoSelect, Border, HTML and UseOutlines;
    // font 1 of 360 twips, colour, maximum length 32, centred layout, variable "v", text "abc".
    {"EditTextEveryField", swf::tagDefineEditText, 8,
     Hex("02 00 48 01 90 00 32 00 FF 7B 01 00 68 01 00 FF 00 FF 20 00 02 0A 00 0B 00 0C 00 FE FF 76 00 61 62 63 00"),
     {{"FontID", "1"}, {"Height", "360"}, {"Color", "#FF00FF00"}, {"MaxLength", "32"}, {"Variable", "v"},
      {"HTML", "true"}, {"AutoSize", "true"}}},
    // A font class without a font ID: the height follows the class name.
    {"EditTextFontClassWithoutFont", swf::tagDefineEditText, 9, Hex("03 00 00 00 80 43 6C 73 00 20 01 00"),
     {{"ClassName", "Cls"}, {"Height", "288"}}},
    {"EditTextFontAndFontClass", swf::tagDefineEditText, 9, Hex("04 00 00 01 80 04 00 43 00 20 01 00"),
     {{"ClassName", "C"}, {"FontID", "4"}}},
    {"EditTextEmptyFontClass", swf::tagDefineEditText, 9, Hex("08 00 00 00 80 00 00 00 00"), {{"ClassName", ""}}},
    {"EditTextFontClassBitAtVersion6", swf::tagDefineEditText, 6, Hex("09 00 00 00 80 43 00 20 01 00"),
     {{"ClassName", "C"}}},
    {"EditTextWasStatic", swf::tagDefineEditText, 8, Hex("05 00 00 00 04 00"), {{"WasStatic", "true"}}},
    {"EditTextAlignAboveThree", swf::tagDefineEditText, 8, Hex("06 00 00 00 20 07 00 00 00 00 00 00 00 00 00"), {}},
    {"EditTextEmptyInitialText", swf::tagDefineEditText, 8, Hex("07 00 00 80 00 00 00"), {}},
    // HTML text, with a variable name.
    {"EditTextHTML", swf::tagDefineEditText, 6, Hex("0A 00 00 80 02 74 00 3C 62 3E 78 3C 2F 62 3E 00"),
     {{"HTML", "true"}, {"Variable", "t"}}},
};


}  // namespace

QUILLON_TAG_HARNESS(Texts, TextRows);

namespace {

TEST(TextXML, BitCountsOfAFileAreRecomputedWhenTheyAreTheLeast) {
  auto tag = swftest::ReadBody(swf::tagDefineText,
                               Hex("02 00 48 01 90 00 32 00 00 01 07 8D 01 00 00 00 FF F6 FF F0 00 02 28 A8 00"));
  std::string xml;
  auto back = TagThroughXML(*tag, 8, &xml);
  EXPECT_EQ(xml.find("Bits"), std::string::npos) << xml;
  const auto& text = dynamic_cast<const swf::TSWFDefineText&>(*back);
  EXPECT_EQ(text.GlyphBits, 1);
  EXPECT_EQ(text.AdvanceBits, 7);
  EXPECT_EQ(BodyBytes(*back), BodyBytes(*tag));
  EXPECT_EQ(swf::TSWFDefineText2().MinVersion(), 3);
  EXPECT_EQ(swf::TSWFDefineText().MinVersion(), 1);
}

TEST(TextXML, BitCountsAreTheLeastTheEntriesNeed) {
  struct Case {
    const char* name;
    const char* glyphs;
    unsigned glyphBits;
    unsigned advanceBits;
  };
  const Case cases[] = {
      {"all zero", R"(<Glyph Index="0" Advance="0"/><Glyph Index="0" Advance="0"/>)", 0, 0},
      {"index 8, advance -3", R"(<Glyph Index="8" Advance="-3"/>)", 4, 3},
      {"advance 40 and index 1", R"(<Glyph Index="1" Advance="40"/><Glyph Index="0" Advance="-1"/>)", 1, 7},
  };
  for (const Case& c : cases) {
    auto tag = TagFromXML(
        std::string(R"(<DefineText ID="1" XMax="0" YMax="0"><TextRecord>)") + c.glyphs + "</TextRecord></DefineText>",
        8);
    const auto& text = dynamic_cast<const swf::TSWFDefineText&>(*tag);
    EXPECT_EQ(text.GlyphBits, c.glyphBits) << c.name;
    EXPECT_EQ(text.AdvanceBits, c.advanceBits) << c.name;
  }
  // Entries of zeros take no bits: the record is its flags, its count and nothing more.
  auto zeros = TagFromXML(R"(<DefineText ID="1" XMax="0" YMax="0"><TextRecord><Glyph Index="0" Advance="0"/>)"
                          R"(</TextRecord></DefineText>)",
                          8);
  EXPECT_EQ(BodyBytes(*zeros), Hex("01 00 00 00 00 00 80 01 00"));
}

TEST(TextXML, PositionsAndLeadingAreSignedSixteenBits) {
  // Each field as the file's SI16: shown signed, and a document of its 16 bits as an unsigned
  // number (as they were written before) reads the same.
  struct Case {
    const char* name;
    std::uint16_t code;
    const char* body;
    const char* shown;
    const char* unsigned16;
  };
  const Case cases[] = {
      {"x offset", swf::tagDefineText, "01 00 00 00 00 00 81 F6 FF 00 00", R"(X="-10")", R"(X="65526")"},
      {"y offset", swf::tagDefineText2, "01 00 00 00 00 00 82 00 80 00 00", R"(Y="-32768")", R"(Y="32768")"},
      {"leading", swf::tagDefineEditText, "06 00 00 00 20 00 00 00 00 00 00 00 5C FE 00", R"(Leading="-420")",
       R"(Leading="65116")"},
  };
  for (const Case& c : cases) {
    auto tag = swftest::ReadBody(c.code, Hex(c.body));
    std::string xml;
    auto back = TagThroughXML(*tag, 8, &xml);
    EXPECT_NE(xml.find(c.shown), std::string::npos) << c.name << ": " << xml;
    EXPECT_EQ(BodyBytes(*back), Hex(c.body)) << c.name;
    xml.replace(xml.find(c.shown), std::string(c.shown).size(), c.unsigned16);
    auto old = TagFromXML(xml, 8);
    EXPECT_EQ(BodyBytes(*old), Hex(c.body)) << c.name;
  }
  auto text = swftest::ReadBody(swf::tagDefineText, Hex(cases[0].body));
  EXPECT_EQ(dynamic_cast<swf::TSWFDefineText&>(*text).GetTextRecord(0).XOffset, -10);
  auto edit = swftest::ReadBody(swf::tagDefineEditText, Hex(cases[2].body));
  EXPECT_EQ(dynamic_cast<swf::TSWFDefineEditText&>(*edit).Leading, -420);

  // -10 set in code is written 0xFFF6, as is 65526; values beyond 16 bits are refused.
  swf::TSWFDefineText made;
  made.CharacterID = 1;
  made.TextRecords.emplace_back(std::make_unique<swf::TSWFTextRecord>())->SetXOffset(-10);
  EXPECT_EQ(BodyBytes(made), Hex(cases[0].body));
  made.GetTextRecord(0).SetXOffset(65526);
  EXPECT_EQ(BodyBytes(made), Hex(cases[0].body));
  for (const char* record : {R"(<TextRecord Y="65536"/>)", R"(<TextRecord X="-32769"/>)"}) {
    EXPECT_THROW(TagFromXML(std::string(R"(<DefineText ID="1" XMax="0" YMax="0">)") + record + "</DefineText>", 8),
                 platform::EConvertError)
        << record;
  }
  EXPECT_THROW(TagFromXML(R"(<DefineEditText ID="1" XMax="0" YMax="0" AutoSize="false" UseOutlines="false">)"
                          R"(<Layout Align="Left" LeftMargin="0" RightMargin="0" Indent="0" Leading="65536"/>)"
                          R"(</DefineEditText>)",
                          8),
               platform::EConvertError);
}

TEST(TextKeptForms, RecordBitsComeThroughXMLOnTheirRecord) {
  const std::pair<const char*, const char*> cases[] = {
      {"01 00 00 00 00 00 F0 00 00", R"(<TextRecord Reserved="7")"},
      {"01 00 00 00 01 02 80 01 B5 00", R"(<TextRecord Padding="21")"},
  };
  for (const auto& [body, shown] : cases) {
    auto tag = swftest::ReadBody(swf::tagDefineText, Hex(body));
    std::string xml;
    EXPECT_EQ(BodyBytes(*TagThroughXML(*tag, 8, &xml)), Hex(body));
    EXPECT_NE(xml.find(shown), std::string::npos) << xml;
  }
}

TEST(TextKeptForms, ChangedEntriesAreWrittenInTheWritersForm) {
  struct Case {
    const char* name;
    const char* body;
    std::function<void(swf::TSWFTextRecord&)> change;
    const char* written;
    const char* goneFromXML;
  };
  const Case cases[] = {
      // Counts of 4 and 10 bits hold an advance of 100 still; an index of 20 needs 5 bits, so the
      // least glyph count takes the place of 4, while the advances keep their 10.
      {"advance within the counts", "01 00 00 00 04 0A 80 01 10 14 00",
       [](swf::TSWFTextRecord& record) { record.GlyphEntries[0].GlyphAdvance = 100; },
       "01 00 00 00 04 0A 80 01 11 90 00", nullptr},
      {"index beyond the counts", "01 00 00 00 04 0A 80 01 10 14 00",
       [](swf::TSWFTextRecord& record) { record.GlyphEntries[0].GlyphIndex = 20; }, "01 00 00 00 05 0A 80 01 A0 0A 00",
       "GlyphBits"},
      // A second entry leaves two bits to pad where there were five: they are 0.
      {"padding moved", "01 00 00 00 01 02 80 01 B5 00",
       [](swf::TSWFTextRecord& record) { record.GlyphEntries.push_back({0, 0}); }, "01 00 00 00 01 02 80 02 A0 00",
       "Padding"},
  };
  for (const Case& c : cases) {
    auto tag = swftest::ReadBody(swf::tagDefineText, Hex(c.body));
    auto& text = dynamic_cast<swf::TSWFDefineText&>(*tag);
    c.change(text.GetTextRecord(0));
    EXPECT_EQ(BodyBytes(text), Hex(c.written)) << c.name;
    std::string xml;
    EXPECT_EQ(BodyBytes(*TagThroughXML(text, 8, &xml)), Hex(c.written)) << c.name;
    if (c.goneFromXML != nullptr) {
      EXPECT_EQ(xml.find(c.goneFromXML), std::string::npos) << c.name << ": " << xml;
    }
  }
}

// ---- Sample texts in wider bit counts ------------------------------------------------------------

// The first DefineText or DefineText2 of a sample movie; null when there is none.
std::unique_ptr<swf::TSWFStreamReader> SampleMovie(const std::string& movie) {
  const std::string dir = testsupport::CorpusDir();
  if (dir.empty()) return nullptr;
  return testsupport::ReadMovie(testsupport::ReadFileBytes(dir + "/swf-format-tests/" + movie));
}

// The text's body as other tools write it: the glyph counts wider by `more` bits each, every
// record with its reserved bits set and its last byte padded with 1 bits, and two bytes after
// the end byte.
Bytes Widened(const swf::TSWFDefineText& text, unsigned more) {
  std::uint8_t glyphBits = 0;
  std::uint8_t advanceBits = 0;
  text.ComputeBitCounts(glyphBits, advanceBits);
  const unsigned g = glyphBits + more;
  const unsigned a = advanceBits + more;
  swf::TBitsEngine be;
  be.WriteWord(text.CharacterID);
  text.TextBounds.WriteTo(be);
  text.TextMatrix.WriteTo(be);
  be.WriteByte(static_cast<std::uint8_t>(g));
  be.WriteByte(static_cast<std::uint8_t>(a));
  for (const auto& record : text.TextRecords) {
    be.WriteByte(static_cast<std::uint8_t>(0xF0 | (record->HasFont ? 0x08 : 0) | (record->HasColor ? 0x04 : 0) |
                                           (record->HasYOffset ? 0x02 : 0) | (record->HasXOffset ? 0x01 : 0)));
    if (record->HasFont) be.WriteWord(record->FontID);
    if (record->HasColor) {
      if (text.HasAlpha) {
        be.WriteRGBA(record->Color->GetRGBA());
      } else {
        be.WriteRGB(record->Color->GetRec());
      }
    }
    if (record->HasXOffset) be.WriteWord(static_cast<std::uint16_t>(record->XOffset));
    if (record->HasYOffset) be.WriteWord(static_cast<std::uint16_t>(record->YOffset));
    if (record->HasFont) be.WriteWord(record->Height);
    be.WriteByte(static_cast<std::uint8_t>(record->GlyphEntries.size()));
    for (const swf::TSWFGlyphEntry& entry : record->GlyphEntries) {
      be.WriteBits(entry.GlyphIndex, g);
      be.WriteSBits(entry.GlyphAdvance, a);
    }
    const unsigned free = record->FreeBits(g, a);
    be.WriteBits((1u << free) - 1, free);
  }
  be.WriteByte(0);
  be.WriteBytes(Hex("DE AD"));
  return be.TakeBytes();
}

TEST(TextKeptForms, SampleTextsInWiderBitCountsComeBackIdentical) {
  int texts = 0;
  for (const char* movie : {"DefineFont-MX.swf", "DefineText2-MX.swf"}) {
    auto reader = SampleMovie(movie);
    if (!reader) continue;
    for (const auto& entry : reader->TagList) {
      const auto* text = dynamic_cast<const swf::TSWFDefineText*>(entry->TagObject());
      if (text == nullptr) continue;
      SCOPED_TRACE(movie);
      ASSERT_FALSE(text->TextRecords.empty());
      const Bytes widened = Widened(*text, 3);
      std::uint8_t glyphBits = 0;
      std::uint8_t advanceBits = 0;
      text->ComputeBitCounts(glyphBits, advanceBits);
      swftest::CheckTagCase({"widened", entry->TagCode, 8, widened,
                             {{"GlyphBits", std::to_string(glyphBits + 3)},
                              {"AdvanceBits", std::to_string(advanceBits + 3)},
                              {"ExtraBytes", "DEAD"}}});
      ++texts;
    }
  }
  if (texts == 0) GTEST_SKIP() << "no sample movies";
  EXPECT_EQ(texts, 2);
}

TEST(TextXML, HeightWithoutFontIDSetsTheFont) {
  auto tag = TagFromXML(R"(<DefineText2 ID="1" XMax="0" YMax="0"><TextRecord Height="240"/></DefineText2>)", 8);
  const swf::TSWFTextRecord& record = dynamic_cast<swf::TSWFDefineText&>(*tag).GetTextRecord(0);
  EXPECT_TRUE(record.HasFont);
  EXPECT_EQ(record.FontID, 0);
  EXPECT_EQ(BodyBytes(*tag), Hex("01 00 00 00 00 00 88 00 00 F0 00 00 00"));
}

TEST(TextWrite, RefusesWhatARecordCannotHold) {
  swf::TSWFDefineText text;
  text.GlyphBits = 8;
  text.AdvanceBits = 8;
  auto& record = *text.TextRecords.emplace_back(std::make_unique<swf::TSWFTextRecord>());
  record.GlyphEntries.resize(255);
  EXPECT_NO_THROW(BodyBytes(text));
  record.GlyphEntries.resize(256);
  EXPECT_THROW(BodyBytes(text), platform::ERangeError);

  record.GlyphEntries.clear();
  text.GlyphBits = 33;
  EXPECT_THROW(BodyBytes(text), platform::ERangeError);

  text.GlyphBits = 0;
  record.SetXOffset(70000);
  EXPECT_THROW(BodyBytes(text), platform::ERangeError);
}

TEST(TextRecord, AssignCopiesWhatTheSourceHas) {
  swf::TSWFTextRecord source;
  source.SetFontID(3);
  source.SetHeight(200);
  source.GetColor().SetRGBA(swf::PackRGBA(1, 2, 3, 4));
  source.SetYOffset(-5);
  source.GlyphEntries.push_back({-7, 9});
  swf::TSWFTextRecord copy;
  copy.HasAlpha = true;
  copy.Assign(source);
  EXPECT_TRUE(copy.HasFont && copy.HasColor && copy.HasYOffset && !copy.HasXOffset);
  EXPECT_TRUE(copy.HasAlpha);
  EXPECT_EQ(copy.FontID, 3);
  EXPECT_EQ(copy.Height, 200);
  EXPECT_EQ(copy.GetColor().GetRGBA(), swf::PackRGBA(1, 2, 3, 4));
  EXPECT_EQ(copy.YOffset, -5);
  ASSERT_EQ(copy.GlyphEntries.size(), 1u);
  EXPECT_EQ(copy.GlyphEntries[0].GlyphAdvance, -7);
  EXPECT_EQ(copy.GlyphEntries[0].GlyphIndex, 9);
}

// ---- DefineEditText ----------------------------------------------------------------------------

TEST(EditText, AssignCopiesWhatTheFlagsAnnounceAndKeepsTheTargetsVersionAndWideText) {
  swf::TSWFDefineEditText source;
  source.CharacterID = 4;
  source.VariableName = "v";
  source.WasStatic = true;
  source.HasText = true;
  source.InitialText = "hi";
  source.MaxLength = 9;  // not announced: not copied
  source.SWFVersion = 8;
  source.WideInitialText = "wide";
  swf::TSWFDefineEditText copy;
  copy.MaxLength = 2;
  copy.SWFVersion = 5;
  copy.WideInitialText = "keep";
  copy.Assign(source);
  EXPECT_EQ(copy.CharacterID, 4);
  EXPECT_EQ(copy.VariableName, "v");
  EXPECT_TRUE(copy.WasStatic && copy.HasText && !copy.HasMaxLength);
  EXPECT_EQ(copy.InitialText, "hi");
  EXPECT_EQ(copy.MaxLength, 2);
  EXPECT_EQ(copy.SWFVersion, 5);
  EXPECT_EQ(copy.WideInitialText, "keep");
}

TEST(EditText, FontClassWhateverTheVersion) {
  struct Case {
    std::uint8_t version;
    const char* fontClass;
    const char* body;
  };
  // The class name follows the font ID; the texts are written as their bytes at every version.
  const Case cases[] = {
      {0, "", "01 00 00 01 00 02 00 20 01 76 00"},
      {0, "Cls", "01 00 00 01 80 02 00 43 6C 73 00 20 01 76 00"},
      {6, "", "01 00 00 01 00 02 00 20 01 76 00"},
      {6, "Cls", "01 00 00 01 80 02 00 43 6C 73 00 20 01 76 00"},
      {9, "", "01 00 00 01 00 02 00 20 01 76 00"},
      {9, "Cls", "01 00 00 01 80 02 00 43 6C 73 00 20 01 76 00"},
  };
  for (const Case& c : cases) {
    swf::TSWFDefineEditText edit;
    edit.SWFVersion = c.version;
    edit.CharacterID = 1;
    edit.HasFont = true;
    edit.FontID = 2;
    edit.FontHeight = 288;
    edit.VariableName = "v";
    edit.FontClass = c.fontClass;
    EXPECT_EQ(BodyBytes(edit), Hex(c.body)) << "version " << int{c.version} << " class " << c.fontClass;
    EXPECT_EQ(edit.HasFontClass, *c.fontClass != 0);
    EXPECT_EQ(edit.MinVersion(), *c.fontClass != 0 ? 9 : 4);

    // Read back with the version still 0: the flag is taken as it stands.
    auto back = swftest::ReadBody(swf::tagDefineEditText, Hex(c.body));
    const auto& read = dynamic_cast<const swf::TSWFDefineEditText&>(*back);
    EXPECT_EQ(read.FontClass, c.fontClass);
    EXPECT_EQ(read.FontHeight, 288);
  }
}

TEST(EditText, MinVersionByFlags) {
  swf::TSWFDefineEditText edit;
  EXPECT_EQ(edit.MinVersion(), 4);
  edit.AutoSize = true;
  EXPECT_EQ(edit.MinVersion(), 6);
  edit.HasFontClass = true;
  EXPECT_EQ(edit.MinVersion(), 9);
}

TEST(EditText, WideInitialTextTakesThePlaceOfTheText) {
  swf::TSWFDefineEditText edit;
  edit.HasText = true;
  edit.InitialText = "xyz";
  edit.WideInitialText = "abc";
  EXPECT_EQ(BodyBytes(edit), Hex("00 00 00 80 00 00 61 62 63 00"));
}

TEST(EditText, InitialTextComesBackThroughXML) {
  // A CDATA end inside the text, a tab, a line break, a control byte and bytes that are no UTF-8.
  const std::string texts[] = {"a]]>b", "tab\there", "two\r\nlines", std::string("nul\x01" "byte"),
                               "\xFF\xFE raw", "<p align=\"left\">x &amp; y</p>", "]]>"};
  for (const std::string& initial : texts) {
    swf::TSWFDefineEditText edit;
    edit.HasText = true;
    edit.HTML = true;
    edit.InitialText = initial;
    edit.VariableName = "var\tname";
    std::string xml;
    auto back = TagThroughXML(edit, 8, &xml);
    const auto& read = dynamic_cast<const swf::TSWFDefineEditText&>(*back);
    EXPECT_EQ(read.InitialText, initial) << xml;
    EXPECT_EQ(read.VariableName, "var\tname") << xml;
    EXPECT_EQ(BodyBytes(*back), BodyBytes(edit));
  }
}

TEST(EditText, AlignWordsAndNumbers) {
  struct Case {
    const char* align;
    int value;
  };
  const Case cases[] = {{"Left", 0}, {"RIGHT", 1}, {"center", 2}, {"Justify", 3}, {"7", 7}};
  for (const Case& c : cases) {
    auto tag = TagFromXML(std::string(R"(<DefineEditText ID="1" XMax="0" YMax="0" AutoSize="false" )"
                                      R"(UseOutlines="false"><Layout Align=")") +
                              c.align + R"(" LeftMargin="1" RightMargin="2" Indent="3" Leading="4"/></DefineEditText>)",
                          8);
    const auto& edit = dynamic_cast<const swf::TSWFDefineEditText&>(*tag);
    EXPECT_TRUE(edit.HasLayout);
    EXPECT_EQ(edit.Align, c.value) << c.align;
  }
  EXPECT_THROW(TagFromXML(R"(<DefineEditText ID="1" XMax="0" YMax="0" AutoSize="false" UseOutlines="false">)"
                          R"(<Layout Align="Middle" LeftMargin="1" RightMargin="2" Indent="3" Leading="4"/>)"
                          R"(</DefineEditText>)",
                          8),
               platform::EConvertError);
}

TEST(EditText, MaxLengthAndColourFromXML) {
  auto tag = TagFromXML(R"(<DefineEditText ID="3" XMax="20" YMax="10" AutoSize="true" UseOutlines="true" )"
                        R"(MaxLength="12" Color="#80112233" FontID="2" Height="100" Variable="v"><Value>hi</Value>)"
                        R"(</DefineEditText>)",
                        8);
  const auto& edit = dynamic_cast<const swf::TSWFDefineEditText&>(*tag);
  EXPECT_TRUE(edit.HasMaxLength);
  EXPECT_TRUE(edit.HasTextColor);
  EXPECT_TRUE(edit.HasText);
  EXPECT_EQ(edit.InitialText, "hi");
  EXPECT_EQ(BodyBytes(*tag), Hex("03 00 30 0A 00 50 87 41 02 00 64 00 11 22 33 80 0C 00 76 00 68 69 00"));
}

// ---- Bodies that stay raw ----------------------------------------------------------------------

TEST(TextHostile, MalformedBodiesStayRawWithTheirBytes) {
  swftest::ExpectHostileBodiesStayRaw(
      {
          {"glyph bits of 40", swf::tagDefineText, Hex("01 00 00 00 28 01 80 01 FF FF FF FF FF FF 00"),
           "glyph bits 40 and advance bits 1, at most 32 each"},
          {"advance bits of 40", swf::tagDefineText2, Hex("01 00 00 00 01 28 80 00 00"),
           "glyph bits 1 and advance bits 40, at most 32 each"},
          {"record type bit 0", swf::tagDefineText, Hex("01 00 00 00 00 00 48 00 00"),
           "flags 0x48: the record type must be 1"},
          {"glyph count past the body", swf::tagDefineText, Hex("01 00 00 00 08 08 80 05 00"),
           "1 bytes wanted at position 11, 0 left"},
          {"no end byte", swf::tagDefineText, Hex("01 00 00 00 00 00 80 00"), "1 bytes wanted at position 10, 0 left"},
          {"index above 16 bits", swf::tagDefineText, Hex("01 00 00 00 14 00 80 01 FF FF F0 00"),
           "index 1048575 does not fit 16 bits"},
          {"edit text without its text end", swf::tagDefineEditText, Hex("01 00 00 80 00 00 41 42"),
           "string at position 8 has no terminating 0 byte"},
          {"edit text layout cut", swf::tagDefineEditText, Hex("01 00 00 00 20 01 02"),
           "2 bytes wanted at position 8, 1 left"},
      },
      {.Version = 8});
}

}  // namespace

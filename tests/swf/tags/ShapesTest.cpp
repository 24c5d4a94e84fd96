// The round-trip rows of the shape tags DefineShape 1 to 4, and what the rows cannot show: the
// writer's choices (recomputed stroke flags, a dropped middle end record, converted line styles),
// the XML decisions and malformed bodies.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFConsts.h"
#include "swf/SWFTagFactory.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Shapes.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

using namespace swf;
using swftest::BodyBytes;
using swftest::TagBytes;
using swftest::TagFromBody;
using swftest::TagFromXML;
using swftest::TagThroughXML;
using swftest::TagXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

// Bodies built bit by bit; every row also reads back through XML, Assign and each shorter prefix.
const TTagCase ShapeRows[] = {
    // shape 1, bounds 0..4000, a red fill, a black 20-twip line, a square of four edges.
    {"RedSquare", 2, 10, Hex("01 00 68 00 1F 40 00 07 D0 00 01 00 FF 00 00 01 14 00 00 00 00 11 35 0C 8C 9E E3 23 75 91 B9 38 "
         "DD 9C 00 "), {{"ID", "1"}, {"XMax", "4000"}, {"YMax", "4000"}}},
    // no styles, widths 0, the lone end record.
    {"NoRecords", 2, 10, Hex("02 00 00 00 00 00 00"), {{"ID", "2"}}},
    // count 0xFF then UI16 300; indexes in 9 bits.
    {"ThreeHundredFillsEscaped", 2, 10, Hex("03 00 35 8A 58 A0 FF 2C 01 00 00 00 00 00 01 07 00 00 02 0E 00 00 03 15 00 00 04 1C 00 00 05 23 "
         "00 00 06 2A 00 00 07 31 00 00 08 38 00 00 09 3F 00 00 0A 46 00 00 0B 4D 00 00 0C 54 00 00 0D 5B "
         "00 00 0E 62 00 00 0F 69 00 00 10 70 00 00 11 77 00 00 12 7E 00 00 13 85 00 00 14 8C 00 00 15 93 "
         "00 00 16 9A 00 00 17 A1 00 00 18 A8 00 00 19 AF 00 00 1A B6 00 00 1B BD 00 00 1C C4 00 00 1D CB "
         "00 00 1E D2 00 00 1F D9 00 00 20 E0 00 00 21 E7 00 00 22 EE 00 00 23 F5 00 00 24 FC 00 00 25 03 "
         "00 00 26 0A 00 00 27 11 00 00 28 18 00 00 29 1F 00 00 2A 26 00 00 2B 2D 00 00 2C 34 00 00 2D 3B "
         "00 00 2E 42 00 00 2F 49 00 00 30 50 00 00 31 57 00 00 32 5E 00 00 33 65 00 00 34 6C 00 00 35 73 "
         "00 00 36 7A 00 00 37 81 00 00 38 88 00 00 39 8F 00 00 3A 96 00 00 3B 9D 00 00 3C A4 00 00 3D AB "
         "00 00 3E B2 00 00 3F B9 00 00 40 C0 00 00 41 C7 00 00 42 CE 00 00 43 D5 00 00 44 DC 00 00 45 E3 "
         "00 00 46 EA 00 00 47 F1 00 00 48 F8 00 00 49 FF 00 00 4A 06 00 00 4B 0D 00 00 4C 14 00 00 4D 1B "
         "00 00 4E 22 00 00 4F 29 00 00 50 30 00 00 51 37 00 00 52 3E 00 00 53 45 00 00 54 4C 00 00 55 53 "
         "00 00 56 5A 00 00 57 61 00 00 58 68 00 00 59 6F 00 00 5A 76 00 00 5B 7D 00 00 5C 84 00 00 5D 8B "
         "00 00 5E 92 00 00 5F 99 00 00 60 A0 00 00 61 A7 00 00 62 AE 00 00 63 B5 00 00 64 BC 00 00 65 C3 "
         "00 00 66 CA 00 00 67 D1 00 00 68 D8 00 00 69 DF 00 00 6A E6 00 00 6B ED 00 00 6C F4 00 00 6D FB "
         "00 00 6E 02 00 00 6F 09 00 00 70 10 00 00 71 17 00 00 72 1E 00 00 73 25 00 00 74 2C 00 00 75 33 "
         "00 00 76 3A 00 00 77 41 00 00 78 48 00 00 79 4F 00 00 7A 56 00 00 7B 5D 00 00 7C 64 00 00 7D 6B "
         "00 00 7E 72 00 00 7F 79 00 00 80 80 00 00 81 87 00 00 82 8E 00 00 83 95 00 00 84 9C 00 00 85 A3 "
         "00 00 86 AA 00 00 87 B1 00 00 88 B8 00 00 89 BF 00 00 8A C6 00 00 8B CD 00 00 8C D4 00 00 8D DB "
         "00 00 8E E2 00 00 8F E9 00 00 90 F0 00 00 91 F7 00 00 92 FE 00 00 93 05 00 00 94 0C 00 00 95 13 "
         "00 00 96 1A 00 00 97 21 00 00 98 28 00 00 99 2F 00 00 9A 36 00 00 9B 3D 00 00 9C 44 00 00 9D 4B "
         "00 00 9E 52 00 00 9F 59 00 00 A0 60 00 00 A1 67 00 00 A2 6E 00 00 A3 75 00 00 A4 7C 00 00 A5 83 "
         "00 00 A6 8A 00 00 A7 91 00 00 A8 98 00 00 A9 9F 00 00 AA A6 00 00 AB AD 00 00 AC B4 00 00 AD BB "
         "00 00 AE C2 00 00 AF C9 00 00 B0 D0 00 00 B1 D7 00 00 B2 DE 00 00 B3 E5 00 00 B4 EC 00 00 B5 F3 "
         "00 00 B6 FA 00 00 B7 01 00 00 B8 08 00 00 B9 0F 00 00 BA 16 00 00 BB 1D 00 00 BC 24 00 00 BD 2B "
         "00 00 BE 32 00 00 BF 39 00 00 C0 40 00 00 C1 47 00 00 C2 4E 00 00 C3 55 00 00 C4 5C 00 00 C5 63 "
         "00 00 C6 6A 00 00 C7 71 00 00 C8 78 00 00 C9 7F 00 00 CA 86 00 00 CB 8D 00 00 CC 94 00 00 CD 9B "
         "00 00 CE A2 00 00 CF A9 00 00 D0 B0 00 00 D1 B7 00 00 D2 BE 00 00 D3 C5 00 00 D4 CC 00 00 D5 D3 "
         "00 00 D6 DA 00 00 D7 E1 00 00 D8 E8 00 00 D9 EF 00 00 DA F6 00 00 DB FD 00 00 DC 04 00 00 DD 0B "
         "00 00 DE 12 00 00 DF 19 00 00 E0 20 00 00 E1 27 00 00 E2 2E 00 00 E3 35 00 00 E4 3C 00 00 E5 43 "
         "00 00 E6 4A 00 00 E7 51 00 00 E8 58 00 00 E9 5F 00 00 EA 66 00 00 EB 6D 00 00 EC 74 00 00 ED 7B "
         "00 00 EE 82 00 00 EF 89 00 00 F0 90 00 00 F1 97 00 00 F2 9E 00 00 F3 A5 00 00 F4 AC 00 00 F5 B3 "
         "00 00 F6 BA 00 00 F7 C1 00 00 F8 C8 00 00 F9 CF 00 00 FA D6 00 00 FB DD 00 00 FC E4 00 00 FD EB "
         "00 00 FE F2 00 00 FF F9 00 00 00 00 01 00 01 07 01 00 02 0E 01 00 03 15 01 00 04 1C 01 00 05 23 "
         "01 00 06 2A 01 00 07 31 01 00 08 38 01 00 09 3F 01 00 0A 46 01 00 0B 4D 01 00 0C 54 01 00 0D 5B "
         "01 00 0E 62 01 00 0F 69 01 00 10 70 01 00 11 77 01 00 12 7E 01 00 13 85 01 00 14 8C 01 00 15 93 "
         "01 00 16 9A 01 00 17 A1 01 00 18 A8 01 00 19 AF 01 00 1A B6 01 00 1B BD 01 00 1C C4 01 00 1D CB "
         "01 00 1E D2 01 00 1F D9 01 00 20 E0 01 00 21 E7 01 00 22 EE 01 00 23 F5 01 00 24 FC 01 00 25 03 "
         "01 00 26 0A 01 00 27 11 01 00 28 18 01 00 29 1F 01 00 2A 26 01 00 2B 2D 01 00 90 0C D6 59 2C D4 "
         "51 AA A0 00 "), {{"XMin", "-20"}}},
    // solid, linear, radial (0x53: spread 1, interpolation 1, 3 records), focal (stored 256), four bitmap fills.
    {"EveryFillRGB", 2, 10, Hex("04 00 40 03 20 03 20 08 00 11 22 33 10 CD 00 00 08 00 02 19 33 80 02 00 FF 00 00 FF 00 00 FF 12 "
         "59 83 0F A0 00 53 00 01 02 03 80 05 06 07 FF 09 0A 0B 13 AD F4 3E 81 1D C0 C2 0A 00 00 00 F0 FF "
         "FF FF 00 01 40 05 00 D9 40 00 05 00 00 00 41 06 00 0F B1 40 42 FF FF CB 00 00 40 00 22 71 28 43 "
         "07 00 00 01 14 00 00 00 00 41 3C 10 3D 86 40 8B 65 90 00 "), {{"ID", "4"}}},
    // solid, linear, radial (0x53: spread 1, interpolation 1, 3 records), focal (stored 256), four bitmap fills.
    {"EveryFillRGBA", 32, 10, Hex("04 00 40 03 20 03 20 08 00 11 22 33 80 10 CD 00 00 08 00 02 19 33 80 02 00 FF 00 00 FF FF 00 00 "
         "FF 40 12 59 83 0F A0 00 53 00 01 02 03 04 80 05 06 07 08 FF 09 0A 0B 0C 13 AD F4 3E 81 1D C0 C2 "
         "0A 00 00 00 FF F0 FF FF FF FF 00 01 40 05 00 D9 40 00 05 00 00 00 41 06 00 0F B1 40 42 FF FF CB "
         "00 00 40 00 22 71 28 43 07 00 00 01 14 00 00 00 00 FF 41 3C 10 3D 86 40 8B 65 90 00 "), {{"ID", "4"}}},
    // 3 new fills and 1 new line: the byte 0x21 gives 2 fill bits and 1 line bit to the records after it.
    {"NewStylesSwitchWidths", 22, 10, Hex("05 00 48 01 90 00 64 00 01 00 01 02 03 01 14 00 04 05 06 11 2C AA 57 B0 C8 A4 03 00 0A 0A 0A 00 "
         "14 14 14 10 08 AA 01 00 01 01 01 01 3C 00 07 08 09 21 2B EC B2 46 A5 59 40 00 "), {{"ID", "5"}}},
    // a style change with only new styles (two empty arrays) carries no move-to.
    {"NewStylesEmptyNoMoveTo", 32, 10, Hex("06 00 28 14 05 00 00 00 00 40 00 00 00 CC 50 00"), {{"ID", "6"}}},
    // horizontal, vertical, general and zero edges, a zero curve, 17-bit deltas, a 31-bit move-to.
    {"EdgeForms", 2, 10, Hex("07 00 95 DD 20 88 B8 5D D2 08 8B 80 00 00 00 04 D3 8F 90 B8 B7 0E E0 91 09 6A 40 01 F8 FF FF FF "
         "00 00 00 01 83 F8 00 00 00 0F FF FF FF C0 "), {{"ID", "7"}}},
    // edge bounds; flags byte 0x07 (both stroke kinds and the bit 0x04 kept); miter 1.5, solid and gradient line fills, a focal point of -128.
    {"LineStyle2Kinds", 83, 10, Hex("08 00 6F FB 1F 69 FE C7 DA 00 68 00 1F 40 00 07 D0 00 07 01 13 B5 F4 0F A0 00 12 00 FF 00 00 FF "
         "FF 00 FF 00 80 80 FF 03 28 00 64 00 80 01 01 02 03 04 14 00 09 0E 00 09 09 09 09 14 00 18 81 10 "
         "06 50 01 00 01 02 03 04 12 34 1F B1 F4 04 3D AF A0 00 "), {{"ID", "8"}, {"UsesNonScalingStrokes", "true"}, {"UsesScalingStrokes", "true"}, {"EdgeXMax", "4000"}}},
    // a new LINESTYLE2 with NoVScaleFlag in a record makes the only stroke a non-scaling one.
    {"NewLineStyle2Stroke", 83, 10, Hex("09 00 40 03 20 03 20 40 03 20 03 20 02 00 00 00 44 4A 00 01 14 00 02 00 01 01 01 01 01 23 9D 4A "
         "00 "), {{"UsesNonScalingStrokes", "true"}, {"UsesScalingStrokes", "false"}}},
    // no line styles: flags byte 0x00.
    {"NoLineStyles", 83, 10, Hex("0A 00 00 00 00 00 00 00 00"), {{"UsesScalingStrokes", "false"}}},
    // A linear gradient of no records (head byte 0x00).
    {"GradientOfNoRecords", 2, 10, Hex("0B 00 00 01 10 00 00 00 10 00"), {{"ID", "11"}}},

    // Encodings other makers choose, kept as read (the XML attributes inside the element are
    // checked by KeptFormsInTheXML).
    // NumFillBits 2 for one fill style; Fill1 1 in 2 bits.
    {"FillBitsWiderThanStyles", 83, 10, Hex("0C 00 00 00 00 01 00 FF 00 00 FF 00 20 15 0C 8C 8E 42 80"),
     {{"FillBits", "2"}}},
    // Two fills and one line, indexed in 1 fill bit and no line bits.
    {"WidthsBelowTheStyleCounts", 32, 10,
     Hex("0D 00 00 02 00 01 02 03 04 00 05 06 07 08 01 14 00 09 09 09 09 10 0C CA 29 C5 A0 00"),
     {{"FillBits", "1"}, {"LineBits", "0"}}},
    // Counts of one fill and no lines, both given the 0xFF escape.
    {"WideStyleCounts", 22, 10, Hex("0E 00 00 FF 01 00 00 AA BB CC FF 00 00 10 14 A8 47 2A 20 00"),
     {{"WideFillCount", "true"}, {"WideLineCount", "true"}}},
    // New styles: two fills counted with the escape, then the widths 0x11 (1 fill bit, 1 line bit).
    {"NewStylesKeptForms", 2, 10, Hex("0F 00 00 00 00 00 40 FF 02 00 00 01 02 03 00 04 05 06 00 11 0C CF 01 D0 88 00"),
     {{"ID", "15"}}},
    // Edges of NumBits 8 (5, 0), 10 (a curve of 1, 2, 3, 4) and 6 (-3, 7).
    {"EdgeBitCounts", 2, 10, Hex("10 00 00 00 00 00 04 AA 56 C0 2D 00 08 04 01 80 9A 7D 1C 00"), {{"ID", "16"}}},
    // (0, 20) and (7, 0) stored as general lines, (0, 0) as a horizontal line.
    {"LineFormsAlongAxes", 2, 10, Hex("11 00 00 00 00 00 04 4B A4 05 30 0C AE 00 00"), {{"ID", "17"}}},
    // A move to (0, 0) in MoveBits 1, one to (3, -2) in MoveBits 10.
    {"MoveBits", 2, 10, Hex("12 00 00 00 00 00 04 26 15 05 40 1F FC 00"), {{"ID", "18"}}},
    // One fill style and NumFillBits 3: Fill0 5 names no style, but its width holds it.
    {"IndexBeyondTheStyleCount", 2, 10, Hex("13 00 00 01 00 01 02 03 00 30 0C 88 97 1A 40 00"), {{"FillBits", "3"}}},
    // A style change with new styles only (0 10000), then the two bits 01 before its empty arrays.
    {"PaddingBeforeNewStyles", 22, 10, Hex("01 00 00 00 00 00 41 00 00 00 00"), {{"ID", "1"}}},
};

}  // namespace

QUILLON_TAG_HARNESS(Shapes, ShapeRows);

namespace {

template <typename T>
T& RecordAt(TSWFDefineShape& shape, std::size_t index) {
  EXPECT_LT(index, shape.Edges.size());
  auto* record = dynamic_cast<T*>(shape.Edges.at(index).get());
  EXPECT_NE(record, nullptr) << "record " << index;
  return *record;
}

}  // namespace

TEST(DefineShape, RedSquareFields) {
  const auto shape = TagFromBody<TSWFDefineShape>(
      tagDefineShape, Hex("01 00 68 00 1F 40 00 07 D0 00 01 00 FF 00 00 01 14 00 00 00 00 11 35 0C 8C 9E E3 23 75 91 "
                          "B9 38 DD 9C 00"));
  EXPECT_EQ(shape->ShapeId, 1);
  EXPECT_EQ(shape->ShapeBounds.GetRec(), (TSWFRectRec{0, 4000, 0, 4000}));
  ASSERT_EQ(shape->FillStyles.size(), 1u);
  const auto& fill = dynamic_cast<const TSWFColorFill&>(*shape->FillStyles[0]);
  EXPECT_EQ(fill.Color.GetRGBA(), PackRGBA(255, 0, 0, 255));
  ASSERT_EQ(shape->LineStyles.size(), 1u);
  EXPECT_EQ(shape->LineStyles[0]->Width, 20);
  EXPECT_EQ(shape->LineStyles[0]->Color.GetRGBA(), PackRGBA(0, 0, 0, 255));
  ASSERT_EQ(shape->Edges.size(), 6u);
  const auto& start = RecordAt<TSWFStyleChangeRecord>(*shape, 0);
  EXPECT_TRUE(start.StateMoveTo && start.StateFillStyle1 && start.StateLineStyle);
  EXPECT_FALSE(start.StateFillStyle0 || start.StateNewStyles);
  EXPECT_EQ(std::make_pair(start.X, start.Y), std::make_pair(100, 100));
  EXPECT_EQ(start.Fill1, 1);
  EXPECT_EQ(start.Line, 1);
  const std::pair<int, int> sides[] = {{200, 0}, {0, 200}, {-200, 0}, {0, -200}};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& edge = RecordAt<TSWFStraightEdgeRecord>(*shape, i + 1);
    EXPECT_EQ(edge.Kind, srStraightEdge);
    EXPECT_EQ(std::make_pair(edge.X, edge.Y), sides[i]) << "edge " << i;
  }
  EXPECT_EQ(shape->Edges[5]->Kind, srEnd);
  // In twips the element carries the file's numbers.
  const std::string xml = TagXML(*shape);
  EXPECT_NE(xml.find("<MoveTo Line=\"1\" Fill1=\"1\" X=\"100\" Y=\"100\"/><Line X=\"200\" Y=\"0\"/>"), std::string::npos)
      << xml;
}

namespace {

const Bytes& RowBody(std::string_view name) {
  const auto* row = std::find_if(std::begin(ShapeRows), std::end(ShapeRows),
                                 [&name](const TTagCase& item) { return item.Name == name; });
  EXPECT_NE(row, std::end(ShapeRows)) << name;
  return row->Body;
}

// Every record of the kind, in order.
template <typename T>
std::vector<T*> Records(TSWFDefineShape& shape, std::uint8_t kind) {
  std::vector<T*> found;
  for (const auto& record : shape.Edges)
    if (record->Kind == kind) found.push_back(static_cast<T*>(record.get()));
  return found;
}

}  // namespace

// The kept forms inside the element: on the records they belong to, only where they give other
// bytes than the canonical ones.
TEST(DefineShape, KeptFormsInTheXML) {
  const struct {
    const char* Row;
    std::vector<std::string> Parts;
  } cases[] = {
      {"NewStylesKeptForms", {"<MoveTo FillBits=\"1\" LineBits=\"1\" WideFillCount=\"true\">"}},
      {"EdgeBitCounts",
       {"<Line X=\"5\" Y=\"0\" Bits=\"8\"/>", "<Curve ControlX=\"1\" ControlY=\"2\" AnchorX=\"3\" AnchorY=\"4\" Bits=\"10\"/>",
        "<Line X=\"-3\" Y=\"7\" Bits=\"6\"/>"}},
      {"LineFormsAlongAxes",
       {"<Line X=\"0\" Y=\"20\" Form=\"General\"/>", "<Line X=\"0\" Y=\"0\" Form=\"Horizontal\"/>",
        "<Line X=\"7\" Y=\"0\" Form=\"General\"/>"}},
      {"MoveBits", {"<MoveTo X=\"0\" Y=\"0\" MoveBits=\"1\"/>", "<MoveTo X=\"3\" Y=\"-2\" MoveBits=\"10\"/>"}},
      {"PaddingBeforeNewStyles", {"<MoveTo Padding=\"1\">"}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Row);
    const Bytes& body = RowBody(item.Row);
    auto shape = TagFromBody<TSWFDefineShape>(tagDefineShape, body);
    const std::string xml = TagXML(*shape);
    for (const std::string& part : item.Parts) EXPECT_NE(xml.find(part), std::string::npos) << part << " in " << xml;
  }
  // The canonical rows carry none.
  for (const char* name : {"RedSquare", "EveryFillRGBA", "NewStylesSwitchWidths", "EdgeForms", "LineStyle2Kinds"}) {
    auto shape = TagFromBody<TSWFDefineShape>(
        std::find_if(std::begin(ShapeRows), std::end(ShapeRows), [name](const TTagCase& row) { return row.Name == name; })
            ->Code,
        RowBody(name));
    const std::string xml = TagXML(*shape);
    for (const char* attribute : {"Bits=", "Form=", "Wide", "Padding="})
      EXPECT_EQ(xml.find(attribute), std::string::npos) << name << ": " << xml;
  }
}

// What a setter changes is written in the canonical form (an index width gives way when an index
// no longer fits it); the style arrays have no setter, so their count form goes with the form.
TEST(DefineShape, ChangedThroughSettersTheCanonicalFormIsWritten) {
  const struct {
    const char* Row;
    std::uint16_t Code;
    void (*Change)(TSWFDefineShape&);
    Bytes Written;
  } cases[] = {
      {"EdgeBitCounts", tagDefineShape,
       [](TSWFDefineShape& shape) {
         for (auto* edge : Records<TSWFStraightEdgeRecord>(shape, srStraightEdge)) edge->SetDelta(edge->X, edge->Y);
         for (auto* curve : Records<TSWFCurvedEdgeRecord>(shape, srCurvedEdge))
           curve->SetDeltas(curve->ControlX, curve->ControlY, curve->AnchorX, curve->AnchorY);
       },
       Hex("10 00 00 00 00 00 04 AA 56 42 C4 24 69 97 5C 00")},
      {"LineFormsAlongAxes", tagDefineShape,
       [](TSWFDefineShape& shape) {
         for (auto* edge : Records<TSWFStraightEdgeRecord>(shape, srStraightEdge)) edge->SetDelta(edge->X, edge->Y);
       },
       Hex("11 00 00 00 00 00 04 4B A2 A6 09 90 E0 00")},
      {"MoveBits", tagDefineShape,
       [](TSWFDefineShape& shape) {
         for (auto* move : Records<TSWFStyleChangeRecord>(shape, srStyleChange)) move->SetMoveTo(move->X, move->Y);
       },
       Hex("12 00 00 00 00 00 04 18 54 11 BC 00")},
      // Fill0 2 needs 2 bits: the fill width of the style counts; no line index, so the kept 0
      // line bits stay.
      {"WidthsBelowTheStyleCounts", tagDefineShape3,
       [](TSWFDefineShape& shape) { Records<TSWFStyleChangeRecord>(shape, srStyleChange).at(0)->SetFill0(2); },
       Hex("0D 00 00 02 00 01 02 03 04 00 05 06 07 08 01 14 00 09 09 09 09 20 0C CA 29 62 D0 00")},
      // The same after new styles: 0x11 becomes 0x21.
      {"NewStylesKeptForms", tagDefineShape,
       [](TSWFDefineShape& shape) { Records<TSWFStyleChangeRecord>(shape, srStyleChange).at(1)->SetFill0(2); },
       Hex("0F 00 00 00 00 00 40 FF 02 00 00 01 02 03 00 04 05 06 00 21 0C CF 01 68 44 00")},
      {"WideStyleCounts", tagDefineShape2, [](TSWFDefineShape& shape) { shape.CountForm = {}; },
       Hex("0E 00 00 01 00 AA BB CC 00 10 14 A8 47 2A 20 00")},
      // Widths that hold every index stay; without the form, the style counts' ones.
      {"FillBitsWiderThanStyles", tagDefineShape4, [](TSWFDefineShape& shape) { shape.Edges.Form = {}; },
       Hex("0C 00 00 00 00 01 00 FF 00 00 FF 00 10 15 0C 8C 9C 85 00")},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Row);
    auto shape = TagFromBody<TSWFDefineShape>(item.Code, RowBody(item.Row));
    item.Change(*shape);
    EXPECT_EQ(BodyBytes(*shape), item.Written);
    // Read again, what was written comes back.
    auto again = TagFromBody<TSWFDefineShape>(item.Code, item.Written);
    EXPECT_EQ(BodyBytes(*again), item.Written);
  }
  // Indexes the kept widths hold keep them: NumFillBits 2 for one fill style, Fill1 set again.
  auto wide = TagFromBody<TSWFDefineShape4>(tagDefineShape4, RowBody("FillBitsWiderThanStyles"));
  Records<TSWFStyleChangeRecord>(*wide, srStyleChange).at(0)->SetFill1(1);
  EXPECT_EQ(BodyBytes(*wide), RowBody("FillBitsWiderThanStyles"));
}

TEST(DefineShape, WritesTheEndRecordItselfAndDropsAMiddleOne) {
  // No records: the widths byte and the lone end record, filled up to a byte.
  TSWFDefineShape empty;
  EXPECT_EQ(BodyBytes(empty), Hex("00 00 00 00 00 00 00"));

  // An end record between two edges is left out; the list gets its end record at the end.
  TSWFDefineShape shape;
  auto move = std::make_unique<TSWFStyleChangeRecord>();
  move->StateMoveTo = true;
  move->X = 3;
  shape.Edges.push_back(std::move(move));
  auto first = std::make_unique<TSWFStraightEdgeRecord>();
  first->X = 10;
  shape.Edges.push_back(std::move(first));
  shape.Edges.push_back(std::make_unique<TSWFEndShapeRecord>());
  auto second = std::make_unique<TSWFStraightEdgeRecord>();
  second->Y = 10;
  shape.Edges.push_back(std::move(second));
  const auto back = TagFromBody<TSWFDefineShape>(tagDefineShape, BodyBytes(shape));
  ASSERT_EQ(back->Edges.size(), 4u);
  EXPECT_EQ(back->Edges[1]->Kind, srStraightEdge);
  EXPECT_EQ(back->Edges[2]->Kind, srStraightEdge);
  EXPECT_EQ(back->Edges[3]->Kind, srEnd);
}

TEST(DefineShape, IndexFlagsFollowTheStyleCounts) {
  // Without fill styles an index 0 is still written (in 0 bits, as the file had it); an index
  // that names a style the shape does not have loses its flag.
  TSWFDefineShape shape;
  auto change = std::make_unique<TSWFStyleChangeRecord>();
  change->SetFill0(0);
  change->SetFill1(2);
  change->SetLine(0);
  TSWFStyleChangeRecord& record = *change;
  shape.Edges.push_back(std::move(change));
  EXPECT_EQ(BodyBytes(shape), Hex("00 00 00 00 00 00 28 00"));
  EXPECT_TRUE(record.StateFillStyle0);
  EXPECT_FALSE(record.StateFillStyle1);
  EXPECT_TRUE(record.StateLineStyle);

  // With two fill styles the widths are 2 bits, and an index of 5 does not fit them.
  shape.FillStyles.push_back(CreateFillStyle(fillSolid));
  shape.FillStyles.push_back(CreateFillStyle(fillSolid));
  record.SetFill0(5);
  EXPECT_THROW(BodyBytes(shape), platform::ERangeError);
}

TEST(DefineShape4, StrokeFlagsAreRecomputedWhenTheLineStylesChangeThem) {
  // Made new: the flags come from the line styles (a "Style" element is a LINESTYLE2 with
  // default values here, a scaling stroke), whatever the fields held.
  TSWFDefineShape4 made;
  made.UsesNonScalingStrokes = true;
  made.LineStyles.push_back(std::make_unique<TSWFLineStyle2>());
  EXPECT_EQ(BodyBytes(made)[4], 0x01);
  EXPECT_FALSE(made.UsesNonScalingStrokes);
  EXPECT_TRUE(made.UsesScalingStrokes);

  // Read: the file says "scaling strokes" of a shape without lines, as movies made by others do;
  // unchanged, the tag keeps the byte.
  const Bytes body = Hex("01 00 00 00 05 00 00 00 00");
  auto shape = TagFromBody<TSWFDefineShape4>(tagDefineShape4, body);
  EXPECT_EQ(BodyBytes(*shape), body);
  // A line that does not scale horizontally changes what the styles give: the flags follow.
  auto style = std::make_unique<TSWFLineStyle2>();
  style->NoHScaleFlag = true;
  shape->LineStyles.push_back(std::move(style));
  const Bytes written = BodyBytes(*shape);
  EXPECT_EQ(written[4], 0x06);  // the bit 0x04 kept, non-scaling strokes only
  EXPECT_TRUE(shape->UsesNonScalingStrokes);
  EXPECT_FALSE(shape->UsesScalingStrokes);

  // The same for an element: its flags stand while its styles give what they gave when read.
  const std::string element =
      "<DefineShape4 ID=\"1\" XMax=\"0\" YMax=\"0\" UsesNonScalingStrokes=\"true\" UsesScalingStrokes=\"true\">"
      "<LineStyles><Style Width=\"20\" Color=\"#FF000000\"/></LineStyles></DefineShape4>";
  auto fromXML = TagFromXML<TSWFDefineShape4>(element);
  EXPECT_EQ(BodyBytes(*fromXML)[4], 0x03);
  fromXML->LineStyles.clear();
  EXPECT_EQ(BodyBytes(*fromXML)[4], 0x00);
}

TEST(DefineShape, CopyFromAnotherShapeClassWritesTheTargetsColourForm) {
  const auto row = [](const char* name) {
    return std::find_if(std::begin(ShapeRows), std::end(ShapeRows), [name](const TTagCase& item) {
      return item.Name == name;
    })->Body;
  };
  // The RGBA row holds the fills and lines of the RGB row with alpha bytes: copied into a
  // DefineShape, its colours are written as RGB, the row's bytes.
  auto rgba = TagFromBody<TSWFDefineShape3>(tagDefineShape3, row("EveryFillRGBA"));
  TSWFDefineShape shape;
  shape.Assign(*rgba);
  EXPECT_FALSE(shape.HasAlpha);
  EXPECT_EQ(BodyBytes(shape), row("EveryFillRGB"));
}

TEST(DefineShape4, EdgeBoundsThroughXML) {
  auto shape =
      TagFromBody<TSWFDefineShape4>(tagDefineShape4, Hex("01 00 68 00 1F 40 00 07 D0 00 32 8A 00 00 00 00 00 00 00"));
  const std::string xml = TagXML(*shape);
  EXPECT_NE(xml.find("EdgeXMin=\"20\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("EdgeXMax=\"20\""), std::string::npos) << xml;
  // An element without them takes the shape bounds.
  auto plain = TagFromXML<TSWFDefineShape4>(
      "<DefineShape4 ID=\"1\" XMin=\"-5\" XMax=\"30\" YMax=\"40\" UsesNonScalingStrokes=\"false\" "
      "UsesScalingStrokes=\"false\"/>");
  EXPECT_EQ(plain->EdgeBounds.GetRec(), (TSWFRectRec{-5, 30, 0, 40}));
}

TEST(DefineShape, LineStyleElementsTakeTheOwnersClass) {
  const std::string styles =
      "<FillStyles><Solid Color=\"#FF0000\"/></FillStyles><LineStyles>"
      "<Style Width=\"20\" Color=\"#80102030\"/>"
      "<Style2 Width=\"40\" StartCapStyle=\"1\" EndCapStyle=\"2\" JoinStyle=\"2\" MiterLimitFactor=\"1.5\" "
      "NoClose=\"false\" NoHScaleFlag=\"true\" NoVScaleFlag=\"false\" PixelHintingFlag=\"false\" Color=\"#40112233\"/>"
      "<Style2 Width=\"60\" HasFillFlag=\"true\" StartCapStyle=\"0\" EndCapStyle=\"0\" JoinStyle=\"0\" "
      "NoClose=\"false\" NoHScaleFlag=\"false\" NoVScaleFlag=\"false\" PixelHintingFlag=\"false\">"
      "<Solid Color=\"#C0445566\"/></Style2>"
      "</LineStyles><Edges><MoveTo Line=\"3\" Fill0=\"1\" X=\"0\" Y=\"0\"/><Line X=\"100\" Y=\"0\"/></Edges>";
  const std::string bounds = " ID=\"1\" XMax=\"100\" YMax=\"100\"";

  // DefineShape holds LINESTYLEs only: width and colour of each, the solid line fill's colour.
  for (const std::uint16_t code : {tagDefineShape, tagDefineShape3}) {
    SCOPED_TRACE(code);
    const std::string name = TagCodeToName(code);
    auto tag = TagFromXML("<" + name + bounds + ">" + styles + "</" + name + ">");
    auto back = TagFromBody<TSWFDefineShape>(code, BodyBytes(*tag));
    ASSERT_EQ(back->LineStyles.size(), 3u);
    for (const auto& style : back->LineStyles) EXPECT_EQ(dynamic_cast<TSWFLineStyle2*>(style.get()), nullptr);
    EXPECT_EQ(back->LineStyles[1]->Width, 40);
    EXPECT_EQ(back->LineStyles[1]->Color.GetRec(), MakeRGBRec(0x11, 0x22, 0x33));
    EXPECT_EQ(back->LineStyles[2]->Color.GetRec(), MakeRGBRec(0x44, 0x55, 0x66));
    EXPECT_EQ(back->Edges.size(), 3u);
    EXPECT_EQ(BodyBytes(*back), BodyBytes(*tag));
  }

  // DefineShape4 holds LINESTYLE2s only: a "Style" becomes one of its width and colour.
  auto tag = TagFromXML("<DefineShape4" + bounds + " UsesNonScalingStrokes=\"false\" UsesScalingStrokes=\"false\">" +
                        styles + "</DefineShape4>");
  auto back = TagFromBody<TSWFDefineShape4>(tagDefineShape4, BodyBytes(*tag));
  ASSERT_EQ(back->LineStyles.size(), 3u);
  const auto* first = dynamic_cast<TSWFLineStyle2*>(back->LineStyles[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width, 20);
  EXPECT_EQ(first->Color.GetRGBA(), PackRGBA(0x10, 0x20, 0x30, 0x80));
  EXPECT_FALSE(first->HasFillFlag || first->NoHScaleFlag || first->JoinStyle != 0);
  const auto* second = dynamic_cast<TSWFLineStyle2*>(back->LineStyles[1].get());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->NoHScaleFlag);
  EXPECT_EQ(second->MiterLimitFactor, 1.5f);
  const auto* third = dynamic_cast<TSWFLineStyle2*>(back->LineStyles[2].get());
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(third->HasFillFlag);
  ASSERT_NE(third->FillStyle, nullptr);
  EXPECT_EQ(dynamic_cast<TSWFColorFill&>(*third->FillStyle).Color.GetRGBA(), PackRGBA(0x44, 0x55, 0x66, 0xC0));
}

TEST(DefineShape, MalformedElementsAreConversionErrors) {
  const std::string matrix = "<Matrix/>";
  const auto gradient = [&](int records) {
    std::string xml = "<DefineShape3 ID=\"1\" XMax=\"1\" YMax=\"1\"><FillStyles><LinearGradient>" + matrix;
    for (int i = 0; i < records; ++i) xml += "<Gradient Ratio=\"" + std::to_string(i) + "\" Color=\"#FF0000FF\"/>";
    return xml + "</LinearGradient></FillStyles></DefineShape3>";
  };
  EXPECT_NO_THROW(TagFromXML(gradient(1)));
  EXPECT_NO_THROW(TagFromXML(gradient(15)));
  // A lone "Matrix" is a gradient of no records.
  const auto none = TagFromXML<TSWFDefineShape3>(gradient(0));
  EXPECT_EQ(dynamic_cast<TSWFGradientFill&>(*none->FillStyles.at(0)).GradientCount, 0);
  EXPECT_THROW(TagFromXML(gradient(16)), platform::EConvertError);
  EXPECT_THROW(TagFromXML(gradient(19)), platform::EConvertError);
  EXPECT_THROW(TagFromXML("<DefineShape3 ID=\"1\" XMax=\"1\" YMax=\"1\"><FillStyles><RadialGradient/></FillStyles>"
                          "</DefineShape3>"),
               platform::EConvertError);
  // A line painted with a fill that the element does not hold.
  EXPECT_THROW(TagFromXML("<DefineShape4 ID=\"1\" XMax=\"1\" YMax=\"1\" UsesNonScalingStrokes=\"false\" "
                          "UsesScalingStrokes=\"false\"><LineStyles><Style2 Width=\"1\" HasFillFlag=\"true\" "
                          "StartCapStyle=\"0\" EndCapStyle=\"0\" JoinStyle=\"0\" NoClose=\"false\" "
                          "NoHScaleFlag=\"false\" NoVScaleFlag=\"false\" PixelHintingFlag=\"false\"/></LineStyles>"
                          "</DefineShape4>"),
               platform::EConvertError);
}

TEST(DefineShape4, ALineStyle2FlaggedWithoutFillIsRefusedOnWriting) {
  TSWFDefineShape4 shape;
  auto style = std::make_unique<TSWFLineStyle2>();
  style->HasFillFlag = true;
  shape.LineStyles.push_back(std::move(style));
  EXPECT_THROW(BodyBytes(shape), platform::EConvertError);
  EXPECT_THROW(TagXML(shape), platform::EConvertError);
}

TEST(DefineShape, MinVersions) {
  EXPECT_EQ(TSWFDefineShape().MinVersion(), 1);
  EXPECT_EQ(TSWFDefineShape2().MinVersion(), 2);
  EXPECT_EQ(TSWFDefineShape3().MinVersion(), 3);
  EXPECT_EQ(TSWFDefineShape4().MinVersion(), 8);
}

// ---- Malformed bodies ------------------------------------------------------------------------

TEST(DefineShape, MalformedBodiesStayRawAndTheNextTagIsRead) {
  swftest::ExpectHostileBodiesStayRaw({
      // Fill count 0xFF, UI16 0xFFFF: 65535 styles announced, three bytes follow.
      {"oversized fill count", tagDefineShape2, Hex("01 00 00 FF FF FF 00 00 00"),
       "Fill styles: 65535 of at least 3 bytes each cannot stand in the 3 bytes left"},
      // 200 line styles announced, four bytes follow.
      {"oversized line count", tagDefineShape, Hex("01 00 00 00 C8 14 00 00 00"),
       "Line styles: 200 of at least 5 bytes each cannot stand in the 4 bytes left"},
      // Fill style type 0x99 is none of the table.
      {"unknown fill type", tagDefineShape3, Hex("01 00 00 01 99 00 00 00 00 00 00"), "Fill style type 0x99 unknown"},
      // A LINESTYLE2 painted with a fill of type 0x77.
      {"unknown line fill type", tagDefineShape4, Hex("01 00 00 00 00 00 01 14 00 08 00 77 00 00 00 00 01 00"),
       "Fill style type 0x77 unknown"},
      // A style change brings a new fill of type 0x55.
      {"unknown new fill type", tagDefineShape, Hex("01 00 00 00 00 00 40 01 55 00 00 00"),
       "Fill style type 0x55 unknown"},
      // The records never reach their end record.
      {"records cut", tagDefineShape, Hex("01 00 00 00 00 00 FF FF"), "2 bytes wanted at position 9, 1 left"},
      // A move-to of 31 bits per value with two bytes left.
      {"move-to past the body", tagDefineShape3, Hex("01 00 00 00 00 00 07 E0 00"),
       "4 bytes wanted at position 10, 1 left"},
  });
}

// ---- Sample movies ---------------------------------------------------------------------------

namespace {

const std::vector<std::uint16_t> ShapeCodes = {tagDefineShape, tagDefineShape2, tagDefineShape3, tagDefineShape4};

}  // namespace

// Every shape of the sample movies is read as its class; written back it reads as the same
// objects (written again, the same bytes), and the bytes of the file come back wherever the file
// used the widths this writer chooses. The test prints how many did.
TEST(DefineShapeSamples, ShapesAreReadAndComeBack) {
  const std::string dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no sample movies";
  int identical = 0;
  const auto comesBack = [&identical](TSWFObject& tag, const Bytes& original, std::int64_t offset) {
    const Bytes written = TagBytes(tag);
    if (written == original) ++identical;
    // The written tag reads back as objects that write the same bytes again.
    const std::size_t header = written.size() - static_cast<std::size_t>(tag.BodySize);
    const auto again =
        swftest::ReadBody(tag.TagID, Bytes(written.begin() + static_cast<std::ptrdiff_t>(header), written.end()));
    again->HeaderForm = tag.HeaderForm;
    EXPECT_EQ(TagBytes(*again), written) << "shape at offset " << offset;
  };
  const int shapes = swftest::ForEachSampleTag(dir + "/swf-format-tests", ShapeCodes, comesBack);
  std::cout << "[ shapes   ] " << shapes << " shape tags, " << identical << " byte-identical\n";
  EXPECT_GT(shapes, 0);
}

namespace {

// Every free count of a shape set to the widest its field announces, as a writer that does not
// seek the fewest bits might: RECTs and MATRIXes in 31 bits, edges in 17, move-tos in 31, index
// widths of 15, escaped style counts, straight edges as general lines.
void WidenMatrix(TSWFMatrix& matrix) { matrix.SetForm({31, 31, 31, 0}); }

void WidenFill(TSWFFillStyle& fill) {
  if (auto* image = dynamic_cast<TSWFImageFill*>(&fill)) WidenMatrix(image->Matrix);
  if (auto* gradient = dynamic_cast<TSWFGradientFill*>(&fill)) WidenMatrix(gradient->Matrix);
}

void WidenStyles(TSWFFillStyleList& fills, TSWFLineStyleList& lines) {
  for (const auto& fill : fills) WidenFill(*fill);
  for (const auto& line : lines)
    if (auto* line2 = dynamic_cast<TSWFLineStyle2*>(line.get()); line2 != nullptr && line2->FillStyle != nullptr)
      WidenFill(*line2->FillStyle);
}

void WidenShape(TSWFDefineShape& shape) {
  shape.ShapeBounds.SetForm({31, false, false, 0});
  if (auto* shape4 = dynamic_cast<TSWFDefineShape4*>(&shape)) shape4->EdgeBounds.SetForm({31, false, false, 0});
  shape.CountForm = {true, true};
  WidenStyles(shape.FillStyles, shape.LineStyles);
  shape.Edges.Form = {15, 15};
  for (const auto& record : shape.Edges) {
    switch (record->Kind) {
      case srStraightEdge:
        static_cast<TSWFStraightEdgeRecord&>(*record).Form = {17, lineGeneral};
        break;
      case srCurvedEdge:
        static_cast<TSWFCurvedEdgeRecord&>(*record).Form.Bits = 17;
        break;
      case srStyleChange: {
        auto& change = static_cast<TSWFStyleChangeRecord&>(*record);
        change.Form.Bits = 31;
        if (change.StateNewStyles) {
          change.NewStylesForm = {{true, true}, {15, 15}};
          WidenStyles(change.GetNewFillStyles(), change.GetNewLineStyles());
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// Every shape of the sample movies, re-encoded with every count widened, reads as its class from
// those bytes and gives them back: written again, after Assign and through XML.
TEST(DefineShapeSamples, WidenedEncodingsComeBack) {
  const std::string dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no sample movies";
  const auto widenedComesBack = [](TSWFObject& tag, const Bytes&, std::int64_t) {
    auto& shape = dynamic_cast<TSWFDefineShape&>(tag);
    const Bytes canonical = BodyBytes(shape);
    WidenShape(shape);
    const Bytes widened = BodyBytes(shape);
    EXPECT_GT(widened.size(), canonical.size()) << "shape " << shape.ShapeId;
    std::unique_ptr<TSWFObject> fresh;
    ASSERT_NO_THROW(fresh = swftest::ReadBody(shape.TagID, widened)) << "shape " << shape.ShapeId;
    EXPECT_EQ(BodyBytes(*fresh), widened) << "shape " << shape.ShapeId;
    std::unique_ptr<TSWFObject> copy = CreateTagObject(shape.TagID);
    copy->Assign(*fresh);
    EXPECT_EQ(BodyBytes(*copy), widened) << "shape " << shape.ShapeId << " after Assign";
    EXPECT_EQ(BodyBytes(*TagThroughXML(*fresh)), widened) << "shape " << shape.ShapeId << " through XML";
  };
  EXPECT_GT(swftest::ForEachSampleTag(dir + "/swf-format-tests", ShapeCodes, widenedComesBack), 0);
}

// The round-trip rows of the morph shape tags, and what the rows cannot show: the offset, the
// end edges' widths, Assign from a DefineMorphShape, the XML decisions and malformed bodies.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFTagFactory.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/MorphShapes.h"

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
using swftest::TagXML;
using swftest::TTagCase;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

const TTagCase MorphShapeRows[] = {
    // One solid morph fill, no lines, one edge each way; the offset field is 16.
    {"SolidFillOneEdge", 46, 10, Hex("01 00 48 01 90 00 64 00 50 00 C8 00 0C 80 10 00 00 00 01 00 FF 00 00 FF 00 00 FF FF 00 10 0B B8 "
         "C8 00 00 04 1C 0C 80 00 "), {{"ID", "1"}}},
    // Solid, radial (count byte 0x42: spread mode 1 kept), focal (points 255 and -384), bitmap fills; zero curves in both edge lists.
    {"EveryMorphFill", 46, 10, Hex("02 00 40 03 20 03 20 4F 39 2D CE 4B 00 6D 00 00 00 04 00 01 02 03 04 05 06 07 08 12 C9 00 00 40 "
         "00 05 52 80 50 C9 38 00 42 00 09 09 09 09 0A 08 08 08 08 FF 07 07 07 07 C8 06 06 06 06 13 00 09 "
         "6A 01 00 01 01 01 01 00 02 02 02 02 FF 00 80 FE 42 09 00 D9 40 00 05 00 00 00 D5 40 00 0A 00 00 "
         "21 90 00 01 14 00 28 00 00 00 00 FF FF FF FF 80 31 2C 07 B0 C9 00 04 85 6C A2 9B 2C 80 00 00 04 "
         "F3 A7 6E 32 20 00 89 55 57 75 90 00 "), {{"ID", "2"}}},
    // Edge bounds, flags byte 0x07 (bit 0x04 kept), a miter limit of 1.5, a line painted with a solid morph fill.
    {"LineStyle2Kinds", 84, 10, Hex("03 00 4F B1 B9 EC 6E 00 57 B0 DC 7B 0D C0 48 01 90 00 64 00 50 00 C8 00 0C 80 07 32 00 00 00 01 "
         "00 FF 00 00 FF 00 FF 00 FF 02 14 00 28 00 62 00 80 01 01 02 03 04 05 06 07 08 0A 00 0A 00 08 8E "
         "00 09 09 09 09 0A 0A 0A 0A 12 34 AA 56 D6 C9 90 00 00 04 CA 29 B5 91 90 00 "), {{"ID", "3"}, {"UsesNonScalingStrokes", "true"}, {"UsesScalingStrokes", "true"}}},
    // Flags byte 0x01 for a non-scaling line, as other makers write it: kept while the styles are unchanged.
    {"StrokeFlagsAsRead", 84, 10, Hex("04 00 00 00 00 00 01 15 00 00 00 00 01 14 00 14 00 04 00 01 01 01 01 02 02 02 02 01 23 98 A0 00 "
         "00 04 1A 0A 00 "), {{"UsesNonScalingStrokes", "false"}, {"UsesScalingStrokes", "true"}}},
    // A morph gradient count byte 0x0F: fifteen records.
    {"FifteenGradientRecords", 46, 10, Hex("05 00 28 14 05 00 28 14 05 00 A1 00 00 00 01 10 00 00 0F 00 00 00 00 FF FF FF 00 00 00 11 01 01 "
         "01 FF EE FF 01 01 01 22 02 02 02 FF DD FF 02 02 02 33 03 03 03 FF CC FF 03 03 03 44 04 04 04 FF "
         "BB FF 04 04 04 55 05 05 05 FF AA FF 05 05 05 66 06 06 06 FF 99 FF 06 06 06 77 07 07 07 FF 88 FF "
         "07 07 07 88 08 08 08 FF 77 FF 08 08 08 99 09 09 09 FF 66 FF 09 09 09 AA 0A 0A 0A FF 55 FF 0A 0A "
         "0A BB 0B 0B 0B FF 44 FF 0B 0B 0B CC 0C 0C 0C FF 33 FF 0C 0C 0C DD 0D 0D 0D FF 22 FF 0D 0D 0D EE "
         "0E 0E 0E FF 11 FF 0E 0E 0E 00 10 0B 98 A0 00 00 04 19 8A 00 "), {{"ID", "5"}}},
    // End edges after the widths byte 0x11 with a style change naming fill 1 and line 1 in 1 bit
    // each: the byte and the indexes come back as read.
    {"EndEdgeWidthsAsRead", 46, 10, Hex("07 00 00 00 0E 00 00 00 01 00 FF 00 00 FF 00 00 FF FF 00 10 0A 00 11 2B 00"), {{"ID", "7"}}},
    // No styles; each edge list the lone end record.
    {"NoStylesNoEdges", 46, 10, Hex("06 00 00 00 04 00 00 00 00 00 00 00 00 00"), {{"ID", "6"}}},
    // One fill counted with the 0xFF escape; the start edges index it in 2 bits.
    {"StartWidthsAndCountsAsRead", 46, 10,
     Hex("01 00 00 00 14 00 00 00 FF 01 00 00 01 02 03 04 05 06 07 08 00 20 14 AA 53 95 54 00 00 04 CA 29 9D 4A 00"),
     {{"WideFillCount", "true"}}},
    // One fill and two lines; the end edges after the byte 0x00, as other makers write them,
    // where this writer repeats the start widths 0x12.
    {"EndWidthsOfOtherMakers", 84, 10,
     Hex("02 00 00 00 00 00 01 2E 00 00 00 01 00 01 02 03 04 05 06 07 08 02 14 00 28 00 00 00 09 09 09 09 0A 0A 0A 0A "
         "14 00 28 00 00 00 09 09 09 09 0A 0A 0A 0A 12 2C AA 56 CA AA 00 00 04 CA 29 9D 4A 00"),
     {{"ID", "2"}}},
};

}  // namespace

QUILLON_TAG_HARNESS(MorphShapes, MorphShapeRows);

// Every morph shape of the sample movies is read as its class and comes back byte for byte.
TEST(DefineMorphShapeSamples, MorphShapesAreReadAndComeBack) {
  const std::string dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no sample movies";
  const int shapes = swftest::ForEachSampleTag(
      dir + "/swf-format-tests", {tagDefineMorphShape, tagDefineMorphShape2},
      [](TSWFObject& tag, const Bytes& original, std::int64_t) { EXPECT_SAME_MOVIE_BODY(original, TagBytes(tag)); });
  EXPECT_GT(shapes, 0);
}

namespace {

const Bytes SolidFillOneEdge = Hex(
    "01 00 48 01 90 00 64 00 50 00 C8 00 0C 80 10 00 00 00 01 00 FF 00 00 FF 00 00 FF FF 00 10 0B B8 C8 00 00 04 "
    "1C 0C 80 00");

}  // namespace

TEST(DefineMorphShape, OffsetIsWrittenAndChecked) {
  auto shape = TagFromBody<TSWFDefineMorphShape>(tagDefineMorphShape, SolidFillOneEdge);
  EXPECT_EQ(shape->CharacterId, 1);
  EXPECT_EQ(shape->StartBounds.GetRec(), (TSWFRectRec{0, 200, 0, 200}));
  EXPECT_EQ(shape->EndBounds.GetRec(), (TSWFRectRec{0, 400, 0, 400}));
  ASSERT_EQ(shape->FillStyles.size(), 1u);
  const auto& fill = dynamic_cast<const TSWFMorphColorFill&>(*shape->FillStyles[0]);
  EXPECT_EQ(fill.StartColor.GetRGBA(), PackRGBA(255, 0, 0, 255));
  EXPECT_EQ(fill.EndColor.GetRGBA(), PackRGBA(0, 0, 255, 255));
  ASSERT_EQ(shape->StartEdges.size(), 3u);
  ASSERT_EQ(shape->EndEdges.size(), 3u);
  EXPECT_EQ(dynamic_cast<const TSWFStraightEdgeRecord&>(shape->GetStartEdge(1)).X, 200);
  EXPECT_THROW(shape->GetEndEdge(3), platform::EListError);
  // The offset field: 16 bytes from its end to the end edges' widths byte.
  const Bytes written = BodyBytes(*shape);
  EXPECT_EQ(Bytes(written.begin() + 14, written.begin() + 18), Hex("10 00 00 00"));
  EXPECT_EQ(written[14 + 4 + 16], 0x00);
  // A wrong offset could not be written back as read: the reader refuses it (the tag list then
  // keeps the tag raw, see MalformedBodiesStayRawAndTheNextTagIsRead).
  Bytes wrongOffset = SolidFillOneEdge;
  wrongOffset[14] = 0;
  EXPECT_THROW(TagFromBody<TSWFDefineMorphShape>(tagDefineMorphShape, wrongOffset), platform::EReadError);
}

TEST(DefineMorphShape, EdgeWidthsInTheXML) {
  const struct {
    const char* Row;
    std::uint16_t Code;
    std::vector<std::string> Parts;
  } cases[] = {
      {"StartWidthsAndCountsAsRead", tagDefineMorphShape, {"<StartShape XMax=\"0\" YMax=\"0\" FillBits=\"2\">"}},
      // Canonically 0 and 0 in a DefineMorphShape, the start widths in a DefineMorphShape2.
      {"EndEdgeWidthsAsRead", tagDefineMorphShape, {"<EndShape XMax=\"0\" YMax=\"0\" FillBits=\"1\" LineBits=\"1\">"}},
      {"EndWidthsOfOtherMakers", tagDefineMorphShape2, {"<StartShape XMax=\"0\" YMax=\"0\" StartXMax=\"0\"",
                                                         "<EndShape XMax=\"0\" YMax=\"0\" FillBits=\"0\" LineBits=\"0\""}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Row);
    const auto* row = std::find_if(std::begin(MorphShapeRows), std::end(MorphShapeRows),
                                   [&item](const TTagCase& r) { return r.Name == item.Row; });
    ASSERT_NE(row, std::end(MorphShapeRows));
    auto shape = TagFromBody<TSWFDefineMorphShape>(item.Code, row->Body);
    const std::string xml = TagXML(*shape);
    for (const std::string& part : item.Parts) EXPECT_NE(xml.find(part), std::string::npos) << part << " in " << xml;
  }
}

// Made new through setters, a DefineMorphShape writes its end edges after the byte 0 and a
// DefineMorphShape2 after the start widths again, its end indexes in them.
TEST(DefineMorphShape, EndEdgeWidthsOfATagMadeNew) {
  const auto build = [](TSWFDefineMorphShape& shape) {
    auto fill = std::make_unique<TSWFMorphColorFill>();
    fill->StartColor.SetRGBA(PackRGBA(1, 2, 3, 4));
    fill->EndColor.SetRGBA(PackRGBA(5, 6, 7, 8));
    shape.FillStyles.push_back(std::move(fill));
    for (int i = 0; i < 2; ++i) {
      std::unique_ptr<TSWFMorphLineStyle> line;
      if (shape.UsesLineStyle2())
        line = std::make_unique<TSWFMorphLineStyle2>();
      else
        line = std::make_unique<TSWFMorphLineStyle>();
      line->StartWidth = 20;
      line->EndWidth = 40;
      line->StartColor.SetRGBA(PackRGBA(9, 9, 9, 9));
      line->EndColor.SetRGBA(PackRGBA(10, 10, 10, 10));
      shape.LineStyles.push_back(std::move(line));
    }
    auto start = std::make_unique<TSWFStyleChangeRecord>();
    start->SetFill0(1);
    start->SetLine(2);
    start->SetMoveTo(10, 10);
    shape.StartEdges.push_back(std::move(start));
    auto startEdge = std::make_unique<TSWFStraightEdgeRecord>();
    startEdge->SetDelta(5, 5);
    shape.StartEdges.push_back(std::move(startEdge));
    auto end = std::make_unique<TSWFStyleChangeRecord>();
    if (shape.UsesLineStyle2()) end->SetFill0(1);
    end->SetMoveTo(20, 20);
    shape.EndEdges.push_back(std::move(end));
    auto endEdge = std::make_unique<TSWFStraightEdgeRecord>();
    endEdge->SetDelta(10, 10);
    shape.EndEdges.push_back(std::move(endEdge));
  };
  TSWFDefineMorphShape one;
  one.CharacterId = 3;
  build(one);
  EXPECT_EQ(BodyBytes(one), Hex("03 00 00 00 2A 00 00 00 01 00 01 02 03 04 05 06 07 08 02 14 00 28 00 09 09 09 09 0A 0A "
                                "0A 0A 14 00 28 00 09 09 09 09 0A 0A 0A 0A 12 2C AA 56 CA AA 00 00 04 CA 29 9D 4A 00"));
  TSWFDefineMorphShape2 two;
  two.CharacterId = 2;
  build(two);
  EXPECT_EQ(BodyBytes(two), Hex("02 00 00 00 00 00 01 2E 00 00 00 01 00 01 02 03 04 05 06 07 08 02 14 00 28 00 00 00 09 "
                                "09 09 09 0A 0A 0A 0A 14 00 28 00 00 00 09 09 09 09 0A 0A 0A 0A 12 2C AA 56 CA AA 00 12 0C "
                                "CA 29 CE A5 00"));
  // Read from a file, the end widths are kept while the end indexes fit them; an index that does
  // not fit gives way to the canonical width of its kind.
  const auto* row = std::find_if(std::begin(MorphShapeRows), std::end(MorphShapeRows),
                                 [](const TTagCase& r) { return r.Name == std::string("EndWidthsOfOtherMakers"); });
  auto read = TagFromBody<TSWFDefineMorphShape2>(tagDefineMorphShape2, row->Body);
  EXPECT_EQ(BodyBytes(*read), row->Body);
  static_cast<TSWFStyleChangeRecord&>(read->GetEndEdge(0)).SetFill0(1);
  const Bytes written = BodyBytes(*read);
  EXPECT_EQ(written[57], 0x10);
}

TEST(DefineMorphShape, EdgeListsAreWrittenAsTheyReadBack) {
  // An end record inside the start edges is left out; zero curves stay, so both lists keep
  // their pairing.
  TSWFDefineMorphShape shape;
  auto move = std::make_unique<TSWFStyleChangeRecord>();
  move->StateMoveTo = true;
  shape.StartEdges.push_back(std::move(move));
  shape.StartEdges.push_back(std::make_unique<TSWFCurvedEdgeRecord>());
  shape.StartEdges.push_back(std::make_unique<TSWFEndShapeRecord>());
  shape.StartEdges.push_back(std::make_unique<TSWFStraightEdgeRecord>());
  shape.EndEdges.push_back(std::make_unique<TSWFCurvedEdgeRecord>());
  auto back = TagFromBody<TSWFDefineMorphShape>(tagDefineMorphShape, BodyBytes(shape));
  ASSERT_EQ(back->StartEdges.size(), 4u);
  EXPECT_EQ(back->StartEdges[1]->Kind, srCurvedEdge);
  EXPECT_EQ(back->StartEdges[2]->Kind, srStraightEdge);
  EXPECT_EQ(back->StartEdges[3]->Kind, srEnd);
  ASSERT_EQ(back->EndEdges.size(), 2u);
  EXPECT_EQ(back->EndEdges[0]->Kind, srCurvedEdge);
}

TEST(DefineMorphShape2, AssignFromADefineMorphShape) {
  auto source = TagFromBody<TSWFDefineMorphShape>(tagDefineMorphShape, SolidFillOneEdge);
  auto line = std::make_unique<TSWFMorphLineStyle>();
  line->StartWidth = 20;
  line->EndWidth = 60;
  line->StartColor.SetRGBA(PackRGBA(1, 2, 3, 4));
  line->EndColor.SetRGBA(PackRGBA(5, 6, 7, 8));
  source->LineStyles.push_back(std::move(line));

  TSWFDefineMorphShape2 target;
  target.Assign(*source);
  EXPECT_EQ(target.StartEdgeBounds.GetRec(), source->StartBounds.GetRec());
  EXPECT_EQ(target.EndEdgeBounds.GetRec(), source->EndBounds.GetRec());
  ASSERT_EQ(target.LineStyles.size(), 1u);
  const auto* converted = dynamic_cast<const TSWFMorphLineStyle2*>(target.LineStyles[0].get());
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->EndWidth, 60);
  EXPECT_EQ(converted->EndColor.GetRGBA(), PackRGBA(5, 6, 7, 8));
  EXPECT_FALSE(converted->HasFillFlag || converted->JoinStyle != 0);

  auto back = TagFromBody<TSWFDefineMorphShape2>(tagDefineMorphShape2, BodyBytes(target));
  EXPECT_TRUE(back->UsesScalingStrokes);
  EXPECT_FALSE(back->UsesNonScalingStrokes);
  EXPECT_EQ(back->EndEdgeBounds.GetRec(), (TSWFRectRec{0, 400, 0, 400}));
  ASSERT_EQ(back->FillStyles.size(), 1u);
  EXPECT_EQ(back->StartEdges.size(), 3u);
}

TEST(DefineMorphShape2, StrokeFlagsAreRecomputedWhenTheLineStylesChangeThem) {
  TSWFDefineMorphShape2 made;
  made.UsesScalingStrokes = true;
  auto style = std::make_unique<TSWFMorphLineStyle2>();
  style->NoVScaleFlag = true;
  made.LineStyles.push_back(std::move(style));
  made.LineStyles.push_back(std::make_unique<TSWFMorphLineStyle2>());
  const Bytes written = BodyBytes(made);
  // ID, four empty RECTs, then the flags byte.
  EXPECT_EQ(written[6], 0x03);

  // Read with the flags other makers write; a changed line style makes them anew.
  auto read = TagFromBody<TSWFDefineMorphShape2>(tagDefineMorphShape2, BodyBytes(made));
  read->UsesNonScalingStrokes = false;
  EXPECT_EQ(BodyBytes(*read)[6], 0x01);
  read->LineStyles.pop_back();
  EXPECT_EQ(BodyBytes(*read)[6], 0x02);
  EXPECT_TRUE(read->UsesNonScalingStrokes);
  EXPECT_FALSE(read->UsesScalingStrokes);

  // An element without the flags gets them from its line styles; its edge bounds are its bounds
  // when it does not give them.
  auto fromXML = TagFromXML<TSWFDefineMorphShape2>(
      "<DefineMorphShape2 ID=\"1\"><LineStyles><Style StartWidth=\"1\" EndWidth=\"1\" "
      "StartColor=\"#FF000000\" EndColor=\"#FF000000\"/></LineStyles><StartShape XMax=\"10\" "
      "YMax=\"20\"/><EndShape XMax=\"30\" YMax=\"40\" EndXMax=\"5\" EndYMax=\"6\"/></DefineMorphShape2>");
  auto& typed = *fromXML;
  EXPECT_EQ(typed.StartEdgeBounds.GetRec(), (TSWFRectRec{0, 10, 0, 20}));
  EXPECT_EQ(typed.EndEdgeBounds.GetRec(), (TSWFRectRec{0, 5, 0, 6}));
  ASSERT_EQ(typed.LineStyles.size(), 1u);
  EXPECT_NE(dynamic_cast<TSWFMorphLineStyle2*>(typed.LineStyles[0].get()), nullptr);
  BodyBytes(typed);
  EXPECT_TRUE(typed.UsesScalingStrokes);
  EXPECT_FALSE(typed.UsesNonScalingStrokes);
}

TEST(DefineMorphShape, LineStyleElementsTakeTheOwnersClass) {
  const std::string lines =
      "<LineStyles><Style StartWidth=\"20\" EndWidth=\"40\" StartColor=\"#80102030\" EndColor=\"#80405060\"/>"
      "<Style2 StartWidth=\"10\" EndWidth=\"30\" HasFillFlag=\"true\" StartCapStyle=\"0\" EndCapStyle=\"0\" "
      "JoinStyle=\"2\" MiterLimitFactor=\"1.5\" NoClose=\"false\" NoHScaleFlag=\"false\" NoVScaleFlag=\"true\" "
      "PixelHintingFlag=\"false\"><Solid StartColor=\"#FF112233\" EndColor=\"#FF445566\"/></Style2></LineStyles>"
      "<StartShape XMax=\"1\" YMax=\"1\"/><EndShape XMax=\"1\" YMax=\"1\"/>";
  auto plain = TagFromXML("<DefineMorphShape ID=\"1\">" + lines + "</DefineMorphShape>");
  auto plainBack = TagFromBody<TSWFDefineMorphShape>(tagDefineMorphShape, BodyBytes(*plain));
  ASSERT_EQ(plainBack->LineStyles.size(), 2u);
  for (const auto& style : plainBack->LineStyles) EXPECT_EQ(dynamic_cast<TSWFMorphLineStyle2*>(style.get()), nullptr);
  EXPECT_EQ(plainBack->LineStyles[1]->EndWidth, 30);
  EXPECT_EQ(plainBack->LineStyles[1]->EndColor.GetRGBA(), PackRGBA(0x44, 0x55, 0x66, 0xFF));

  auto two = TagFromXML("<DefineMorphShape2 ID=\"1\">" + lines + "</DefineMorphShape2>");
  auto twoBack = TagFromBody<TSWFDefineMorphShape2>(tagDefineMorphShape2, BodyBytes(*two));
  ASSERT_EQ(twoBack->LineStyles.size(), 2u);
  const auto* first = dynamic_cast<TSWFMorphLineStyle2*>(twoBack->LineStyles[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->StartColor.GetRGBA(), PackRGBA(0x10, 0x20, 0x30, 0x80));
  const auto* second = dynamic_cast<TSWFMorphLineStyle2*>(twoBack->LineStyles[1].get());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->MiterLimitFactor, 1.5f);
  ASSERT_NE(dynamic_cast<TSWFMorphColorFill*>(second->FillStyle.get()), nullptr);
}

TEST(DefineMorphShape, MalformedElementsAreConversionErrors) {
  const auto gradient = [](int startRecords, int endRecords) {
    std::string xml = "<DefineMorphShape ID=\"1\"><FillStyles><LinearGradient><Start><Matrix/>";
    for (int i = 0; i < startRecords; ++i) xml += "<Gradient Ratio=\"1\" Color=\"#FF0000FF\"/>";
    xml += "</Start><End><Matrix/>";
    for (int i = 0; i < endRecords; ++i) xml += "<Gradient Ratio=\"2\" Color=\"#FF00FF00\"/>";
    return xml + "</End></LinearGradient></FillStyles><StartShape XMax=\"1\" YMax=\"1\"/>"
                 "<EndShape XMax=\"1\" YMax=\"1\"/></DefineMorphShape>";
  };
  EXPECT_NO_THROW(TagFromXML(gradient(2, 2)));
  EXPECT_NO_THROW(TagFromXML(gradient(15, 15)));
  EXPECT_THROW(TagFromXML(gradient(0, 0)), platform::EConvertError);
  EXPECT_THROW(TagFromXML(gradient(16, 16)), platform::EConvertError);
  EXPECT_THROW(TagFromXML(gradient(20, 20)), platform::EConvertError);
  EXPECT_THROW(TagFromXML(gradient(3, 2)), platform::EConvertError);
  EXPECT_THROW(TagFromXML("<DefineMorphShape ID=\"1\"><FillStyles><RadialGradient/></FillStyles>"
                          "<StartShape XMax=\"1\" YMax=\"1\"/><EndShape XMax=\"1\" YMax=\"1\"/></DefineMorphShape>"),
               platform::EConvertError);
  // A line painted with a fill that the element does not hold.
  EXPECT_THROW(TagFromXML("<DefineMorphShape2 ID=\"1\"><LineStyles><Style2 StartWidth=\"1\" EndWidth=\"1\" "
                          "HasFillFlag=\"true\" StartCapStyle=\"0\" EndCapStyle=\"0\" JoinStyle=\"0\" NoClose=\"0\" "
                          "NoHScaleFlag=\"0\" NoVScaleFlag=\"0\" PixelHintingFlag=\"0\"/></LineStyles>"
                          "<StartShape XMax=\"1\" YMax=\"1\"/><EndShape XMax=\"1\" YMax=\"1\"/></DefineMorphShape2>"),
               platform::EConvertError);
  // Both states are required.
  EXPECT_THROW(TagFromXML("<DefineMorphShape ID=\"1\"><StartShape XMax=\"1\" YMax=\"1\"/></DefineMorphShape>"),
               platform::EConvertError);
}

TEST(DefineMorphShape, FocalPointsThroughXML) {
  // Stored 255 is written as 1; a hand-written -1.5 is limited to -255.
  TSWFDefineMorphShape shape;
  auto focal = std::make_unique<TSWFMorphFocalGradientFill>();
  focal->GradientCount = 1;
  focal->StartFocalPoint = 255;
  focal->EndFocalPoint = -300;
  shape.FillStyles.push_back(std::move(focal));
  const std::string xml = TagXML(shape);
  EXPECT_NE(xml.find("<Start FocalPoint=\"1\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("FocalPointField=\"-300\""), std::string::npos) << xml;
  auto read = TagFromXML<TSWFDefineMorphShape>(
      "<DefineMorphShape ID=\"1\"><FillStyles><FocalGradient><Start FocalPoint=\"-1.5\"><Matrix/>"
      "<Gradient Ratio=\"0\" Color=\"#FF000000\"/></Start><End FocalPoint=\"0.5\"><Matrix/>"
      "<Gradient Ratio=\"0\" Color=\"#FF000000\"/></End></FocalGradient></FillStyles>"
      "<StartShape XMax=\"1\" YMax=\"1\"/><EndShape XMax=\"1\" YMax=\"1\"/></DefineMorphShape>");
  const auto& fill = dynamic_cast<const TSWFMorphFocalGradientFill&>(*read->FillStyles.at(0));
  EXPECT_EQ(fill.StartFocalPoint, -255);
  EXPECT_EQ(fill.EndFocalPoint, 128);
}

TEST(DefineMorphShape2, ALineStyle2FlaggedWithoutFillIsRefusedOnWriting) {
  TSWFDefineMorphShape2 shape;
  auto style = std::make_unique<TSWFMorphLineStyle2>();
  style->HasFillFlag = true;
  shape.LineStyles.push_back(std::move(style));
  EXPECT_THROW(BodyBytes(shape), platform::EConvertError);
  EXPECT_THROW(TagXML(shape), platform::EConvertError);
}

TEST(DefineMorphShape, MinVersions) {
  EXPECT_EQ(TSWFDefineMorphShape().MinVersion(), 3);
  EXPECT_EQ(TSWFDefineMorphShape2().MinVersion(), 8);
}

TEST(DefineMorphShape, MalformedBodiesStayRawAndTheNextTagIsRead) {
  swftest::ExpectHostileBodiesStayRaw({
      // A morph fill of type 0x99.
      {"unknown fill type", tagDefineMorphShape, Hex("01 00 00 00 00 00 00 00 01 99 00 00 00 00"),
       "Fill style type 0x99 unknown"},
      // Four empty RECTs, the flags byte, the offset, no fills and one MORPHLINESTYLE2 (widths 1
      // and 1, the fill flag 0x08) painted with a fill of type 0x33.
      {"unknown line fill type", tagDefineMorphShape2,
       Hex("01 00 00 00 00 00 00 00 00 00 00 00 01 01 00 01 00 08 00 33 00 00 00 00"), "Fill style type 0x33 unknown"},
      // A morph linear gradient of no records (count byte 0x00), which the XML form cannot hold.
      {"gradient of no records", tagDefineMorphShape, Hex("01 00 00 00 00 00 00 00 01 10 00 00 00 00 00 00 00 00"),
       "Morph gradient fill of type 0x10: 0 records, a morph gradient holds 1 to 15"},
      // 0xFFFF fill styles announced, four bytes follow.
      {"oversized fill count", tagDefineMorphShape, Hex("01 00 00 00 00 00 00 00 FF FF FF 00 00 00 00"),
       "Morph fill styles: 65535 of at least 5 bytes each cannot stand in the 4 bytes left"},
      // The end edges never come.
      {"end edges missing", tagDefineMorphShape, Hex("01 00 00 00 04 00 00 00 00 00 00 00"),
       "1 bytes wanted at position 14, 0 left"},
  });
}

// The Offset says where the end edges start, counted from its end; the reader finds them after
// the start edges, and a tag whose Offset points anywhere else is kept raw with its bytes, since
// the writer would put the right one there.
TEST(DefineMorphShape, EndEdgeOffsetsThatMissTheEndEdgesStayRaw) {
  // No styles and two lone end records: the end edges start 4 bytes after the Offset (bytes 4-7).
  const auto empty = [](const char* offset) { return Hex(std::string("01 00 00 00 ") + offset + " 00 00 00 00 00 00"); };
  // StrokeFlagsAsRead: Offset 0x15 at bytes 7-10.
  const auto morph2 = [](const char* offset) {
    return Hex(std::string("04 00 00 00 00 00 01 ") + offset +
               " 00 00 00 01 14 00 14 00 04 00 01 01 01 01 02 02 02 02 01 23 98 A0 00 00 04 1A 0A 00");
  };
  swftest::ExpectHostileBodiesStayRaw({
      {"one byte past the end edges", tagDefineMorphShape, empty("05 00 00 00"),
       "DefineMorphShape 1: end edges Offset 5, but the end edges start 4 bytes after it"},
      {"inside the start edges", tagDefineMorphShape, empty("03 00 00 00"), "end edges Offset 3"},
      {"offset 0", tagDefineMorphShape, empty("00 00 00 00"), "end edges Offset 0"},
      {"past the body", tagDefineMorphShape, empty("FF FF FF FF"), "end edges Offset 4294967295"},
      {"DefineMorphShape2 one byte short", tagDefineMorphShape2, morph2("14 00"),
       "DefineMorphShape2 4: end edges Offset 20, but the end edges start 21 bytes after it"},
      {"DefineMorphShape2 high byte set", tagDefineMorphShape2, morph2("15 01"), "end edges Offset 277"},
  });
}

// Shape records: the bit strings of edges and style changes, the reader's state across new
// styles, the copy, and the XML form of a sequence.
#include "TagFixtures.h"

#include "support/TestSupport.h"

#include "swf/XMLValues.h"
#include "swf/records/ShapeRecords.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

using namespace swf;
using swftest::ElementOf;
using swftest::RecordBytes;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

TSWFShapeRecordList ReadRecords(const Bytes& bytes, std::uint8_t fillBits = 0, std::uint8_t lineBits = 0,
                                const TSWFStyleForm& form = {}) {
  TSWFShapeRecordList records;
  TBitsEngine in(bytes);
  ReadShapeRecords(in, records, fillBits, lineBits, form);
  EXPECT_TRUE(in.AtEnd());
  return records;
}

Bytes WriteRecords(TSWFShapeRecordList& records, std::uint8_t fillBits = 0, std::uint8_t lineBits = 0) {
  TBitsEngine out;
  WriteShapeRecords(out, records, fillBits, lineBits);
  return out.TakeBytes();
}

std::unique_ptr<TSWFStraightEdgeRecord> Edge(std::int32_t x, std::int32_t y) {
  auto edge = std::make_unique<TSWFStraightEdgeRecord>();
  edge->X = x;
  edge->Y = y;
  return edge;
}

}  // namespace

TEST(ShapeRecords, StraightEdgeBitStrings) {
  const struct {
    std::int32_t X, Y;
    Bytes Bits;
  } cases[] = {
      {5, 0, Hex("C8 50")},   // 11 0010 0 0 0101: n = 4, horizontal
      {0, -3, Hex("C5 A0")},  // 11 0001 0 1 101: n = 3, vertical
      {-1, 1, Hex("C3 A0")},  // 11 0000 1 11 01: n = 2, general
      {0, 0, Hex("C1 00")},   // 11 0000 0 1 00: a vertical line of 0 in two bits
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(std::to_string(item.X) + "," + std::to_string(item.Y));
    auto edge = Edge(item.X, item.Y);
    EXPECT_EQ(RecordBytes(*edge), item.Bits);
    TSWFShapeRecordList records;
    records.push_back(std::move(edge));
    const TSWFShapeRecordList back = ReadRecords(WriteRecords(records));
    ASSERT_EQ(back.size(), 2u);
    const auto& read = dynamic_cast<const TSWFStraightEdgeRecord&>(*back[0]);
    EXPECT_EQ(read.Kind, srStraightEdge);
    EXPECT_EQ(std::make_pair(read.X, read.Y), std::make_pair(item.X, item.Y));
    EXPECT_EQ(back[1]->Kind, srEnd);
  }
}

TEST(ShapeRecords, DeltasBeyondSeventeenBitsAreRefused) {
  EXPECT_NO_THROW(RecordBytes(*Edge(65535, -65535)));
  EXPECT_NO_THROW(RecordBytes(*Edge(-65536, 0)));  // the lowest 17-bit value
  EXPECT_THROW(RecordBytes(*Edge(65536, 0)), platform::ERangeError);
  EXPECT_THROW(RecordBytes(*Edge(0, -65537)), platform::ERangeError);
  TSWFCurvedEdgeRecord curve;
  curve.AnchorY = 70000;
  EXPECT_THROW(RecordBytes(curve), platform::ERangeError);
}

TEST(ShapeRecords, ZeroCurveKeepsItsPlace) {
  TSWFShapeRecordList records;
  records.push_back(std::make_unique<TSWFCurvedEdgeRecord>());
  const Bytes bytes = WriteRecords(records);
  EXPECT_EQ(bytes, Hex("80 00 00"));
  const TSWFShapeRecordList back = ReadRecords(bytes);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->Kind, srCurvedEdge);
}

TEST(ShapeRecords, MoveToBitOnlyWhenNoFlagIsSet) {
  // Only new styles (two empty arrays): no move-to, the arrays and the new widths.
  TSWFStyleChangeRecord styles;
  styles.GetNewFillStyles();
  EXPECT_EQ(RecordBytes(styles), Hex("40 00 00 00"));
  // No flag at all: written as a move to its point, so it cannot read as the end record.
  TSWFStyleChangeRecord bare;
  bare.X = 3;
  bare.Y = -2;
  EXPECT_EQ(RecordBytes(bare), Hex("04 6F 00"));
  // A move-to of 31 bits; beyond them it is refused.
  TSWFStyleChangeRecord far;
  far.StateMoveTo = true;
  far.X = -1073741824;
  EXPECT_NO_THROW(RecordBytes(far));
  far.X = 1073741824;
  EXPECT_THROW(RecordBytes(far), platform::ERangeError);
}

TEST(ShapeRecords, NewStylesSetTheWidthsOfTheRecordsAfterThem) {
  // New styles with the widths byte 0x21; then Fill0 = 3 in 2 bits and Line = 1 in 1 bit.
  const TSWFShapeRecordList records = ReadRecords(Hex("40 00 00 21 2B 80"));
  ASSERT_EQ(records.size(), 3u);
  const auto& change = dynamic_cast<const TSWFStyleChangeRecord&>(*records[1]);
  EXPECT_TRUE(change.StateFillStyle0 && change.StateLineStyle);
  EXPECT_EQ(change.Fill0, 3);
  EXPECT_EQ(change.Line, 1);
  EXPECT_EQ(records[2]->Kind, srEnd);

  // Writing 3 new fills and 1 new line gives the counts 2 and 1, kept for the owner.
  TSWFStyleChangeRecord record;
  for (int i = 0; i < 3; ++i) record.GetNewFillStyles().push_back(CreateFillStyle(fillSolid));
  record.GetNewLineStyles().push_back(std::make_unique<TSWFLineStyle>());
  record.HasAlpha = false;
  const Bytes bits = RecordBytes(record);
  EXPECT_EQ(bits.back(), 0x21);
  EXPECT_EQ(record.FillBits, 2);
  EXPECT_EQ(record.LineBits, 1);
}

TEST(ShapeRecords, ReaderWithoutOwnerTakesRGBAAndLineStyle) {
  // New styles: one solid fill 01 02 03 04, one line of width 20 and colour 05 06 07 08.
  const TSWFShapeRecordList records =
      ReadRecords(Hex("40 01 00 01 02 03 04 01 14 00 05 06 07 08 00 00"));
  const auto& change = dynamic_cast<const TSWFStyleChangeRecord&>(*records[0]);
  ASSERT_TRUE(change.StateNewStyles);
  ASSERT_EQ(change.NewFillStyles->size(), 1u);
  EXPECT_EQ(dynamic_cast<TSWFColorFill&>(*change.NewFillStyles->at(0)).Color.GetRGBA(), PackRGBA(1, 2, 3, 4));
  ASSERT_EQ(change.NewLineStyles->size(), 1u);
  EXPECT_EQ(dynamic_cast<TSWFLineStyle2*>(change.NewLineStyles->at(0).get()), nullptr);
  EXPECT_EQ(change.NewLineStyles->at(0)->Color.GetRGBA(), PackRGBA(5, 6, 7, 8));
}

TEST(ShapeRecords, FiveZeroFlagsEndTheSequence) {
  TSWFShapeRecordList records;
  const Bytes bytes = Hex("00 FF FF");
  TBitsEngine in(bytes);
  ReadShapeRecords(in, records, 0, 0);
  EXPECT_EQ(records.size(), 1u);
  EXPECT_EQ(in.BytesLeft(), 2u);
}

TEST(ShapeRecords, CopyShapeRecords) {
  const auto five = [] {
    TSWFShapeRecordList list;
    for (int i = 0; i < 5; ++i) list.push_back(Edge(i, 0));
    return list;
  };
  TSWFShapeRecordList target = five();
  CopyShapeRecords({}, target);
  EXPECT_TRUE(target.empty());

  TSWFShapeRecordList source;
  auto change = std::make_unique<TSWFStyleChangeRecord>();
  change->SetLine(1);
  change->GetNewLineStyles().push_back(std::make_unique<TSWFLineStyle2>());
  source.push_back(std::move(change));
  source.push_back(std::make_unique<TSWFEndShapeRecord>());
  target = five();
  CopyShapeRecords(source, target);
  ASSERT_EQ(target.size(), 7u);
  const auto& copied = dynamic_cast<const TSWFStyleChangeRecord&>(*target[5]);
  EXPECT_TRUE(copied.StateLineStyle && copied.StateNewStyles);
  EXPECT_FALSE(copied.StateFillStyle0);
  ASSERT_EQ(copied.NewLineStyles->size(), 1u);
  EXPECT_NE(dynamic_cast<TSWFLineStyle2*>(copied.NewLineStyles->at(0).get()), nullptr);
  EXPECT_EQ(target[6]->Kind, srEnd);
  EXPECT_THROW(target[0]->Assign(*target[6]), platform::EConvertError);
  // Assigned to itself, a style change keeps its new styles (one copy, not two, nor none).
  target[5]->Assign(*target[5]);
  ASSERT_EQ(copied.NewLineStyles->size(), 1u);
  EXPECT_NE(dynamic_cast<TSWFLineStyle2*>(copied.NewLineStyles->at(0).get()), nullptr);
}

TEST(ShapeRecords, EdgesOfEveryFormAndWidthReadBack) {
  // Edges of every line form and every bit count in one sequence, with move-tos (read field by
  // field) between them, so edges start at every bit offset; curves too wide for one 64-bit
  // window are read field by field too. Every record comes back with its values and its form.
  std::mt19937 random(5);
  TSWFShapeRecordList made;
  for (unsigned bits = 2; bits <= MaxEdgeBits; ++bits) {
    const std::int32_t top = (1 << (bits - 1)) - 1;
    const auto value = [&] { return static_cast<std::int32_t>(random() % (2 * top + 2)) - top - 1; };
    for (const std::uint8_t line : {lineGeneral, lineVertical, lineHorizontal}) {
      auto edge = std::make_unique<TSWFStraightEdgeRecord>();
      edge->X = line == lineVertical ? 0 : value();
      edge->Y = line == lineHorizontal ? 0 : value();
      edge->Form = {static_cast<std::uint8_t>(bits), line};
      made.push_back(std::move(edge));
    }
    auto curve = std::make_unique<TSWFCurvedEdgeRecord>();
    curve->SetDeltas(value(), value(), value(), -top - 1);
    curve->Form.Bits = static_cast<std::uint8_t>(bits);
    made.push_back(std::move(curve));
    auto move = std::make_unique<TSWFStyleChangeRecord>();
    move->SetMoveTo(value(), static_cast<std::int32_t>(bits));
    made.push_back(std::move(move));
  }
  const auto same = [](const TSWFShapeRecord& a, const TSWFShapeRecord& b) {
    if (a.Kind != b.Kind) return false;
    if (a.Kind == srStyleChange) {
      const auto& x = static_cast<const TSWFStyleChangeRecord&>(a);
      const auto& y = static_cast<const TSWFStyleChangeRecord&>(b);
      return x.X == y.X && x.Y == y.Y;
    }
    if (a.Kind == srCurvedEdge) {
      const auto& x = static_cast<const TSWFCurvedEdgeRecord&>(a);
      const auto& y = static_cast<const TSWFCurvedEdgeRecord&>(b);
      return x.ControlX == y.ControlX && x.ControlY == y.ControlY && x.AnchorX == y.AnchorX &&
             x.AnchorY == y.AnchorY && x.Form == y.Form;
    }
    const auto& x = static_cast<const TSWFStraightEdgeRecord&>(a);
    const auto& y = static_cast<const TSWFStraightEdgeRecord&>(b);
    return x.X == y.X && x.Y == y.Y && x.Form == y.Form;
  };
  const Bytes bytes = WriteRecords(made);
  const TSWFShapeRecordList back = ReadRecords(bytes);
  ASSERT_EQ(back.size(), made.size() + 1);
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(same(*back[i], *made[i])) << i;
  // The records read give the bytes again.
  TSWFShapeRecordList copy;
  CopyShapeRecords(back, copy);
  EXPECT_EQ(WriteRecords(copy), bytes);
}

TEST(ShapeRecords, ListKeepsRecordsReadAndGivenAndCopiesItself) {
  // Records read (edges made in place, a style change on the heap) and records given to the list
  // side by side; a record given keeps its address as the list grows.
  TSWFShapeRecordList made;
  auto move = std::make_unique<TSWFStyleChangeRecord>();
  move->SetMoveTo(3, -4);
  made.push_back(std::move(move));
  made.push_back(Edge(5, 0));
  made.push_back(std::make_unique<TSWFCurvedEdgeRecord>());
  TSWFShapeRecordList list = ReadRecords(WriteRecords(made));
  ASSERT_EQ(list.size(), 4u);
  auto given = std::make_unique<TSWFCurvedEdgeRecord>();
  given->SetDeltas(1, 2, 3, 4);
  const TSWFShapeRecord* address = given.get();
  list.push_back(std::move(given));
  for (int i = 0; i < 100; ++i) list.Add<TSWFStraightEdgeRecord>().SetDelta(i, 1);
  EXPECT_EQ(list[4].get(), address);
  EXPECT_THROW(list.push_back(nullptr), platform::EListError);
  EXPECT_THROW(list.at(list.size()), std::out_of_range);
  std::vector<std::uint8_t> kinds;
  for (const auto& record : list) kinds.push_back(record->Kind);
  EXPECT_EQ(std::vector<std::uint8_t>(kinds.begin(), kinds.begin() + 6),
            (std::vector<std::uint8_t>{srStyleChange, srStraightEdge, srCurvedEdge, srEnd, srCurvedEdge, srStraightEdge}));
  EXPECT_EQ(dynamic_cast<const TSWFStraightEdgeRecord&>(*list[104]).X, 99);
  // A list copied into itself gains one copy of itself, records in place included.
  const auto bytesOf = [](TSWFShapeRecord& record) {
    TBitsEngine out;
    record.WriteToStream(out);
    out.FlushBits(true);
    return out.TakeBytes();
  };
  const std::size_t size = list.size();
  CopyShapeRecords(list, list);
  ASSERT_EQ(list.size(), 2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    ASSERT_EQ(list[size + i]->Kind, list[i]->Kind) << i;
    EXPECT_EQ(bytesOf(*list[size + i]), bytesOf(*list[i])) << i;
  }
}

TEST(ShapeRecords, HeapIndexesNameEveryHeapRecordFromAnyIndexShortOrLong) {
  // The loops over style changes go through HeapIndexes: a short list finds them by looking at
  // its records, a long one keeps an index from its 64th record on. Both must name every record
  // on the heap (style changes, and records given to push_back) and no other, from any index.
  TSWFShapeRecordList list;
  std::vector<std::size_t> heap;
  const auto check = [&](const char* when) {
    for (std::size_t from = 0; from <= list.size() + 1; ++from) {
      std::vector<std::size_t> found;
      for (const std::size_t i : list.HeapIndexes(from)) found.push_back(i);
      std::vector<std::size_t> expected;
      for (const std::size_t i : heap)
        if (i >= from) expected.push_back(i);
      ASSERT_EQ(found, expected) << when << ", " << list.size() << " records, from " << from;
    }
  };
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < 150; ++i) {
      if (i % 7 == 0 || i == 63 || i == 64) {
        heap.push_back(list.size());
        list.Add<TSWFStyleChangeRecord>();
      } else if (i % 11 == 0) {
        heap.push_back(list.size());
        list.push_back(Edge(1, 1));
      } else {
        list.Add<TSWFCurvedEdgeRecord>();
      }
      if (i == 10 || i == 62 || i == 63 || i == 64 || i == 149) check(round == 0 ? "new list" : "after clear");
    }
    list.clear();
    heap.clear();
    check("cleared");
  }
}

namespace {

TSWFShapeRecordList RecordsFromXML(const std::string& xml, std::uint8_t factor) {
  platform::TXMLDocument doc;
  const platform::IXMLNode element = ElementOf(doc, xml);
  CoordFactor = factor;
  TSWFShapeRecordList records;
  ReadShapeRecordsXML(element, records, {});
  CoordFactor = 1;
  return records;
}

}  // namespace

TEST(ShapeRecordsXML, CoordinatesAndNames) {
  const TSWFShapeRecordList records =
      RecordsFromXML("<Edges><MoveTo X=\"20\" Y=\"40\"/><line X=\"1\" Y=\"0\"/><LINE X=\"0\" Y=\"-2\"/><Dot/>"
                     "<Curve ControlX=\"1\" ControlY=\"2\" AnchorX=\"3\" AnchorY=\"4\"/></Edges>",
                     20);
  ASSERT_EQ(records.size(), 5u);
  const auto& move = dynamic_cast<const TSWFStyleChangeRecord&>(*records[0]);
  EXPECT_TRUE(move.StateMoveTo);
  EXPECT_EQ(std::make_pair(move.X, move.Y), std::make_pair(400, 800));
  EXPECT_EQ(records[1]->Kind, srStraightEdge);
  EXPECT_EQ(dynamic_cast<const TSWFStraightEdgeRecord&>(*records[1]).X, 20);
  EXPECT_EQ(dynamic_cast<const TSWFStraightEdgeRecord&>(*records[2]).Y, -40);
  EXPECT_EQ(dynamic_cast<const TSWFCurvedEdgeRecord&>(*records[3]).AnchorY, 80);
  EXPECT_EQ(records[4]->Kind, srEnd);

  // A middle End stays where it is; no second one after a last End; none for an empty node.
  EXPECT_EQ(RecordsFromXML("<Edges><Line X=\"1\" Y=\"0\"/><End/><Line X=\"1\" Y=\"0\"/><End/></Edges>", 1).size(), 4u);
  EXPECT_EQ(RecordsFromXML("<Edges/>", 1).size(), 1u);

  // Writing truncates toward zero.
  TSWFShapeRecordList list;
  auto change = std::make_unique<TSWFStyleChangeRecord>();
  change->StateMoveTo = true;
  change->X = -25;
  list.push_back(std::move(change));
  platform::TXMLDocument doc;
  const platform::IXMLNode node = doc.CreateDocumentElement("Edges");
  CoordFactor = 20;
  WriteShapeRecordsXML(node, list, true);
  CoordFactor = 1;
  EXPECT_EQ(node.XML(), "<Edges><MoveTo X=\"-1\" Y=\"0\"/></Edges>");
}

TEST(ShapeRecordsXML, EmptyNewStyleArraysComeBack) {
  TSWFShapeRecordList list;
  auto change = std::make_unique<TSWFStyleChangeRecord>();
  change->GetNewFillStyles();
  list.push_back(std::move(change));
  platform::TXMLDocument doc;
  const platform::IXMLNode node = doc.CreateDocumentElement("Edges");
  WriteShapeRecordsXML(node, list, true);
  const TSWFShapeRecordList back = RecordsFromXML(node.XML(), 1);
  ASSERT_EQ(back.size(), 2u);
  const auto& read = dynamic_cast<const TSWFStyleChangeRecord&>(*back[0]);
  EXPECT_TRUE(read.StateNewStyles);
  EXPECT_FALSE(read.StateMoveTo);
}

TEST(ShapeRecords, NewStyleWidthsAloneHoldEveryIndexOfTheirStyles) {
  // Read with the widths 0x11 after two new fills: written alone, the record does not know the
  // records after it, so its fill width becomes the 2 bits its styles can need; the kept line
  // width, wider than none, stays.
  const TSWFShapeRecordList records = ReadRecords(Hex("40 02 00 01 02 03 04 00 05 06 07 08 00 11 00"));
  const auto& change = dynamic_cast<const TSWFStyleChangeRecord&>(*records[0]);
  EXPECT_EQ(change.NewStylesForm.Bits, (TSWFIndexBitsForm{1, 1}));
  EXPECT_EQ(RecordBytes(change).back(), 0x21);
  // In its sequence the kept widths hold what the records after it need.
  TSWFShapeRecordList copy;
  CopyShapeRecords(records, copy);
  EXPECT_EQ(WriteRecords(copy), Hex("40 02 00 01 02 03 04 00 05 06 07 08 00 11 00"));
}

TEST(ShapeRecordsXML, KeptFormsOutsideTheirFieldsAreRefused) {
  for (const char* xml : {"<Edges><Line X=\"1\" Y=\"0\" Bits=\"1\"/></Edges>",
                          "<Edges><Curve ControlX=\"1\" ControlY=\"0\" AnchorX=\"1\" AnchorY=\"0\" Bits=\"18\"/></Edges>",
                          "<Edges><MoveTo X=\"1\" Y=\"0\" MoveBits=\"32\"/></Edges>",
                          "<Edges><MoveTo FillBits=\"16\"/></Edges>"}) {
    EXPECT_THROW(RecordsFromXML(xml, 1), platform::ERangeError) << xml;
  }
  EXPECT_THROW(RecordsFromXML("<Edges><Line X=\"0\" Y=\"1\" Form=\"Diagonal\"/></Edges>", 1), platform::EConvertError);
  // Kept forms the values do not fit give way: X 5 is written as a horizontal line of 4 bits.
  TSWFShapeRecordList list = RecordsFromXML("<Edges><Line X=\"5\" Y=\"0\" Form=\"Vertical\" Bits=\"3\"/></Edges>", 1);
  EXPECT_EQ(WriteRecords(list), Hex("C8 50 00"));
}

TEST(ShapeRecordsXML, EdgeAttributesInAnyOrderTheFirstOfANameAndTheirErrors) {
  struct Case {
    const char* edge;
    // The values read (X, Y or the four of a curve, then Bits and the line form), or the error.
    std::vector<std::int32_t> values;
    const char* error;
  };
  const Case cases[] = {
      {R"(<Line Y="2" Form="Vertical" X="0" Bits="4"/>)", {0, 2, 4, lineVertical}, nullptr},
      {R"(<Line X="1" X="7" Y="2" Y="8" Bits="3" Bits="9"/>)", {1, 2, 3, lineNone}, nullptr},
      {R"(<Line Other="5" X="-1" Y="0"/>)", {-1, 0, NoKeptBits, lineNone}, nullptr},
      {R"(<Curve AnchorY="4" ControlX="1" AnchorX="3" ControlY="2"/>)", {1, 2, 3, 4, NoKeptBits}, nullptr},
      {R"(<Curve ControlX="1" ControlY="2" AnchorX="3" AnchorY="4" AnchorX="9" Bits="17"/>)", {1, 2, 3, 4, 17},
       nullptr},
      {R"(<Line Y="2"/>)", {}, "Element \"Line\", attribute \"X\": the attribute is missing"},
      {R"(<Line X="1" Y="two"/>)", {}, "Element \"Line\", attribute \"Y\": 'two' is not a valid integer value"},
      {R"(<Curve ControlX="1" AnchorX="3" AnchorY="4"/>)", {},
       "Element \"Curve\", attribute \"ControlY\": the attribute is missing"},
      {R"(<Line X="1" Y="0" Bits="32"/>)", {}, "Bits: value 32 does not fit in a 5-bit field"},
      {R"(<Line X="1" Y="0" Bits="1"/>)", {}, "Element \"Line\", attribute \"Bits\": 1 is not 2 to 17"},
      {R"(<Line X="1" Y="0" Form="Diagonal"/>)", {},
       "Element \"Line\", attribute \"Form\": 'Diagonal' is not General, Vertical or Horizontal"},
  };
  for (const Case& c : cases) {
    const std::string xml = std::string("<Edges>") + c.edge + "</Edges>";
    if (c.error != nullptr) {
      EXPECT_EQ(testsupport::RaisedMessage([&] { RecordsFromXML(xml, 1); }), c.error) << xml;
      continue;
    }
    const TSWFShapeRecordList records = RecordsFromXML(xml, 1);
    ASSERT_EQ(records.size(), 2u) << xml;
    std::vector<std::int32_t> values;
    if (records[0]->Kind == srStraightEdge) {
      const auto& line = dynamic_cast<const TSWFStraightEdgeRecord&>(*records[0]);
      values = {line.X, line.Y, line.Form.Bits, line.Form.Line};
    } else {
      const auto& curve = dynamic_cast<const TSWFCurvedEdgeRecord&>(*records[0]);
      values = {curve.ControlX, curve.ControlY, curve.AnchorX, curve.AnchorY, curve.Form.Bits};
    }
    EXPECT_EQ(values, c.values) << xml;
  }
}

TEST(ShapeRecords, PaddingBeforeNewStylesIsKept) {
  const struct {
    const char* Name;
    std::uint8_t FillBits;
    Bytes Bits;
    std::uint8_t Padding;
  } cases[] = {
      {"new styles only, bits 01", 0, Hex("41 00 00 00 00"), 1},
      {"new styles only, bits 11, end padding 11", 0, Hex("43 00 00 00 03"), 3},
      {"Fill0 1 in 1 bit, bit 1", 1, Hex("4B 00 00 00 00"), 1},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    TSWFShapeRecordList records = ReadRecords(item.Bits, item.FillBits);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(dynamic_cast<const TSWFStyleChangeRecord&>(*records[0]).NewStylesForm.Padding, item.Padding);
    EXPECT_EQ(WriteRecords(records, item.FillBits), item.Bits);
    platform::TXMLDocument doc;
    const platform::IXMLNode node = doc.CreateDocumentElement("Edges");
    WriteShapeRecordsXML(node, records, true);
    EXPECT_NE(node.XML().find("Padding=\"" + std::to_string(item.Padding) + "\">"), std::string::npos) << node.XML();
    TSWFShapeRecordList back = RecordsFromXML(node.XML(), 1);
    EXPECT_EQ(WriteRecords(back, item.FillBits), item.Bits) << node.XML();
  }
  // Once the record takes the one bit left free, the two bits 11 no longer fit: zeros there.
  TSWFShapeRecordList records = ReadRecords(Hex("43 00 00 00 00"));
  dynamic_cast<TSWFStyleChangeRecord&>(*records[0]).SetFill0(1);
  EXPECT_EQ(WriteRecords(records, 1), Hex("4A 00 00 00 00"));
  // A record made new pads with zeros and carries no attribute.
  TSWFShapeRecordList made;
  made.push_back(std::make_unique<TSWFStyleChangeRecord>());
  dynamic_cast<TSWFStyleChangeRecord&>(*made[0]).GetNewFillStyles();
  EXPECT_EQ(WriteRecords(made), Hex("40 00 00 00 00"));
  platform::TXMLDocument doc;
  const platform::IXMLNode node = doc.CreateDocumentElement("Edges");
  WriteShapeRecordsXML(node, made, true);
  EXPECT_EQ(node.XML().find("Padding"), std::string::npos) << node.XML();
}

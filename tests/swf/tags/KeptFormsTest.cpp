// RECT, MATRIX and CXFORM records stored in another encoding than the fewest bits (wider counts,
// zero values with a count, an axis stored max first, padding bits set): the tags that hold them
// come back byte for byte, alone, through XML and after Assign; a value changed through a setter
// gives the fewest bits again.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFTagFactory.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/Placement.h"
#include "swf/records/MorphStyles.h"
#include "swf/records/Styles.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/MorphShapes.h"
#include "swf/tags/Shapes.h"

#include "platform/XMLNode.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace swf;
using swftest::Bytes;
using swftest::TagBytes;
using swftest::TTagCase;
using swftest::WrittenBy;
using testsupport::Hex;

namespace {

// A PlaceObject2 head: flags, depth 1, character 1.
void PlaceHead(TBitsEngine& be, std::uint8_t flags) {
  be.WriteByte(flags);
  be.WriteWord(1);
  be.WriteWord(1);
}

using swftest::WideScaleMatrix;

// A CXFORMWITHALPHA with add terms 1, 2, 3, 4 in 8 bits (4 would do) and padding bits 11.
void WideTransform(TBitsEngine& be, bool alpha) {
  be.WriteBit(true);
  be.WriteBit(false);
  be.WriteBits(8, 4);
  be.WriteSBits(1, 8);
  be.WriteSBits(2, 8);
  be.WriteSBits(3, 8);
  if (alpha) be.WriteSBits(4, 8);
  be.WriteBits(alpha ? 3 : 0, alpha ? 2 : 2);
  be.FlushBits(true);
}

const std::vector<TTagCase>& KeptFormRows() {
  static const std::vector<TTagCase> rows = {
      // A translation of (0, 0) stored with a 1-bit count, as authoring tools write it.
      {"PlaceObject2TranslateZeroInOneBit", tagPlaceObject2, 6, Hex("06 01 00 01 00 02 00"),
       {{"Matrix/TranslateBits", "1"}}},
      {"PlaceObject2WideScale", tagPlaceObject2, 6, WrittenBy([](TBitsEngine& be) {
         PlaceHead(be, 0x06);
         WideScaleMatrix(be);
       }),
       {{"Matrix/ScaleBits", "20"}, {"Matrix/TranslateBits", "9"}}},
      // The matrix's last byte padded with 1 bits.
      {"PlaceObject2MatrixPadding", tagPlaceObject2, 6, Hex("06 01 00 01 00 02 7F"), {{"Matrix/Padding", "127"}}},
      {"PlaceObject2WideTransformWithPadding", tagPlaceObject2, 6, WrittenBy([](TBitsEngine& be) {
         PlaceHead(be, 0x0A);
         WideTransform(be, true);
       }),
       {{"ColorTransform/Bits", "8"}, {"ColorTransform/Padding", "3"}}},
      {"PlaceObjectWideTransform", 4, 3, WrittenBy([](TBitsEngine& be) {
         be.WriteWord(1);
         be.WriteWord(1);
         be.WriteMatrix({});
         WideTransform(be, false);
       }),
       {{"ColorTransform/Bits", "8"}}},
      {"ButtonCxformWide", tagDefineButtonCxform, 6, WrittenBy([](TBitsEngine& be) {
         be.WriteWord(3);
         WideTransform(be, false);
         WideTransform(be, false);
       }),
       {{"ColorTransform/Bits", "8"}}},
      // Shape bounds 0..100 in 10 bits (8 would do), with the X axis stored max first.
      {"ShapeBoundsWideAndReversed", tagDefineShape, 6, WrittenBy([](TBitsEngine& be) {
         be.WriteWord(1);
         be.WriteBits(10, 5);
         be.WriteSBits(100, 10);
         be.WriteSBits(0, 10);
         be.WriteSBits(0, 10);
         be.WriteSBits(100, 10);
         be.FlushBits(true);
         be.WriteByte(0);  // no fill styles
         be.WriteByte(0);  // no line styles
         be.WriteByte(0);  // 0 fill bits, 0 line bits
         be.WriteByte(0);  // end of the records
       }),
       {{"RectBits", "10"}, {"Reversed", "X"}, {"XMax", "100"}}},
      // A shape's end record padded with 1 bits.
      {"ShapeEndPaddedWithOnes", tagDefineShape, 6, Hex("01 00 00 00 00 00 03"), {}},
      // A DefineFont2 glyph whose first record moves without naming a fill style: the writer of a
      // glyph made new would make it name fill style 1.
      {"Font2GlyphFirstRecordWithoutFill", 48, 6, Hex("01 00 00 00 00 01 00 04 00 08 00 10 04 20 00 41"), {}},
  };
  return rows;
}

QUILLON_TAG_HARNESS(KeptForms, KeptFormRows());

std::unique_ptr<TSWFObject> ReadRow(const std::string& name) {
  for (const TTagCase& row : KeptFormRows())
    if (row.Name == name) return swftest::ReadBody(row.Code, row.Body);
  ADD_FAILURE() << "no row " << name;
  return nullptr;
}

TEST(KeptForms, ASetterGivesTheFewestBitsAgain) {
  auto place = ReadRow("PlaceObject2TranslateZeroInOneBit");
  auto& placed = dynamic_cast<TSWFPlaceObject2&>(*place);
  placed.GetMatrix().SetTranslateX(0);
  EXPECT_EQ(TagBytes(*place), Hex("86 06 06 01 00 01 00 00"));

  auto padded = ReadRow("PlaceObject2MatrixPadding");
  dynamic_cast<TSWFPlaceObject2&>(*padded).GetMatrix().SetTranslateY(0);
  EXPECT_EQ(TagBytes(*padded), Hex("86 06 06 01 00 01 00 00"));

  auto transformed = ReadRow("PlaceObject2WideTransformWithPadding");
  dynamic_cast<TSWFPlaceObject2&>(*transformed).GetColorTransform().SetAddR(1);
  TSWFColorTransformRec terms{};
  terms.HasAlpha = true;
  terms.HasAdd = true;
  terms.AddR = 1;
  terms.AddG = 2;
  terms.AddB = 3;
  terms.AddA = 4;
  EXPECT_EQ(TagBytes(*transformed), swftest::TagWithRuleHeader(tagPlaceObject2, WrittenBy([&](TBitsEngine& be) {
                                                                 PlaceHead(be, 0x0A);
                                                                 be.WriteColorTransform(terms);
                                                               })));

  auto shape = ReadRow("ShapeBoundsWideAndReversed");
  dynamic_cast<TSWFDefineShape&>(*shape).ShapeBounds.SetXmax(100);
  EXPECT_EQ(TagBytes(*shape), swftest::TagWithRuleHeader(tagDefineShape, WrittenBy([](TBitsEngine& be) {
                                                           be.WriteWord(1);
                                                           be.WriteRect({0, 100, 0, 100});
                                                           be.WriteDWord(0);
                                                         })));
}

TEST(KeptForms, AKeptCountTheValuesNoLongerFitGivesWayToTheFewestBits) {
  // Values changed past the kept count (a whole record set anew keeps no form; a kept count
  // too narrow for the values is not used).
  TBitsEngine narrow;
  TSWFMatrixForm form;
  form.TranslateBits = 3;
  narrow.WriteMatrix(MakeMatrixRec(false, false, 0, 0, 0, 0, 100, 0), &form);
  TBitsEngine canonical;
  canonical.WriteMatrix(MakeMatrixRec(false, false, 0, 0, 0, 0, 100, 0));
  EXPECT_EQ(Bytes(narrow.Written().begin(), narrow.Written().end()),
            Bytes(canonical.Written().begin(), canonical.Written().end()));
  // A count exactly what two's complement needs is kept (-1 in 1 bit), though the rule gives 2.
  TBitsEngine tight;
  TSWFRectForm rectForm;
  rectForm.Bits = 1;
  tight.WriteRect({-1, 0, -1, 0}, &rectForm);
  EXPECT_EQ(Bytes(tight.Written().begin(), tight.Written().end()), Hex("0D 00"));
}

TEST(KeptForms, CanonicalRecordsCarryNoFormInXML) {
  swf::TXMLReadWriteSettings settings;
  settings.StartWrite();
  TSWFPlaceObject2 place;
  place.Depth = 1;
  place.GetMatrix().SetRec(MakeMatrixRec(true, true, 65536, 65536, 5, 5, 20, -40));
  TSWFColorTransformRec rec{};
  rec.HasAlpha = true;
  rec.HasAdd = true;
  rec.AddR = 7;
  place.GetColorTransform().SetRec(rec);
  // Read back from its own bytes, the forms the writer chose are the canonical ones.
  const Bytes tag = TagBytes(place);
  auto back = swftest::ReadBody(tagPlaceObject2, Bytes(tag.begin() + 2, tag.end()));
  const std::string xml = swftest::TagXML(*back, settings);
  for (const char* name : {"Bits", "Padding", "Reversed"}) EXPECT_EQ(xml.find(name), std::string::npos) << xml;
}

// Reserved bits go into XML as "Reserved" ("ReservedLow" for the low bits of the CSMTextSettings
// flags byte); XML written under the former names ("ReservedFlags", "FlagsReserved") reads into the
// same bytes.
TEST(KeptForms, ReservedBitsReadUnderTheirFormerAttributeNames) {
  TSWFDefineShape4 shape;
  shape.Reserved = 0xF0;
  auto line = std::make_unique<TSWFLineStyle2>();
  line->Reserved = 0xA8;
  shape.LineStyles.push_back(std::move(line));
  TSWFDefineMorphShape2 morph;
  morph.Reserved = 0x80;
  auto morphLine = std::make_unique<TSWFMorphLineStyle2>();
  morphLine->Reserved = 0x18;
  morph.LineStyles.push_back(std::move(morphLine));
  struct Case {
    const char* Name;
    std::uint16_t Code;
    Bytes Body;
    std::string Attr, FormerAttr;
    int Count;  // elements that carry the attribute
  };
  const std::vector<Case> cases = {
      {"DefineShape4 and its LINESTYLE2", tagDefineShape4, swftest::BodyBytes(shape), "Reserved", "ReservedFlags", 2},
      {"DefineMorphShape2 and its line style", tagDefineMorphShape2, swftest::BodyBytes(morph), "Reserved",
       "ReservedFlags", 2},
      {"CSMTextSettings flags byte", tagCSMTextSettings, Hex("02 00 07 00 00 00 00 00 00 00 00 FF"), "ReservedLow",
       "FlagsReserved", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto tag = swftest::TagFromBody(c.Code, c.Body);
    ASSERT_EQ(swftest::BodyBytes(*tag), c.Body);
    std::string xml = swftest::TagXML(*tag);
    EXPECT_EQ(swftest::RenameAttribute(xml, c.Attr, c.FormerAttr), c.Count) << xml;
    EXPECT_EQ(swftest::BodyBytes(*swftest::TagFromXML(xml)), c.Body) << xml;
  }
}

}  // namespace

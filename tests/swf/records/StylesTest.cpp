// Fill and line styles: their file form where the shape rows cannot single a field out, the
// count escape of the style arrays, the focal point's scale, SetFillType and the XML forms.
#include "TagFixtures.h"

#include "support/TestSupport.h"

#include "swf/XMLValues.h"
#include "swf/records/MorphStyles.h"
#include "swf/records/Styles.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using namespace swf;
using swftest::ElementOf;
using swftest::RecordBytes;
using swftest::RecordThroughXML;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

// A fill of the type byte at the start of `bytes`, read as an array reader reads it.
std::unique_ptr<TSWFFillStyle> ReadFill(const Bytes& bytes, bool hasAlpha, std::size_t* consumed = nullptr) {
  TBitsEngine in(bytes);
  std::unique_ptr<TSWFFillStyle> style = CreateFillStyle(in.ReadByte());
  style->HasAlpha = hasAlpha;
  style->ReadFromStream(in);
  if (consumed != nullptr) *consumed = static_cast<std::size_t>(in.Position());
  return style;
}

// The element the style writes, read back into a fresh style of its type.
std::unique_ptr<TSWFFillStyle> FillThroughXML(TSWFFillStyle& style) {
  std::unique_ptr<TSWFFillStyle> back = CreateFillStyle(style.FillType);
  back->HasAlpha = style.HasAlpha;
  RecordThroughXML(style, *back, "Fill");
  return back;
}

}  // namespace

TEST(FillStyles, SolidColourFormFollowsHasAlpha) {
  std::size_t consumed = 0;
  auto rgb = ReadFill(Hex("00 10 20 30 40"), false, &consumed);
  EXPECT_EQ(consumed, 4u);
  EXPECT_EQ(dynamic_cast<TSWFColorFill&>(*rgb).Color.GetRGBA(), PackRGBA(0x10, 0x20, 0x30, 0xFF));
  auto rgba = ReadFill(Hex("00 10 20 30 40"), true, &consumed);
  EXPECT_EQ(consumed, 5u);
  EXPECT_EQ(dynamic_cast<TSWFColorFill&>(*rgba).Color.GetRGBA(), PackRGBA(0x10, 0x20, 0x30, 0x40));
  EXPECT_EQ(RecordBytes(*rgba), Hex("00 10 20 30 40"));
}

TEST(FillStyles, GradientHeadByteAndModes) {
  const Bytes bytes = Hex("12 00 53 00 01 02 03 80 04 05 06 FF 07 08 09");
  auto style = ReadFill(bytes, false);
  auto& gradient = dynamic_cast<TSWFGradientFill&>(*style);
  EXPECT_EQ(gradient.SpreadMode, 1);
  EXPECT_EQ(gradient.InterpolationMode, 1);
  EXPECT_EQ(gradient.GradientCount, 3);
  EXPECT_EQ(gradient.GetGradientRecord(2).Ratio, 0x80);
  EXPECT_EQ(gradient.GetGradientRecord(3).Color, PackRGBA(7, 8, 9, 255));
  EXPECT_EQ(RecordBytes(gradient), bytes);

  // Assign and the XML form carry both modes (the XML form as optional attributes).
  TSWFGradientFill copy;
  copy.Assign(gradient);
  EXPECT_EQ(RecordBytes(copy), bytes);
  EXPECT_EQ(RecordBytes(*FillThroughXML(gradient)), bytes);
  gradient.SpreadMode = 0;
  gradient.InterpolationMode = 0;
  platform::TXMLDocument doc;
  const platform::IXMLNode node = doc.CreateDocumentElement("RadialGradient");
  gradient.WriteToXML(node);
  EXPECT_FALSE(node.HasAttribute("SpreadMode") || node.HasAttribute("InterpolationMode")) << node.XML();

  gradient.SpreadMode = 4;
  EXPECT_THROW(RecordBytes(gradient), platform::ERangeError);
  gradient.SpreadMode = 0;
  gradient.GradientCount = 16;
  EXPECT_THROW(RecordBytes(gradient), platform::ERangeError);
  // No records: a gradient holds 0 to 15, in the file and through XML (the element then holds
  // its matrix alone).
  const Bytes none = Hex("10 00 40");
  auto empty = ReadFill(none, false);
  EXPECT_EQ(dynamic_cast<TSWFGradientFill&>(*empty).GradientCount, 0);
  EXPECT_EQ(RecordBytes(*empty), none);
  EXPECT_EQ(RecordBytes(*FillThroughXML(*empty)), none);
  EXPECT_THROW(gradient.GetGradientColor(16), platform::ERangeError);
  EXPECT_THROW(gradient.GetGradientColor(0), platform::ERangeError);
}

TEST(FillStyles, FocalPointScaleAndCopies) {
  TSWFFocalGradientFill focal;
  const struct {
    float In;
    std::int16_t Stored;
  } sets[] = {{1.0f, 255}, {-2.0f, -255}, {0.5f, 128}, {-1.5f, -255}, {0.0f, 0}};
  for (const auto& item : sets) {
    focal.SetFocalPoint(item.In);
    EXPECT_EQ(focal.FocalPoint, item.Stored) << item.In;
  }
  focal.FocalPoint = 300;
  EXPECT_EQ(focal.GetFocalPoint(), 1.0f);
  focal.FocalPoint = 128;
  EXPECT_EQ(focal.GetFocalPoint(), 128.0f / 255.0f);

  // Assign and the XML form keep a stored value beyond the limits (an 8.8 focal point of 1.0
  // or more, as files hold it).
  for (const std::int16_t stored : {std::int16_t{300}, std::int16_t{-256}, std::int16_t{-32768}, std::int16_t{77}}) {
    focal.FocalPoint = stored;
    focal.SpreadMode = 2;
    focal.InterpolationMode = 1;
    TSWFFocalGradientFill copy;
    copy.Assign(focal);
    EXPECT_EQ(copy.FocalPoint, stored);
    EXPECT_EQ(copy.SpreadMode, 2);
    EXPECT_EQ(copy.InterpolationMode, 1);
    focal.GradientCount = 1;
    auto back = FillThroughXML(focal);
    EXPECT_EQ(dynamic_cast<TSWFFocalGradientFill&>(*back).FocalPoint, stored);
    EXPECT_EQ(RecordBytes(*back), RecordBytes(focal));
    focal.Assign(focal);
    EXPECT_EQ(RecordBytes(focal), RecordBytes(*back)) << "assigned to itself";
  }

  // A hand-written focal point beyond 1.0 is limited as SetFocalPoint limits it; the stored value
  // of a file comes in "FocalPointField".
  platform::TXMLDocument doc;
  TSWFFocalGradientFill read;
  read.ReadFromXML(ElementOf(doc, "<FocalGradient FocalPoint=\"-1.5\"><Matrix/><Gradient Ratio=\"0\" "
                                  "Color=\"#FF0000\"/></FocalGradient>"));
  EXPECT_EQ(read.FocalPoint, -255);
  read.FocalPoint = 256;
  const platform::IXMLNode node = doc.CreateDocumentElement("FocalGradient");
  read.WriteToXML(node);
  EXPECT_EQ(node.Attribute("FocalPoint"), "1");
  EXPECT_EQ(node.Attribute("FocalPointField"), "256");
}

TEST(FillStyles, UnknownTypesAndElementNames) {
  EXPECT_THROW(CreateFillStyle(0x99), platform::EConvertError);
  EXPECT_THROW(CreateFillStyle(0x11), platform::EConvertError);
  platform::TXMLDocument doc;
  const platform::IXMLNode node =
      ElementOf(doc, "<FillStyles><Plaid Color=\"#102030\"/><tilebitmap ID=\"3\"/></FillStyles>");
  TSWFFillStyleList list;
  ReadFillStylesXML(node, list, false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->FillType, fillSolid);
  EXPECT_EQ(dynamic_cast<TSWFColorFill&>(*list[0]).Color.GetRGBA(), PackRGBA(0x10, 0x20, 0x30, 0xFF));
  EXPECT_EQ(list[1]->FillType, fillTileBitmap);
}

TEST(LineStyles, LineStyle2Layout) {
  const struct {
    const char* Name;
    Bytes Body;
  } cases[] = {
      // Join 1: no miter limit; the colour is RGBA whatever the owner.
      {"round join", Hex("14 00 50 00 01 02 03 04")},
      // Join 2: the miter limit 0x0180, 1.5.
      {"miter join", Hex("14 00 60 00 80 01 01 02 03 04")},
      // Fill flag: a solid fill, always with alpha.
      {"solid fill", Hex("14 00 08 00 00 01 02 03 04")},
      // Reserved bits of the second byte kept; NoClose and end cap 3.
      {"reserved bits", Hex("14 00 C7 FF 01 02 03 04")},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    TBitsEngine in(item.Body);
    TSWFLineStyle2 style;
    style.ReadFromStream(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(RecordBytes(style), item.Body);
    TSWFLineStyle2 copy;
    copy.Assign(style);
    EXPECT_EQ(RecordBytes(copy), item.Body);
    style.Assign(style);
    EXPECT_EQ(RecordBytes(style), item.Body) << "assigned to itself";
  }
  const Bytes miterBytes = Hex("14 00 60 00 80 01 01 02 03 04");
  TBitsEngine in(miterBytes);
  TSWFLineStyle2 miter;
  miter.ReadFromStream(in);
  EXPECT_EQ(miter.JoinStyle, 2);
  EXPECT_EQ(miter.MiterLimitFactor, 1.5f);
}

// A MORPHLINESTYLE2 copies every value it shares with a LINESTYLE2 (caps, join, flags, reserved
// bits, miter limit) and its fill, a bitmap fill with its kept matrix form among them.
TEST(LineStyles, MorphLineStyle2Layout) {
  const struct {
    const char* Name;
    Bytes Body;
  } cases[] = {
      // Start cap 1, miter join, NoHScale and PixelHinting; reserved bits, NoClose and end cap 3
      // in the second byte; the miter limit 1.5; both colours.
      {"miter join", Hex("14 00 28 00 65 AF 80 01 01 02 03 04 05 06 07 08")},
      // Fill flag: a clipped bitmap whose start matrix holds its zero translation in 4 bits.
      {"bitmap fill", Hex("14 00 28 00 08 00 41 07 00 08 00 00")},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    TBitsEngine in(item.Body);
    TSWFMorphLineStyle2 style;
    style.ReadFromStream(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(RecordBytes(style), item.Body);
    TSWFMorphLineStyle2 copy;
    copy.Assign(style);
    EXPECT_EQ(RecordBytes(copy), item.Body);
    style.Assign(style);
    EXPECT_EQ(RecordBytes(style), item.Body) << "assigned to itself";
  }
}

TEST(LineStyles, SetFillType) {
  TSWFLineStyle2 style;
  EXPECT_EQ(style.SetFillType(-1), nullptr);
  EXPECT_EQ(style.FillStyle, nullptr);
  TSWFFillStyle* linear = style.SetFillType(fillLinearGradient);
  ASSERT_NE(linear, nullptr);
  EXPECT_TRUE(linear->HasAlpha);
  EXPECT_EQ(style.SetFillType(fillLinearGradient), linear);
  EXPECT_EQ(style.SetFillType(-1), linear);
  TSWFFillStyle* radial = style.SetFillType(fillRadialGradient);
  EXPECT_EQ(radial->FillType, fillRadialGradient);
  EXPECT_NE(dynamic_cast<TSWFGradientFill*>(radial), nullptr);
  EXPECT_THROW(style.SetFillType(0x30), platform::EConvertError);
}

TEST(LineStyles, Style2Elements) {
  platform::TXMLDocument doc;
  TSWFLineStyle2 style;
  style.ReadFromXML(ElementOf(doc, "<Style2 Width=\"20\" CapStyle=\"1\" StartCapStyle=\"2\" JoinStyle=\"0\" "
                                   "NoClose=\"1\" NoHScaleFlag=\"false\" NoVScaleFlag=\"TRUE\" PixelHintingFlag=\"0\" "
                                   "Color=\"#80FF0000\"/>"));
  EXPECT_EQ(style.StartCapStyle, 1);
  EXPECT_EQ(style.EndCapStyle, 1);
  EXPECT_TRUE(style.NoClose && style.NoVScaleFlag);
  EXPECT_EQ(style.Color.GetRGBA(), PackRGBA(0xFF, 0, 0, 0x80));
  // A cap style beyond its two bits.
  TSWFLineStyle2 wide;
  EXPECT_THROW(wide.ReadFromXML(ElementOf(doc, "<Style2 Width=\"20\" CapStyle=\"4\" JoinStyle=\"0\" NoClose=\"0\" "
                                               "NoHScaleFlag=\"0\" NoVScaleFlag=\"0\" PixelHintingFlag=\"0\"/>")),
               platform::EConvertError);
}

TEST(StyleArrays, CountEscape) {
  const struct {
    std::size_t Count;
    Bytes Written;
  } counts[] = {{0, Hex("00")},       {254, Hex("FE")},         {255, Hex("FF FF 00")},
                {300, Hex("FF 2C 01")}, {65535, Hex("FF FF FF")}};
  for (const auto& item : counts) {
    TBitsEngine out;
    WriteStyleCount(out, item.Count, "count");
    EXPECT_EQ(out.TakeBytes(), item.Written) << item.Count;
    TBitsEngine in(item.Written);
    EXPECT_EQ(ReadStyleCount(in), item.Count);
  }
  TBitsEngine out;
  EXPECT_THROW(WriteStyleCount(out, 65536, "count"), platform::ERangeError);
  // A count below 255 the file gave the escape keeps it; without the form it goes.
  const Bytes escaped = Hex("FF 02 00");
  TBitsEngine in(escaped);
  bool wide = false;
  EXPECT_EQ(ReadStyleCount(in, &wide), 2);
  EXPECT_TRUE(wide);
  TBitsEngine kept;
  WriteStyleCount(kept, 2, "count", wide);
  EXPECT_EQ(kept.TakeBytes(), escaped);
  const Bytes single = Hex("02");
  TBitsEngine plain(single);
  EXPECT_EQ(ReadStyleCount(plain, &wide), 2);
  EXPECT_FALSE(wide);
}

TEST(StyleArrays, LineStylesTakeTheArraysLayout) {
  TSWFLineStyleList list;
  auto plain = std::make_unique<TSWFLineStyle>();
  plain->Width = 20;
  plain->Color.SetRGBA(PackRGBA(1, 2, 3, 4));
  list.push_back(std::move(plain));
  auto style2 = std::make_unique<TSWFLineStyle2>();
  style2->Width = 40;
  style2->NoHScaleFlag = true;
  style2->Color.SetRGBA(PackRGBA(5, 6, 7, 8));
  list.push_back(std::move(style2));

  TBitsEngine asStyle2;
  WriteLineStyleArray(asStyle2, list, {true, true});
  EXPECT_EQ(asStyle2.TakeBytes(), Hex("02 14 00 00 00 01 02 03 04 28 00 04 00 05 06 07 08"));
  TBitsEngine asStyle1;
  WriteLineStyleArray(asStyle1, list, {false, false});
  EXPECT_EQ(asStyle1.TakeBytes(), Hex("02 14 00 01 02 03 28 00 05 06 07"));
}

namespace {

// The message of the exception of class E that `call` raises; empty when it raises none.
template <typename E>
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const E& e) {
    return e.Message();
  }
  return {};
}

// A call and the message of the exception it raises.
struct TMessageRow {
  const char* Name;
  std::function<void()> Call;
  const char* Message;
};

template <typename E>
void ExpectMessages(const std::vector<TMessageRow>& rows) {
  for (const TMessageRow& row : rows) EXPECT_EQ(MessageOf<E>(row.Call), row.Message) << row.Name;
}

}  // namespace

// Both style families make, set and copy fills through one table of types, with one message for
// a type outside it; SetFillType takes an int and must not cut 0x110 down to 0x10.
TEST(FillTypes, OneMessageForAnUnknownTypeInBothFamilies) {
  ExpectMessages<platform::EConvertError>({
      {"CreateFillStyle", [] { CreateFillStyle(0x99); }, "Fill style type 0x99 unknown"},
      {"CreateMorphFillStyle", [] { CreateMorphFillStyle(0x99); }, "Fill style type 0x99 unknown"},
      {"a type between the gradients", [] { CreateMorphFillStyle(0x11); }, "Fill style type 0x11 unknown"},
      {"LINESTYLE2 SetFillType", [] { TSWFLineStyle2().SetFillType(0x77); }, "Fill style type 0x77 unknown"},
      {"MORPHLINESTYLE2 SetFillType", [] { TSWFMorphLineStyle2().SetFillType(0x33); }, "Fill style type 0x33 unknown"},
      {"LINESTYLE2 SetFillType above a byte",
       [] {
         TSWFLineStyle2 style;
         TSWFFillStyle* linear = style.SetFillType(fillLinearGradient);
         try {
           style.SetFillType(0x110);
         } catch (...) {
           EXPECT_EQ(style.FillStyle.get(), linear);
           throw;
         }
       },
       "Fill style type 0x110 unknown"},
      {"MORPHLINESTYLE2 SetFillType above a byte",
       [] {
         TSWFMorphLineStyle2 style;
         style.SetFillType(fillLinearGradient);
         style.SetFillType(0x110);
       },
       "Fill style type 0x110 unknown"},
      {"CopyFillStyle",
       [] {
         TSWFColorFill fill;
         fill.FillType = 0x05;
         CopyFillStyle(fill);
       },
       "Fill style type 0x05 unknown"},
      {"CopyMorphFillStyle",
       [] {
         TSWFMorphImageFill fill;
         fill.FillType = 0x44;
         CopyMorphFillStyle(fill);
       },
       "Fill style type 0x44 unknown"},
  });
}

// Assign takes a source of exactly its own class (a focal gradient is a gradient fill, but holds
// a field more); the message gives both types.
TEST(FillStyles, AssignRefusesAnotherClassInBothFamilies) {
  ExpectMessages<platform::EConvertError>({
      {"bitmap into solid", [] { TSWFColorFill().Assign(TSWFImageFill()); },
       "Cannot assign a fill style of type 0x41 to one of type 0x00"},
      {"focal into gradient", [] { TSWFGradientFill().Assign(TSWFFocalGradientFill()); },
       "Cannot assign a fill style of type 0x13 to one of type 0x10"},
      {"morph focal into morph gradient", [] { TSWFMorphGradientFill().Assign(TSWFMorphFocalGradientFill()); },
       "Cannot assign a morph fill style of type 0x13 to one of type 0x10"},
      {"morph solid into morph bitmap", [] { TSWFMorphImageFill().Assign(TSWFMorphColorFill()); },
       "Cannot assign a morph fill style of type 0x00 to one of type 0x41"},
  });
}

// One gradient code for both families: a shape gradient holds 0 to 15 records, a morph gradient
// 1 to 15 (its XML form cannot hold none), both with 2-bit modes.
TEST(GradientPart, RecordCountsAndModesOfBothFamilies) {
  const auto morph = [](std::uint8_t count, std::uint8_t spread) {
    TSWFMorphGradientFill fill;
    fill.GradientCount = count;
    fill.SpreadMode = spread;
    RecordBytes(fill);
  };
  ExpectMessages<platform::ERangeError>({
      {"shape gradient of 16",
       [] {
         TSWFGradientFill fill;
         fill.FillType = fillRadialGradient;
         fill.GradientCount = 16;
         RecordBytes(fill);
       },
       "Gradient fill of type 0x12: 16 records, a gradient holds 0 to 15"},
      {"morph gradient of none", [&] { morph(0, 0); },
       "Morph gradient fill of type 0x10: 0 records, a morph gradient holds 1 to 15"},
      {"morph gradient of 16", [&] { morph(16, 0); },
       "Morph gradient fill of type 0x10: 16 records, a morph gradient holds 1 to 15"},
      {"morph spread mode 4", [&] { morph(1, 4); }, "gradient spread mode: value 4 does not fit in a 2-bit field"},
      {"morph record 16", [] { TSWFMorphGradientFill().GetEndColor(16); },
       "Gradient record 16: a gradient holds records 1 to 15"},
  });

  // Read: the count byte 0x40 (spread mode 1, no records) of a morph gradient is refused, the
  // shape gradient's 0x40 read and written back.
  const Bytes morphNone = Hex("10 00 00 40");
  TBitsEngine in(morphNone);
  std::unique_ptr<TSWFMorphFillStyle> fill = CreateMorphFillStyle(in.ReadByte());
  EXPECT_EQ(MessageOf<platform::EConvertError>([&] { fill->ReadFromStream(in); }),
            "Morph gradient fill of type 0x10: 0 records, a morph gradient holds 1 to 15");
  const Bytes shapeNone = Hex("10 00 40");
  EXPECT_EQ(RecordBytes(*ReadFill(shapeNone, true)), shapeNone);
}

// Each array's count is checked against the fewest bytes its styles take: the smallest styles
// that exactly fill the bytes are read, one more announced is refused before any is read.
TEST(StyleArrays, CountsAgainstTheSmallestStyles) {
  using TReader = std::function<std::size_t(TBitsEngine&)>;
  const TReader fills = [](TBitsEngine& be) {
    TSWFFillStyleList list;
    ReadFillStyleArray(be, list, {false, false});
    return list.size();
  };
  const TReader lines = [](TBitsEngine& be) {
    TSWFLineStyleList list;
    ReadLineStyleArray(be, list, {false, false});
    return list.size();
  };
  const TReader morphFills = [](TBitsEngine& be) {
    TSWFMorphFillStyleList list;
    ReadMorphFillStyleArray(be, list);
    return list.size();
  };
  const TReader morphLines = [](TBitsEngine& be) {
    TSWFMorphLineStyleList list;
    ReadMorphLineStyleArray(be, list, true);
    return list.size();
  };
  const struct {
    const char* Name;
    TReader Read;
    Bytes Array;
    std::size_t Styles;
    const char* Message;
  } cases[] = {
      // A linear gradient of no records: its type, a MATRIX of one byte and the count byte.
      {"gradient fill", fills, Hex("01 10 00 00"), 1, ""},
      {"two fills in three bytes", fills, Hex("02 10 00 00"), 0,
       "Fill styles: 2 of at least 3 bytes each cannot stand in the 3 bytes left"},
      {"escaped count", fills, Hex("FF 02 00 10 00 00 10 00 00"), 2, ""},
      // A LINESTYLE of width 20 and an RGB colour.
      {"RGB line", lines, Hex("01 14 00 01 02 03"), 1, ""},
      {"two lines in five bytes", lines, Hex("02 14 00 01 02 03"), 0,
       "Line styles: 2 of at least 5 bytes each cannot stand in the 5 bytes left"},
      // A morph bitmap fill: its type, the bitmap ID and two MATRIXes of one byte.
      {"morph bitmap fill", morphFills, Hex("01 40 01 00 00 00"), 1, ""},
      {"two morph fills in five bytes", morphFills, Hex("02 40 01 00 00 00"), 0,
       "Morph fill styles: 2 of at least 5 bytes each cannot stand in the 5 bytes left"},
      // A MORPHLINESTYLE2 (widths 1 and 1, the fill flag) painted with that bitmap fill.
      {"morph line painted with a bitmap", morphLines, Hex("01 01 00 01 00 08 00 40 01 00 00 00"), 1, ""},
      {"two morph lines in eleven bytes", morphLines, Hex("02 01 00 01 00 08 00 40 01 00 00 00"), 0,
       "Morph line styles: 2 of at least 11 bytes each cannot stand in the 11 bytes left"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    TBitsEngine in(item.Array);
    std::size_t read = 0;
    EXPECT_EQ(MessageOf<platform::EReadError>([&] { read = item.Read(in); }), item.Message);
    EXPECT_EQ(read, item.Styles);
    if (item.Styles != 0) {
      EXPECT_TRUE(in.AtEnd());
    }
  }
}

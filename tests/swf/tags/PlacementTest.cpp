// The placement tags, their clip actions and filters: the round-trip rows, the colour-matrix
// adjustment, the XML words of the filters, and the decisions about clip-action records.
#include "TagHarness.h"

#include "support/MovieFixtures.h"
#include "TagFixtures.h"

#include "swf/SWFStreamReader.h"
#include "swf/SWFTagFactory.h"
#include "swf/KeptForms.h"
#include "swf/abc/ABCTables.h"
#include "swf/actions/DataActions.h"
#include "swf/records/Filters.h"
#include "swf/records/Styles.h"
#include "swf/tags/ABCTags.h"
#include "swf/tags/ActionTags.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/Placement.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sounds.h"
#include "swf/tags/Sprite.h"
#include "swf/tags/Texts.h"
#include "swf/tags/Video.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace swf;
using swftest::Bytes;
using swftest::TagBytes;
using swftest::TTagCase;
using swftest::WrittenBy;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// A PlaceObject3 body placing character 6 at depth 2 with the one filter written by `filter`.
Bytes WithFilter(const std::function<void(TSWFFilterList&)>& filter) {
  return WrittenBy([&](TBitsEngine& be) {
    be.WriteByte(0x02);  // HasCharacter
    be.WriteByte(0x01);  // HasFilterList
    be.WriteWord(2);
    be.WriteWord(6);
    TSWFFilterList list;
    filter(list);
    list.WriteToStream(be);
  });
}

const std::vector<TTagCase>& PlacementRows() {
  static const std::vector<TTagCase> rows = {
      {"PlaceObjectMatrixOnly", 4, 3, Hex("05 00 01 00 00"), {{"ID", "5"}, {"Depth", "1"}}},
      {"PlaceObjectWithTransform", 4, 3,
       WrittenBy([](TBitsEngine& be) {
         be.WriteWord(5);
         be.WriteWord(1);
         be.WriteMatrix(MakeMatrixRec(false, false, 0, 0, 0, 0, 20, -40));
         TSWFColorTransformRec rec{};
         rec.HasAdd = true;
         rec.AddR = 1;
         rec.AddG = 2;
         rec.AddB = 3;
         be.WriteColorTransform(rec);
       }),
       {}},
      {"RemoveObject", 5, 3, Hex("05 00 01 00"), {{"ID", "5"}, {"Depth", "1"}}},
      {"RemoveObject2", 28, 3, Hex("07 00"), {{"Depth", "7"}}},
      // Bytes after the last field are the tag's extra bytes.
      {"RemoveObjectAByteOver", 5, 3, Hex("05 00 01 00 AA"), {{"ID", "5"}, {"ExtraBytes", "AA"}}},
      // Before version 10 the class-name flag of a PlaceObject3 announces nothing: the name's
      // bytes are read as the character, and the last two bytes are over.
      {"PlaceObject3ClassNameFlagBeforeVersion10", 70, 8, Hex("02 08 02 00 41 00 06 00"),
       {{"ID", "65"}, {"ExtraBytes", "0600"}}},
      // Move, character 5, depth 1, translate 20/-40, name "a".
      {"PlaceObject2MoveNamed", 26, 6, Hex("27 01 00 05 00 0E 52 C0 61 00"),
       {{"ID", "5"}, {"Depth", "1"}, {"Name", "a"}, {"RemoveDepth", "true"}}},
      {"PlaceObject2RatioClipDepthTransform", 26, 6,
       WrittenBy([](TBitsEngine& be) {
         be.WriteByte(0x5A);  // HasClipDepth | HasRatio | HasColorTransform | HasCharacter
         be.WriteWord(3);
         be.WriteWord(9);
         TSWFColorTransformRec rec{};
         rec.HasAlpha = true;
         rec.HasMult = true;
         rec.MultR = 128;
         rec.MultG = 256;
         rec.MultB = 0;
         rec.MultA = 255;
         be.WriteColorTransform(rec);
         be.WriteWord(300);
         be.WriteWord(12);
       }),
       {{"Ratio", "300"}, {"ClipDepth", "12"}}},
      {"PlaceObject2EmptyName", 26, 6, Hex("22 01 00 05 00 00"), {{"Name", ""}}},
      // Clip actions: Load running Stop, 32-bit flags at version 6, 16-bit ones at version 5.
      {"ClipActionsVersion6", 26, 6, Hex("82 01 00 05 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 07 00 00 00 00 00"),
       {}},
      {"ClipActionsVersion6Raw", 26, 6,
       Hex("82 01 00 05 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 07 00 00 00 00 00"), {},
       false},
      {"ClipActionsVersion5", 26, 5, Hex("82 01 00 05 00 00 00 01 00 01 00 02 00 00 00 07 00 00 00"), {}},
      {"ClipActionsVersion5Raw", 26, 5, Hex("82 01 00 05 00 00 00 01 00 01 00 02 00 00 00 07 00 00 00"), {}, false},
      // KeyPress with key 65 (A): the record's size counts the key-code byte.
      {"ClipActionsKeyPress", 26, 6,
       Hex("82 01 00 05 00 00 00 00 02 00 00 00 02 00 00 03 00 00 00 41 07 00 00 00 00 00"), {}},
      // KeyPress with key 0, then a second record: both survive.
      {"ClipActionsKeyPressZeroThenLoad", 26, 6,
       Hex("82 01 00 05 00 00 00 01 00 02 00 00 00 02 00 02 00 00 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00"), {}},
      // KeyPress with key 0 as the only record, running Stop: the key-code byte is there because
      // KeyPress is set, whatever its value.
      {"ClipActionsKeyPressZeroOnly", 26, 6,
       Hex("82 01 00 05 00 00 00 00 00 02 00 00 00 02 00 03 00 00 00 00 07 00 00 00 00 00"), {}},
      {"ClipActionsKeyPressZeroOnlyRaw", 26, 6,
       Hex("82 01 00 05 00 00 00 00 00 02 00 00 00 02 00 03 00 00 00 00 07 00 00 00 00 00"), {}, false},
      {"PlaceObject3ClipActionsKeyPressZero", 70, 8,
       Hex("82 00 01 00 05 00 00 00 00 00 02 00 00 00 02 00 03 00 00 00 00 07 00 00 00 00 00"), {}},
      // A record ending in a forward jump to its end keeps its end byte.
      {"ClipActionsForwardBranch", 26, 6,
       Hex("82 01 00 05 00 00 00 01 00 00 00 01 00 00 00 07 00 00 00 99 02 00 01 00 07 00 00 00 00 00"), {}},
      // Depth 2, character 6, one blur 5/5 with one pass, blend mode 3.
      {"PlaceObject3BlurAndBlend", 70, 8, Hex("02 03 02 00 06 00 01 01 00 00 05 00 00 00 05 00 08 03"),
       {{"BlendMode", "3"}}},
      {"PlaceObject3ClassNameVersion9", 70, 9, Hex("02 08 02 00 41 00 06 00"), {{"ClassName", "A"}}},
      {"PlaceObject3ClassBitsBelowVersion9", 70, 8, Hex("02 08 02 00 06 00"), {{"Reserved", "8"}}},
      {"PlaceObject3CacheVisibleBackground", 70, 11, Hex("02 64 02 00 06 00 01 01 11 22 33 44"),
       {{"CacheAsBitmap", "true"}, {"Visible", "1"}}},
      // A PlaceObject3 of a movie below SWF 6 keeps the 16-bit event flags it was read with.
      {"PlaceObject3ClipActionsVersion5", 70, 5, Hex("82 00 01 00 05 00 00 00 01 00 01 00 02 00 00 00 07 00 00 00"),
       {}},
      {"PlaceObject3EmptyFilterList", 70, 8, Hex("02 01 02 00 06 00 00"), {}},
      {"FilterDropShadow", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFDropShadowFilter&>(list.AddFilter(filterDropShadow));
         f.BlurX = 4.5f;
         f.BlurY = 2;
         f.Angle = 0.78539f;
         f.Distance = 4;
         f.Strength = 1.5f;
         f.Passes = 3;
         f.InnerShadow = true;
         f.Knockout = true;
         f.Color.SetRGBA(0x80112233);
       }),
       {}},
      {"FilterBlur", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFBlurFilter&>(list.AddFilter(filterBlur));
         f.BlurX = 10;
         f.BlurY = 0.25f;
         f.Passes = 3;
       }),
       {}},
      {"FilterGlow", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFGlowFilter&>(list.AddFilter(filterGlow));
         f.BlurX = 6;
         f.BlurY = 6;
         f.Strength = 2;
         f.Passes = 2;
         f.InnerGlow = true;
         f.CompositeSource = false;
         f.Color.SetRGBA(0xFF00FF00);
       }),
       {}},
      {"FilterBevel", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFBevelFilter&>(list.AddFilter(filterBevel));
         f.BlurX = 5;
         f.BlurY = 5;
         f.Angle = 0.5f;
         f.Distance = 3;
         f.Strength = 1;
         f.Passes = 1;
         f.OnTop = true;
         f.ShadowColor.SetRGBA(0xFF000000);
         f.HighlightColor.SetRGBA(0xFFFFFFFF);
       }),
       {}},
      {"FilterGradientGlowSixteenColours", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFGradientGlowFilter&>(list.AddFilter(filterGradientGlow));
         f.SetNumColors(16);
         for (std::size_t i = 1; i <= 16; ++i) {
           f.GetColor(i).SetRGBA(static_cast<TPackedColor>(0x10000000u * (i - 1) + i));
           f.SetRatio(i, static_cast<std::uint8_t>(i * 15));
         }
         f.BlurX = 8;
         f.BlurY = 8;
         f.Strength = 1;
         f.Passes = 15;
       }),
       {}},
      {"FilterConvolution", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFConvolutionFilter&>(list.AddFilter(filterConvolution));
         f.MatrixX = 3;
         f.MatrixY = 3;
         for (std::size_t i = 0; i < 9; ++i) f.SetValue(i, static_cast<float>(i) - 4.5f);
         f.Divisor = 9;
         f.Bias = 0.5f;
         f.Clamp = true;
         f.PreserveAlpha = true;
         f.Color.SetRGBA(0x7F010203);
       }),
       {}},
      {"FilterColorMatrix", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFColorMatrixFilter&>(list.AddFilter(filterColorMatrix));
         f.AdjustColor(20, 30, -40, 50);
       }),
       {}},
      // Depth 1, one 1 x 1 convolution: divisor, bias and value NaNs with a payload, the sign set
      // and a signalling one; each keeps its bits through XML.
      {"FilterConvolutionNaNBits", 70, 10,
       Hex("00 01 01 00 01 05 01 01 01 00 C0 7F FF FF FF FF 01 00 80 7F 00 00 00 00 00"), {}},
      {"FilterColorMatrixNaNBits", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFColorMatrixFilter&>(list.AddFilter(filterColorMatrix));
         f.SetValue(0, std::bit_cast<float>(0xFFC00000u));
         f.SetValue(7, std::bit_cast<float>(0x7FC00000u));
         f.SetValue(19, std::bit_cast<float>(0x7F801234u));
       }),
       {}},
      {"FilterGradientBevel", 70, 8, WithFilter([](TSWFFilterList& list) {
         auto& f = dynamic_cast<TSWFGradientGlowFilter&>(list.AddFilter(filterGradientBevel));
         f.Angle = 1;
         f.Distance = 2;
         f.Strength = 0.5f;
         f.Knockout = true;
       }),
       {}},
      // Bits the format reserves, kept as read (these bodies once stayed raw): a blur's low 3 bits
      // of its passes byte (1, and 5 beside a blend mode), a convolution's flag bits above Clamp
      // and PreserveAlpha, the clip actions' leading word (4, 256), and the reserved bits of the
      // 32-bit event flags of a record and of the union.
      {"FilterBlurReservedBits", 70, 8, Hex("02 01 02 00 06 00 01 01 00 00 05 00 00 00 05 00 09"), {}},
      {"FilterBlurReservedBitsAndBlend", 70, 8, Hex("02 03 02 00 06 00 01 01 00 00 05 00 00 00 05 00 0D 03"),
       {{"BlendMode", "3"}}},
      {"FilterConvolutionReservedBits", 70, 8,
       Hex("00 01 01 00 01 05 01 01 00 00 80 3F 00 00 00 00 00 00 80 3F 00 00 00 00 FE"), {}},
      {"ClipActionsReservedWord", 26, 8,
       Hex("82 01 00 05 00 04 00 01 00 00 00 01 00 00 00 02 00 00 00 07 00 00 00 00 00"),
       {{"EventActions/Reserved", "4"}}},
      {"ClipActionsReservedWord256", 26, 6,
       Hex("82 01 00 05 00 00 01 01 00 00 00 01 00 00 00 07 00 00 00 99 02 00 01 00 07 00 00 00 00 00"),
       {{"EventActions/Reserved", "256"}}},
      {"ClipEventReservedBits", 26, 8,
       Hex("82 01 00 05 00 00 00 01 00 00 80 01 00 00 80 02 00 00 00 07 00 00 00 00 00"),
       {{"EventActions/Actions/Reserved", "2147483648"}}},
      {"ClipAllEventsReservedBitsOfTheirOwn", 26, 8,
       Hex("82 01 00 05 00 00 00 01 00 F8 00 01 00 08 00 02 00 00 00 07 00 00 00 00 00"),
       {{"EventActions/AllEventsReserved", "16252928"}}},
  };
  return rows;
}

std::array<std::uint32_t, 20> Bits(const TSWFColorMatrixFilter& filter) {
  std::array<std::uint32_t, 20> bits{};
  for (std::size_t i = 0; i < 20; ++i) bits[i] = std::bit_cast<std::uint32_t>(filter.Matrix[i]);
  return bits;
}

std::array<std::uint32_t, 20> Bits(std::initializer_list<float> values) {
  std::array<std::uint32_t, 20> bits{};
  std::size_t i = 0;
  for (const float v : values) bits[i++] = std::bit_cast<std::uint32_t>(v);
  return bits;
}

}  // namespace

QUILLON_TAG_HARNESS(Placement, PlacementRows());

TEST(ColorMatrix, AdjustColorGivesTheMatricesOfTheFormatsTools) {
  TSWFColorMatrixFilter filter;
  EXPECT_EQ(Bits(filter), Bits({}));  // a new filter holds 20 zeros
  filter.AdjustColor(0, 0, 0, 0);
  EXPECT_EQ(Bits(filter), Bits({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
  filter.AdjustColor(0, 50, 0, 0);
  EXPECT_EQ(Bits(filter), Bits({2, 0, 0, 0, -63.5f, 0, 2, 0, 0, -63.5f, 0, 0, 2, 0, -63.5f, 0, 0, 0, 1, 0}));
  filter.AdjustColor(0, -100, 0, 0);
  EXPECT_EQ(Bits(filter), Bits({0, 0, 0, 0, 63.5f, 0, 0, 0, 0, 63.5f, 0, 0, 0, 0, 63.5f, 0, 0, 0, 1, 0}));
  filter.AdjustColor(0, 0, -100, 0);
  EXPECT_EQ(Bits(filter), Bits({0.3086f, 0.6094f, 0.082f, 0, 0, 0.3086f, 0.6094f, 0.082f, 0, 0, 0.3086f, 0.6094f,
                                0.082f, 0, 0, 0, 0, 0, 1, 0}));
  filter.AdjustColor(150, 0, 0, 0);
  EXPECT_EQ(Bits(filter), Bits({1, 0, 0, 0, 100, 0, 1, 0, 0, 100, 0, 0, 1, 0, 100, 0, 0, 0, 1, 0}));
  TSWFColorMatrixFilter hue180;
  hue180.AdjustColor(0, 0, 0, 180);
  filter.AdjustColor(0, 0, 0, 270);
  EXPECT_EQ(Bits(filter), Bits(hue180));
  filter.ResetMatrix();
  EXPECT_EQ(filter.GetValue(18), 1.0f);
}

TEST(Filters, XMLWordsAndDefaults) {
  platform::TXMLDocument doc;
  const auto read = [&](const std::string& xml) {
    doc.LoadFromXML(xml);
    TSWFFilterList list;
    list.ReadFromXML(doc.DocumentElement());
    return std::make_pair(list.Count(), list.Count() ? list.GetFilter(0).FilterID : std::uint8_t{255});
  };
  const auto passes = [&](const std::string& attribute) {
    doc.LoadFromXML("<Filters><Blur BlurX=\"1\" BlurY=\"1\" " + attribute + "/></Filters>");
    TSWFFilterList list;
    list.ReadFromXML(doc.DocumentElement());
    return dynamic_cast<TSWFBlurFilter&>(list.GetFilter(0)).Passes;
  };
  EXPECT_EQ(passes(""), 1);
  EXPECT_EQ(passes("Passes=\"medium\""), 2);
  EXPECT_EQ(passes("Passes=\"High\""), 3);
  EXPECT_EQ(passes("Passes=\"often\""), 0);
  EXPECT_EQ(passes("Passes=\"7\""), 7);
  // A name that is no filter name reads as a drop shadow.
  EXPECT_EQ(read("<Filters><Shadow BlurX=\"1\" BlurY=\"1\" Angle=\"0\" Distance=\"0\" Strength=\"100\" "
                 "InnerShadow=\"false\" Knockout=\"false\"/></Filters>"),
            std::make_pair(std::size_t{1}, filterDropShadow));
  // Hue alone builds the matrix and the values are not read.
  doc.LoadFromXML("<Filters><ColorMatrix Hue=\"180\" R0=\"5\"/></Filters>");
  TSWFFilterList list;
  list.ReadFromXML(doc.DocumentElement());
  TSWFColorMatrixFilter hue;
  hue.AdjustColor(0, 0, 0, 180);
  EXPECT_EQ(Bits(dynamic_cast<TSWFColorMatrixFilter&>(list.GetFilter(0))), Bits(hue));
  // A new gradient glow has two entries, 0 and 255; its XML two "Color" children.
  TSWFGradientGlowFilter glow;
  ASSERT_EQ(glow.NumColors(), 2u);
  EXPECT_EQ(glow.GetRatio(2), 255);
  const platform::IXMLNode element = doc.CreateDocumentElement("GradientGlow");
  glow.WriteToXML(element);
  EXPECT_EQ(element.ChildNodes().Count(), 2);
  EXPECT_THROW(glow.GetColor(3), platform::EListError);
}

TEST(Filters, GradientEntriesBeyondTheCountAreRefused) {
  platform::TXMLDocument doc;
  std::string xml = "<GradientGlow BlurX=\"1\" BlurY=\"1\" Angle=\"0\" Distance=\"0\" Strength=\"100\" InnerShadow=\"0\" "
                    "Knockout=\"0\" OnTop=\"0\">";
  for (int i = 0; i < 300; ++i) xml += "<Color Ratio=\"1\">#FF000000</Color>";
  doc.LoadFromXML(xml + "</GradientGlow>");
  TSWFGradientGlowFilter glow;
  EXPECT_THROW(glow.ReadFromXML(doc.DocumentElement()), platform::EConvertError);
  // No entries at all: an empty gradient, written with its count 0.
  doc.LoadFromXML("<GradientGlow BlurX=\"1\" BlurY=\"1\" Angle=\"0\" Distance=\"0\" Strength=\"100\" InnerShadow=\"0\" "
                  "Knockout=\"0\" OnTop=\"0\"/>");
  glow.ReadFromXML(doc.DocumentElement());
  EXPECT_EQ(glow.NumColors(), 0u);
}

// Reserved bits kept as read give way to no defined field: a value that would overlap one, or that
// does not fit its bits, is refused in XML and by the writer.
TEST(Filters, ReservedBitsNeverOverlapTheDefinedOnes) {
  platform::TXMLDocument doc;
  const auto element = [&doc](const std::string& xml) {
    doc.LoadFromXML(xml);
    return doc.DocumentElement();
  };
  TSWFBlurFilter blur;
  EXPECT_THROW(blur.ReadFromXML(element(R"(<Blur BlurX="1" BlurY="1" Reserved="8"/>)")), platform::ERangeError);
  blur.Reserved = 8;
  EXPECT_THROW(WrittenBy([&](TBitsEngine& be) { blur.WriteToStream(be); }), platform::ERangeError);
  TSWFConvolutionFilter convolution;
  EXPECT_THROW(convolution.ReadFromXML(element(R"(<Convolution Bias="0" Clamp="false" Divisor="1" )"
                                               R"(PreserveAlpha="false" MatrixX="0" MatrixY="0" Reserved="6"/>)")),
               platform::EConvertError);
  convolution.Reserved = 0x81;
  EXPECT_THROW(WrittenBy([&](TBitsEngine& be) { convolution.WriteToStream(be); }), platform::ERangeError);
}

// The same for every owner of reserved bits (the reserved rows of KeptChoices): a value that
// overlaps a defined field of its byte, that needs more bits than its field, or that the form
// being written cannot hold (reserved event bits in the 16-bit flags below SWF 6) is refused. In
// a movie's XML the element is reported as dropped; set in code, the writer raises ERangeError.
// Each case is an element of a tag holding the owner, "{R}" where the reserved attribute goes,
// read in a movie of the version.
struct TReservedCase {
  TKept Row;
  std::uint8_t Version;
  std::string Element;
  std::uint32_t Value;
  // Sets the value on the tag read without it; none where the member cannot take the value.
  std::function<void(TSWFObject&, std::uint32_t)> Set;
};

void PrintTo(const TReservedCase& c, std::ostream* out) {
  *out << KeptRow(c.Row).Member << " " << c.Value << " in SWF " << int{c.Version};
}

template <typename T, typename From>
T& As(From& object) {
  return dynamic_cast<T&>(object);
}

// The first action of a DoAction.
template <typename T>
T& FirstAction(TSWFObject& tag) {
  return dynamic_cast<T&>(As<TSWFDoAction>(tag).Actions().GetAction(0));
}

std::uint8_t Low8(std::uint32_t value) { return static_cast<std::uint8_t>(value); }

const std::string Place3 = R"(<PlaceObject3 ID="6" Depth="2"{R}/>)";
const std::string ClipRecord = R"(<PlaceObject2 Depth="1"><EventActions><Actions Event="KeyUp"{R}><Stop/></Actions>)"
                                 R"(</EventActions></PlaceObject2>)";
const std::string ClipAllEvents = R"(<PlaceObject2 Depth="1"><EventActions{R}><Actions Event="KeyUp"><Stop/></Actions>)"
                               R"(</EventActions></PlaceObject2>)";
const std::string ABCHead = R"(<DoABC Name="" LazyInitializeFlag="true" Version="46.0.16.0"><ConstantPool/>)";

void SetPlace3(TSWFObject& tag, std::uint32_t value) { As<TSWFPlaceObject3>(tag).Reserved = Low8(value); }
void SetRecordEvents(TSWFObject& tag, std::uint32_t value) {
  As<TSWFPlaceObject2>(tag).GetClipActions().Records.at(0)->EventFlags |= value;
}
void SetAllEvents(TSWFObject& tag, std::uint32_t value) { As<TSWFPlaceObject2>(tag).GetClipActions().AllEventFlags |= value; }

const std::vector<TReservedCase>& ReservedCases() {
  static const std::vector<TReservedCase> cases = {
      // Shifted fields: a value above their bits would run into the fields beside them.
      {TKept::GetURL2Reserved, 10, R"(<DoAction><GetURL2 Method="0" LoadTargetFlag="false" LoadVariablesFlag="false"{R}/>)"
                                   R"(</DoAction>)",
       16, [](TSWFObject& t, std::uint32_t v) { FirstAction<TSWFActionGetURL2>(t).Reserved = Low8(v); }},
      {TKept::GotoFrame2Reserved, 10, R"(<DoAction><GotoFrame2 PlayFlag="false"{R}/></DoAction>)", 64,
       [](TSWFObject& t, std::uint32_t v) { FirstAction<TSWFActionGotoFrame2>(t).Reserved = Low8(v); }},
      {TKept::DefineFunction2Reserved, 10,
       R"(<DoAction><DefineFunction2 Name="f" RegisterCount="5" Label="" PreloadParent="false" PreloadRoot="false" )"
       R"(SuppressSuper="false" PreloadSuper="false" SuppressArguments="false" PreloadArguments="false" )"
       R"(SuppressThis="false" PreloadThis="false" PreloadGlobal="false"{R}/></DoAction>)",
       128, [](TSWFObject& t, std::uint32_t v) { FirstAction<TSWFActionDefineFunction2>(t).Reserved = Low8(v); }},
      {TKept::TryReserved, 10, R"(<DoAction><Try Catch="7" CatchInRegister="false" TryLabel=""{R}/></DoAction>)", 32,
       [](TSWFObject& t, std::uint32_t v) { FirstAction<TSWFActionTry>(t).Reserved = Low8(v); }},
      {TKept::VideoStreamReserved, 10,
       R"(<DefineVideoStream ID="2" Width="16" Height="16" NumFrames="1" Codec="3" VideoFlagsDeblocking="4" )"
       R"(VideoFlagsSmoothing="false"{R}/>)",
       16, [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineVideoStream>(t).Reserved = Low8(v); }},
      {TKept::FontInfoReserved, 8,
       R"(<DefineFontInfo ID="4" Name="" SmallText="false" ShiftJIS="false" ANSI="false" WideCodes="false"{R}/>)", 4,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineFontInfo>(t).Reserved = Low8(v); }},
      {TKept::ZoneRecordReserved, 8,
       R"(<DefineFontAlignZones ID="1" CSMTableHint="3"><ZoneRecord MaskX="false" MaskY="false"{R}/>)"
       R"(</DefineFontAlignZones>)",
       64, [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineFontAlignZones>(t).ZoneTable.Records.at(0).Reserved = Low8(v); }},
      {TKept::AlignZonesReserved, 8, R"(<DefineFontAlignZones ID="1" CSMTableHint="3"{R}/>)", 64,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineFontAlignZones>(t).Reserved = Low8(v); }},
      {TKept::CSMTextSettingsReservedLow, 8,
       R"(<CSMTextSettings ID="2" UseFlashType="0" GridFit="0" Thickness="0" Sharpness="0"{R}/>)", 8,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFCSMTextSettings>(t).ReservedLow = Low8(v); }},
      {TKept::TextRecordReserved, 8, R"(<DefineText ID="1" XMax="0" YMax="0"><Matrix/><TextRecord{R}/></DefineText>)", 8,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineText>(t).TextRecords.at(0)->Reserved = Low8(v); }},
      {TKept::SoundInfoReserved, 10, R"(<StartSound ID="5" SyncStop="false" SyncNoMultiple="true"{R}/>)", 4,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFStartSound>(t).Reserved = Low8(v); }},
      {TKept::SoundStreamHeadReserved, 10,
       R"(<SoundStreamHead{R}><Playback SoundRate="1" SoundSize="false" SoundType="true"/><Stream SoundCompression="1" )"
       R"(SoundRate="1" SoundSize="true" SoundType="false" SampleCount="64"/></SoundStreamHead>)",
       16, [](TSWFObject& t, std::uint32_t v) { As<TSWFSoundStreamHead>(t).Reserved = Low8(v); }},
      {TKept::BlurReserved, 8, R"(<PlaceObject3 ID="6" Depth="2"><Filters><Blur BlurX="5" BlurY="5" Passes="Low"{R}/>)"
                               R"(</Filters></PlaceObject3>)",
       8, [](TSWFObject& t, std::uint32_t v) {
         As<TSWFBlurFilter>(As<TSWFPlaceObject3>(t).GetFilters().GetFilter(0)).Reserved = Low8(v);
       }},
      // Flags held in place in a byte or word with defined ones.
      {TKept::ButtonRecordReserved, 10, R"(<DefineButton ID="3"><ButtonRecord ID="2" Depth="1" State="Over"{R}><Matrix/>)"
                                        R"(</ButtonRecord></DefineButton>)",
       0x01, [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineButton>(t).GetRecord(0).Reserved = Low8(v); }},
      {TKept::ButtonRecordReserved, 10, R"(<DefineButton2 ID="5" TrackAsMenu="true"><ButtonRecord ID="1" Depth="1" )"
                                        R"(State="Over"{R}><Matrix/></ButtonRecord></DefineButton2>)",
       0x10, [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineButton2>(t).GetRecord(0).Reserved = Low8(v); }},
      {TKept::ButtonRecordReserved, 10, R"(<DefineButton2 ID="5" TrackAsMenu="true"><ButtonRecord ID="1" Depth="1" )"
                                        R"(State="Over"{R}><Matrix/></ButtonRecord></DefineButton2>)",
       0x20, [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineButton2>(t).GetRecord(0).Reserved = Low8(v); }},
      {TKept::Button2Reserved, 10, R"(<DefineButton2 ID="5" TrackAsMenu="true"{R}/>)", 0x01,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineButton2>(t).Reserved = Low8(v); }},
      {TKept::LineStyle2Reserved, 10,
       R"(<DefineShape4 ID="10" XMax="0" YMax="0" UsesNonScalingStrokes="false" UsesScalingStrokes="false" )"
       R"(EdgeXMax="0" EdgeYMax="0"><LineStyles><Style2 Width="20" StartCapStyle="0" EndCapStyle="0" JoinStyle="0" )"
       R"(NoClose="false" NoHScaleFlag="false" NoVScaleFlag="false" PixelHintingFlag="false" Color="#FFFF0000"{R}/>)"
       R"(</LineStyles><Edges><End/></Edges></DefineShape4>)",
       0x04, [](TSWFObject& t, std::uint32_t v) {
         dynamic_cast<TSWFLineStyle2&>(*As<TSWFDefineShape4>(t).LineStyles.at(0)).Reserved = Low8(v);
       }},
      {TKept::StrokeFlagsReserved, 10,
       R"(<DefineShape4 ID="10" XMax="0" YMax="0" UsesNonScalingStrokes="false" UsesScalingStrokes="false" )"
       R"(EdgeXMax="0" EdgeYMax="0"{R}><Edges><End/></Edges></DefineShape4>)",
       0x01, [](TSWFObject& t, std::uint32_t v) { As<TSWFDefineShape4>(t).Reserved = Low8(v); }},
      {TKept::MethodReserved, 10,
       ABCHead + R"(<Methods><Method Name="0" ReturnType="0" NeedArguments="false" NeedActivation="false" )"
                 R"(NeedRest="false" SetDxns="false"{R}/></Methods><Metadata/><Instances/><Classes/><Scripts/>)"
                 R"(<MethodBodies/></DoABC>)",
       0x80, [](TSWFObject& t, std::uint32_t v) { As<TSWFDoABC>(t).Methods.Methods.at(0).Reserved = Low8(v); }},
      {TKept::TraitReserved, 10,
       ABCHead + R"(<Methods/><Metadata/><Instances/><Classes/><Scripts><Script Init="0"><Trait ID="0" SpecID="0" )"
                 R"(Name="1" TraitType="1"{R}/></Script></Scripts><MethodBodies/></DoABC>)",
       0x40, [](TSWFObject& t, std::uint32_t v) {
         As<TSWFDoABC>(t).Scripts.Items.at(0).Traits.at(0).Reserved = Low8(v);
       }},
      {TKept::InstanceReserved, 10,
       ABCHead + R"(<Methods/><Metadata/><Instances><Instance Name="1" SuperName="0" Iinit="0" ClassSealed="true"{R}/>)"
                 R"(</Instances><Classes><Class Init="0"/></Classes><Scripts/><MethodBodies/></DoABC>)",
       0x08, [](TSWFObject& t, std::uint32_t v) { As<TSWFDoABC>(t).Instances.Items.at(0).Reserved = Low8(v); }},
      {TKept::DoABCReserved, 10,
       R"(<DoABC Name="" LazyInitializeFlag="false" Version="46.0.16.0"{R}><ConstantPool/><Methods/><Metadata/>)"
       R"(<Instances/><Classes/><Scripts/><MethodBodies/></DoABC>)",
       0x01, [](TSWFObject& t, std::uint32_t v) { As<TSWFDoABC>(t).Reserved = v; }},
      {TKept::FileAttributesReserved, 8, R"(<FileAttributes HasMetadata="false" UseNetwork="false"{R}/>)", 0x10,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFFileAttributes>(t).Reserved = v; }},
      {TKept::FileAttributesReserved, 8, R"(<FileAttributes HasMetadata="false" UseNetwork="false"{R}/>)", 0x01,
       [](TSWFObject& t, std::uint32_t v) { As<TSWFFileAttributes>(t).Reserved = v; }},
      {TKept::ConvolutionReserved, 8,
       R"(<PlaceObject3 Depth="1"><Filters><Convolution Bias="0" Clamp="true" Divisor="1" PreserveAlpha="false" )"
       R"(MatrixX="1" MatrixY="1" M0="1" Color="#00000000"{R}/></Filters></PlaceObject3>)",
       0x02, [](TSWFObject& t, std::uint32_t v) {
         As<TSWFConvolutionFilter>(As<TSWFPlaceObject3>(t).GetFilters().GetFilter(0)).Reserved = Low8(v);
       }},
      // PlaceObject3's second flag byte, version by value: bit 7 is reserved in every version,
      // bits 4 and 3 below SWF 9 only; every other bit is a flag.
      {TKept::PlaceObject3Reserved, 10, Place3, 0x01, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x02, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x04, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x08, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x10, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x20, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x40, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x81, SetPlace3},
      {TKept::PlaceObject3Reserved, 10, Place3, 0x100, nullptr},
      {TKept::PlaceObject3Reserved, 9, Place3, 0x08, SetPlace3},
      {TKept::PlaceObject3Reserved, 9, Place3, 0x10, SetPlace3},
      {TKept::PlaceObject3Reserved, 8, Place3, 0x01, SetPlace3},
      {TKept::PlaceObject3Reserved, 8, Place3, 0x04, SetPlace3},
      {TKept::PlaceObject3Reserved, 8, Place3, 0x20, SetPlace3},
      {TKept::PlaceObject3Reserved, 8, Place3, 0x40, SetPlace3},
      {TKept::PlaceObject3Reserved, 8, Place3, 0x98 | 0x02, SetPlace3},
      // Clip-event flags: the reserved bits never hold an event; below SWF 6 the 16-bit form
      // holds none of them.
      {TKept::ClipEventReserved, 8, ClipRecord, 0x01, nullptr},
      {TKept::ClipEventReserved, 5, ClipRecord, 0x80000000, SetRecordEvents},
      {TKept::ClipEventReserved, 5, ClipRecord, 0x00080000, SetRecordEvents},
      {TKept::ClipEventReserved, 3, ClipRecord, 0x00080000, SetRecordEvents},
      {TKept::ClipEventReserved, 5,
       R"(<PlaceObject3 Depth="1"><EventActions><Actions Event="KeyUp"{R}><Stop/></Actions></EventActions>)"
       R"(</PlaceObject3>)",
       0x80000000, SetRecordEvents},
      {TKept::ClipAllEventsReserved, 8, ClipAllEvents, 0x00040000, nullptr},
      {TKept::ClipAllEventsReserved, 5, ClipAllEvents, 0x80000000, SetAllEvents},
      {TKept::ClipAllEventsReserved, 5, ClipAllEvents, 0x00080000, SetAllEvents},
  };
  return cases;
}

// The movie of one element, read with LoadFromXML: the reasons of the elements it dropped.
std::vector<std::string> DroppedElements(std::uint8_t version, const std::string& element, TSWFStreamReader& movie) {
  std::vector<std::string> reasons;
  movie.OnXMLError = [&](TBasedSWFStream&, const TBasedSWFStream::TXMLNodeError& error) {
    reasons.push_back(std::to_string(error.Index) + ": " + error.Reason);
  };
  platform::TXMLDocument doc;
  doc.LoadFromXML(R"(<SWF SystemCoord="Twips" XMax="20" YMax="20" FPS="12" Version=")" + std::to_string(version) +
                  R"(">)" + element + "</SWF>");
  movie.LoadFromXML(doc, true);
  return reasons;
}

std::string WithAttribute(std::string element, const std::string& attribute) {
  const std::size_t at = element.find("{R}");
  return element.replace(at, 3, attribute);
}

class ReservedCase : public testing::TestWithParam<TReservedCase> {};

TEST_P(ReservedCase, IsRefusedInXMLAndByTheWriter) {
  const TReservedCase& c = GetParam();
  const std::string attribute = std::string(KeptRow(c.Row).Attr);
  // Without the value the element reads, and writes.
  TSWFStreamReader plain;
  ASSERT_EQ(DroppedElements(c.Version, WithAttribute(c.Element, ""), plain), std::vector<std::string>{});
  ASSERT_EQ(plain.TagList.size(), 1u);
  TSWFObject& tag = *plain.TagList[0]->TagObject();
  ASSERT_NO_THROW(TagBytes(tag));

  TSWFStreamReader movie;
  const std::string element = WithAttribute(c.Element, " " + attribute + "=\"" + std::to_string(c.Value) + "\"");
  const std::vector<std::string> dropped = DroppedElements(c.Version, element, movie);
  ASSERT_EQ(dropped.size(), 1u) << element;
  EXPECT_EQ(dropped[0].substr(0, 3), "0: ") << dropped[0];
  EXPECT_TRUE(movie.TagList.empty()) << element;

  if (!c.Set) return;
  c.Set(tag, c.Value);
  EXPECT_THROW(TagBytes(tag), platform::ERangeError) << "set in code: " << element;
}

std::string ReservedCaseName(const testing::TestParamInfo<TReservedCase>& info) {
  std::string name;
  for (const char ch : KeptRow(info.param.Row).Member)
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name + "_" + std::to_string(info.param.Value) + "_SWF" + std::to_string(info.param.Version) + "_" +
         std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(ReservedBits, ReservedCase, testing::ValuesIn(ReservedCases()), ReservedCaseName);

// Every reserved row has a case, but those whose field holds nothing else: a whole word or
// byte of their own, where no value can overlap a defined one.
TEST(ReservedBits, EveryOwnerHasARefusedCase) {
  const std::set<TKept> wholeFields = {TKept::ProtectReserved, TKept::ImportAssets2Reserved,
                                       TKept::CSMTextSettingsReserved, TKept::BinaryDataReserved,
                                       TKept::ClipActionsReserved};
  std::set<TKept> covered;
  for (const TReservedCase& c : ReservedCases()) covered.insert(c.Row);
  for (const TKeptChoice& row : KeptChoices) {
    const bool reserved = row.Place != TKeptPlace::Value && row.Member.find("Reserved") != std::string_view::npos;
    if (!reserved || wholeFields.contains(row.Id)) continue;
    EXPECT_TRUE(covered.contains(row.Id)) << "reserved bits " << row.Member << " (" << row.Owner
                                          << ") have no case in ReservedCases: add a value that overlaps a "
                                             "defined field, or name the row among the whole fields";
  }
}

// And the values beside them are kept: the reserved bits that stand in no field's way.
TEST(ReservedBits, ValuesBesideTheFieldsAreKept) {
  const struct {
    std::uint8_t Version;
    std::string Element;
    std::uint32_t Value;
    std::string Attribute;
  } kept[] = {
      {10, Place3, 0x80, "Reserved"},
      {8, Place3, 0x98, "Reserved"},
      {6, ClipRecord, 0x80000000, "Reserved"},
      {6, ClipAllEvents, 0x00080000, "AllEventsReserved"},
      {10, R"(<DefineButton ID="3"><ButtonRecord ID="2" Depth="1" State="Over"{R}><Matrix/></ButtonRecord></DefineButton>)",
       0xF0, "Reserved"},
  };
  for (const auto& k : kept) {
    const std::string element = WithAttribute(k.Element, " " + k.Attribute + "=\"" + std::to_string(k.Value) + "\"");
    SCOPED_TRACE(element);
    TSWFStreamReader movie;
    EXPECT_EQ(DroppedElements(k.Version, element, movie), std::vector<std::string>{});
    ASSERT_EQ(movie.TagList.size(), 1u);
    const Bytes bytes = TagBytes(*movie.TagList[0]->TagObject());
    // Read back from the file form, the element is the same.
    auto back = testsupport::ReadMovie(swftest::MovieOfTags(bytes, k.Version));
    TSWFObject& again = *back->TagList[0]->TagObject();
    ASSERT_EQ(AsByteCodeTag(again), nullptr);
    EXPECT_EQ(TagBytes(again), bytes);
    EXPECT_NE(swftest::TagXML(again).find(" " + k.Attribute + "=\"" + std::to_string(k.Value) + "\""),
              std::string::npos)
        << swftest::TagXML(again);
  }
}

TEST(Placement, ClipEventReservedBitsNeverHoldEvents) {
  const std::string head = "<PlaceObject2 Depth=\"1\"><EventActions";
  EXPECT_THROW(swftest::TagFromXML(head + "><Actions Event=\"Load\" Reserved=\"1\"/></EventActions></PlaceObject2>", 8),
               platform::EConvertError);
  EXPECT_THROW(
      swftest::TagFromXML(head + " AllEventsReserved=\"524287\"><Actions Event=\"Load\"/></EventActions></PlaceObject2>", 8),
      platform::EConvertError);
  // A record whose flags hold neither an event nor a reserved bit would be the end of the list.
  EXPECT_THROW(swftest::TagFromXML(head + "><Actions Event=\"\" Reserved=\"0\"/></EventActions></PlaceObject2>", 8),
               platform::EConvertError);
  // The bits read into the flags word, where no event stands, and back into the file form.
  auto tag = swftest::TagFromXML(head + " Reserved=\"9\"><Actions Event=\"Load\" Reserved=\"2147483648\"/></EventActions>"
                               "</PlaceObject2>", 8);
  const TSWFClipActions& actions = *dynamic_cast<TSWFPlaceObject2&>(*tag).ClipActions();
  EXPECT_EQ(actions.Reserved, 9);
  EXPECT_EQ(actions.Records.at(0)->EventFlags & ceReserved, 0x80000000u);
  EXPECT_EQ(actions.AllEventFlags & ceReserved, 0x80000000u);
}

TEST(Placement, BodiesTheClassesCannotKeepStayRaw) {
  swftest::ExpectHostileBodiesStayRaw(
      {
          // Filter ID 9 names no filter.
          {"filter id 9", 70, Hex("02 01 02 00 06 00 01 09 00 00"), "Filter ID 9 is unknown (0..7)"},
          // A blur of 16.16 value 0x12345678: a float does not hold it exactly.
          {"inexact fixed", 70, Hex("02 01 02 00 06 00 01 01 78 56 34 12 00 00 05 00 08"),
           "the 16.16 value 305419896 has more digits than the model keeps"},
          // A record size beyond the body.
          {"record size too large", 26, Hex("82 01 00 05 00 00 00 01 00 00 00 01 00 00 00 FF 00 00 00 07 00"),
           "Clip action record bytes: 255 of at least 1 byte each cannot stand in the 2 bytes left"},
          // Clip actions without their end flag, and without any record.
          {"no end flag", 26, Hex("82 01 00 05 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 07 00"),
           "4 bytes wanted at position 23, 0 left"},
          {"no record", 26, Hex("82 01 00 05 00 00 00 01 00 00 00 00 00 00 00"), "clip actions without a record"},
      },
      {.Version = 8});
}

TEST(Placement, ClipActionsWrittenNewRaiseTheVersionAndNeverReadAsTheEnd) {
  TSWFPlaceObject2 place;
  place.Depth = 1;
  place.GetClipActions().AddRecord(0x80, 0).Add(CreateActionObject(0x07));
  EXPECT_EQ(place.MinVersion(), 5);
  TBitsEngine out;
  place.WriteToStream(out);
  EXPECT_EQ(place.SWFVersion, 5);
  // A record whose only event is one of the 32-bit form needs version 6.
  TSWFPlaceObject2 keyed;
  keyed.Depth = 1;
  keyed.GetClipActions().AddRecord(0, 65);
  EXPECT_EQ(keyed.MinVersion(), 6);
  TBitsEngine keyedOut;
  keyed.WriteToStream(keyedOut);
  EXPECT_EQ(keyed.SWFVersion, 6);
  // A record without any event is refused rather than written as the end flag.
  TSWFPlaceObject2 empty;
  empty.GetClipActions().AddRecord(0, 0);
  TBitsEngine emptyOut;
  EXPECT_THROW(empty.WriteToStream(emptyOut), platform::ERangeError);
  EXPECT_EQ(ParseClipEventNames(" load ,ENTERFRAME, nothing"), 0xC0u);
  EXPECT_EQ(ClipEventFlagsToNames(0xC0, 6), "EnterFrame, Load");
  EXPECT_EQ(ClipEventFlagsToNames(0x10000, 5), "");
  EXPECT_EQ(ClipEventFlagsToNames(0x10000, 6), "Construct");
  EXPECT_EQ(DecodeClipEventFlags(0x00010080, 6), 0x40001u);
}

// A record read with KeyPress and key code 0 keeps both, in the file form and through XML.
TEST(Placement, ARecordWithKeyPressAndKeyCodeZeroKeepsBoth) {
  const Bytes body = Hex("82 01 00 05 00 00 00 00 00 02 00 00 00 02 00 03 00 00 00 00 07 00 00 00 00 00");
  const Bytes tag = swftest::TagWithRuleHeader(tagPlaceObject2, body);
  for (const bool parse : {true, false}) {
    SCOPED_TRACE(parse ? "parsed" : "raw actions");
    auto reader = testsupport::ReadMovie(swftest::MovieOfTags(tag, 6), parse);
    auto* place = dynamic_cast<TSWFPlaceObject2*>(reader->TagList[0]->TagObject());
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->HasClipActionRecords());
    const TSWFClipActionRecord& record = *place->ClipActions()->Records[0];
    EXPECT_EQ(record.EventFlags, ceKeyPress);
    EXPECT_EQ(record.KeyCode, 0);
    TXMLReadWriteSettings settings;
    platform::TXMLDocument doc;
    const platform::IXMLNode element = swftest::TagElement(doc, *place, settings);
    const platform::IXMLNode actions = element.ChildNodes().FindNode("EventActions").ChildNodes().Item(0);
    EXPECT_EQ(actions.Attribute("Event"), "KeyPress");
    EXPECT_EQ(actions.Attribute("KeyCode"), "0");
    EXPECT_EQ(swftest::TagBytes(*swftest::TagFromXML(element.XML(), settings, 6)), tag);
  }
}

TEST(Placement, WrittenFlagsAndMinVersionsFollowTheParts) {
  // Clip actions flagged but without a record: flag bit 7 clear and no CLIPACTIONS.
  TSWFPlaceObject2 flagged;
  flagged.Depth = 1;
  flagged.GetClipActions();
  ASSERT_TRUE(flagged.HasClipActions);
  EXPECT_EQ(swftest::BodyBytes(flagged), Hex("00 01 00"));
  // NoExtraData: the PlaceObject2 layout under code 70, without the second flag byte and blend mode.
  TSWFPlaceObject3 plain;
  plain.Depth = 2;
  plain.SetCharacterId(6);
  plain.HasBlendMode = true;
  plain.BlendMode = 3;
  plain.NoExtraData = true;
  EXPECT_EQ(swftest::BodyBytes(plain), Hex("02 02 00 06 00"));

  TSWFPlaceObject2 place;
  EXPECT_EQ(place.MinVersion(), 3);
  place.GetClipActions().AddRecord(0x80, 0);
  EXPECT_EQ(place.MinVersion(), 5);
  place.SWFVersion = 7;
  EXPECT_EQ(place.MinVersion(), 7);
  // A PlaceObject3 needs 8, or 9 with an image or a class name, whatever its clip actions.
  TSWFPlaceObject3 place3;
  place3.SWFVersion = 10;
  place3.GetClipActions().AddRecord(0x80, 0);
  EXPECT_EQ(place3.MinVersion(), 8);
  place3.HasImage = true;
  EXPECT_EQ(place3.MinVersion(), 9);
  place3.HasImage = false;
  place3.SetClassName("A");
  EXPECT_EQ(place3.MinVersion(), 9);
}

TEST(Placement, APlaceObject3AssignedToItselfKeepsItsFiltersAndClipActions) {
  // Character 6 at depth 2, one blur, clip actions of one record in the 32-bit form.
  const Bytes body = Hex("82 01 02 00 06 00 01 01 00 00 05 00 00 00 05 00 08"
                         " 00 00 80 00 00 00 80 00 00 00 02 00 00 00 07 00 00 00 00 00");
  TSWFPlaceObject3 place;
  place.BodySize = static_cast<std::int32_t>(body.size());
  TBitsEngine in(body);
  place.ReadData(in);
  ASSERT_TRUE(in.AtEnd());
  place.Assign(place);
  ASSERT_NE(place.Filters(), nullptr);
  EXPECT_EQ(place.Filters()->Count(), 1u);
  EXPECT_EQ(place.ClipActions()->Records.size(), 1u);
  EXPECT_EQ(swftest::BodyBytes(place), body);
  // The clip actions and the filter list assigned to themselves on their own stay as they are.
  place.GetClipActions().Assign(place.GetClipActions());
  place.GetFilters().Assign(place.GetFilters());
  EXPECT_EQ(swftest::BodyBytes(place), body);
}

TEST(Placement, APlaceObject3InsideASpriteGetsTheMoviesVersion) {
  // A version 10 movie; inside the sprite a PlaceObject3 with class name "A".
  const Bytes place = swftest::Tag(70, Hex("02 08 02 00 41 00 06 00"));
  const Bytes sprite = swftest::Tag(39, Concat({Hex("01 00 01 00"), place, swftest::Tag(1), swftest::Tag(0)}));
  auto reader = testsupport::ReadMovie(swftest::MovieOfTags(sprite, 10));
  if (const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(reader->TagList[0]->TagObject())) FAIL() << raw->Message;
  const auto& spriteTag = dynamic_cast<const TSWFDefineSprite&>(*reader->TagList[0]->TagObject());
  const auto& inner = dynamic_cast<const TSWFPlaceObject3&>(spriteTag.GetSubTag(0));
  EXPECT_EQ(inner.ClassName, "A");
  EXPECT_EQ(inner.CharacterId, 6);
  // In a version 8 movie the bit announces no class name: the name's bytes are read as the
  // character, and the two bytes left over stay with the tag.
  auto old = testsupport::ReadMovie(swftest::MovieOfTags(place, 8));
  ASSERT_EQ(old->TagList[0]->TagCode, 70);
  const auto& early = dynamic_cast<const TSWFPlaceObject3&>(*old->TagList[0]->TagObject());
  EXPECT_EQ(early.CharacterId, 0x41);
  EXPECT_EQ(early.ExtraBytes, Hex("06 00"));
  old->RebuildBody();
  EXPECT_SAME_MOVIE_BODY(Concat({place, swftest::Tag(0)}), old->GetBodyStream().Bytes());
}

TEST(Placement, XMLOptionsAndEventActions) {
  platform::TXMLDocument doc;
  TXMLReadWriteSettings settings;
  doc.LoadFromXML("<PlaceObject2 Depth=\"1\"><EventActions/></PlaceObject2>");
  TSWFPlaceObject2 place;
  place.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_FALSE(place.HasClipActions);
  doc.LoadFromXML("<PlaceObject2 Depth=\"1\"><EventActions><Actions Event=\"Load\"><Stop/></Actions></EventActions></PlaceObject2>");
  settings.ReadOptions = roSkipEventActions;
  TSWFPlaceObject2 skipped;
  skipped.ReadFromXML(doc.DocumentElement(), settings);
  EXPECT_FALSE(skipped.HasClipActions);
  settings.ReadOptions = 0;
  TSWFPlaceObject2 read;
  read.ReadFromXML(doc.DocumentElement(), settings);
  ASSERT_TRUE(read.HasClipActionRecords());
  EXPECT_EQ(read.ClipActions()->AllEventFlags, 0x80u);
  EXPECT_EQ(read.ClipActions()->Records[0]->Count(), 1u);
}

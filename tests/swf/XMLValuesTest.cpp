#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace swf;
using platform::EConvertError;
using platform::EVariantError;

namespace {

// Restores the unit-wide coordinate factor when a test ends.
class CoordFactorScope {
public:
  explicit CoordFactorScope(std::uint8_t factor) : saved_(CoordFactor) { CoordFactor = factor; }
  ~CoordFactorScope() { CoordFactor = saved_; }
  CoordFactorScope(const CoordFactorScope&) = delete;
  CoordFactorScope& operator=(const CoordFactorScope&) = delete;

private:
  std::uint8_t saved_;
};

IXMLNode Element(TXMLDocument& doc, const std::string& xml) {
  doc.LoadFromXML(xml);
  return doc.DocumentElement();
}

}  // namespace

TEST(XMLValues, ColourNotationsReadBack) {
  const TSWFRGBRec rgb = MakeRGBRec(0x11, 0x22, 0x33);
  const TPackedColor rgba = PackRGBA(0x11, 0x22, 0x33, 0x80);
  struct Row {
    int notation;
    const char* rgbText;
    const char* rgbaText;
  };
  const Row rows[] = {
      {ColorNotationDecimal, "3351057", "-2144132591"},
      {ColorNotationDollar, "$332211", "$80332211"},  // blue first
      {ColorNotationHash, "#112233", "#80112233"},    // red first, alpha in front
  };
  TXMLDocument doc;
  const IXMLNode e = doc.CreateDocumentElement("E");
  for (const auto& r : rows) {
    EXPECT_EQ(FormatRGB(rgb, r.notation), r.rgbText);
    EXPECT_EQ(FormatRGBA(rgba, r.notation), r.rgbaText);
    WriteRGBAttr(e, r.notation, "C", rgb);
    WriteRGBAAttr(e, rgba, r.notation, "A");
    EXPECT_EQ(e.Attribute("C"), r.rgbText);
    EXPECT_EQ(ReadRGBAttr(e, "C"), rgb) << r.rgbText;
    EXPECT_EQ(ReadRGBAAttr(e, "A"), rgba) << r.rgbaText;
  }
  EXPECT_EQ(FormatRGB(rgb, 3), "");
  EXPECT_EQ(FormatRGBA(rgba, -1), "");
}

TEST(XMLValues, ColourTextForms) {
  struct Row {
    const char* what;
    const char* text;
    TPackedColor color;
  };
  const Row rows[] = {
      {"empty is transparent black", "", 0},
      {"eight digits take alpha from the first pair", "#80112233", PackRGBA(0x11, 0x22, 0x33, 0x80)},
      {"six digits are opaque", "#112233", PackRGBA(0x11, 0x22, 0x33, 0xFF)},
      {"seven digits are opaque", "#1122334", PackRGBA(0x11, 0x22, 0x33, 0xFF)},
      {"lower-case digits", "#aabbcc", PackRGBA(0xAA, 0xBB, 0xCC, 0xFF)},
      {"only the first eight digits count", "#80112233FF", PackRGBA(0x11, 0x22, 0x33, 0x80)},
      {"decimal with alpha", "-2144132591", PackRGBA(0x11, 0x22, 0x33, 0x80)},
      {"unsigned decimal", "4294967295", 0xFFFFFFFFu},
  };
  TXMLDocument doc;
  const IXMLNode e = doc.CreateDocumentElement("E");
  for (const auto& r : rows) {
    EXPECT_EQ(ParseRGBA(r.text), r.color) << r.what;
    e.SetAttribute("C", r.text);
    EXPECT_EQ(ReadRGBAAttr(e, "C"), r.color) << r.what;
  }
  // An absent attribute reads as the empty text.
  EXPECT_EQ(ReadRGBAAttr(e, "Missing"), 0u);
  EXPECT_EQ(ReadRGBAttr(e, "Missing"), TSWFRGBRec{});
  // ParseRGBA takes decimal integers only; the attribute reader also takes "$".
  EXPECT_THROW(ParseRGBA("$80332211"), EConvertError);
  e.SetAttribute("C", "$80332211");
  EXPECT_EQ(ReadRGBAAttr(e, "C"), PackRGBA(0x11, 0x22, 0x33, 0x80));

  // Short "#" texts and texts that are no colour are conversion errors, never reads past the text.
  for (const char* bad : {"#", "#1", "#11223", "#11223G", "#GG2233", "red", "4294967296", "-2147483649", "1.5"}) {
    EXPECT_THROW(ParseRGBA(bad), EConvertError) << bad;
    e.SetAttribute("C", bad);
    EXPECT_THROW(ReadRGBAAttr(e, "C"), EConvertError) << bad;
    EXPECT_THROW(ReadRGBAttr(e, "C"), EConvertError) << bad;
  }
}

TEST(XMLValues, RectanglesInTwipsAndPixels) {
  TXMLDocument doc;
  {
    CoordFactorScope pixels(20);
    const IXMLNode e = doc.CreateDocumentElement("E");
    WriteRectAttrs(e, TRect{0, 0, 2000, 1000});
    EXPECT_EQ(e.XML(), R"(<E XMax="100" YMax="50"/>)");
    EXPECT_EQ(ReadRectAttrs(e), (TRect{0, 0, 2000, 1000}));

    // Division truncates toward zero; the minima are written when they are not 0.
    const IXMLNode f = e.AddChild("F");
    WriteRectAttrs(f, TRect{-30, 10, 39, -1}, "Edge");
    EXPECT_EQ(f.XML(), R"(<F EdgeXMin="-1" EdgeYMin="0" EdgeXMax="1" EdgeYMax="0"/>)");

    // A pixel value whose twips leave the 32-bit range is refused.
    const IXMLNode g = Element(doc, R"(<G XMax="200000000" YMax="1"/>)");
    EXPECT_THROW(ReadRectAttrs(g), platform::ERangeError);
  }
  const IXMLNode e = Element(doc, R"(<E XMin="-5" XMax="7" YMax="9"/>)");
  EXPECT_EQ(ReadRectAttrs(e), (TRect{-5, 0, 7, 9}));
  EXPECT_THROW(ReadRectAttrs(Element(doc, R"(<E XMax="7"/>)")), EVariantError);
  EXPECT_THROW(ReadRectAttrs(Element(doc, R"(<E XMax="7" YMax="x"/>)")), EVariantError);
}

TEST(XMLValues, MatrixNodes) {
  TXMLDocument doc;
  // A scale written with fifteen digits reads as the fixed value it stands for.
  IXMLNode e = Element(doc, R"(<E><Matrix ScaleX="1.00001525878906" ScaleY="1"/></E>)");
  TSWFMatrixRec m = ReadMatrixNode(e, "Matrix");
  EXPECT_TRUE(m.HasScale);
  EXPECT_EQ(m.ScaleX, 0x10001);
  EXPECT_EQ(m.ScaleY, 0x10000);
  EXPECT_FALSE(m.HasSkew);

  // Identity: an empty child; a missing child gives the all-zero record.
  e = doc.CreateDocumentElement("E");
  WriteMatrixNode(e, TSWFMatrixRec{}, "Matrix");
  EXPECT_EQ(e.XML(), "<E><Matrix/></E>");
  EXPECT_EQ(ReadMatrixNode(e, "Other"), TSWFMatrixRec{});

  // Every value comes back exactly, large ones and negative ones included.
  const TSWFMatrixRec rows[] = {
      MakeMatrixRec(true, true, 0x10001, -0x8000, 0x7FFFFFFF, -0x7FFFFFFF - 1, 12345, -20),
      MakeMatrixRec(true, false, 0x00FFFFFF, 0x01000001, 0, 0, 0, 7),
      MakeMatrixRec(false, true, 0, 0, 1, -1, -1, 0),
  };
  for (const auto& row : rows) {
    e = doc.CreateDocumentElement("E");
    WriteMatrixNode(e, row, "M");
    EXPECT_EQ(ReadMatrixNode(e, "M"), row) << e.XML();
  }

  // In pixels the translation is divided and multiplied by 20.
  {
    CoordFactorScope pixels(20);
    e = doc.CreateDocumentElement("E");
    WriteMatrixNode(e, MakeMatrixRec(false, false, 0, 0, 0, 0, 400, -45), "M");
    EXPECT_EQ(e.XML(), R"(<E><M X="20" Y="-2"/></E>)");
    EXPECT_EQ(ReadMatrixNode(e, "M"), MakeMatrixRec(false, false, 0, 0, 0, 0, 400, -40));
  }

  // "ScaleX" needs "ScaleY", "SkewX" needs "SkewY"; values out of the fixed range are refused.
  EXPECT_THROW(ReadMatrixNode(Element(doc, R"(<E><M ScaleX="1"/></E>)"), "M"), EVariantError);
  EXPECT_THROW(ReadMatrixNode(Element(doc, R"(<E><M SkewX="1"/></E>)"), "M"), EVariantError);
  EXPECT_THROW(ReadMatrixNode(Element(doc, R"(<E><M ScaleX="40000" ScaleY="1"/></E>)"), "M"), platform::ERangeError);
  EXPECT_THROW(ReadMatrixNode(Element(doc, R"(<E><M ScaleX="NAN" ScaleY="1"/></E>)"), "M"), platform::ERangeError);
  EXPECT_THROW(ReadMatrixNode(Element(doc, R"(<E><M ScaleX="x" ScaleY="1"/></E>)"), "M"), EConvertError);
  // The decimal comma of other writers reads too.
  EXPECT_EQ(ReadMatrixNode(Element(doc, R"(<E><M ScaleX="0,5" ScaleY="2"/></E>)"), "M").ScaleX, 0x8000);
}

TEST(XMLValues, ColourTransformNodes) {
  TXMLDocument doc;
  struct Row {
    const char* what;
    const char* xml;
    TSWFColorTransformRec rec;
  };
  auto ct = [](bool hasAdd, bool hasMult, bool hasAlpha, std::int16_t ar, std::int16_t ag, std::int16_t ab,
               std::int16_t aa, std::int16_t mr, std::int16_t mg, std::int16_t mb, std::int16_t ma) {
    TSWFColorTransformRec r;
    r.HasAdd = hasAdd, r.HasMult = hasMult, r.HasAlpha = hasAlpha;
    r.AddR = ar, r.AddG = ag, r.AddB = ab, r.AddA = aa;
    r.MultR = mr, r.MultG = mg, r.MultB = mb, r.MultA = ma;
    return r;
  };
  const Row rows[] = {
      {"no child", "<E/>", TSWFColorTransformRec{}},
      {"only MultR, no alpha", R"(<E><ColorTransform Alpha="false" MultR="128"/></E>)",
       ct(false, true, false, 0, 0, 0, 0, 128, 256, 256, 256)},
      {"only MultR with alpha keeps the object visible", R"(<E><ColorTransform MultR="128"/></E>)",
       ct(false, true, true, 0, 0, 0, 0, 128, 256, 256, 256)},
      {"only AddA with alpha", R"(<E><ColorTransform AddA="-10"/></E>)", ct(true, false, true, 0, 0, 0, -10, 0, 0, 0, 0)},
      {"alpha terms without alpha are no terms", R"(<E><ColorTransform Alpha="0" AddA="5" MultA="5"/></E>)",
       ct(false, false, false, 0, 0, 0, 0, 0, 0, 0, 0)},
  };
  for (const auto& r : rows) EXPECT_EQ(ReadColorTransformNode(Element(doc, r.xml)), r.rec) << r.what;

  // Written and read back, with and without alpha.
  const TSWFColorTransformRec back[] = {
      ct(true, true, true, -255, 0, 255, 10, 256, 0, -3, 100),
      ct(true, false, false, 1, 2, 3, 0, 0, 0, 0, 0),
      ct(false, true, false, 0, 0, 0, 0, 1, 2, 3, 256),
  };
  for (const auto& rec : back) {
    const IXMLNode e = doc.CreateDocumentElement("E");
    WriteColorTransformNode(e, rec);
    EXPECT_EQ(ReadColorTransformNode(e), rec) << e.XML();
  }
  const IXMLNode e = doc.CreateDocumentElement("E");
  WriteColorTransformNode(e, ct(true, true, false, 1, 2, 3, 9, 4, 5, 6, 9));
  EXPECT_EQ(e.XML(), R"(<E><ColorTransform Alpha="false" AddR="1" AddG="2" AddB="3" MultR="4" MultG="5" MultB="6"/></E>)");

  EXPECT_THROW(ReadColorTransformNode(Element(doc, R"(<E><ColorTransform AddR="40000"/></E>)")), EVariantError);
}

TEST(XMLValues, HexPayloads) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x7F, 0x80, 0xAB, 0xFF};
  EXPECT_EQ(BytesToHex(bytes), "007F80ABFF");
  EXPECT_EQ(HexToBytes("007F80ABFF"), bytes);
  EXPECT_EQ(HexToBytes("007f80abff"), bytes);
  EXPECT_EQ(BytesToHex(nullptr, 5), "");
  EXPECT_EQ(BytesToHex(bytes.data(), 0), "");
  EXPECT_TRUE(HexToBytes("").empty());
  EXPECT_TRUE(HexToBytes("A").empty());
  EXPECT_EQ(HexToBytes("ABC"), (std::vector<std::uint8_t>{0xAB}));  // the odd last digit is not read
  for (const char* bad : {"0G", "G0", "00 11", "-1", "0x"}) EXPECT_THROW(HexToBytes(bad), EConvertError) << bad;
}

// Long payloads are decoded sixteen digits at a time, then the rest a pair at a time: every
// character at every place of both parts is taken or refused as a single pair would be.
TEST(XMLValues, LongHexPayloadsTakeExactlyTheHexDigits) {
  std::vector<std::uint8_t> all(256);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
  const std::string upper = BytesToHex(all);
  std::string lower = upper;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + ('a' - 'A') : c);
  EXPECT_EQ(HexToBytes(upper), all);
  EXPECT_EQ(HexToBytes(lower), all);
  for (std::size_t size = 14; size <= 36; ++size)
    EXPECT_EQ(HexToBytes(std::string_view(upper).substr(2, size)),
              std::vector<std::uint8_t>(all.begin() + 1, all.begin() + 1 + static_cast<std::ptrdiff_t>(size / 2)))
        << size;

  const auto digitValue = [](int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (const std::size_t at : {0, 1, 7, 14, 15, 16, 31, 32, 35, 40, 41}) {
    for (int c = 0; c < 256; ++c) {
      std::string text(42, '0');
      text[at] = static_cast<char>(c);
      const int value = digitValue(c);
      if (value < 0) {
        EXPECT_EQ(testsupport::RaisedMessage([&] { HexToBytes(text); }),
                  "'" + text.substr(0, 40) + "' is not a valid hexadecimal text")
            << "character " << c << " at " << at;
        continue;
      }
      std::vector<std::uint8_t> expected(21, 0);
      expected[at / 2] = static_cast<std::uint8_t>(at % 2 == 0 ? value << 4 : value);
      EXPECT_EQ(HexToBytes(text), expected) << "character " << c << " at " << at;
    }
  }
}

TEST(XMLValues, ControlCharacterEscapes) {
  struct Row {
    std::string text;
    std::string escaped;
  };
  const Row rows[] = {
      {"a\nb%c", "a%0Ab%25c"},
      {std::string("\0\x1F ", 3), "%00%1F "},
      {"\x7F\xE9~", "\x7F\xE9~"},
      {"", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(EscapeControlChars(r.text), r.escaped);
    EXPECT_EQ(UnescapeControlChars(r.escaped), r.text);
  }
  EXPECT_EQ(UnescapeControlChars("%41%e9"), "A\xE9");
  for (const char* bad : {"%", "%4", "a%4", "%G0", "%%"}) EXPECT_THROW(UnescapeControlChars(bad), EConvertError) << bad;
}

TEST(XMLValues, SingleValuesCarryTheirBitsOnlyWhereTheTextCannotGiveThemBack) {
  struct Row {
    std::uint32_t bits;
    const char* text;
    // The "VBits" attribute; nullptr where it must be absent.
    const char* bitsText;
  };
  const Row rows[] = {
      {0x3FC00000, "1.5", nullptr},
      {0x80000000, "-0", nullptr},
      {0x00000001, "1e-45", nullptr},
      {0xFF800000, "-INF", nullptr},
      {0x7FC00000, "NAN", nullptr},  // the NaN that "NAN" reads as
      {0x7FC00001, "NAN", "$7FC00001"},
      {0xFFC00000, "NAN", "$FFC00000"},  // the sign of a NaN
      {0x7F800001, "NAN", "$7F800001"},  // a signalling NaN
      {0xFFFFFFFF, "NAN", "$FFFFFFFF"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    TXMLDocument doc;
    const IXMLNode e = doc.CreateDocumentElement("E");
    WriteSingleAttr(e, "V", std::bit_cast<float>(r.bits));
    EXPECT_EQ(e.Attribute("V"), r.text);
    EXPECT_EQ(e.HasAttribute("VBits") ? e.Attribute("VBits") : "", r.bitsText != nullptr ? r.bitsText : "");
    // Through the document's text, as another reader would see it.
    TXMLDocument back;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ReadSingleAttr(Element(back, doc.SaveToXML()), "V")), r.bits);
  }
  TXMLDocument doc;
  // The bits win over the text; without them the text is required.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(ReadSingleAttr(Element(doc, "<E V=\"NAN\" VBits=\"2143289346\"/>"), "V")),
            0x7FC00002u);
  EXPECT_EQ(ReadSingleAttr(Element(doc, "<E V=\"2,5\"/>"), "V"), 2.5f);
  EXPECT_FALSE(ReadSingleBitsAttr(Element(doc, "<E V=\"1\"/>"), "VBits").has_value());
  // The bits alone are enough; a text that is no value, or bits beyond 32, are refused.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(ReadSingleAttr(Element(doc, "<E VBits=\"1\"/>"), "V")), 1u);
  for (const char* bad : {"<E/>", "<E V=\"1\" VBits=\"$100000000\"/>", "<E V=\"1\" VBits=\"x\"/>", "<E V=\"one\"/>"})
    EXPECT_THROW(ReadSingleAttr(Element(doc, bad), "V"), EVariantError) << bad;
}

// The pair of a kept choice takes everything from the row: the name (with the owner's prefix),
// the former name, the absent value and the width of the file field.
TEST(XMLValues, KeptAttributesFollowTheirRows) {
  TXMLDocument doc;
  IXMLNode node = Element(doc, "<E/>");
  WriteKeptAttr(node, TKept::ImportAssets2Reserved, std::uint16_t{1}, std::uint16_t{1});
  WriteKeptAttr(node, TKept::RectPadding, std::uint8_t{3}, std::uint8_t{0}, "Edge");
  WriteKeptAttr(node, TKept::FileAttributesReserved, 8u, 0u);
  EXPECT_EQ(node.XML(), "<E EdgeRectPadding=\"3\" Reserved=\"8\"/>");

  // Absent: the row's value, which is not always 0.
  IXMLNode empty = Element(doc, "<E/>");
  EXPECT_EQ(ReadKeptAttr<std::uint16_t>(empty, TKept::ImportAssets2Reserved), 1);
  EXPECT_EQ(ReadKeptAttr(empty, TKept::RectBits), NoKeptBits);
  EXPECT_FALSE(ReadKeptAttr<bool>(empty, TKept::EmptyEnvelope));
  EXPECT_FALSE(ReadKeptAttrIfAny<bool>(empty, TKept::LongHeader).has_value());
  EXPECT_EQ(ReadKeptAttr(Element(doc, "<E EdgeRectPadding=\"5\" RectPadding=\"6\"/>"), TKept::RectPadding, "Edge"), 5);

  // The former name reads where the present one is absent; the present one wins where both are.
  EXPECT_EQ(ReadKeptAttr<std::uint32_t>(Element(doc, "<E OtherFlags=\"96\"/>"), TKept::FileAttributesReserved), 96u);
  EXPECT_EQ(ReadKeptAttr<std::uint32_t>(Element(doc, "<E Reserved=\"32\" OtherFlags=\"96\"/>"),
                                        TKept::FileAttributesReserved),
            32u);
  EXPECT_EQ(ReadKeptAttr(Element(doc, "<E FlagsReserved=\"5\"/>"), TKept::CSMTextSettingsReservedLow), 5);

  // A value wider than the file field, under either name.
  EXPECT_THROW(ReadKeptAttr(Element(doc, "<E Reserved=\"8\"/>"), TKept::TextRecordReserved), platform::ERangeError);
  EXPECT_THROW(ReadKeptAttr(Element(doc, "<E ReservedLow=\"8\"/>"), TKept::CSMTextSettingsReservedLow),
               platform::ERangeError);
  EXPECT_THROW(ReadKeptAttr(Element(doc, "<E FlagsReserved=\"8\"/>"), TKept::CSMTextSettingsReservedLow),
               platform::ERangeError);
}

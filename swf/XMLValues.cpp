#include "XMLValues.h"

#include "swf/RecordChecks.h"

#include "platform/Exceptions.h"
#include "platform/XMLConvert.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace swf {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of each hex digit, 0xFF for every other character.
constexpr auto HexDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    const int value = HexValue(static_cast<char>(c));
    values[static_cast<std::size_t>(c)] = value < 0 ? 0xFF : static_cast<std::uint8_t>(value);
  }
  return values;
}();

// For each pair of characters (the first in the low byte): the byte they give in the low byte,
// and 1 in the high byte when either is no hexadecimal digit. Made when the program starts (a
// table of 65,536 entries is beyond what every compiler evaluates at compile time).
const auto HexPairValues = [] {
  std::array<std::uint16_t, 65536> values{};
  for (std::size_t pair = 0; pair < values.size(); ++pair) {
    const std::uint8_t high = HexDigitValues[pair & 0xFF];
    const std::uint8_t low = HexDigitValues[pair >> 8];
    values[pair] = static_cast<std::uint16_t>((high | low) >= 0x10 ? 0x100 : high << 4 | low);
  }
  return values;
}();

void AppendHex(std::string& out, std::uint8_t byte) {
  out += HexDigits[byte >> 4];
  out += HexDigits[byte & 0x0F];
}

// The byte of the hex pair at `pos` of the text; EConvertError when it is no pair of hex digits.
std::uint8_t HexPair(std::string_view text, std::size_t pos, std::string_view whole) {
  const int high = pos < text.size() ? HexValue(text[pos]) : -1;
  const int low = pos + 1 < text.size() ? HexValue(text[pos + 1]) : -1;
  if (high < 0 || low < 0)
    throw platform::EConvertError("'" + std::string(whole) + "' is not a valid hexadecimal text");
  return static_cast<std::uint8_t>(high << 4 | low);
}

int Factor() { return CoordFactor == 0 ? 1 : CoordFactor; }

// The text of an attribute that may be absent (then empty).
std::string OptionalText(const IXMLNode& node, std::string_view name) {
  return ReadAttribute(node, name, "");
}

// Runs a conversion of an attribute's text and names the element and attribute in its error.
template <class F>
auto WithAttributeContext(const IXMLNode& node, std::string_view name, F convert) {
  try {
    return convert();
  } catch (const platform::EConvertError& e) {
    throw platform::EConvertError("Element \"" + node.NodeName() + "\", attribute \"" + std::string(name) +
                                  "\": " + e.Message());
  }
}

// The colour of a "#" text: A, R, G, B from eight digits, else alpha 255 and R, G, B from the
// first three pairs. Only the first eight digits count.
TPackedColor ParseHashColor(std::string_view text) {
  const std::string_view digits = text.substr(1, 8);
  if (digits.size() < 6)
    throw platform::EConvertError("'" + std::string(text) + "' is not a valid colour: too few digits");
  if (digits.size() == 8)
    return PackRGBA(HexPair(digits, 2, text), HexPair(digits, 4, text), HexPair(digits, 6, text),
                    HexPair(digits, 0, text));
  return PackRGBA(HexPair(digits, 0, text), HexPair(digits, 2, text), HexPair(digits, 4, text), 255);
}

// An integer colour text: signed or unsigned 32-bit.
TPackedColor ParseIntegerColor(std::string_view text) {
  const auto value = platform::ParseInteger<std::int64_t>(text);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
    throw platform::EConvertError("'" + std::string(text) + "' is out of the range of a colour");
  return static_cast<TPackedColor>(value);
}

bool IsDecimalText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::int32_t CoordToXML(std::int32_t twips) { return twips / Factor(); }

std::int32_t CoordFromXML(std::int32_t value, const char* what) {
  return CheckedCast<std::int32_t>(static_cast<std::int64_t>(value) * Factor(), what);
}

std::string MissingChildMessage(const IXMLNode& node, std::string_view name) {
  return "Element \"" + node.NodeName() + "\" has no child \"" + std::string(name) + "\"";
}

// ---- Colours ----

std::string FormatRGB(const TSWFRGBRec& color, int notation) {
  std::string out;
  switch (notation) {
    case ColorNotationDecimal:
      return std::to_string(color.R + color.G * 256 + color.B * 65536);
    case ColorNotationDollar:
      out = "$";
      AppendHex(out, color.B), AppendHex(out, color.G), AppendHex(out, color.R);
      return out;
    case ColorNotationHash:
      out = "#";
      AppendHex(out, color.R), AppendHex(out, color.G), AppendHex(out, color.B);
      return out;
    default:
      return out;
  }
}

std::string FormatRGBA(TPackedColor color, int notation) {
  const auto r = static_cast<std::uint8_t>(color), g = static_cast<std::uint8_t>(color >> 8),
             b = static_cast<std::uint8_t>(color >> 16), a = static_cast<std::uint8_t>(color >> 24);
  std::string out;
  switch (notation) {
    case ColorNotationDecimal:
      return std::to_string(static_cast<std::int32_t>(color));
    case ColorNotationDollar:
      out = "$";
      AppendHex(out, a), AppendHex(out, b), AppendHex(out, g), AppendHex(out, r);
      return out;
    case ColorNotationHash:
      out = "#";
      AppendHex(out, a), AppendHex(out, r), AppendHex(out, g), AppendHex(out, b);
      return out;
    default:
      return out;
  }
}

TPackedColor ParseRGBA(std::string_view text) {
  if (text.empty()) return 0;
  if (text.front() == '#') return ParseHashColor(text);
  if (!IsDecimalText(text)) throw platform::EConvertError("'" + std::string(text) + "' is not a valid colour");
  return ParseIntegerColor(text);
}

void WriteRGBAttr(const IXMLNode& node, int notation, std::string_view name, const TSWFRGBRec& color) {
  node.SetAttribute(name, FormatRGB(color, notation));
}

void WriteRGBAAttr(const IXMLNode& node, TPackedColor color, int notation, std::string_view name) {
  node.SetAttribute(name, FormatRGBA(color, notation));
}

TSWFRGBRec ReadRGBAttr(const IXMLNode& node, std::string_view name) {
  const std::string text = OptionalText(node, name);
  return WithAttributeContext(node, name, [&] {
    if (text.empty()) return TSWFRGBRec{};
    if (text.front() == '#') {
      const std::string_view digits = std::string_view(text).substr(1);
      return MakeRGBRec(HexPair(digits, 0, text), HexPair(digits, 2, text), HexPair(digits, 4, text));
    }
    return UnpackRGB(ParseIntegerColor(text));
  });
}

TPackedColor ReadRGBAAttr(const IXMLNode& node, std::string_view name) {
  const std::string text = OptionalText(node, name);
  return WithAttributeContext(node, name, [&] {
    if (text.empty()) return TPackedColor{0};
    if (text.front() == '#') return ParseHashColor(text);
    return ParseIntegerColor(text);
  });
}

// ---- Rectangles ----

void WriteRectAttrs(const IXMLNode& node, const TRect& rect, std::string_view prefix) {
  const std::string p(prefix);
  if (rect.Left != 0) node.SetAttribute(p + "XMin", CoordToXML(rect.Left));
  if (rect.Top != 0) node.SetAttribute(p + "YMin", CoordToXML(rect.Top));
  node.SetAttribute(p + "XMax", CoordToXML(rect.Right));
  node.SetAttribute(p + "YMax", CoordToXML(rect.Bottom));
}

TRect ReadRectAttrs(const IXMLNode& node, std::string_view prefix) {
  const std::string p(prefix);
  TRect rect;
  rect.Left = CoordFromXML(ReadAttribute(node, p + "XMin", std::int32_t{0}), "XMin");
  rect.Top = CoordFromXML(ReadAttribute(node, p + "YMin", std::int32_t{0}), "YMin");
  rect.Right = CoordFromXML(node.AttributeAs<std::int32_t>(p + "XMax"), "XMax");
  rect.Bottom = CoordFromXML(node.AttributeAs<std::int32_t>(p + "YMax"), "YMax");
  return rect;
}

void WriteRectAttrs(const IXMLNode& node, const TSWFRect& rect, std::string_view prefix, TKept bitsRow) {
  WriteRectAttrs(node, rect.GetRect(), prefix);
  const TSWFRectForm& form = rect.Form();
  if (form.Bits == NoKeptBits) return;
  TSWFRectRec written = rect.GetRec();
  const bool reversedX = form.ReversedX && written.Xmin != written.Xmax;
  const bool reversedY = form.ReversedY && written.Ymin != written.Ymax;
  if (reversedX) std::swap(written.Xmin, written.Xmax);
  if (reversedY) std::swap(written.Ymin, written.Ymax);
  const unsigned bits = WrittenRectBits(written, form);
  WriteKeptAttr(node, bitsRow, bits, CanonicalRectBits(written), bitsRow == TKept::RectBits ? prefix : "");
  WriteKeptAttr(node, TKept::RectReversed, std::string(reversedX ? "X" : "") + (reversedY ? "Y" : ""), std::string(),
                prefix);
  WriteKeptAttr(node, TKept::RectPadding, bits == form.Bits ? form.Padding : std::uint8_t{0}, 0, prefix);
}

void ReadRectAttrs(const IXMLNode& node, TSWFRect& rect, std::string_view prefix, TKept bitsRow) {
  rect.SetRect(ReadRectAttrs(node, prefix));
  const std::string p(prefix);
  TSWFRectForm form;
  form.Bits = ReadKeptAttr(node, bitsRow, bitsRow == TKept::RectBits ? prefix : "");
  const std::string reversed = ReadKeptAttr<std::string>(node, TKept::RectReversed, prefix);
  if (!reversed.empty()) {
    if (reversed != "X" && reversed != "Y" && reversed != "XY")
      throw platform::EConvertError("\"" + p + "Reversed\" '" + reversed + "': X, Y or XY");
    form.ReversedX = reversed.find('X') != std::string::npos;
    form.ReversedY = reversed.find('Y') != std::string::npos;
  }
  form.Padding = ReadKeptAttr(node, TKept::RectPadding, prefix);
  // Reversed axes and padding are written under a kept form only: the canonical count then.
  if (form.Bits == NoKeptBits && (form.ReversedX || form.ReversedY || form.Padding != 0))
    form.Bits = static_cast<std::uint8_t>(CanonicalRectBits(rect.GetRec()));
  rect.SetForm(form);
}

// ---- Matrix and colour transform ----

std::string FixedToXML(std::int32_t value) {
  constexpr std::int32_t singleLimit = 1 << 24;
  if (value > -singleLimit && value < singleLimit) return platform::FormatFloat(FixedToFloat(value));
  return platform::FormatFloat(static_cast<double>(value) / 65536.0);
}

std::int32_t FixedFromXML(std::string_view text) {
  const double value = platform::ParseDouble(text);
  if (std::isfinite(value) && std::fabs(value) < 256.0) return FloatToFixed(static_cast<float>(value));
  const double scaled = std::trunc(value * 65536.0);
  if (!std::isfinite(scaled) || scaled < -2147483648.0 || scaled > 2147483647.0)
    throw platform::ERangeError("16.16 fixed value out of range: " + std::string(text));
  return static_cast<std::int32_t>(scaled);
}

namespace {

IXMLNode AddMatrixNode(const IXMLNode& node, const TSWFMatrixRec& matrix, std::string_view name) {
  const IXMLNode child = node.AddChild(name);
  if (matrix.TranslateX != 0) child.SetAttribute("X", CoordToXML(matrix.TranslateX));
  if (matrix.TranslateY != 0) child.SetAttribute("Y", CoordToXML(matrix.TranslateY));
  if (matrix.HasScale) {
    child.SetAttribute("ScaleX", FixedToXML(matrix.ScaleX));
    child.SetAttribute("ScaleY", FixedToXML(matrix.ScaleY));
  }
  if (matrix.HasSkew) {
    child.SetAttribute("SkewX", FixedToXML(matrix.SkewX));
    child.SetAttribute("SkewY", FixedToXML(matrix.SkewY));
  }
  return child;
}

}  // namespace

void WriteMatrixNode(const IXMLNode& node, const TSWFMatrixRec& matrix, std::string_view name) {
  AddMatrixNode(node, matrix, name);
}

void WriteMatrixNode(const IXMLNode& node, const TSWFMatrix& matrix, std::string_view name) {
  const TSWFMatrixRec rec = matrix.GetRec();
  const IXMLNode child = AddMatrixNode(node, rec, name);
  const TSWFMatrixForm canonical = CanonicalMatrixForm(rec);
  const TSWFMatrixForm written = WrittenMatrixForm(rec, matrix.Form());
  if (rec.HasScale) WriteKeptAttr(child, TKept::MatrixScaleBits, written.ScaleBits, canonical.ScaleBits);
  if (rec.HasSkew) WriteKeptAttr(child, TKept::MatrixSkewBits, written.SkewBits, canonical.SkewBits);
  WriteKeptAttr(child, TKept::MatrixTranslateBits, written.TranslateBits, canonical.TranslateBits);
  const TSWFMatrixForm& kept = matrix.Form();
  const bool asRead = (!rec.HasScale || kept.ScaleBits == written.ScaleBits) &&
                      (!rec.HasSkew || kept.SkewBits == written.SkewBits) && kept.TranslateBits == written.TranslateBits;
  WriteKeptAttr(child, TKept::MatrixPadding, asRead ? kept.Padding : 0, 0);
}

void ReadMatrixNode(const IXMLNode& node, TSWFMatrix& matrix, std::string_view name) {
  matrix.SetRec(ReadMatrixNode(node, name));
  const IXMLNode child = node.ChildNodes().FindNode(name);
  if (child.IsNull()) return;
  const std::uint8_t padding = ReadKeptAttr(child, TKept::MatrixPadding);
  // Padding is written under the counts read only: the canonical ones where none is given.
  TSWFMatrixForm form = padding != 0 ? CanonicalMatrixForm(matrix.GetRec()) : TSWFMatrixForm{};
  form.Padding = padding;
  const auto count = [&](TKept row, std::uint8_t canonical) {
    const std::uint8_t bits = ReadKeptAttr(child, row);
    return bits == NoKeptBits ? canonical : bits;
  };
  form.ScaleBits = count(TKept::MatrixScaleBits, form.ScaleBits);
  form.SkewBits = count(TKept::MatrixSkewBits, form.SkewBits);
  form.TranslateBits = count(TKept::MatrixTranslateBits, form.TranslateBits);
  matrix.SetForm(form);
}

TSWFMatrixRec ReadMatrixNode(const IXMLNode& node, std::string_view name) {
  TSWFMatrixRec matrix;
  const IXMLNode child = node.ChildNodes().FindNode(name);
  if (child.IsNull()) return matrix;
  // The 16.16 value of an attribute that may be absent (then nothing) or is required.
  auto fixed = [&](const char* attribute, bool required) -> std::optional<std::int32_t> {
    std::string scratch;
    std::string_view text;
    if (!child.FindAttribute(attribute, text, scratch)) {
      if (required) (void)child.Attribute(attribute);  // raises the error of a missing attribute
      return std::nullopt;
    }
    return WithAttributeContext(child, attribute, [&] { return FixedFromXML(text); });
  };
  if (const std::optional<std::int32_t> scaleX = fixed("ScaleX", false)) {
    matrix.HasScale = true;
    matrix.ScaleX = *scaleX;
    matrix.ScaleY = *fixed("ScaleY", true);
  }
  if (const std::optional<std::int32_t> skewX = fixed("SkewX", false)) {
    matrix.HasSkew = true;
    matrix.SkewX = *skewX;
    matrix.SkewY = *fixed("SkewY", true);
  }
  if (const auto x = child.OptionalAttribute<std::int32_t>("X")) matrix.TranslateX = CoordFromXML(*x, "X");
  if (const auto y = child.OptionalAttribute<std::int32_t>("Y")) matrix.TranslateY = CoordFromXML(*y, "Y");
  return matrix;
}

namespace {

// The two term groups of a colour transform, add then mult as the element gives them: the flag,
// the terms R, G, B, A with their attributes, and a term's value when its attribute is absent
// from a group that has others (256 for a multiplier: a transform written by hand with only
// "MultR" must not make the object invisible).
struct TTermGroup {
  bool TSWFColorTransformRec::*Has;
  std::array<std::int16_t TSWFColorTransformRec::*, 4> Terms;
  std::array<std::string_view, 4> Attrs;
  std::int16_t Absent;
};
constexpr std::array<TTermGroup, 2> TermGroups = {{
    {&TSWFColorTransformRec::HasAdd,
     {&TSWFColorTransformRec::AddR, &TSWFColorTransformRec::AddG, &TSWFColorTransformRec::AddB,
      &TSWFColorTransformRec::AddA},
     {"AddR", "AddG", "AddB", "AddA"},
     0},
    {&TSWFColorTransformRec::HasMult,
     {&TSWFColorTransformRec::MultR, &TSWFColorTransformRec::MultG, &TSWFColorTransformRec::MultB,
      &TSWFColorTransformRec::MultA},
     {"MultR", "MultG", "MultB", "MultA"},
     256},
}};

// The alpha term of a group only with alpha.
constexpr std::size_t TermCount(bool hasAlpha) { return hasAlpha ? 4 : 3; }

IXMLNode AddColorTransformNode(const IXMLNode& node, const TSWFColorTransformRec& transform) {
  const IXMLNode child = node.AddChild("ColorTransform");
  child.SetAttribute("Alpha", transform.HasAlpha);
  for (const TTermGroup& group : TermGroups) {
    if (!(transform.*group.Has)) continue;
    for (std::size_t i = 0; i < TermCount(transform.HasAlpha); ++i)
      child.SetAttribute(group.Attrs[i], transform.*group.Terms[i]);
  }
  return child;
}

}  // namespace

void WriteColorTransformNode(const IXMLNode& node, const TSWFColorTransformRec& transform) {
  AddColorTransformNode(node, transform);
}

void WriteColorTransformNode(const IXMLNode& node, const TSWFColorTransform& transform) {
  const TSWFColorTransformRec rec = transform.GetRec();
  const IXMLNode child = AddColorTransformNode(node, rec);
  const TSWFColorTransformForm& kept = transform.Form();
  const bool terms = rec.HasAdd || rec.HasMult;
  const unsigned bits = terms ? WrittenColorTransformBits(rec, kept) : 0;
  if (terms) WriteKeptAttr(child, TKept::ColorTransformBits, bits, CanonicalColorTransformBits(rec));
  WriteKeptAttr(child, TKept::ColorTransformPadding, !terms || bits == kept.Bits ? kept.Padding : 0, 0);
}

void ReadColorTransformNode(const IXMLNode& node, TSWFColorTransform& transform, std::optional<bool> hasAlpha) {
  TSWFColorTransformRec rec = ReadColorTransformNode(node);
  if (hasAlpha) rec.HasAlpha = *hasAlpha;
  transform.SetRec(rec);
  const IXMLNode child = node.ChildNodes().FindNode("ColorTransform");
  if (child.IsNull()) return;
  TSWFColorTransformForm form;
  form.Bits = ReadKeptAttr(child, TKept::ColorTransformBits);
  form.Padding = ReadKeptAttr(child, TKept::ColorTransformPadding);
  // Padding is written under the count read only: the canonical one where none is given.
  if (form.Bits == NoKeptBits && form.Padding != 0 && (rec.HasAdd || rec.HasMult))
    form.Bits = static_cast<std::uint8_t>(CanonicalColorTransformBits(rec));
  transform.SetForm(form);
}

TSWFColorTransformRec ReadColorTransformNode(const IXMLNode& node) {
  TSWFColorTransformRec transform;
  const IXMLNode child = node.ChildNodes().FindNode("ColorTransform");
  if (child.IsNull()) return transform;
  transform.HasAlpha = ReadAttribute(child, "Alpha", true);
  // A group is present when any of its terms is; its other terms take the group's absent value,
  // and so does the alpha term of a transform without alpha.
  for (const TTermGroup& group : TermGroups) {
    std::array<std::optional<std::int16_t>, 4> read;
    for (std::size_t i = 0; i < TermCount(transform.HasAlpha); ++i)
      read[i] = child.OptionalAttribute<std::int16_t>(group.Attrs[i]);
    if (!(read[0] || read[1] || read[2] || read[3])) continue;
    transform.*group.Has = true;
    for (std::size_t i = 0; i < read.size(); ++i) transform.*group.Terms[i] = read[i].value_or(group.Absent);
  }
  return transform;
}

// ---- Single-precision values ----

namespace {

constexpr std::string_view SingleBitsSuffix = "Bits";

std::string SingleBitsName(std::string_view name) {
  std::string bitsName(name);
  bitsName += SingleBitsSuffix;
  return bitsName;
}

}  // namespace

void WriteSingleBitsAttr(const IXMLNode& node, std::string_view bitsName, float value) {
  // The shortest text of any other value reads back exactly; a NaN's text is always "NAN".
  if (!std::isnan(value)) return;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (bits == std::bit_cast<std::uint32_t>(platform::ParseSingle(platform::FormatFloat(value)))) return;
  node.SetAttribute(bitsName, "$" + UpperHexDigits(bits, 8));
}

std::optional<float> ReadSingleBitsAttr(const IXMLNode& node, std::string_view bitsName) {
  const std::optional<std::uint32_t> bits = node.OptionalAttribute<std::uint32_t>(bitsName);
  if (!bits) return std::nullopt;
  return std::bit_cast<float>(*bits);
}

void WriteSingleAttr(const IXMLNode& node, std::string_view name, float value) {
  node.SetAttribute(name, value);
  WriteSingleBitsAttr(node, SingleBitsName(name), value);
}

float ReadSingleAttr(const IXMLNode& node, std::string_view name) {
  if (const std::optional<float> value = ReadSingleBitsAttr(node, SingleBitsName(name))) return *value;
  return node.AttributeAs<float>(name);
}

// ---- Payloads and escapes ----

std::string BytesToHex(const void* buffer, std::size_t count) {
  std::string out;
  if (buffer == nullptr || count == 0) return out;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  out.resize(count * 2);
  char* digits = out.data();
  for (std::size_t i = 0; i < count; ++i) {
    digits[2 * i] = HexDigits[bytes[i] >> 4];
    digits[2 * i + 1] = HexDigits[bytes[i] & 0x0F];
  }
  return out;
}

std::string BytesToHex(const std::vector<std::uint8_t>& bytes) { return BytesToHex(bytes.data(), bytes.size()); }

namespace {

#ifdef __SSE2__
// Sixteen hexadecimal digits at `digits` as eight bytes at `out`; false (with nothing defined
// written) when one of them is no hexadecimal digit.
[[gnu::always_inline]] inline bool SixteenHexDigits(const std::uint8_t* digits, std::uint8_t* out) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
  // A digit is 0..9 above '0'; a letter, folded to lower case, is 0..5 above 'a' (the folding
  // maps only 'A'..'F' and 'a'..'f' there). Both are compared unsigned, through the minimum.
  const __m128i digit = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF) return false;
  const __m128i values = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                      _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
  // Each 16-bit lane holds the high digit in its low byte and the low digit in its high byte.
  const __m128i pairs = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(values, 4), _mm_srli_epi16(values, 8)),
                                      _mm_set1_epi16(0x00FF));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(pairs, pairs));
  return true;
}
#endif

}  // namespace

std::vector<std::uint8_t> HexToBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() / 2);
  const auto* digits = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  bool bad = false;
#ifdef __SSE2__
  for (; i + 8 <= bytes.size() && !bad; i += 8) bad = !SixteenHexDigits(digits + 2 * i, bytes.data() + i);
#endif
  // The rest a pair at a time without a branch: a character that is no digit sets the high byte
  // of `flags`. The first bad pair is then found for the error.
  std::uint16_t flags = 0;
  for (; i < bytes.size() && !bad; ++i) {
    const std::uint16_t value = HexPairValues[digits[2 * i] | static_cast<std::size_t>(digits[2 * i + 1]) << 8];
    flags |= value;
    bytes[i] = static_cast<std::uint8_t>(value);
  }
  if (bad || (flags & 0x100) != 0)
    for (std::size_t at = 0; at < bytes.size(); ++at) HexPair(text, at * 2, text.substr(0, 40));
  return bytes;
}

std::string EscapeControlChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || c == '%') {
      out += '%';
      AppendHex(out, b);
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeControlChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    out += static_cast<char>(HexPair(text, i + 1, text));
    i += 2;
  }
  return out;
}

}  // namespace swf

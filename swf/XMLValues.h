// The XML forms of the values that many tags share: coordinates, colours in three notations,
// rectangles as four attributes, the matrix and colour-transform child elements, byte payloads as
// hexadecimal text and control characters escaped as %XX.
#pragma once

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"
#include "swf/SWFRecords.h"
#include "swf/SWFTypes.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace swf {

using platform::IXMLNode;
using platform::IXMLNodeList;
using platform::ReadAttribute;
using platform::TXMLDocument;

// The message of a child element that the element lacks, naming both.
std::string MissingChildMessage(const IXMLNode& node, std::string_view name);
// The first child element of the name, which the element must have; TError (EConvertError, or
// the error the caller's XML form raises for what is missing) with MissingChildMessage when it
// has none.
template <class TError = platform::EConvertError>
IXMLNode RequiredChild(const IXMLNode& node, std::string_view name) {
  const IXMLNode child = node.ChildNodes().FindNode(name);
  if (child.IsNull()) throw TError(MissingChildMessage(node, name));
  return child;
}

// The factor between twips and the coordinates in XML attributes for the whole object model:
// 1 (twips, the value at start-up) or 20 (pixels). Set from a movie's "SystemCoord" when it is
// read from XML. One movie is read or written at a time.
inline std::uint8_t CoordFactor = 1;

// Twips as written to XML: divided by CoordFactor, truncated toward zero.
std::int32_t CoordToXML(std::int32_t twips);
// An XML coordinate as twips: multiplied by CoordFactor; ERangeError naming `what` when the
// product leaves the 32-bit range.
std::int32_t CoordFromXML(std::int32_t value, const char* what);

// ---- Colours ----------------------------------------------------------------------------------

// Notations of colour texts: 0 decimal, 1 "$" with the bytes high to low, 2 "#" with red first.
// Every writer of the object model uses notation 2.
inline constexpr int ColorNotationDecimal = 0;
inline constexpr int ColorNotationDollar = 1;
inline constexpr int ColorNotationHash = 2;

// Notation 0: decimal R + G * 256 + B * 65536; 1: "$" then B, G, R; 2: "#" then R, G, B (two
// upper-case hex digits each). Any other notation gives the empty text.
std::string FormatRGB(const TSWFRGBRec& color, int notation);
// Notation 0: the packed colour in decimal as a signed 32-bit number; 1: "$" then A, B, G, R;
// 2: "#" then A, R, G, B.
std::string FormatRGBA(TPackedColor color, int notation);
// A packed colour from a text: empty is 0; "#" and eight hex digits give A, R, G, B; "#" and six
// or seven give R, G, B with alpha 255 (only the first eight digits count); any other text must
// be a decimal integer. EConvertError for anything else.
TPackedColor ParseRGBA(std::string_view text);

void WriteRGBAttr(const IXMLNode& node, int notation, std::string_view name, const TSWFRGBRec& color);
void WriteRGBAAttr(const IXMLNode& node, TPackedColor color, int notation, std::string_view name);
// The colour of an attribute in any notation: absent or empty is black; "#" takes R, G, B from
// the first three hex pairs; otherwise an integer (decimal or "$" hexadecimal) with red in its
// low byte. EConvertError for a text that is none of these.
TSWFRGBRec ReadRGBAttr(const IXMLNode& node, std::string_view name);
// As ParseRGBA, and the integer form may also be "$" hexadecimal.
TPackedColor ReadRGBAAttr(const IXMLNode& node, std::string_view name);

// ---- Rectangles -------------------------------------------------------------------------------

// prefix + "XMin" and prefix + "YMin" (each only when not 0), prefix + "XMax", prefix + "YMax",
// each through CoordToXML.
void WriteRectAttrs(const IXMLNode& node, const TRect& rect, std::string_view prefix = {});
// The four attributes times CoordFactor: the minima 0 when absent, the maxima required.
TRect ReadRectAttrs(const IXMLNode& node, std::string_view prefix = {});

// ---- Kept choices -----------------------------------------------------------------------------
//
// The XML side of every kept choice: a row of KeptChoices (swf/KeptForms.h) names the attribute,
// its former name, the width of its file field and its value when absent. The attribute is
// written only where the value written is not the canonical one, so a canonical record has none,
// and reading gives the row's absent value (the canonical form) where the element has neither the
// attribute nor its former name. An owner that gives its attributes a prefix (the RECT's "Edge",
// "Start") passes it.

// prefix + name. Either may be an empty view without data (a row's `{}`), which is never handed
// to a copy: g++ inlines the copy and reports its null source otherwise.
inline std::string JoinedAttrName(std::string_view prefix, std::string_view name) {
  std::string joined;
  joined.reserve(prefix.size() + name.size());
  if (!prefix.empty()) joined.append(prefix);
  if (!name.empty()) joined.append(name);
  return joined;
}

// The row's attribute with the prefix.
inline std::string KeptAttrName(TKept row, std::string_view prefix = {}) {
  return JoinedAttrName(prefix, KeptRow(row).Attr);
}

// The attribute with `written`, only where it is not `canonical`.
template <typename T>
void WriteKeptAttr(const IXMLNode& node, TKept row, const T& written, const std::type_identity_t<T>& canonical,
                   std::string_view prefix = {}) {
  if (written == canonical) return;
  if (prefix.empty())
    node.SetAttribute(KeptRow(row).Attr, written);
  else
    node.SetAttribute(KeptAttrName(row, prefix), written);
}

// The attribute's value, under its name or, where the element has only that, its former name;
// nothing when the element has neither. ERangeError when an integer needs more bits than the
// row's file field has.
template <typename T>
std::optional<T> ReadKeptAttrIfAny(const IXMLNode& node, TKept row, std::string_view prefix = {}) {
  const TKeptChoice& choice = KeptRow(row);
  // The names are built only for an owner with a prefix, or for the former name.
  std::string built;
  std::string_view name = choice.Attr;
  if (!prefix.empty()) name = built = KeptAttrName(row, prefix);
  std::optional<T> value = node.OptionalAttribute<T>(name);
  if (!value && !choice.FormerAttr.empty()) {
    name = built = JoinedAttrName(prefix, choice.FormerAttr);
    value = node.OptionalAttribute<T>(name);
  }
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    const unsigned bits = choice.FieldBits;
    if (value && bits != 0 && bits < std::numeric_limits<T>::digits && *value >> bits != 0)
      RaiseFieldRange(std::string(name).c_str(), *value, bits);
  }
  return value;
}

// ReadKeptAttr of a row without a prefix from its attribute's text found by
// IXMLNode::FindAttributes (the row's name among the names asked for): the same conversion, range
// check and absent value. A row with a former name is read by ReadKeptAttr.
template <typename T = std::uint8_t>
T KeptAttrFrom(const IXMLNode& node, TKept row, bool found, std::string_view text);

// The attribute's value, the row's absent value when the element has none.
template <typename T = std::uint8_t>
T ReadKeptAttr(const IXMLNode& node, TKept row, std::string_view prefix = {}) {
  if (std::optional<T> value = ReadKeptAttrIfAny<T>(node, row, prefix)) return *std::move(value);
  if constexpr (std::is_same_v<T, bool>)
    return KeptRow(row).Absent != 0;
  else if constexpr (std::is_integral_v<T>)
    return static_cast<T>(KeptRow(row).Absent);
  else
    return T{};
}

template <typename T>
T KeptAttrFrom(const IXMLNode& node, TKept row, bool found, std::string_view text) {
  const TKeptChoice& choice = KeptRow(row);
  if (!choice.FormerAttr.empty()) [[unlikely]]
    return ReadKeptAttr<T>(node, row);
  const std::optional<T> value = node.OptionalAttributeFrom<T>(choice.Attr, found, text);
  if (!value) {
    if constexpr (std::is_same_v<T, bool>)
      return choice.Absent != 0;
    else if constexpr (std::is_integral_v<T>)
      return static_cast<T>(choice.Absent);
    else
      return T{};
  }
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    const unsigned bits = choice.FieldBits;
    if (bits != 0 && bits < std::numeric_limits<T>::digits && *value >> bits != 0)
      RaiseFieldRange(std::string(choice.Attr).c_str(), *value, bits);
  }
  return *value;
}

// The rectangle's attributes, then its kept form where it gives other bytes than the canonical
// one: the bit count under bitsRow (prefix + "RectBits" for TKept::RectBits), prefix + "Reversed"
// ("X", "Y" or "XY") naming the axes the file stores with the minimum above the maximum, and
// prefix + "RectPadding".
void WriteRectAttrs(const IXMLNode& node, const TSWFRect& rect, std::string_view prefix = {},
                    TKept bitsRow = TKept::RectBits);
// The rectangle and its kept form. ERangeError for a bit count above 31, EConvertError for a
// "Reversed" text other than those three.
void ReadRectAttrs(const IXMLNode& node, TSWFRect& rect, std::string_view prefix = {},
                   TKept bitsRow = TKept::RectBits);

// ---- Matrix and colour transform --------------------------------------------------------------

// Adds a child element of that name: "X" and "Y" (the translation, each only when not 0),
// "ScaleX" and "ScaleY" when HasScale, "SkewX" and "SkewY" when HasSkew, the 16.16 values as
// floating-point numbers that read back exactly.
void WriteMatrixNode(const IXMLNode& node, const TSWFMatrixRec& matrix, std::string_view name);
// The matrix of the child element of that name; all zero (no scale, no skew) without it.
// "ScaleX" present sets HasScale and needs "ScaleY"; "SkewX" present sets HasSkew and needs
// "SkewY".
TSWFMatrixRec ReadMatrixNode(const IXMLNode& node, std::string_view name);

// The matrix's element, and on it each kept bit count that gives other bytes than the canonical
// one: "ScaleBits", "SkewBits", "TranslateBits".
void WriteMatrixNode(const IXMLNode& node, const TSWFMatrix& matrix, std::string_view name);
// The matrix and its kept form. ERangeError for a bit count above 31.
void ReadMatrixNode(const IXMLNode& node, TSWFMatrix& matrix, std::string_view name);

// Adds a child "ColorTransform": "Alpha", then the add terms when HasAdd and the multiply terms
// when HasMult, each side with its alpha term only when HasAlpha.
void WriteColorTransformNode(const IXMLNode& node, const TSWFColorTransformRec& transform);
// The transform of the child "ColorTransform"; all zero without it. "Alpha" defaults to true. A
// side is present when any of its terms is; its absent terms are 0 for adding and 256 (1.0) for
// multiplying, the alpha multiplier included.
TSWFColorTransformRec ReadColorTransformNode(const IXMLNode& node);
// The same for the value class, with its kept bit count as "Bits" where it gives other bytes
// than the canonical one (ERangeError above 15 when reading). A tag whose file form fixes
// whether the transform has alpha passes hasAlpha, which then replaces "Alpha".
void WriteColorTransformNode(const IXMLNode& node, const TSWFColorTransform& transform);
void ReadColorTransformNode(const IXMLNode& node, TSWFColorTransform& transform,
                            std::optional<bool> hasAlpha = std::nullopt);

// The 16.16 fixed value as it is written in XML, and back. Values below 256 in magnitude go
// through single precision (the texts are short, and 15-digit texts of other writers snap to the
// intended value); larger ones through double precision, so every value reads back exactly.
std::string FixedToXML(std::int32_t value);
std::int32_t FixedFromXML(std::string_view text);

// ---- Single-precision values -------------------------------------------------------------------

// Every single-precision value of the file form goes to XML as its shortest text, which reads back
// to the same bits for every value but a NaN: "NAN" reads as the quiet NaN 0x7FC00000, so a NaN
// with another payload or with its sign bit set carries its bits beside the text, as "$" and
// eight upper-case hex digits. Canonical values get no bits attribute.

// The bits attribute `bitsName`, only for a value that its text cannot give back.
void WriteSingleBitsAttr(const IXMLNode& node, std::string_view bitsName, float value);
// The value of the bits attribute (decimal or "$" hexadecimal); nothing when it is absent.
// EVariantError for a text that is no 32-bit number.
std::optional<float> ReadSingleBitsAttr(const IXMLNode& node, std::string_view bitsName);
// The attribute `name` with the value's text, and name + "Bits" where the text needs it.
void WriteSingleAttr(const IXMLNode& node, std::string_view name, float value);
// The value of name + "Bits" when present, else of the required attribute `name`.
float ReadSingleAttr(const IXMLNode& node, std::string_view name);

// ---- Payloads and escapes ---------------------------------------------------------------------

// Two upper-case hex digits per byte; the empty text for a count of 0 or no buffer.
std::string BytesToHex(const void* buffer, std::size_t count);
std::string BytesToHex(const std::vector<std::uint8_t>& bytes);
// One byte per pair of hex digits (length div 2 bytes; a last odd character is not read).
// EConvertError for a character of a pair that is no hex digit.
std::vector<std::uint8_t> HexToBytes(std::string_view text);

// Every byte below 0x20 and every "%" become "%" and two upper-case hex digits.
std::string EscapeControlChars(std::string_view text);
// Every "%" and the two hex digits after it become the byte of that code. EConvertError for a "%"
// not followed by two hex digits.
std::string UnescapeControlChars(std::string_view text);

}  // namespace swf

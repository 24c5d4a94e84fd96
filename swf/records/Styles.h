// The fill styles (solid colour, linear, radial and focal gradients, bitmap fills) and the line
// styles LINESTYLE and LINESTYLE2 that shapes, the new styles of shape records and font glyphs
// share; the style arrays of the file form (FILLSTYLEARRAY, LINESTYLEARRAY) and their XML form.
//
// Colour form: a style's colours are RGBA (4 bytes) when its HasAlpha is set and RGB (3 bytes)
// when not; the owner of a style (a shape tag, a shape record) sets HasAlpha before every read or
// write. A LINESTYLE2 always carries RGBA.
//
// Alignment: every style is a whole number of bytes; the records inside it (MATRIX) end aligned,
// so a style array begins and ends at a byte boundary on both sides.
#pragma once

#include "swf/AssignSource.h"
#include "swf/BitsEngine.h"
#include "swf/KeptForms.h"
#include "swf/RecordChecks.h"
#include "swf/SWFConsts.h"
#include "swf/SWFTypes.h"
#include "swf/SmallObjects.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace swf {

// Fill style types of the file.
inline constexpr std::uint8_t fillSolid = 0x00;
inline constexpr std::uint8_t fillLinearGradient = 0x10;
inline constexpr std::uint8_t fillRadialGradient = 0x12;
inline constexpr std::uint8_t fillFocalGradient = 0x13;
inline constexpr std::uint8_t fillTileBitmap = 0x40;
inline constexpr std::uint8_t fillClipBitmap = 0x41;
inline constexpr std::uint8_t fillNonSmoothTileBitmap = 0x42;
inline constexpr std::uint8_t fillNonSmoothClipBitmap = 0x43;

// True for the fill types that have a class (the eight above).
bool IsKnownFillType(std::uint8_t fillType);

// The class a fill type takes, the same in both style families (shape and morph styles).
enum class TFillKind : std::uint8_t { Solid, Gradient, FocalGradient, Bitmap };
// The kind of a fill type (a byte of the file, or SetFillType's argument). EConvertError "Fill
// style type 0x99 unknown" for a type outside the table: the one message of every reader, copy
// and SetFillType of both families.
TFillKind FillKindOf(int fillType);

// ---- Fill styles ------------------------------------------------------------------------------

// The values every fill style has, which Assign copies in one step.
struct TSWFFillStyleFields {
  // Colours are RGBA when true, RGB when false; set by the owner before every read or write.
  bool HasAlpha = false;
  // The SWF fill style type.
  std::uint8_t FillType = fillSolid;
};

// A fill style: the file's type byte and the colour form. Abstract.
class TSWFFillStyle : public TSmallObject, public TSWFFillStyleFields {
public:
  TSWFFillStyle(const TSWFFillStyle&) = delete;
  TSWFFillStyle& operator=(const TSWFFillStyle&) = delete;
  virtual ~TSWFFillStyle() = default;

  // Copies HasAlpha and FillType; each class then its own fields. EConvertError for a source of
  // another class.
  // Assigned to itself, the record stays as it is (AssignFrom is never handed the record
  // itself).
  void Assign(const TSWFFillStyle& source) {
    if (&source != this) AssignFrom(source);
  }
  // The body after the type byte (which whoever chose the class has consumed).
  virtual void ReadFromStream(TBitsEngine& be) = 0;
  // The type byte, then the body.
  virtual void WriteToStream(TBitsEngine& be) const = 0;
  // The style's element (named by its type by the caller).
  virtual void WriteToXML(const platform::IXMLNode& node) const = 0;
  virtual void ReadFromXML(const platform::IXMLNode& node) = 0;

protected:
  explicit TSWFFillStyle(std::uint8_t fillType) : TSWFFillStyleFields{.FillType = fillType} {}

  // The copy of Assign: each class copies its own fields after its base class's.
  virtual void AssignFrom(const TSWFFillStyle& source);
};

// A solid fill (0x00).
class TSWFColorFill : public TSWFFillStyle {
public:
  TSWFColorFill() : TSWFFillStyle(fillSolid) {}

  TSWFRGBA Color;

  // The colour; then Color takes the style's HasAlpha.
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  // "Color", with alpha when HasAlpha.
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFFillStyle& source) override;
};

// A bitmap fill (0x40 to 0x43): the bitmap's character ID and its matrix.
class TSWFImageFill : public TSWFFillStyle {
public:
  TSWFImageFill() : TSWFFillStyle(fillClipBitmap) {}

  std::uint16_t BitmapId = 0;
  TSWFMatrix Matrix;

  // UI16 BitmapId, MATRIX.
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  // "ID" and the child "Matrix".
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFFillStyle& source) override;
};

// The most gradient records a gradient holds (its count is 4 bits in the file).
inline constexpr int MaxGradientRecords = 15;

// A gradient record as a packed colour and its ratio.
struct TSWFGradRec {
  TPackedColor Color = 0;
  std::uint8_t Ratio = 0;
};

// The two kinds of gradient the style families hold: how many values a record has (a ratio and a
// colour for a shape; a start and an end one for a morph shape), the fewest records a gradient
// holds (a morph gradient's XML form cannot hold none), whether its colours are made with alpha,
// and the name its messages give.
struct TShapeGradientKind {
  static constexpr std::size_t Ends = 1;
  static constexpr int MinRecords = 0;
  static constexpr bool Alpha = false;
  static constexpr const char* Name = "Gradient fill";
  static constexpr const char* Noun = "a gradient";
};
struct TMorphGradientKind {
  static constexpr std::size_t Ends = 2;
  static constexpr int MinRecords = 1;
  static constexpr bool Alpha = true;
  static constexpr const char* Name = "Morph gradient fill";
  static constexpr const char* Noun = "a morph gradient";
};

// The gradient part that the gradient fills of both families share, one layout in the file: a
// byte with SpreadMode (bits 7-6), InterpolationMode (5-4) and GradientCount (3-0), then per
// record, for each of the kind's ends, the ratio byte and the colour.
template <typename Kind>
class TGradientPart {
public:
  // Records in use: the kind's fewest to 15.
  std::uint8_t GradientCount = 0;
  // 0 to 3 each (2 bits in the file).
  std::uint8_t InterpolationMode = 0;
  std::uint8_t SpreadMode = 0;

protected:
  // Every colour slot made with alpha for a kind with alpha, else without.
  TGradientPart();

  // Record index 1 to 15 and end (0, or 1 for the end values of a morph gradient); ERangeError
  // for an index outside.
  TSWFRGBA& RecordColor(int index, std::size_t end);
  const TSWFRGBA& RecordColor(int index, std::size_t end) const;
  std::uint8_t RecordRatio(int index, std::size_t end) const;
  void SetRecordRatio(int index, std::size_t end, std::uint8_t value);

  // GradientCount (at most 15), the modes and the records in use.
  void AssignGradient(const TGradientPart& source);
  // The count byte and the records, colours RGBA when hasAlpha, else RGB. EConvertError for fewer
  // records than the kind holds.
  void ReadGradient(TBitsEngine& be, bool hasAlpha, std::uint8_t fillType);
  // ERangeError for a mode above 3, or for a count outside the kind's range.
  void WriteGradient(TBitsEngine& be, bool hasAlpha, std::uint8_t fillType) const;
  // Optional "InterpolationMode" and "SpreadMode" (written when not 0; always when `always`;
  // read as 0 when absent, EConvertError above 3).
  void WriteModesXML(const platform::IXMLNode& node, bool always) const;
  void ReadModesXML(const platform::IXMLNode& node);
  // One child "Gradient" per record in use, with the end's "Ratio" and "Color".
  void WriteRecordsXML(const platform::IXMLNode& node, std::size_t end, bool hasAlpha) const;
  // The end's records 1 to GradientCount from the items of those positions, whatever their names
  // (item 0 is the matrix).
  void ReadRecordsXML(const platform::IXMLNodeList& items, std::size_t end, bool hasAlpha);

private:
  static std::size_t Slot(int index);

  std::array<std::array<TSWFRGBA, MaxGradientRecords>, Kind::Ends> colors_;
  std::array<std::array<std::uint8_t, MaxGradientRecords>, Kind::Ends> ratios_{};
};

extern template class TGradientPart<TShapeGradientKind>;
extern template class TGradientPart<TMorphGradientKind>;

// The gradient part of the gradient fills: up to 15 records (ratio and colour) and the spread and
// interpolation modes. Abstract.
class TSWFBaseGradientFill : public TSWFFillStyle, public TGradientPart<TShapeGradientKind> {
public:
  // Record index 1 to 15; ERangeError outside.
  TSWFRGBA& GetGradientColor(int index) { return RecordColor(index, 0); }
  const TSWFRGBA& GetGradientColor(int index) const { return RecordColor(index, 0); }
  std::uint8_t GetRatio(int index) const { return RecordRatio(index, 0); }
  void SetRatio(int index, std::uint8_t value) { SetRecordRatio(index, 0, value); }
  TSWFGradRec GetGradientRecord(int index) const;

protected:
  explicit TSWFBaseGradientFill(std::uint8_t fillType) : TSWFFillStyle(fillType) {}

  // The records from the children after the first ("Matrix"), taken by position whatever their
  // names; a lone "Matrix" is a gradient of no records. EConvertError for an element without
  // children or with more than 15 records.
  void ReadRecordsFromXML(const platform::IXMLNode& node);

  // GradientCount, the modes and the records 1 to GradientCount.
  void AssignFrom(const TSWFFillStyle& source) override;
};

// A linear (0x10) or radial (0x12) gradient: the gradient matrix and the records.
class TSWFGradientFill : public TSWFBaseGradientFill {
public:
  TSWFGradientFill() : TSWFBaseGradientFill(fillLinearGradient) {}

  TSWFMatrix Matrix;

  // MATRIX, then the GRADIENT.
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  // The child "Matrix" first, then one child "Gradient" per record; "SpreadMode" and
  // "InterpolationMode" as optional attributes (0 when absent).
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  explicit TSWFGradientFill(std::uint8_t fillType) : TSWFBaseGradientFill(fillType) {}
  // The type byte, MATRIX and GRADIENT; the focal gradient adds its focal point.
  void WriteGradientBody(TBitsEngine& be) const;

  // The gradient part and the matrix.
  void AssignFrom(const TSWFFillStyle& source) override;
};

// A focal radial gradient (0x13): a radial gradient with a focal point.
class TSWFFocalGradientFill : public TSWFGradientFill {
public:
  TSWFFocalGradientFill() : TSWFGradientFill(fillFocalGradient) {}

  // The FocalPoint field of the file, held as read.
  std::int16_t FocalPoint = 0;

  // FocalPoint / 255, limited to -1.0..1.0.
  float GetFocalPoint() const;
  // x * 255 to the nearest integer (ties to even), limited to -255..255.
  void SetFocalPoint(float x);

  // As the gradient fill, then FocalPoint as a 16-bit value.
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  // The focal point (WriteFocalPointAttrs), "InterpolationMode", "SpreadMode", then the
  // gradient fill's content.
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  // The gradient fill's copy and FocalPoint as it is stored.
  void AssignFrom(const TSWFFillStyle& source) override;
};

// A new fill style of the class of the type, with that FillType. EConvertError for a type
// outside the table.
std::unique_ptr<TSWFFillStyle> CreateFillStyle(std::uint8_t fillType);
// A copy of the style: a new style of its type's class, then Assign.
std::unique_ptr<TSWFFillStyle> CopyFillStyle(const TSWFFillStyle& source);

// ---- Fill styles of either family -------------------------------------------------------------

// The fill classes of the shape styles by kind; TSWFMorphFillFamily names the morph ones.
struct TSWFFillFamily {
  using Fill = TSWFFillStyle;
  using Solid = TSWFColorFill;
  using Gradient = TSWFGradientFill;
  using FocalGradient = TSWFFocalGradientFill;
  using Bitmap = TSWFImageFill;
};

// A new fill of the family's class for the type, with that FillType; EConvertError (FillKindOf)
// for a type outside the table.
template <typename Family>
std::unique_ptr<typename Family::Fill> CreateFillOfKind(std::uint8_t fillType) {
  std::unique_ptr<typename Family::Fill> style;
  switch (FillKindOf(fillType)) {
    case TFillKind::Solid:
      style = std::make_unique<typename Family::Solid>();
      break;
    case TFillKind::Gradient:
      style = std::make_unique<typename Family::Gradient>();
      break;
    case TFillKind::FocalGradient:
      style = std::make_unique<typename Family::FocalGradient>();
      break;
    case TFillKind::Bitmap:
      style = std::make_unique<typename Family::Bitmap>();
      break;
  }
  style->FillType = fillType;
  return style;
}

// A copy of the style: a new fill of its type's class (CreateFillOfKind), then Assign.
template <typename Family>
std::unique_ptr<typename Family::Fill> CopyFillOfKind(const typename Family::Fill& source) {
  std::unique_ptr<typename Family::Fill> copy = CreateFillOfKind<Family>(source.FillType);
  copy->Assign(source);
  return copy;
}

// The SetFillType of both LINESTYLE2 classes on their FillStyle: below 0 the current fill (or
// none), nothing changed; otherwise the present fill when it has that type, else a new one of
// the type's class, with that FillType.
template <typename Family>
typename Family::Fill* SetFillOfKind(std::unique_ptr<typename Family::Fill>& fill, int fillType) {
  if (fillType < 0) return fill.get();
  // A type outside the table is refused before it is cut to a byte (0x110 is not 0x10).
  FillKindOf(fillType);
  const auto type = static_cast<std::uint8_t>(fillType);
  if (fill != nullptr && fill->FillType != type) fill.reset();
  if (fill == nullptr) fill = CreateFillOfKind<Family>(type);
  fill->FillType = type;
  return fill.get();
}

// A fill copies from one of exactly its class (a focal gradient is a gradient fill, but holds a
// field more); the message gives the fill types ("0x41").
template <>
struct TAssignFamily<TSWFFillStyle> {
  static constexpr std::string_view Noun = "a fill style";
  static std::string TypeName(const TSWFFillStyle& fill);
  static bool Accepts(const TSWFFillStyle& source, const TSWFFillStyle& target) {
    return typeid(source) == typeid(target);
  }
};

// ---- Line styles ------------------------------------------------------------------------------

class TSWFLineStyle2;

// A LINESTYLE: width and colour (RGB or RGBA by the colour's HasAlpha).
class TSWFLineStyle : public TSmallObject {
public:
  TSWFLineStyle() = default;
  TSWFLineStyle(const TSWFLineStyle&) = delete;
  TSWFLineStyle& operator=(const TSWFLineStyle&) = delete;
  virtual ~TSWFLineStyle() = default;

  // The style as a LINESTYLE2, or nullptr: the writers ask this of every style, and a cast to a
  // class of two bases costs more than the call.
  virtual const TSWFLineStyle2* AsStyle2() const { return nullptr; }
  TSWFLineStyle2* AsStyle2() { return const_cast<TSWFLineStyle2*>(std::as_const(*this).AsStyle2()); }

  TSWFRGBA Color;
  // Twips.
  std::uint16_t Width = 0;

  // Width and Color; a LINESTYLE2 also takes the LINESTYLE2 fields of a LINESTYLE2 source.
  // Assigned to itself, the record stays as it is (AssignFrom is never handed the record
  // itself).
  void Assign(const TSWFLineStyle& source) {
    if (&source != this) AssignFrom(source);
  }
  virtual void ReadFromStream(TBitsEngine& be);
  virtual void WriteToStream(TBitsEngine& be) const;
  // "Width" (through the coordinate factor) and "Color" (with alpha when the colour has it).
  virtual void WriteToXML(const platform::IXMLNode& node) const;
  virtual void ReadFromXML(const platform::IXMLNode& node);

protected:
  // The LINESTYLE layout, whatever the class: Width, then the colour as RGBA or RGB.
  void WriteLineStyle1(TBitsEngine& be, bool rgba) const;

  // The copy of Assign: each class copies its own fields after its base class's.
  virtual void AssignFrom(const TSWFLineStyle& source);
};

// The values of a LINESTYLE2 and of a MORPHLINESTYLE2 (the same flags in both families), which
// Assign copies in one step; the fill is copied after them.
struct TSWFLineStyle2Fields {
  // The line is painted with FillStyle instead of Color.
  bool HasFillFlag = false;
  // 0 to 3 each.
  std::uint8_t StartCapStyle = 0;
  std::uint8_t JoinStyle = 0;
  std::uint8_t EndCapStyle = 0;
  bool NoClose = false;
  bool NoHScaleFlag = false;
  bool NoVScaleFlag = false;
  bool PixelHintingFlag = false;
  // The five bits above NoClose in the second flag byte, kept as read (in place, bits 7-3).
  std::uint8_t Reserved = 0;
  // 8.8 fixed point in the file; present when JoinStyle is 2 (miter).
  float MiterLimitFactor = 0;
};

// A LINESTYLE2 (DefineShape4): caps, join, scaling flags and either an RGBA colour or a fill.
class TSWFLineStyle2 : public TSWFLineStyle, public TSWFLineStyle2Fields {
public:
  TSWFLineStyle2() { Color.SetHasAlpha(true); }

  const TSWFLineStyle2* AsStyle2() const override { return this; }
  using TSWFLineStyle::AsStyle2;

  // Present when HasFillFlag is set.
  std::unique_ptr<TSWFFillStyle> FillStyle;

  // Below 0: the current fill (or none), nothing changed. Otherwise a fill of that type's class
  // (the present one when it has that type), with alpha and that FillType. EConvertError for a
  // type outside the table.
  TSWFFillStyle* SetFillType(int fillType);

  void ReadFromStream(TBitsEngine& be) override;
  // EConvertError when HasFillFlag is set without a FillStyle; ERangeError for a cap or join style
  // above 3.
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "Width", "HasFillFlag" (default false), "CapStyle" (both caps) or "StartCapStyle" and
  // "EndCapStyle", "JoinStyle", the four flags, "MiterLimitFactor" with JoinStyle 2,
  // "Reserved" (or the former "ReservedFlags", default 0); then the fill from the first child
  // element with HasFillFlag (EConvertError without one), else "Color" with alpha.
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFLineStyle& source) override;
};

// A copy of the style: a LINESTYLE2 for a LINESTYLE2 source, else a LINESTYLE.
std::unique_ptr<TSWFLineStyle> CopyLineStyle(const TSWFLineStyle& source);

// A copy of a line style of either family: a Line2 for a Line2 source, else a Line; then Assign.
template <typename Line, typename Line2>
std::unique_ptr<Line> CopyLineOfClass(const Line& source) {
  std::unique_ptr<Line> copy;
  if (dynamic_cast<const Line2*>(&source) != nullptr)
    copy = std::make_unique<Line2>();
  else
    copy = std::make_unique<Line>();
  copy->Assign(source);
  return copy;
}

// ---- The LINESTYLE2 fields of both families ---------------------------------------------------

// A LINESTYLE2 and a MORPHLINESTYLE2 share their flags, in fields of the same names, for
// Line2 = TSWFLineStyle2 or TSWFMorphLineStyle2; `record` names the record in messages.

// The two flag bytes: StartCapStyle (bits 7-6), JoinStyle (5-4), HasFillFlag 0x08, NoHScaleFlag
// 0x04, NoVScaleFlag 0x02, PixelHintingFlag 0x01; the five reserved bits (kept in place in
// Reserved), NoClose 0x04, EndCapStyle (1-0); then with JoinStyle 2 the 8.8 MiterLimitFactor.
template <typename Line2>
void ReadLineStyle2Flags(TBitsEngine& be, Line2& style);
// ERangeError for reserved flags among the defined bits, or a cap or join style above 3.
template <typename Line2>
void WriteLineStyle2Flags(TBitsEngine& be, const Line2& style, const char* record);
// EConvertError "<record> with the fill flag has no fill style" when HasFillFlag is set without a
// FillStyle.
template <typename Line2>
void CheckLineStyle2Fill(const Line2& style, const char* record);
// "HasFillFlag" (only when set), "StartCapStyle", "EndCapStyle", "JoinStyle", "NoClose",
// "NoHScaleFlag", "NoVScaleFlag", "PixelHintingFlag", "Reserved" (only when not 0),
// "MiterLimitFactor" (with JoinStyle 2).
template <typename Line2>
void WriteLineStyle2FlagAttrs(const platform::IXMLNode& node, const Line2& style);
// The same attributes ("HasFillFlag" false and "Reserved" 0 when absent, read also as the former
// "ReservedFlags"); with capStyle a
// "CapStyle" attribute gives both caps. EConvertError for reserved flags among the defined bits.
template <typename Line2>
void ReadLineStyle2FlagAttrs(const platform::IXMLNode& node, Line2& style, bool capStyle);
// With HasFillFlag, the fill of the type the first child element names (SetFillType) read from
// that child; EConvertError without a child. Without the flag, no fill.
template <typename Line2>
void ReadLineStyle2FillXML(const platform::IXMLNode& node, Line2& style);

// ---- Arrays -----------------------------------------------------------------------------------

using TSWFFillStyleList = std::vector<std::unique_ptr<TSWFFillStyle>>;
using TSWFLineStyleList = std::vector<std::unique_ptr<TSWFLineStyle>>;

// The colour form and line-style class of an owner's styles: the owning shape's has-alpha value,
// and LINESTYLE2 line styles (DefineShape4 only). Without an owner, colours are RGBA and the line
// styles LINESTYLE.
struct TSWFStyleForm {
  bool HasAlpha = true;
  bool LineStyle2 = false;
};

// The count forms of the arrays as read: TSWFStyleCountForm (swf/KeptForms.h).

// The count of a style array: one byte; 0xFF announces a UI16 count after it. With wide, notes
// whether the escape was met.
std::uint16_t ReadStyleCount(TBitsEngine& be, bool* wide = nullptr);
// A count below 255 as one byte (as 0xFF and a UI16 when wide), any other as 0xFF and a UI16;
// ERangeError above 65535.
void WriteStyleCount(TBitsEngine& be, std::size_t count, const char* what, bool wide = false);

// The style arrays of both families: the count (ReadStyleCount), checked against the bytes left
// with each style taking at least minBytes (CheckCountFits, naming `item`), then each style from
// readOne(), appended.
template <typename List, typename ReadOne>
void ReadStyleArray(TBitsEngine& be, List& list, std::size_t minBytes, std::string_view item, bool* wideCount,
                    ReadOne readOne) {
  const std::uint16_t count = ReadStyleCount(be, wideCount);
  CheckCountFits(be, count, minBytes, item);
  for (std::uint16_t i = 0; i < count; ++i) list.push_back(readOne());
}

// The count (WriteStyleCount), then writeOne(style) for each style.
template <typename List, typename WriteOne>
void WriteStyleArray(TBitsEngine& be, const List& list, const char* what, bool wideCount, WriteOne writeOne) {
  WriteStyleCount(be, list.size(), what, wideCount);
  for (const auto& style : list) writeOne(static_cast<const typename List::value_type::element_type&>(*style));
}

// copyOne(item) of each item of the source appended to the target, by index over the count at the
// start, so that a list copied into itself gains one copy of itself.
template <typename List, typename CopyOne>
void AppendStyleCopies(const List& source, List& target, CopyOne copyOne) {
  for (std::size_t i = 0, n = source.size(); i < n; ++i) target.push_back(copyOne(*source[i]));
}

// FILLSTYLEARRAY: the count, then per style the type byte (EConvertError for an unknown type)
// and the body; the styles take the form's HasAlpha and are appended. The count form as
// ReadStyleCount and WriteStyleCount take it.
void ReadFillStyleArray(TBitsEngine& be, TSWFFillStyleList& list, const TSWFStyleForm& form, bool* wideCount = nullptr);
void WriteFillStyleArray(TBitsEngine& be, const TSWFFillStyleList& list, const TSWFStyleForm& form,
                         bool wideCount = false);
// LINESTYLEARRAY: the count, then per style a LINESTYLE2 when the form says so, else a LINESTYLE
// with the form's colour form; appended.
void ReadLineStyleArray(TBitsEngine& be, TSWFLineStyleList& list, const TSWFStyleForm& form, bool* wideCount = nullptr);
// Each style in the form's layout: a LINESTYLE written into a LINESTYLE2 array is written as a
// LINESTYLE2 of its width and colour with default values; a LINESTYLE2 written into a LINESTYLE
// array as a LINESTYLE of its width and colour. So a body never holds a style it cannot.
void WriteLineStyleArray(TBitsEngine& be, const TSWFLineStyleList& list, const TSWFStyleForm& form,
                         bool wideCount = false);
// The store step of the arrays' owner: the colour forms that the writers above write the styles
// in, stored into the styles (each fill style's HasAlpha, each LINESTYLE's colour form in a
// LINESTYLE array, the fill of a LINESTYLE2 in a LINESTYLE2 array RGBA). The writers write those
// forms whether or not they are stored.
void StoreStyleForms(TSWFFillStyleList& fills, TSWFLineStyleList& lines, const TSWFStyleForm& form);

// The count form on the element of the arrays' owner: "WideFillCount" and "WideLineCount"
// ("true") where a count below 255 is written escaped.
void WriteStyleCountAttrs(const platform::IXMLNode& node, const TSWFStyleCountForm& form, std::size_t fillCount,
                          std::size_t lineCount);
TSWFStyleCountForm ReadStyleCountAttrs(const platform::IXMLNode& node);

// Deep copies appended to the target list.
void CopyFillStyles(const TSWFFillStyleList& source, TSWFFillStyleList& target);
void CopyLineStyles(const TSWFLineStyleList& source, TSWFLineStyleList& target);

// One child element per style, named by its fill type ("Solid", "LinearGradient", ...).
void WriteFillStylesXML(const platform::IXMLNode& node, const TSWFFillStyleList& list, bool hasAlpha);
// Per child element a style of the type its name gives (a name of no type gives a solid fill),
// with the given HasAlpha; appended.
void ReadFillStylesXML(const platform::IXMLNode& node, TSWFFillStyleList& list, bool hasAlpha);
// One child "Style" per LINESTYLE and "Style2" per LINESTYLE2.
void WriteLineStylesXML(const platform::IXMLNode& node, const TSWFLineStyleList& list);
// Per child element a style of the form's class: "Style" (exact case) gives a LINESTYLE, any
// other name a LINESTYLE2, converted to the form's class when it is the other one (a "Style" in
// a LINESTYLE2 owner becomes a LINESTYLE2 of its width and colour with default values, a "Style2"
// in a LINESTYLE owner a LINESTYLE of its width and colour); appended.
void ReadLineStylesXML(const platform::IXMLNode& node, TSWFLineStyleList& list, const TSWFStyleForm& form);

// ---- Helpers of the style families (shape and morph styles) ----------------------------------

// A style colour in the file: RGBA when hasAlpha, else RGB (its alpha then 255); the colour takes
// hasAlpha on reading.
void ReadStyleColor(TBitsEngine& be, TSWFRGBA& color, bool hasAlpha);
void WriteStyleColor(TBitsEngine& be, const TSWFRGBA& color, bool hasAlpha);
// The same as an attribute in the "#" notation, with alpha first when hasAlpha.
void ReadStyleColorAttr(const platform::IXMLNode& node, std::string_view name, TSWFRGBA& color, bool hasAlpha);
void WriteStyleColorAttr(const platform::IXMLNode& node, std::string_view name, const TSWFRGBA& color,
                         bool hasAlpha);
// A 2-bit field of an attribute (the required attribute, or a value read from it): EConvertError
// above 3.
std::uint8_t StyleTwoBitsAttr(const platform::IXMLNode& node, std::string_view name);
std::uint8_t StyleTwoBitsAttr(const platform::IXMLNode& node, std::string_view name, std::uint8_t value);
// A line width attribute (required) times the coordinate factor, as the 16-bit field.
std::uint16_t ReadStyleWidthAttr(const platform::IXMLNode& node, std::string_view name);

// A stored focal point as a number: / 255, limited to -1.0..1.0.
float FocalPointToFloat(std::int16_t stored);
// A number as a stored focal point: x * 255 to the nearest integer (ties to even), limited to
// -255..255.
std::int16_t FocalPointFromFloat(float x);
// "FocalPoint" (FocalPointToFloat), and, for a stored value outside -255..255 (files hold 8.8
// values up to 1.0 and beyond), "FocalPointField" with the stored value itself, so that it comes
// back unchanged.
void WriteFocalPointAttrs(const platform::IXMLNode& node, std::int16_t stored);
// "FocalPointField" when present, else FocalPointFromFloat of "FocalPoint" (required).
std::int16_t ReadFocalPointAttrs(const platform::IXMLNode& node);

// ---- The LINESTYLE2 templates ----------------------------------------------------------------

// Defined here, so that each family's unit makes its own (Styles.cpp for LINESTYLE2,
// MorphStyles.cpp for MORPHLINESTYLE2) and the two units do not depend on each other.

template <typename Line2>
void ReadLineStyle2Flags(TBitsEngine& be, Line2& style) {
  const std::uint8_t first = be.ReadByte();
  const std::uint8_t second = be.ReadByte();
  style.StartCapStyle = static_cast<std::uint8_t>(first >> 6);
  style.JoinStyle = static_cast<std::uint8_t>(first >> 4 & 3);
  style.HasFillFlag = (first & 0x08) != 0;
  style.NoHScaleFlag = (first & 0x04) != 0;
  style.NoVScaleFlag = (first & 0x02) != 0;
  style.PixelHintingFlag = (first & 0x01) != 0;
  style.Reserved = static_cast<std::uint8_t>(second & 0xF8);
  style.NoClose = (second & 0x04) != 0;
  style.EndCapStyle = static_cast<std::uint8_t>(second & 3);
  if (style.JoinStyle == 2) style.MiterLimitFactor = Fixed8ToFloat(be.ReadWord());
}

template <typename Line2>
void WriteLineStyle2Flags(TBitsEngine& be, const Line2& style, const char* record) {
  if ((style.Reserved & 0x07) != 0)
    RaiseFieldRange((std::string(record) + " reserved flags").c_str(), style.Reserved, 8);
  const auto startCap = CheckedBits<std::uint8_t>(style.StartCapStyle, 2, "start cap style");
  const auto join = CheckedBits<std::uint8_t>(style.JoinStyle, 2, "join style");
  const auto endCap = CheckedBits<std::uint8_t>(style.EndCapStyle, 2, "end cap style");
  be.WriteByte(static_cast<std::uint8_t>(startCap << 6 | join << 4 | (style.HasFillFlag ? 0x08 : 0) |
                                         (style.NoHScaleFlag ? 0x04 : 0) | (style.NoVScaleFlag ? 0x02 : 0) |
                                         (style.PixelHintingFlag ? 0x01 : 0)));
  be.WriteByte(static_cast<std::uint8_t>(style.Reserved | (style.NoClose ? 0x04 : 0) | endCap));
  if (style.JoinStyle == 2) be.WriteWord(FloatToFixed8(style.MiterLimitFactor));
}

template <typename Line2>
void CheckLineStyle2Fill(const Line2& style, const char* record) {
  if (style.HasFillFlag && style.FillStyle == nullptr)
    throw platform::EConvertError(std::string(record) + " with the fill flag has no fill style");
}

template <typename Line2>
void WriteLineStyle2FlagAttrs(const platform::IXMLNode& node, const Line2& style) {
  if (style.HasFillFlag) node.SetAttribute("HasFillFlag", true);
  node.SetAttribute("StartCapStyle", style.StartCapStyle);
  node.SetAttribute("EndCapStyle", style.EndCapStyle);
  node.SetAttribute("JoinStyle", style.JoinStyle);
  node.SetAttribute("NoClose", style.NoClose);
  node.SetAttribute("NoHScaleFlag", style.NoHScaleFlag);
  node.SetAttribute("NoVScaleFlag", style.NoVScaleFlag);
  node.SetAttribute("PixelHintingFlag", style.PixelHintingFlag);
  WriteKeptAttr(node, TKept::LineStyle2Reserved, style.Reserved, 0);
  if (style.JoinStyle == 2) node.SetAttribute("MiterLimitFactor", style.MiterLimitFactor);
}

template <typename Line2>
void ReadLineStyle2FlagAttrs(const platform::IXMLNode& node, Line2& style, bool capStyle) {
  style.HasFillFlag = ReadAttribute(node, "HasFillFlag", false);
  if (capStyle && node.HasAttribute("CapStyle")) {
    style.StartCapStyle = StyleTwoBitsAttr(node, "CapStyle");
    style.EndCapStyle = style.StartCapStyle;
  } else {
    style.StartCapStyle = StyleTwoBitsAttr(node, "StartCapStyle");
    style.EndCapStyle = StyleTwoBitsAttr(node, "EndCapStyle");
  }
  style.JoinStyle = StyleTwoBitsAttr(node, "JoinStyle");
  style.NoClose = node.AttributeAs<bool>("NoClose");
  style.NoHScaleFlag = node.AttributeAs<bool>("NoHScaleFlag");
  style.NoVScaleFlag = node.AttributeAs<bool>("NoVScaleFlag");
  style.PixelHintingFlag = node.AttributeAs<bool>("PixelHintingFlag");
  style.Reserved =
      ReadKeptAttr(node, TKept::LineStyle2Reserved);
  if ((style.Reserved & 0x07) != 0)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\": reserved flags " +
                                  std::to_string(style.Reserved) + " overlap the defined ones");
  if (style.JoinStyle == 2) style.MiterLimitFactor = node.AttributeAs<float>("MiterLimitFactor");
}

template <typename Line2>
void ReadLineStyle2FillXML(const platform::IXMLNode& node, Line2& style) {
  if (!style.HasFillFlag) {
    style.FillStyle.reset();
    return;
  }
  const platform::IXMLNodeList children = node.ChildNodes();
  if (children.Count() == 0)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\": HasFillFlag without a fill element");
  const platform::IXMLNode fill = children.Item(0);
  style.SetFillType(FillNameToType(fill.NodeName()))->ReadFromXML(fill);
}

}  // namespace swf

// The morph fill styles (solid colour, linear, radial and focal gradients, bitmap fills) and the
// morph line styles MORPHLINESTYLE and MORPHLINESTYLE2 of the morph shapes: each holds a start and
// an end value of its properties. Every colour is RGBA. Their arrays use the count escape of the
// shape styles (ReadStyleCount, WriteStyleCount).
#pragma once

#include "swf/BitsEngine.h"
#include "swf/SWFTypes.h"
#include "swf/SmallObjects.h"
#include "swf/records/Styles.h"

#include "platform/XMLNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace swf {

// ---- Morph fill styles ------------------------------------------------------------------------

// A morph fill style: the file's type byte. Abstract.
class TSWFMorphFillStyle : public TSmallObject {
public:
  TSWFMorphFillStyle(const TSWFMorphFillStyle&) = delete;
  TSWFMorphFillStyle& operator=(const TSWFMorphFillStyle&) = delete;
  virtual ~TSWFMorphFillStyle() = default;

  std::uint8_t FillType = fillSolid;

  // Copies FillType, then the class's fields. EConvertError for a source of another class.
  // Assigned to itself, the record stays as it is (AssignFrom is never handed the record
  // itself).
  void Assign(const TSWFMorphFillStyle& source) {
    if (&source != this) AssignFrom(source);
  }
  // The body after the type byte.
  virtual void ReadFromStream(TBitsEngine& be) = 0;
  // The type byte, then the body.
  virtual void WriteToStream(TBitsEngine& be) const = 0;
  virtual void WriteToXML(const platform::IXMLNode& node) const = 0;
  virtual void ReadFromXML(const platform::IXMLNode& node) = 0;

protected:
  explicit TSWFMorphFillStyle(std::uint8_t fillType) : FillType(fillType) {}

  // The copy of Assign: each class copies its own fields after its base class's.
  virtual void AssignFrom(const TSWFMorphFillStyle& source);
};

// A solid morph fill: start and end colour.
class TSWFMorphColorFill : public TSWFMorphFillStyle {
public:
  TSWFMorphColorFill() : TSWFMorphFillStyle(fillSolid) {}

  TSWFRGBA EndColor{true};
  TSWFRGBA StartColor{true};

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  // "StartColor", "EndColor".
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFMorphFillStyle& source) override;
};

// A morph gradient record as packed colours and ratios.
struct TSWFMorphGradRec {
  TPackedColor StartColor = 0;
  TPackedColor EndColor = 0;
  std::uint8_t StartRatio = 0;
  std::uint8_t EndRatio = 0;
};

// A linear (0x10) or radial (0x12) morph gradient: two matrices and up to 15 records, each with
// a start and an end ratio and colour. The count byte's high four bits are the modes, as the
// shape gradients hold them: spread (bits 7-6) and interpolation (5-4), kept as read.
class TSWFMorphGradientFill : public TSWFMorphFillStyle, public TGradientPart<TMorphGradientKind> {
public:
  TSWFMorphGradientFill() : TSWFMorphGradientFill(fillLinearGradient) {}

  TSWFMatrix EndMatrix;
  TSWFMatrix StartMatrix;

  // Record index 1 to 15; ERangeError outside.
  TSWFRGBA& GetStartColor(int index) { return RecordColor(index, 0); }
  TSWFRGBA& GetEndColor(int index) { return RecordColor(index, 1); }
  const TSWFRGBA& GetStartColor(int index) const { return RecordColor(index, 0); }
  const TSWFRGBA& GetEndColor(int index) const { return RecordColor(index, 1); }
  std::uint8_t GetStartRatio(int index) const { return RecordRatio(index, 0); }
  std::uint8_t GetEndRatio(int index) const { return RecordRatio(index, 1); }
  void SetStartRatio(int index, std::uint8_t value) { SetRecordRatio(index, 0, value); }
  void SetEndRatio(int index, std::uint8_t value) { SetRecordRatio(index, 1, value); }
  TSWFMorphGradRec GetGradientRecord(int index) const;

  // MATRIX StartMatrix, MATRIX EndMatrix, the count byte, per record start ratio and colour and
  // end ratio and colour. EConvertError for a count of 0 (the XML form holds 1 to 15 records).
  void ReadFromStream(TBitsEngine& be) override;
  // ERangeError for a mode above 3, or for no records or more than 15.
  void WriteToStream(TBitsEngine& be) const override;
  // "SpreadMode" and "InterpolationMode" (optional, 0 when absent); a child "Start" holding
  // "Matrix" and one "Gradient" (with "Ratio" and "Color") per record, and a child "End" alike.
  // Reading: the records of "Start" and "End" by position after their "Matrix"; EConvertError
  // when either is missing, when they hold different numbers of records, or for none or more
  // than 15.
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  explicit TSWFMorphGradientFill(std::uint8_t fillType) : TSWFMorphFillStyle(fillType) {}
  // The type byte, both matrices and the records.
  void WriteGradientBody(TBitsEngine& be) const;
  // The "Start" and "End" children; the focal gradient adds its focal points to them.
  void WriteGradientXML(const platform::IXMLNode& node, platform::IXMLNode& start, platform::IXMLNode& end) const;
  void ReadGradientXML(const platform::IXMLNode& node, platform::IXMLNode& start, platform::IXMLNode& end);

  // GradientCount, the modes, both matrices and the records in use.
  void AssignFrom(const TSWFMorphFillStyle& source) override;
};

// The values a morph focal gradient adds, which Assign copies in one step.
struct TSWFMorphFocalGradientFillFields {
  // As held in the file.
  std::int16_t StartFocalPoint = 0;
  std::int16_t EndFocalPoint = 0;
};

// A focal morph gradient (0x13): the gradient and a start and an end focal point.
class TSWFMorphFocalGradientFill : public TSWFMorphGradientFill, public TSWFMorphFocalGradientFillFields {
public:
  TSWFMorphFocalGradientFill() : TSWFMorphGradientFill(fillFocalGradient) {}

  // The stored value / 255, limited to -1.0..1.0.
  float GetStartFocalPoint() const { return FocalPointToFloat(StartFocalPoint); }
  float GetEndFocalPoint() const { return FocalPointToFloat(EndFocalPoint); }
  // x * 255 to the nearest integer (ties to even), limited to -255..255.
  void SetStartFocalPoint(float x) { StartFocalPoint = FocalPointFromFloat(x); }
  void SetEndFocalPoint(float x) { EndFocalPoint = FocalPointFromFloat(x); }

  // As the gradient, then both focal points as 16-bit values.
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  // As the gradient, with the focal point of each end on its "Start" or "End" child
  // (WriteFocalPointAttrs).
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFMorphFillStyle& source) override;
};

// The values of a bitmap morph fill, which Assign copies in one step.
struct TSWFMorphImageFillFields {
  TSWFMatrix EndMatrix;
  std::uint16_t BitmapId = 0;
  TSWFMatrix StartMatrix;
};

// A bitmap morph fill (0x40 to 0x43): the bitmap and two matrices.
class TSWFMorphImageFill : public TSWFMorphFillStyle, public TSWFMorphImageFillFields {
public:
  TSWFMorphImageFill() : TSWFMorphFillStyle(fillClipBitmap) {}

  // UI16 BitmapId, MATRIX StartMatrix, MATRIX EndMatrix.
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  // "ID", children "StartMatrix" and "EndMatrix".
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFMorphFillStyle& source) override;
};

// The morph fill classes by kind, for the fill code both families share (CreateFillOfKind).
struct TSWFMorphFillFamily {
  using Fill = TSWFMorphFillStyle;
  using Solid = TSWFMorphColorFill;
  using Gradient = TSWFMorphGradientFill;
  using FocalGradient = TSWFMorphFocalGradientFill;
  using Bitmap = TSWFMorphImageFill;
};

// A morph fill copies from one of exactly its class, as a shape fill does.
template <>
struct TAssignFamily<TSWFMorphFillStyle> {
  static constexpr std::string_view Noun = "a morph fill style";
  static std::string TypeName(const TSWFMorphFillStyle& fill);
  static bool Accepts(const TSWFMorphFillStyle& source, const TSWFMorphFillStyle& target) {
    return typeid(source) == typeid(target);
  }
};

// A new morph fill of the class of the type, with that FillType. EConvertError for a type
// outside the table (the message of the shape fills, FillKindOf).
std::unique_ptr<TSWFMorphFillStyle> CreateMorphFillStyle(std::uint8_t fillType);
std::unique_ptr<TSWFMorphFillStyle> CopyMorphFillStyle(const TSWFMorphFillStyle& source);

// ---- Morph line styles ------------------------------------------------------------------------

class TSWFMorphLineStyle2;

// The values of a morph line style that Assign copies in one step (the colours are copied beside them).
struct TSWFMorphLineStyleFields {
  std::uint16_t StartWidth = 0;
  std::uint16_t EndWidth = 0;
};

// A MORPHLINESTYLE: start and end width and colour.
class TSWFMorphLineStyle : public TSmallObject, public TSWFMorphLineStyleFields {
public:
  TSWFMorphLineStyle() = default;
  TSWFMorphLineStyle(const TSWFMorphLineStyle&) = delete;
  TSWFMorphLineStyle& operator=(const TSWFMorphLineStyle&) = delete;
  virtual ~TSWFMorphLineStyle() = default;

  // The style as a MORPHLINESTYLE2, or nullptr (as TSWFLineStyle::AsStyle2).
  virtual const TSWFMorphLineStyle2* AsStyle2() const { return nullptr; }

  TSWFRGBA EndColor{true};
  TSWFRGBA StartColor{true};

  // Widths and colours; a MORPHLINESTYLE2 also takes the MORPHLINESTYLE2 fields of one.
  // Assigned to itself, the record stays as it is (AssignFrom is never handed the record
  // itself).
  void Assign(const TSWFMorphLineStyle& source) {
    if (&source != this) AssignFrom(source);
  }
  // UI16 StartWidth, UI16 EndWidth, StartColor, EndColor.
  virtual void ReadFromStream(TBitsEngine& be);
  virtual void WriteToStream(TBitsEngine& be) const;
  // "StartWidth", "EndWidth" (through the coordinate factor), "StartColor", "EndColor".
  virtual void WriteToXML(const platform::IXMLNode& node) const;
  virtual void ReadFromXML(const platform::IXMLNode& node);

protected:
  // The MORPHLINESTYLE layout, whatever the class.
  void WriteMorphLineStyle1(TBitsEngine& be) const;

  // The copy of Assign: each class copies its own fields after its base class's.
  virtual void AssignFrom(const TSWFMorphLineStyle& source);
};

// A MORPHLINESTYLE2 (DefineMorphShape2): caps, join, scaling flags and either the two colours or
// a morph fill. The caps, join, flags, reserved bits and miter limit are the fields of a
// LINESTYLE2 (TSWFLineStyle2Fields).
class TSWFMorphLineStyle2 : public TSWFMorphLineStyle, public TSWFLineStyle2Fields {
public:
  const TSWFMorphLineStyle2* AsStyle2() const override { return this; }

  // Present when HasFillFlag is set.
  std::unique_ptr<TSWFMorphFillStyle> FillStyle;

  // Below 0: the current fill (or none), nothing changed. Otherwise a morph fill of that type's
  // class (the present one when it has that type). EConvertError for a type outside the table.
  TSWFMorphFillStyle* SetFillType(int fillType);

  void ReadFromStream(TBitsEngine& be) override;
  // EConvertError when HasFillFlag is set without a FillStyle; ERangeError for a cap or join
  // style above 3.
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  // "StartWidth", "EndWidth", "HasFillFlag" (default false), "StartCapStyle", "EndCapStyle",
  // "JoinStyle", the four flags, "MiterLimitFactor" with JoinStyle 2, "Reserved" (or
  // the former "ReservedFlags", default 0); then the fill from the first child element with
  // HasFillFlag (EConvertError without one), else "StartColor" and "EndColor".
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFMorphLineStyle& source) override;
};

// A copy of the style: a MORPHLINESTYLE2 for a MORPHLINESTYLE2 source, else a MORPHLINESTYLE.
std::unique_ptr<TSWFMorphLineStyle> CopyMorphLineStyle(const TSWFMorphLineStyle& source);

// ---- Arrays -----------------------------------------------------------------------------------

using TSWFMorphFillStyleList = std::vector<std::unique_ptr<TSWFMorphFillStyle>>;
using TSWFMorphLineStyleList = std::vector<std::unique_ptr<TSWFMorphLineStyle>>;

// The count (0xFF escape; its form as ReadStyleCount and WriteStyleCount take it), then per style
// the type byte (EConvertError for an unknown type) and the body; appended.
void ReadMorphFillStyleArray(TBitsEngine& be, TSWFMorphFillStyleList& list, bool* wideCount = nullptr);
void WriteMorphFillStyleArray(TBitsEngine& be, const TSWFMorphFillStyleList& list, bool wideCount = false);
// The count, then per style a MORPHLINESTYLE2 when lineStyle2, else a MORPHLINESTYLE; appended.
void ReadMorphLineStyleArray(TBitsEngine& be, TSWFMorphLineStyleList& list, bool lineStyle2,
                             bool* wideCount = nullptr);
// Each style in the array's layout: a MORPHLINESTYLE in a MORPHLINESTYLE2 array as a
// MORPHLINESTYLE2 of its widths and colours with default values; a MORPHLINESTYLE2 in a
// MORPHLINESTYLE array as a MORPHLINESTYLE of its widths and colours.
void WriteMorphLineStyleArray(TBitsEngine& be, const TSWFMorphLineStyleList& list, bool lineStyle2,
                              bool wideCount = false);

void CopyMorphFillStyles(const TSWFMorphFillStyleList& source, TSWFMorphFillStyleList& target);
void CopyMorphLineStyles(const TSWFMorphLineStyleList& source, TSWFMorphLineStyleList& target);

// One child per style, named by its fill type.
void WriteMorphFillStylesXML(const platform::IXMLNode& node, const TSWFMorphFillStyleList& list);
// Per child a style of the type its name gives (a name of no type gives a solid fill); appended.
void ReadMorphFillStylesXML(const platform::IXMLNode& node, TSWFMorphFillStyleList& list);
// One child "Style" per MORPHLINESTYLE and "Style2" per MORPHLINESTYLE2.
void WriteMorphLineStylesXML(const platform::IXMLNode& node, const TSWFMorphLineStyleList& list);
// Per child a style of the owner's class: "Style" (exact case) is a MORPHLINESTYLE, any other
// name a MORPHLINESTYLE2, converted when the owner holds the other class (a "Style" becomes a
// MORPHLINESTYLE2 of its widths and colours with default values, a "Style2" a MORPHLINESTYLE of
// its widths and colours); appended.
void ReadMorphLineStylesXML(const platform::IXMLNode& node, TSWFMorphLineStyleList& list, bool lineStyle2);

}  // namespace swf

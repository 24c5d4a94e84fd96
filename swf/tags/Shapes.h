// The shape tags DefineShape 1 to 4: a shape character's ID, bounds, fill and line style arrays
// and shape records. The four share TSWFDefineShape; they differ by code, by whether colours
// carry alpha, by their lowest version and, for DefineShape4, by the edge bounds, the stroke
// flags and LINESTYLE2 line styles.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTypes.h"
#include "swf/records/ShapeRecords.h"
#include "swf/records/Styles.h"

#include <cstdint>
#include <span>

namespace swf {

inline constexpr std::uint16_t tagDefineShape = 2;
inline constexpr std::uint16_t tagDefineShape2 = 22;
inline constexpr std::uint16_t tagDefineShape3 = 32;
inline constexpr std::uint16_t tagDefineShape4 = 83;

// The values of a shape tag, which Assign copies in one step; the records and styles are copied
// after them, while HasAlpha stays the target's.
struct TSWFDefineShapeFields {
  TSWFRect ShapeBounds;
  std::uint16_t ShapeId = 0;
  // The count forms of the two style arrays as read (Edges keeps the NumFillBits/NumLineBits
  // byte); none for a tag made new.
  TSWFStyleCountForm CountForm;
};

// DefineShape (2): UI16 ShapeId, RECT ShapeBounds, the style arrays (the 0xFF count escape in
// every one of the four tags), the NumFillBits/NumLineBits byte and the shape records.
class TSWFDefineShape : public TSWFObject, public TSWFDefineShapeFields {
public:
  TSWFDefineShape() : TSWFDefineShape(tagDefineShape, false) {}

  TSWFShapeRecordList Edges;
  TSWFFillStyleList FillStyles;
  // Colours of the styles are RGBA when true.
  bool HasAlpha = false;
  TSWFLineStyleList LineStyles;

  // The colour form and line-style class of this tag's styles.
  TSWFStyleForm StyleForm() const { return {HasAlpha, UsesLineStyle2()}; }
  // LINESTYLE2 line styles: DefineShape4 only.
  virtual bool UsesLineStyle2() const { return false; }

  // The widths the style counts give the records (GetBitsCount of each count).
  TSWFIndexBits CanonicalEdgeBits() const;

  // The body, to the end of the shape records, with the encoding it was read in; bytes after the
  // end record leave the tag raw.
  void ReadData(TBitsEngine& be) override;
  // The arrays in their kept count forms; the index widths the tag was read with while every
  // index before the first new styles fits them, else those of the style counts; the records by
  // WriteShapeEdges.
  void WriteData(TBitsEngine& be) const override;
  // The styles' colour forms and the records' widths and forms that WriteData writes
  // (StoreStyleForms, StoreShapeEdgeFields).
  void StoreComputedFields() override;
  // "ID", the bounds ("XMin" and "YMin" only when not 0), the kept forms that give other bytes
  // than the canonical ones ("WideFillCount", "WideLineCount", "FillBits", "LineBits"), children
  // "FillStyles", "LineStyles" and "Edges" when not empty.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" and the bounds; the children's styles and records are appended. Line styles take this
  // tag's class whatever their element ("Style" or "Style2").
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // What DefineShape4 reads and writes between the bounds and the style arrays; nothing here.
  virtual void ReadExtraData(TBitsEngine& be);
  virtual void WriteExtraData(TBitsEngine& be) const;

protected:
  TSWFDefineShape(std::uint16_t tagID, bool hasAlpha) : TSWFObject(tagID), HasAlpha(hasAlpha) {}

  // BodySize, the header form, ShapeId, ShapeBounds, copies of the records and styles
  // (appended) and the kept forms; a DefineShape4 also its edge bounds and flags. HasAlpha stays
  // this tag's, so a copy from another shape class writes its colours in this tag's form.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineShape2 (22): as DefineShape, from SWF 2.
class TSWFDefineShape2 : public TSWFDefineShape {
public:
  TSWFDefineShape2() : TSWFDefineShape(tagDefineShape2, false) {}
  std::uint8_t MinVersion() const override { return 2; }
};

// DefineShape3 (32): colours with alpha, from SWF 3.
class TSWFDefineShape3 : public TSWFDefineShape {
public:
  TSWFDefineShape3() : TSWFDefineShape(tagDefineShape3, true) {}
  std::uint8_t MinVersion() const override { return 3; }
};

// The flags byte that DefineShape4 and DefineMorphShape2 store after their edge bounds, read,
// chosen and written the same way by both.
struct TSWFStrokeFlags {
  // Whether a line style does not scale in some direction, and whether one scales in both. Made
  // from the line styles on writing (ChosenStrokeFlags).
  bool UsesNonScalingStrokes = false;
  bool UsesScalingStrokes = false;
  // The six bits above the stroke flags, kept as read (in place, bits 7-2; in DefineShape4 bit
  // 0x04 is the fill winding rule of later players).
  std::uint8_t Reserved = 0;

  // The whole byte as read: the stroke flags (0x02 non-scaling, 0x01 scaling) and Reserved.
  void SetStrokeFlagsByte(std::uint8_t flags);
  // The two stroke flags of `flags`.
  void SetStrokeFlags(std::uint8_t flags);
  // The stroke flags written: `computed`, what the line styles give now; but while they give
  // `read`, what they gave when the tag was read (from a file or XML; -1 for a tag made new), the
  // flags as held: movies made by others set them by rules of their own, and an unchanged tag
  // keeps its bytes.
  std::uint8_t ChosenStrokeFlags(std::uint8_t computed, std::int16_t read) const;
  // "UsesNonScalingStrokes", "UsesScalingStrokes", and "Reserved" when not 0.
  void WriteStrokeFlagsXML(const platform::IXMLNode& node) const;
  // Reserved from "Reserved" (or the former "ReservedFlags"), 0 when absent; EConvertError when
  // it overlaps the stroke flags.
  void ReadStrokeReservedXML(const platform::IXMLNode& node);
};

// The values a DefineShape4 adds, which Assign copies in one step.
struct TSWFDefineShape4Fields : TSWFStrokeFlags {
  // The bounds without strokes.
  TSWFRect EdgeBounds;
};

// DefineShape4 (83): colours with alpha, the edge bounds, the stroke flags and LINESTYLE2 line
// styles, from SWF 8.
class TSWFDefineShape4 : public TSWFDefineShape, public TSWFDefineShape4Fields {
public:
  TSWFDefineShape4() : TSWFDefineShape(tagDefineShape4, true) {}

  std::uint8_t MinVersion() const override { return 8; }
  bool UsesLineStyle2() const override { return true; }

  void ReadData(TBitsEngine& be) override;
  // The common element, then "UsesNonScalingStrokes", "UsesScalingStrokes", "Reserved"
  // (when not 0; read also as the former "ReservedFlags") and the edge bounds as "EdgeXMin",
  // "EdgeYMin" (each when not 0), "EdgeXMax", "EdgeYMax".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The edge bounds from "EdgeXMax" ... when the element has them, else the shape bounds.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // RECT EdgeBounds, then the flags byte.
  void ReadExtraData(TBitsEngine& be) override;
  // RECT EdgeBounds, then the flags byte: WrittenStrokeFlags.
  void WriteExtraData(TBitsEngine& be) const override;
  // The common store step, then the stroke flags WriteExtraData writes.
  void StoreComputedFields() override;

  // The flags byte the line styles give (0x02 non-scaling, 0x01 scaling).
  std::uint8_t StrokeFlagsOfLineStyles() const;
  // The stroke flags written (ChosenStrokeFlags): computed afresh from every line style of the
  // tag and of its new styles (one with NoHScaleFlag or NoVScaleFlag is a non-scaling stroke, any
  // other a scaling one), or the flags as held while the line styles give what they gave when the
  // tag was read.
  std::uint8_t WrittenStrokeFlags() const;

private:
  // StrokeFlagsOfLineStyles when the tag was read; -1 for a tag made new.
  std::int16_t readStrokeFlags_ = -1;

protected:
  // The common copy, the edge bounds, the flags and what was read of them.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> ShapeClasses();

}  // namespace swf

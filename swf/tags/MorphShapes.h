// The morph shape tags DefineMorphShape and DefineMorphShape2: a shape that morphs from a start
// state to an end state, with two bounds, morph fill and line styles and two record sequences.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTypes.h"
#include "swf/records/MorphStyles.h"
#include "swf/records/ShapeRecords.h"
#include "swf/tags/Shapes.h"

#include <cstdint>
#include <span>

namespace swf {

inline constexpr std::uint16_t tagDefineMorphShape = 46;
inline constexpr std::uint16_t tagDefineMorphShape2 = 84;

// The values of a morph shape tag, which Assign copies in one step; the edges and styles are
// copied after them.
struct TSWFDefineMorphShapeFields {
  std::uint16_t CharacterId = 0;
  TSWFRect EndBounds;
  TSWFRect StartBounds;
  // The count forms of the two style arrays as read (each edge list keeps its NumFillBits/
  // NumLineBits byte); none for a tag made new.
  TSWFStyleCountForm CountForm;
};

// DefineMorphShape (46): UI16 CharacterId, RECT StartBounds, RECT EndBounds, UI32 Offset (from
// after itself to the end edges), the morph style arrays, the start edges and the end edges, each
// after its NumFillBits/NumLineBits byte.
class TSWFDefineMorphShape : public TSWFObject, public TSWFDefineMorphShapeFields {
public:
  TSWFDefineMorphShape() : TSWFDefineMorphShape(tagDefineMorphShape) {}

  TSWFShapeRecordList EndEdges;
  TSWFMorphFillStyleList FillStyles;
  TSWFMorphLineStyleList LineStyles;
  TSWFShapeRecordList StartEdges;

  std::uint8_t MinVersion() const override { return 3; }
  // MORPHLINESTYLE2 line styles: DefineMorphShape2 only.
  virtual bool UsesLineStyle2() const { return false; }

  // The widths the style counts give the start edges (GetBitsCount of each count).
  TSWFIndexBits CanonicalStartBits() const;
  // The widths of the end edges: 0 and 0 here (their style changes name no styles); a
  // DefineMorphShape2 repeats those of the start edges.
  virtual TSWFIndexBits CanonicalEndBits() const;

  // The records of the edge lists; EListError outside them.
  TSWFShapeRecord& GetStartEdge(std::size_t index);
  const TSWFShapeRecord& GetStartEdge(std::size_t index) const;
  TSWFShapeRecord& GetEndEdge(std::size_t index);
  const TSWFShapeRecord& GetEndEdge(std::size_t index) const;

  // The body; the end edges are read on after the start edges, and an Offset that does not
  // point there raises EReadError (the tag stays raw, so its bytes are kept). Bytes after the
  // end edges leave the tag raw.
  void ReadData(TBitsEngine& be) override;
  // The Offset is patched once the start edges are written. The arrays in their kept count
  // forms; each edge list by WriteShapeEdges, with the widths it was read with while its indexes
  // fit them, else CanonicalStartBits and CanonicalEndBits.
  void WriteData(TBitsEngine& be) const override;
  // The widths and forms of both edge lists' records that WriteData writes (StoreShapeEdgeFields).
  void StoreComputedFields() override;
  // "ID", "WideFillCount" and "WideLineCount" where kept, children "FillStyles" and "LineStyles"
  // when not empty, "StartShape" and "EndShape" (always), each with its bounds, its kept widths
  // ("FillBits", "LineBits") where they are not the canonical ones, and its records.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID"; the styles are appended; "StartShape" and "EndShape" are required. Line styles take
  // this tag's class whatever their element.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // What DefineMorphShape2 adds after the bounds and to the StartShape and EndShape elements;
  // nothing here.
  virtual void ReadExtraData(TBitsEngine& be);
  virtual void WriteExtraData(TBitsEngine& be) const;
  virtual void WriteExtraXML(const platform::IXMLNode& node, bool isStart) const;
  virtual void ReadExtraXML(const platform::IXMLNode& node, bool isStart);

protected:
  explicit TSWFDefineMorphShape(std::uint16_t tagID) : TSWFObject(tagID) {}

  // BodySize, the header form, CharacterId, both bounds, copies of the edges and styles
  // (appended) and the kept forms. A DefineMorphShape2 takes a DefineMorphShape as well (see
  // there).
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values a DefineMorphShape2 adds, which Assign copies in one step from another
// DefineMorphShape2. The stroke flags are made from the line styles on writing, as DefineShape4
// makes them.
struct TSWFDefineMorphShape2Fields : TSWFStrokeFlags {
  TSWFRect StartEdgeBounds;
  TSWFRect EndEdgeBounds;
};

// DefineMorphShape2 (84): the edge bounds of both states, the stroke flags and MORPHLINESTYLE2
// line styles, from SWF 8.
class TSWFDefineMorphShape2 : public TSWFDefineMorphShape, public TSWFDefineMorphShape2Fields {
public:
  TSWFDefineMorphShape2() : TSWFDefineMorphShape(tagDefineMorphShape2) {}

  std::uint8_t MinVersion() const override { return 8; }
  bool UsesLineStyle2() const override { return true; }
  // Those of the start edges.
  TSWFIndexBits CanonicalEndBits() const override;

  void ReadData(TBitsEngine& be) override;
  // The common element and "UsesNonScalingStrokes", "UsesScalingStrokes", "Reserved" (when
  // not 0; read also as the former "ReservedFlags"). Reading: the flags when the element has
  // them (else made from the line styles).
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // RECT StartEdgeBounds, RECT EndEdgeBounds, the flags byte.
  void ReadExtraData(TBitsEngine& be) override;
  // The edge bounds, then the flags byte: the stroke flags computed from the line styles (one
  // with NoHScaleFlag or NoVScaleFlag is a non-scaling stroke, any other a scaling one), unless
  // the styles give the flags they gave when the tag was read, which are then written as held
  // (WrittenStrokeFlags; StoreComputedFields stores them).
  void WriteExtraData(TBitsEngine& be) const override;
  // The common store step, then the stroke flags WriteExtraData writes.
  void StoreComputedFields() override;
  // The stroke flags written: computed from the line styles, or the flags as held while the line
  // styles give what they gave when the tag was read.
  std::uint8_t WrittenStrokeFlags() const;
  // The edge bounds as "StartXMin", "StartYMin" (each when not 0), "StartXMax", "StartYMax" on
  // the "StartShape" element, "EndXMin" ... on "EndShape". Absent minima read as 0; without
  // the maxima the edge bounds are the bounds.
  void WriteExtraXML(const platform::IXMLNode& node, bool isStart) const override;
  void ReadExtraXML(const platform::IXMLNode& node, bool isStart) override;

  // The flags byte the line styles give (0x02 non-scaling, 0x01 scaling).
  std::uint8_t StrokeFlagsOfLineStyles() const;

private:
  // StrokeFlagsOfLineStyles when the tag was read; -1 for a tag made new.
  std::int16_t readStrokeFlags_ = -1;

protected:
  // From a DefineMorphShape2: the common copy, the edge bounds, the flags and what was read of
  // them. From a DefineMorphShape: the common copy, each edge bounds equal to its bounds, every
  // MORPHLINESTYLE replaced by a MORPHLINESTYLE2 of its widths and colours with default values,
  // the flags made anew on writing.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> MorphShapeClasses();

}  // namespace swf

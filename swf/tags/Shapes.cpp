/*
 * Implements the shape tags DefineShape to DefineShape4 and the stroke-flags byte, and lists the
 * four classes for the tag factory. Binary reading and writing follow one order: ShapeId, bounds,
 * the ReadExtraData/WriteExtraData hook (empty except in DefineShape4), the fill and line style
 * arrays, then the shape records, all in the form from HasAlpha and UsesLineStyle2. The XML
 * methods carry the same values as attributes and child elements. DefineShape4 keeps in
 * readStrokeFlags_ what its line styles gave when read, so an unchanged tag writes its stroke
 * flags back as held.
 */
#include "swf/SWFTagFactory.h"
#include "swf/tags/Shapes.h"

#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <string>
#include <utility>

namespace swf {

namespace {

// Each row pairs a tag code with its class and element name; ShapeClasses hands this table out as
// a span.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineShape>(tagDefineShape, "DefineShape"),
    TagClass<TSWFDefineShape2>(tagDefineShape2, "DefineShape2"),
    TagClass<TSWFDefineShape3>(tagDefineShape3, "DefineShape3"),
    TagClass<TSWFDefineShape4>(tagDefineShape4, "DefineShape4"),
};

}  // namespace

std::span<const TTagClassRow> ShapeClasses() { return Rows; }

// ---- TSWFDefineShape --------------------------------------------------------------------------

void TSWFDefineShape::AssignFrom(const TBasedSWFObject& source) {
  const auto& other = AssignSource<TSWFDefineShape>(source, *this);
  // The base copy runs before the field copy, and the styles and records come after both.
  TSWFObject::AssignFrom(source);
  TSWFDefineShapeFields::operator=(other);
  // HasAlpha stays this tag's, as its code does: a DefineShape holding RGBA colours would write
  // a body that reads back as other colours.
  CopyShapeRecords(other.Edges, Edges);
  CopyLineStyles(other.LineStyles, LineStyles);
  CopyFillStyles(other.FillStyles, FillStyles);
}

// The index widths come from the current style counts alone, not from the widths the tag was read
// with.
TSWFIndexBits TSWFDefineShape::CanonicalEdgeBits() const {
  return StyleCountBits(FillStyles.size(), LineStyles.size());
}

void TSWFDefineShape::ReadData(TBitsEngine& be) {
  ShapeId = be.ReadWord();
  ShapeBounds.ReadFrom(be);
  ReadExtraData(be);
  // The form depends on HasAlpha and the class, so it is taken after ReadExtraData and before any
  // style is read.
  const TSWFStyleForm form = StyleForm();
  // Cleared so the count forms hold only what this read finds, not those of an earlier read or
  // assign.
  CountForm = {};
  ReadFillStyleArray(be, FillStyles, form, &CountForm.WideFillCount);
  ReadLineStyleArray(be, LineStyles, form, &CountForm.WideLineCount);
  ReadShapeEdges(be, Edges, form);
  // Runs after the records are read so the read index widths can be checked against the ones the
  // style counts give.
  CheckWrittenIndexes(Edges, CanonicalEdgeBits());
}

void TSWFDefineShape::WriteData(TBitsEngine& be) const {
  be.WriteWord(ShapeId);
  ShapeBounds.WriteTo(be);
  WriteExtraData(be);
  const TSWFStyleForm form = StyleForm();
  // Mirrors ReadData's order exactly; any change to one must be made to the other.
  WriteFillStyleArray(be, FillStyles, form, CountForm.WideFillCount);
  WriteLineStyleArray(be, LineStyles, form, CountForm.WideLineCount);
  WriteShapeEdges(be, Edges, CanonicalEdgeBits(), form);
}

void TSWFDefineShape::StoreComputedFields() {
  const TSWFStyleForm form = StyleForm();
  StoreStyleForms(FillStyles, LineStyles, form);
  StoreShapeEdgeFields(Edges, CanonicalEdgeBits(), form);
}

void TSWFDefineShape::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", ShapeId);
  WriteRectAttrs(node, ShapeBounds);
  WriteStyleCountAttrs(node, CountForm, FillStyles.size(), LineStyles.size());
  WriteEdgeBitsAttrs(node, Edges, CanonicalEdgeBits());
  if (!FillStyles.empty()) WriteFillStylesXML(node.AddChild("FillStyles"), FillStyles, HasAlpha);
  if (!LineStyles.empty()) WriteLineStylesXML(node.AddChild("LineStyles"), LineStyles);
  if (!Edges.empty()) WriteShapeRecordsXML(node.AddChild("Edges"), Edges, HasAlpha);
}

void TSWFDefineShape::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  ShapeId = node.AttributeAs<std::uint16_t>("ID");
  ReadRectAttrs(node, ShapeBounds);
  const TSWFStyleForm form = StyleForm();
  const platform::IXMLNodeList children = node.ChildNodes();
  // Fill styles and records take their colour form from this tag's HasAlpha, whatever the source
  // element held.
  if (const platform::IXMLNode fills = children.FindNode("FillStyles")) ReadFillStylesXML(fills, FillStyles, HasAlpha);
  if (const platform::IXMLNode lines = children.FindNode("LineStyles")) ReadLineStylesXML(lines, LineStyles, form);
  if (const platform::IXMLNode edges = children.FindNode("Edges")) ReadShapeRecordsXML(edges, Edges, form);
  // The count forms and edge-bit attributes are read after the children, since the edge bits are
  // applied to the records already read.
  CountForm = ReadStyleCountAttrs(node);
  ReadEdgeBitsAttrs(node, Edges);
}

void TSWFDefineShape::ReadExtraData(TBitsEngine&) {}

void TSWFDefineShape::WriteExtraData(TBitsEngine&) const {}

// ---- TSWFStrokeFlags --------------------------------------------------------------------------

void TSWFStrokeFlags::SetStrokeFlagsByte(std::uint8_t flags) {
  SetStrokeFlags(flags);
  // Bits 7-2 go to Reserved and bits 1-0 to the two flags; byte 0x05 gives UsesScalingStrokes and
  // Reserved 0x04.
  Reserved = static_cast<std::uint8_t>(flags & 0xFC);
}

void TSWFStrokeFlags::SetStrokeFlags(std::uint8_t flags) {
  UsesNonScalingStrokes = (flags & 0x02) != 0;
  UsesScalingStrokes = (flags & 0x01) != 0;
}

std::uint8_t TSWFStrokeFlags::ChosenStrokeFlags(std::uint8_t computed, std::int16_t read) const {
  // A read value of -1 never equals a byte, so a new tag always writes computed flags. With read
  // 0x01 and computed 0x01, the held flags are written, such as 0x03 from the file.
  if (computed != read) return computed;
  return static_cast<std::uint8_t>((UsesNonScalingStrokes ? 0x02 : 0) | (UsesScalingStrokes ? 0x01 : 0));
}

void TSWFStrokeFlags::WriteStrokeFlagsXML(const platform::IXMLNode& node) const {
  node.SetAttribute("UsesNonScalingStrokes", UsesNonScalingStrokes);
  node.SetAttribute("UsesScalingStrokes", UsesScalingStrokes);
  WriteKeptAttr(node, TKept::StrokeFlagsReserved, Reserved, 0);
}

void TSWFStrokeFlags::ReadStrokeReservedXML(const platform::IXMLNode& node) {
  Reserved = ReadKeptAttr(node, TKept::StrokeFlagsReserved);
  // Rejected because WriteExtraData ORs Reserved with the stroke flags, so overlapping bits would
  // change them.
  if ((Reserved & 0x03) != 0)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\": reserved flags " +
                                  std::to_string(Reserved) + " overlap the stroke flags");
}

// ---- TSWFDefineShape4 -------------------------------------------------------------------------

void TSWFDefineShape4::AssignFrom(const TBasedSWFObject& source) {
  TSWFDefineShape::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineShape4>(source, *this);
  TSWFDefineShape4Fields::operator=(other);
  // Copied so the target keeps treating the source's read flags as its baseline.
  readStrokeFlags_ = other.readStrokeFlags_;
}

void TSWFDefineShape4::ReadData(TBitsEngine& be) {
  // Reset first so a read that throws leaves no baseline from before.
  readStrokeFlags_ = -1;
  TSWFDefineShape::ReadData(be);
  readStrokeFlags_ = StrokeFlagsOfLineStyles();
}

void TSWFDefineShape4::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  TSWFDefineShape::WriteToXML(node, settings);
  WriteStrokeFlagsXML(node);
  WriteRectAttrs(node, EdgeBounds, "Edge");
}

void TSWFDefineShape4::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  readStrokeFlags_ = -1;
  TSWFDefineShape::ReadFromXML(node, settings);
  UsesNonScalingStrokes = node.AttributeAs<bool>("UsesNonScalingStrokes");
  UsesScalingStrokes = node.AttributeAs<bool>("UsesScalingStrokes");
  ReadStrokeReservedXML(node);
  // When neither max attribute is present, the edge bounds are the shape bounds.
  if (node.HasAttribute("EdgeXMax") || node.HasAttribute("EdgeYMax"))
    ReadRectAttrs(node, EdgeBounds, "Edge");
  else
    EdgeBounds.Assign(ShapeBounds);
  readStrokeFlags_ = StrokeFlagsOfLineStyles();
}

void TSWFDefineShape4::ReadExtraData(TBitsEngine& be) {
  EdgeBounds.ReadFrom(be);
  SetStrokeFlagsByte(be.ReadByte());
}

std::uint8_t TSWFDefineShape4::StrokeFlagsOfLineStyles() const {
  std::uint8_t flags = 0;
  const auto note = [&flags](const TSWFLineStyleList& styles) {
    for (const auto& style : styles) {
      const TSWFLineStyle2* style2 = std::as_const(*style).AsStyle2();
      // A style adds 0x02 when it is LINESTYLE2 with either no-scale flag, else 0x01. One scaling
      // and one non-scaling style give 0x03; no styles give 0.
      flags |= style2 != nullptr && (style2->NoHScaleFlag || style2->NoVScaleFlag) ? 0x02 : 0x01;
    }
  };
  note(LineStyles);
  // The new line styles of style-change records count too, not only the initial array.
  for (const std::size_t i : Edges.HeapIndexes())
    if (Edges[i]->Kind == srStyleChange) {
      const auto& change = static_cast<const TSWFStyleChangeRecord&>(*Edges[i]);
      if (change.StateNewStyles && change.NewLineStyles != nullptr) note(*change.NewLineStyles);
    }
  return flags;
}

std::uint8_t TSWFDefineShape4::WrittenStrokeFlags() const {
  return ChosenStrokeFlags(StrokeFlagsOfLineStyles(), readStrokeFlags_);
}

void TSWFDefineShape4::StoreComputedFields() {
  TSWFDefineShape::StoreComputedFields();
  // Keeps the two bools in step with the byte WriteExtraData will write.
  SetStrokeFlags(WrittenStrokeFlags());
}

void TSWFDefineShape4::WriteExtraData(TBitsEngine& be) const {
  if ((Reserved & 0x03) != 0) RaiseFieldRange("DefineShape4 reserved flags", Reserved, 8);
  EdgeBounds.WriteTo(be);
  // Reserved 0x04 with flags 0x01 writes 0x05.
  be.WriteByte(static_cast<std::uint8_t>(Reserved | WrittenStrokeFlags()));
}

}  // namespace swf

/*
 * Reads and writes the two morph shape tags as tag bodies and as XML, and lists their tag classes.
 * A body is the character ID, the start and end bounds, the extra data hook, a 32-bit Offset to
 * the end edges, the morph fill and line styles, then the start and end edge lists.
 * DefineMorphShape2 reuses every step of DefineMorphShape through the virtual Extra hooks and
 * CanonicalEndBits. It tracks readStrokeFlags_ (-1 when none are kept) so that ChosenStrokeFlags
 * can choose the stroke flags it writes.
 */
#include "swf/SWFTagFactory.h"
#include "swf/tags/MorphShapes.h"

#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <string>

namespace swf {

namespace {

// One row per morph shape tag class, each pairing its tag ID with its class and name;
// MorphShapeClasses hands out this array.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineMorphShape>(tagDefineMorphShape, "DefineMorphShape"),
    TagClass<TSWFDefineMorphShape2>(tagDefineMorphShape2, "DefineMorphShape2"),
};

// The records of a morph shape carry no owner's styles: new styles in them are RGBA with
// LINESTYLE line styles, as ReadShapeRecords reads them without an owner.
constexpr TSWFStyleForm EdgeForm{true, false};

// The record of an edge list (const for a const list); EListError outside it.
template <class TList>
auto& EdgeAt(TList& list, std::size_t index, const char* which) {
  // The index is checked before the list entry is dereferenced. For example, index 3 of a 3-record
  // list throws "Start edge index 3 out of bounds (3 records)".
  if (index >= list.size())
    throw platform::EListError(std::string(which) + " index " + std::to_string(index) + " out of bounds (" +
                               std::to_string(list.size()) + " records)");
  return *list[index];
}

}  // namespace

std::span<const TTagClassRow> MorphShapeClasses() { return Rows; }

// ---- TSWFDefineMorphShape ---------------------------------------------------------------------

TSWFShapeRecord& TSWFDefineMorphShape::GetStartEdge(std::size_t index) { return EdgeAt(StartEdges, index, "Start edge"); }

// For a const object, TList is deduced as const, so the same EdgeAt returns a const record.
const TSWFShapeRecord& TSWFDefineMorphShape::GetStartEdge(std::size_t index) const {
  return EdgeAt(StartEdges, index, "Start edge");
}

TSWFShapeRecord& TSWFDefineMorphShape::GetEndEdge(std::size_t index) { return EdgeAt(EndEdges, index, "End edge"); }

const TSWFShapeRecord& TSWFDefineMorphShape::GetEndEdge(std::size_t index) const {
  return EdgeAt(EndEdges, index, "End edge");
}

void TSWFDefineMorphShape::AssignFrom(const TBasedSWFObject& source) {
  // The plain fields are copied in one step, then the edge records and the styles are copied one
  // by one into this object's own lists.
  const auto& other = AssignSource<TSWFDefineMorphShape>(source, *this);
  TSWFObject::AssignFrom(source);
  TSWFDefineMorphShapeFields::operator=(other);
  CopyShapeRecords(other.StartEdges, StartEdges);
  CopyShapeRecords(other.EndEdges, EndEdges);
  CopyMorphLineStyles(other.LineStyles, LineStyles);
  CopyMorphFillStyles(other.FillStyles, FillStyles);
}

// The start edges' canonical index widths follow from how many fill and line styles the tag holds.
TSWFIndexBits TSWFDefineMorphShape::CanonicalStartBits() const {
  return StyleCountBits(FillStyles.size(), LineStyles.size());
}

// A DefineMorphShape gives its end edges default index widths; DefineMorphShape2 overrides this.
TSWFIndexBits TSWFDefineMorphShape::CanonicalEndBits() const { return {}; }

void TSWFDefineMorphShape::ReadData(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  StartBounds.ReadFrom(be);
  EndBounds.ReadFrom(be);
  ReadExtraData(be);
  // The Offset counts from the byte after its own 4 bytes. For example, with the Offset field at
  // 20, offsetEnd is 24; if the start edges end at 100, the Offset must read 76.
  const std::int64_t offsetEnd = be.Position() + 4;
  const std::uint32_t endEdgesOffset = be.ReadDWord();
  // CountForm is cleared so that only the count widths of this read are kept.
  CountForm = {};
  ReadMorphFillStyleArray(be, FillStyles, &CountForm.WideFillCount);
  ReadMorphLineStyleArray(be, LineStyles, UsesLineStyle2(), &CountForm.WideLineCount);
  ReadShapeEdges(be, StartEdges, EdgeForm);
  // The end edges follow the start edges, where the writer points the Offset. An Offset that
  // points anywhere else (0, inside the start edges, past them or past the body) could not be
  // written back as read: the tag stays raw with its bytes.
  const std::int64_t startEdgesSize = be.Position() - offsetEnd;
  if (endEdgesOffset != startEdgesSize)
    throw platform::EReadError(std::string(TagID == tagDefineMorphShape2 ? "DefineMorphShape2 " : "DefineMorphShape ") +
                               std::to_string(CharacterId) + ": end edges Offset " + std::to_string(endEdgesOffset) +
                               ", but the end edges start " + std::to_string(startEdgesSize) + " bytes after it");
  ReadShapeEdges(be, EndEdges, EdgeForm);
  // Both lists are read before either is checked with CheckWrittenIndexes against the widths the
  // writer would use.
  CheckWrittenIndexes(StartEdges, CanonicalStartBits());
  CheckWrittenIndexes(EndEdges, CanonicalEndBits());
}

void TSWFDefineMorphShape::WriteData(TBitsEngine& be) const {
  be.WriteWord(CharacterId);
  StartBounds.WriteTo(be);
  EndBounds.WriteTo(be);
  WriteExtraData(be);
  // A 0 is written where the Offset goes. Once the start edges are written, the writer seeks back,
  // writes their size (end minus Offset field minus 4), and returns to the end. CheckedCast guards
  // the 32-bit field.
  const std::int64_t offsetAt = be.Position();
  be.WriteDWord(0);
  WriteMorphFillStyleArray(be, FillStyles, CountForm.WideFillCount);
  WriteMorphLineStyleArray(be, LineStyles, UsesLineStyle2(), CountForm.WideLineCount);
  WriteShapeEdges(be, StartEdges, CanonicalStartBits(), EdgeForm);
  const std::int64_t endEdgesAt = be.Position();
  be.SetPosition(offsetAt);
  be.WriteDWord(CheckedCast<std::uint32_t>(endEdgesAt - offsetAt - 4, "morph shape end edges offset"));
  be.SetPosition(endEdgesAt);
  WriteShapeEdges(be, EndEdges, CanonicalEndBits(), EdgeForm);
}

// This store step uses the same widths and form as WriteData, so what it stores matches what is
// written.
void TSWFDefineMorphShape::StoreComputedFields() {
  StoreShapeEdgeFields(StartEdges, CanonicalStartBits(), EdgeForm);
  StoreShapeEdgeFields(EndEdges, CanonicalEndBits(), EdgeForm);
}

// Styles appear only when there are any. StartShape and EndShape each carry their bounds, edge
// widths, the extra hook's attributes and their records.
void TSWFDefineMorphShape::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", CharacterId);
  WriteStyleCountAttrs(node, CountForm, FillStyles.size(), LineStyles.size());
  if (!FillStyles.empty()) WriteMorphFillStylesXML(node.AddChild("FillStyles"), FillStyles);
  if (!LineStyles.empty()) WriteMorphLineStylesXML(node.AddChild("LineStyles"), LineStyles);
  const platform::IXMLNode start = node.AddChild("StartShape");
  WriteRectAttrs(start, StartBounds);
  WriteEdgeBitsAttrs(start, StartEdges, CanonicalStartBits());
  WriteExtraXML(start, true);
  WriteShapeRecordsXML(start, StartEdges, true);
  const platform::IXMLNode end = node.AddChild("EndShape");
  WriteRectAttrs(end, EndBounds);
  WriteEdgeBitsAttrs(end, EndEdges, CanonicalEndBits());
  WriteExtraXML(end, false);
  WriteShapeRecordsXML(end, EndEdges, true);
}

// CountForm is read last. The style arrays are optional, while StartShape and EndShape are
// required.
void TSWFDefineMorphShape::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  CharacterId = node.AttributeAs<std::uint16_t>("ID");
  const platform::IXMLNodeList children = node.ChildNodes();
  if (const platform::IXMLNode fills = children.FindNode("FillStyles")) ReadMorphFillStylesXML(fills, FillStyles);
  if (const platform::IXMLNode lines = children.FindNode("LineStyles"))
    ReadMorphLineStylesXML(lines, LineStyles, UsesLineStyle2());
  const platform::IXMLNode start = RequiredChild(node, "StartShape");
  ReadRectAttrs(start, StartBounds);
  ReadExtraXML(start, true);
  // An element without children leaves the edge list as it was. The edge-width attributes are
  // applied after the records are read.
  if (start.ChildNodes().Count() > 0) ReadShapeRecordsXML(start, StartEdges, EdgeForm);
  ReadEdgeBitsAttrs(start, StartEdges);
  const platform::IXMLNode end = RequiredChild(node, "EndShape");
  ReadRectAttrs(end, EndBounds);
  ReadExtraXML(end, false);
  if (end.ChildNodes().Count() > 0) ReadShapeRecordsXML(end, EndEdges, EdgeForm);
  ReadEdgeBitsAttrs(end, EndEdges);
  CountForm = ReadStyleCountAttrs(node);
}

// DefineMorphShape has no extra body data and no extra XML; these hooks do nothing.
void TSWFDefineMorphShape::ReadExtraData(TBitsEngine&) {}
void TSWFDefineMorphShape::WriteExtraData(TBitsEngine&) const {}
void TSWFDefineMorphShape::WriteExtraXML(const platform::IXMLNode&, bool) const {}
void TSWFDefineMorphShape::ReadExtraXML(const platform::IXMLNode&, bool) {}

// ---- TSWFDefineMorphShape2 --------------------------------------------------------------------

void TSWFDefineMorphShape2::AssignFrom(const TBasedSWFObject& source) {
  // The base part is copied first. A DefineMorphShape2 source also passes on its own fields and
  // its kept stroke flags.
  TSWFDefineMorphShape::AssignFrom(source);
  if (const auto* other = dynamic_cast<const TSWFDefineMorphShape2*>(&source)) {
    TSWFDefineMorphShape2Fields::operator=(*other);
    readStrokeFlags_ = other->readStrokeFlags_;
    return;
  }
  // A plain DefineMorphShape source has no edge bounds, so they take its shape bounds. Its line
  // styles are converted to TSWFMorphLineStyle2, and no stroke flags are kept.
  const auto& shape = dynamic_cast<const TSWFDefineMorphShape&>(source);
  StartEdgeBounds.Assign(shape.StartBounds);
  EndEdgeBounds.Assign(shape.EndBounds);
  for (auto& style : LineStyles) {
    if (dynamic_cast<const TSWFMorphLineStyle2*>(style.get()) != nullptr) continue;
    auto converted = std::make_unique<TSWFMorphLineStyle2>();
    converted->Assign(*style);
    style = std::move(converted);
  }
  readStrokeFlags_ = -1;
}

void TSWFDefineMorphShape2::ReadData(TBitsEngine& be) {
  // After the read, readStrokeFlags_ holds the flags that the read line styles give, not the byte
  // that SetStrokeFlagsByte took.
  readStrokeFlags_ = -1;
  TSWFDefineMorphShape::ReadData(be);
  readStrokeFlags_ = StrokeFlagsOfLineStyles();
}

void TSWFDefineMorphShape2::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  TSWFDefineMorphShape::WriteToXML(node, settings);
  WriteStrokeFlagsXML(node);
}

void TSWFDefineMorphShape2::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  readStrokeFlags_ = -1;
  TSWFDefineMorphShape::ReadFromXML(node, settings);
  ReadStrokeReservedXML(node);
  // Only when a document names either stroke attribute are flags kept; otherwise readStrokeFlags_
  // stays -1.
  if (node.HasAttribute("UsesNonScalingStrokes") || node.HasAttribute("UsesScalingStrokes")) {
    UsesNonScalingStrokes = ReadAttribute(node, "UsesNonScalingStrokes", false);
    UsesScalingStrokes = ReadAttribute(node, "UsesScalingStrokes", false);
    readStrokeFlags_ = StrokeFlagsOfLineStyles();
  }
}

// DefineMorphShape2 writes its end edges with the start edges' widths.
TSWFIndexBits TSWFDefineMorphShape2::CanonicalEndBits() const { return CanonicalStartBits(); }

// The extra data sits between EndBounds and the Offset: two edge-bounds rectangles, then the flags
// byte.
void TSWFDefineMorphShape2::ReadExtraData(TBitsEngine& be) {
  StartEdgeBounds.ReadFrom(be);
  EndEdgeBounds.ReadFrom(be);
  SetStrokeFlagsByte(be.ReadByte());
}

// Each style adds 0x02 if it sets a no-scale flag and 0x01 otherwise. For example, one plain style
// and one with NoHScaleFlag give 0x03; no styles give 0.
std::uint8_t TSWFDefineMorphShape2::StrokeFlagsOfLineStyles() const {
  std::uint8_t flags = 0;
  for (const auto& style : LineStyles) {
    const TSWFMorphLineStyle2* style2 = style->AsStyle2();
    // A line style that is not a TSWFMorphLineStyle2 counts as scaling.
    flags |= style2 != nullptr && (style2->NoHScaleFlag || style2->NoVScaleFlag) ? 0x02 : 0x01;
  }
  return flags;
}

std::uint8_t TSWFDefineMorphShape2::WrittenStrokeFlags() const {
  return ChosenStrokeFlags(StrokeFlagsOfLineStyles(), readStrokeFlags_);
}

void TSWFDefineMorphShape2::StoreComputedFields() {
  TSWFDefineMorphShape::StoreComputedFields();
  SetStrokeFlags(WrittenStrokeFlags());
}

void TSWFDefineMorphShape2::WriteExtraData(TBitsEngine& be) const {
  // The two low bits are the stroke flags, so Reserved must leave them clear; otherwise a range
  // error is raised.
  if ((Reserved & 0x03) != 0) RaiseFieldRange("DefineMorphShape2 reserved flags", Reserved, 8);
  StartEdgeBounds.WriteTo(be);
  EndEdgeBounds.WriteTo(be);
  // The flags byte is Reserved ORed with the stroke flags that ChosenStrokeFlags gives.
  be.WriteByte(static_cast<std::uint8_t>(Reserved | WrittenStrokeFlags()));
}

void TSWFDefineMorphShape2::WriteExtraXML(const platform::IXMLNode& node, bool isStart) const {
  WriteRectAttrs(node, isStart ? StartEdgeBounds : EndEdgeBounds, isStart ? "Start" : "End");
}

void TSWFDefineMorphShape2::ReadExtraXML(const platform::IXMLNode& node, bool isStart) {
  const std::string prefix = isStart ? "Start" : "End";
  TSWFRect& edgeBounds = isStart ? StartEdgeBounds : EndEdgeBounds;
  // Edge bounds come from attributes only when "<prefix>XMax" or "<prefix>YMax" exists, for
  // example "StartXMax". Otherwise they copy the shape bounds, as Assign does for a
  // DefineMorphShape.
  if (node.HasAttribute(prefix + "XMax") || node.HasAttribute(prefix + "YMax"))
    ReadRectAttrs(node, edgeBounds, prefix);
  else
    edgeBounds.Assign(isStart ? StartBounds : EndBounds);
}

}  // namespace swf

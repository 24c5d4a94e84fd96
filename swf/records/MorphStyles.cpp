/*
 * Reads, writes, copies and converts the fill styles and line styles of morph shapes, between the
 * binary stream and XML. A fill's ReadFromStream reads only the body, because the caller has
 * already read the type byte to pick the class; its WriteToStream writes the type byte itself.
 * Assign runs through AssignFrom, where each class first checks the source through AssignSource,
 * then lets its base copy, then copies its own fields. A MORPHLINESTYLE2 carries either two
 * colours or a nested morph fill, chosen by HasFillFlag. The array writer and the XML line reader
 * convert each line style to the class the owning array holds.
 */
#include "swf/records/MorphStyles.h"

#include "swf/SWFConsts.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <string>
#include <typeinfo>

namespace swf {

namespace {

// Every colour of the morph styles is RGBA.
void ReadColor(TBitsEngine& be, TSWFRGBA& color) { ReadStyleColor(be, color, true); }

void WriteColor(TBitsEngine& be, const TSWFRGBA& color) { WriteStyleColor(be, color, true); }

void WriteColorAttr(const platform::IXMLNode& node, std::string_view name, const TSWFRGBA& color) {
  WriteStyleColorAttr(node, name, color, true);
}

void ReadColorAttr(const platform::IXMLNode& node, std::string_view name, TSWFRGBA& color) {
  ReadStyleColorAttr(node, name, color, true);
}

// The fewest bytes a style of each array takes: a bitmap fill of two one-byte MATRIXes (every
// other kind takes more); a MORPHLINESTYLE2 painted with such a fill (a MORPHLINESTYLE takes 12).
constexpr std::size_t MinMorphFillStyleBytes = 5;
// 11 bytes is two 2-byte widths, the 2 bytes of cap, join and flag bits, and the 5-byte fill
// above. That fill is 1 type byte, a 2-byte BitmapId and two 1-byte matrices, the order
// TSWFMorphImageFill::WriteToStream uses.
constexpr std::size_t MinMorphLineStyleBytes = 11;

}  // namespace

// ---- TSWFMorphFillStyle -----------------------------------------------------------------------

std::string TAssignFamily<TSWFMorphFillStyle>::TypeName(const TSWFMorphFillStyle& fill) {
  // The type byte as hexadecimal text. AssignFrom uses it, through the TAssignFamily
  // specialisation, to name the classes of a mismatched source and target.
  return HexNumber(fill.FillType);
}

// Only the type byte. Each derived AssignFrom calls this after AssignSource has accepted the
// source, so FillType is never copied across classes.
void TSWFMorphFillStyle::AssignFrom(const TSWFMorphFillStyle& source) { FillType = source.FillType; }

// ---- TSWFMorphColorFill -----------------------------------------------------------------------

void TSWFMorphColorFill::AssignFrom(const TSWFMorphFillStyle& source) {
  // AssignSource comes first so that a source of another class fails (EConvertError, as Assign
  // states) before any field of this record changes.
  const auto& other = AssignSource<TSWFMorphColorFill>(source, *this);
  TSWFMorphFillStyle::AssignFrom(source);
  StartColor.Assign(other.StartColor);
  EndColor.Assign(other.EndColor);
}

// No type byte here: CreateMorphFillStyle (the array reader) or SetFillType (a MORPHLINESTYLE2)
// has already consumed it to choose this class.
void TSWFMorphColorFill::ReadFromStream(TBitsEngine& be) {
  ReadColor(be, StartColor);
  ReadColor(be, EndColor);
}

void TSWFMorphColorFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillType);
  WriteColor(be, StartColor);
  WriteColor(be, EndColor);
}

void TSWFMorphColorFill::WriteToXML(const platform::IXMLNode& node) const {
  WriteColorAttr(node, "StartColor", StartColor);
  WriteColorAttr(node, "EndColor", EndColor);
}

void TSWFMorphColorFill::ReadFromXML(const platform::IXMLNode& node) {
  ReadColorAttr(node, "StartColor", StartColor);
  ReadColorAttr(node, "EndColor", EndColor);
}

// ---- TSWFMorphGradientFill --------------------------------------------------------------------

TSWFMorphGradRec TSWFMorphGradientFill::GetGradientRecord(int index) const {
  // Index 1 to 15 as the getters take it. Both colours are packed with GetRGBA, so the alpha
  // travels too.
  return {GetStartColor(index).GetRGBA(), GetEndColor(index).GetRGBA(), GetStartRatio(index), GetEndRatio(index)};
}

void TSWFMorphGradientFill::AssignFrom(const TSWFMorphFillStyle& source) {
  const auto& other = AssignSource<TSWFMorphGradientFill>(source, *this);
  TSWFMorphFillStyle::AssignFrom(source);
  // AssignGradient brings GradientCount, the modes and the records in use; the matrices follow.
  AssignGradient(other);
  StartMatrix.Assign(other.StartMatrix);
  EndMatrix.Assign(other.EndMatrix);
}

void TSWFMorphGradientFill::ReadFromStream(TBitsEngine& be) {
  StartMatrix.ReadFrom(be);
  EndMatrix.ReadFrom(be);
  // The two matrices come before the count byte and the records. WriteGradientBody writes the same
  // order after the type byte.
  ReadGradient(be, true, FillType);
}

// Shared with the focal gradient, which appends its two focal points after this body. The type
// byte therefore comes from FillType: 0x10, 0x12 or 0x13.
void TSWFMorphGradientFill::WriteGradientBody(TBitsEngine& be) const {
  be.WriteByte(FillType);
  StartMatrix.WriteTo(be);
  EndMatrix.WriteTo(be);
  WriteGradient(be, true, FillType);
}

void TSWFMorphGradientFill::WriteToStream(TBitsEngine& be) const { WriteGradientBody(be); }

void TSWFMorphGradientFill::WriteGradientXML(const platform::IXMLNode& node, platform::IXMLNode& start,
                                             platform::IXMLNode& end) const {
  // The modes go on the fill's own element. Each end gets a "Matrix" child first and then its
  // records, with side 0 for start values and side 1 for end values.
  WriteModesXML(node, false);
  start = node.AddChild("Start");
  WriteMatrixNode(start, StartMatrix, "Matrix");
  WriteRecordsXML(start, 0, true);
  end = node.AddChild("End");
  WriteMatrixNode(end, EndMatrix, "Matrix");
  WriteRecordsXML(end, 1, true);
}

void TSWFMorphGradientFill::ReadGradientXML(const platform::IXMLNode& node, platform::IXMLNode& start,
                                            platform::IXMLNode& end) {
  ReadModesXML(node);
  start = RequiredChild(node, "Start");
  end = RequiredChild(node, "End");
  // The first child of each is the matrix; every later one is a record, whatever its name.
  const platform::IXMLNodeList startItems = start.ChildNodes();
  const platform::IXMLNodeList endItems = end.ChildNodes();
  // The child count minus the matrix. For example, a "Start" with "Matrix" and three "Gradient"
  // children gives 3, so "End" must hold four children. Only the modes have been read when this
  // throws; std::max reports an empty "Start" as 0 records, not -1.
  const int records = startItems.Count() - 1;
  if (records < 1 || records > MaxGradientRecords || endItems.Count() - 1 != records)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\": " + std::to_string(std::max(records, 0)) +
                                  " start and " + std::to_string(std::max(endItems.Count() - 1, 0)) +
                                  " end records; a morph gradient holds the same number, 1 to " +
                                  std::to_string(MaxGradientRecords));
  ReadMatrixNode(start, StartMatrix, "Matrix");
  ReadMatrixNode(end, EndMatrix, "Matrix");
  // records is already checked to lie in 1..MaxGradientRecords, so the narrowing cast keeps its
  // value.
  GradientCount = static_cast<std::uint8_t>(records);
  ReadRecordsXML(startItems, 0, true);
  ReadRecordsXML(endItems, 1, true);
}

void TSWFMorphGradientFill::WriteToXML(const platform::IXMLNode& node) const {
  // WriteGradientXML fills in these two nodes; a plain gradient drops them, and the focal gradient
  // writes its focal points on them.
  platform::IXMLNode start;
  platform::IXMLNode end;
  WriteGradientXML(node, start, end);
}

void TSWFMorphGradientFill::ReadFromXML(const platform::IXMLNode& node) {
  platform::IXMLNode start;
  platform::IXMLNode end;
  ReadGradientXML(node, start, end);
}

// ---- TSWFMorphFocalGradientFill ---------------------------------------------------------------

void TSWFMorphFocalGradientFill::AssignFrom(const TSWFMorphFillStyle& source) {
  const auto& other = AssignSource<TSWFMorphFocalGradientFill>(source, *this);
  TSWFMorphGradientFill::AssignFrom(source);
  // The base call checks the class and copies the gradient. The fields struct then copies both
  // focal points in one assignment.
  TSWFMorphFocalGradientFillFields::operator=(other);
}

void TSWFMorphFocalGradientFill::ReadFromStream(TBitsEngine& be) {
  TSWFMorphGradientFill::ReadFromStream(be);
  // A focal point is read as an unsigned word and reinterpreted as signed, so 0xFF01 becomes -255.
  // WriteToStream casts back, which gives the same two bytes.
  StartFocalPoint = static_cast<std::int16_t>(be.ReadWord());
  EndFocalPoint = static_cast<std::int16_t>(be.ReadWord());
}

void TSWFMorphFocalGradientFill::WriteToStream(TBitsEngine& be) const {
  // Type byte, matrices and records, then the two focal words: the order ReadFromStream expects.
  WriteGradientBody(be);
  be.WriteWord(static_cast<std::uint16_t>(StartFocalPoint));
  be.WriteWord(static_cast<std::uint16_t>(EndFocalPoint));
}

void TSWFMorphFocalGradientFill::WriteToXML(const platform::IXMLNode& node) const {
  platform::IXMLNode start;
  platform::IXMLNode end;
  WriteGradientXML(node, start, end);
  // On the "Start" and "End" children that WriteGradientXML returned, after their matrix and
  // records.
  WriteFocalPointAttrs(start, StartFocalPoint);
  WriteFocalPointAttrs(end, EndFocalPoint);
}

void TSWFMorphFocalGradientFill::ReadFromXML(const platform::IXMLNode& node) {
  platform::IXMLNode start;
  platform::IXMLNode end;
  ReadGradientXML(node, start, end);
  StartFocalPoint = ReadFocalPointAttrs(start);
  EndFocalPoint = ReadFocalPointAttrs(end);
}

// ---- TSWFMorphImageFill -----------------------------------------------------------------------

void TSWFMorphImageFill::AssignFrom(const TSWFMorphFillStyle& source) {
  const auto& other = AssignSource<TSWFMorphImageFill>(source, *this);
  TSWFMorphFillStyle::AssignFrom(source);
  // One assignment of the fields struct copies BitmapId and both matrices. FillType comes from the
  // base call, so 0x40 to 0x43 is kept as the source has it.
  TSWFMorphImageFillFields::operator=(other);
}

void TSWFMorphImageFill::ReadFromStream(TBitsEngine& be) {
  // BitmapId comes before the matrices, matching WriteToStream after its type byte.
  BitmapId = be.ReadWord();
  StartMatrix.ReadFrom(be);
  EndMatrix.ReadFrom(be);
}

void TSWFMorphImageFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillType);
  be.WriteWord(BitmapId);
  StartMatrix.WriteTo(be);
  EndMatrix.WriteTo(be);
}

void TSWFMorphImageFill::WriteToXML(const platform::IXMLNode& node) const {
  // The matrices are named children of the fill itself, not "Start"/"End" children as in the
  // gradients.
  node.SetAttribute("ID", BitmapId);
  WriteMatrixNode(node, StartMatrix, "StartMatrix");
  WriteMatrixNode(node, EndMatrix, "EndMatrix");
}

void TSWFMorphImageFill::ReadFromXML(const platform::IXMLNode& node) {
  BitmapId = node.AttributeAs<std::uint16_t>("ID");
  ReadMatrixNode(node, StartMatrix, "StartMatrix");
  ReadMatrixNode(node, EndMatrix, "EndMatrix");
}

std::unique_ptr<TSWFMorphFillStyle> CreateMorphFillStyle(std::uint8_t fillType) {
  // The family table maps the type to a class; a type outside it throws EConvertError.
  return CreateFillOfKind<TSWFMorphFillFamily>(fillType);
}

std::unique_ptr<TSWFMorphFillStyle> CopyMorphFillStyle(const TSWFMorphFillStyle& source) {
  return CopyFillOfKind<TSWFMorphFillFamily>(source);
}

// ---- TSWFMorphLineStyle -----------------------------------------------------------------------

void TSWFMorphLineStyle::AssignFrom(const TSWFMorphLineStyle& source) {
  // Widths through the fields struct, colours through Assign. TSWFMorphLineStyle2::AssignFrom
  // begins with this call.
  TSWFMorphLineStyleFields::operator=(source);
  StartColor.Assign(source.StartColor);
  EndColor.Assign(source.EndColor);
}

void TSWFMorphLineStyle::ReadFromStream(TBitsEngine& be) {
  // No flag bytes in this layout: widths, then the start and end colours.
  StartWidth = be.ReadWord();
  EndWidth = be.ReadWord();
  ReadColor(be, StartColor);
  ReadColor(be, EndColor);
}

// Non-virtual, so this layout can be written for an object of either class; TMorphLineStyle1Writer
// relies on that.
void TSWFMorphLineStyle::WriteMorphLineStyle1(TBitsEngine& be) const {
  be.WriteWord(StartWidth);
  be.WriteWord(EndWidth);
  WriteColor(be, StartColor);
  WriteColor(be, EndColor);
}

void TSWFMorphLineStyle::WriteToStream(TBitsEngine& be) const { WriteMorphLineStyle1(be); }

void TSWFMorphLineStyle::WriteToXML(const platform::IXMLNode& node) const {
  // Widths pass through CoordToXML, and ReadFromXML reads them back with ReadStyleWidthAttr.
  node.SetAttribute("StartWidth", CoordToXML(StartWidth));
  node.SetAttribute("EndWidth", CoordToXML(EndWidth));
  WriteColorAttr(node, "StartColor", StartColor);
  WriteColorAttr(node, "EndColor", EndColor);
}

void TSWFMorphLineStyle::ReadFromXML(const platform::IXMLNode& node) {
  StartWidth = ReadStyleWidthAttr(node, "StartWidth");
  EndWidth = ReadStyleWidthAttr(node, "EndWidth");
  ReadColorAttr(node, "StartColor", StartColor);
  ReadColorAttr(node, "EndColor", EndColor);
}

// ---- TSWFMorphLineStyle2 ----------------------------------------------------------------------

TSWFMorphFillStyle* TSWFMorphLineStyle2::SetFillType(int fillType) {
  return SetFillOfKind<TSWFMorphFillFamily>(FillStyle, fillType);
}

void TSWFMorphLineStyle2::AssignFrom(const TSWFMorphLineStyle& source) {
  // Widths and colours come from any source. With a plain MORPHLINESTYLE source, the LINESTYLE2
  // fields and FillStyle stay as they were.
  TSWFMorphLineStyle::AssignFrom(source);
  const auto* other = dynamic_cast<const TSWFMorphLineStyle2*>(&source);
  if (other == nullptr) return;
  TSWFLineStyle2Fields::operator=(*other);
  // A fill is copied only when the copied flag is set and the source has one: SetFillType makes or
  // keeps a fill of the source's type, and Assign copies into it. In every other case the fill is
  // dropped, even when HasFillFlag stays set.
  if (HasFillFlag && other->FillStyle != nullptr)
    SetFillType(other->FillStyle->FillType)->Assign(*other->FillStyle);
  else
    FillStyle.reset();
}

void TSWFMorphLineStyle2::ReadFromStream(TBitsEngine& be) {
  StartWidth = be.ReadWord();
  EndWidth = be.ReadWord();
  // The flag bits lie between the widths and the paint, and their HasFillFlag picks which paint
  // follows. When a fill is read, the colours keep their earlier values.
  ReadLineStyle2Flags(be, *this);
  if (HasFillFlag) {
    // The fill's type byte is read here, then its body.
    SetFillType(be.ReadByte())->ReadFromStream(be);
  } else {
    // Reset so that a record read again does not keep a fill from before.
    FillStyle.reset();
    ReadColor(be, StartColor);
    ReadColor(be, EndColor);
  }
}

void TSWFMorphLineStyle2::WriteToStream(TBitsEngine& be) const {
  // Checked before any byte is written, so a set HasFillFlag without a fill throws with nothing of
  // this record in the stream.
  CheckLineStyle2Fill(*this, "MORPHLINESTYLE2");
  be.WriteWord(StartWidth);
  be.WriteWord(EndWidth);
  WriteLineStyle2Flags(be, *this, "MORPHLINESTYLE2");
  if (HasFillFlag) {
    // The fill writes its own type byte.
    FillStyle->WriteToStream(be);
  } else {
    WriteColor(be, StartColor);
    WriteColor(be, EndColor);
  }
}

void TSWFMorphLineStyle2::WriteToXML(const platform::IXMLNode& node) const {
  // Checked before any attribute is set, as in WriteToStream.
  CheckLineStyle2Fill(*this, "MORPHLINESTYLE2");
  node.SetAttribute("StartWidth", CoordToXML(StartWidth));
  node.SetAttribute("EndWidth", CoordToXML(EndWidth));
  WriteLineStyle2FlagAttrs(node, *this);
  if (HasFillFlag) {
    // The child is named by the fill type; ReadLineStyle2FillXML reads the fill back from the
    // first child element.
    FillStyle->WriteToXML(node.AddChild(FillTypeToName(FillStyle->FillType, false)));
  } else {
    WriteColorAttr(node, "StartColor", StartColor);
    WriteColorAttr(node, "EndColor", EndColor);
  }
}

void TSWFMorphLineStyle2::ReadFromXML(const platform::IXMLNode& node) {
  StartWidth = ReadStyleWidthAttr(node, "StartWidth");
  EndWidth = ReadStyleWidthAttr(node, "EndWidth");
  // Widths first, then the flags; the fill or the colours follow, as HasFillFlag decides.
  ReadLineStyle2FlagAttrs(node, *this, false);
  ReadLineStyle2FillXML(node, *this);
  if (!HasFillFlag) {
    ReadColorAttr(node, "StartColor", StartColor);
    ReadColorAttr(node, "EndColor", EndColor);
  }
}

std::unique_ptr<TSWFMorphLineStyle> CopyMorphLineStyle(const TSWFMorphLineStyle& source) {
  // The class follows the source: MORPHLINESTYLE2 for a MORPHLINESTYLE2, else MORPHLINESTYLE.
  return CopyLineOfClass<TSWFMorphLineStyle, TSWFMorphLineStyle2>(source);
}

// ---- Arrays -----------------------------------------------------------------------------------

void ReadMorphFillStyleArray(TBitsEngine& be, TSWFMorphFillStyleList& list, bool* wideCount) {
  // Each style starts with its type byte, which picks the class before the body is read. New
  // styles are appended to whatever list already holds.
  ReadStyleArray(be, list, MinMorphFillStyleBytes, "Morph fill styles", wideCount, [&] {
    std::unique_ptr<TSWFMorphFillStyle> style = CreateMorphFillStyle(be.ReadByte());
    style->ReadFromStream(be);
    return style;
  });
}

void WriteMorphFillStyleArray(TBitsEngine& be, const TSWFMorphFillStyleList& list, bool wideCount) {
  WriteStyleArray(be, list, "morph fill style count", wideCount,
                  [&](const TSWFMorphFillStyle& style) { style.WriteToStream(be); });
}

void ReadMorphLineStyleArray(TBitsEngine& be, TSWFMorphLineStyleList& list, bool lineStyle2, bool* wideCount) {
  ReadStyleArray(be, list, MinMorphLineStyleBytes, "Morph line styles", wideCount, [&] {
    // The array decides the class, not each style: every entry is read in the same layout.
    std::unique_ptr<TSWFMorphLineStyle> style;
    if (lineStyle2)
      style = std::make_unique<TSWFMorphLineStyle2>();
    else
      style = std::make_unique<TSWFMorphLineStyle>();
    style->ReadFromStream(be);
    return style;
  });
}

namespace {

// The MORPHLINESTYLE layout of a MORPHLINESTYLE2: its widths and colours.
class TMorphLineStyle1Writer : public TSWFMorphLineStyle {
public:
  // WriteMorphLineStyle1 is protected, so only a derived class can call it on an object of its own
  // type. A plain copy made through Assign takes the widths and colours, and base AssignFrom
  // ignores the LINESTYLE2 fields.
  static void Write(TBitsEngine& be, const TSWFMorphLineStyle& style) {
    TMorphLineStyle1Writer plain;
    plain.Assign(style);
    plain.WriteMorphLineStyle1(be);
  }
};

}  // namespace

void WriteMorphLineStyleArray(TBitsEngine& be, const TSWFMorphLineStyleList& list, bool lineStyle2, bool wideCount) {
  WriteStyleArray(be, list, "morph line style count", wideCount, [&](const TSWFMorphLineStyle& style) {
    // Three cases. A MORPHLINESTYLE in a MORPHLINESTYLE2 array is written as a MORPHLINESTYLE2
    // copy with default flags. A MORPHLINESTYLE2 in a MORPHLINESTYLE array loses its flags and
    // fill. Any other style is written as it is.
    const bool isStyle2 = style.AsStyle2() != nullptr;
    if (lineStyle2 && !isStyle2) {
      TSWFMorphLineStyle2 converted;
      converted.Assign(style);
      converted.WriteToStream(be);
    } else if (!lineStyle2 && isStyle2) {
      TMorphLineStyle1Writer::Write(be, style);
    } else {
      style.WriteToStream(be);
    }
  });
}

void CopyMorphFillStyles(const TSWFMorphFillStyleList& source, TSWFMorphFillStyleList& target) {
  AppendStyleCopies(source, target, CopyMorphFillStyle);
}

void CopyMorphLineStyles(const TSWFMorphLineStyleList& source, TSWFMorphLineStyleList& target) {
  AppendStyleCopies(source, target, CopyMorphLineStyle);
}

void WriteMorphFillStylesXML(const platform::IXMLNode& node, const TSWFMorphFillStyleList& list) {
  // Each child name comes from FillTypeToName; ReadMorphFillStylesXML maps it back with
  // FillNameToType.
  for (const auto& style : list) style->WriteToXML(node.AddChild(FillTypeToName(style->FillType, false)));
}

void ReadMorphFillStylesXML(const platform::IXMLNode& node, TSWFMorphFillStyleList& list) {
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    // The child's name chooses the class. A name of no type gives a solid fill, whose colours are
    // then read from the child.
    std::unique_ptr<TSWFMorphFillStyle> style = CreateMorphFillStyle(FillNameToType(child.NodeName()));
    style->ReadFromXML(child);
    list.push_back(std::move(style));
  }
}

void WriteMorphLineStylesXML(const platform::IXMLNode& node, const TSWFMorphLineStyleList& list) {
  for (const auto& style : list) {
    const bool isStyle2 = style->AsStyle2() != nullptr;
    // The reader takes exactly "Style" as a MORPHLINESTYLE and any other name as a
    // MORPHLINESTYLE2.
    style->WriteToXML(node.AddChild(isStyle2 ? "Style2" : "Style"));
  }
}

void ReadMorphLineStylesXML(const platform::IXMLNode& node, TSWFMorphLineStyleList& list, bool lineStyle2) {
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    std::unique_ptr<TSWFMorphLineStyle> style;
    if (child.NodeName() == "Style") {
      style = std::make_unique<TSWFMorphLineStyle>();
      style->ReadFromXML(child);
      if (lineStyle2) {
        auto converted = std::make_unique<TSWFMorphLineStyle2>();
        // Assign from a plain style copies widths and colours; the LINESTYLE2 fields of the new
        // record stay at their defaults.
        converted->Assign(*style);
        style = std::move(converted);
      }
    } else {
      auto style2 = std::make_unique<TSWFMorphLineStyle2>();
      style2->ReadFromXML(child);
      if (lineStyle2) {
        style = std::move(style2);
      } else {
        // The widths and colours; a line painted with a solid morph fill takes its colours.
        style = std::make_unique<TSWFMorphLineStyle>();
        style->StartWidth = style2->StartWidth;
        style->EndWidth = style2->EndWidth;
        // Only a solid fill gives colours. For a gradient or bitmap fill, the Style2's own colours
        // were not read from XML, so the default colours of a new record are used.
        const auto* solid = dynamic_cast<const TSWFMorphColorFill*>(style2->FillStyle.get());
        const bool fromFill = style2->HasFillFlag && solid != nullptr;
        style->StartColor.Assign(fromFill ? solid->StartColor : style2->StartColor);
        style->EndColor.Assign(fromFill ? solid->EndColor : style2->EndColor);
      }
    }
    list.push_back(std::move(style));
  }
}

}  // namespace swf

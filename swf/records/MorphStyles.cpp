#include "swf/records/MorphStyles.h"

#include "swf/SWFConsts.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <string>
#include <typeinfo>

namespace swf {

namespace {

std::string TypeText(unsigned value) {
  constexpr char digits[] = "0123456789ABCDEF";
  return {'0', 'x', digits[value >> 4 & 0xF], digits[value & 0xF]};
}

void ReadColor(TBitsEngine& be, TSWFRGBA& color) {
  color.SetHasAlpha(true);
  color.SetRGBA(be.ReadRGBA());
}

void WriteColor(TBitsEngine& be, const TSWFRGBA& color) { be.WriteRGBA(color.GetRGBA()); }

void WriteColorAttr(const platform::IXMLNode& node, std::string_view name, const TSWFRGBA& color) {
  WriteRGBAAttr(node, color.GetRGBA(), ColorNotationHash, name);
}

void ReadColorAttr(const platform::IXMLNode& node, std::string_view name, TSWFRGBA& color) {
  color.SetHasAlpha(true);
  color.SetRGBA(ReadRGBAAttr(node, name));
}

template <typename T>
const T& MorphFillSource(const TSWFMorphFillStyle& source, const TSWFMorphFillStyle& target) {
  const T* typed = dynamic_cast<const T*>(&source);
  if (typed == nullptr || typeid(source) != typeid(target))
    throw platform::EConvertError("Cannot assign a morph fill style of type " + TypeText(source.FillType) +
                                  " to one of type " + TypeText(target.FillType));
  return *typed;
}

// A required child element; EConvertError naming it when the element lacks it.
platform::IXMLNode RequiredChild(const platform::IXMLNode& node, std::string_view name) {
  const platform::IXMLNode child = node.ChildNodes().FindNode(name);
  if (child.IsNull())
    throw platform::EConvertError("Element \"" + node.NodeName() + "\" has no child \"" + std::string(name) + "\"");
  return child;
}

}  // namespace

// ---- TSWFMorphFillStyle -----------------------------------------------------------------------

void TSWFMorphFillStyle::Assign(const TSWFMorphFillStyle& source) { FillType = source.FillType; }

// ---- TSWFMorphColorFill -----------------------------------------------------------------------

void TSWFMorphColorFill::Assign(const TSWFMorphFillStyle& source) {
  const auto& other = MorphFillSource<TSWFMorphColorFill>(source, *this);
  TSWFMorphFillStyle::Assign(source);
  StartColor.Assign(other.StartColor);
  EndColor.Assign(other.EndColor);
}

void TSWFMorphColorFill::ReadFromStream(TBitsEngine& be) {
  ReadColor(be, StartColor);
  ReadColor(be, EndColor);
}

void TSWFMorphColorFill::WriteToStream(TBitsEngine& be) {
  be.WriteByte(FillType);
  WriteColor(be, StartColor);
  WriteColor(be, EndColor);
}

void TSWFMorphColorFill::ReadFromXML(const platform::IXMLNode& node) {
  ReadColorAttr(node, "StartColor", StartColor);
  ReadColorAttr(node, "EndColor", EndColor);
}

void TSWFMorphColorFill::WriteToXML(const platform::IXMLNode& node) {
  WriteColorAttr(node, "StartColor", StartColor);
  WriteColorAttr(node, "EndColor", EndColor);
}

// ---- TSWFMorphGradientFill --------------------------------------------------------------------

TSWFMorphGradientFill::TSWFMorphGradientFill(std::uint8_t fillType) : TSWFMorphFillStyle(fillType) {
  for (TSWFRGBA& color : startColors_) color.SetHasAlpha(true);
  for (TSWFRGBA& color : endColors_) color.SetHasAlpha(true);
}

std::size_t TSWFMorphGradientFill::Slot(int index) {
  if (index < 1 || index > MaxGradientRecords)
    throw platform::ERangeError("Morph gradient record " + std::to_string(index) + ": a gradient holds records 1 to " +
                                std::to_string(MaxGradientRecords));
  return static_cast<std::size_t>(index - 1);
}

TSWFRGBA& TSWFMorphGradientFill::GetStartColor(int index) { return startColors_[Slot(index)]; }
TSWFRGBA& TSWFMorphGradientFill::GetEndColor(int index) { return endColors_[Slot(index)]; }
const TSWFRGBA& TSWFMorphGradientFill::GetStartColor(int index) const { return startColors_[Slot(index)]; }
const TSWFRGBA& TSWFMorphGradientFill::GetEndColor(int index) const { return endColors_[Slot(index)]; }
std::uint8_t TSWFMorphGradientFill::GetStartRatio(int index) const { return startRatios_[Slot(index)]; }
std::uint8_t TSWFMorphGradientFill::GetEndRatio(int index) const { return endRatios_[Slot(index)]; }
void TSWFMorphGradientFill::SetStartRatio(int index, std::uint8_t value) { startRatios_[Slot(index)] = value; }
void TSWFMorphGradientFill::SetEndRatio(int index, std::uint8_t value) { endRatios_[Slot(index)] = value; }

TSWFMorphGradRec TSWFMorphGradientFill::GetGradientRecord(int index) const {
  return {GetStartColor(index).GetRGBA(), GetEndColor(index).GetRGBA(), GetStartRatio(index), GetEndRatio(index)};
}

void TSWFMorphGradientFill::Assign(const TSWFMorphFillStyle& source) {
  const auto& other = MorphFillSource<TSWFMorphGradientFill>(source, *this);
  TSWFMorphFillStyle::Assign(source);
  GradientCount = std::min<std::uint8_t>(other.GradientCount, MaxGradientRecords);
  SpreadMode = other.SpreadMode;
  InterpolationMode = other.InterpolationMode;
  StartMatrix.Assign(other.StartMatrix);
  EndMatrix.Assign(other.EndMatrix);
  for (int i = 1; i <= GradientCount; ++i) {
    SetStartRatio(i, other.GetStartRatio(i));
    GetStartColor(i).Assign(other.GetStartColor(i));
    SetEndRatio(i, other.GetEndRatio(i));
    GetEndColor(i).Assign(other.GetEndColor(i));
  }
}

void TSWFMorphGradientFill::ReadFromStream(TBitsEngine& be) {
  StartMatrix.ReadFrom(be);
  EndMatrix.ReadFrom(be);
  const std::uint8_t head = be.ReadByte();
  SpreadMode = static_cast<std::uint8_t>(head >> 6);
  InterpolationMode = static_cast<std::uint8_t>(head >> 4 & 3);
  GradientCount = static_cast<std::uint8_t>(head & 0x0F);
  // The XML form cannot hold a gradient of no records, so neither does a tag read into objects.
  if (GradientCount == 0)
    throw platform::EConvertError("Morph gradient fill of type " + TypeText(FillType) + " holds no records");
  for (int i = 1; i <= GradientCount; ++i) {
    SetStartRatio(i, be.ReadByte());
    ReadColor(be, GetStartColor(i));
    SetEndRatio(i, be.ReadByte());
    ReadColor(be, GetEndColor(i));
  }
}

void TSWFMorphGradientFill::WriteGradientBody(TBitsEngine& be) {
  if (GradientCount == 0 || GradientCount > MaxGradientRecords)
    throw platform::ERangeError("Morph gradient fill of type " + TypeText(FillType) + ": " +
                                std::to_string(GradientCount) + " records, a morph gradient holds 1 to " +
                                std::to_string(MaxGradientRecords));
  const auto head = static_cast<std::uint8_t>(StyleTwoBits(SpreadMode, "morph gradient spread mode") << 6 |
                                              StyleTwoBits(InterpolationMode, "morph gradient interpolation mode") << 4 |
                                              GradientCount);
  be.WriteByte(FillType);
  StartMatrix.WriteTo(be);
  EndMatrix.WriteTo(be);
  be.WriteByte(head);
  for (int i = 1; i <= GradientCount; ++i) {
    be.WriteByte(GetStartRatio(i));
    WriteColor(be, GetStartColor(i));
    be.WriteByte(GetEndRatio(i));
    WriteColor(be, GetEndColor(i));
  }
}

void TSWFMorphGradientFill::WriteToStream(TBitsEngine& be) { WriteGradientBody(be); }

void TSWFMorphGradientFill::WriteGradientXML(const platform::IXMLNode& node, platform::IXMLNode& start,
                                             platform::IXMLNode& end) {
  if (InterpolationMode != 0) node.SetAttribute("InterpolationMode", InterpolationMode);
  if (SpreadMode != 0) node.SetAttribute("SpreadMode", SpreadMode);
  start = node.AddChild("Start");
  WriteMatrixNode(start, StartMatrix, "Matrix");
  for (int i = 1; i <= GradientCount; ++i) {
    const platform::IXMLNode record = start.AddChild("Gradient");
    record.SetAttribute("Ratio", GetStartRatio(i));
    WriteColorAttr(record, "Color", GetStartColor(i));
  }
  end = node.AddChild("End");
  WriteMatrixNode(end, EndMatrix, "Matrix");
  for (int i = 1; i <= GradientCount; ++i) {
    const platform::IXMLNode record = end.AddChild("Gradient");
    record.SetAttribute("Ratio", GetEndRatio(i));
    WriteColorAttr(record, "Color", GetEndColor(i));
  }
}

void TSWFMorphGradientFill::ReadGradientXML(const platform::IXMLNode& node, platform::IXMLNode& start,
                                            platform::IXMLNode& end) {
  InterpolationMode = StyleTwoBitsAttr(node, "InterpolationMode", ReadAttribute(node, "InterpolationMode", std::uint8_t{0}));
  SpreadMode = StyleTwoBitsAttr(node, "SpreadMode", ReadAttribute(node, "SpreadMode", std::uint8_t{0}));
  start = RequiredChild(node, "Start");
  end = RequiredChild(node, "End");
  // The first child of each is the matrix; every later one is a record, whatever its name.
  const platform::IXMLNodeList startItems = start.ChildNodes();
  const platform::IXMLNodeList endItems = end.ChildNodes();
  const int records = startItems.Count() - 1;
  if (records < 1 || records > MaxGradientRecords || endItems.Count() - 1 != records)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\": " + std::to_string(std::max(records, 0)) +
                                  " start and " + std::to_string(std::max(endItems.Count() - 1, 0)) +
                                  " end records; a morph gradient holds the same number, 1 to " +
                                  std::to_string(MaxGradientRecords));
  ReadMatrixNode(start, StartMatrix, "Matrix");
  ReadMatrixNode(end, EndMatrix, "Matrix");
  GradientCount = static_cast<std::uint8_t>(records);
  for (int i = 1; i <= records; ++i) {
    const platform::IXMLNode first = startItems.Item(i);
    SetStartRatio(i, first.AttributeAs<std::uint8_t>("Ratio"));
    ReadColorAttr(first, "Color", GetStartColor(i));
    const platform::IXMLNode last = endItems.Item(i);
    SetEndRatio(i, last.AttributeAs<std::uint8_t>("Ratio"));
    ReadColorAttr(last, "Color", GetEndColor(i));
  }
}

void TSWFMorphGradientFill::ReadFromXML(const platform::IXMLNode& node) {
  platform::IXMLNode start;
  platform::IXMLNode end;
  ReadGradientXML(node, start, end);
}

void TSWFMorphGradientFill::WriteToXML(const platform::IXMLNode& node) {
  platform::IXMLNode start;
  platform::IXMLNode end;
  WriteGradientXML(node, start, end);
}

// ---- TSWFMorphFocalGradientFill ---------------------------------------------------------------

void TSWFMorphFocalGradientFill::Assign(const TSWFMorphFillStyle& source) {
  const auto& other = MorphFillSource<TSWFMorphFocalGradientFill>(source, *this);
  TSWFMorphGradientFill::Assign(source);
  StartFocalPoint = other.StartFocalPoint;
  EndFocalPoint = other.EndFocalPoint;
}

void TSWFMorphFocalGradientFill::ReadFromStream(TBitsEngine& be) {
  TSWFMorphGradientFill::ReadFromStream(be);
  StartFocalPoint = static_cast<std::int16_t>(be.ReadWord());
  EndFocalPoint = static_cast<std::int16_t>(be.ReadWord());
}

void TSWFMorphFocalGradientFill::WriteToStream(TBitsEngine& be) {
  WriteGradientBody(be);
  be.WriteWord(static_cast<std::uint16_t>(StartFocalPoint));
  be.WriteWord(static_cast<std::uint16_t>(EndFocalPoint));
}

void TSWFMorphFocalGradientFill::ReadFromXML(const platform::IXMLNode& node) {
  platform::IXMLNode start;
  platform::IXMLNode end;
  ReadGradientXML(node, start, end);
  StartFocalPoint = ReadFocalPointAttrs(start);
  EndFocalPoint = ReadFocalPointAttrs(end);
}

void TSWFMorphFocalGradientFill::WriteToXML(const platform::IXMLNode& node) {
  platform::IXMLNode start;
  platform::IXMLNode end;
  WriteGradientXML(node, start, end);
  WriteFocalPointAttrs(start, StartFocalPoint);
  WriteFocalPointAttrs(end, EndFocalPoint);
}

// ---- TSWFMorphImageFill -----------------------------------------------------------------------

void TSWFMorphImageFill::Assign(const TSWFMorphFillStyle& source) {
  const auto& other = MorphFillSource<TSWFMorphImageFill>(source, *this);
  TSWFMorphFillStyle::Assign(source);
  BitmapId = other.BitmapId;
  StartMatrix.Assign(other.StartMatrix);
  EndMatrix.Assign(other.EndMatrix);
}

void TSWFMorphImageFill::ReadFromStream(TBitsEngine& be) {
  BitmapId = be.ReadWord();
  StartMatrix.ReadFrom(be);
  EndMatrix.ReadFrom(be);
}

void TSWFMorphImageFill::WriteToStream(TBitsEngine& be) {
  be.WriteByte(FillType);
  be.WriteWord(BitmapId);
  StartMatrix.WriteTo(be);
  EndMatrix.WriteTo(be);
}

void TSWFMorphImageFill::ReadFromXML(const platform::IXMLNode& node) {
  BitmapId = node.AttributeAs<std::uint16_t>("ID");
  ReadMatrixNode(node, StartMatrix, "StartMatrix");
  ReadMatrixNode(node, EndMatrix, "EndMatrix");
}

void TSWFMorphImageFill::WriteToXML(const platform::IXMLNode& node) {
  node.SetAttribute("ID", BitmapId);
  WriteMatrixNode(node, StartMatrix, "StartMatrix");
  WriteMatrixNode(node, EndMatrix, "EndMatrix");
}

std::unique_ptr<TSWFMorphFillStyle> CreateMorphFillStyle(std::uint8_t fillType) {
  std::unique_ptr<TSWFMorphFillStyle> style;
  switch (fillType) {
    case fillSolid:
      style = std::make_unique<TSWFMorphColorFill>();
      break;
    case fillLinearGradient:
    case fillRadialGradient:
      style = std::make_unique<TSWFMorphGradientFill>();
      break;
    case fillFocalGradient:
      style = std::make_unique<TSWFMorphFocalGradientFill>();
      break;
    case fillTileBitmap:
    case fillClipBitmap:
    case fillNonSmoothTileBitmap:
    case fillNonSmoothClipBitmap:
      style = std::make_unique<TSWFMorphImageFill>();
      break;
    default:
      throw platform::EConvertError("Morph fill style type " + TypeText(fillType) + " unknown");
  }
  style->FillType = fillType;
  return style;
}

std::unique_ptr<TSWFMorphFillStyle> CopyMorphFillStyle(const TSWFMorphFillStyle& source) {
  std::unique_ptr<TSWFMorphFillStyle> copy = CreateMorphFillStyle(source.FillType);
  copy->Assign(source);
  return copy;
}

// ---- TSWFMorphLineStyle -----------------------------------------------------------------------

void TSWFMorphLineStyle::Assign(const TSWFMorphLineStyle& source) {
  StartWidth = source.StartWidth;
  EndWidth = source.EndWidth;
  StartColor.Assign(source.StartColor);
  EndColor.Assign(source.EndColor);
}

void TSWFMorphLineStyle::ReadFromStream(TBitsEngine& be) {
  StartWidth = be.ReadWord();
  EndWidth = be.ReadWord();
  ReadColor(be, StartColor);
  ReadColor(be, EndColor);
}

void TSWFMorphLineStyle::WriteMorphLineStyle1(TBitsEngine& be) const {
  be.WriteWord(StartWidth);
  be.WriteWord(EndWidth);
  WriteColor(be, StartColor);
  WriteColor(be, EndColor);
}

void TSWFMorphLineStyle::WriteToStream(TBitsEngine& be) { WriteMorphLineStyle1(be); }

void TSWFMorphLineStyle::ReadFromXML(const platform::IXMLNode& node) {
  StartWidth = ReadStyleWidthAttr(node, "StartWidth");
  EndWidth = ReadStyleWidthAttr(node, "EndWidth");
  ReadColorAttr(node, "StartColor", StartColor);
  ReadColorAttr(node, "EndColor", EndColor);
}

void TSWFMorphLineStyle::WriteToXML(const platform::IXMLNode& node) {
  node.SetAttribute("StartWidth", CoordToXML(StartWidth));
  node.SetAttribute("EndWidth", CoordToXML(EndWidth));
  WriteColorAttr(node, "StartColor", StartColor);
  WriteColorAttr(node, "EndColor", EndColor);
}

// ---- TSWFMorphLineStyle2 ----------------------------------------------------------------------

TSWFMorphFillStyle* TSWFMorphLineStyle2::SetFillType(int fillType) {
  if (fillType < 0) return FillStyle.get();
  if (fillType > 0xFF || !IsKnownFillType(static_cast<std::uint8_t>(fillType)))
    throw platform::EConvertError("Morph fill style type " + std::to_string(fillType) + " unknown");
  const auto type = static_cast<std::uint8_t>(fillType);
  if (FillStyle != nullptr && FillStyle->FillType != type) FillStyle.reset();
  if (FillStyle == nullptr) FillStyle = CreateMorphFillStyle(type);
  FillStyle->FillType = type;
  return FillStyle.get();
}

void TSWFMorphLineStyle2::Assign(const TSWFMorphLineStyle& source) {
  TSWFMorphLineStyle::Assign(source);
  const auto* other = dynamic_cast<const TSWFMorphLineStyle2*>(&source);
  if (other == nullptr) return;
  EndCapStyle = other->EndCapStyle;
  HasFillFlag = other->HasFillFlag;
  JoinStyle = other->JoinStyle;
  MiterLimitFactor = other->MiterLimitFactor;
  NoClose = other->NoClose;
  NoHScaleFlag = other->NoHScaleFlag;
  NoVScaleFlag = other->NoVScaleFlag;
  PixelHintingFlag = other->PixelHintingFlag;
  StartCapStyle = other->StartCapStyle;
  ReservedFlags = other->ReservedFlags;
  if (HasFillFlag && other->FillStyle != nullptr)
    SetFillType(other->FillStyle->FillType)->Assign(*other->FillStyle);
  else
    FillStyle.reset();
}

void TSWFMorphLineStyle2::ReadFromStream(TBitsEngine& be) {
  StartWidth = be.ReadWord();
  EndWidth = be.ReadWord();
  const std::uint8_t first = be.ReadByte();
  const std::uint8_t second = be.ReadByte();
  StartCapStyle = static_cast<std::uint8_t>(first >> 6);
  JoinStyle = static_cast<std::uint8_t>(first >> 4 & 3);
  HasFillFlag = (first & 0x08) != 0;
  NoHScaleFlag = (first & 0x04) != 0;
  NoVScaleFlag = (first & 0x02) != 0;
  PixelHintingFlag = (first & 0x01) != 0;
  ReservedFlags = static_cast<std::uint8_t>(second & 0xF8);
  NoClose = (second & 0x04) != 0;
  EndCapStyle = static_cast<std::uint8_t>(second & 3);
  if (JoinStyle == 2) MiterLimitFactor = Fixed8ToFloat(be.ReadWord());
  if (HasFillFlag) {
    SetFillType(be.ReadByte())->ReadFromStream(be);
  } else {
    FillStyle.reset();
    ReadColor(be, StartColor);
    ReadColor(be, EndColor);
  }
}

void TSWFMorphLineStyle2::WriteToStream(TBitsEngine& be) {
  if (HasFillFlag && FillStyle == nullptr)
    throw platform::EConvertError("MORPHLINESTYLE2 with the fill flag has no fill style");
  if ((ReservedFlags & 0x07) != 0) RaiseFieldRange("MORPHLINESTYLE2 reserved flags", ReservedFlags, 8);
  be.WriteWord(StartWidth);
  be.WriteWord(EndWidth);
  be.WriteByte(static_cast<std::uint8_t>(StyleTwoBits(StartCapStyle, "start cap style") << 6 |
                                         StyleTwoBits(JoinStyle, "join style") << 4 | (HasFillFlag ? 0x08 : 0) |
                                         (NoHScaleFlag ? 0x04 : 0) | (NoVScaleFlag ? 0x02 : 0) |
                                         (PixelHintingFlag ? 0x01 : 0)));
  be.WriteByte(static_cast<std::uint8_t>(ReservedFlags | (NoClose ? 0x04 : 0) |
                                         StyleTwoBits(EndCapStyle, "end cap style")));
  if (JoinStyle == 2) be.WriteWord(FloatToFixed8(MiterLimitFactor));
  if (HasFillFlag) {
    FillStyle->WriteToStream(be);
  } else {
    WriteColor(be, StartColor);
    WriteColor(be, EndColor);
  }
}

void TSWFMorphLineStyle2::ReadFromXML(const platform::IXMLNode& node) {
  StartWidth = ReadStyleWidthAttr(node, "StartWidth");
  EndWidth = ReadStyleWidthAttr(node, "EndWidth");
  HasFillFlag = ReadAttribute(node, "HasFillFlag", false);
  StartCapStyle = StyleTwoBitsAttr(node, "StartCapStyle");
  EndCapStyle = StyleTwoBitsAttr(node, "EndCapStyle");
  JoinStyle = StyleTwoBitsAttr(node, "JoinStyle");
  NoClose = node.AttributeAs<bool>("NoClose");
  NoHScaleFlag = node.AttributeAs<bool>("NoHScaleFlag");
  NoVScaleFlag = node.AttributeAs<bool>("NoVScaleFlag");
  PixelHintingFlag = node.AttributeAs<bool>("PixelHintingFlag");
  ReservedFlags = ReadAttribute(node, "ReservedFlags", std::uint8_t{0});
  if ((ReservedFlags & 0x07) != 0)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\": reserved flags " +
                                  std::to_string(ReservedFlags) + " overlap the defined ones");
  if (JoinStyle == 2) MiterLimitFactor = node.AttributeAs<float>("MiterLimitFactor");
  if (HasFillFlag) {
    const platform::IXMLNodeList children = node.ChildNodes();
    if (children.Count() == 0)
      throw platform::EConvertError("Element \"" + node.NodeName() + "\": HasFillFlag without a fill element");
    const platform::IXMLNode fill = children.Item(0);
    SetFillType(FillNameToType(fill.NodeName()))->ReadFromXML(fill);
  } else {
    FillStyle.reset();
    ReadColorAttr(node, "StartColor", StartColor);
    ReadColorAttr(node, "EndColor", EndColor);
  }
}

void TSWFMorphLineStyle2::WriteToXML(const platform::IXMLNode& node) {
  if (HasFillFlag && FillStyle == nullptr)
    throw platform::EConvertError("MORPHLINESTYLE2 with the fill flag has no fill style");
  node.SetAttribute("StartWidth", CoordToXML(StartWidth));
  node.SetAttribute("EndWidth", CoordToXML(EndWidth));
  if (HasFillFlag) node.SetAttribute("HasFillFlag", true);
  node.SetAttribute("StartCapStyle", StartCapStyle);
  node.SetAttribute("EndCapStyle", EndCapStyle);
  node.SetAttribute("JoinStyle", JoinStyle);
  node.SetAttribute("NoClose", NoClose);
  node.SetAttribute("NoHScaleFlag", NoHScaleFlag);
  node.SetAttribute("NoVScaleFlag", NoVScaleFlag);
  node.SetAttribute("PixelHintingFlag", PixelHintingFlag);
  if (ReservedFlags != 0) node.SetAttribute("ReservedFlags", ReservedFlags);
  if (JoinStyle == 2) node.SetAttribute("MiterLimitFactor", MiterLimitFactor);
  if (HasFillFlag) {
    FillStyle->WriteToXML(node.AddChild(FillTypeToName(FillStyle->FillType, false)));
  } else {
    WriteColorAttr(node, "StartColor", StartColor);
    WriteColorAttr(node, "EndColor", EndColor);
  }
}

std::unique_ptr<TSWFMorphLineStyle> CopyMorphLineStyle(const TSWFMorphLineStyle& source) {
  std::unique_ptr<TSWFMorphLineStyle> copy;
  if (dynamic_cast<const TSWFMorphLineStyle2*>(&source) != nullptr)
    copy = std::make_unique<TSWFMorphLineStyle2>();
  else
    copy = std::make_unique<TSWFMorphLineStyle>();
  copy->Assign(source);
  return copy;
}

// ---- Arrays -----------------------------------------------------------------------------------

void ReadMorphFillStyleArray(TBitsEngine& be, TSWFMorphFillStyleList& list, bool* wideCount) {
  const std::uint16_t count = ReadStyleCount(be, wideCount);
  CheckStyleCount(be, count, "morph fill style array");
  for (std::uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<TSWFMorphFillStyle> style = CreateMorphFillStyle(be.ReadByte());
    style->ReadFromStream(be);
    list.push_back(std::move(style));
  }
}

void WriteMorphFillStyleArray(TBitsEngine& be, const TSWFMorphFillStyleList& list, bool wideCount) {
  WriteStyleCount(be, list.size(), "morph fill style count", wideCount);
  for (const auto& style : list) style->WriteToStream(be);
}

void ReadMorphLineStyleArray(TBitsEngine& be, TSWFMorphLineStyleList& list, bool lineStyle2, bool* wideCount) {
  const std::uint16_t count = ReadStyleCount(be, wideCount);
  CheckStyleCount(be, count, "morph line style array");
  for (std::uint16_t i = 0; i < count; ++i) {
    std::unique_ptr<TSWFMorphLineStyle> style;
    if (lineStyle2)
      style = std::make_unique<TSWFMorphLineStyle2>();
    else
      style = std::make_unique<TSWFMorphLineStyle>();
    style->ReadFromStream(be);
    list.push_back(std::move(style));
  }
}

namespace {

// The MORPHLINESTYLE layout of a MORPHLINESTYLE2: its widths and colours.
class TMorphLineStyle1Writer : public TSWFMorphLineStyle {
public:
  static void Write(TBitsEngine& be, const TSWFMorphLineStyle& style) {
    TMorphLineStyle1Writer plain;
    plain.Assign(style);
    plain.WriteMorphLineStyle1(be);
  }
};

}  // namespace

void WriteMorphLineStyleArray(TBitsEngine& be, const TSWFMorphLineStyleList& list, bool lineStyle2, bool wideCount) {
  WriteStyleCount(be, list.size(), "morph line style count", wideCount);
  for (const auto& style : list) {
    const bool isStyle2 = dynamic_cast<const TSWFMorphLineStyle2*>(style.get()) != nullptr;
    if (lineStyle2 && !isStyle2) {
      TSWFMorphLineStyle2 converted;
      converted.Assign(*style);
      converted.WriteToStream(be);
    } else if (!lineStyle2 && isStyle2) {
      TMorphLineStyle1Writer::Write(be, *style);
    } else {
      style->WriteToStream(be);
    }
  }
}

// By index over the count at the start, so a list copied into itself gains one copy of itself.
void CopyMorphFillStyles(const TSWFMorphFillStyleList& source, TSWFMorphFillStyleList& target) {
  for (std::size_t i = 0, n = source.size(); i < n; ++i) target.push_back(CopyMorphFillStyle(*source[i]));
}

void CopyMorphLineStyles(const TSWFMorphLineStyleList& source, TSWFMorphLineStyleList& target) {
  for (std::size_t i = 0, n = source.size(); i < n; ++i) target.push_back(CopyMorphLineStyle(*source[i]));
}

void WriteMorphFillStylesXML(const platform::IXMLNode& node, const TSWFMorphFillStyleList& list) {
  for (const auto& style : list) style->WriteToXML(node.AddChild(FillTypeToName(style->FillType, false)));
}

void ReadMorphFillStylesXML(const platform::IXMLNode& node, TSWFMorphFillStyleList& list) {
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    std::unique_ptr<TSWFMorphFillStyle> style = CreateMorphFillStyle(FillNameToType(child.NodeName()));
    style->ReadFromXML(child);
    list.push_back(std::move(style));
  }
}

void WriteMorphLineStylesXML(const platform::IXMLNode& node, const TSWFMorphLineStyleList& list) {
  for (const auto& style : list) {
    const bool isStyle2 = dynamic_cast<const TSWFMorphLineStyle2*>(style.get()) != nullptr;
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

/*
 * Reads, writes and copies the fill and line styles of shapes, both from a TBitsEngine stream and
 * from XML nodes. Fill styles form a small class tree: solid colour, bitmap, gradient and focal
 * gradient fills, each with AssignFrom, stream and XML methods; the gradient records live in
 * TGradientPart, which is instantiated for shape and morph gradients. Line styles come in the
 * LINESTYLE layout and the LINESTYLE2 layout, and a LINESTYLE2 may carry its own fill, which is
 * written in RGBA form. The array writers convert each style to the array's colour form and layout
 * on the way out without changing the style, and StoreStyleForms then records that form into the
 * styles.
 */
#include "swf/records/Styles.h"

#include "swf/SWFConsts.h"
#include "swf/SWFRecords.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

namespace swf {

namespace {

// The width goes through CoordFromXML and CheckedCast to 16 bits, so every line style's width is
// read the same way.
std::uint16_t ReadWidthAttr(const platform::IXMLNode& node) { return ReadStyleWidthAttr(node, "Width"); }

// The fewest bytes a style of each array takes: a gradient of no records behind a MATRIX of one
// byte and the type byte; a LINESTYLE of an RGB colour (a LINESTYLE2 takes more).
constexpr std::size_t MinFillStyleBytes = 3;
// Both minimums are handed to ReadStyleArray together with each array's name.
constexpr std::size_t MinLineStyleBytes = 5;

}  // namespace

// ---- Helpers of the style families ------------------------------------------------------------

void ReadStyleColor(TBitsEngine& be, TSWFRGBA& color, bool hasAlpha) {
  // The flag is kept on the colour itself, so writers that pass Color.HasAlpha() later reproduce
  // the form that was read.
  color.SetHasAlpha(hasAlpha);
  if (hasAlpha)
    color.SetRGBA(be.ReadRGBA());
  else
    color.SetRec(be.ReadRGB());
}

void WriteStyleColor(TBitsEngine& be, const TSWFRGBA& color, bool hasAlpha) {
  // The form comes from the argument, not from the colour's own flag, so a colour can be written
  // in the other form through its GetRGBA or GetRec view.
  if (hasAlpha)
    be.WriteRGBA(color.GetRGBA());
  else
    be.WriteRGB(color.GetRec());
}

void WriteStyleColorAttr(const platform::IXMLNode& node, std::string_view name, const TSWFRGBA& color,
                         bool hasAlpha) {
  // XML colours use hash notation, and the RGB or RGBA choice again follows the argument.
  if (hasAlpha)
    WriteRGBAAttr(node, color.GetRGBA(), ColorNotationHash, name);
  else
    WriteRGBAttr(node, ColorNotationHash, name, color.GetRec());
}

void ReadStyleColorAttr(const platform::IXMLNode& node, std::string_view name, TSWFRGBA& color, bool hasAlpha) {
  // The form is marked before the read, mirroring ReadStyleColor.
  color.SetHasAlpha(hasAlpha);
  if (hasAlpha)
    color.SetRGBA(ReadRGBAAttr(node, name));
  else
    color.SetRec(ReadRGBAttr(node, name));
}

std::uint8_t StyleTwoBitsAttr(const platform::IXMLNode& node, std::string_view name, std::uint8_t value) {
  // Two-bit fields such as the spread and interpolation modes must be 0 to 3; for example, 4
  // throws EConvertError naming the element and the attribute, and any valid value is returned
  // unchanged.
  if (value > 3)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\", attribute \"" + std::string(name) + "\": " +
                                  std::to_string(value) + " is not 0 to 3");
  return value;
}

std::uint8_t StyleTwoBitsAttr(const platform::IXMLNode& node, std::string_view name) {
  // This overload takes the value from a required attribute of the same name.
  return StyleTwoBitsAttr(node, name, node.AttributeAs<std::uint8_t>(name));
}

std::uint16_t ReadStyleWidthAttr(const platform::IXMLNode& node, std::string_view name) {
  // The name is copied into a std::string because a string_view need not end in a null, while the
  // checks take a const char*.
  const std::string what(name);
  return CheckedCast<std::uint16_t>(CoordFromXML(node.AttributeAs<std::int32_t>(name), what.c_str()), what.c_str());
}

float FocalPointToFloat(std::int16_t stored) {
  // The stored value is divided by 255 and clamped to -1..1, so 128 gives about 0.502, and 300
  // gives 1.0 because the clamp hides anything beyond plus or minus 255.
  return std::clamp(static_cast<float>(stored) / 255.0f, -1.0f, 1.0f);
}

std::int16_t FocalPointFromFloat(float x) {
  // This is the inverse: x*255 is rounded to the nearest integer, NaN gives 0, and the result is
  // clamped. For example, 0.5 gives 127.5, which rounds to 128, and 2.0 gives 510, which becomes
  // 255.
  const double scaled = std::nearbyint(static_cast<double>(x) * 255.0);
  return static_cast<std::int16_t>(std::isnan(scaled) ? 0 : std::clamp(scaled, -255.0, 255.0));
}

void WriteFocalPointAttrs(const platform::IXMLNode& node, std::int16_t stored) {
  node.SetAttribute("FocalPoint", FocalPointToFloat(stored));
  // Values outside plus or minus 255 cannot survive the float form, so the raw field is written
  // too; for example, -300 is written as FocalPoint -1 and FocalPointField -300.
  if (stored < -255 || stored > 255) node.SetAttribute("FocalPointField", stored);
}

std::int16_t ReadFocalPointAttrs(const platform::IXMLNode& node) {
  // When the raw field is present it wins over the float, so a stored value such as -300 comes
  // back exactly.
  if (node.HasAttribute("FocalPointField")) return node.AttributeAs<std::int16_t>("FocalPointField");
  return FocalPointFromFloat(node.AttributeAs<float>("FocalPoint"));
}

// ---- Fill types -------------------------------------------------------------------------------

bool IsKnownFillType(std::uint8_t fillType) {
  // These are the only fill type bytes accepted, and FillKindOf rejects every other byte.
  switch (fillType) {
    case fillSolid:
    case fillLinearGradient:
    case fillRadialGradient:
    case fillFocalGradient:
    case fillTileBitmap:
    case fillClipBitmap:
    case fillNonSmoothTileBitmap:
    case fillNonSmoothClipBitmap:
      return true;
    default:
      return false;
  }
}

TFillKind FillKindOf(int fillType) {
  // The range is checked before the narrowing cast, so a value such as 0x110 cannot be truncated
  // to 0x10 and accepted.
  if (fillType < 0 || fillType > 0xFF || !IsKnownFillType(static_cast<std::uint8_t>(fillType)))
    throw platform::EConvertError("Fill style type " + HexNumber(static_cast<std::uint32_t>(fillType)) +
                                  " unknown");
  // Linear and radial fills share the Gradient kind, while the four remaining known types all fall
  // to Bitmap.
  switch (fillType) {
    case fillSolid:
      return TFillKind::Solid;
    case fillLinearGradient:
    case fillRadialGradient:
      return TFillKind::Gradient;
    case fillFocalGradient:
      return TFillKind::FocalGradient;
    default:
      return TFillKind::Bitmap;
  }
}

std::string TAssignFamily<TSWFFillStyle>::TypeName(const TSWFFillStyle& fill) { return HexNumber(fill.FillType); }

// ---- TSWFFillStyle ----------------------------------------------------------------------------

void TSWFFillStyle::AssignFrom(const TSWFFillStyle& source) {
  // Only the base fields are copied here; each subclass calls this and then copies its own fields.
  TSWFFillStyleFields::operator=(source);
}

// ---- TSWFColorFill ----------------------------------------------------------------------------

void TSWFColorFill::AssignFrom(const TSWFFillStyle& source) {
  // The source is resolved to this class first, before any field of this object is changed.
  const auto& other = AssignSource<TSWFColorFill>(source, *this);
  TSWFFillStyle::AssignFrom(source);
  Color.Assign(other.Color);
}

// The type byte is not read here, because ReadFillStyleArray reads it to choose the class;
// HasAlpha must already hold the form to read.
void TSWFColorFill::ReadFromStream(TBitsEngine& be) { ReadStyleColor(be, Color, HasAlpha); }

void TSWFColorFill::WriteToStream(TBitsEngine& be) const {
  // Unlike the read, the writer emits its own type byte.
  be.WriteByte(FillType);
  WriteStyleColor(be, Color, HasAlpha);
}

void TSWFColorFill::WriteToXML(const platform::IXMLNode& node) const {
  WriteStyleColorAttr(node, "Color", Color, HasAlpha);
}

// HasAlpha must be set before this call, as ReadFillStylesXML does.
void TSWFColorFill::ReadFromXML(const platform::IXMLNode& node) { ReadStyleColorAttr(node, "Color", Color, HasAlpha); }

// ---- TSWFImageFill ----------------------------------------------------------------------------

void TSWFImageFill::AssignFrom(const TSWFFillStyle& source) {
  const auto& other = AssignSource<TSWFImageFill>(source, *this);
  TSWFFillStyle::AssignFrom(source);
  Matrix.Assign(other.Matrix);
  BitmapId = other.BitmapId;
}

void TSWFImageFill::ReadFromStream(TBitsEngine& be) {
  // The stream order is the bitmap id word and then the matrix, matching WriteToStream after the
  // type byte.
  BitmapId = be.ReadWord();
  Matrix.ReadFrom(be);
}

void TSWFImageFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillType);
  be.WriteWord(BitmapId);
  Matrix.WriteTo(be);
}

void TSWFImageFill::WriteToXML(const platform::IXMLNode& node) const {
  node.SetAttribute("ID", BitmapId);
  WriteMatrixNode(node, Matrix, "Matrix");
}

void TSWFImageFill::ReadFromXML(const platform::IXMLNode& node) {
  BitmapId = node.AttributeAs<std::uint16_t>("ID");
  ReadMatrixNode(node, Matrix, "Matrix");
}

// ---- The gradient part of both families -------------------------------------------------------

template <typename Kind>
TGradientPart<Kind>::TGradientPart() {
  // A kind with Alpha marks every colour of both ends as RGBA at construction.
  if constexpr (Kind::Alpha)
    for (auto& end : colors_)
      for (TSWFRGBA& color : end) color.SetHasAlpha(true);
}

template <typename Kind>
std::size_t TGradientPart<Kind>::Slot(int index) {
  // Records are numbered from 1. Index 1 maps to slot 0, and 0 or MaxGradientRecords+1 throws
  // ERangeError.
  if (index < 1 || index > MaxGradientRecords)
    throw platform::ERangeError("Gradient record " + std::to_string(index) + ": a gradient holds records 1 to " +
                                std::to_string(MaxGradientRecords));
  return static_cast<std::size_t>(index - 1);
}

template <typename Kind>
TSWFRGBA& TGradientPart<Kind>::RecordColor(int index, std::size_t end) {
  // at() checks the end, and Slot checks the record index.
  return colors_.at(end)[Slot(index)];
}

template <typename Kind>
const TSWFRGBA& TGradientPart<Kind>::RecordColor(int index, std::size_t end) const {
  return colors_.at(end)[Slot(index)];
}

template <typename Kind>
std::uint8_t TGradientPart<Kind>::RecordRatio(int index, std::size_t end) const {
  return ratios_.at(end)[Slot(index)];
}

template <typename Kind>
void TGradientPart<Kind>::SetRecordRatio(int index, std::size_t end, std::uint8_t value) {
  ratios_.at(end)[Slot(index)] = value;
}

template <typename Kind>
void TGradientPart<Kind>::AssignGradient(const TGradientPart& source) {
  // The count is capped so that copying never indexes past MaxGradientRecords; slots beyond the
  // count keep their old values.
  GradientCount = std::min<std::uint8_t>(source.GradientCount, MaxGradientRecords);
  SpreadMode = source.SpreadMode;
  InterpolationMode = source.InterpolationMode;
  // Kind::Ends is the number of colour ends per record, and every one of them is copied.
  for (std::size_t end = 0; end < Kind::Ends; ++end)
    for (int i = 1; i <= GradientCount; ++i) {
      SetRecordRatio(i, end, source.RecordRatio(i, end));
      RecordColor(i, end).Assign(source.RecordColor(i, end));
    }
}

namespace {

// "Gradient fill of type 0x10: 16 records, a gradient holds 0 to 15".
template <typename Kind>
std::string GradientCountText(std::uint8_t fillType, int count) {
  return std::string(Kind::Name) + " of type " + HexNumber(fillType) + ": " + std::to_string(count) + " records, " +
         Kind::Noun + " holds " + std::to_string(Kind::MinRecords) + " to " + std::to_string(MaxGradientRecords);
}

}  // namespace

template <typename Kind>
void TGradientPart<Kind>::ReadGradient(TBitsEngine& be, bool hasAlpha, std::uint8_t fillType) {
  // The head byte packs bits 7-6 as spread, bits 5-4 as interpolation and bits 3-0 as the count;
  // for example, 0x43 gives spread 1, interpolation 0 and 3 records.
  const std::uint8_t head = be.ReadByte();
  SpreadMode = static_cast<std::uint8_t>(head >> 6);
  // >> binds tighter than &, so this is (head >> 4) & 3.
  InterpolationMode = static_cast<std::uint8_t>(head >> 4 & 3);
  GradientCount = static_cast<std::uint8_t>(head & 0x0F);
  // A morph gradient's XML form cannot hold a gradient of no records, so neither does a tag read
  // into objects.
  if (GradientCount < Kind::MinRecords)
    throw platform::EConvertError(GradientCountText<Kind>(fillType, GradientCount));
  // Records are stored record by record: for each record, a ratio byte and a colour for end 0,
  // then the same for any later end, which is the order WriteGradient uses.
  for (int i = 1; i <= GradientCount; ++i)
    for (std::size_t end = 0; end < Kind::Ends; ++end) {
      SetRecordRatio(i, end, be.ReadByte());
      ReadStyleColor(be, RecordColor(i, end), hasAlpha);
    }
}

template <typename Kind>
void TGradientPart<Kind>::WriteGradient(TBitsEngine& be, bool hasAlpha, std::uint8_t fillType) const {
  // The count is checked before any byte is written, so a bad count leaves the stream untouched.
  if (GradientCount < Kind::MinRecords || GradientCount > MaxGradientRecords)
    throw platform::ERangeError(GradientCountText<Kind>(fillType, GradientCount));
  // Each mode must fit two bits of the packed head byte.
  const auto spread = CheckedBits<std::uint8_t>(SpreadMode, 2, "gradient spread mode");
  const auto interpolation = CheckedBits<std::uint8_t>(InterpolationMode, 2, "gradient interpolation mode");
  // For example, spread 1, interpolation 0 and count 3 pack back into 0x43.
  be.WriteByte(static_cast<std::uint8_t>(spread << 6 | interpolation << 4 | GradientCount));
  for (int i = 1; i <= GradientCount; ++i)
    for (std::size_t end = 0; end < Kind::Ends; ++end) {
      be.WriteByte(RecordRatio(i, end));
      WriteStyleColor(be, RecordColor(i, end), hasAlpha);
    }
}

template <typename Kind>
void TGradientPart<Kind>::WriteModesXML(const platform::IXMLNode& node, bool always) const {
  // Zero modes are left out unless always is set, which focal fills pass.
  if (always || InterpolationMode != 0) node.SetAttribute("InterpolationMode", InterpolationMode);
  if (always || SpreadMode != 0) node.SetAttribute("SpreadMode", SpreadMode);
}

template <typename Kind>
void TGradientPart<Kind>::ReadModesXML(const platform::IXMLNode& node) {
  // A missing attribute defaults to 0, and every value is range-checked.
  InterpolationMode =
      StyleTwoBitsAttr(node, "InterpolationMode", ReadAttribute(node, "InterpolationMode", std::uint8_t{0}));
  SpreadMode = StyleTwoBitsAttr(node, "SpreadMode", ReadAttribute(node, "SpreadMode", std::uint8_t{0}));
}

template <typename Kind>
void TGradientPart<Kind>::WriteRecordsXML(const platform::IXMLNode& node, std::size_t end, bool hasAlpha) const {
  for (int i = 1; i <= GradientCount; ++i) {
    // One Gradient child is added per record, in record order, carrying only the given end.
    const platform::IXMLNode record = node.AddChild("Gradient");
    record.SetAttribute("Ratio", RecordRatio(i, end));
    WriteStyleColorAttr(record, "Color", RecordColor(i, end), hasAlpha);
  }
}

template <typename Kind>
void TGradientPart<Kind>::ReadRecordsXML(const platform::IXMLNodeList& items, std::size_t end, bool hasAlpha) {
  // Item(i) starts at 1 because item 0 is the matrix child, so items must hold at least
  // GradientCount+1 nodes.
  for (int i = 1; i <= GradientCount; ++i) {
    const platform::IXMLNode record = items.Item(i);
    SetRecordRatio(i, end, record.AttributeAs<std::uint8_t>("Ratio"));
    ReadStyleColorAttr(record, "Color", RecordColor(i, end), hasAlpha);
  }
}

// The explicit instantiations make the member definitions in this file usable for both kinds
// elsewhere.
template class TGradientPart<TShapeGradientKind>;
template class TGradientPart<TMorphGradientKind>;

// ---- TSWFBaseGradientFill ---------------------------------------------------------------------

TSWFGradRec TSWFBaseGradientFill::GetGradientRecord(int index) const {
  return {GetGradientColor(index).GetRGBA(), GetRatio(index)};
}

void TSWFBaseGradientFill::AssignFrom(const TSWFFillStyle& source) {
  const auto& other = AssignSource<TSWFBaseGradientFill>(source, *this);
  TSWFFillStyle::AssignFrom(source);
  AssignGradient(other);
}

void TSWFBaseGradientFill::ReadRecordsFromXML(const platform::IXMLNode& node) {
  const platform::IXMLNodeList children = node.ChildNodes();
  // The first child is the matrix; every later one is a record, whatever its name.
  if (children.Count() == 0)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\" has no \"Matrix\" and no gradient records");
  // For example, a matrix plus three children gives 3 records, and a lone matrix gives 0 records.
  const int records = children.Count() - 1;
  if (records > MaxGradientRecords)
    throw platform::EConvertError("Element \"" + node.NodeName() + "\": " + std::to_string(records) +
                                  " gradient records, a gradient holds 0 to " + std::to_string(MaxGradientRecords));
  GradientCount = static_cast<std::uint8_t>(records);
  ReadRecordsXML(children, 0, HasAlpha);
}

// ---- TSWFGradientFill -------------------------------------------------------------------------

void TSWFGradientFill::AssignFrom(const TSWFFillStyle& source) {
  const auto& other = AssignSource<TSWFGradientFill>(source, *this);
  // The base copies the type, the alpha flag and the gradient part, and the matrix is copied
  // after.
  TSWFBaseGradientFill::AssignFrom(source);
  Matrix.Assign(other.Matrix);
}

void TSWFGradientFill::ReadFromStream(TBitsEngine& be) {
  // The type byte has already been consumed by the caller, so the matrix comes first, followed by
  // the gradient head and records.
  Matrix.ReadFrom(be);
  ReadGradient(be, HasAlpha, FillType);
}

// This is shared with the focal fill, which appends its focal word after it.
void TSWFGradientFill::WriteGradientBody(TBitsEngine& be) const {
  be.WriteByte(FillType);
  Matrix.WriteTo(be);
  WriteGradient(be, HasAlpha, FillType);
}

void TSWFGradientFill::WriteToStream(TBitsEngine& be) const { WriteGradientBody(be); }

void TSWFGradientFill::WriteToXML(const platform::IXMLNode& node) const {
  // Passing false leaves zero modes out of the XML.
  WriteModesXML(node, false);
  WriteMatrixNode(node, Matrix, "Matrix");
  WriteRecordsXML(node, 0, HasAlpha);
}

void TSWFGradientFill::ReadFromXML(const platform::IXMLNode& node) {
  ReadModesXML(node);
  ReadMatrixNode(node, Matrix, "Matrix");
  ReadRecordsFromXML(node);
}

// ---- TSWFFocalGradientFill --------------------------------------------------------------------

float TSWFFocalGradientFill::GetFocalPoint() const { return FocalPointToFloat(FocalPoint); }

// The value is rounded and clamped through FocalPointFromFloat.
void TSWFFocalGradientFill::SetFocalPoint(float x) { FocalPoint = FocalPointFromFloat(x); }

void TSWFFocalGradientFill::AssignFrom(const TSWFFillStyle& source) {
  const auto& other = AssignSource<TSWFFocalGradientFill>(source, *this);
  TSWFGradientFill::AssignFrom(source);
  FocalPoint = other.FocalPoint;
}

void TSWFFocalGradientFill::ReadFromStream(TBitsEngine& be) {
  TSWFGradientFill::ReadFromStream(be);
  // The word is read unsigned and viewed as int16, so 0xFF00 becomes -256.
  FocalPoint = static_cast<std::int16_t>(be.ReadWord());
}

void TSWFFocalGradientFill::WriteToStream(TBitsEngine& be) const {
  WriteGradientBody(be);
  be.WriteWord(static_cast<std::uint16_t>(FocalPoint));
}

void TSWFFocalGradientFill::WriteToXML(const platform::IXMLNode& node) const {
  // The focal attributes come first, and the modes are written even when zero.
  WriteFocalPointAttrs(node, FocalPoint);
  WriteModesXML(node, true);
  WriteMatrixNode(node, Matrix, "Matrix");
  WriteRecordsXML(node, 0, HasAlpha);
}

void TSWFFocalGradientFill::ReadFromXML(const platform::IXMLNode& node) {
  // Only the focal point is read here; the plain gradient reader handles the modes, the matrix and
  // the records.
  FocalPoint = ReadFocalPointAttrs(node);
  TSWFGradientFill::ReadFromXML(node);
}

// ---- Making and copying fill styles -----------------------------------------------------------

std::unique_ptr<TSWFFillStyle> CreateFillStyle(std::uint8_t fillType) {
  return CreateFillOfKind<TSWFFillFamily>(fillType);
}

std::unique_ptr<TSWFFillStyle> CopyFillStyle(const TSWFFillStyle& source) {
  return CopyFillOfKind<TSWFFillFamily>(source);
}

namespace {

// write(style) for the fill style in the colour form `hasAlpha`: the style itself when it holds
// that form, else a copy that does, so the writers leave the style as it is (its owner's store
// step stores the form).
template <typename Write>
void WithFillForm(const TSWFFillStyle& style, bool hasAlpha, Write write) {
  // When the style already has the wanted form, the original is written and no copy is made.
  if (style.HasAlpha == hasAlpha) {
    write(style);
    return;
  }
  // The copy differs only in HasAlpha, so the const style is left as it is.
  std::unique_ptr<TSWFFillStyle> copy = CopyFillStyle(style);
  copy->HasAlpha = hasAlpha;
  write(static_cast<const TSWFFillStyle&>(*copy));
}

}  // namespace

// ---- TSWFLineStyle ----------------------------------------------------------------------------

void TSWFLineStyle::AssignFrom(const TSWFLineStyle& source) {
  // Only the width and the colour belong to a plain LINESTYLE.
  Width = source.Width;
  Color.Assign(source.Color);
}

void TSWFLineStyle::ReadFromStream(TBitsEngine& be) {
  Width = be.ReadWord();
  // The colour's own flag chooses the form, so the caller must set it first, as ReadLineStyleArray
  // does.
  ReadStyleColor(be, Color, Color.HasAlpha());
}

void TSWFLineStyle::WriteLineStyle1(TBitsEngine& be, bool rgba) const {
  // Here rgba chooses the colour form independently of Color's flag; TLineStyle1Writer uses this
  // to write in the array's form.
  be.WriteWord(Width);
  WriteStyleColor(be, Color, rgba);
}

void TSWFLineStyle::WriteToStream(TBitsEngine& be) const { WriteLineStyle1(be, Color.HasAlpha()); }

void TSWFLineStyle::WriteToXML(const platform::IXMLNode& node) const {
  // CoordToXML is the counterpart of ReadWidthAttr's CoordFromXML.
  node.SetAttribute("Width", CoordToXML(Width));
  WriteStyleColorAttr(node, "Color", Color, Color.HasAlpha());
}

void TSWFLineStyle::ReadFromXML(const platform::IXMLNode& node) {
  Width = ReadWidthAttr(node);
  ReadStyleColorAttr(node, "Color", Color, Color.HasAlpha());
}

// ---- TSWFLineStyle2 ---------------------------------------------------------------------------

TSWFFillStyle* TSWFLineStyle2::SetFillType(int fillType) {
  TSWFFillStyle* fill = SetFillOfKind<TSWFFillFamily>(FillStyle, fillType);
  // Only a non-null result from a non-negative type is marked RGBA.
  if (fill != nullptr && fillType >= 0) fill->HasAlpha = true;
  return fill;
}

void TSWFLineStyle2::AssignFrom(const TSWFLineStyle& source) {
  TSWFLineStyle::AssignFrom(source);
  const auto* other = dynamic_cast<const TSWFLineStyle2*>(&source);
  // A plain LINESTYLE source copies only the width and colour, and the LINESTYLE2 fields stay as
  // they were.
  if (other == nullptr) return;
  TSWFLineStyle2Fields::operator=(*other);
  // The fill is rebuilt as this style's own object of the source fill's type, then marked RGBA.
  if (HasFillFlag && other->FillStyle != nullptr) {
    SetFillType(other->FillStyle->FillType)->Assign(*other->FillStyle);
    FillStyle->HasAlpha = true;
  } else {
    // With no fill flag or no source fill, any fill this style held is dropped.
    FillStyle.reset();
  }
}

void TSWFLineStyle2::ReadFromStream(TBitsEngine& be) {
  Width = be.ReadWord();
  // The flags must be read before HasFillFlag is tested.
  ReadLineStyle2Flags(be, *this);
  if (HasFillFlag) {
    // The fill's type byte is read here, and SetFillType marks the fill RGBA before its body is
    // read.
    SetFillType(be.ReadByte())->ReadFromStream(be);
  } else {
    FillStyle.reset();
    // A LINESTYLE2 colour is always RGBA.
    ReadStyleColor(be, Color, true);
  }
}

void TSWFLineStyle2::WriteToStream(TBitsEngine& be) const {
  CheckLineStyle2Fill(*this, "LINESTYLE2");
  be.WriteWord(Width);
  WriteLineStyle2Flags(be, *this, "LINESTYLE2");
  if (HasFillFlag) {
    // The fill writes its own type byte, and it is written in RGBA form even when its HasAlpha is
    // false, through a temporary copy.
    WithFillForm(*FillStyle, true, [&](const TSWFFillStyle& fill) { fill.WriteToStream(be); });
  } else {
    WriteStyleColor(be, Color, true);
  }
}

void TSWFLineStyle2::WriteToXML(const platform::IXMLNode& node) const {
  CheckLineStyle2Fill(*this, "LINESTYLE2");
  node.SetAttribute("Width", CoordToXML(Width));
  WriteLineStyle2FlagAttrs(node, *this);
  if (HasFillFlag) {
    WithFillForm(*FillStyle, true, [&](const TSWFFillStyle& fill) {
      // The child element is named from the fill's type.
      fill.WriteToXML(node.AddChild(FillTypeToName(fill.FillType, false)));
    });
  } else {
    WriteStyleColorAttr(node, "Color", Color, true);
  }
}

void TSWFLineStyle2::ReadFromXML(const platform::IXMLNode& node) {
  Width = ReadWidthAttr(node);
  ReadLineStyle2FlagAttrs(node, *this, true);
  ReadLineStyle2FillXML(node, *this);
  // The Color attribute is read only when there is no fill.
  if (!HasFillFlag) ReadStyleColorAttr(node, "Color", Color, true);
}

std::unique_ptr<TSWFLineStyle> CopyLineStyle(const TSWFLineStyle& source) {
  return CopyLineOfClass<TSWFLineStyle, TSWFLineStyle2>(source);
}

// ---- Arrays -----------------------------------------------------------------------------------

std::uint16_t ReadStyleCount(TBitsEngine& be, bool* wide) {
  // Counts below 0xFF take one byte, and 0xFF escapes to a following word, so FF followed by a
  // word of 300 gives 300. The wide output records the escaped form so the writer can repeat it
  // for small counts.
  const std::uint8_t count = be.ReadByte();
  if (wide != nullptr) *wide = count == 0xFF;
  return count == 0xFF ? be.ReadWord() : count;
}

void WriteStyleCount(TBitsEngine& be, std::size_t count, const char* what, bool wide) {
  const auto value = CheckedCast<std::uint16_t>(count, what);
  // For example, 10 with wide false writes the single byte 0x0A, while 10 with wide true writes FF
  // and then a word of 10. A count of 255 is always escaped, since a lone 0xFF would read as the
  // escape.
  if (value < 0xFF && !wide) {
    be.WriteByte(static_cast<std::uint8_t>(value));
  } else {
    be.WriteByte(0xFF);
    be.WriteWord(value);
  }
}

void ReadFillStyleArray(TBitsEngine& be, TSWFFillStyleList& list, const TSWFStyleForm& form, bool* wideCount) {
  ReadStyleArray(be, list, MinFillStyleBytes, "Fill styles", wideCount, [&] {
    // The type byte is read here to choose the class, and the array's alpha form is set before the
    // body is read.
    std::unique_ptr<TSWFFillStyle> style = CreateFillStyle(be.ReadByte());
    style->HasAlpha = form.HasAlpha;
    style->ReadFromStream(be);
    return style;
  });
}

void WriteFillStyleArray(TBitsEngine& be, const TSWFFillStyleList& list, const TSWFStyleForm& form, bool wideCount) {
  WriteStyleArray(be, list, "fill style count", wideCount, [&](const TSWFFillStyle& style) {
    // Each fill is written in the array's colour form, through a copy when its own form differs.
    WithFillForm(style, form.HasAlpha, [&](const TSWFFillStyle& fill) { fill.WriteToStream(be); });
  });
}

void ReadLineStyleArray(TBitsEngine& be, TSWFLineStyleList& list, const TSWFStyleForm& form, bool* wideCount) {
  ReadStyleArray(be, list, MinLineStyleBytes, "Line styles", wideCount, [&] {
    std::unique_ptr<TSWFLineStyle> style;
    // A LINESTYLE2 array ignores form.HasAlpha, since its colours are RGBA.
    if (form.LineStyle2) {
      style = std::make_unique<TSWFLineStyle2>();
    } else {
      style = std::make_unique<TSWFLineStyle>();
      style->Color.SetHasAlpha(form.HasAlpha);
    }
    style->ReadFromStream(be);
    return style;
  });
}

namespace {

// A LINESTYLE written into a LINESTYLE2 array: its width and colour with default values.
void WriteAsLineStyle2(TBitsEngine& be, const TSWFLineStyle& style) {
  TSWFLineStyle2 converted;
  // Assigning from a plain LINESTYLE returns before copying any LINESTYLE2 field, so the new
  // object's defaults and no fill are written.
  converted.Assign(style);
  converted.WriteToStream(be);
}

// The LINESTYLE layout of a LINESTYLE2: its width and colour.
class TLineStyle1Writer : public TSWFLineStyle {
public:
  static void Write(TBitsEngine& be, const TSWFLineStyle& style, bool rgba) {
    TLineStyle1Writer plain;
    // Assigning into a plain TSWFLineStyle keeps only the width and colour, which WriteLineStyle1
    // then writes in the rgba form.
    plain.Assign(style);
    plain.WriteLineStyle1(be, rgba);
  }
};

}  // namespace

void WriteLineStyleArray(TBitsEngine& be, const TSWFLineStyleList& list, const TSWFStyleForm& form, bool wideCount) {
  WriteStyleArray(be, list, "line style count", wideCount, [&](const TSWFLineStyle& style) {
    // A non-null AsStyle2 marks a LINESTYLE2 object.
    const bool isStyle2 = style.AsStyle2() != nullptr;
    // A LINESTYLE2 array writes a LINESTYLE2 as it is and converts a plain style. A LINESTYLE
    // array writes only a LINESTYLE2's width and colour, and writes a plain style directly or
    // through a copy in the array's form.
    if (form.LineStyle2) {
      if (isStyle2) style.WriteToStream(be);
      else WriteAsLineStyle2(be, style);
    } else if (isStyle2) {
      TLineStyle1Writer::Write(be, style, form.HasAlpha);
    } else if (style.Color.HasAlpha() == form.HasAlpha) {
      style.WriteToStream(be);
    } else {
      // In the array's colour form, which the owner's store step stores into the style.
      std::unique_ptr<TSWFLineStyle> copy = CopyLineStyle(style);
      copy->Color.SetHasAlpha(form.HasAlpha);
      copy->WriteToStream(be);
    }
  });
}

void StoreStyleForms(TSWFFillStyleList& fills, TSWFLineStyleList& lines, const TSWFStyleForm& form) {
  // This records the forms used in writing: fills take the array's alpha, and plain lines in
  // LINESTYLE arrays do too. The fills of LINESTYLE2 lines are marked RGBA, while plain lines in a
  // LINESTYLE2 array are left alone because they were written converted.
  for (const auto& style : fills) style->HasAlpha = form.HasAlpha;
  for (const auto& style : lines) {
    TSWFLineStyle2* style2 = style->AsStyle2();
    if (style2 == nullptr) {
      if (!form.LineStyle2) style->Color.SetHasAlpha(form.HasAlpha);
    } else if (form.LineStyle2 && style2->HasFillFlag && style2->FillStyle != nullptr) {
      style2->FillStyle->HasAlpha = true;
    }
  }
}

void WriteStyleCountAttrs(const platform::IXMLNode& node, const TSWFStyleCountForm& form, std::size_t fillCount,
                          std::size_t lineCount) {
  // The wide flag is kept only when it matters, which is a count below 0xFF written escaped, since
  // a count of 0xFF or more is escaped anyway.
  WriteKeptAttr(node, TKept::WideFillCount, form.WideFillCount && fillCount < 0xFF, false);
  WriteKeptAttr(node, TKept::WideLineCount, form.WideLineCount && lineCount < 0xFF, false);
}

TSWFStyleCountForm ReadStyleCountAttrs(const platform::IXMLNode& node) {
  // The fill flag comes first and the line flag second, as TSWFStyleCountForm is built.
  return {ReadKeptAttr<bool>(node, TKept::WideFillCount), ReadKeptAttr<bool>(node, TKept::WideLineCount)};
}

void CopyFillStyles(const TSWFFillStyleList& source, TSWFFillStyleList& target) {
  // Copies are appended, so the target is not cleared first.
  AppendStyleCopies(source, target, CopyFillStyle);
}

void CopyLineStyles(const TSWFLineStyleList& source, TSWFLineStyleList& target) {
  AppendStyleCopies(source, target, CopyLineStyle);
}

void WriteFillStylesXML(const platform::IXMLNode& node, const TSWFFillStyleList& list, bool hasAlpha) {
  for (const auto& style : list)
    WithFillForm(*style, hasAlpha, [&](const TSWFFillStyle& fill) {
      // Each element is named from its fill type, so the reader can map the name back to a type.
      fill.WriteToXML(node.AddChild(FillTypeToName(fill.FillType, false)));
    });
}

void ReadFillStylesXML(const platform::IXMLNode& node, TSWFFillStyleList& list, bool hasAlpha) {
  // Every child is taken as a fill; its name gives the type through FillNameToType, and the alpha
  // form is set before the read.
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    std::unique_ptr<TSWFFillStyle> style = CreateFillStyle(FillNameToType(child.NodeName()));
    style->HasAlpha = hasAlpha;
    style->ReadFromXML(child);
    list.push_back(std::move(style));
  }
}

void WriteLineStylesXML(const platform::IXMLNode& node, const TSWFLineStyleList& list) {
  for (const auto& style : list) {
    const bool isStyle2 = style->AsStyle2() != nullptr;
    // The element name records which class the line is, for ReadLineStylesXML.
    style->WriteToXML(node.AddChild(isStyle2 ? "Style2" : "Style"));
  }
}

void ReadLineStylesXML(const platform::IXMLNode& node, TSWFLineStyleList& list, const TSWFStyleForm& form) {
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    std::unique_ptr<TSWFLineStyle> style;
    // A Style element is read as a LINESTYLE in the array's alpha form, then converted to a
    // LINESTYLE2 when the array needs one.
    if (child.NodeName() == "Style") {
      style = std::make_unique<TSWFLineStyle>();
      style->Color.SetHasAlpha(form.HasAlpha);
      style->ReadFromXML(child);
      if (form.LineStyle2) {
        auto converted = std::make_unique<TSWFLineStyle2>();
        converted->Assign(*style);
        style = std::move(converted);
      }
    } else {
      auto style2 = std::make_unique<TSWFLineStyle2>();
      style2->ReadFromXML(child);
      // A LINESTYLE2 is kept as it is only in a LINESTYLE2 array.
      if (form.LineStyle2) {
        style = std::move(style2);
      } else {
        // The width and colour of the LINESTYLE2; a line painted with a solid fill takes its colour.
        style = std::make_unique<TSWFLineStyle>();
        style->Width = style2->Width;
        const auto* solid = dynamic_cast<const TSWFColorFill*>(style2->FillStyle.get());
        // A solid fill's colour is used when present; any other fill, or no fill, falls back to
        // the style's Color field.
        style->Color.Assign(style2->HasFillFlag && solid != nullptr ? solid->Color : style2->Color);
        style->Color.SetHasAlpha(form.HasAlpha);
      }
    }
    list.push_back(std::move(style));
  }
}

}  // namespace swf

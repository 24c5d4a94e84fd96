/*
 * Reads and writes the filters of a filter list, both in the binary tag form and in XML.
 * TSWFFilterList::AddFilter makes the class for an ID byte; each filter's ReadFromStream reads the
 * body after that ID, while its WriteToStream writes the ID and then the body. Glow, drop shadow,
 * bevel and the gradient filters share the blur attributes through ReadBlurXML and WriteBlurXML.
 * They share the fields after their colours through the effect templates, which detect Angle,
 * Distance and OnTop at compile time. Reserved bits read from a file are kept so they can be
 * written back. The colour matrix filter can also be built from brightness, contrast, saturation
 * and hue.
 */
#include "swf/records/Filters.h"

#include "swf/RecordChecks.h"
#include "swf/SWFConsts.h"
#include "swf/XMLValues.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

namespace swf {

namespace {

// A 16.16 value as a float, when the float holds it exactly; otherwise the filter cannot give the
// bytes back and reading fails (the tag stays raw).
float ReadExactFixed(TBitsEngine& be, const char* what) {
  // Reads the signed 16.16 word and checks that converting the float back gives the same word.
  // Example: 0x00018000 becomes 1.5 and passes, but 0x7FFFFFFF needs 31 significant bits, more
  // than a float's 24, so it fails.
  const auto raw = static_cast<std::int32_t>(be.ReadDWord());
  const float value = FixedToFloat(raw);
  if (FloatToFixed(value) != raw)
    throw platform::EConvertError(std::string("Filter ") + what + ": the 16.16 value " + std::to_string(raw) +
                                  " has more digits than the model keeps");
  return value;
}

// An 8.8 value stored in a UI16, the form of the filters' Strength.
float ReadFixed8(TBitsEngine& be) { return Fixed8ToFloat(be.ReadWord()); }

void WriteFixed8(TBitsEngine& be, float value) { be.WriteWord(FloatToFixed8(value)); }

TPackedColor ReadColor(TBitsEngine& be) { return be.ReadRGBA(); }

// The flag byte of the shadow and glow filters: bit 7 inner, 6 knockout, 5 composite source,
// bits 4..0 passes.
std::uint8_t ShadowFlags(bool inner, bool knockout, bool composite, std::uint8_t passes) {
  // Passes are checked against 5 bits, so a value of 32 or more cannot spill into the composite
  // bit.
  return static_cast<std::uint8_t>((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | (composite ? 0x20 : 0) |
                                   CheckedBits<std::uint8_t>(passes, 5, "Filter passes"));
}

// The flag byte of the bevel and gradient filters: bit 4 is OnTop, bits 3..0 passes.
std::uint8_t BevelFlags(bool inner, bool knockout, bool composite, bool onTop, std::uint8_t passes) {
  // Only four bits of passes fit here, since bit 4 is OnTop, so a value of 16 or more is refused.
  return static_cast<std::uint8_t>((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | (composite ? 0x20 : 0) |
                                   (onTop ? 0x10 : 0) | CheckedBits<std::uint8_t>(passes, 4, "Filter passes"));
}

// XML keeps angles in degrees and strength in percent, while the model keeps radians and a factor.
// Example: 0.785398 radians gives 45, and strength 1.5 gives 150.
constexpr double DegreesPerRadian = 180.0 / std::numbers::pi;

double AngleToXML(float radians) { return static_cast<double>(radians) * DegreesPerRadian; }
float AngleFromXML(double degrees) { return static_cast<float>(degrees / DegreesPerRadian); }
double StrengthToXML(float strength) { return static_cast<double>(strength) * 100.0; }
float StrengthFromXML(double value) { return static_cast<float>(value / 100.0); }

// PassesWords[p - 1] is the XML word for p passes, for p from 1 to 3.
constexpr std::string_view PassesWords[] = {"Low", "Medium", "High"};

void WriteColorAttr(const platform::IXMLNode& node, std::string_view name, const TSWFRGBA& color) {
  WriteRGBAAttr(node, color.GetRGBA(), ColorNotationHash, name);
}

void ReadColorAttr(const platform::IXMLNode& node, std::string_view name, TSWFRGBA& color) {
  color.SetRGBA(ReadRGBAAttr(node, name));
}

}  // namespace

// ---- Blur ------------------------------------------------------------------------------------

void TSWFBlurFilter::WriteBlurXML(const platform::IXMLNode& node) const {
  node.SetAttribute("BlurX", BlurX);
  node.SetAttribute("BlurY", BlurY);
  // Other counts, 0 or 4..31, are written as numbers so they read back unchanged.
  if (Passes >= 1 && Passes <= 3)
    node.SetAttribute("Passes", PassesWords[Passes - 1]);
  else
    node.SetAttribute("Passes", Passes);
}

void TSWFBlurFilter::ReadBlurXML(const platform::IXMLNode& node) {
  BlurX = node.AttributeAs<float>("BlurX");
  BlurY = node.AttributeAs<float>("BlurY");
  // With no Passes attribute, the filter has one pass.
  Passes = 1;
  if (!node.HasAttribute("Passes")) return;
  const std::string text = node.Attribute("Passes");
  // Starts at 0, so text that matches no word and does not start with a digit gives 0. Example:
  // "high" gives 3, "7" gives 7, "Strong" gives 0.
  Passes = 0;
  for (std::size_t i = 0; i < std::size(PassesWords); ++i)
    if (platform::SameTextIgnoringAsciiCase(text, PassesWords[i])) Passes = static_cast<std::uint8_t>(i + 1);
  // A value without a word is written as its number.
  if (!text.empty() && text.front() >= '0' && text.front() <= '9') Passes = node.AttributeAs<std::uint8_t>("Passes");
}

void TSWFBlurFilter::AssignFrom(const TSWFFilter& source) {
  // Only the blur fields are copied.
  TSWFBlurFields::operator=(AssignSource<TSWFBlurFilter>(source, *this));
}

void TSWFBlurFilter::ReadFromStream(TBitsEngine& be) {
  BlurX = ReadExactFixed(be, "Blur");
  BlurY = ReadExactFixed(be, "Blur");
  const std::uint8_t flags = be.ReadByte();
  // The low three bits are reserved and the top five are the passes. Example: 0x0B gives passes 1
  // and Reserved 3.
  Reserved = static_cast<std::uint8_t>(flags & 0x07);
  Passes = static_cast<std::uint8_t>(flags >> 3);
}

void TSWFBlurFilter::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FilterID);
  be.WriteFixed(BlurX);
  be.WriteFixed(BlurY);
  // The inverse of the read, with each part checked for its width.
  be.WriteByte(static_cast<std::uint8_t>(CheckedBits<std::uint8_t>(Passes, 5, "Filter passes") << 3 |
                                         CheckedBits<std::uint8_t>(Reserved, 3, "Filter Blur reserved bits")));
}

void TSWFBlurFilter::WriteToXML(const platform::IXMLNode& node) const {
  WriteBlurXML(node);
  // Written to XML so that a file read, turned to XML and read back keeps its reserved bits.
  WriteKeptAttr(node, TKept::BlurReserved, Reserved, 0);
}

void TSWFBlurFilter::ReadFromXML(const platform::IXMLNode& node) {
  ReadBlurXML(node);
  Reserved = ReadKeptAttr(node, TKept::BlurReserved);
}

// ---- The fields after the colours -----------------------------------------------------------

namespace {

// A drop shadow, a bevel and the gradient filters carry an angle and a distance between the blur
// and the strength; a glow does not.
template <typename Filter>
constexpr bool HasShadowOffset = requires(Filter& filter) {
  // Satisfied only by types with both Angle and Distance, so the templates pick the file layout at
  // compile time.
  filter.Angle;
  filter.Distance;
};

// A bevel and the gradient filters have OnTop in their flag byte (and four bits of passes where
// the shadow and the glow have five).
template <typename Filter>
constexpr bool HasOnTop = requires(Filter& filter) { filter.OnTop; };

// The flag that puts the effect inside the object: InnerGlow or InnerShadow, named so in XML.
template <typename Filter>
struct TInnerFlag {
  // A member pointer, so one template handles InnerGlow for a glow and InnerShadow for the other
  // filters.
  bool Filter::*Field;
  std::string_view Name;
};

// What follows the colours of a glow, shadow, bevel or gradient filter: BlurX, BlurY, (Angle,
// Distance,) all 16.16, Strength (8.8) and the flag byte.
template <typename Filter>
void ReadEffectFields(TBitsEngine& be, Filter& filter, TInnerFlag<Filter> inner, const char* what) {
  // Fields come in file order: the blurs, then the optional angle and distance, the strength, and
  // last the flag byte. Any 16.16 field may throw through ReadExactFixed.
  filter.BlurX = ReadExactFixed(be, what);
  filter.BlurY = ReadExactFixed(be, what);
  if constexpr (HasShadowOffset<Filter>) {
    filter.Angle = ReadExactFixed(be, what);
    filter.Distance = ReadExactFixed(be, what);
  }
  filter.Strength = ReadFixed8(be);
  const std::uint8_t flags = be.ReadByte();
  // Example: flag byte 0xB3 sets inner and composite source. For a bevel or gradient filter it
  // also sets OnTop with passes 3; for a glow or shadow it gives passes 0x13 = 19.
  filter.*inner.Field = (flags & 0x80) != 0;
  filter.Knockout = (flags & 0x40) != 0;
  filter.CompositeSource = (flags & 0x20) != 0;
  if constexpr (HasOnTop<Filter>) {
    filter.OnTop = (flags & 0x10) != 0;
    filter.Passes = flags & 0x0F;
  } else {
    filter.Passes = flags & 0x1F;
  }
}

template <typename Filter>
void WriteEffectFields(TBitsEngine& be, const Filter& filter, TInnerFlag<Filter> inner) {
  // Written in the order ReadEffectFields reads. The flag byte raises when the passes exceed the 4
  // or 5 bits of its layout.
  be.WriteFixed(filter.BlurX);
  be.WriteFixed(filter.BlurY);
  if constexpr (HasShadowOffset<Filter>) {
    be.WriteFixed(filter.Angle);
    be.WriteFixed(filter.Distance);
  }
  WriteFixed8(be, filter.Strength);
  if constexpr (HasOnTop<Filter>)
    be.WriteByte(BevelFlags(filter.*inner.Field, filter.Knockout, filter.CompositeSource, filter.OnTop, filter.Passes));
  else
    be.WriteByte(ShadowFlags(filter.*inner.Field, filter.Knockout, filter.CompositeSource, filter.Passes));
}

// The attributes after the blur's and before the colours: ("Angle" in degrees, "Distance",)
// "Strength" in percent, the inner flag, "CompositeSource" (true when absent), "Knockout"(,
// "OnTop").
template <typename Filter>
void WriteEffectXML(const platform::IXMLNode& node, const Filter& filter, TInnerFlag<Filter> inner) {
  if constexpr (HasShadowOffset<Filter>) {
    node.SetAttribute("Angle", AngleToXML(filter.Angle));
    node.SetAttribute("Distance", filter.Distance);
  }
  node.SetAttribute("Strength", StrengthToXML(filter.Strength));
  node.SetAttribute(inner.Name, filter.*inner.Field);
  node.SetAttribute("CompositeSource", filter.CompositeSource);
  node.SetAttribute("Knockout", filter.Knockout);
  if constexpr (HasOnTop<Filter>) node.SetAttribute("OnTop", filter.OnTop);
}

template <typename Filter>
void ReadEffectXML(const platform::IXMLNode& node, Filter& filter, TInnerFlag<Filter> inner) {
  if constexpr (HasShadowOffset<Filter>) {
    filter.Angle = AngleFromXML(node.AttributeAs<double>("Angle"));
    filter.Distance = node.AttributeAs<float>("Distance");
  }
  filter.Strength = StrengthFromXML(node.AttributeAs<double>("Strength"));
  filter.*inner.Field = node.AttributeAs<bool>(inner.Name);
  // CompositeSource is true when absent; the other attributes here are read with AttributeAs and
  // have no default.
  filter.CompositeSource = ReadAttribute(node, "CompositeSource", true);
  filter.Knockout = node.AttributeAs<bool>("Knockout");
  if constexpr (HasOnTop<Filter>) filter.OnTop = node.AttributeAs<bool>("OnTop");
}

// The bevel and gradient filters use the same InnerShadow attribute name as the drop shadow.
constexpr TInnerFlag<TSWFGlowFilter> InnerGlowFlag{&TSWFGlowFilter::InnerGlow, "InnerGlow"};
constexpr TInnerFlag<TSWFDropShadowFilter> InnerShadowFlag{&TSWFDropShadowFilter::InnerShadow, "InnerShadow"};
constexpr TInnerFlag<TSWFBevelFilter> BevelInnerFlag{&TSWFBevelFilter::InnerShadow, "InnerShadow"};
constexpr TInnerFlag<TSWFGradientGlowFilter> GradientInnerFlag{&TSWFGradientGlowFilter::InnerShadow, "InnerShadow"};

}  // namespace

// ---- Glow and DropShadow --------------------------------------------------------------------

TSWFGlowFilter::TSWFGlowFilter() : TSWFBlurFilter(filterGlow) {}

void TSWFGlowFilter::AssignFrom(const TSWFFilter& source) {
  const auto& other = AssignSource<TSWFGlowFilter>(source, *this);
  TSWFBlurFields::operator=(other);
  TSWFGlowFields::operator=(other);
  Color.Assign(other.Color);
}

void TSWFGlowFilter::ReadFromStream(TBitsEngine& be) {
  // The colour comes before the effect fields in the file.
  Color.SetRGBA(ReadColor(be));
  ReadEffectFields(be, *this, InnerGlowFlag, "Glow");
}

void TSWFGlowFilter::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FilterID);
  be.WriteRGBA(Color.GetRGBA());
  WriteEffectFields(be, *this, InnerGlowFlag);
}

void TSWFGlowFilter::WriteToXML(const platform::IXMLNode& node) const {
  WriteBlurXML(node);
  WriteEffectXML(node, *this, InnerGlowFlag);
  WriteColorAttr(node, "Color", Color);
}

void TSWFGlowFilter::ReadFromXML(const platform::IXMLNode& node) {
  ReadBlurXML(node);
  ReadEffectXML(node, *this, InnerGlowFlag);
  ReadColorAttr(node, "Color", Color);
}

// The drop shadow's colour starts at alpha 255.
TSWFDropShadowFilter::TSWFDropShadowFilter() : TSWFBlurFilter(filterDropShadow) { Color.SetAlpha(255); }

void TSWFDropShadowFilter::AssignFrom(const TSWFFilter& source) {
  const auto& other = AssignSource<TSWFDropShadowFilter>(source, *this);
  TSWFBlurFields::operator=(other);
  TSWFShadowFields::operator=(other);
  Color.Assign(other.Color);
}

void TSWFDropShadowFilter::ReadFromStream(TBitsEngine& be) {
  Color.SetRGBA(ReadColor(be));
  ReadEffectFields(be, *this, InnerShadowFlag, "DropShadow");
}

void TSWFDropShadowFilter::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FilterID);
  be.WriteRGBA(Color.GetRGBA());
  WriteEffectFields(be, *this, InnerShadowFlag);
}

void TSWFDropShadowFilter::WriteToXML(const platform::IXMLNode& node) const {
  WriteBlurXML(node);
  WriteEffectXML(node, *this, InnerShadowFlag);
  WriteColorAttr(node, "Color", Color);
}

void TSWFDropShadowFilter::ReadFromXML(const platform::IXMLNode& node) {
  ReadBlurXML(node);
  ReadEffectXML(node, *this, InnerShadowFlag);
  ReadColorAttr(node, "Color", Color);
}

// ---- Bevel -----------------------------------------------------------------------------------

TSWFBevelFilter::TSWFBevelFilter() : TSWFBlurFilter(filterBevel) {}

void TSWFBevelFilter::AssignFrom(const TSWFFilter& source) {
  const auto& other = AssignSource<TSWFBevelFilter>(source, *this);
  TSWFBlurFields::operator=(other);
  TSWFBevelFields::operator=(other);
  ShadowColor.Assign(other.ShadowColor);
  HighlightColor.Assign(other.HighlightColor);
}

void TSWFBevelFilter::ReadFromStream(TBitsEngine& be) {
  ShadowColor.SetRGBA(ReadColor(be));
  // The shadow colour comes before the highlight colour in the file, and WriteToStream keeps that
  // order.
  HighlightColor.SetRGBA(ReadColor(be));
  ReadEffectFields(be, *this, BevelInnerFlag, "Bevel");
}

void TSWFBevelFilter::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FilterID);
  be.WriteRGBA(ShadowColor.GetRGBA());
  be.WriteRGBA(HighlightColor.GetRGBA());
  WriteEffectFields(be, *this, BevelInnerFlag);
}

void TSWFBevelFilter::WriteToXML(const platform::IXMLNode& node) const {
  WriteBlurXML(node);
  WriteEffectXML(node, *this, BevelInnerFlag);
  WriteColorAttr(node, "ShadowColor", ShadowColor);
  WriteColorAttr(node, "HighlightColor", HighlightColor);
}

void TSWFBevelFilter::ReadFromXML(const platform::IXMLNode& node) {
  ReadBlurXML(node);
  ReadEffectXML(node, *this, BevelInnerFlag);
  ReadColorAttr(node, "ShadowColor", ShadowColor);
  ReadColorAttr(node, "HighlightColor", HighlightColor);
}

// ---- GradientGlow and GradientBevel ----------------------------------------------------------

TSWFGradientGlowFilter::TSWFGradientGlowFilter() : TSWFGradientGlowFilter(filterGradientGlow) {}

TSWFGradientGlowFilter::TSWFGradientGlowFilter(std::uint8_t id) : TSWFBlurFilter(id) {
  // SetNumColors gives both colours ratio 0 and the second is then set to 255, so a new gradient
  // runs from ratio 0 to 255.
  SetNumColors(2);
  SetRatio(2, 255);
}

void TSWFGradientGlowFilter::SetNumColors(std::size_t count) {
  // More than 255 colours would not fit the count byte.
  if (count > 255) RaiseFieldRange("Gradient filter colours", static_cast<std::int64_t>(count), 8);
  while (colors_.size() > count) colors_.pop_back();
  while (colors_.size() < count) colors_.push_back(std::make_unique<TSWFRGBA>(true));
  ratios_.resize(count, 0);
}

TSWFRGBA& TSWFGradientGlowFilter::GetColor(std::size_t i) {
  // The non-const form reuses the const one, bounds check included.
  return const_cast<TSWFRGBA&>(static_cast<const TSWFGradientGlowFilter&>(*this).GetColor(i));
}

const TSWFRGBA& TSWFGradientGlowFilter::GetColor(std::size_t i) const {
  // Indexes are 1-based: with 2 colours, 1 and 2 are valid, and 0 or 3 raise EListError.
  if (i < 1 || i > colors_.size())
    throw platform::EListError("Gradient filter colour " + std::to_string(i) + " outside 1.." +
                               std::to_string(colors_.size()));
  return *colors_[i - 1];
}

std::uint8_t TSWFGradientGlowFilter::GetRatio(std::size_t i) const {
  // Called only for its bounds check; ratios_ has the same size as colors_, so the index holds for
  // both.
  GetColor(i);
  return ratios_[i - 1];
}

void TSWFGradientGlowFilter::SetRatio(std::size_t i, std::uint8_t ratio) {
  GetColor(i);
  ratios_[i - 1] = ratio;
}

void TSWFGradientGlowFilter::AssignFrom(const TSWFFilter& source) {
  const auto& other = AssignSource<TSWFGradientGlowFilter>(source, *this);
  TSWFBlurFields::operator=(other);
  TSWFBevelFields::operator=(other);
  // Resized first, so every index the loop uses is in range.
  SetNumColors(other.NumColors());
  for (std::size_t i = 1; i <= other.NumColors(); ++i) {
    GetColor(i).Assign(other.GetColor(i));
    SetRatio(i, other.GetRatio(i));
  }
}

void TSWFGradientGlowFilter::ReadFromStream(TBitsEngine& be) {
  const std::uint8_t count = be.ReadByte();
  // Each entry takes five bytes (its colour and its ratio).
  CheckCountFits(be, count, 5,
                 FilterID == filterGradientBevel ? "Filter GradientBevel gradient entries"
                                                 : "Filter GradientGlow gradient entries");
  // Sized only after the check above, so a count byte too large for the remaining body raises
  // before anything is allocated. Example: 3 entries need 15 bytes.
  SetNumColors(count);
  // All colours come before all ratios in the file, not in pairs.
  for (std::size_t i = 1; i <= count; ++i) GetColor(i).SetRGBA(ReadColor(be));
  for (std::size_t i = 1; i <= count; ++i) SetRatio(i, be.ReadByte());
  ReadEffectFields(be, *this, GradientInnerFlag, "GradientGlow");
}

void TSWFGradientGlowFilter::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FilterID);
  // SetNumColors keeps the count at most 255, so it fits the byte.
  be.WriteByte(static_cast<std::uint8_t>(NumColors()));
  for (std::size_t i = 1; i <= NumColors(); ++i) be.WriteRGBA(GetColor(i).GetRGBA());
  for (std::size_t i = 1; i <= NumColors(); ++i) be.WriteByte(GetRatio(i));
  WriteEffectFields(be, *this, GradientInnerFlag);
}

void TSWFGradientGlowFilter::WriteToXML(const platform::IXMLNode& node) const {
  WriteBlurXML(node);
  WriteEffectXML(node, *this, GradientInnerFlag);
  // Each entry becomes a Color child that holds its Ratio attribute and has the colour as text.
  for (std::size_t i = 1; i <= NumColors(); ++i) {
    const platform::IXMLNode entry = node.AddChild("Color");
    entry.SetAttribute("Ratio", GetRatio(i));
    entry.SetText(FormatRGBA(GetColor(i).GetRGBA(), ColorNotationHash));
  }
}

void TSWFGradientGlowFilter::ReadFromXML(const platform::IXMLNode& node) {
  ReadBlurXML(node);
  ReadEffectXML(node, *this, GradientInnerFlag);
  // Every child is taken as a colour entry in order; child names are not checked.
  const platform::IXMLNodeList entries = node.ChildNodes();
  const auto count = static_cast<std::size_t>(entries.Count());
  // Checked here so XML input raises EConvertError before SetNumColors would raise its range
  // error.
  if (count > 255)
    throw platform::EConvertError("Gradient filter: " + std::to_string(count) + " colours, at most 255");
  SetNumColors(count);
  for (std::size_t i = 1; i <= count; ++i) {
    const platform::IXMLNode entry = entries.Item(static_cast<int>(i - 1));
    SetRatio(i, entry.AttributeAs<std::uint8_t>("Ratio"));
    GetColor(i).SetRGBA(ParseRGBA(entry.Text()));
  }
}

// ---- Convolution -----------------------------------------------------------------------------

float TSWFConvolutionFilter::GetValue(std::size_t i) {
  // Reading grows the matrix with zeros up to the index, so Matrix may hold more values than
  // MatrixX * MatrixY.
  if (Matrix.size() <= i) Matrix.resize(i + 1, 0.0f);
  return Matrix[i];
}

void TSWFConvolutionFilter::SetValue(std::size_t i, float value) {
  if (Matrix.size() <= i) Matrix.resize(i + 1, 0.0f);
  Matrix[i] = value;
}

void TSWFConvolutionFilter::AssignFrom(const TSWFFilter& source) {
  const auto& other = AssignSource<TSWFConvolutionFilter>(source, *this);
  TSWFConvolutionFields::operator=(other);
  Color.Assign(other.Color);
  // Copies MatrixX * MatrixY values, sizes that the field copy above has just set; values past the
  // end of the source's Matrix become 0.
  const std::size_t count = static_cast<std::size_t>(MatrixX) * MatrixY;
  for (std::size_t i = 0; i < count; ++i) SetValue(i, i < other.Matrix.size() ? other.Matrix[i] : 0.0f);
}

void TSWFConvolutionFilter::ReadFromStream(TBitsEngine& be) {
  MatrixX = be.ReadByte();
  MatrixY = be.ReadByte();
  Divisor = be.ReadSingle();
  Bias = be.ReadSingle();
  // Up to 255 * 255 = 65025 values of 4 bytes each, checked before Matrix is sized.
  const std::size_t count = static_cast<std::size_t>(MatrixX) * MatrixY;
  CheckCountFits(be, count, 4, "Filter Convolution matrix values");
  Matrix.assign(count, 0.0f);
  for (std::size_t i = 0; i < count; ++i) Matrix[i] = be.ReadSingle();
  Color.SetRGBA(ReadColor(be));
  const std::uint8_t flags = be.ReadByte();
  // Reserved keeps the top six bits in place, unshifted. Example: 0x07 gives Reserved 4, Clamp and
  // PreserveAlpha.
  Reserved = static_cast<std::uint8_t>(flags & 0xFC);
  Clamp = (flags & 0x02) != 0;
  PreserveAlpha = (flags & 0x01) != 0;
}

void TSWFConvolutionFilter::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FilterID);
  be.WriteByte(MatrixX);
  be.WriteByte(MatrixY);
  be.WriteSingle(Divisor);
  be.WriteSingle(Bias);
  const std::size_t count = static_cast<std::size_t>(MatrixX) * MatrixY;
  // Writes exactly MatrixX * MatrixY values, padding with 0 and leaving out values past the count.
  for (std::size_t i = 0; i < count; ++i) be.WriteSingle(i < Matrix.size() ? Matrix[i] : 0.0f);
  be.WriteRGBA(Color.GetRGBA());
  // The two low bits must stay clear, since Clamp and PreserveAlpha are OR-ed into them below.
  if ((Reserved & 0x03) != 0) RaiseFieldRange("Filter Convolution reserved bits", Reserved, 8);
  be.WriteByte(static_cast<std::uint8_t>(Reserved | (Clamp ? 0x02 : 0) | (PreserveAlpha ? 0x01 : 0)));
}

void TSWFConvolutionFilter::WriteToXML(const platform::IXMLNode& node) const {
  WriteSingleAttr(node, "Bias", Bias);
  node.SetAttribute("Clamp", Clamp);
  WriteSingleAttr(node, "Divisor", Divisor);
  node.SetAttribute("PreserveAlpha", PreserveAlpha);
  node.SetAttribute("MatrixX", MatrixX);
  node.SetAttribute("MatrixY", MatrixY);
  const std::size_t count = static_cast<std::size_t>(MatrixX) * MatrixY;
  // Values are named M0 upward in stored order; a 3 by 3 matrix gives M0 to M8.
  for (std::size_t i = 0; i < count; ++i)
    WriteSingleAttr(node, "M" + std::to_string(i), i < Matrix.size() ? Matrix[i] : 0.0f);
  WriteColorAttr(node, "Color", Color);
  WriteKeptAttr(node, TKept::ConvolutionReserved, Reserved, 0);
}

void TSWFConvolutionFilter::ReadFromXML(const platform::IXMLNode& node) {
  Bias = ReadSingleAttr(node, "Bias");
  Clamp = node.AttributeAs<bool>("Clamp");
  Divisor = ReadSingleAttr(node, "Divisor");
  PreserveAlpha = node.AttributeAs<bool>("PreserveAlpha");
  MatrixX = node.AttributeAs<std::uint8_t>("MatrixX");
  MatrixY = node.AttributeAs<std::uint8_t>("MatrixY");
  const std::size_t count = static_cast<std::size_t>(MatrixX) * MatrixY;
  // Matrix gets exactly the counted values, each read from its M attribute.
  Matrix.assign(count, 0.0f);
  for (std::size_t i = 0; i < count; ++i) Matrix[i] = ReadSingleAttr(node, "M" + std::to_string(i));
  // The default colour, which the file holds too; the constructor's when absent.
  if (node.HasAttribute("Color")) Color.SetRGBA(ReadRGBAAttr(node, "Color"));
  Reserved = ReadKeptAttr(node, TKept::ConvolutionReserved);
  // The same rule as on writing, checked here so that such XML fails while it is read.
  if ((Reserved & 0x03) != 0)
    throw platform::EConvertError("Filter Convolution \"Reserved\" " + std::to_string(Reserved) +
                                  " overlaps Clamp and PreserveAlpha");
}

// ---- ColorMatrix -----------------------------------------------------------------------------

namespace {

using TMatrix5 = std::array<std::array<float, 5>, 5>;

constexpr TMatrix5 Identity5() {
  TMatrix5 m{};
  for (std::size_t i = 0; i < 5; ++i) m[i][i] = 1.0f;
  return m;
}

// A := A x N, row by row, each sum accumulated in order in single precision.
void MultiplyRight(TMatrix5& a, const TMatrix5& n) {
  for (std::size_t i = 0; i < 5; ++i) {
    // The row is copied because a[i][j] is overwritten while the later columns still need the old
    // row values.
    const std::array<float, 5> copy = a[i];
    for (std::size_t j = 0; j < 5; ++j) {
      float sum = 0.0f;
      // The adds run in a fixed order, so results agree float for float.
      for (std::size_t k = 0; k < 5; ++k) sum = sum + n[k][j] * copy[k];
      a[i][j] = sum;
    }
  }
}

// Indexed by positive contrast 0..100; ContrastMatrix multiplies the entry by 127 and adds 127.
constexpr float ContrastTable[101] = {
    0.0f,  0.01f, 0.02f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.1f,  0.11f, 0.12f, 0.14f, 0.15f, 0.16f, 0.17f,
    0.18f, 0.2f,  0.21f, 0.22f, 0.24f, 0.25f, 0.27f, 0.28f, 0.3f,  0.32f, 0.34f, 0.36f, 0.38f, 0.4f,  0.42f,
    0.44f, 0.46f, 0.48f, 0.5f,  0.53f, 0.56f, 0.59f, 0.62f, 0.65f, 0.68f, 0.71f, 0.74f, 0.77f, 0.8f,  0.83f,
    0.86f, 0.89f, 0.92f, 0.95f, 0.98f, 1.0f,  1.06f, 1.12f, 1.18f, 1.24f, 1.3f,  1.36f, 1.42f, 1.48f, 1.54f,
    1.6f,  1.66f, 1.72f, 1.78f, 1.84f, 1.9f,  1.96f, 2.0f,  2.12f, 2.25f, 2.37f, 2.5f,  2.62f, 2.75f, 2.87f,
    3.0f,  3.2f,  3.4f,  3.6f,  3.8f,  4.0f,  4.3f,  4.7f,  4.9f,  5.0f,  5.5f,  6.0f,  6.5f,  6.8f,  7.0f,
    7.3f,  7.5f,  7.8f,  8.0f,  8.4f,  8.7f,  9.0f,  9.4f,  9.6f,  9.8f,  10.0f};

TMatrix5 HueMatrix(std::int32_t v) {
  // Degrees to radians. Example: v 0 gives c 1 and t 0, and each row reduces to the identity's
  // row.
  const double angle = static_cast<double>(v) / 180.0 * std::numbers::pi;
  const auto c = static_cast<float>(std::cos(angle));
  const auto t = static_cast<float>(std::sin(angle));
  const float lr = 0.213f, lg = 0.715f, lb = 0.072f;
  TMatrix5 m = Identity5();
  m[0] = {lr + c * (1.0f - lr) - t * lr, lg - c * lg - t * lg, lb - c * lb + t * (1.0f - lb), 0.0f, 0.0f};
  m[1] = {lr - c * lr + 0.143f * t, lg + c * (1.0f - lg) + 0.14f * t, lb - c * lb - 0.283f * t, 0.0f, 0.0f};
  m[2] = {lr - c * lr - t * (1.0f - lr), lg - c * lg + t * lg, lb + c * (1.0f - lb) + t * lb, 0.0f, 0.0f};
  return m;
}

TMatrix5 ContrastMatrix(std::int32_t v) {
  // Negative contrast scales linearly, while positive contrast goes through ContrastTable.
  // Example: v -100 gives x 0, so scale 0 and offset 63.5; v 0 gives x 127, so scale 1 and offset
  // 0.
  const float x = v < 0 ? static_cast<float>(v) / 100.0f * 127.0f + 127.0f
                        : ContrastTable[static_cast<std::size_t>(v)] * 127.0f + 127.0f;
  TMatrix5 m = Identity5();
  for (std::size_t i = 0; i < 3; ++i) {
    m[i][i] = x / 127.0f;
    m[i][4] = (127.0f - x) * 0.5f;
  }
  return m;
}

TMatrix5 BrightnessMatrix(std::int32_t v) {
  TMatrix5 m = Identity5();
  // Brightness adds v directly to the offset column of the R, G and B rows.
  for (std::size_t i = 0; i < 3; ++i) m[i][4] = static_cast<float>(v);
  return m;
}

TMatrix5 SaturationMatrix(std::int32_t v) {
  // Positive values weigh three times as much as negative ones. Example: v 100 gives x 4; v -100
  // gives x 0, where all three rows become the same lr, lg, lb weights.
  const float x = v > 0 ? 1.0f + 3.0f * static_cast<float>(v) / 100.0f : 1.0f + static_cast<float>(v) / 100.0f;
  const float lr = 0.3086f, lg = 0.6094f, lb = 0.082f;
  TMatrix5 m = Identity5();
  m[0] = {lr * (1.0f - x) + x, lg * (1.0f - x), lb * (1.0f - x), 0.0f, 0.0f};
  m[1] = {lr * (1.0f - x), lg * (1.0f - x) + x, lb * (1.0f - x), 0.0f, 0.0f};
  m[2] = {lr * (1.0f - x), lg * (1.0f - x), lb * (1.0f - x) + x, 0.0f, 0.0f};
  return m;
}

// Row letters of the XML attribute names, indexed by matrix row.
constexpr char MatrixRows[] = {'R', 'G', 'B', 'A'};

}  // namespace

float TSWFColorMatrixFilter::GetValue(std::size_t i) const {
  // Matrix holds 20 values, four rows of five.
  if (i >= Matrix.size()) throw platform::EListError("Colour matrix value " + std::to_string(i) + " outside 0..19");
  return Matrix[i];
}

void TSWFColorMatrixFilter::SetValue(std::size_t i, float value) {
  if (i >= Matrix.size()) throw platform::EListError("Colour matrix value " + std::to_string(i) + " outside 0..19");
  Matrix[i] = value;
}

void TSWFColorMatrixFilter::ResetMatrix() {
  Matrix.fill(0.0f);
  // 0, 6, 12 and 18 are row * 5 + row, the diagonal, so the reset gives the identity with zero
  // offsets.
  for (const std::size_t i : {0u, 6u, 12u, 18u}) Matrix[i] = 1.0f;
}

void TSWFColorMatrixFilter::AdjustColor(std::int32_t brightness, std::int32_t contrast, std::int32_t saturation,
                                        std::int32_t hue) {
  ResetMatrix();
  TMatrix5 a = Identity5();
  // The order matters because the products do not commute: hue, then contrast, brightness and
  // saturation. Each value is clamped, and a zero skips its step.
  if (hue != 0) MultiplyRight(a, HueMatrix(std::clamp(hue, -180, 180)));
  if (contrast != 0) MultiplyRight(a, ContrastMatrix(std::clamp(contrast, -100, 100)));
  if (brightness != 0) MultiplyRight(a, BrightnessMatrix(std::clamp(brightness, -100, 100)));
  if (saturation != 0) MultiplyRight(a, SaturationMatrix(std::clamp(saturation, -100, 100)));
  // Only the first four rows of the 5 by 5 product fill the 20 values.
  for (std::size_t row = 0; row < 4; ++row)
    for (std::size_t col = 0; col < 5; ++col) Matrix[row * 5 + col] = a[row][col];
}

void TSWFColorMatrixFilter::AssignFrom(const TSWFFilter& source) {
  Matrix = AssignSource<TSWFColorMatrixFilter>(source, *this).Matrix;
}

void TSWFColorMatrixFilter::ReadFromStream(TBitsEngine& be) {
  for (float& value : Matrix) value = be.ReadSingle();
}

void TSWFColorMatrixFilter::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FilterID);
  for (const float value : Matrix) be.WriteSingle(value);
}

void TSWFColorMatrixFilter::WriteToXML(const platform::IXMLNode& node) const {
  // Attributes run column by column as R0, G0, B0, A0, R1 and so on, and letter and digit give
  // Matrix[row * 5 + n]. Example: A3 is Matrix[18].
  for (std::size_t n = 0; n < 5; ++n)
    for (std::size_t row = 0; row < 4; ++row)
      WriteSingleAttr(node, std::string(1, MatrixRows[row]) + std::to_string(n), Matrix[row * 5 + n]);
}

void TSWFColorMatrixFilter::ReadFromXML(const platform::IXMLNode& node) {
  // Any of the four adjustment attributes builds the matrix through AdjustColor, with absent ones
  // taken as 0; the matrix attributes are then ignored.
  if (node.HasAttribute("Brightness") || node.HasAttribute("Contrast") || node.HasAttribute("Saturation") ||
      node.HasAttribute("Hue")) {
    AdjustColor(ReadAttribute(node, "Brightness", std::int32_t{0}), ReadAttribute(node, "Contrast", std::int32_t{0}),
                ReadAttribute(node, "Saturation", std::int32_t{0}), ReadAttribute(node, "Hue", std::int32_t{0}));
    return;
  }
  for (std::size_t n = 0; n < 5; ++n)
    for (std::size_t row = 0; row < 4; ++row)
      Matrix[row * 5 + n] = ReadSingleAttr(node, std::string(1, MatrixRows[row]) + std::to_string(n));
}

// ---- The list --------------------------------------------------------------------------------

TSWFFilter& TSWFFilterList::AddFilter(std::uint8_t id) {
  std::unique_ptr<TSWFFilter> filter;
  // IDs 0..7 each make their class; an unknown ID raises before anything is added.
  switch (id) {
    case filterDropShadow: filter = std::make_unique<TSWFDropShadowFilter>(); break;
    case filterBlur: filter = std::make_unique<TSWFBlurFilter>(); break;
    case filterGlow: filter = std::make_unique<TSWFGlowFilter>(); break;
    case filterBevel: filter = std::make_unique<TSWFBevelFilter>(); break;
    case filterGradientGlow: filter = std::make_unique<TSWFGradientGlowFilter>(); break;
    case filterConvolution: filter = std::make_unique<TSWFConvolutionFilter>(); break;
    case filterColorMatrix: filter = std::make_unique<TSWFColorMatrixFilter>(); break;
    case filterGradientBevel: filter = std::make_unique<TSWFGradientBevelFilter>(); break;
    default: throw platform::EConvertError("Filter ID " + std::to_string(id) + " is unknown (0..7)");
  }
  // The filter is in the list before its body is read; callers fill it through the returned
  // reference.
  filters_.push_back(std::move(filter));
  return *filters_.back();
}

TSWFFilter& TSWFFilterList::GetFilter(std::size_t index) const {
  if (index >= filters_.size()) throw platform::EListError("Filter index " + std::to_string(index) + " outside the list");
  return *filters_[index];
}

void TSWFFilterList::ReadFromStream(TBitsEngine& be) {
  const std::uint8_t count = be.ReadByte();
  // Each filter takes at least its ID byte; what its body takes, its reader checks.
  CheckCountFits(be, count, 1, "Filter list filters");
  // Each filter is its ID byte, followed by the body that the new filter reads itself.
  for (std::uint8_t i = 0; i < count; ++i) AddFilter(be.ReadByte()).ReadFromStream(be);
}

void TSWFFilterList::WriteToStream(TBitsEngine& be) const {
  // A list of more than 255 filters cannot be counted in the byte.
  be.WriteByte(CheckedCast<std::uint8_t>(filters_.size(), "Filter count"));
  for (const auto& filter : filters_) filter->WriteToStream(be);
}

void TSWFFilterList::WriteToXML(const platform::IXMLNode& node) const {
  const std::span<const std::string_view> names = FilterNames();
  // FilterNames is indexed by ID, which AddFilter keeps within 0..7.
  for (const auto& filter : filters_) filter->WriteToXML(node.AddChild(names[filter->FilterID]));
}

void TSWFFilterList::ReadFromXML(const platform::IXMLNode& node) {
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    // Checked before adding, so the 256th child raises and at most 255 filters remain.
    if (filters_.size() == 255) throw platform::EConvertError("A filter list holds at most 255 filters");
    AddFilter(static_cast<std::uint8_t>(FilterNameToID(child.NodeName()))).ReadFromXML(child);
  }
}

void TSWFFilterList::Assign(const TSWFFilterList& source) {
  // Assigned to itself, the list already holds its copy (emptying it first would lose it).
  if (&source == this) return;
  filters_.clear();
  // Each copy is a new filter made for the source's ID and then given the source's values.
  for (const auto& filter : source.filters_) AddFilter(filter->FilterID).Assign(*filter);
}

const TSWFFilterList& AbsentFilterList() {
  // One empty list, made on first use and shared by every caller.
  static const TSWFFilterList list;
  return list;
}

}  // namespace swf

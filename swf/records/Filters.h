// The display filters of PlaceObject3 and of the button records of DefineButton2: drop shadow,
// blur, glow, bevel, gradient glow, convolution, colour matrix and gradient bevel, and the filter
// list that owns them (a FILTERLIST in the file: a count byte, then per filter its ID and body).
#pragma once

#include "swf/AssignSource.h"
#include "swf/BitsEngine.h"
#include "swf/SWFTypes.h"
#include "swf/SmallObjects.h"

#include "platform/XMLNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

// Filter IDs: the table of the filters. Adding a filter (a newcomer's whole list; each step names
// the test that fails without it):
//   1. Its ID here, the next after the last.
//   2. Its name at that index of the filter names (kFilterNames, SWFConsts.cpp): the name of its
//      XML element. Without it: FilterCoverage.EveryFilterHasABodyRow ("every filter ID has its
//      name").
//   3. Its class below, a TSWFFilter of the ID (or a class that shares fields with one, as the
//      glow filters do the blur's) with ReadFromStream, WriteToStream, WriteToXML, ReadFromXML
//      and AssignFrom, and its case in TSWFFilterList::AddFilter (Filters.cpp), the one maker of
//      filters by ID.
//   4. A body written by hand in FilterBodies() (tests/swf/records/FiltersTest.cpp): its ID byte
//      and body, and the fields it reads. Without it: FilterCoverage.EveryFilterHasABodyRow names
//      the class.
//   5. A harness row of a PlaceObject3 holding it (PlacementRows(), tests/swf/tags/PlacementTest.cpp),
//      for the round trip through the file form and XML inside a tag.
inline constexpr std::uint8_t filterDropShadow = 0;
inline constexpr std::uint8_t filterBlur = 1;
inline constexpr std::uint8_t filterGlow = 2;
inline constexpr std::uint8_t filterBevel = 3;
inline constexpr std::uint8_t filterGradientGlow = 4;
inline constexpr std::uint8_t filterConvolution = 5;
inline constexpr std::uint8_t filterColorMatrix = 6;
inline constexpr std::uint8_t filterGradientBevel = 7;

// Reading raises when a body holds what the class cannot give back unchanged (a 16.16 value a
// float cannot hold exactly), so the tag that holds the filter stays raw with its bytes. Reserved
// bits are no such case: a reader keeps them as read (Reserved of the blur and convolution
// filters, kept choices of swf/KeptForms.h) and the writer gives them back. Writing raises
// ERangeError for a value beyond its field.
class TSWFFilter : public TSmallObject {
public:
  explicit TSWFFilter(std::uint8_t id) : FilterID(id) {}
  TSWFFilter(const TSWFFilter&) = delete;
  TSWFFilter& operator=(const TSWFFilter&) = delete;
  virtual ~TSWFFilter() = default;

  std::uint8_t FilterID;

  // A copy from a filter of the same class (EConvertError for another class).
  // Assigned to itself, the record stays as it is (AssignFrom is never handed the record
  // itself).
  void Assign(const TSWFFilter& source) {
    if (&source != this) AssignFrom(source);
  }
  // The body after the ID byte.
  virtual void ReadFromStream(TBitsEngine& be) = 0;
  // The ID byte, then the body.
  virtual void WriteToStream(TBitsEngine& be) const = 0;
  // Into the filter's element, created and named by the list.
  virtual void WriteToXML(const platform::IXMLNode& node) const = 0;
  virtual void ReadFromXML(const platform::IXMLNode& node) = 0;

protected:
  // The copy of Assign: each class copies its own fields after its base class's.
  virtual void AssignFrom(const TSWFFilter& source) = 0;
};

// A filter copies from one of its class with the same ID (a gradient bevel is a gradient glow
// of another ID); the message gives the IDs.
template <>
struct TAssignFamily<TSWFFilter> {
  static constexpr std::string_view Noun = "a filter";
  static std::string TypeName(const TSWFFilter& filter) { return std::to_string(filter.FilterID); }
  static bool Accepts(const TSWFFilter& source, const TSWFFilter& target) {
    return source.FilterID == target.FilterID;
  }
};

// The plain values of the filters, grouped so that Assign copies each group in one step; the
// colours and lists a filter owns are copied after them.
struct TSWFBlurFields {
  float BlurX = 0;
  float BlurY = 0;
  std::uint8_t Passes = 0;
  // The low 3 bits of a blur filter's passes byte, which the format reserves, kept as read (0 for
  // the filters that give those bits flags of their own).
  std::uint8_t Reserved = 0;
};

struct TSWFGlowFields {
  float Strength = 0;
  bool InnerGlow = false;
  bool Knockout = false;
  bool CompositeSource = true;
};

// The drop shadow's values, which the bevel and gradient filters hold too (with OnTop).
struct TSWFShadowFields {
  float Angle = 0;
  bool CompositeSource = true;
  float Distance = 0;
  bool InnerShadow = false;
  bool Knockout = false;
  float Strength = 0;
};

struct TSWFBevelFields : TSWFShadowFields {
  bool OnTop = false;
};

struct TSWFConvolutionFields {
  float Bias = 0;
  bool Clamp = false;
  float Divisor = 0;
  std::uint8_t MatrixX = 0;
  std::uint8_t MatrixY = 0;
  bool PreserveAlpha = false;
  // The bits of the flag byte above Clamp and PreserveAlpha, which the format reserves, held in
  // place as read (0xFC at most).
  std::uint8_t Reserved = 0;
};

// Blur: BlurX, BlurY (16.16) and the number of passes; the base of the shadow, glow and bevel
// filters.
class TSWFBlurFilter : public TSWFFilter, public TSWFBlurFields {
public:
  TSWFBlurFilter() : TSWFFilter(filterBlur) { Passes = 1; }

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  explicit TSWFBlurFilter(std::uint8_t id) : TSWFFilter(id) {}
  // "BlurX", "BlurY" (required) and "Passes" as a word ("Low" 1, "Medium" 2, "High" 3; "Low"
  // when absent; any other word 0) or, for a value without a word, as a number.
  void WriteBlurXML(const platform::IXMLNode& node) const;
  void ReadBlurXML(const platform::IXMLNode& node);

  void AssignFrom(const TSWFFilter& source) override;
};

// Glow: colour, blur, strength (8.8) and the flag byte.
class TSWFGlowFilter : public TSWFBlurFilter, public TSWFGlowFields {
public:
  TSWFGlowFilter();

  TSWFRGBA Color{true};

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFFilter& source) override;
};

// DropShadow: colour, blur, angle (radians) and distance (16.16), strength (8.8), flag byte.
class TSWFDropShadowFilter : public TSWFBlurFilter, public TSWFShadowFields {
public:
  TSWFDropShadowFilter();

  TSWFRGBA Color{false};

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFFilter& source) override;
};

// Bevel: shadow and highlight colours, blur, angle, distance, strength and the flag byte.
class TSWFBevelFilter : public TSWFBlurFilter, public TSWFBevelFields {
public:
  TSWFBevelFilter();

  TSWFRGBA ShadowColor{true};
  TSWFRGBA HighlightColor{true};

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFFilter& source) override;
};

// GradientGlow (and GradientBevel): a gradient of up to 255 colours and ratios, blur, angle,
// distance, strength and the flag byte.
class TSWFGradientGlowFilter : public TSWFBlurFilter, public TSWFBevelFields {
public:
  TSWFGradientGlowFilter();

  // The number of gradient entries (at most 255, the width of the count byte).
  std::size_t NumColors() const { return colors_.size(); }
  void SetNumColors(std::size_t count);
  // Entry i, 1-based; EListError outside 1..NumColors (SetNumColors first).
  TSWFRGBA& GetColor(std::size_t i);
  const TSWFRGBA& GetColor(std::size_t i) const;
  std::uint8_t GetRatio(std::size_t i) const;
  void SetRatio(std::size_t i, std::uint8_t ratio);

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  explicit TSWFGradientGlowFilter(std::uint8_t id);

private:
  std::vector<std::unique_ptr<TSWFRGBA>> colors_;
  std::vector<std::uint8_t> ratios_;

protected:
  void AssignFrom(const TSWFFilter& source) override;
};

class TSWFGradientBevelFilter : public TSWFGradientGlowFilter {
public:
  TSWFGradientBevelFilter() : TSWFGradientGlowFilter(filterGradientBevel) {}
};

// Convolution: a MatrixX by MatrixY matrix of floats, divisor, bias, default colour and flags.
// The floats go to XML through WriteSingleAttr ("Divisor", "Bias", "M0"...; a NaN that "NAN"
// cannot give back also as "DivisorBits" and so on).
class TSWFConvolutionFilter : public TSWFFilter, public TSWFConvolutionFields {
public:
  TSWFConvolutionFilter() : TSWFFilter(filterConvolution) {}

  TSWFRGBA Color{true};
  std::vector<float> Matrix;

  // Value i of the matrix; zeros are appended first until index i exists.
  float GetValue(std::size_t i);
  void SetValue(std::size_t i, float value);

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFFilter& source) override;
};

// ColorMatrix: the rows R, G, B and A of a 4 x 5 colour matrix (the fifth value of a row is its
// offset). Each value goes to XML through WriteSingleAttr ("R0" ... "A4", with "R0Bits" and so on
// for a NaN that "NAN" cannot give back).
class TSWFColorMatrixFilter : public TSWFFilter {
public:
  TSWFColorMatrixFilter() : TSWFFilter(filterColorMatrix) {}

  std::array<float, 20> Matrix{};

  // Value i, 0..19; EListError outside.
  float GetValue(std::size_t i) const;
  void SetValue(std::size_t i, float value);
  // The identity: values 0, 6, 12 and 18 are 1, all others 0.
  void ResetMatrix();
  // The matrix of a colour adjustment: brightness, contrast and saturation -100..100, hue
  // -180..180 (each clamped), computed in single precision as the format's tools do.
  void AdjustColor(std::int32_t brightness, std::int32_t contrast, std::int32_t saturation, std::int32_t hue);

  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  void WriteToXML(const platform::IXMLNode& node) const override;
  // The four adjustments "Brightness", "Contrast", "Saturation", "Hue" when any is present (0 when
  // absent), else the 20 values "R0" .. "A4".
  void ReadFromXML(const platform::IXMLNode& node) override;

protected:
  void AssignFrom(const TSWFFilter& source) override;
};

// An owning list of at most 255 filters in file order.
class TSWFFilterList {
public:
  TSWFFilterList() = default;
  TSWFFilterList(const TSWFFilterList&) = delete;
  TSWFFilterList& operator=(const TSWFFilterList&) = delete;

  // A new filter of the class of the ID, appended. EConvertError for an ID above 7.
  TSWFFilter& AddFilter(std::uint8_t id);
  // The filter at an index; EListError outside the list.
  TSWFFilter& GetFilter(std::size_t index) const;
  std::size_t Count() const { return filters_.size(); }
  void Clear() { filters_.clear(); }

  // Appends the filters of a FILTERLIST.
  void ReadFromStream(TBitsEngine& be);
  // The count byte, then each filter. ERangeError for more than 255 filters.
  void WriteToStream(TBitsEngine& be) const;
  void WriteToXML(const platform::IXMLNode& node) const;
  // Appends one filter per child element, by the element's name (a name that is no filter name
  // reads as a drop shadow).
  void ReadFromXML(const platform::IXMLNode& node);
  // Empties the list and appends copies of the source's filters (assigned to itself, the list
  // stays as it is).
  void Assign(const TSWFFilterList& source);

private:
  std::vector<std::unique_ptr<TSWFFilter>> filters_;
};

// What an owner's getter makes of an absent filter list, for the const writers.
const TSWFFilterList& AbsentFilterList();

}  // namespace swf

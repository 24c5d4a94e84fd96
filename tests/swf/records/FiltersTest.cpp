// The file form of each filter against bodies written by hand from the published filter records:
// the fields in their order and widths, the flag bits, and the same bytes written back.
#include "swf/records/Filters.h"

#include "TagFixtures.h"

#include "support/ClassName.h"
#include "support/TestSupport.h"

#include "swf/SWFConsts.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeinfo>
#include <vector>

using namespace swf;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

struct TFilterBody {
  const char* Name;
  // The ID byte and the body.
  Bytes Filter;
  std::function<void(const TSWFFilter&)> Check;
};

template <typename T>
const T& As(const TSWFFilter& filter) {
  const T* typed = dynamic_cast<const T*>(&filter);
  if (typed == nullptr) throw std::bad_cast();
  return *typed;
}

}  // namespace

namespace {

// One body written by hand for each filter ID at least (FilterCoverage.EveryFilterHasABodyRow).
const std::vector<TFilterBody>& FilterBodies() {
  static const std::vector<TFilterBody> rows = {
      // Colour 11 22 33 44, blur 4 and 2.5, angle 1, distance 5, strength 1.5 (8.8), inner
      // shadow, knockout, composite source and 3 passes.
      {"DropShadow",
       Hex("00 11 22 33 44 00 00 04 00 00 80 02 00 00 00 01 00 00 00 05 00 80 01 E3"),
       [](const TSWFFilter& f) {
         const auto& s = As<TSWFDropShadowFilter>(f);
         EXPECT_EQ(s.Color.GetRGBA(), 0x44332211u);
         EXPECT_EQ(s.BlurX, 4.0f);
         EXPECT_EQ(s.BlurY, 2.5f);
         EXPECT_EQ(s.Angle, 1.0f);
         EXPECT_EQ(s.Distance, 5.0f);
         EXPECT_EQ(s.Strength, 1.5f);
         EXPECT_TRUE(s.InnerShadow && s.Knockout && s.CompositeSource);
         EXPECT_EQ(s.Passes, 3);
       }},
      // Blur 10 and 0.25; 3 passes are the byte 0x18.
      {"Blur", Hex("01 00 00 0A 00 00 40 00 00 18"),
       [](const TSWFFilter& f) {
         const auto& b = As<TSWFBlurFilter>(f);
         EXPECT_EQ(b.BlurX, 10.0f);
         EXPECT_EQ(b.BlurY, 0.25f);
         EXPECT_EQ(b.Passes, 3);
       }},
      // Colour FF 00 00 80, blur 6 and 6, strength 2, inner glow, composite source, 2 passes.
      {"Glow", Hex("02 FF 00 00 80 00 00 06 00 00 00 06 00 00 02 A2"),
       [](const TSWFFilter& f) {
         const auto& g = As<TSWFGlowFilter>(f);
         EXPECT_EQ(g.Color.GetRGBA(), 0x800000FFu);
         EXPECT_EQ(g.BlurY, 6.0f);
         EXPECT_EQ(g.Strength, 2.0f);
         EXPECT_TRUE(g.InnerGlow && g.CompositeSource);
         EXPECT_FALSE(g.Knockout);
         EXPECT_EQ(g.Passes, 2);
       }},
      // Shadow colour, highlight colour, blur 5 and 5, angle 0.5, distance 3, strength 1,
      // composite source, on top, 1 pass.
      {"Bevel", Hex("03 00 00 00 FF FF FF FF FF 00 00 05 00 00 00 05 00 00 80 00 00 00 00 03 00 00 01 31"),
       [](const TSWFFilter& f) {
         const auto& b = As<TSWFBevelFilter>(f);
         EXPECT_EQ(b.ShadowColor.GetRGBA(), 0xFF000000u);
         EXPECT_EQ(b.HighlightColor.GetRGBA(), 0xFFFFFFFFu);
         EXPECT_EQ(b.Angle, 0.5f);
         EXPECT_EQ(b.Distance, 3.0f);
         EXPECT_EQ(b.Strength, 1.0f);
         EXPECT_TRUE(b.CompositeSource && b.OnTop);
         EXPECT_FALSE(b.InnerShadow);
         EXPECT_EQ(b.Passes, 1);
       }},
      // Two colours, then their ratios 0 and 255, blur 8 and 8, angle 1, distance 2, strength
      // 0.5, knockout, 15 passes.
      {"GradientGlow",
       Hex("04 02 01 02 03 04 05 06 07 08 00 FF 00 00 08 00 00 00 08 00 00 00 01 00 00 00 02 00 80 00 4F"),
       [](const TSWFFilter& f) {
         const auto& g = As<TSWFGradientGlowFilter>(f);
         ASSERT_EQ(g.NumColors(), 2u);
         EXPECT_EQ(g.GetColor(1).GetRGBA(), 0x04030201u);
         EXPECT_EQ(g.GetColor(2).GetRGBA(), 0x08070605u);
         EXPECT_EQ(g.GetRatio(1), 0);
         EXPECT_EQ(g.GetRatio(2), 255);
         EXPECT_EQ(g.Angle, 1.0f);
         EXPECT_EQ(g.Distance, 2.0f);
         EXPECT_EQ(g.Strength, 0.5f);
         EXPECT_TRUE(g.Knockout);
         EXPECT_FALSE(g.CompositeSource);
         EXPECT_EQ(g.Passes, 15);
       }},
      // A 2 x 1 matrix of 1 and -2, divisor 9, bias 0.5, colour 7F 01 02 03, clamp and
      // preserve alpha.
      {"Convolution", Hex("05 02 01 00 00 10 41 00 00 00 3F 00 00 80 3F 00 00 00 C0 7F 01 02 03 03"),
       [](const TSWFFilter& f) {
         const auto& c = As<TSWFConvolutionFilter>(f);
         EXPECT_EQ(c.MatrixX, 2);
         EXPECT_EQ(c.MatrixY, 1);
         EXPECT_EQ(c.Divisor, 9.0f);
         EXPECT_EQ(c.Bias, 0.5f);
         EXPECT_EQ(c.Matrix, (std::vector<float>{1.0f, -2.0f}));
         EXPECT_EQ(c.Color.GetRGBA(), 0x0302017Fu);
         EXPECT_TRUE(c.Clamp && c.PreserveAlpha);
       }},
      // Value 0 is 1, value 19 is 0.5, the others 0.
      {"ColorMatrix",
       testsupport::Concat({Hex("06 00 00 80 3F"), Bytes(18 * 4, 0), Hex("00 00 00 3F")}),
       [](const TSWFFilter& f) {
         const auto& m = As<TSWFColorMatrixFilter>(f);
         EXPECT_EQ(m.GetValue(0), 1.0f);
         EXPECT_EQ(m.GetValue(1), 0.0f);
         EXPECT_EQ(m.GetValue(19), 0.5f);
       }},
      // One colour FF 00 00 FF at ratio 128, no blur, strength 1, inner shadow and on top.
      {"GradientBevel",
       Hex("07 01 FF 00 00 FF 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 90"),
       [](const TSWFFilter& f) {
         const auto& g = As<TSWFGradientBevelFilter>(f);
         ASSERT_EQ(g.NumColors(), 1u);
         EXPECT_EQ(g.GetColor(1).GetRGBA(), 0xFF0000FFu);
         EXPECT_EQ(g.GetRatio(1), 128);
         EXPECT_EQ(g.Strength, 1.0f);
         EXPECT_TRUE(g.InnerShadow && g.OnTop);
         EXPECT_EQ(g.Passes, 0);
       }},
  };
  return rows;
}

}  // namespace

TEST(Filters, BodiesWrittenByHandReadTheirFieldsAndComeBackIdentical) {
  for (const TFilterBody& item : FilterBodies()) {
    SCOPED_TRACE(item.Name);
    Bytes list = {1};
    list.insert(list.end(), item.Filter.begin(), item.Filter.end());
    TBitsEngine in(list.data(), list.size());
    TSWFFilterList filters;
    filters.ReadFromStream(in);
    EXPECT_TRUE(in.AtEnd()) << in.BytesLeft() << " bytes left";
    ASSERT_EQ(filters.Count(), 1u);
    EXPECT_EQ(filters.GetFilter(0).FilterID, item.Filter[0]);
    item.Check(filters.GetFilter(0));
    EXPECT_EQ(swftest::RecordBytes(filters), list);
    // Assigned to itself, a filter and a list stay as they are.
    filters.GetFilter(0).Assign(filters.GetFilter(0));
    filters.Assign(filters);
    EXPECT_EQ(swftest::RecordBytes(filters), list) << "assigned to itself";
  }
}

// Every ID the filter list makes a filter of has a body row above, which names the filter's class
// when it has none.
TEST(FilterCoverage, EveryFilterHasABodyRow) {
  std::set<std::uint8_t> rows;
  for (const TFilterBody& item : FilterBodies()) rows.insert(item.Filter.at(0));
  std::size_t ids = 0;
  for (unsigned id = 0; id < 256; ++id) {
    TSWFFilterList list;
    try {
      list.AddFilter(static_cast<std::uint8_t>(id));
    } catch (const platform::EConvertError&) {
      continue;
    }
    ++ids;
    EXPECT_TRUE(rows.count(static_cast<std::uint8_t>(id)) != 0)
        << "filter " << id << " (" << (id < FilterNames().size() ? FilterNames()[id] : "no name") << ", class "
        << testsupport::ClassNameOf(list.GetFilter(0))
        << ") has no body row: add one to FilterBodies() in tests/swf/records/FiltersTest.cpp";
  }
  EXPECT_EQ(ids, FilterNames().size()) << "every filter ID has its name";
}

// The passes are 5 bits in the shadow, blur and glow filters and 4 in the bevel and gradient
// filters: a count beyond them is refused, never cut.
TEST(Filters, PassesBeyondTheirFieldAreRefused) {
  const struct {
    const char* Name;
    std::uint8_t ID;
    std::uint8_t Passes;
    const char* Message;
  } cases[] = {
      {"blur 31", filterBlur, 31, nullptr},
      {"blur 32", filterBlur, 32, "Filter passes: value 32 does not fit in a 5-bit field"},
      {"drop shadow 32", filterDropShadow, 32, "Filter passes: value 32 does not fit in a 5-bit field"},
      {"bevel 15", filterBevel, 15, nullptr},
      {"bevel 16", filterBevel, 16, "Filter passes: value 16 does not fit in a 4-bit field"},
      {"gradient glow 16", filterGradientGlow, 16, "Filter passes: value 16 does not fit in a 4-bit field"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    TSWFFilterList list;
    dynamic_cast<TSWFBlurFilter&>(list.AddFilter(item.ID)).Passes = item.Passes;
    if (item.Message == nullptr) {
      EXPECT_NO_THROW(swftest::RecordBytes(list));
      continue;
    }
    try {
      swftest::RecordBytes(list);
      ADD_FAILURE() << "written";
    } catch (const platform::ERangeError& e) {
      EXPECT_EQ(e.Message(), item.Message);
    }
  }
}

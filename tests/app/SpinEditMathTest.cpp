// The spin edit's formulas: text form, reading, stepping, layout, gauge and track bar.
#include "app/SpinEditMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace app::spinedit;

// A unit follows the number after one blank, and the separator replaces the full stop: 2.25 at
// precision 1 under a comma gives "2,3".
TEST(SpinEditText, Format) {
  struct Case {
    double value;
    int precision;
    const char* unit;
    const char* separator;
    const char* text;
  };
  // At precision -1 the rows keep four significant digits and drop trailing zeros: 1234.5678 gives
  // 1235 and 123456 gives 123500.
  const Case cases[] = {
      {24.4, 0, "", ".", "24"},
      {12.5, 0, "", ".", "13"},  // halves away from zero, as the text form rounds
      {5, 0, "px", ".", "5 px"},
      {0.5, 6, "", ".", "0.500000"},
      {2.25, 1, "", ",", "2,3"},
      {1234.5678, -1, "", ".", "1235"},
      {123456, -1, "", ".", "123500"},  // no exponent: it would not read back
      {0.5, -1, "%", ".", "0.5 %"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatValue(c.value, c.precision, c.unit, c.separator), c.text) << c.value;
  }
  // Any precision is held within -1..6: -5 becomes -1 and 7 becomes 6.
  EXPECT_EQ(NormalisePrecision(-5), -1);
  EXPECT_EQ(NormalisePrecision(7), 6);
  EXPECT_EQ(NormalisePrecision(3), 3);
}

// A unit is cut only when a blank past the first character stands before it, and the leading blank
// goes too; with no unit in the text the cut falls at that blank.
TEST(SpinEditText, RemoveUnit) {
  struct Case {
    const char* text;
    const char* unit;
    const char* number;
  };
  const Case cases[] = {
      {"5 px", "px", "5"},
      {"125 px", "px", "125"},
      {" 5 px", "px", "5"},
      {"5px", "px", "5px"},        // unit at position 2, no blank
      {"px", "px", "px"},
      {"1 000", "px", "1"},        // no unit: the text before the first blank
      {" 12", "px", " 12"},        // a blank at position 1 does not count
      {"1 000", "", "1 000"},      // without a unit nothing is removed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveUnit(c.text, c.unit), c.number) << c.text;
  }
}

// Blanks are skipped and the digits end at a letter, so "12abc" is 12; a second sign, a second
// separator or no leading digit gives nullopt, while "" and "-" read as 0.
TEST(SpinEditText, Parse) {
  struct Case {
    const char* text;
    const char* separator;
    std::optional<double> value;
  };
  // The separator is matched as a whole string, of one byte or two; under a comma the full stop
  // counts for nothing, so "1.5" reads 15.
  const Case cases[] = {
      {"", ".", 0.0},
      {"-", ".", 0.0},
      {"12", ".", 12.0},
      {"-5", ".", -5.0},
      {"+7", ".", 7.0},
      {"1 000", ".", 1000.0},
      {"12abc", ".", 12.0},
      {".5", ".", 0.5},
      {"5.", ".", 5.0},
      {"-.5", ".", -0.5},
      {"1,5", ",", 1.5},
      {"1.5", ",", 15.0},  // a full stop is no separator under a decimal comma
      {"1\xD9\xAB" "5", "\xD9\xAB", 1.5},
      {"1-2", ".", std::nullopt},
      {"--5", ".", std::nullopt},
      {"1.2.3", ".", std::nullopt},
      {"abc", ".", std::nullopt},
      {"a-", ".", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseValue(c.text, c.separator), c.value) << c.text;
  }
}

TEST(SpinEditValue, ClampAndStep) {
  EXPECT_EQ(ClampValue(0, 1, 200), 1);
  EXPECT_EQ(ClampValue(500, 1, 200), 200);
  EXPECT_EQ(ClampValue(50, 1, 200), 50);
  EXPECT_EQ(ClampValue(-1e9, 0, 0), -1e9);  // equal limits: no limit

  struct Step {
    double value, min, max, increment, up, down;
  };
  // Steps stop at a limit, so 199.5 up gives 200 and 1.5 down gives 1, while 198.5 up keeps its
  // fraction as 199.5; with equal limits, 7 moves freely by 2.5.
  const Step steps[] = {
      {10, 1, 200, 1, 11, 9},
      {200, 1, 200, 1, 200, 199},
      {199.5, 1, 200, 1, 200, 198.5},
      {199, 1, 200, 1, 200, 198},
      {198.5, 1, 200, 1, 199.5, 197.5},
      {1, 1, 200, 1, 2, 1},
      {1.5, 1, 200, 1, 2.5, 1},
      {2, 1, 200, 1, 3, 1},
      {0, 0, 0, 1, 1, -1},    // no limits: one increment either way
      {7, 5, 5, 2.5, 9.5, 4.5},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(StepUp(s.value, s.min, s.max, s.increment), s.up) << s.value;
    EXPECT_EQ(StepDown(s.value, s.min, s.max, s.increment), s.down) << s.value;
  }
}

// Halves go to even, values past the int64 range saturate to its limits, and NaN gives 0.
TEST(SpinEditValue, RoundToInt64) {
  EXPECT_EQ(RoundToInt64(2.5), 2);
  EXPECT_EQ(RoundToInt64(3.5), 4);
  EXPECT_EQ(RoundToInt64(-2.5), -2);
  EXPECT_EQ(RoundToInt64(2.4999), 2);
  EXPECT_EQ(RoundToInt64(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RoundToInt64(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundToInt64(std::nan("")), 0);
  // The quotient rounds the same way: 37 / 25 = 1.48 gives 25, and 37.5 / 25 = 1.5 gives 2 x 25 =
  // 50; an increment of 0 changes nothing.
  EXPECT_EQ(RoundToIncrement(37, 25), 25);
  EXPECT_EQ(RoundToIncrement(37.5, 25), 50);
  EXPECT_EQ(RoundToIncrement(37.3, 0), 37.3);
}

// Shown or hidden, the panel ends at 96 (67 + 29 and 80 + 16), the width 100 less 4; without the
// drop button it is 13 pixels narrower.
TEST(SpinEditLayout, Parts) {
  TLayout shown = Layout(100, 30, 4, true);
  EXPECT_EQ(shown.Panel, (TRect{67, 0, 29, 22}));
  EXPECT_EQ(shown.UpDown, (TRect{1, 1, 13, 20}));
  EXPECT_EQ(shown.DropButton, (TRect{15, 1, 13, 20}));
  EXPECT_EQ(shown.Gauge, (TRect{0, 21, 96, 6}));
  TLayout hidden = Layout(100, 30, 4, false);
  EXPECT_EQ(hidden.Panel, (TRect{80, 0, 16, 22}));
  EXPECT_EQ(hidden.DropButton, TRect{});
  // 4 x 1 + 13 + 13 / 4 + 4 + 3
  EXPECT_EQ(MinimumHeight(1, 13, 13, 4), 27);
  // Same formula: 4 x 1 + 16 + 12 / 4 + 0 + 3 = 26, with the division dropping its remainder.
  EXPECT_EQ(MinimumHeight(1, 16, 12, 0), 4 + 16 + 3 + 0 + 3);
}

// When the gauge's two limits are equal, the spin edit's own limits, 1..200, are used.
TEST(SpinEditGauge, RangeAndPress) {
  TRange own = GaugeRange(0, 0, 1, 200);
  EXPECT_EQ(own.Min, 1);
  EXPECT_EQ(own.Max, 200);
  TRange gauge = GaugeRange(-10, 10, 1, 200);
  EXPECT_EQ(gauge.Min, -10);
  EXPECT_EQ(gauge.Max, 10);

  // Two pixels of the width are border, so 102 leaves 100 and x 50 gives 50; with 25 as the last
  // argument, 40 rounds to 50; an empty range or no usable width gives nullopt.
  EXPECT_EQ(GaugeValueAt(50, 102, {0, 100}, 0), 50.0);
  EXPECT_EQ(GaugeValueAt(40, 102, {0, 100}, 25), 50.0);
  EXPECT_EQ(GaugeValueAt(50, 102, {5, 5}, 0), std::nullopt);
  EXPECT_EQ(GaugeValueAt(1, 2, {0, 100}, 0), std::nullopt);
}

TEST(SpinEditGauge, Bar) {
  const TRange range{0, 100};
  // The position is 1 plus the value's share of width - 1, so 50 gives 51; with no range it spans
  // 100 from its min, so 50 gives 1 + 45.
  EXPECT_EQ(GaugePosition(0, range, 101), 1);
  EXPECT_EQ(GaugePosition(50, range, 101), 51);
  EXPECT_EQ(GaugePosition(100, range, 101), 100);  // at most the client width - 1
  EXPECT_EQ(GaugePosition(50, {5, 5}, 101), 46);  // no range: 100 wide

  // With the centre at the minimum, the bar runs from 0 to the value's position and no centre line
  // is drawn; a value below the range hides the bar.
  TGaugeBar fromLeft = GaugeBar(25, range, 0, 101);
  EXPECT_TRUE(fromLeft.Visible);
  EXPECT_EQ(fromLeft.From, 0);
  EXPECT_EQ(fromLeft.To, 26);
  EXPECT_EQ(fromLeft.CentreLine, -1);
  EXPECT_FALSE(GaugeBar(-10, range, 0, 101).Visible);

  // With a centre inside the range, the bar spans the value's position to the centre's, and the
  // line stays at 51 even when the bar vanishes.
  TGaugeBar aroundCentre = GaugeBar(25, range, 50, 101);
  EXPECT_TRUE(aroundCentre.Visible);
  EXPECT_EQ(aroundCentre.From, 26);
  EXPECT_EQ(aroundCentre.To, 51);
  EXPECT_EQ(aroundCentre.CentreLine, 51);
  TGaugeBar atCentre = GaugeBar(50, range, 50, 101);
  EXPECT_FALSE(atCentre.Visible);
  EXPECT_EQ(atCentre.CentreLine, 51);
  // A centre point on the range's edge is no centre point.
  EXPECT_EQ(GaugeBar(25, range, 100, 101).CentreLine, -1);
}

// With a centre, the share is the distance from it, so 25 and 75 both give the halfway grey.
TEST(SpinEditGauge, Colour) {
  const TRange range{0, 100};
  EXPECT_EQ(GaugeColor(0, range, 0, 0x000000, 0xFFFFFF), 0x000000);     // f = 1
  EXPECT_EQ(GaugeColor(50, range, 0, 0x000000, 0xFFFFFF), 0x808080);    // f = 129
  EXPECT_EQ(GaugeColor(100, range, 0, 0x000000, 0xFFFFFF), 0xFFFFFF);   // f = 257, kept a byte
  EXPECT_EQ(GaugeColor(500, range, 0, 0x000000, 0xFFFFFF), 0xFFFFFF);   // clamped into the range
  EXPECT_EQ(GaugeColor(75, range, 50, 0x000000, 0xFFFFFF), 0x808080);   // 25 of 50 from the centre
  EXPECT_EQ(GaugeColor(25, range, 50, 0x000000, 0xFFFFFF), 0x808080);
  EXPECT_EQ(GaugeColor(50, range, 0, 0xFFFFFF, 0x000000), 0x7F7F7F);    // toward zero
}

// The reversed flag counts down from 1000, so 25 gives 750; with no range, 55 gives (55 - 5) / 100
// of 1000.
TEST(SpinEditTrackBar, PositionAndValue) {
  EXPECT_EQ(TrackPosition(50, 0, 100, false), 500);
  EXPECT_EQ(TrackPosition(25, 0, 100, false), 250);
  EXPECT_EQ(TrackPosition(25, 0, 100, true), 750);
  EXPECT_EQ(TrackPosition(150, 0, 100, false), 1000);
  EXPECT_EQ(TrackPosition(-10, 0, 100, false), 0);
  EXPECT_EQ(TrackPosition(55, 5, 5, false), 500);  // no range: 100 wide

  // Channel 115, thumb 14: 101 pixels of travel, the thumb's centre under the pointer.
  EXPECT_EQ(TrackValue(7, 115, 14, 0, 101, 0), 0.0);
  // Half the thumb, 7, is taken off the pointer over a travel of 115 - 14 = 101: 57 gives 50,
  // anything below 7 gives 0, and anything past the travel gives 101.
  EXPECT_EQ(TrackValue(0, 115, 14, 0, 101, 0), 0.0);
  EXPECT_EQ(TrackValue(57, 115, 14, 0, 101, 0), 50.0);
  EXPECT_EQ(TrackValue(500, 115, 14, 0, 101, 0), 101.0);
  // 61 - 7 = 54, which rounds to 50, a multiple of 10.
  EXPECT_EQ(TrackValue(61, 115, 14, 0, 101, 10), 50.0);
  // A 10-pixel channel is narrower than the 14-pixel thumb, which leaves no travel.
  EXPECT_EQ(TrackValue(5, 10, 14, 0, 100, 0), std::nullopt);
}

}  // namespace

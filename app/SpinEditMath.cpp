/*
 * Pure arithmetic behind a spin edit with a gauge and a track bar: value text and back, clamping
 * and stepping within a range, rounding, and mapping values to gauge pixels, colours and track
 * positions, plus the control's sub-rectangles from its size. No function holds state; each works
 * only from its arguments. Rounding goes through RoundHalfEven, and NaN maps to a fixed result: -1
 * for a pixel, 0 for a track position, a colour fraction or an int64.
 */
#include "app/SpinEditMath.h"

#include "app/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace app::spinedit {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks and control characters off both ends.
std::string Trim(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

// Rounds to the nearest integer, halves to even, as a double.
double RoundHalfEven(double value) {
  // 2.5 gives 2 and 3.5 gives 4; for -2.5 the floor is -3, which is odd, so the result is -2.
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// A pixel position kept in the int range (NaN to -1, which draws nothing).
int ToPixel(double value, int highest) {
  if (std::isnan(value)) return -1;
  // std::clamp needs its low bound not above its high one, hence the max with -1 for a highest
  // below -1.
  return static_cast<int>(std::clamp(value, -1.0, static_cast<double>(std::max(highest, -1))));
}

}  // namespace

int NormalisePrecision(int precision) { return std::clamp(precision, -1, 6); }

std::string FormatValue(double value, int precision, const std::string& unit,
                        std::string_view separator) {
  // A negative precision selects FormatGeneral with 4 as its digit count; otherwise fixed decimals
  // are capped at 6, so 9 gives six decimals.
  std::string text = precision < 0 ? FormatGeneral(value, 4, separator)
                                   : FormatFixed(value, NormalisePrecision(precision), separator);
  // RemoveUnit relies on this blank in front of the unit.
  if (!unit.empty()) text += " " + unit;
  return text;
}

std::string RemoveUnit(const std::string& text, const std::string& unit) {
  if (unit.empty()) return text;
  // Positions count from 1 here: the unit needs at least two characters in front of it.
  std::size_t at = text.find(unit);
  // "12.5 px" with unit "px" finds it at index 5 and gives "12.5"; a unit at index 0 or 1 is not
  // taken as the unit, and the first blank not at index 0 cuts the text instead.
  if (at != std::string::npos && at + 1 >= 3) return Trim(text.substr(0, at));
  std::size_t blank = text.find(' ');
  if (blank != std::string::npos && blank + 1 >= 2) return text.substr(0, blank);
  return text;
}

std::optional<double> ParseValue(const std::string& text, std::string_view separator) {
  // A field being typed, empty or a lone minus, reads as 0 rather than failing.
  if (text.empty() || text == "-") return 0.0;
  // The text as digits, minus signs and separators; a separator is kept as '.'.
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
      kept += '.';
      i += separator.size();
      continue;
    }
    if (IsDigit(text[i]) || text[i] == '-') kept += text[i];
    ++i;
  }
  // A bare separator at either end is padded, so ",5" reads 0.5 and "5," reads 5.0.
  if (!kept.empty() && kept.front() == '.') kept.insert(kept.begin(), '0');
  if (!kept.empty() && kept.back() == '.') kept += '0';
  // What is left must be an optional minus, digits, and at most one separator.
  std::size_t i = 0;
  if (i < kept.size() && kept[i] == '-') ++i;
  std::size_t digits = 0;
  bool point = false;
  // A second minus or a second separator makes the text invalid, so "1-2" gives no value.
  for (; i < kept.size(); ++i) {
    if (IsDigit(kept[i])) {
      ++digits;
    } else if (kept[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  double value = 0;
  auto result =
      std::from_chars(kept.data(), kept.data() + kept.size(), value, std::chars_format::fixed);
  // A value outside the double range makes from_chars report an error, which gives no value.
  if (result.ec != std::errc() || result.ptr != kept.data() + kept.size()) return std::nullopt;
  return value;
}

double ClampValue(double value, double minValue, double maxValue) {
  // Equal bounds mean no limits; StepUp and StepDown then step without a cap as well.
  if (maxValue == minValue) return value;
  if (value <= minValue) return minValue;
  if (value >= maxValue) return maxValue;
  return value;
}

double StepUp(double value, double minValue, double maxValue, double increment) {
  if (minValue == maxValue) return value + increment;
  // With a maximum of 10 and an increment of 1, 8 steps to 9 and 9.5 steps to 10.
  return value < maxValue - increment ? value + increment : maxValue;
}

double StepDown(double value, double minValue, double maxValue, double increment) {
  if (minValue == maxValue) return value - increment;
  return value > minValue + increment ? value - increment : minValue;
}

std::int64_t RoundToInt64(double value) {
  if (std::isnan(value)) return 0;
  double rounded = RoundHalfEven(value);
  // 2^63 is the first double above the int64 range.
  constexpr double Limit = 9223372036854775808.0;
  if (rounded >= Limit) return std::numeric_limits<std::int64_t>::max();
  // -2^63 is exact as a double and lies inside the range, so only values below it saturate.
  if (rounded < -Limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

double RoundToIncrement(double value, double increment) {
  // The negated test also rejects NaN as well as zero and negative increments.
  if (!(increment > 0)) return value;
  return RoundHalfEven(value / increment) * increment;
}

TLayout Layout(int width, int height, int gaugeHeight, bool dropButtonVisible) {
  int buttonWidth = dropButtonVisible ? DropButtonWidth : 0;
  TLayout layout;
  // The panel is right-aligned and ends 4 pixels short of the right edge; its height leaves the
  // gauge and 4 pixels below it. Without the drop button, DropButton keeps its default.
  layout.Panel = {width - UpDownWidth - buttonWidth - 7, 0, buttonWidth + UpDownWidth + 3,
                  height - gaugeHeight - 4};
  layout.UpDown = {1, 1, UpDownWidth, layout.Panel.Height - 2};
  if (dropButtonVisible) layout.DropButton = {15, 1, DropButtonWidth, layout.Panel.Height - 2};
  layout.Gauge = {0, height - gaugeHeight - 5, width - 4, gaugeHeight + 2};
  return layout;
}

int MinimumHeight(int borderHeight, int fontHeight, int systemFontHeight, int gaugeHeight) {
  // With borders of 2, a font of 13, a system font of 16 and a gauge of 6: 8 + 13 + 3 + 6 + 3 =
  // 33.
  return 4 * borderHeight + fontHeight + std::min(systemFontHeight, fontHeight) / 4 + gaugeHeight +
         3;
}

TRange GaugeRange(double gaugeMin, double gaugeMax, double minValue, double maxValue) {
  // Gauge bounds of 0 and 0 make the gauge follow the value range.
  if (gaugeMin == 0 && gaugeMax == 0) return {minValue, maxValue};
  return {gaugeMin, gaugeMax};
}

std::optional<double> GaugeValueAt(int x, int gaugeWidth, TRange range, double incrementGauge) {
  // There is no value for an empty or NaN range or for a gauge 2 pixels wide or less; over 0 to
  // 100 with a width of 102, x = 50 gives 50.
  if (!(range.Width() > 0) || gaugeWidth - 2 <= 0) return std::nullopt;
  double value = range.Min + range.Width() * x / (gaugeWidth - 2);
  return RoundToIncrement(value, incrementGauge);
}

int GaugePosition(double value, TRange range, int clientWidth) {
  double width = range.Width() > 0 ? range.Width() : 100;
  // Pixels count from 1; over 0 to 100 with a client width of 101, the value 50 ends at 51, and
  // 100 gives 101, held at 100. An empty range counts as 100 wide.
  double end = RoundHalfEven((value - range.Min) * (clientWidth - 1) / width + 1);
  return ToPixel(end, clientWidth - 1);
}

TGaugeBar GaugeBar(double value, TRange range, double aroundCenter, int clientWidth) {
  TGaugeBar bar;
  int end = GaugePosition(value, range, clientWidth);
  // With the centre strictly inside the range, the bar spans from the centre to the value and
  // vanishes when they are equal; otherwise it runs from 0 and shows once its end passes 0.
  if (aroundCenter > range.Min && aroundCenter < range.Max) {
    int centre = GaugePosition(aroundCenter, range, clientWidth);
    bar.From = std::min(centre, end);
    bar.To = std::max(centre, end);
    bar.Visible = value != aroundCenter;
    bar.CentreLine = centre;
  } else {
    bar.From = 0;
    bar.To = end;
    bar.Visible = end > 0;
  }
  return bar;
}

TColor GaugeColor(double value, TRange range, double aroundCenter, TColor begin, TColor end) {
  double width = range.Width() > 0 ? range.Width() : 100;
  if (range.Width() > 0) value = std::clamp(value, range.Min, range.Max);
  double fraction;
  if (aroundCenter > range.Min && aroundCenter < range.Max) {
    double side = value >= aroundCenter ? range.Max - aroundCenter : aroundCenter - range.Min;
    // The fraction is measured along the value's own side of the centre: over 0 to 100 with a
    // centre of 50, the value 75 gives 25 × 256 / 50 + 1 = 129.
    fraction = RoundHalfEven(std::fabs(value - aroundCenter) * 256 / side + 1);
  } else {
    fraction = RoundHalfEven((value - range.Min) * 256 / width + 1);
  }
  if (std::isnan(fraction)) fraction = 0;
  auto f = static_cast<int>(std::clamp(fraction, 0.0, 257.0));
  TRGBBytes a = SplitRGB(begin);
  TRGBBytes b = SplitRGB(end);
  // The ramp runs one step past its end at the top of the range: the channel stays a byte.
  auto channel = [f](int from, int to) {
    return static_cast<std::uint8_t>(std::clamp(from + (to - from) * f / 256, 0, 255));
  };
  return MakeRGB(channel(a.Red, b.Red), channel(a.Green, b.Green), channel(a.Blue, b.Blue));
}

int TrackPosition(double value, double minValue, double maxValue, bool vertical) {
  double width = maxValue - minValue > 0 ? maxValue - minValue : 100;
  // Over 0 to 10 the value 2.5 gives 250; vertically that becomes 750, so the top of the track is
  // the maximum.
  double position = RoundHalfEven((value - minValue) * 1000 / width);
  int track = std::isnan(position) ? 0 : static_cast<int>(std::clamp(position, 0.0, 1000.0));
  return vertical ? 1000 - track : track;
}

std::optional<double> TrackValue(int distance, int channelLength, int thumbLength,
                                 double minValue, double maxValue, double incrementGauge) {
  int b = channelLength - thumbLength;
  // b is the thumb's travel; a thumb as long as the channel leaves no value.
  if (b <= 0) return std::nullopt;
  // The value follows the thumb's centre under the pointer.
  int a = std::clamp(distance - thumbLength / 2, 0, b);
  // With a channel of 110, a thumb of 10 and a distance of 55, a = 50 of b = 100 gives the middle
  // of the range.
  double value = minValue + (maxValue - minValue) * a / b;
  return RoundToIncrement(value, incrementGauge);
}

}  // namespace app::spinedit

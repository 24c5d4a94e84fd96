// The arithmetic of the numeric spin edit, free of widgets: its text form, stepping, layout,
// gauge and pop-up track bar.
#pragma once

#include "app/ColorUtils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app::spinedit {

// Decimals of the text: -1 (four significant digits) up to 6.
int NormalisePrecision(int precision);

// The value as the edit shows it: four significant digits for precision -1, else that many
// decimals; then a blank and the unit when there is one.
std::string FormatValue(double value, int precision, const std::string& unit,
                        std::string_view separator);

// The number part of a text that may carry the unit behind it.
std::string RemoveUnit(const std::string& text, const std::string& unit);

// A text without its unit read as a number: empty or a lone "-" give 0; every character but
// digits, "-" and the separator is dropped first. Nothing when what remains is no number
// ("1-2", "1.2.3", "abc").
std::optional<double> ParseValue(const std::string& text, std::string_view separator);

// The value kept between the limits; equal limits mean no limit.
double ClampValue(double value, double minValue, double maxValue);

// The value after the upper and the lower arrow: one increment, or the limit when the increment
// would reach or pass it. Without limits (equal limits) the arrows always step by the increment.
double StepUp(double value, double minValue, double maxValue, double increment);
double StepDown(double value, double minValue, double maxValue, double increment);

// The value rounded to the nearest integer, halves to even, kept within 64 bits (NaN gives 0).
std::int64_t RoundToInt64(double value);

// The value rounded to a multiple of `increment` (halves to even); unchanged for an increment
// that is not above 0.
double RoundToIncrement(double value, double increment);

// Where the parts of the control go for its size.
struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TRect&) const = default;
};
struct TLayout {
  TRect Panel;      // holds the arrows and the drop button, at the right end of the text
  TRect UpDown;     // inside the panel
  TRect DropButton; // inside the panel; empty when the button is hidden
  TRect Gauge;      // along the bottom
};
inline constexpr int UpDownWidth = 13;
inline constexpr int DropButtonWidth = 13;
TLayout Layout(int width, int height, int gaugeHeight, bool dropButtonVisible);

// The lowest the control may be.
int MinimumHeight(int borderHeight, int fontHeight, int systemFontHeight, int gaugeHeight);

// The range of the gauge: its own limits, or the value's when both of those are 0.
struct TRange {
  double Min = 0, Max = 0;
  double Width() const { return Max - Min; }
};
TRange GaugeRange(double gaugeMin, double gaugeMax, double minValue, double maxValue);

// The value a press or drag at `x` on a gauge `gaugeWidth` pixels wide gives; nothing when the
// range has no positive width.
std::optional<double> GaugeValueAt(int x, int gaugeWidth, TRange range, double incrementGauge);

// The x position of the bar's end (or of the centre point) for a value on a gauge whose client
// area is `clientWidth` pixels wide.
int GaugePosition(double value, TRange range, int clientWidth);

// The bar of the gauge: from `From` to `To` (From <= To), drawn only when `Visible`; with a centre
// point inside the range, `CentreLine` is its x position (else -1).
struct TGaugeBar {
  bool Visible = false;
  int From = 0, To = 0;
  int CentreLine = -1;
};
TGaugeBar GaugeBar(double value, TRange range, double aroundCenter, int clientWidth);

// The bar's colour for a value: a point on the ramp from `begin` to `end` (both RGB).
TColor GaugeColor(double value, TRange range, double aroundCenter, TColor begin, TColor end);

// The track bar (0..1000) position that shows the value; `vertical` counts from the bottom.
int TrackPosition(double value, double minValue, double maxValue, bool vertical);

// The value for a pointer `distance` pixels from the start of the track's channel (for a vertical
// track from its bottom end) with the thumb `thumbLength` long, so that the thumb's centre stays
// under the pointer; nothing for a channel no longer than the thumb.
std::optional<double> TrackValue(int distance, int channelLength, int thumbLength,
                                 double minValue, double maxValue, double incrementGauge);

}  // namespace app::spinedit

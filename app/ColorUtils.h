// Colours as text in nineteen notations, the conversions behind them, and the blending of two
// colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace app {

// A colour value with red in the low byte (0x00BBGGRR). Values with the high byte set (negative)
// name a system colour by its index in the low byte.
using TColor = std::int32_t;

// The system colours the desktop program uses.
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;

// The three channel bytes of a colour.
struct TRGBBytes {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  bool operator==(const TRGBBytes&) const = default;
};

struct THSV {
  std::uint16_t Hue = 0;  // degrees
  std::uint8_t Saturation = 0;
  std::uint8_t Value = 0;
  bool operator==(const THSV&) const = default;
};

struct TCMYK {
  double Cyan = 0, Magenta = 0, Yellow = 0, Black = 0;  // fractions 0..1
};

struct TRGBShares {
  float Red = 0, Green = 0, Blue = 0;  // percent of the channel sum
};

// One named colour of the keyword table.
struct TNamedColor {
  const char* Name;
  TColor Color;
};

// The colour keywords of SVG 1.1 in the order SVG lists them, both spellings of gray and grey.
extern const std::array<TNamedColor, 147> NamedColors;

// The current RGB value of a system colour (from the application palette); other values come
// back unchanged.
TColor ColorToRGB(TColor color);

TRGBBytes SplitRGB(TColor color);
TColor MakeRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Each channel rounded down to a multiple of `step` (51 gives the six web-safe levels).
TColor SnapColor(TColor color, std::uint8_t step);
// The two colours mixed at `percent` of the way from the first to the second, system colours
// resolved first; every channel stays between the two channel values.
TColor BlendColors(TColor color1, TColor color2, std::uint8_t percent);
THSV RGBToHSV(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
TCMYK RGBToCMYK(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
TRGBShares RGBShares(TColor color);

// The colour as text in notation 0..18 (18 and above give an empty text); 0 is "#RRGGBB", 7 the
// three decimal channels.
std::string ColorToText(TColor color, std::uint8_t notation);

}  // namespace app

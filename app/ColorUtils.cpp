/*
 * Converts colours held as TColor values (red in the low byte, a negative value naming a system
 * colour) into channels, HSV, CMYK, channel shares, blends and text. ColorToRGB resolves a system
 * colour through the SystemColorRoles table into the application palette. SplitRGB and MakeRGB
 * take a value apart and put it back together, and the other conversions work on the split
 * channels. The exact integer helpers RoundHalfEven and FloorDiv do the rounding in the blend and
 * the HSV conversion, so those results never depend on floating point. ColorToText picks a
 * notation by number and builds it from the hex, decimal, HSV, CMYK or share forms.
 */
#include "app/ColorUtils.h"

#include "app/NumberText.h"
#include "platform/Locale.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cstdio>

namespace app {
namespace {

// Rounds numerator / denominator (denominator > 0) to the nearest integer, halves to the even
// neighbour, exactly.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  // C++ division truncates toward zero, so a negative remainder is moved into 0..denominator-1 and
  // the quotient is lowered by one: -7 / 2 first gives quotient -3 and remainder -1, then -4 and
  // 1.
  if (remainder < 0) {  // floor division
    remainder += denominator;
    --quotient;
  }
  std::int64_t twice = 2 * remainder;
  // Above half rounds up, and exactly half rounds up only from an odd quotient: 7 / 2 (3, twice 2)
  // gives 4, 5 / 2 (2) stays 2, and -7 / 2 (-4) stays -4.
  if (twice > denominator || (twice == denominator && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// Floor of numerator / denominator for a positive denominator.
std::int64_t FloorDiv(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  // Truncation is one too high for an inexact negative quotient: -5 / 256 truncates to 0 and is
  // lowered to -1.
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return quotient;
}

std::string Hex2(std::uint8_t value) {
  // Room for two digits and the terminating NUL; a uint8_t never needs more than two hex digits.
  char buffer[3];
  std::snprintf(buffer, sizeof buffer, "%02X", value);
  return buffer;
}

// The first hexadecimal digit of a channel: the short form of a level whose two digits are equal.
char HexDigit1(std::uint8_t value) { return "0123456789ABCDEF"[value >> 4]; }

// The palette entries that stand in for the system colours, by their index.
struct SystemColorRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// Indexed by the low byte of a system TColor, so the order must match the index in each comment
// and the cl constants of the header; the NoRole entry at 25 makes ColorToRGB give 0.
constexpr SystemColorRole SystemColorRoles[] = {
    {QPalette::Active, QPalette::Mid},              // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlight text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Disabled, QPalette::WindowText},     // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 info background
    {QPalette::Active, QPalette::NoRole},           // 25 unused
    {QPalette::Active, QPalette::Link},             // 26 hot light
    {QPalette::Active, QPalette::Highlight},        // 27 gradient of the active caption
    {QPalette::Inactive, QPalette::Mid},            // 28 gradient of the inactive caption
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
};

}  // namespace

// Entries use the TColor byte order, red in the low byte, so each goes straight to SplitRGB or
// ColorToText; the gray and grey spellings carry the same values.
const std::array<TNamedColor, 147> NamedColors = {{
    {"aliceblue", 0xFFF8F0}, {"antiquewhite", 0xD7EBFA}, {"aqua", 0xFFFF00},
    {"aquamarine", 0xD4FF7F}, {"azure", 0xFFFFF0}, {"beige", 0xDCF5F5},
    {"bisque", 0xC4E4FF}, {"black", 0x000000}, {"blanchedalmond", 0xCDEBFF},
    {"blue", 0xFF0000}, {"blueviolet", 0xE22B8A}, {"brown", 0x2A2AA5},
    {"burlywood", 0x87B8DE}, {"cadetblue", 0xA09E5F}, {"chartreuse", 0x00FF7F},
    {"chocolate", 0x1E69D2}, {"coral", 0x507FFF}, {"cornflowerblue", 0xED9564},
    {"cornsilk", 0xDCF8FF}, {"crimson", 0x3C14DC}, {"cyan", 0xFFFF00},
    {"darkblue", 0x8B0000}, {"darkcyan", 0x8B8B00}, {"darkgoldenrod", 0x0B86B8},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0x6BB7BD}, {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x2F6B55},
    {"darkorange", 0x008CFF}, {"darkorchid", 0xCC3299}, {"darkred", 0x00008B},
    {"darksalmon", 0x7A96E9}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x8B3D48},
    {"darkslategray", 0x4F4F2F}, {"darkslategrey", 0x4F4F2F}, {"darkturquoise", 0xD1CE00},
    {"darkviolet", 0xD30094}, {"deeppink", 0x9314FF}, {"deepskyblue", 0xFFBF00},
    {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"dodgerblue", 0xFF901E},
    {"firebrick", 0x2222B2}, {"floralwhite", 0xF0FAFF}, {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xFFF8F8},
    {"gold", 0x00D7FF}, {"goldenrod", 0x20A5DA}, {"gray", 0x808080},
    {"grey", 0x808080}, {"green", 0x008000}, {"greenyellow", 0x2FFFAD},
    {"honeydew", 0xF0FFF0}, {"hotpink", 0xB469FF}, {"indianred", 0x5C5CCD},
    {"indigo", 0x82004B}, {"ivory", 0xF0FFFF}, {"khaki", 0x8CE6F0},
    {"lavender", 0xFAE6E6}, {"lavenderblush", 0xF5F0FF}, {"lawngreen", 0x00FC7C},
    {"lemonchiffon", 0xCDFAFF}, {"lightblue", 0xE6D8AD}, {"lightcoral", 0x8080F0},
    {"lightcyan", 0xFFFFE0}, {"lightgoldenrodyellow", 0xD2FAFA}, {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xC1B6FF},
    {"lightsalmon", 0x7AA0FF}, {"lightseagreen", 0xAAB220}, {"lightskyblue", 0xFACE87},
    {"lightslategray", 0x998877}, {"lightslategrey", 0x998877}, {"lightsteelblue", 0xDEC4B0},
    {"lightyellow", 0xE0FFFF}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xE6F0FA}, {"magenta", 0xFF00FF}, {"maroon", 0x000080},
    {"mediumaquamarine", 0xAACD66}, {"mediumblue", 0xCD0000}, {"mediumorchid", 0xD355BA},
    {"mediumpurple", 0xDB7093}, {"mediumseagreen", 0x71B33C}, {"mediumslateblue", 0xEE687B},
    {"mediumspringgreen", 0x9AFA00}, {"mediumturquoise", 0xCCD148}, {"mediumvioletred", 0x8515C7},
    {"midnightblue", 0x701919}, {"mintcream", 0xFAFFF5}, {"mistyrose", 0xE1E4FF},
    {"moccasin", 0xB5E4FF}, {"navajowhite", 0xADDEFF}, {"navy", 0x800000},
    {"oldlace", 0xE6F5FD}, {"olive", 0x008080}, {"olivedrab", 0x238E6B},
    {"orange", 0x00A5FF}, {"orangered", 0x0045FF}, {"orchid", 0xD670DA},
    {"palegoldenrod", 0xAAE8EE}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xEEEEAF},
    {"palevioletred", 0x9370DB}, {"papayawhip", 0xD5EFFF}, {"peachpuff", 0xB9DAFF},
    {"peru", 0x3F85CD}, {"pink", 0xCBC0FF}, {"plum", 0xDDA0DD},
    {"powderblue", 0xE6E0B0}, {"purple", 0x800080}, {"red", 0x0000FF},
    {"rosybrown", 0x8F8FBC}, {"royalblue", 0xE16941}, {"saddlebrown", 0x13458B},
    {"salmon", 0x7280FA}, {"sandybrown", 0x60A4F4}, {"seagreen", 0x578B2E},
    {"seashell", 0xEEF5FF}, {"sienna", 0x2D52A0}, {"silver", 0xC0C0C0},
    {"skyblue", 0xEBCE87}, {"slateblue", 0xCD5A6A}, {"slategray", 0x908070},
    {"slategrey", 0x908070}, {"snow", 0xFAFAFF}, {"springgreen", 0x7FFF00},
    {"steelblue", 0xB48246}, {"tan", 0x8CB4D2}, {"teal", 0x808000},
    {"thistle", 0xD8BFD8}, {"tomato", 0x4763FF}, {"turquoise", 0xD0E040},
    {"violet", 0xEE82EE}, {"wheat", 0xB3DEF5}, {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5}, {"yellow", 0x00FFFF}, {"yellowgreen", 0x32CD9A},
}};

TColor ColorToRGB(TColor color) {
  // Only negative values, those with the top bit set, name a system colour; any other value comes
  // back as it is, high byte included.
  if (color >= 0) return color;
  auto index = static_cast<std::size_t>(color & 0xFF);
  // An index past the table, or the unused entry, resolves to 0, which is black.
  if (index >= std::size(SystemColorRoles) || SystemColorRoles[index].role == QPalette::NoRole) {
    return 0;
  }
  // Without a QGuiApplication the default-constructed palette is read instead of the
  // application's. Example: clHighlight has low byte 13 and reads the active Highlight colour.
  QPalette palette = qGuiApp != nullptr ? QGuiApplication::palette() : QPalette();
  QColor value = palette.color(SystemColorRoles[index].group, SystemColorRoles[index].role);
  return MakeRGB(static_cast<std::uint8_t>(value.red()), static_cast<std::uint8_t>(value.green()),
                 static_cast<std::uint8_t>(value.blue()));
}

TRGBBytes SplitRGB(TColor color) {
  // Going through uint32_t keeps the shifts defined for negative values; the high byte is dropped,
  // so a system colour splits into its index byte and two zeros.
  auto bits = static_cast<std::uint32_t>(color);
  return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>((bits >> 8) & 0xFF),
          static_cast<std::uint8_t>((bits >> 16) & 0xFF)};
}

TColor MakeRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The high byte stays zero, so the result is never negative and never names a system colour.
  return static_cast<TColor>(red | (green << 8) | (blue << 16));
}

TColor SnapColor(TColor color, std::uint8_t step) {
  // A step of 0 would divide by zero, so the colour is returned with its high byte cleared
  // instead.
  if (step == 0) return color & 0xFFFFFF;
  auto snap = [step](std::uint8_t channel) {
    // Integer division rounds down: with step 51, a channel of 200 gives 51 * 3 = 153.
    return static_cast<std::uint8_t>(step * (channel / step));
  };
  TRGBBytes c = SplitRGB(color);
  return MakeRGB(snap(c.Red), snap(c.Green), snap(c.Blue));
}

TColor BlendColors(TColor color1, TColor color2, std::uint8_t percent) {
  TRGBBytes a = SplitRGB(ColorToRGB(color1));
  TRGBBytes b = SplitRGB(ColorToRGB(color2));
  // percent x 2.55, rounded exactly, kept to its low byte.
  std::int64_t d = RoundHalfEven(std::int64_t{percent} * 255, 100) & 0xFF;
  auto mix = [d](std::uint8_t c1, std::uint8_t c2) {
    // Because d is at most 255, below 256, the offset is a fraction of c2 - c1, and flooring it
    // never steps past c2. Example: percent 50 gives 12750 / 100 = 127.5, rounded to the even 128.
    // Mixing 0 toward 255 then gives 255 * 128 / 256 = 127.5, floored to 127, and mixing 255
    // toward 0 gives 255 - 128 = 127.
    return static_cast<std::uint8_t>(c1 + FloorDiv((std::int64_t{c2} - c1) * d, 256));
  };
  return MakeRGB(mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue));
}

THSV RGBToHSV(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::int64_t v = std::max({red, green, blue});
  std::int64_t m = std::min({red, green, blue});
  std::int64_t delta = v - m;
  THSV hsv;
  hsv.Value = static_cast<std::uint8_t>(v);
  // Black and every grey have no saturation or hue, so both stay 0.
  if (v == 0 || delta == 0) return hsv;
  // Example: 255, 128, 0 gives v 255, delta 255 and saturation 255 * 255 / 255 = 255.
  hsv.Saturation = static_cast<std::uint8_t>(RoundHalfEven(delta * 255, v));
  // The hue as the fraction numerator / delta, in degrees.
  std::int64_t numerator;
  // The branches are tried in order, so when two channels share the maximum, red decides the hue's
  // sector before green does.
  if (v == red) {
    numerator = (std::int64_t{green} - blue) * 60;
  } else if (v == green) {
    numerator = (std::int64_t{blue} - red) * 60 + 120 * delta;
  } else {
    numerator = (std::int64_t{red} - green) * 60 + 240 * delta;
  }
  // A negative angle is brought into range by adding 360 degrees in the same fraction: 255, 0, 128
  // gives (0 - 128) * 60 = -7680, then 84120, and 84120 / 255 rounds to 330. For 255, 128, 0 the
  // numerator is 7680 and the hue is 30.
  if (numerator < 0) numerator += 360 * delta;
  hsv.Hue = static_cast<std::uint16_t>(RoundHalfEven(numerator, delta));
  return hsv;
}

TCMYK RGBToCMYK(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  double c = 1 - red / 255.0;
  double m = 1 - green / 255.0;
  double y = 1 - blue / 255.0;
  // The channel fractions are at most 1, and k reaches 1 only when all three channels are 0.
  double k = std::min({1.0, c, m, y});
  // Pure black is returned as key only, because the formula below would divide by 1 - k = 0.
  // Example: 255, 128, 0 gives c 0, m about 0.498, y 1 and k 0, returned as they are.
  if (k == 1) return {0, 0, 0, 1};
  return {(c - k) / (1 - k), (m - k) / (1 - k), (y - k) / (1 - k), k};
}

TRGBShares RGBShares(TColor color) {
  TRGBBytes c = SplitRGB(color);
  int sum = c.Red + c.Green + c.Blue;
  // Black gives all-zero shares instead of a division by zero; otherwise 255, 255, 0 gives 50, 50
  // and 0 percent.
  if (sum == 0) return {};
  auto share = [sum](std::uint8_t channel) {
    return static_cast<float>(channel) * 100.0f / static_cast<float>(sum);
  };
  return {share(c.Red), share(c.Green), share(c.Blue)};
}

std::string ColorToText(TColor color, std::uint8_t notation) {
  TRGBBytes c = SplitRGB(color);
  std::string rgb = Hex2(c.Red) + Hex2(c.Green) + Hex2(c.Blue);
  // The BGR order is the stored TColor layout read as a hexadecimal number, which notations 1, 3
  // and 4 print after their 00 prefix.
  std::string bgr = Hex2(c.Blue) + Hex2(c.Green) + Hex2(c.Red);
  auto d = [](int value) { return FormatInt(value); };
  auto shares = [&](const char* beforeRed, const char* beforeGreen, const char* beforeBlue,
                    const char* after, int decimals, std::string_view point) {
    TRGBShares s = RGBShares(color);
    return beforeRed + FormatFixed(s.Red, decimals, point) + beforeGreen +
           FormatFixed(s.Green, decimals, point) + beforeBlue +
           FormatFixed(s.Blue, decimals, point) + after;
  };
  auto hsv = [&](const char* before, const char* separator, const char* after) {
    THSV h = RGBToHSV(c.Red, c.Green, c.Blue);
    return before + d(h.Hue) + separator + d(h.Saturation) + separator + d(h.Value) + after;
  };
  auto cmyk = [&](const char* before, const char* separator, const char* after) {
    TCMYK k = RGBToCMYK(c.Red, c.Green, c.Blue);
    // Each CMYK fraction is scaled to percent and shown with no decimals.
    return before + FormatFixed(k.Cyan * 100, 0) + "%" + separator + FormatFixed(k.Magenta * 100, 0) +
           "%" + separator + FormatFixed(k.Yellow * 100, 0) + "%" + separator +
           FormatFixed(k.Black * 100, 0) + "%" + after;
  };
  // Multiples of 51 (0x33) and of 17 (0x11) have two equal hex digits, so the first digit of each
  // snapped channel is its short form: 200 snaps to 153 (0x99, digit 9) with step 51 and to 187
  // (0xBB, digit B) with step 17.
  auto shortForm = [&](std::uint8_t step) {
    TRGBBytes s = SplitRGB(SnapColor(color, step));
    return std::string("#") + HexDigit1(s.Red) + HexDigit1(s.Green) + HexDigit1(s.Blue);
  };
  switch (notation) {
    case 0: return "#" + rgb;
    case 1: return "0x00" + bgr;
    case 2: return "0x" + rgb;
    case 3: return "$00" + bgr;
    case 4: return "&H00" + bgr + "&";
    case 5: return shortForm(51);
    case 6: return shortForm(17);
    case 7: return d(c.Red) + " " + d(c.Green) + " " + d(c.Blue);
    case 8: return "RGB(" + d(c.Red) + ", " + d(c.Green) + ", " + d(c.Blue) + ")";
    // Shares with two decimals always use "." whatever the user's separator.
    case 9: return shares("RGB(", "% ", "% ", "%)", 2, ".");
    case 10:
    // Notations 10 and 12 produce identical text: the HSV numbers separated by blanks.
    case 12: return hsv("", " ", "");
    case 11: return hsv("HSV(", ", ", ")");
    case 13: return hsv("HSB(", ", ", ")");
    case 14: return cmyk("", " ", "");
    case 15: return cmyk("CMYK(", ", ", ")");
    // Only this notation takes its decimal separator from the platform; the two-decimal share
    // notations keep a point.
    case 16: return shares("R: ", "% G: ", "% B: ", "%", 0, platform::DecimalSeparator());
    case 17: return shares("R: ", "% G: ", "% B: ", "%", 2, ".");
    // Any notation from 18 upward falls through to an empty string.
    default: return {};
  }
}

}  // namespace app

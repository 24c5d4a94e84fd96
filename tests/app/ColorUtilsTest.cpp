// Colours as text in every notation, blending, HSV and the keyword table.
#include "app/ColorUtils.h"

#include "platform/Locale.h"

#include <QColor>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using app::TColor;

// TColor holds red in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 is blue.
// The hexadecimal notations show the colour back as RRGGBB, and notations 1, 3 and 4 show the raw
// value.
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Black = 0x000000;
constexpr TColor Grey254 = 0xFEFEFE;
// Red 0x56 (86), green 0x34 (52), blue 0x12 (18).
constexpr TColor Brown = 0x123456;

// The notation is an int in the table and is cast to the byte that ColorToText takes. The cases
// for 18 and 255 show that a number with no notation gives empty text.
struct TextCase {
  TColor color;
  int notation;
  const char* text;
};

// Every notation on a few colours.
const TextCase TextCases[] = {
    {Red, 0, "#FF0000"},   {White, 0, "#FFFFFF"},   {Black, 0, "#000000"},   {Brown, 0, "#563412"},
    {Red, 1, "0x000000FF"}, {White, 1, "0x00FFFFFF"}, {Brown, 1, "0x00123456"},
    {Red, 2, "0xFF0000"},   {Brown, 2, "0x563412"},
    {Red, 3, "$000000FF"},  {Brown, 3, "$00123456"},
    {Red, 4, "&H000000FF&"}, {Brown, 4, "&H00123456&"},
    // Rounded down to web-safe levels: 254 to 204, 86 and 52 to 51, 18 to 0.
    {Red, 5, "#F00"},       {Grey254, 5, "#CCC"},    {Brown, 5, "#330"},
    // Rounded down to multiples of 17: 254 to 238, 86 to 85, 52 to 51, 18 to 17.
    {Red, 6, "#F00"},       {Grey254, 6, "#EEE"},    {Brown, 6, "#531"},
    {Red, 7, "255 0 0"},    {White, 7, "255 255 255"}, {Brown, 7, "86 52 18"},
    {Red, 8, "RGB(255, 0, 0)"}, {Brown, 8, "RGB(86, 52, 18)"},
    // Shares of the channel sum; black's sum is 0.
    {Red, 9, "RGB(100.00% 0.00% 0.00%)"}, {Black, 9, "RGB(0.00% 0.00% 0.00%)"},
    {Brown, 9, "RGB(55.13% 33.33% 11.54%)"},
    {Red, 10, "0 255 255"}, {Blue, 10, "240 255 255"}, {Black, 10, "0 0 0"},
    {Grey254, 10, "0 0 254"}, {Brown, 10, "30 202 86"},
    {Brown, 11, "HSV(30, 202, 86)"}, {Brown, 12, "30 202 86"}, {Brown, 13, "HSB(30, 202, 86)"},
    {White, 14, "0% 0% 0% 0%"}, {Black, 14, "0% 0% 0% 100%"}, {Red, 14, "0% 100% 100% 0%"},
    {Brown, 14, "0% 40% 79% 66%"}, {Brown, 15, "CMYK(0%, 40%, 79%, 66%)"},
    {Brown, 16, "R: 55% G: 33% B: 12%"}, {Black, 16, "R: 0% G: 0% B: 0%"},
    {Brown, 17, "R: 55.13% G: 33.33% B: 11.54%"},
    {Brown, 18, ""}, {Brown, 255, ""},
    // Only the three low bytes count.
    {static_cast<TColor>(0x7F0000FF), 0, "#FF0000"},
};

// The message names the colour in hexadecimal and the notation, so a failing row of the table can
// be found directly.
TEST(ColorToText, EveryNotation) {
  for (const TextCase& c : TextCases) {
    EXPECT_EQ(app::ColorToText(c.color, static_cast<std::uint8_t>(c.notation)), c.text)
        << "colour 0x" << std::hex << c.color << std::dec << ", notation " << c.notation;
  }
}

// The share notations 9 and 17 must print a full stop even when the locale's separator is a comma.
// EXPECT_EQ does not leave the test, so the separator is always reset for the tests that follow.
TEST(ColorToText, SharesKeepTheFullStopUnderADecimalComma) {
  platform::SetDecimalSeparator(",");
  EXPECT_EQ(app::ColorToText(Brown, 9), "RGB(55.13% 33.33% 11.54%)");
  EXPECT_EQ(app::ColorToText(Brown, 17), "R: 55.13% G: 33.33% B: 11.54%");
  platform::ResetDecimalSeparator();
}

TEST(BlendColors, BlackToWhite) {
  // d = round(percent x 2.55); each channel 255 x d / 256 rounded down.
  EXPECT_EQ(app::BlendColors(Black, White, 0), Black);
  EXPECT_EQ(app::BlendColors(Black, White, 50), 0x7F7F7F);   // d = 128 (127.5 to even)
  EXPECT_EQ(app::BlendColors(Black, White, 75), 0xBEBEBE);   // d = 191
  EXPECT_EQ(app::BlendColors(Black, White, 100), 0xFEFEFE);  // d = 255
  EXPECT_EQ(app::BlendColors(White, Black, 50), 0x7F7F7F);   // 255 + floor(-127.5)
  // Above 100 percent d keeps its low byte: 650 & 0xFF = 138.
  EXPECT_EQ(app::BlendColors(Black, White, 255), 0x898989);
}

// The two colours share green 0xF0. Across every percent byte, including those above 100, where d
// wraps, green must stay 0xF0 and red and blue must stay between their two ends.
TEST(BlendColors, StaysBetweenTheChannels) {
  for (int percent = 0; percent <= 255; ++percent) {
    TColor mixed = app::BlendColors(0x10F080, 0x80F010, static_cast<std::uint8_t>(percent));
    app::TRGBBytes c = app::SplitRGB(mixed);
    EXPECT_TRUE(c.Red >= 0x10 && c.Red <= 0x80) << percent;
    EXPECT_EQ(c.Green, 0xF0) << percent;
    EXPECT_TRUE(c.Blue >= 0x10 && c.Blue <= 0x80) << percent;
  }
}

// Blending clBtnFace with itself at 50 must give exactly its resolved value. A plain RGB colour
// passes through ColorToRGB unchanged.
TEST(BlendColors, ResolvesSystemColours) {
  TColor face = app::ColorToRGB(app::clBtnFace);
  EXPECT_GE(face, 0);
  EXPECT_EQ(app::BlendColors(app::clBtnFace, app::clBtnFace, 50), face);
  EXPECT_EQ(app::ColorToRGB(Brown), Brown);
}

// The first four cases sit on halves, where rounding to even gives 0, 2, 2 and 128 rather than
// rounding every half up.
TEST(RGBToHSV, RoundsHalvesToEven) {
  struct Case {
    std::uint8_t r, g, b;
    app::THSV hsv;
  };
  const Case cases[] = {
      {240, 2, 0, {0, 255, 240}},    // hue 0.5
      {240, 6, 0, {2, 255, 240}},    // hue 1.5
      {240, 10, 0, {2, 255, 240}},   // hue 2.5
      {4, 2, 2, {0, 128, 4}},        // saturation 127.5
      {255, 0, 1, {360, 255, 255}},  // -0.235 + 360, rounded up to 360
      {0, 255, 0, {120, 255, 255}},
      {0, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::RGBToHSV(c.r, c.g, c.b), c.hsv) << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
}

// Each channel goes down to a multiple of the step. 254 with step 51 becomes 204 (0xCC), channels
// already on the grid stay, and Brown's 86, 52 and 18 with step 17 become 85, 51 and 17.
TEST(SnapColor, RoundsEachChannelDown) {
  EXPECT_EQ(app::SnapColor(Grey254, 51), 0xCCCCCC);
  EXPECT_EQ(app::SnapColor(0x336699, 51), 0x336699);
  EXPECT_EQ(app::SnapColor(Brown, 17), 0x113355);
}

// Each keyword must be a name QColor parses as Latin-1, with the same red, green and blue. The set
// keeps only distinct names, so a duplicate would bring the count below 147, and the last two
// checks pin the first and last entries.
TEST(NamedColors, AreTheKeywordsWithTheirValues) {
  std::set<std::string> names;
  for (const app::TNamedColor& entry : app::NamedColors) {
    ASSERT_NE(entry.Name, nullptr);
    names.insert(entry.Name);
    QColor expected(QString::fromLatin1(entry.Name));
    ASSERT_TRUE(expected.isValid()) << entry.Name;
    EXPECT_EQ(entry.Color, app::MakeRGB(static_cast<std::uint8_t>(expected.red()),
                                        static_cast<std::uint8_t>(expected.green()),
                                        static_cast<std::uint8_t>(expected.blue())))
        << entry.Name;
  }
  EXPECT_EQ(names.size(), 147u);
  EXPECT_STREQ(app::NamedColors.front().Name, "aliceblue");
  EXPECT_STREQ(app::NamedColors.back().Name, "yellowgreen");
}

}  // namespace

// Numbers for people: fixed decimals with halves away from zero on the exact double, the general
// form without exponents, and the user's separator.
#include "platform/NumberText.h"

#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct FixedCase {
  const char* name;
  double value;
  int decimals;
  const char* separator;
  const char* text;
};

// 12.125 and 0.5 are exact in binary, while 2.675 and 9.995 are stored just below the half, so
// they round down although their decimal text looks like a half.
const FixedCase FixedCases[] = {
    {"exact half rounds away from zero", 12.125, 2, ".", "12.13"},
    {"negative exact half rounds away from zero", -12.125, 2, ".", "-12.13"},
    {"binary value just below the half rounds down", 2.675, 2, ".", "2.67"},
    {"binary value just below 9.995 rounds down", 9.995, 2, ".", "9.99"},
    {"carry runs into the integer part", 9.9951, 2, ".", "10.00"},
    {"half to no decimals", 0.5, 0, ".", "1"},
    {"two and a half to no decimals", 2.5, 0, ".", "3"},
    {"negative half to no decimals", -2.5, 0, ".", "-3"},
    {"carry adds a digit", 999.5, 0, ".", "1000"},
    {"an 8.8 frame rate", 29.96875, 2, ".", "29.97"},
    {"a third", 1.0 / 3.0, 2, ".", "0.33"},
    {"zero keeps its decimals", 0.0, 2, ".", "0.00"},
    {"a negative value that rounds to zero has no sign", -0.001, 2, ".", "0.00"},
    {"negative zero has no sign", -0.0, 1, ".", "0.0"},
    {"decimal comma", 0.125, 2, ",", "0,13"},
    {"a separator of two bytes", 1.5, 1, "\xD9\xAB", "1\xD9\xAB" "5"},
    {"large values keep every digit", 1e21, 0, ".", "1000000000000000000000"},
    {"a negative count of decimals is none", 7.25, -3, ".", "7"},
};

class FormatFixedTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTest, Text) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(platform::FormatFixed(c.value, c.decimals, c.separator), c.text);
}

// gtest parameter names may hold only letters, digits and '_', so every other character becomes
// '_', for example "an 8.8 frame rate" gives "an_8_8_frame_rate".
INSTANTIATE_TEST_SUITE_P(Cases, FormatFixedTest, testing::ValuesIn(FixedCases),
                         [](const testing::TestParamInfo<FixedCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p != 0; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(FormatFixed, NonFiniteValuesHaveNames) {
  // Infinities and NaN get names whatever the count of decimals.
  EXPECT_EQ(platform::FormatFixed(std::numeric_limits<double>::infinity(), 2, "."), "INF");
  EXPECT_EQ(platform::FormatFixed(-std::numeric_limits<double>::infinity(), 2, "."), "-INF");
  EXPECT_EQ(platform::FormatFixed(std::nan(""), 2, "."), "NAN");
}

TEST(FormatFixed, UsesTheUsersSeparator) {
  // Sets the process-wide separator, which the two-argument overload reads; ResetDecimalSeparator
  // must run afterwards, or later tests would see ",".
  platform::SetDecimalSeparator(",");
  EXPECT_EQ(platform::FormatFixed(12.125, 2), "12,13");
  EXPECT_EQ(platform::DecimalSeparator(), ",");
  platform::ResetDecimalSeparator();
  EXPECT_EQ(platform::FormatFixed(12.125, 2), "12.13");
}

TEST(FormatGeneral, FourSignificantDigitsWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  };
  // Rounding to 4 significant digits, for example 12345 becomes 12350 and 99999 carries to 100000,
  // and trailing zeros are dropped, so 9.9996 gives "10".
  const Case cases[] = {
      {12345, "12350"},       {12344, "12340"},      {99999, "100000"},  {9.9996, "10"},
      {3.14159, "3.142"},     {1.0 / 3.0, "0.3333"}, {1.5, "1.5"},       {100, "100"},
      {0.0001234, "0.0001234"}, {1e-7, "0.0000001"}, {-2.5, "-2.5"},     {0, "0"},
      {1e20, "100000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FormatGeneral(c.value, 4, "."), c.text) << c.value;
  }
  EXPECT_EQ(platform::FormatGeneral(1.5, 4, ","), "1,5");
}

// A double's exact decimal form has a bounded number of digits, so any larger count of digits
// gives that exact form, without a text as long as the count or an overflow on the way.
TEST(FormatGeneral, MoreDigitsThanAnyDoubleHoldsGiveTheExactValue) {
  // The full decimal expansion of the double nearest 0.1; asking for 100 digits or INT_MAX digits
  // gives exactly this text.
  const char* exactTenth = "0.1000000000000000055511151231257827021181583404541015625";
  EXPECT_EQ(platform::FormatGeneral(0.1, 100, "."), exactTenth);
  EXPECT_EQ(platform::FormatGeneral(0.1, std::numeric_limits<int>::max(), "."), exactTenth);
  const std::string tiny = platform::FormatGeneral(1e-300, std::numeric_limits<int>::max(), ".");
  // 2000 digits already reach the end of 1e-300's exact expansion, so INT_MAX adds nothing.
  EXPECT_EQ(tiny, platform::FormatGeneral(1e-300, 2000, "."));
  EXPECT_EQ(tiny.rfind("0.000", 0), 0u);
}

TEST(FormatInt, PlainDecimal) {
  EXPECT_EQ(platform::FormatInt(0), "0");
  EXPECT_EQ(platform::FormatInt(-5), "-5");
  EXPECT_EQ(platform::FormatInt(1234567), "1234567");
}

}  // namespace

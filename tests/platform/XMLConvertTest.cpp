/*
 * Tests the text conversions for booleans, integers and floating values: what is written, what is
 * read back, and which texts are refused with EConvertError. Writing must give the shortest text
 * that reads back to the same value, with a point as separator. Reading also takes a comma, blanks
 * around the value, '$' or '0x' for hexadecimal, and any letter case of the words. ParseValue
 * picks the parser by its type, and the forms that fill a buffer must match the forms that make
 * strings.
 */
#include "platform/XMLConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace platform;

TEST(XMLConvert, Booleans) {
  EXPECT_EQ(FormatBool(true), "true");
  EXPECT_EQ(FormatBool(false), "false");
  struct Row {
    const char* text;
    bool value;
  };
  // Numeric texts count as booleans too, with any value but zero true. So 0.0 is false, while -1,
  // 2.5 and the hexadecimal $10 are true.
  const Row rows[] = {{"true", true},  {"TRUE", true}, {"False", false}, {"1", true},  {"0", false},
                      {"-1", true},    {"2.5", true},  {"0.0", false},   {" true ", true}, {"$10", true}};
  for (const auto& r : rows) EXPECT_EQ(ParseBool(r.text), r.value) << r.text;
  // A text that is neither a boolean word nor a number is refused, and NAN is refused as well.
  for (const char* bad : {"", "yes", "tru", "1x", "NAN"}) EXPECT_THROW(ParseBool(bad), EConvertError) << bad;
}

TEST(XMLConvert, Integers) {
  EXPECT_EQ(ParseInteger<int>("42"), 42);
  EXPECT_EQ(ParseInteger<int>(" -42 "), -42);
  EXPECT_EQ(ParseInteger<int>("+7"), 7);
  EXPECT_EQ(ParseInteger<int>("$332211"), 0x332211);
  EXPECT_EQ(ParseInteger<int>("0x1f"), 31);
  EXPECT_EQ(ParseInteger<int>("-$10"), -16);
  // A hexadecimal text may fill the sign bit, as colours with alpha do.
  EXPECT_EQ(ParseInteger<std::int32_t>("$80332211"), -2144132591);
  // $FFFFFFFF is 4294967295, and taken as a 32-bit pattern it becomes 4294967295 - 4294967296 = -1
  // instead of being refused as too large.
  EXPECT_EQ(ParseInteger<std::int32_t>("$FFFFFFFF"), -1);
  EXPECT_EQ(ParseInteger<std::int32_t>("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ParseInteger<std::int8_t>("-128"), -128);
  EXPECT_EQ(ParseInteger<std::uint8_t>("255"), 255);
  EXPECT_EQ(ParseInteger<std::uint16_t>("-0"), 0);
  EXPECT_EQ(ParseInteger<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(ParseInteger<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  // Plain decimal texts of up to 19 characters and longer ones agree.
  EXPECT_EQ(ParseInteger<std::int64_t>("0000000000000000042"), 42);
  EXPECT_EQ(ParseInteger<std::int64_t>("-000000000000000042"), -42);
  // Nineteen nines is above the int64 maximum of 9223372036854775807 but below the uint64 maximum,
  // so only the unsigned type can take it.
  EXPECT_EQ(ParseInteger<std::uint64_t>("9999999999999999999"), 9999999999999999999u);
  EXPECT_EQ(ParseInteger<std::int64_t>("00000000000000000042"), 42);

  struct Bad {
    const char* what;
    const char* text;
  };
  const Bad bad[] = {{"empty", ""},          {"blank", "  "},           {"letters", "abc"},
                     {"trailing junk", "12a"}, {"float", "1.5"},        {"double sign", "--1"},
                     {"bare $", "$"},        {"bare 0x", "0x"},         {"hex junk", "$1G"},
                     {"bare sign", "-"},     {"sign after digits", "1-"}, {"inner blank", "1 2"}};
  // The text may hold one optional sign, then digits or a hexadecimal prefix with at least one hex
  // digit. Blanks may come around the number but never inside it.
  for (const auto& b : bad) EXPECT_THROW(ParseInteger<int>(b.text), EConvertError) << b.what;

  const Bad range[] = {{"above int32", "2147483648"},     {"below int32", "-2147483649"},
                       {"hex above 32 bits", "$100000000"}, {"64-bit overflow", "99999999999999999999"}};
  // $100000000 needs 33 bits, one more than the 32-bit pattern that lets $FFFFFFFF through, so it
  // is out of range.
  for (const auto& b : range) EXPECT_THROW(ParseInteger<std::int32_t>(b.text), EConvertError) << b.what;
  EXPECT_THROW(ParseInteger<std::uint8_t>("256"), EConvertError);
  EXPECT_THROW(ParseInteger<std::uint8_t>("-1"), EConvertError);
  EXPECT_THROW(ParseInteger<std::int16_t>("40000"), EConvertError);
  EXPECT_THROW(ParseInteger<std::int16_t>("$10000"), EConvertError);
}

TEST(XMLConvert, FloatsAreShortestAndLocaleFree) {
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {{0.0, "0"}, {1.5, "1.5"}, {-0.1, "-0.1"}, {1e21, "1e+21"}, {1.0000152587890625, "1.0000152587890625"}};
  for (const auto& r : rows) {
    EXPECT_EQ(FormatFloat(r.value), r.text);
    EXPECT_EQ(ParseDouble(r.text), r.value);
  }
  // As a float, the same value needs only eight significant digits, because floats lie much
  // further apart than doubles, and 1.0000153 reads back to it.
  EXPECT_EQ(FormatFloat(1.0000152587890625f), "1.0000153");
  EXPECT_EQ(ParseSingle("1.0000153"), 1.0000152587890625f);
  EXPECT_EQ(FormatFloat(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat(-std::numeric_limits<float>::infinity()), "-INF");
  EXPECT_TRUE(std::isnan(ParseDouble("NAN")));
  EXPECT_EQ(ParseDouble("-INF"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseSingle("inf"), std::numeric_limits<float>::infinity());

  // Every double comes back from its text.
  for (double v : {0.1, 1.0 / 3.0, 123456789.125, 5e-324, std::numeric_limits<double>::max()})
    EXPECT_EQ(ParseDouble(FormatFloat(v)), v);

  // Reading takes the comma too, and the forms written by other programs.
  EXPECT_EQ(ParseDouble("1,5"), 1.5);
  EXPECT_EQ(ParseDouble(" 2.5E3 "), 2500.0);
  EXPECT_EQ(ParseDouble("+.5"), 0.5);
  EXPECT_EQ(ParseSingle("1.00001525878906"), 1.0000152587890625f);

  // 1e999 is beyond the double range, and a mix of comma and point, as in 1,2.3, is refused just
  // like 1.2.3.
  for (const char* bad : {"", "abc", "1.2.3", "1,2.3", "0x1p3", "1e", "--1", "1 2", "nanx", "1e999"})
    EXPECT_THROW(ParseDouble(bad), EConvertError) << bad;
  // 1e39 fits a double but lies above the float maximum of about 3.4e38, so ParseSingle refuses
  // it.
  EXPECT_THROW(ParseSingle("1e39"), EConvertError);
}

TEST(XMLConvert, ParseValueChoosesByType) {
  // A string comes back as given, blanks included, unlike the numeric parsers, which skip blanks
  // around the value.
  EXPECT_EQ(ParseValue<std::string>(" a "), " a ");
  EXPECT_TRUE(ParseValue<bool>("TRUE"));
  EXPECT_EQ(ParseValue<std::uint16_t>("65535"), 65535);
  EXPECT_EQ(ParseValue<float>("0,25"), 0.25f);
  EXPECT_EQ(FormatInteger(std::int64_t{-5}), "-5");
}

// The formatting into a buffer gives the texts of the functions that make strings.
TEST(XMLConvert, FormattingIntoABufferGivesTheSameTexts) {
  TNumberText buffer;
  // One buffer serves every call, and each result is compared before the next call writes into it.
  for (const std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(FormatIntegerTo(buffer, v), FormatInteger(v));
  EXPECT_EQ(FormatIntegerTo(buffer, std::numeric_limits<std::uint64_t>::max()),
            FormatInteger(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ(FormatIntegerTo(buffer, std::uint8_t{200}), "200");
  // The longest shortest texts fit.
  struct Row {
    double value;
    const char* text;
  };
  // -2.2250738585072014e-308 and -1.7976931348623157e+308 are 24 characters each: a sign, 17
  // digits with the point, and a five-character exponent.
  const Row rows[] = {{-0.0, "-0"},
                      {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
                      {5e-324, "5e-324"},
                      {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
                      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
                      {-std::numeric_limits<double>::infinity(), "-INF"}};
  for (const auto& r : rows) EXPECT_EQ(FormatFloatTo(buffer, r.value), r.text);
  // The float texts are at most 14 characters: a sign, eight digits with the point, and a
  // four-character exponent.
  EXPECT_EQ(FormatFloatTo(buffer, -std::numeric_limits<float>::max()), "-3.4028235e+38");
  EXPECT_EQ(FormatFloatTo(buffer, -std::numeric_limits<float>::denorm_min()), "-1e-45");
  EXPECT_EQ(FormatFloatTo(buffer, -1.17549435e-38f), "-1.1754944e-38");
}

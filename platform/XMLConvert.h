// Conversions between values and the texts of XML attributes, the same in every locale.
//
// Booleans are written "true" and "false" and read in any letter case or as a number (non-zero is
// true). Integers are written in decimal and read in decimal or in the hexadecimal forms "$1F" and
// "0x1F" (either after an optional sign); a hexadecimal text may fill all bits of a signed type
// ("$FFFFFFFF" is -1 as a 32-bit integer), a decimal text must lie in the type's range.
// Floating-point values are written with "." as the shortest text that reads back to the same
// value, NaN and the infinities as "NAN", "INF" and "-INF"; reading takes "." or ",". Blanks
// around a number are ignored. Every text that is no such value, or lies outside the target
// type's range, raises EConvertError.
#pragma once

#include "platform/Exceptions.h"

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

// Room for the text of any integer or floating-point value, for the formatting functions that
// write into a buffer of the caller instead of making a string.
struct TNumberText {
  char chars[40];
};

std::string FormatBool(bool value);
bool ParseBool(std::string_view text);

std::string FormatFloat(double value);
// The shortest text for the single-precision value (fewer digits than its double would need).
std::string FormatFloat(float value);
// The text of FormatFloat, written into the buffer; the view refers to it.
std::string_view FormatFloatTo(TNumberText& buffer, double value);
std::string_view FormatFloatTo(TNumberText& buffer, float value);
double ParseDouble(std::string_view text);
float ParseSingle(std::string_view text);

namespace detail {
// The magnitude and sign of an integer text; `hex` tells whether it was written in hexadecimal.
struct IntegerText {
  std::uint64_t magnitude = 0;
  bool negative = false;
  bool hex = false;
};
// Every integer text the readers take: blanks around it, a sign, "$" or "0x" for hexadecimal.
IntegerText ParseIntegerTextInGeneral(std::string_view text);
// Decimal digits after an optional minus, the common case, read here (19 digits cannot
// overflow); any other text takes the general way.
inline IntegerText ParseIntegerText(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at != end && *at == '-';
  at += negative ? 1 : 0;
  if (text.size() <= 19 && at != end) {
    std::uint64_t magnitude = 0;
    do {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - unsigned{'0'};
      if (digit > 9) return ParseIntegerTextInGeneral(text);
      magnitude = magnitude * 10 + digit;
    } while (++at != end);
    return IntegerText{magnitude, negative, false};
  }
  return ParseIntegerTextInGeneral(text);
}
[[noreturn]] void ThrowIntegerRange(std::string_view text);
}  // namespace detail

// An integer of type T from its text; EConvertError when it is none or does not fit T.
template <std::integral T>
  requires(!std::same_as<T, bool>)
T ParseInteger(std::string_view text) {
  using U = std::make_unsigned_t<T>;
  const detail::IntegerText parsed = detail::ParseIntegerText(text);
  const std::uint64_t m = parsed.magnitude;
  if constexpr (std::is_signed_v<T>) {
    const auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (parsed.negative) {
      if (m > maxPositive + 1) detail::ThrowIntegerRange(text);
      // -m computed in unsigned arithmetic, then taken as the two's complement value.
      return static_cast<T>(static_cast<U>(0u - static_cast<U>(m)));
    }
    if (m <= maxPositive) return static_cast<T>(m);
    // A hexadecimal text may use the sign bit: "$80000000" is the lowest 32-bit integer.
    if (parsed.hex && m <= static_cast<std::uint64_t>(std::numeric_limits<U>::max()))
      return static_cast<T>(static_cast<U>(m));
    detail::ThrowIntegerRange(text);
  } else {
    if (parsed.negative && m != 0) detail::ThrowIntegerRange(text);
    if (m > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) detail::ThrowIntegerRange(text);
    return static_cast<T>(m);
  }
}

template <std::integral T>
  requires(!std::same_as<T, bool>)
std::string FormatInteger(T value) {
  return std::to_string(value);
}

// The text of FormatInteger, written into the buffer; the view refers to it.
template <std::integral T>
  requires(!std::same_as<T, bool>)
std::string_view FormatIntegerTo(TNumberText& buffer, T value) {
  const auto result = std::to_chars(buffer.chars, buffer.chars + sizeof buffer.chars, value);
  return std::string_view(buffer.chars, static_cast<std::size_t>(result.ptr - buffer.chars));
}

// A value of type T (text, boolean, integer or floating point) from an attribute's text. A text
// is returned as it stands.
template <class T>
T ParseValue(std::string_view text) {
  if constexpr (std::same_as<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::same_as<T, bool>) {
    return ParseBool(text);
  } else if constexpr (std::same_as<T, float>) {
    return ParseSingle(text);
  } else if constexpr (std::same_as<T, double>) {
    return ParseDouble(text);
  } else {
    static_assert(std::integral<T>, "ParseValue takes text, bool, integers, float and double");
    return ParseInteger<T>(text);
  }
}

}  // namespace platform

// The checks that every reader and writer of the file form applies to what it reads and writes,
// written once so that one fault gives one message wherever it is met: a value against its field,
// a 0-terminated string, and numbers in hexadecimal for messages. The two checks that work on a
// bit engine (a count against the bytes left, writing a 0-terminated string) are the engine's
// (BitsEngine.h), so that these checks depend on nothing of the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace swf {

// ---- Field ranges -----------------------------------------------------------------------------

// Raises ERangeError "<what>: value <value> does not fit in a <bits>-bit field".
[[noreturn]] void RaiseFieldRange(const char* what, std::int64_t value, unsigned bits);

// The value as the field type T, for writers that take a count or length from a wider value:
// ERangeError naming `what` when the value does not fit T, never a silent cut.
template <typename T, typename V>
T CheckedCast(V value, const char* what) {
  static_assert(std::numeric_limits<T>::is_integer && std::numeric_limits<V>::is_integer);
  if (!std::in_range<T>(value))
    RaiseFieldRange(what, static_cast<std::int64_t>(value), std::numeric_limits<T>::digits +
                                                                (std::numeric_limits<T>::is_signed ? 1 : 0));
  return static_cast<T>(value);
}

// The value as an unsigned field of `bits` bits (at most the bits of T), for flag sets, reserved
// bits and small codes: ERangeError naming `what` when it is negative or needs more bits.
template <typename T, typename V>
T CheckedBits(V value, unsigned bits, const char* what) {
  static_assert(std::numeric_limits<T>::is_integer && !std::numeric_limits<T>::is_signed &&
                std::numeric_limits<V>::is_integer);
  if (std::cmp_less(value, 0) || (bits < 64 && static_cast<std::uint64_t>(value) >> bits != 0))
    RaiseFieldRange(what, static_cast<std::int64_t>(value), bits);
  return static_cast<T>(value);
}

// A 16-bit field that is signed in the file and may be given unsigned (objects made in code hold
// either form): -32768..65535, written as its low 16 bits. ERangeError naming `what` outside.
inline std::uint16_t CheckedWord16(std::int64_t value, const char* what) {
  if (value < -32768 || value > 0xFFFF) RaiseFieldRange(what, value, 16);
  return static_cast<std::uint16_t>(value);
}

// ---- 0-terminated strings ---------------------------------------------------------------------

// Every 0-terminated string of the file form is written here. A 0 byte inside the text would end
// the string early when it is read back, leaving the rest of the text as bytes the reader does not
// expect, so such a text is refused: EConvertError "<field>: a 0 byte cannot stand inside a
// 0-terminated string". `field` names the owner and the field as the XML form does, e.g.
// "DefineFontName Font" or "GetURL Target".
void CheckZeroTerminatedString(std::string_view text, std::string_view field);

// ---- Hexadecimal numbers ----------------------------------------------------------------------

// The value in upper-case hexadecimal digits, with leading zeros to at least `digits` digits
// (0x1F with 4 gives "001F"); no prefix.
std::string UpperHexDigits(std::uint64_t value, unsigned digits);
// A number as every message gives a type byte, a flag set or a code: "0x" and at least two
// upper-case digits, e.g. "0x09", "0x99", "0x1234".
std::string HexNumber(std::uint64_t value);

}  // namespace swf

/*
 * Turns the shared record checks into their messages: range faults and embedded 0 bytes raise
 * platform exceptions that carry the field's name, and numbers are spelled in upper-case
 * hexadecimal for messages.
 */
#include "swf/RecordChecks.h"

#include "platform/Exceptions.h"

namespace swf {

// ---- Field ranges -----------------------------------------------------------------------------

void RaiseFieldRange(const char* what, std::int64_t value, unsigned bits) {
  throw platform::ERangeError(std::string(what) + ": value " + std::to_string(value) +
                              " does not fit in a " + std::to_string(bits) + "-bit field");
}

// ---- 0-terminated strings ---------------------------------------------------------------------

void CheckZeroTerminatedString(std::string_view text, std::string_view field) {
  if (text.find('\0') != std::string_view::npos) [[unlikely]]
    throw platform::EConvertError(std::string(field) + ": a 0 byte cannot stand inside a 0-terminated string");
}

// ---- Hexadecimal numbers ----------------------------------------------------------------------

std::string UpperHexDigits(std::uint64_t value, unsigned digits) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  // A do-while so that zero still yields one digit: 0 with 2 digits gives "0", then "00".
  do {
    text.insert(text.begin(), Digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

// Two digits are a minimum, not a width: 5 gives "0x05" and 0x12345 gives "0x12345".
std::string HexNumber(std::uint64_t value) { return "0x" + UpperHexDigits(value, 2); }

}  // namespace swf

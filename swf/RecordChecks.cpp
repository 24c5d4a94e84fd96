#include "swf/RecordChecks.h"

#include "swf/BitsEngine.h"

#include "platform/Exceptions.h"

namespace swf {

// ---- Field ranges -----------------------------------------------------------------------------

void RaiseFieldRange(const char* what, std::int64_t value, unsigned bits) {
  throw platform::ERangeError(std::string(what) + ": value " + std::to_string(value) +
                              " does not fit in a " + std::to_string(bits) + "-bit field");
}

// ---- Counts against the bytes left ------------------------------------------------------------

void CheckCountFits(TBitsEngine& be, std::uint64_t count, std::size_t minBytes, std::string_view item) {
  const std::size_t left = be.BytesLeft();
  const std::size_t each = minBytes == 0 ? 1 : minBytes;
  if (count > left / each) [[unlikely]]
    throw platform::EReadError(std::string(item) + ": " + std::to_string(count) + " of at least " +
                               std::to_string(each) + (each == 1 ? " byte" : " bytes") +
                               " each cannot stand in the " + std::to_string(left) + " bytes left");
}

// ---- 0-terminated strings ---------------------------------------------------------------------

void CheckZeroTerminatedString(std::string_view text, std::string_view field) {
  if (text.find('\0') != std::string_view::npos) [[unlikely]]
    throw platform::EConvertError(std::string(field) + ": a 0 byte cannot stand inside a 0-terminated string");
}

void WriteZeroTerminatedString(TBitsEngine& be, std::string_view text, std::string_view field) {
  CheckZeroTerminatedString(text, field);
  be.WriteString(text, true);
}

// ---- Hexadecimal numbers ----------------------------------------------------------------------

std::string UpperHexDigits(std::uint64_t value, unsigned digits) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), Digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

std::string HexNumber(std::uint64_t value) { return "0x" + UpperHexDigits(value, 2); }

}  // namespace swf

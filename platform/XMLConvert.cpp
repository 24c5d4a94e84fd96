/*
 * Implements the locale-independent readers and writers that the header declares: booleans,
 * floating-point values and the general integer reader behind ParseIntegerText. Each reader first
 * trims blanks, then checks the text itself before handing it to std::from_chars, so that only the
 * forms the header lists pass. Every refused text raises EConvertError that quotes the text as
 * given.
 */
#include "XMLConvert.h"

#include "AsciiCase.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace platform {
namespace {

// Only space, tab, line feed and carriage return count as blanks; a text of blanks alone becomes
// empty, which every reader then refuses.
std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void ThrowNotA(std::string_view what, std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + std::string(what));
}

template <class F>
std::string_view FormatFloating(TNumberText& buffer, F value) {
  // These fixed spellings are the ones ParseFloating reads back; to_chars without a precision
  // gives the shortest round-trip text.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // The shortest text of a double has at most 24 characters ("-2.2250738585072014e-308").
  const auto result = std::to_chars(buffer.chars, buffer.chars + sizeof buffer.chars, value);
  return std::string_view(buffer.chars, static_cast<std::size_t>(result.ptr - buffer.chars));
}

template <class F>
F ParseFloating(std::string_view text) {
  // The sign is taken off before the keywords are compared, so "-INF" gives negative infinity; a
  // sign on "NAN" is ignored.
  const std::string_view t = TrimBlanks(text);
  std::string_view body = t;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (SameTextIgnoringAsciiCase(body, "INF") || SameTextIgnoringAsciiCase(body, "INFINITY"))
    return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
  if (SameTextIgnoringAsciiCase(body, "NAN")) return std::numeric_limits<F>::quiet_NaN();
  // Only digits, one separator and an exponent; from_chars would also take "inf" and "nan"
  // spellings and hexadecimal digits, which are no numbers here.
  std::size_t comma = std::string_view::npos;
  int separators = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '.' || c == ',') {
      // "1,5" passes and becomes 1.5, but "1.5,2" is refused for its second separator.
      if (++separators > 1) ThrowNotA("floating point value", text);
      if (c == ',') comma = i;
    } else if (!((c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      ThrowNotA("floating point value", text);
    }
  }
  // The loop admits signs anywhere for the sake of exponents, so a second leading sign ("+-1") or
  // an empty body is refused here.
  if (body.empty() || body.front() == '+' || body.front() == '-') ThrowNotA("floating point value", text);
  // A "," separator is read as "." from a copy.
  std::string withPoint;
  std::string_view number = body;
  if (comma != std::string_view::npos) {
    withPoint = std::string(body);
    withPoint[comma] = '.';
    number = withPoint;
  }
  F value{};
  const auto result =
      std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != number.data() + number.size())
    ThrowNotA("floating point value", text);
  // The body holds no sign, so the sign is applied after parsing; an out-of-range value fails the
  // error check above instead.
  return negative ? -value : value;
}

}  // namespace

std::string FormatBool(bool value) { return value ? "true" : "false"; }

bool ParseBool(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  // Words come first, then numbers: "0.0" is false and "2" is true, NaN is refused, and a
  // hexadecimal text such as "$1F" reaches the integer reader, since ParseDouble refuses it.
  if (SameTextIgnoringAsciiCase(t, "true")) return true;
  if (SameTextIgnoringAsciiCase(t, "false")) return false;
  try {
    const double number = ParseDouble(t);
    if (std::isnan(number)) ThrowNotA("boolean value", text);
    return number != 0;
  } catch (const EConvertError&) {
  }
  try {
    return detail::ParseIntegerText(t).magnitude != 0;
  } catch (const EConvertError&) {
    ThrowNotA("boolean value", text);
  }
}

std::string FormatFloat(double value) {
  TNumberText buffer;
  return std::string(FormatFloating(buffer, value));
}
std::string FormatFloat(float value) {
  TNumberText buffer;
  return std::string(FormatFloating(buffer, value));
}
std::string_view FormatFloatTo(TNumberText& buffer, double value) { return FormatFloating(buffer, value); }
std::string_view FormatFloatTo(TNumberText& buffer, float value) { return FormatFloating(buffer, value); }
double ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
float ParseSingle(std::string_view text) { return ParseFloating<float>(text); }

namespace detail {

IntegerText ParseIntegerTextInGeneral(std::string_view text) {
  IntegerText result;
  std::string_view t = TrimBlanks(text);
  // The sign comes before the prefix: "-$1F" gives magnitude 31 and negative; "$-1" is refused
  // because from_chars takes no sign for the unsigned magnitude.
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    result.negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (!t.empty() && t.front() == '$') {
    result.hex = true;
    t.remove_prefix(1);
  } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    result.hex = true;
    t.remove_prefix(2);
  }
  if (t.empty()) ThrowNotA("integer value", text);
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), result.magnitude, result.hex ? 16 : 10);
  // A magnitude beyond 64 bits is reported as out of range rather than as no integer.
  if (ec == std::errc::result_out_of_range) ThrowIntegerRange(text);
  if (ec != std::errc() || ptr != t.data() + t.size()) ThrowNotA("integer value", text);
  return result;
}

void ThrowIntegerRange(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is out of the integer range");
}

}  // namespace detail
}  // namespace platform

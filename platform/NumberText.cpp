#include "platform/NumberText.h"

#include "platform/Locale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace platform {
namespace {

// Every finite double has at most 1074 digits after the point, so this many digits print it
// exactly.
constexpr int ExactFractionDigits = 1074;
// Nor has it more significant digits than its 309 integer digits and 1074 fraction digits: a
// larger count of significant digits prints the same exact value.
constexpr int ExactSignificantDigits = 309 + ExactFractionDigits;

// The exact decimal digits of |value|: the integer part (without leading zeros, "0" for none) and
// all digits after the point.
struct ExactDigits {
  std::string integer;
  std::string fraction;
};

ExactDigits ExactDecimal(double magnitude) {
  // 309 integer digits, the point and the fraction digits.
  char buffer[320 + ExactFractionDigits];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                              ExactFractionDigits);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  ExactDigits digits;
  auto point = text.find('.');
  digits.integer = std::string(text.substr(0, point));
  if (point != std::string_view::npos) digits.fraction = std::string(text.substr(point + 1));
  return digits;
}

// Adds one unit to the last digit of `digits`; returns True when the carry runs out of the front.
bool IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

// Rounds the exact digits so that `keep` fraction digits remain (a negative count rounds to tens,
// hundreds, ...), halves away from zero: the first dropped digit decides, since a 5 there is
// either an exact half or more.
void RoundDigits(ExactDigits& d, int keep) {
  std::string all = d.integer + d.fraction;
  auto pointPos = static_cast<std::ptrdiff_t>(d.integer.size());
  std::ptrdiff_t cut = pointPos + keep;
  if (cut < 0) {
    d.integer = "0";
    d.fraction.clear();
    return;
  }
  bool roundUp = cut < static_cast<std::ptrdiff_t>(all.size()) &&
                 all[static_cast<std::size_t>(cut)] >= '5';
  std::string kept = all.substr(0, static_cast<std::size_t>(std::min<std::ptrdiff_t>(
                                       cut, static_cast<std::ptrdiff_t>(all.size()))));
  kept.resize(static_cast<std::size_t>(cut), '0');
  if (roundUp && IncrementDigits(kept)) {
    kept.insert(kept.begin(), '1');
    ++pointPos;
    ++cut;
  }
  // Zeros stand in for the dropped integer digits.
  if (cut < pointPos) kept.append(static_cast<std::size_t>(pointPos - cut), '0');
  d.integer = kept.substr(0, static_cast<std::size_t>(pointPos));
  d.fraction = kept.size() > static_cast<std::size_t>(pointPos)
                   ? kept.substr(static_cast<std::size_t>(pointPos))
                   : std::string();
  auto firstDigit = d.integer.find_first_not_of('0');
  d.integer = firstDigit == std::string::npos ? "0" : d.integer.substr(firstDigit);
}

bool IsZero(const ExactDigits& d) {
  return d.integer == "0" && d.fraction.find_first_not_of('0') == std::string::npos;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

std::string Join(bool negative, const ExactDigits& d, std::string_view separator) {
  std::string text;
  if (negative && !IsZero(d)) text += '-';
  text += d.integer;
  if (!d.fraction.empty()) {
    text += separator;
    text += d.fraction;
  }
  return text;
}

}  // namespace

std::string FormatFixed(double value, int decimals, std::string_view separator) {
  if (!std::isfinite(value)) return NonFinite(value);
  decimals = std::clamp(decimals, 0, ExactFractionDigits);
  ExactDigits d = ExactDecimal(std::fabs(value));
  RoundDigits(d, decimals);
  return Join(std::signbit(value), d, separator);
}

std::string FormatFixed(double value, int decimals) {
  return FormatFixed(value, decimals, DecimalSeparator());
}

std::string FormatGeneral(double value, int digits, std::string_view separator) {
  if (!std::isfinite(value)) return NonFinite(value);
  digits = std::clamp(digits, 1, ExactSignificantDigits);
  ExactDigits d = ExactDecimal(std::fabs(value));
  if (IsZero(d)) return "0";
  // The position of the first significant digit, counted from the point (1 for the units digit).
  int leading;
  if (d.integer != "0") {
    leading = static_cast<int>(d.integer.size());
  } else {
    leading = -static_cast<int>(d.fraction.find_first_not_of('0'));
  }
  RoundDigits(d, digits - leading);
  auto last = d.fraction.find_last_not_of('0');
  d.fraction.erase(last == std::string::npos ? 0 : last + 1);
  return Join(std::signbit(value), d, separator);
}

std::string FormatInt(std::int64_t value) { return std::to_string(value); }

}  // namespace platform

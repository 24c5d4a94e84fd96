// Numbers as people read them in the status bar, dialogs and byte counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// `value` with `decimals` digits after the separator ("%.2f"), rounded on the exact value of the
// double with halves away from zero: 12.125 gives "12.13", 2.675 (just below 2.675) gives "2.67".
// A result that rounds to zero has no sign; infinities and NaN give "INF", "-INF" and "NAN".
std::string FormatFixed(double value, int decimals, std::string_view separator);
// The same with the user's decimal separator.
std::string FormatFixed(double value, int decimals);

// `value` with at most `digits` significant digits, rounded as FormatFixed rounds, trailing zeros
// and a bare separator dropped, and never in exponent form (so that the text reads back as the
// same number): 12345 with 4 digits gives "12350", 0.000012345 gives "0.00001235".
std::string FormatGeneral(double value, int digits, std::string_view separator);

// "%d".
std::string FormatInt(std::int64_t value);

}  // namespace platform

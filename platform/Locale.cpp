/*
 * Gives the separator that SetDecimalSeparator fixed, if any. Otherwise it reads localeconv on
 * each call and falls back to "." when the locale gives none.
 */
#include "Locale.h"

#include <clocale>
#include <optional>

namespace platform {

namespace {

std::optional<std::string>& FixedSeparator() {
  static std::optional<std::string> separator;
  return separator;
}

}  // namespace

std::string DecimalSeparator() {
  if (const auto& fixed = FixedSeparator()) return *fixed;
  const std::lconv* conv = std::localeconv();
  if (conv == nullptr || conv->decimal_point == nullptr || conv->decimal_point[0] == '\0') return ".";
  return conv->decimal_point;
}

void SetDecimalSeparator(std::string separator) { FixedSeparator() = std::move(separator); }

void ResetDecimalSeparator() { FixedSeparator().reset(); }

}  // namespace platform

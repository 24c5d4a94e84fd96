// Letter case of ASCII text, the same in every locale: registry names, resource names and types,
// switch names and the words of value texts compare this way; other bytes compare as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when both texts are equal once their ASCII letters are put in lower case.
constexpr bool SameTextIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Texts are mostly compared with the spelling they are written in: that is one comparison of
  // their bytes (of the second text's length, which is mostly a literal's).
  if (std::string_view(a.data(), b.size()) == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace platform

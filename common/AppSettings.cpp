#include "AppSettings.h"

#include <cwctype>

namespace common {

// ---- text helpers -----------------------------------------------------------------------------

namespace {

// The next character of a UTF-8 text from `i` on, moving `i` behind it. A byte that does not
// start a well-formed sequence stands for itself, so every text compares.
char32_t NextChar(const std::string& text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  }
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xDC00u + lead;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xDC00u + lead;
    }
    value = value << 6 | (next & 0x3Fu);
  }
  i += length;
  return value;
}

char32_t FoldCase(char32_t c) {
  return static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(c)));
}

}  // namespace

bool StartsWith(const std::string& prefix, const std::string& text, bool caseSensitive) {
  if (text.size() < prefix.size()) return false;
  const std::string head = text.substr(0, prefix.size());
  if (caseSensitive) return head == prefix;
  std::size_t i = 0, j = 0;
  while (i < head.size() && j < prefix.size()) {
    if (FoldCase(NextChar(head, i)) != FoldCase(NextChar(prefix, j))) return false;
  }
  return i == head.size() && j == prefix.size();
}

std::string DeleteCharAt(const std::string& text, std::int32_t position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return text;
  std::string result = text;
  result.erase(static_cast<std::size_t>(position) - 1, 1);
  return result;
}

void SplitToStrings(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                    bool keepEmpty, bool clear) {
  if (clear) list.clear();
  if (text.empty()) return;
  if (separator.empty()) {
    list.push_back(text);
    return;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string::npos) {
      list.push_back(text.substr(start));
      return;
    }
    if (found == start) {
      // A separator at the start of the rest: an empty item in front of it.
      if (keepEmpty) list.emplace_back();
      start += separator.size();
    } else {
      list.push_back(text.substr(start, found - start));
      start = found + separator.size();
      // A separator that ends the text leaves one empty item behind it.
      if (start >= text.size() && keepEmpty) list.emplace_back();
    }
  }
}

}  // namespace common

#include "XMLText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform {
namespace {

bool IsXMLChar(char32_t cp) {
  return cp == 0x09 || cp == 0x0A || cp == 0x0D || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool IsByteChar(char32_t cp) { return cp >= XMLByteCharBase && cp <= XMLByteCharBase + 0xFF; }

void AppendByteChar(std::string& out, std::uint8_t byte) {
  const char32_t cp = XMLByteCharBase + byte;
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// 0 for printable ASCII, tab, line feed and carriage return, else not 0; without branches.
std::uint8_t NotPlainByte(std::uint8_t b) {
  const std::uint8_t outside = static_cast<std::uint8_t>(b - 0x20) >= 0x60;
  const std::uint8_t allowed = (b == 0x09) | (b == 0x0A) | (b == 0x0D);
  return static_cast<std::uint8_t>(outside & ~allowed & 1);
}

}  // namespace

// Printable ASCII, tab, line feed and carriage return pass unchanged in both directions. Checked
// in blocks without a branch per byte, so that long payload texts are scanned quickly.
bool IsPlainXMLText(std::string_view s) {
  constexpr std::size_t block = 64;
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  std::size_t i = 0;
  for (; i + block <= s.size(); i += block) {
    std::uint8_t bad = 0;
    for (std::size_t k = 0; k < block; ++k) bad |= NotPlainByte(p[i + k]);
    if (bad != 0) return false;
  }
  std::uint8_t bad = 0;
  for (; i < s.size(); ++i) bad |= NotPlainByte(p[i]);
  return bad == 0;
}

// U+F700..U+F7FF begin with EF in UTF-8.
bool NeedsXMLDecoding(std::string_view text) { return text.find('\xEF') != std::string_view::npos; }

std::size_t DecodeUTF8Char(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t length;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

std::string EncodeXMLText(std::string_view bytes) {
  if (IsPlainXMLText(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8Char(bytes.substr(i), cp);
    if (length != 0 && IsXMLChar(cp) && !IsByteChar(cp)) {
      out.append(bytes.substr(i, length));
      i += length;
    } else if (length != 0) {
      // A well-formed character that XML cannot hold or that would read back as a byte.
      for (std::size_t k = 0; k < length; ++k) AppendByteChar(out, static_cast<std::uint8_t>(bytes[i + k]));
      i += length;
    } else {
      AppendByteChar(out, static_cast<std::uint8_t>(bytes[i]));
      ++i;
    }
  }
  return out;
}

std::string DecodeXMLText(std::string_view text) {
  if (!NeedsXMLDecoding(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // The bytes up to the next EF are copied as they stand.
    const std::size_t next = std::min(text.find('\xEF', i), text.size());
    out.append(text.substr(i, next - i));
    i = next;
    if (i == text.size()) break;
    // U+F700..U+F7FF is EF 9C..9F 80..BF in UTF-8.
    if (i + 2 < text.size()) {
      const auto b1 = static_cast<std::uint8_t>(text[i + 1]);
      const auto b2 = static_cast<std::uint8_t>(text[i + 2]);
      if (b1 >= 0x9C && b1 <= 0x9F && (b2 & 0xC0) == 0x80) {
        out += static_cast<char>(((b1 - 0x9C) << 6) | (b2 & 0x3F));
        i += 3;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

bool IsValidUTF8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8Char(bytes.substr(i), cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool IsXMLSafeText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8Char(text.substr(i), cp);
    if (length == 0 || !IsXMLChar(cp)) return false;
    i += length;
  }
  return true;
}

}  // namespace platform

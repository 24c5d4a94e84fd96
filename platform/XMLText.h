// The one mapping between the programs' strings (any bytes) and text that XML can hold.
//
// Strings keep the bytes of the movie: they may hold bytes that are not UTF-8 and control
// characters that XML 1.0 cannot carry. Before a string goes into an XML document it is encoded:
// every well-formed UTF-8 character that XML allows is kept, and every other byte (a byte of a
// malformed sequence, a control character other than tab, line feed and carriage return, the
// bytes of U+FFFE and U+FFFF) becomes the private-use character U+F700 + byte. The characters
// U+F700..U+F7FF themselves are encoded byte by byte too, so that decoding is unambiguous:
// DecodeXMLText(EncodeXMLText(s)) == s for every s, and the encoded text is always valid UTF-8
// made of XML characters only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// First of the 256 characters that stand for single bytes.
inline constexpr char32_t XMLByteCharBase = 0xF700;

// A string's bytes as UTF-8 text that XML can hold.
std::string EncodeXMLText(std::string_view bytes);
// The bytes of a string from text read out of XML: each U+F700 + byte becomes that byte; every
// other byte is copied.
std::string DecodeXMLText(std::string_view text);

// True when the bytes are printable ASCII, tabs, line feeds and carriage returns only: a string
// that EncodeXMLText keeps as it stands.
bool IsPlainXMLText(std::string_view bytes);
// False when DecodeXMLText gives the text as it stands: it holds no byte that may begin a
// character standing for a byte.
bool NeedsXMLDecoding(std::string_view text);

// Decodes the well-formed UTF-8 character at the start of the bytes (no overlong forms, no
// surrogates, nothing above U+10FFFF): its length (1 to 4) with its code point, or 0 for a
// malformed sequence or no bytes.
std::size_t DecodeUTF8Char(std::string_view bytes, char32_t& cp);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool IsValidUTF8(std::string_view bytes);
// True when the text is valid UTF-8 and every character is one that XML 1.0 allows.
bool IsXMLSafeText(std::string_view text);

}  // namespace platform

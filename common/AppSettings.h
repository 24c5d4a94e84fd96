// The desktop program's settings, its registration with the shell, and small text helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace common {

// ---- text helpers -----------------------------------------------------------------------------

// True when the text begins with the prefix, compared by the user's locale: with case folding
// unless `caseSensitive` is set. False when the text is shorter than the prefix (counted in
// bytes); an empty prefix starts every text.
bool StartsWith(const std::string& prefix, const std::string& text, bool caseSensitive);

// The text without the byte at the 1-based position; the text unchanged when the position lies
// outside 1 to its length.
std::string DeleteCharAt(const std::string& text, std::int32_t position);

// Splits the text at every occurrence of the separator (case-sensitive) and adds the items to
// the list, which `clear` empties first. Empty items (a separator at the start, two in a row, one
// at the end) are kept only with `keepEmpty`. An empty text adds nothing; an empty separator
// adds the whole text as one item.
void SplitToStrings(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                    bool keepEmpty, bool clear);

}  // namespace common

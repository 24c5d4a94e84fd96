// The fixed name tables of the object model (tags, actions, filters, fill styles) and the lookups
// between codes and names. Names are compared with ASCII case folding, never the locale's.
#pragma once

#include "platform/AsciiCase.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace swf {

// One entry of a code-name table.
struct TCodeName {
  std::uint16_t Code;
  std::string_view Name;
};

// The tag names in code order, from the tag facts (SWFTagFacts.h): the name of every code with a
// class, and of the codes named without one (40 NameCharacter, kept raw; 240 "Error Tag", the
// internal code of a raw tag).
std::span<const TCodeName> TagNames();
// The action names in code order, from the action table (swf/actions/ActionTable.h): 102
// entries; 0xFE raw action bytes and 0xFF the offset marker are internal to the model.
std::span<const TCodeName> ActionNames();
// The filter names, indexed by filter ID 0..7.
std::span<const std::string_view> FilterNames();
// The fill-style names by fill type.
std::span<const TCodeName> FillNames();

// True when the two texts are equal ignoring ASCII letter case (the platform's comparison).
constexpr bool SameText(std::string_view a, std::string_view b) { return platform::SameTextIgnoringAsciiCase(a, b); }

// The name of the first entry with the code; "Unknown " and the decimal code when none.
std::string TagCodeToName(std::uint16_t code);
// The name of the entry with the code, or the empty text when none has it (a view of the table,
// valid while the program runs).
std::string_view TagCodeName(std::uint16_t code);
// The code of the tag named by the text (any letter case), or of "tag" (lower case exactly)
// followed by a decimal code 0..1023; -1 for anything else and for code 240, which names no
// readable tag.
std::int32_t TagNameToCode(std::string_view text);
// The action's name, preceded by "Action" when withPrefix and the code is not 0xFF; "Unknown "
// and the decimal code (never prefixed) when no entry has the code.
std::string ActionCodeToName(std::uint8_t code, bool withPrefix);
// 255 for "Offset"; else the code of the action named by the text; -1 when none.
std::int32_t ActionNameToCode(std::string_view text);
// The ID (0..7) of the filter named by the text; 0 when none.
std::int32_t FilterNameToID(std::string_view text);
// The name of the fill type selected by the low 7 bits, preceded by "SWFFill" when withPrefix;
// an empty name (or "SWFFill" alone) for other types.
std::string FillTypeToName(std::uint8_t fillType, bool withPrefix);
// The fill type named by the text (no prefix accepted); 0 (solid) when none.
std::uint8_t FillNameToType(std::string_view text);

// The text at index; EListError outside the array.
std::string_view StrFromArray(std::size_t index, std::span<const std::string_view> texts);
// Index of the first element equal to the text, or -1.
std::int32_t IndexOfStr(std::string_view text, std::span<const std::string_view> texts);
// The same over zero-terminated texts (null entries never match).
std::int32_t IndexOfPChar(std::string_view text, std::span<const char* const> texts);

}  // namespace swf

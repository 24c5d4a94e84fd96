/*
 * Builds the name tables of tags, actions, fills and filters, and the lookups between codes and
 * names. The tag and action tables are built at compile time from the tag facts and the action
 * table's rows, so they are in code order and a code is found by binary search. A tag name is
 * first looked up exactly in a hash map, then ASCII-folded in a sorted vector; both are built on
 * their first use. Action, fill and filter names are found by a linear, case-folding scan.
 */
#include "swf/SWFConsts.h"

#include "swf/SWFObject.h"
#include "swf/SWFTagFacts.h"
#include "swf/actions/ActionTable.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace swf {

namespace {

// The action names in code order, from the action table's rows.
constexpr auto kActionNames = [] {
// Each row of the action table expands to one entry: plain actions are named by their identifier
// as text, class actions by the name text their row gives.
#define QUILLON_PLAIN_ACTION_NAME(code, name, group) TCodeName{code, #name},
#define QUILLON_CLASS_ACTION_NAME(code, constant, name, cls) TCodeName{code, name},
  std::array names = {QUILLON_PLAIN_ACTIONS(QUILLON_PLAIN_ACTION_NAME) QUILLON_CLASS_ACTIONS(QUILLON_CLASS_ACTION_NAME)};
#undef QUILLON_PLAIN_ACTION_NAME
#undef QUILLON_CLASS_ACTION_NAME
  // Sorting puts equal codes side by side, which the first loop of UniqueCodesAndNames relies on.
  std::ranges::sort(names, {}, &TCodeName::Code);
  return names;
}();

// No code of the action table is given twice, and no two names are equal ignoring ASCII case.
constexpr bool UniqueCodesAndNames(std::span<const TCodeName> table) {
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i - 1].Code == table[i].Code) return false;
  // Every pair of names is compared; this runs only at compile time.
  for (std::size_t i = 0; i < table.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (platform::SameTextIgnoringAsciiCase(table[i].Name, table[j].Name)) return false;
  return true;
}
// A repeated code or a case-folded repeated name stops the build.
static_assert(UniqueCodesAndNames(kActionNames), "every action code and name stands once in the action table");

// The position of a name is its filter ID, as FilterNameToID and StrFromArray use it.
constexpr std::string_view kFilterNames[] = {"DropShadow",  "Blur",        "Glow",        "Bevel",
                                             "GradientGlow", "Convolution", "ColorMatrix", "GradientBevel"};

constexpr TCodeName kFillNames[] = {
    {0x00, "Solid"},      {0x10, "LinearGradient"}, {0x12, "RadialGradient"},      {0x13, "FocalGradient"},
    {0x40, "TileBitmap"}, {0x41, "ClipBitmap"},     {0x42, "NonSmoothTileBitmap"}, {0x43, "NonSmoothClipBitmap"},
};

// Linear scan that returns the first entry with the code, or null.
const TCodeName* FindCode(std::span<const TCodeName> table, std::uint16_t code) {
  for (const TCodeName& entry : table)
    if (entry.Code == code) return &entry;
  return nullptr;
}

const TCodeName* FindName(std::span<const TCodeName> table, std::string_view name) {
  for (const TCodeName& entry : table)
    if (platform::SameTextIgnoringAsciiCase(entry.Name, name)) return &entry;
  return nullptr;
}

// For example, code 1000 gives "Unknown 1000".
std::string Unknown(unsigned code) {
  return "Unknown " + std::to_string(code);
}

// The tag names in code order: the codes and names of the tag facts.
constexpr auto kTagNames = [] {
  // The size comes from the constexpr tag facts; FindTagCode's binary search depends on these
  // entries staying in code order.
  std::array<TCodeName, TagFactsTable().size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = {TagFactsTable()[i].Code, TagFactsTable()[i].Name};
  return names;
}();

// The tag names in ASCII lower case, in the order of those texts, each with its entry: names are
// found by a binary search instead of a comparison with every name.
struct TFoldedName {
  std::string folded;
  const TCodeName* entry;
};

std::vector<TFoldedName> BuildFoldedTagNames() {
  std::vector<TFoldedName> folded;
  for (const TCodeName& entry : TagNames()) {
    std::string text(entry.Name);
    for (char& c : text) c = platform::AsciiLower(c);
    folded.push_back({std::move(text), &entry});
  }
  std::ranges::sort(folded, {}, &TFoldedName::folded);
  return folded;
}

// The tag names as they are written, for the names of documents this program wrote.
std::unordered_map<std::string_view, const TCodeName*> BuildTagNameMap() {
  std::unordered_map<std::string_view, const TCodeName*> names;
  // emplace keeps the first entry when a name repeats; the keys are views into the static table.
  for (const TCodeName& entry : TagNames()) names.emplace(entry.Name, &entry);
  return names;
}

const TCodeName* FindTagName(std::string_view name) {
  // The exact match comes first, so a name as the program writes it costs one hash lookup.
  static const std::unordered_map<std::string_view, const TCodeName*> exact = BuildTagNameMap();
  if (const auto at = exact.find(name); at != exact.end()) return at->second;
  static const std::vector<TFoldedName> folded = BuildFoldedTagNames();
  // No tag name is longer than LongestTagName, so a longer text cannot match, and the check keeps
  // the stack buffer below from overflowing; the empty text matches nothing.
  if (name.empty() || name.size() > LongestTagName) return nullptr;
  char text[LongestTagName];
  for (std::size_t i = 0; i < name.size(); ++i) text[i] = platform::AsciiLower(name[i]);
  const std::string_view key(text, name.size());
  const auto at = std::ranges::lower_bound(folded, key, {}, [](const TFoldedName& n) { return std::string_view(n.folded); });
  // lower_bound gives only the first folded text not below the key, so it must also be equal to
  // it.
  return at != folded.end() && at->folded == key ? at->entry : nullptr;
}

// The entry of the code in the tag names, which are in code order.
const TCodeName* FindTagCode(std::uint16_t code) {
  const std::span<const TCodeName> names = TagNames();
  const auto at = std::ranges::lower_bound(names, code, {}, &TCodeName::Code);
  return at != names.end() && at->Code == code ? &*at : nullptr;
}

}  // namespace

std::span<const TCodeName> TagNames() { return kTagNames; }

// Unlike TagCodeToName, an unknown code gives the empty view rather than an "Unknown" text.
std::string_view TagCodeName(std::uint16_t code) {
  const TCodeName* entry = FindTagCode(code);
  return entry != nullptr ? entry->Name : std::string_view();
}
std::span<const TCodeName> ActionNames() { return kActionNames; }
std::span<const std::string_view> FilterNames() { return kFilterNames; }
std::span<const TCodeName> FillNames() { return kFillNames; }

std::string TagCodeToName(std::uint16_t code) {
  if (const TCodeName* entry = FindTagCode(code)) return std::string(entry->Name);
  return Unknown(code);
}

std::int32_t TagNameToCode(std::string_view text) {
  std::int32_t code = -1;
  if (const TCodeName* entry = FindTagName(text)) {
    code = entry->Code;
  } else if (text.starts_with("tag")) {
    // Raw tags are written to XML as "tag" and their decimal code: digits only.
    const std::string_view digits = text.substr(3);
    std::int32_t value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (!digits.empty() && digits.front() != '-' && error == std::errc() && end == digits.data() + digits.size() &&
        value <= MaxTagCode)
      code = value;
  }
  // Code 240 gives -1 whether it came by name or as "tag240".
  return code == tagErrorTag ? -1 : code;
}

std::string ActionCodeToName(std::uint8_t code, bool withPrefix) {
  const TCodeName* entry = FindCode(kActionNames, code);
  if (entry == nullptr) return Unknown(code);
  if (withPrefix && code != actOffsetMarker) return "Action" + std::string(entry->Name);
  return std::string(entry->Name);
}

std::int32_t ActionNameToCode(std::string_view text) {
  // "Offset", in any case, gives the marker code without searching the table.
  if (platform::SameTextIgnoringAsciiCase(text, "Offset")) return actOffsetMarker;
  if (const TCodeName* entry = FindName(kActionNames, text)) return entry->Code;
  return -1;
}

std::int32_t FilterNameToID(std::string_view text) {
  const std::int32_t index = IndexOfStr(text, kFilterNames);
  // An unknown name gives 0, the same as the first filter, so callers cannot tell the two apart.
  return index < 0 ? 0 : index;
}

std::string FillTypeToName(std::uint8_t fillType, bool withPrefix) {
  // Only the low 7 bits select the type: 0x90 looks up 0x10, LinearGradient.
  const TCodeName* entry = FindCode(kFillNames, static_cast<std::uint16_t>(fillType & 0x7F));
  // An unknown type gives "" or, with the prefix, "SWFFill" alone.
  std::string name = withPrefix ? "SWFFill" : "";
  if (entry != nullptr) name += entry->Name;
  return name;
}

std::uint8_t FillNameToType(std::string_view text) {
  const TCodeName* entry = FindName(kFillNames, text);
  // An unknown name gives 0, which is also Solid's code.
  return entry == nullptr ? 0 : static_cast<std::uint8_t>(entry->Code);
}

std::string_view StrFromArray(std::size_t index, std::span<const std::string_view> texts) {
  if (index >= texts.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return texts[index];
}

std::int32_t IndexOfStr(std::string_view text, std::span<const std::string_view> texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (platform::SameTextIgnoringAsciiCase(texts[i], text)) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t IndexOfPChar(std::string_view text, std::span<const char* const> texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i] != nullptr && platform::SameTextIgnoringAsciiCase(texts[i], text)) return static_cast<std::int32_t>(i);
  return -1;
}

}  // namespace swf

#include "swf/SWFConsts.h"

#include "swf/SWFObject.h"
#include "swf/SWFTagFacts.h"

#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace swf {

namespace {

constexpr TCodeName kActionNames[] = {
    {0x06, "Play"}, {0x07, "Stop"}, {0x04, "NextFrame"}, {0x05, "PreviousFrame"},
    {0x81, "GotoFrame"}, {0x8C, "GoToLabel"}, {0x8A, "WaitForFrame"}, {0x83, "GetURL"},
    {0x09, "StopSounds"}, {0x08, "ToggleQuality"}, {0x8B, "SetTarget"}, {0x0A, "Add"},
    {0x0D, "Divide"}, {0x0C, "Multiply"}, {0x0B, "Subtract"}, {0x0E, "Equals"}, {0x0F, "Less"},
    {0x10, "And"}, {0x12, "Not"}, {0x11, "Or"}, {0x21, "StringAdd"}, {0x13, "StringEquals"},
    {0x15, "StringExtract"}, {0x14, "StringLength"}, {0x35, "MBStringExtract"},
    {0x31, "MBStringLength"}, {0x29, "StringLess"}, {0x17, "Pop"}, {0x96, "Push"},
    {0x33, "AsciiToChar"}, {0x32, "CharToAscii"}, {0x18, "ToInteger"}, {0x37, "MBAsciiToChar"},
    {0x36, "MBCharToAscii"}, {0x9E, "Call"}, {0x9D, "If"}, {0x99, "Jump"}, {0x1C, "GetVariable"},
    {0x1D, "SetVariable"}, {0x9A, "GetURL2"}, {0x22, "GetProperty"}, {0x9F, "GotoFrame2"},
    {0x25, "RemoveSprite"}, {0x23, "SetProperty"}, {0x20, "SetTarget2"}, {0x27, "StartDrag"},
    {0x8D, "WaitForFrame2"}, {0x24, "CloneSprite"}, {0x28, "EndDrag"}, {0x34, "GetTime"},
    {0x30, "RandomNumber"}, {0x26, "Trace"}, {0x2D, "FSCommand2"}, {0x3D, "CallFunction"},
    {0x52, "CallMethod"}, {0x88, "ConstantPool"}, {0x9B, "DefineFunction"}, {0x3C, "DefineLocal"},
    {0x41, "DefineLocal2"}, {0x3A, "Delete"}, {0x3B, "Delete2"}, {0x46, "Enumerate"},
    {0x49, "Equals2"}, {0x4E, "GetMember"}, {0x42, "InitArray"}, {0x43, "InitObject"},
    {0x53, "NewMethod"}, {0x40, "NewObject"}, {0x4F, "SetMember"}, {0x45, "TargetPath"},
    {0x94, "With"}, {0x4A, "ToNumber"}, {0x4B, "ToString"}, {0x44, "TypeOf"}, {0x47, "Add2"},
    {0x48, "Less2"}, {0x3F, "Modulo"}, {0x60, "BitAnd"}, {0x63, "BitLShift"}, {0x61, "BitOr"},
    {0x64, "BitRShift"}, {0x65, "BitURShift"}, {0x62, "BitXor"}, {0x51, "Decrement"},
    {0x50, "Increment"}, {0x4C, "PushDuplicate"}, {0x3E, "Return"}, {0x4D, "StackSwap"},
    {0x87, "StoreRegister"}, {0x54, "InstanceOf"}, {0x55, "Enumerate2"}, {0x66, "StrictEquals"},
    {0x67, "Greater"}, {0x68, "StringGreater"}, {0x8E, "DefineFunction2"}, {0x69, "Extends"},
    {0x2B, "CastOp"}, {0x2C, "ImplementsOp"}, {0x8F, "Try"}, {0x2A, "Throw"}, {0xFE, "ByteCode"},
    {0xFF, "Offset marker (only for work)"},
};

constexpr std::string_view kFilterNames[] = {"DropShadow",  "Blur",        "Glow",        "Bevel",
                                             "GradientGlow", "Convolution", "ColorMatrix", "GradientBevel"};

constexpr TCodeName kFillNames[] = {
    {0x00, "Solid"},      {0x10, "LinearGradient"}, {0x12, "RadialGradient"},      {0x13, "FocalGradient"},
    {0x40, "TileBitmap"}, {0x41, "ClipBitmap"},     {0x42, "NonSmoothTileBitmap"}, {0x43, "NonSmoothClipBitmap"},
};

constexpr std::uint16_t kOffsetMarkerCode = 0xFF;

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

std::string Unknown(unsigned code) {
  return "Unknown " + std::to_string(code);
}

// The tag names in code order: the codes and names of the tag facts.
constexpr auto kTagNames = [] {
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

const TCodeName* FindTagName(std::string_view name) {
  static const std::vector<TFoldedName> folded = BuildFoldedTagNames();
  if (name.empty() || name.size() > LongestTagName) return nullptr;
  char text[LongestTagName];
  for (std::size_t i = 0; i < name.size(); ++i) text[i] = platform::AsciiLower(name[i]);
  const std::string_view key(text, name.size());
  const auto at = std::ranges::lower_bound(folded, key, {}, [](const TFoldedName& n) { return std::string_view(n.folded); });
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
  return code == tagErrorTag ? -1 : code;
}

std::string ActionCodeToName(std::uint8_t code, bool withPrefix) {
  const TCodeName* entry = FindCode(kActionNames, code);
  if (entry == nullptr) return Unknown(code);
  if (withPrefix && code != kOffsetMarkerCode) return "Action" + std::string(entry->Name);
  return std::string(entry->Name);
}

std::int32_t ActionNameToCode(std::string_view text) {
  if (platform::SameTextIgnoringAsciiCase(text, "Offset")) return kOffsetMarkerCode;
  if (const TCodeName* entry = FindName(kActionNames, text)) return entry->Code;
  return -1;
}

std::int32_t FilterNameToID(std::string_view text) {
  const std::int32_t index = IndexOfStr(text, kFilterNames);
  return index < 0 ? 0 : index;
}

std::string FillTypeToName(std::uint8_t fillType, bool withPrefix) {
  const TCodeName* entry = FindCode(kFillNames, static_cast<std::uint16_t>(fillType & 0x7F));
  std::string name = withPrefix ? "SWFFill" : "";
  if (entry != nullptr) name += entry->Name;
  return name;
}

std::uint8_t FillNameToType(std::string_view text) {
  const TCodeName* entry = FindName(kFillNames, text);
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

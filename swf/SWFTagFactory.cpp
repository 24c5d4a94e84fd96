#include "swf/SWFTagFactory.h"

#include "swf/SWFConsts.h"
#include "swf/SWFSprite.h"

#include "platform/XMLNode.h"

#include <array>
#include <charconv>

namespace swf {

namespace {

using TTagMaker = std::unique_ptr<TSWFObject> (*)();

template <typename T>
std::unique_ptr<TSWFObject> MakeTag() {
  return std::make_unique<T>();
}

struct TTagClassRow {
  std::uint16_t Code;
  TTagMaker Make;
};

// Codes 0..89 can have a class; every code above takes the raw-tag branch.
constexpr std::size_t TagTableSize = 90;

// One row per tag class: a new tag class adds its row here (and its header above).
constexpr TTagClassRow TagClasses[] = {
    {9, MakeTag<TSWFSetBackgroundColor>},
    {39, MakeTag<TSWFDefineSprite>},
    {87, MakeTag<TSWFDefineBinaryData>},
};

constexpr std::array<TTagMaker, TagTableSize> BuildTagTable() {
  std::array<TTagMaker, TagTableSize> table{};
  for (const TTagClassRow& row : TagClasses) table[row.Code] = row.Make;
  return table;
}

constexpr std::array<TTagMaker, TagTableSize> TagTable = BuildTagTable();

// The code of an element name "tag" + decimal digits (lower-case "tag", digits only, 0..1023), or
// -1 for any other name.
std::int32_t RawElementCode(std::string_view name) {
  if (!name.starts_with("tag")) return -1;
  const std::string_view digits = name.substr(3);
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return -1;
  std::int32_t value = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value > MaxTagCode) return -1;
  return value;
}

}  // namespace

bool TagHasClass(std::uint16_t code) {
  return code < TagTableSize && TagTable[code] != nullptr;
}

std::unique_ptr<TSWFObject> CreateTagObject(std::uint16_t code) {
  if (TagHasClass(code)) return TagTable[code]();
  auto raw = std::make_unique<TSWFByteCodeTag>();
  raw->OriginalCode = code;
  raw->Message = UnknownTagMessage;
  return raw;
}

bool IsUnknownTag(const TSWFObject& tag) {
  const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(&tag);
  return raw != nullptr && raw->Message == UnknownTagMessage;
}

std::string TagElementName(const TSWFObject& tag) {
  if (const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(&tag)) return "tag" + std::to_string(raw->OriginalCode);
  return TagCodeToName(tag.TagID);
}

std::unique_ptr<TSWFObject> CreateTagObjectForXML(std::string_view elementName) {
  if (const std::int32_t raw = RawElementCode(elementName); raw >= 0) {
    const auto code = static_cast<std::uint16_t>(raw);
    if (!TagHasClass(code)) return CreateTagObject(code);
    auto tag = std::make_unique<TSWFByteCodeTag>();
    tag->OriginalCode = code;
    tag->Message = RawInXMLMessage;
    return tag;
  }
  const std::int32_t code = TagNameToCode(elementName);
  if (code < 0) return nullptr;
  return CreateTagObject(static_cast<std::uint16_t>(code));
}

platform::IXMLNode WriteTagElement(const platform::IXMLNode& parent, TSWFObject& tag,
                                   TXMLReadWriteSettings& settings) {
  platform::IXMLNode node = parent.AddChild(TagElementName(tag));
  tag.WriteToXML(node, settings);
  return node;
}

std::uint16_t TagListCode(const TSWFObject& tag) {
  if (const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(&tag))
    return raw->Message == UnknownTagMessage ? raw->OriginalCode : tagErrorTag;
  return tag.TagID;
}

}  // namespace swf

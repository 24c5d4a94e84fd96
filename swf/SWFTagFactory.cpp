#include "swf/SWFTagFactory.h"

#include "swf/SWFSprite.h"

#include <array>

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

std::uint16_t TagListCode(const TSWFObject& tag) {
  if (const auto* raw = dynamic_cast<const TSWFByteCodeTag*>(&tag))
    return raw->Message == UnknownTagMessage ? raw->OriginalCode : tagErrorTag;
  return tag.TagID;
}

}  // namespace swf

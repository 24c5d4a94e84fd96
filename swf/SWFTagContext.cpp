#include "swf/SWFTagContext.h"

#include "swf/SWFSprite.h"

namespace swf {

namespace {

using TContextSetter = void (*)(TSWFObject&, const TTagReadContext&);
using TContextNote = void (*)(const TSWFObject&, TTagReadContext&);

// Setters by the fields a class carries. A tag whose object is not of the expected class (a raw
// tag) is left alone.
template <typename T>
void SetVersionAndActions(TSWFObject& tag, const TTagReadContext& context) {
  if (auto* typed = dynamic_cast<T*>(&tag)) {
    typed->SWFVersion = context.Version;
    typed->ParseActions = context.ParseActions;
  }
}

template <typename T>
[[maybe_unused]] void SetVersion(TSWFObject& tag, const TTagReadContext& context) {
  if (auto* typed = dynamic_cast<T*>(&tag)) typed->SWFVersion = context.Version;
}

template <typename T>
[[maybe_unused]] void SetParseActions(TSWFObject& tag, const TTagReadContext& context) {
  if (auto* typed = dynamic_cast<T*>(&tag)) typed->ParseActions = context.ParseActions;
}

template <typename T>
[[maybe_unused]] void SetParseABC(TSWFObject& tag, const TTagReadContext& context) {
  if (auto* typed = dynamic_cast<T*>(&tag)) typed->ParseABC = context.ParseActions;
}

template <typename T>
[[maybe_unused]] void SetStreamSoundCompression(TSWFObject& tag, const TTagReadContext& context) {
  if (auto* typed = dynamic_cast<T*>(&tag)) typed->StreamSoundCompression = context.StreamSoundCompression;
}

template <typename T>
[[maybe_unused]] void NoteStreamSoundCompression(const TSWFObject& tag, TTagReadContext& context) {
  if (const auto* typed = dynamic_cast<const T*>(&tag))
    context.StreamSoundCompression = typed->StreamSoundCompression;
}

struct TContextRow {
  std::uint16_t Code;
  // The row holds inside sprites too.
  bool InSprites;
  TContextSetter Set;
};

// The context table: one row per code and class. Rows of classes still to come, one line each:
//   {7, false, SetParseActions<TSWFBasedButton>},           DefineButton
//   {34, false, SetParseActions<TSWFBasedButton>},          DefineButton2
//   {12, true, SetParseActions<TSWFDoAction>},              DoAction
//   {59, true, SetParseActions<TSWFDoAction>},              DoInitAction
//   {13, false, SetVersion<TSWFDefineFontInfo>},            DefineFontInfo
//   {19, true, SetStreamSoundCompression<TSWFSoundStreamBlock>},  SoundStreamBlock
//   {26, true, SetVersionAndActions<TSWFPlaceObject2>},     PlaceObject2
//   {70, true, SetVersionAndActions<TSWFPlaceObject2>},     PlaceObject3 (a PlaceObject2 too)
//   {48, false, SetVersion<TSWFDefineFont2>},               DefineFont2
//   {75, false, SetVersion<TSWFDefineFont2>},               DefineFont3
//   {82, false, SetParseABC<TSWFDoABC>},                    DoABC
constexpr TContextRow ContextTable[] = {
    {tagDefineSprite, false, SetVersionAndActions<TSWFDefineSprite>},
};

// The version rows of the XML form. PlaceObject3 is a PlaceObject2 and takes the same version
// as it does in the file form. Rows of classes still to come:
//   {13, false, SetVersion<TSWFDefineFontInfo>},            DefineFontInfo
//   {26, true, SetVersion<TSWFPlaceObject2>},               PlaceObject2
//   {70, true, SetVersion<TSWFPlaceObject2>},               PlaceObject3
//   {48, false, SetVersion<TSWFDefineFont2>},               DefineFont2
//   {75, false, SetVersion<TSWFDefineFont2>},               DefineFont3
constexpr TContextRow XMLVersionTable[] = {
    {tagDefineSprite, false, SetVersion<TSWFDefineSprite>},
};

struct TNoteRow {
  std::uint16_t Code;
  TContextNote Note;
};

// What a tag leaves for the tags after it. Rows to come:
//   {18, NoteStreamSoundCompression<TSWFSoundStreamHead>},  SoundStreamHead
//   {45, NoteStreamSoundCompression<TSWFSoundStreamHead>},  SoundStreamHead2
// (The empty row keeps the table an array until its first class comes; it matches no tag.)
constexpr TNoteRow NoteTable[] = {
    {0, nullptr},
};

}  // namespace

void SetTagContext(TSWFObject& tag, const TTagReadContext& context, TTagScope scope) {
  for (const TContextRow& row : ContextTable) {
    if (row.Code == tag.TagID && (scope == TTagScope::Movie || row.InSprites)) row.Set(tag, context);
  }
}

void SetXMLTagContext(TSWFObject& tag, std::uint8_t version, TTagScope scope) {
  TTagReadContext context;
  context.Version = version;
  for (const TContextRow& row : XMLVersionTable) {
    if (row.Code == tag.TagID && (scope == TTagScope::Movie || row.InSprites)) row.Set(tag, context);
  }
}

void NoteTagRead(const TSWFObject& tag, TTagReadContext& context) {
  for (const TNoteRow& row : NoteTable) {
    if (row.Note != nullptr && row.Code == tag.TagID) row.Note(tag, context);
  }
}

}  // namespace swf

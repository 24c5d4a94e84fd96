/*
 * Reads and writes DefineSprite, an ID and frame count followed by a nested list of tags, in
 * binary and XML. ReadData walks sub-tag headers until code 0 or the end of the body, builds each
 * tag through the tag factory, and keeps unreadable ones raw. places_ records each sub-tag's
 * offset from the body start, its length, header form and code, and is refreshed on every read and
 * write. readWithoutEnd_ and lastReadTag_ remember a body that ended without an End tag, so it is
 * written back the same way while its last sub-tag is unchanged.
 */
#include "swf/tags/Sprite.h"

#include "swf/SWFTagFactory.h"
#include "swf/SWFTagWalk.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <optional>
#include <string>

namespace swf {

namespace {

constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineSprite>(tagDefineSprite, "DefineSprite",
                               {.Movie = cfVersion | cfParseActions, .XMLMovie = cfVersion}),
};

constexpr std::string_view FrameCountAttr = "FrameCount";

// The count is kept in 32 bits and clamped rather than wrapped; for example, 70000 ShowFrame tags
// give 65535.
std::uint16_t CountShowFrames(const std::vector<std::unique_ptr<TSWFObject>>& tags) {
  std::uint32_t count = 0;
  for (const auto& tag : tags)
    if (WrittenTagCode(*tag) == tagShowFrame) ++count;
  return static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count);
}

}  // namespace

std::span<const TTagClassRow> SpriteClasses() { return Rows; }

TSWFObject& TSWFDefineSprite::GetSubTag(std::size_t index) const {
  if (index >= Tags.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *Tags[index];
}

// The pointer comparison means that appending, removing or replacing the last sub-tag makes
// WriteData add the End tag again.
bool TSWFDefineSprite::WrittenWithoutEnd() const {
  if (!readWithoutEnd_) return false;
  return Tags.empty() ? lastReadTag_ == nullptr : Tags.back().get() == lastReadTag_;
}

void TSWFDefineSprite::MarkReadWithoutEnd() {
  readWithoutEnd_ = true;
  lastReadTag_ = Tags.empty() ? nullptr : Tags.back().get();
}

void TSWFDefineSprite::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFDefineSprite>(source, *this);
  TSWFDefineSpriteFields::operator=(other);
  // This is computed before copying, because the copies are new objects and MarkReadWithoutEnd
  // must record the new last copy. Tags is appended to, not cleared.
  const bool withoutEnd = other.WrittenWithoutEnd();
  for (const auto& tag : other.Tags) {
    std::unique_ptr<TSWFObject> copy = CreateTagObject(tag->TagID);
    copy->Assign(*tag);
    Tags.push_back(std::move(copy));
  }
  readWithoutEnd_ = false;
  if (withoutEnd) MarkReadWithoutEnd();
}

void TSWFDefineSprite::ReadData(TBitsEngine& be) {
  Tags.clear();
  places_.clear();
  readWithoutEnd_ = false;
  // Offsets in places_ are measured from this position.
  const std::int64_t begin = be.BeginPosition();
  SpriteID = be.ReadWord();
  FrameCount = be.ReadWord();
  TTagReadContext context;
  context.Version = SWFVersion;
  context.ParseActions = ParseActions;
  const auto label = [&](const TTagHeader& header) {
    return "Sprite " + std::to_string(SpriteID) + ": tag " + std::to_string(header.Code) + " at offset " +
           std::to_string(header.Offset);
  };

  bool ended = false;
  while (!be.AtEnd()) {
    TTagHeader header;
    if (!ReadTagHeader(be, header))
      throw platform::EReadError("Sprite " + std::to_string(SpriteID) + ": tag header cut at offset " +
                                 std::to_string(be.Position()));
    // Recorded before the body is read, so keepRaw can still mark the code as tagErrorTag.
    TTagPlace place{static_cast<std::int32_t>(header.Offset - begin), header.Length, header.LongHeader, header.Code};
    // Taken before the body is consumed, so keepRaw can copy the tag's raw bytes.
    const std::uint8_t* body = be.RemainingBytes().data();
    const auto keepRaw = [&](const std::string& why) {
      place.TagCode = tagErrorTag;
      return MakeRawTag(header.Code, body, header.Length, header.Form(), label(header) + why);
    };

    std::unique_ptr<TSWFObject> tag;
    if (header.Cut())
      throw platform::EReadError(label(header) + " claims " + std::to_string(header.Declared) + " bytes, " +
                                 std::to_string(header.Length) + " left in the sprite");
    // A nested DefineSprite is never parsed; its bytes are kept and skipped.
    if (header.Code == tagDefineSprite) {
      tag = keepRaw(": a DefineSprite inside a DefineSprite is kept raw");
      be.Skip(static_cast<std::size_t>(header.Length));
    } else {
      tag = CreateTagObject(header.Code);
      // A body that ReadTagBody rejects is replaced by a raw tag whose label reports the leftover
      // byte count.
      if (!ReadTagBody(*tag, header, be, context, TTagScope::Sprite))
        tag = keepRaw(": " + LeftOverMessage(tag->ExtraBytes.size()));
    }
    places_.push_back(place);
    Tags.push_back(std::move(tag));
    // Code 0 closes the sprite, whatever its header form; the bytes after it are left to the
    // sprite's reader, which keeps them as the sprite's ExtraBytes.
    if (header.Code == tagEnd) {
      ended = true;
      break;
    }
  }
  // A body that ran out without code 0 is remembered so WriteData omits the End tag.
  if (!ended) MarkReadWithoutEnd();
}

void TSWFDefineSprite::StoreComputedFields() {
  for (const auto& tag : Tags) tag->StoreComputedFields();
}

void TSWFDefineSprite::WriteData(TBitsEngine& be) const {
  const std::int64_t begin = be.Position();
  be.WriteWord(SpriteID);
  be.WriteWord(FrameCount);
  std::vector<TTagPlace> places;
  places.reserve(Tags.size());
  for (const auto& tag : Tags) {
    const std::int64_t start = be.Position();
    tag->WriteTag(be);
    const TWrittenTag written = DescribeWrittenTag(*tag, be.Position() - start);
    places.push_back({static_cast<std::int32_t>(start - begin), written.Length, written.LongHeader, TagListCode(*tag)});
  }
  // A 0 word (the End tag) is added unless the body was read without one or the list already ends
  // with one.
  if (!WrittenWithoutEnd() && (Tags.empty() || !IsEndTag(*Tags.back()))) be.WriteWord(0);
  // WriteData is const, yet it replaces places_ with the positions just written.
  places_ = std::move(places);
}

void TSWFDefineSprite::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", SpriteID);
  // FrameCount is written only when it differs from the ShowFrame count, which ReadFromXML
  // rebuilds when the attribute is absent.
  if (FrameCount != CountShowFrames(Tags)) node.SetAttribute(FrameCountAttr, FrameCount);
  WriteKeptAttr(node, TKept::SpriteWithoutEnd, WrittenWithoutEnd(), false);
  for (const auto& tag : Tags) WriteTagElement(node, *tag, settings);
}

void TSWFDefineSprite::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  SpriteID = node.AttributeAs<std::uint16_t>("ID");
  std::optional<std::uint16_t> written;
  if (node.HasAttribute(FrameCountAttr)) written = node.AttributeAs<std::uint16_t>(FrameCountAttr);
  const bool withoutEnd = ReadKeptAttr<bool>(node, TKept::SpriteWithoutEnd);
  FrameCount = 0;
  // The places describe a body read or written; the sub-tags read here have none yet.
  places_.clear();
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    std::unique_ptr<TSWFObject> tag = ReadTagElement(child, settings, SWFVersion, TTagScope::Sprite);
    if (!tag) continue;
    if (WrittenTagCode(*tag) == tagShowFrame) {
      // Without a written FrameCount, a 65536th ShowFrame cannot be counted, so it raises
      // ERangeError.
      if (FrameCount == 0xFFFF && !written)
        throw platform::ERangeError("Sprite " + std::to_string(SpriteID) + ": more than 65535 frames");
      ++FrameCount;
    }
    Tags.push_back(std::move(tag));
  }
  // A written FrameCount overrides the counted value.
  if (written) FrameCount = *written;
  readWithoutEnd_ = false;
  if (withoutEnd) MarkReadWithoutEnd();
}

}  // namespace swf

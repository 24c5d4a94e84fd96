/*
 * Reads, writes, copies and converts the body of a DefineSprite: its ID, its frame count and its
 * list of owned sub-tags. Reading walks the tag headers inside the body. It keeps a sub-tag raw
 * when its length overruns the body or when it is a nested DefineSprite, and it records each
 * sub-tag's offset, length, header form and code in places_. Writing rebuilds those places from
 * what each sub-tag's WriteToStream wrote. The XML form has one child element per sub-tag, and
 * FrameCount appears only when it differs from the number of ShowFrame tags. SWFVersion and
 * ParseActions, set before reading, become each sub-tag's read context.
 */
#include "swf/SWFSprite.h"

#include "swf/SWFTagContext.h"
#include "swf/SWFTagFactory.h"

#include "platform/Exceptions.h"
#include "platform/XMLNode.h"

#include <optional>
#include <string>

namespace swf {

namespace {

constexpr std::string_view FrameCountAttr = "FrameCount";

std::uint16_t CountShowFrames(const std::vector<std::unique_ptr<TSWFObject>>& tags) {
  // A raw tag counts as well, since WrittenTagCode gives its OriginalCode. The count is capped at
  // 65535 so that it stays comparable with the 16-bit FrameCount.
  std::uint32_t count = 0;
  for (const auto& tag : tags)
    if (WrittenTagCode(*tag) == tagShowFrame) ++count;
  return static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count);
}

}  // namespace

TSWFObject& TSWFDefineSprite::GetSubTag(std::size_t index) const {
  // Example: with 3 sub-tags, index 3 raises EListError.
  if (index >= Tags.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *Tags[index];
}

void TSWFDefineSprite::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  const auto& other = AssignSource<TSWFDefineSprite>(source, *this);
  SWFVersion = other.SWFVersion;
  SpriteID = other.SpriteID;
  FrameCount = other.FrameCount;
  ParseActions = other.ParseActions;
  // Each sub-tag is copied deeply: CreateTagObject makes a new object for the same code, then that
  // object's Assign copies the source.
  for (const auto& tag : other.Tags) {
    std::unique_ptr<TSWFObject> copy = CreateTagObject(tag->TagID);
    copy->Assign(*tag);
    Tags.push_back(std::move(copy));
  }
}

void TSWFDefineSprite::ReadData(TBitsEngine& be) {
  Tags.clear();
  places_.clear();
  // Offsets in places_ are measured from the start of the body, so the first sub-tag header lies
  // at offset 4, after SpriteID and FrameCount.
  const std::int64_t begin = be.BeginPosition();
  SpriteID = be.ReadWord();
  FrameCount = be.ReadWord();
  TTagReadContext context;
  context.Version = SWFVersion;
  context.ParseActions = ParseActions;

  // The walk stops at the end of the body or at the first End; bytes after that End are not
  // walked.
  while (!be.AtEnd()) {
    TSubTagPlace place;
    const std::int64_t headerPos = be.Position();
    place.Offset = static_cast<std::int32_t>(headerPos - begin);
    if (be.BytesLeft() < 2)
      throw platform::EReadError("Sprite " + std::to_string(SpriteID) + ": tag header cut at offset " +
                                 std::to_string(headerPos));
    const std::uint16_t word = be.ReadWord();
    // Only the exact word 0 ends the walk; a code-0 header with a nonzero length takes the general
    // path.
    if (word == 0) {
      place.Code = tagEnd;
      places_.push_back(place);
      Tags.push_back(CreateTagObject(tagEnd));
      break;
    }
    const auto code = static_cast<std::uint16_t>(word >> 6);
    // Example: word 0x0183 gives code 6 and length 3. A length field of 63 means a UI32 length
    // follows.
    std::uint32_t declared = word & 0x3Fu;
    if (declared == LongTagLength) {
      if (be.BytesLeft() < 4)
        throw platform::EReadError("Sprite " + std::to_string(SpriteID) + ": tag " + std::to_string(code) +
                                   " at offset " + std::to_string(headerPos) + ": long header cut");
      declared = be.ReadDWord();
      place.LongHeader = true;
    }
    const std::size_t left = be.BytesLeft();
    // Example: a tag that claims 100 bytes with 40 left keeps the 40, and the walk then reaches
    // the end.
    const bool clamped = declared > left;
    const auto length = static_cast<std::int32_t>(clamped ? left : declared);
    const std::int64_t bodyStart = be.Position();
    const std::uint8_t* body = be.RemainingBytes().data();
    place.Length = length;
    place.Code = code;

    std::unique_ptr<TSWFObject> tag;
    if (clamped) {
      // Places of raw tags carry code 240, so they can be told apart from parsed ones.
      place.Code = tagErrorTag;
      tag = MakeRawTag(code, body, length, place.LongHeader,
                       "Sprite " + std::to_string(SpriteID) + ": tag " + std::to_string(code) +
                           " at offset " + std::to_string(headerPos) + " claims " +
                           std::to_string(declared) + " bytes, " + std::to_string(left) +
                           " left: kept raw with those");
    } else if (code == tagDefineSprite) {
      place.Code = tagErrorTag;
      tag = MakeRawTag(code, body, length, place.LongHeader,
                       "Sprite " + std::to_string(SpriteID) + ": a DefineSprite inside a DefineSprite "
                                                               "is kept raw");
    } else {
      tag = CreateTagObject(code);
      if (auto* raw = dynamic_cast<TSWFByteCodeTag*>(tag.get())) raw->LongHeader = place.LongHeader;
      SetTagContext(*tag, context, TTagScope::Sprite);
      tag->BodySize = length;
      // A view of exactly the next length bytes, so the sub-tag's reads cannot run into the next
      // header.
      TBitsEngine view = be.ReadView(static_cast<std::size_t>(length));
      tag->ReadData(view);
      NoteTagRead(*tag, context);
    }
    // The position is set from bodyStart whatever the sub-tag consumed, so the walk always resumes
    // at the next header.
    be.SetPosition(bodyStart + length);
    places_.push_back(place);
    Tags.push_back(std::move(tag));
  }
}

void TSWFDefineSprite::WriteData(TBitsEngine& be) {
  // Offsets are taken from this start, matching the offsets that reading records.
  const std::int64_t begin = be.Position();
  be.WriteWord(SpriteID);
  be.WriteWord(FrameCount);
  std::vector<TSubTagPlace> places;
  places.reserve(Tags.size());
  for (const auto& tag : Tags) {
    const std::int64_t start = be.Position();
    tag->WriteToStream(be);
    // The body length and header form are recovered from the number of bytes the sub-tag wrote.
    const TWrittenTag written = DescribeWrittenTag(*tag, be.Position() - start);
    places.push_back({static_cast<std::int32_t>(start - begin), written.Length, written.LongHeader,
                      TagListCode(*tag)});
  }
  // A read sprite keeps its End among its sub-tags, so a second End word is written only when the
  // list does not already end with one.
  if (Tags.empty() || !IsEndTag(*Tags.back())) be.WriteWord(0);
  // The places are replaced only after every sub-tag was written, so an exception leaves the
  // previous ones.
  places_ = std::move(places);
}

void TSWFDefineSprite::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  node.SetAttribute("ID", SpriteID);
  // Example: with 3 ShowFrames and FrameCount 3, the attribute is left out and reading counts it
  // back.
  if (FrameCount != CountShowFrames(Tags)) node.SetAttribute(FrameCountAttr, FrameCount);
  for (const auto& tag : Tags) WriteTagElement(node, *tag, settings);
}

void TSWFDefineSprite::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  SpriteID = node.AttributeAs<std::uint16_t>("ID");
  std::optional<std::uint16_t> written;
  if (node.HasAttribute(FrameCountAttr)) written = node.AttributeAs<std::uint16_t>(FrameCountAttr);
  FrameCount = 0;
  // The places describe a body read or written; the sub-tags read here have none yet.
  places_.clear();
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    std::unique_ptr<TSWFObject> tag = CreateTagObjectForXML(child.NodeName());
    // Elements that name no tag are skipped.
    if (!tag) continue;
    if (tag->TagID == tagDefineSprite)
      throw platform::EConvertError("Sprite " + std::to_string(SpriteID) +
                                    ": a DefineSprite inside a DefineSprite is not read (it is kept as \"tag39\")");
    const bool showFrame = WrittenTagCode(*tag) == tagShowFrame;
    // Counting raises rather than wrapping past 65535, but only when no FrameCount attribute will
    // override it.
    if (showFrame && FrameCount == 0xFFFF && !written)
      throw platform::ERangeError("Sprite " + std::to_string(SpriteID) + ": more than 65535 frames");
    SetXMLTagContext(*tag, SWFVersion, TTagScope::Sprite);
    tag->ReadFromXML(child, settings);
    if (showFrame) ++FrameCount;
    Tags.push_back(std::move(tag));
  }
  // An explicit attribute wins over the ShowFrame count.
  if (written) FrameCount = *written;
}

}  // namespace swf

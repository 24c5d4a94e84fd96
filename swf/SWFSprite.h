// DefineSprite (39): a movie clip, a character with its own timeline stored as a nested sequence
// of tags: UI16 SpriteID, UI16 FrameCount, then tags with the usual headers up to and including
// an End tag.
#pragma once

#include "swf/SWFObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

class TSWFDefineSprite : public TSWFObject {
public:
  TSWFDefineSprite() : TSWFObject(tagDefineSprite) {}

  // Where one sub-tag lay in the body it was last read from or written to.
  struct TSubTagPlace {
    // Position of its header, counted from the first byte of the sprite's body.
    std::int32_t Offset = 0;
    // Its body length and header form.
    std::int32_t Length = 0;
    bool LongHeader = false;
    // The code of the file; 240 when the sprite kept a tag raw because it could not be read as
    // its class (a length past the sprite's end, a sprite inside a sprite).
    std::uint16_t Code = 0;
  };

  // The sub-tags in file order, the closing End tag included; owned.
  std::vector<std::unique_ptr<TSWFObject>> Tags;
  std::uint16_t FrameCount = 0;
  // Context from the reader, handed on to sub-tags with actions.
  bool ParseActions = false;
  std::uint16_t SpriteID = 0;
  // The movie's version, from the reader.
  std::uint8_t SWFVersion = 0;

  std::uint8_t MinVersion() const override { return 3; }

  // The sub-tag at an index; EListError outside the list.
  TSWFObject& GetSubTag(std::size_t index) const;

  // The places of the sub-tags, one per entry of Tags, as the last ReadData or WriteData found
  // them; empty (or of another length) when Tags was filled otherwise since.
  const std::vector<TSubTagPlace>& SubTagPlaces() const { return places_; }

  // BodySize, SWFVersion, SpriteID, FrameCount and ParseActions; then a copy of each sub-tag
  // (made by CreateTagObject of its TagID and Assign), appended to the sub-tags held.
  void Assign(const TBasedSWFObject& source) override;
  // Replaces the sub-tags by those of the body. Each sub-tag reads through a view bounded to its
  // declared length, and the walk then moves to that length's end. A length past the sprite's end
  // is cut to the bytes that are there and the sub-tag kept raw with those bytes; a sprite inside
  // the sprite is kept raw (recursion stops at one level). Other errors of a sub-tag's reader
  // propagate: the tag list reader then keeps the whole sprite raw.
  void ReadData(TBitsEngine& be) override;
  // SpriteID, FrameCount (as held, not recounted), each sub-tag whole, and an End header word
  // when the list is empty or its last tag is no End tag.
  void WriteData(TBitsEngine& be) override;
  // "ID", "FrameCount" only when it differs from the number of ShowFrame sub-tags, then one child
  // element per sub-tag (named by TagElementName) that the sub-tag writes itself into.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;
  // "ID" (required); then each child element that names a tag, in order, read into a new tag that
  // is appended to the sub-tags held (the list is not cleared first); other elements are skipped.
  // FrameCount is the number of ShowFrame elements, or "FrameCount" when the element has it.
  // A DefineSprite element inside the sprite is refused with EConvertError (a sprite inside a
  // sprite is kept as the raw "tag39"), so nesting stays one level deep.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  std::vector<TSubTagPlace> places_;
};

}  // namespace swf

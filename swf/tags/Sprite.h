// DefineSprite (39): a movie clip, a character with its own timeline stored as a nested sequence
// of tags: UI16 SpriteID, UI16 FrameCount, then tags with the usual headers up to and including
// an End tag.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTagWalk.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace swf {

// The values of a sprite, which Assign copies in one step before the sub-tags.
struct TSWFDefineSpriteFields {
  std::uint16_t FrameCount = 0;
  // Context from the reader, handed on to sub-tags with actions.
  bool ParseActions = false;
  std::uint16_t SpriteID = 0;
  // The movie's version, from the reader.
  std::uint8_t SWFVersion = 0;
};

class TSWFDefineSprite : public TSWFObject, public TSWFDefineSpriteFields {
public:
  TSWFDefineSprite() : TSWFObject(tagDefineSprite) {}

  // The sub-tags in file order, the closing End tag included; owned.
  std::vector<std::unique_ptr<TSWFObject>> Tags;

  std::uint8_t MinVersion() const override { return 3; }

  // The sub-tag at an index; EListError outside the list.
  TSWFObject& GetSubTag(std::size_t index) const;

  // The places of the sub-tags, one per entry of Tags, as the last ReadData or WriteData found
  // them, their offsets counted from the first byte of the sprite's body; empty (or of another
  // length) when Tags was filled otherwise since.
  const std::vector<TTagPlace>& SubTagPlaces() const { return places_; }
  // True while the sprite is written without a closing End: it was read (from the file or XML)
  // without one and its last sub-tag is still the one it was read with.
  bool WrittenWithoutEnd() const;

  // Replaces the sub-tags by those of the body, read by the walk the tag list uses: each sub-tag
  // through a view of exactly its body, the bytes its class leaves kept as its ExtraBytes. A
  // sub-tag under code 0 is the End, in any header form, and closes the sprite: it stays the last
  // sub-tag, and the bytes after it are left unread, so ReadBody keeps them as the sprite's
  // ExtraBytes. A sprite inside the sprite is kept raw (recursion stops at one level). A sub-tag
  // header or length cut by the sprite's end raises EReadError, as do the errors of a sub-tag's
  // reader: the tag list reader then keeps the whole sprite raw with its exact bytes.
  void ReadData(TBitsEngine& be) override;
  // SpriteID, FrameCount (as held, not recounted), each sub-tag whole, and an End header word
  // when the list is empty or its last tag is no End tag, unless WrittenWithoutEnd. The sprite's
  // ExtraBytes follow all of it (TSWFObject::WriteToStream).
  void WriteData(TBitsEngine& be) const override;
  // The store step of every sub-tag, which WriteData writes through their WriteTag.
  void StoreComputedFields() override;
  // "ID", "FrameCount" only when it differs from the number of ShowFrame sub-tags, "WithoutEnd"
  // "true" when WrittenWithoutEnd, then one child element per sub-tag (WriteTagElement).
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required); then each child element that names a tag, in order, read into a new tag that
  // is appended to the sub-tags held (the list is not cleared first); other elements are skipped.
  // FrameCount is the number of ShowFrame elements, or "FrameCount" when the element has it.
  // A DefineSprite element inside the sprite is refused with EConvertError (a sprite inside a
  // sprite is kept as the raw "tag39"), so nesting stays one level deep.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  // Remembers that the sprite was read without End, with its last sub-tag then.
  void MarkReadWithoutEnd();

  // Where the last read or write put the sub-tags: a record of that write, kept for the tag list
  // (FillSpriteEntries), so the const WriteData renews it.
  mutable std::vector<TTagPlace> places_;
  bool readWithoutEnd_ = false;
  const TSWFObject* lastReadTag_ = nullptr;

protected:
  // BodySize, the header form, SWFVersion, SpriteID, FrameCount, ParseActions and whether it is
  // written without End; then a copy of each sub-tag (made by CreateTagObject of its TagID, so a
  // raw sub-tag is copied as a raw tag, and Assign), appended to the sub-tags held.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> SpriteClasses();

}  // namespace swf

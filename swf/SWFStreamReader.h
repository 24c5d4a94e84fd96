// The tag list reader: loads a movie into the container and turns its body into a list of
// TSWFTagInfo entries, one per tag in file order, each with its code, length, position and frame
// and, when asked, a tag object read from the tag's bytes. A tag that cannot be read never stops
// the walk: it becomes a raw tag holding its bytes. From the list the reader rebuilds the body,
// moves resource definitions to an earlier frame and finds the tag that ends a frame.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFStream.h"
#include "swf/SWFTagRegistry.h"
#include "swf/SWFTagWalk.h"
#include "swf/SmallObjects.h"

#include "platform/Streams.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace swf {

class TSWFDefineSprite;

// One entry of the tag list of a parsed movie: where the tag lies in the body (Offset, Length,
// LongHeader, and TagCode, 240 after a failed read), its frame and its object.
class TSWFTagInfo : public TTagPlace, public TSmallObject {
public:
  // An entry for a tag code, with a new object of its class when createObject is set.
  TSWFTagInfo(std::uint16_t code, bool createObject);
  TSWFTagInfo(const TSWFTagInfo&) = delete;
  TSWFTagInfo& operator=(const TSWFTagInfo&) = delete;

  // The 1-based frame the tag belongs to (a ShowFrame belongs to the frame it ends).
  std::uint16_t Frame = 0;
  // For a DefineSprite: one entry per sub-tag; these entries do not own their objects.
  std::vector<std::unique_ptr<TSWFTagInfo>> SubTags;

  TSWFObject* TagObject() const { return object_; }
  // The code the entry's tag is written under: its object's (WrittenTagCode, so a tag kept raw
  // counts under the code of the file), else TagCode.
  std::uint16_t WrittenCode() const;
  // The entry frees its object with itself.
  bool OwnsObject() const { return owned_ != nullptr; }
  // The object becomes the entry's and is owned by it (none for nullptr).
  void SetTagObject(std::unique_ptr<TSWFObject> object);
  // The entry points to an object that someone else owns.
  void SetTagObjectRef(TSWFObject* object);

private:
  std::unique_ptr<TSWFObject> owned_;
  TSWFObject* object_ = nullptr;
};

class TSWFStreamReader : public TBasedSWFStream {
public:
  // Lets the owner decide, per entry, whether an object is created during ReadTags: set Create to
  // false to keep the entry without one (its bytes are then copied as they are).
  using TCreateObjectEvent = std::function<void(TSWFTagInfo& info, bool& create)>;

  // An empty reader.
  TSWFStreamReader();
  // An empty reader with a frame rectangle and frame rate (see TBasedSWFStream).
  TSWFStreamReader(std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax,
                   float frameRate, bool inPixels)
      : TBasedSWFStream(xMin, yMin, xMax, yMax, frameRate, inPixels) {}
  // A reader over the movie the stream holds (LoadFromStream). The reader copies what it needs;
  // the caller keeps the stream.
  explicit TSWFStreamReader(platform::TStream& stream);
  ~TSWFStreamReader() override;

  // The result of the last signature check.
  bool ValidSignature = false;
  TCreateObjectEvent OnCreateObject;
  // The entries in file order, owned.
  std::vector<std::unique_ptr<TSWFTagInfo>> TagList;
  // Bytes at the end of the body too few for a tag header (a tag header needs 2 bytes, a long one
  // 6): kept by ReadTags and written back after the last entry by RebuildBody, so no byte of a
  // body is lost.
  std::vector<std::uint8_t> TrailingBytes;

  // An OnCreateObject handler that lets objects be created only for the given codes (the desktop
  // program asks for SetBackgroundColor alone).
  static TCreateObjectEvent CreateOnly(std::initializer_list<std::uint16_t> codes);

  // False for fewer than 4 bytes; else true for "FWS" (uncompressed) or "CWS" (compressed) at the
  // start of the stream. Stored in ValidSignature.
  bool CheckSignature(platform::TStream& stream);
  // Reads header parts at the stream's position and returns the bytes consumed. EReadError when
  // the stream ends inside the header.
  std::int64_t ReadHeader(platform::TStream& stream, THeaderPart part);
  // Loads header and body. A stream that is not a movie leaves the reader empty. A compressed
  // body is inflated in one call into a body sized once from the header's file length when the
  // zlib stream holds exactly that many bytes, else in steps of growing size, bounded by that
  // length, which must be at least the header's size and below 2 GiB (EReadError otherwise); a
  // zlib stream that ends early raises EReadError, corrupt data EDecompressionError.
  void LoadFromStream(platform::TStream& stream);
  // The length of the movie the last LoadFromStream took in, header included, uncompressed: the
  // bytes the stream held for a "FWS" movie, the header's file length for a "CWS" one (whose
  // zlib stream must deliver them all). 0 while nothing was loaded.
  std::int64_t LoadedLength() const { return loadedLength_; }
  // True when the movie loaded holds fewer bytes than its header's file length: a file still
  // being copied, or damaged. Such a movie is read as far as its bytes go; a save writes those
  // bytes and the length they have.
  bool IsCut() const { return loadedLength_ != 0 && loadedLength_ < FileLength(); }

  // Builds TagList from the body: with createObjects, each entry gets its object (unless
  // OnCreateObject vetoes it), which reads the tag's body, empty or not; parseActions is handed to
  // the tags with actions. Bytes of a body that its class leaves unread stay with the object
  // (ExtraBytes). Never fails on the body's contents: a tag whose reader raises anything, or
  // whose length runs past the body's end (cut to the bytes that are there), becomes a raw tag
  // with its bytes, its header form and a message; bytes too few for a tag header at the very
  // end become TrailingBytes. Exceptions of an OnCreateObject handler pass to the caller.
  void ReadTags(bool createObjects, bool parseActions);

  // The entry at an index; EListError outside the list.
  TSWFTagInfo& GetTagInfo(std::size_t index);

  std::int32_t FrameToTagIndex(std::uint16_t frame) override;
  // Writes each entry in list order into a new body: its object through WriteToStream, or, for
  // an entry without object, its bytes from the old body; then TrailingBytes. Each entry then
  // describes its place in the new body (Offset, Length, LongHeader, and its sprite's
  // sub-entries), so a second rebuild is right too.
  void RebuildBody() override;
  // Moves the definition tags (6, 8, 10, 14, 20, 21, 35, 36, 48, 75) of frames FromFrame ..
  // LastFrame (0-based; LastFrame -1 for the last frame) to the start of frame ToFrame, in their
  // order; to frame 0 they go behind a leading FileAttributes tag, which must stay first. The
  // body is unchanged until RebuildBody.
  void MoveResourceTags(std::int32_t toFrame, std::int32_t fromFrame, std::int32_t lastFrame) override;
  // The root's "SystemCoord" (required: "Twips" in any letter case, anything else pixels) sets
  // the coordinate factor of the container and of the XML form (CoordFactor). With the header:
  // the frame rectangle from "XMin", "YMin", "XMax", "YMax", the rate from "FPS" and "Version"
  // (both required), "Compressed" (false when absent), and TagList is cleared. The header is
  // read whole before anything changes: a missing or bad value raises its conversion error and
  // leaves the movie as it was. Then each child element that names a tag (CreateTagObjectForXML;
  // other elements are skipped) becomes an entry with its object, read with Settings, and with
  // sub-entries for a sprite; Frame, Offset, Length and LongHeader stay 0. FrameCount counts the
  // ShowFrame elements (from 0 with the header, else on from its value); with the header, a root
  // "FrameCount" gives it instead (a movie whose header count differs from its frames keeps it),
  // a root "RectBits" keeps the frame rectangle in the header form it names and "RectPadding" the
  // bits after it (SetHeaderRect), and
  // a root "Trailing" (hexadecimal) gives TrailingBytes. Each element's "LongHeader" gives its
  // tag's header form.
  // The settings' document folder becomes the folder of the document's file when it was loaded
  // from one, so external files are found beside it.
  bool LoadFromXML(const platform::TXMLDocument& document, bool withHeader) override;

private:
  // Reads the object of an entry from its tag's body; every failure leaves a raw tag (or, without
  // memory even for that, no object).
  void ReadTagObject(TSWFTagInfo& entry, const TTagHeader& header, TBitsEngine& be, TTagReadContext& context);
  // The sub-entries of a sprite entry, from the places its object recorded.
  void FillSpriteEntries(TSWFTagInfo& entry);

  std::int64_t loadedLength_ = 0;
  // The body stream that the last RebuildBody replaced, whose memory the next one writes its
  // body in: a body written again and again is not allocated and grown anew each time.
  std::unique_ptr<platform::TMemoryStream> spareBody_;
};

}  // namespace swf

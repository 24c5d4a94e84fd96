#include "swf/SWFStreamReader.h"

#include "swf/BitsEngine.h"
#include "swf/SWFConsts.h"
#include "swf/tags/Sprite.h"
#include "swf/SWFTagFactory.h"
#include "swf/XMLValues.h"

#include "platform/Deflate.h"
#include "platform/Exceptions.h"
#include "platform/XMLNode.h"
#include "platform/ZLibStreams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace swf {

namespace {

// The definition tags that MoveResourceTags moves.
bool IsResourceTag(std::uint16_t code) { return TagRegistration(code).Resource; }

// The smallest header: the 8-byte head, a RECT of one byte, frame rate and frame count.
constexpr std::int64_t MinHeaderSize = 13;
// The largest frame part of a header: a RECT of 5 + 4 * 31 bits (17 bytes), rate and count.
constexpr std::size_t MaxFramePartSize = 21;

std::string TagLabel(std::uint16_t code, std::int64_t offset) {
  return "Tag " + std::to_string(code) + " at offset " + std::to_string(offset);
}

// The XML text of an element for a message, with the value of every "Password" attribute (a
// protection tag's password in clear) left out.
std::string WithoutPasswords(std::string xml) {
  constexpr std::string_view attribute = " Password=\"";
  for (std::size_t at = xml.find(attribute); at != std::string::npos; at = xml.find(attribute, at)) {
    const std::size_t value = at + attribute.size();
    const std::size_t end = xml.find('"', value);
    if (end == std::string::npos) break;
    xml.replace(value, end - value, "...");
    at = value;
  }
  return xml;
}

// Inflates everything after the head of a compressed movie in one call into the body, sized once
// from the header's length, then reads the frame part of the header from its start and leaves the
// tags in the body. Only for a zlib stream that holds exactly length - 8 bytes, intact; for every
// other stream (or a length that the compressed bytes cannot back) it returns false with the body
// emptied and the stream where it was, and the piecewise road gives that movie's result or error.
bool InflateWholeBody(TSWFStreamReader& reader, platform::TStream& stream, std::int64_t length,
                      platform::TMemoryStream& body) {
  const std::int64_t start = stream.Position();
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::unique_ptr<std::uint8_t[]> copy;
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(&stream)) {
    if (memory->Size() <= start) return false;
    data = memory->Memory() + start;
    size = static_cast<std::size_t>(memory->Size() - start);
  } else {
    const std::int64_t left = stream.Size() - start;
    if (left <= 0) return false;
    size = static_cast<std::size_t>(left);
    copy.reset(new std::uint8_t[size]);
    stream.ReadBuffer(copy.get(), left);
    stream.SetPosition(start);
    data = copy.get();
  }
  const auto wanted = static_cast<std::size_t>(length - 8);
  if (wanted > platform::MaxInflatedSize(size)) return false;

  body.SetSizeForOverwrite(static_cast<std::int64_t>(wanted));
  if (!platform::InflateWhole(data, size, body.Memory(), wanted)) {
    body.Clear();
    return false;
  }
  platform::TMemoryStream frame;
  frame.WriteBuffer(body.Memory(), static_cast<std::int64_t>(std::min(wanted, MaxFramePartSize)));
  frame.SetPosition(0);
  std::int64_t framePart = 0;
  try {
    framePart = reader.ReadHeader(frame, TBasedSWFStream::THeaderPart::Frame);
  } catch (const platform::EReadError&) {
    // The data ends inside the header.
    body.Clear();
    return false;
  }
  body.RemoveFront(framePart);
  return true;
}

}  // namespace

// ---- TSWFTagInfo -----------------------------------------------------------------------------

TSWFTagInfo::TSWFTagInfo(std::uint16_t code, bool createObject) {
  TagCode = code;
  if (createObject) SetTagObject(CreateTagObject(code));
}

std::uint16_t TSWFTagInfo::WrittenCode() const {
  return object_ != nullptr ? WrittenTagCode(*object_) : TagCode;
}

void TSWFTagInfo::SetTagObject(std::unique_ptr<TSWFObject> object) {
  owned_ = std::move(object);
  object_ = owned_.get();
}

void TSWFTagInfo::SetTagObjectRef(TSWFObject* object) {
  owned_.reset();
  object_ = object;
}

// ---- TSWFStreamReader: loading ---------------------------------------------------------------

TSWFStreamReader::TSWFStreamReader() = default;

TSWFStreamReader::TSWFStreamReader(platform::TStream& stream) { LoadFromStream(stream); }

TSWFStreamReader::~TSWFStreamReader() = default;

TSWFStreamReader::TCreateObjectEvent TSWFStreamReader::CreateOnly(std::initializer_list<std::uint16_t> codes) {
  std::vector<std::uint16_t> wanted(codes);
  return [wanted = std::move(wanted)](TSWFTagInfo& info, bool& create) {
    create = std::find(wanted.begin(), wanted.end(), info.TagCode) != wanted.end();
  };
}

bool TSWFStreamReader::CheckSignature(platform::TStream& stream) {
  ValidSignature = false;
  if (stream.Size() < 4) return false;
  std::array<char, 3> signature{};
  stream.SetPosition(0);
  stream.ReadBuffer(signature.data(), 3);
  const std::string_view text(signature.data(), 3);
  if (text == "FWS" || text == "CWS") {
    ValidSignature = true;
    compressed_ = text == "CWS";
  }
  return ValidSignature;
}

std::int64_t TSWFStreamReader::ReadHeader(platform::TStream& stream, THeaderPart part) {
  std::int64_t consumed = 0;
  if (part != THeaderPart::Frame) {
    std::array<std::uint8_t, 8> head{};
    stream.ReadBuffer(head.data(), 8);
    signature_ = {static_cast<char>(head[0]), static_cast<char>(head[1]), static_cast<char>(head[2])};
    version_ = head[3];
    fileLength_ = static_cast<std::uint32_t>(head[4]) | static_cast<std::uint32_t>(head[5]) << 8 |
                  static_cast<std::uint32_t>(head[6]) << 16 | static_cast<std::uint32_t>(head[7]) << 24;
    consumed += 8;
  }
  if (part != THeaderPart::Head) {
    // The RECT's first five bits give its size; read exactly the frame part, no further.
    std::array<std::uint8_t, MaxFramePartSize> frame{};
    stream.ReadBuffer(frame.data(), 1);
    const unsigned bits = frame[0] >> 3;
    const std::size_t size = (5 + 4 * bits + 7) / 8 + 4;
    stream.ReadBuffer(frame.data() + 1, static_cast<std::int64_t>(size - 1));
    TBitsEngine be(frame.data(), size);
    TSWFRectForm form;
    const TSWFRectRec rect = be.ReadRect(&form);
    SetHeaderRect(TRect{rect.Xmin, rect.Ymin, rect.Xmax, rect.Ymax}, bits, form.Padding);
    frameRate_ = be.ReadWord();
    FrameCount = be.ReadWord();
    consumed += static_cast<std::int64_t>(size);
  }
  return consumed;
}

void TSWFStreamReader::LoadFromStream(platform::TStream& stream) {
  // Entries describe the body they were read from.
  TagList.clear();
  TrailingBytes.clear();
  loadedLength_ = 0;
  if (!CheckSignature(stream)) return;
  stream.SetPosition(0);
  const std::int64_t size = stream.Size();
  if (size > MaxMovieLength)
    throw platform::EReadError("Stream read error: movies of 2 GiB or more are not supported");
  platform::TMemoryStream& body = GetBodyStream();
  body.SetSize(0);

  if (!compressed_) {
    const std::int64_t header = ReadHeader(stream, THeaderPart::Whole);
    body.SetSizeForOverwrite(size - header);
    stream.ReadBuffer(body.Memory(), size - header);
    body.SetPosition(0);
    loadedLength_ = size;
    return;
  }

  ReadHeader(stream, THeaderPart::Head);
  const std::int64_t length = fileLength_;
  if (length >= MaxMovieLength + 1)
    throw platform::EReadError("Stream read error: the compressed movie claims " + std::to_string(length) +
                               " bytes, 2 GiB or more");
  if (length < MinHeaderSize)
    throw platform::EReadError("Stream read error: the compressed movie claims " + std::to_string(length) +
                               " bytes, less than a movie header");
  if (InflateWholeBody(*this, stream, length, body)) {
    body.SetPosition(0);
    loadedLength_ = length;
    return;
  }
  // A stream read a piece at a time: the header's length may stop short of its end, or the
  // stream may end early.
  platform::TDecompressionStream zip(stream);
  // The frame part of the header, exactly.
  const std::int64_t frame = ReadHeader(zip, THeaderPart::Frame);
  if (8 + frame > length)
    throw platform::EReadError("Stream read error: the compressed movie claims " + std::to_string(length) +
                               " bytes, less than its header of " + std::to_string(8 + frame));
  // The body in steps that at most double what has arrived, so a length that the data does not
  // back allocates little.
  const std::int64_t wanted = length - 8 - frame;
  std::int64_t done = 0;
  while (done < wanted) {
    const std::int64_t step = std::min(wanted - done, std::max<std::int64_t>(platform::ZLibBufferSize, done));
    body.SetSize(done + step);
    const std::int64_t got = zip.Read(body.Memory() + done, step);
    done += got;
    if (got < step) {
      body.SetSize(0);
      throw platform::EReadError("Stream read error: the compressed movie ends after " +
                                 std::to_string(8 + frame + done) + " of " + std::to_string(length) +
                                 " bytes");
    }
  }
  body.SetPosition(0);
  loadedLength_ = length;
}

// ---- TSWFStreamReader: the tag walk ----------------------------------------------------------

void TSWFStreamReader::ReadTags(bool createObjects, bool parseActions) {
  TagList.clear();
  TrailingBytes.clear();
  platform::TMemoryStream& bodyStream = GetBodyStream();
  bodyStream.SetPosition(0);
  const auto size = static_cast<std::size_t>(bodyStream.Size());
  TBitsEngine be(bodyStream.Memory(), size);
  TTagReadContext context;
  context.Version = version_;
  context.ParseActions = parseActions;
  std::uint16_t frame = 1;

  while (!be.AtEnd()) {
    if (OnProgress) DoProgress(Percent(be.Position(), static_cast<std::int64_t>(size)), stageReadTags);
    TTagHeader header;
    if (!ReadTagHeader(be, header)) {
      const std::span<const std::uint8_t> rest = be.RemainingBytes();
      TrailingBytes.assign(rest.begin(), rest.end());
      break;
    }
    auto owned = std::make_unique<TSWFTagInfo>(header.Code, false);
    TSWFTagInfo& entry = *owned;
    entry.Offset = static_cast<std::int32_t>(header.Offset);
    entry.LongHeader = header.LongHeader;
    entry.Length = header.Length;
    entry.Frame = frame;
    if (header.Code == tagShowFrame) ++frame;
    TagList.push_back(std::move(owned));

    if (createObjects) {
      bool create = true;
      if (OnCreateObject) OnCreateObject(entry, create);
      if (create) entry.SetTagObject(CreateTagObject(header.Code));
    }
    if (entry.TagObject() != nullptr) ReadTagObject(entry, header, be, context);
    be.SetPosition(header.BodyStart + header.Length);
  }
}

void TSWFStreamReader::ReadTagObject(TSWFTagInfo& entry, const TTagHeader& header, TBitsEngine& be,
                                     TTagReadContext& context) {
  const std::uint8_t* bytes = GetBodyStream().Memory() + header.BodyStart;
  // The raw fallback: the tag's own bytes under its code, in its header form, with a message. It
  // cannot fail: should even the message or the copy find no memory, the entry keeps no object
  // and its bytes are copied as they are.
  auto keepRaw = [&](auto&& makeMessage) noexcept {
    entry.SubTags.clear();
    try {
      entry.SetTagObject(MakeRawTag(header.Code, bytes, header.Length, header.Form(), makeMessage()));
    } catch (...) {
      entry.SetTagObject(nullptr);
    }
    entry.TagCode = tagErrorTag;
  };

  try {
    if (header.Cut()) {
      keepRaw([&] {
        return TagLabel(header.Code, entry.Offset) + " claims " + std::to_string(header.Declared) + " bytes, " +
               std::to_string(header.Length) + " left in the movie: kept raw with those";
      });
      return;
    }
    TSWFObject& tag = *entry.TagObject();
    if (!ReadTagBody(tag, header, be, context, TTagScope::Movie)) {
      const std::size_t extra = tag.ExtraBytes.size();
      keepRaw([&] { return TagLabel(header.Code, entry.Offset) + ": " + LeftOverMessage(extra); });
      return;
    }
    if (tag.TagID == tagDefineSprite) FillSpriteEntries(entry);
  } catch (const std::bad_alloc&) {
    keepRaw([&] { return TagLabel(header.Code, entry.Offset) + ": out of memory while reading"; });
  } catch (const std::exception& e) {
    keepRaw([&] { return std::string(e.what()); });
  } catch (...) {
    keepRaw([&] { return TagLabel(header.Code, entry.Offset) + ": unknown error while reading"; });
  }
}

void TSWFStreamReader::FillSpriteEntries(TSWFTagInfo& entry) {
  entry.SubTags.clear();
  const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(entry.TagObject());
  if (sprite == nullptr) return;
  // Called right after the sprite's ReadData or WriteData, which record one place per sub-tag.
  const auto& places = sprite->SubTagPlaces();
  if (places.size() != sprite->Tags.size())
    throw platform::EListError("Sprite " + std::to_string(sprite->SpriteID) + ": " +
                               std::to_string(sprite->Tags.size()) + " sub-tags but " +
                               std::to_string(places.size()) + " places");
  // The places count from the sprite's body, behind its tag header.
  const std::int64_t bodyStart = static_cast<std::int64_t>(entry.Offset) + (entry.LongHeader ? 6 : 2);
  entry.SubTags.reserve(sprite->Tags.size());
  for (std::size_t i = 0; i < sprite->Tags.size(); ++i) {
    auto sub = std::make_unique<TSWFTagInfo>(places[i].TagCode, false);
    sub->SetTagObjectRef(sprite->Tags[i].get());
    sub->Offset = static_cast<std::int32_t>(bodyStart + places[i].Offset);
    sub->Length = places[i].Length;
    sub->LongHeader = places[i].LongHeader;
    entry.SubTags.push_back(std::move(sub));
  }
}

// ---- TSWFStreamReader: the list --------------------------------------------------------------

TSWFTagInfo& TSWFStreamReader::GetTagInfo(std::size_t index) {
  if (index >= TagList.size())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *TagList[index];
}

std::int32_t TSWFStreamReader::FrameToTagIndex(std::uint16_t frame) {
  if (frame == 0 || TagList.empty()) return 0;
  std::uint32_t shown = 0;
  for (std::size_t i = 0; i < TagList.size(); ++i) {
    // Every ShowFrame ends a frame, one kept raw too, as the walk counts them.
    if (TagList[i]->WrittenCode() == tagShowFrame && ++shown == frame) return static_cast<std::int32_t>(i);
  }
  return static_cast<std::int32_t>(TagList.size() - 1);
}

void TSWFStreamReader::RebuildBody() {
  platform::TMemoryStream& old = GetBodyStream();
  const std::uint8_t* oldBytes = old.Memory();
  const std::int64_t oldSize = old.Size();
  // The new body is written into a stream of its own while the old one is read (entries without
  // an object are copied from it): the body stream the last rebuild replaced, sized for a body
  // of the old size up front so that it is not copied as it grows.
  std::unique_ptr<platform::TMemoryStream> fresh =
      spareBody_ != nullptr ? std::move(spareBody_) : std::make_unique<platform::TMemoryStream>();
  {
    TBitsEngine out = TBitsEngine::Filling(*fresh);
    out.Reserve(static_cast<std::size_t>(oldSize));
    const std::size_t count = TagList.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (OnProgress)
        DoProgress(Percent(static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(count)), stageRebuildBody);
      TSWFTagInfo& entry = *TagList[i];
      const std::int64_t start = out.Position();
      if (start > MaxMovieLength)
        throw platform::EWriteError("Stream write error: the movie's body reaches 2 GiB");
      if (TSWFObject* tag = entry.TagObject()) {
        tag->WriteToStream(out);
        const TWrittenTag written = DescribeWrittenTag(*tag, out.Position() - start);
        entry.Length = written.Length;
        entry.LongHeader = written.LongHeader;
      } else {
        const std::int64_t full = entry.GetFullSize();
        if (entry.Offset < 0 || entry.Length < 0 || entry.Offset + full > oldSize)
          throw platform::EReadError("Stream read error: " + TagLabel(entry.TagCode, entry.Offset) +
                                     " lies outside the body");
        out.WriteBytes(oldBytes + entry.Offset, static_cast<std::size_t>(full));
      }
      entry.Offset = static_cast<std::int32_t>(start);
      if (entry.TagObject() != nullptr && entry.TagObject()->TagID == tagDefineSprite) FillSpriteEntries(entry);
    }
    out.WriteBytes(TrailingBytes);
  }
  if (fresh->Size() > MaxMovieLength)
    throw platform::EWriteError("Stream write error: the movie's body reaches 2 GiB");
  fresh->SetPosition(0);
  // The old body stream, when it is the reader's own, is the next rebuild's.
  spareBody_ = ReplaceBodyStream(std::move(fresh));
}

void TSWFStreamReader::MoveResourceTags(std::int32_t toFrame, std::int32_t fromFrame, std::int32_t lastFrame) {
  if (TagList.empty()) return;
  if (fromFrame < toFrame) toFrame = fromFrame;
  if (lastFrame == -1) lastFrame = FrameCount;
  if (lastFrame == 0 || lastFrame < fromFrame) lastFrame = fromFrame;
  if (toFrame < 0) return;
  const auto frameIndex = [&](std::int64_t frame) -> std::int64_t {
    return FrameToTagIndex(static_cast<std::uint16_t>(std::clamp<std::int64_t>(frame, 0, 0xFFFF)));
  };
  const auto isShowFrame = [&](std::int64_t index) {
    return index >= 0 && index < static_cast<std::int64_t>(TagList.size()) &&
           TagList[static_cast<std::size_t>(index)]->WrittenCode() == tagShowFrame;
  };
  // Destination: the first entry of the frame behind the ToFrame-th ShowFrame; for frame 0 the
  // start of the list, behind a leading FileAttributes tag.
  std::int64_t dest = 0;
  if (toFrame == 0) {
    if (TagList.front()->WrittenCode() == tagFileAttributes) dest = 1;
  } else {
    dest = frameIndex(toFrame);
    if (isShowFrame(dest)) ++dest;
  }
  const std::int64_t first = fromFrame == toFrame ? dest + 1 : frameIndex(fromFrame) + 1;
  std::int64_t last = frameIndex(static_cast<std::int64_t>(lastFrame) + 1);
  if (isShowFrame(last)) --last;
  last = std::min<std::int64_t>(last, static_cast<std::int64_t>(TagList.size()) - 1);
  if (last < first || first <= dest) return;

  std::vector<std::unique_ptr<TSWFTagInfo>> moved;
  auto begin = TagList.begin() + first;
  auto end = TagList.begin() + last + 1;
  auto keep = std::stable_partition(begin, end, [](const std::unique_ptr<TSWFTagInfo>& entry) {
    return !IsResourceTag(entry->TagCode);
  });
  moved.insert(moved.end(), std::make_move_iterator(keep), std::make_move_iterator(end));
  TagList.erase(keep, end);
  TagList.insert(TagList.begin() + dest, std::make_move_iterator(moved.begin()),
                 std::make_move_iterator(moved.end()));
}

// ---- TSWFStreamReader: the XML form ----------------------------------------------------------

bool TSWFStreamReader::LoadFromXML(const platform::TXMLDocument& document, bool withHeader) {
  const platform::IXMLNode root = document.DocumentElement();
  if (root.IsNull() || root.NodeName() != "SWF") return false;

  const bool pixels = !SameText(root.Attribute("SystemCoord"), "Twips");
  // The header, read whole before anything changes. The rectangle is scaled by the factor of the
  // XML form, which takes the movie's factor from here on.
  const std::uint8_t savedFactor = ::swf::CoordFactor;
  TRect rect;
  float rate = 0;
  std::uint8_t version = 0;
  bool compressed = false;
  std::optional<std::uint16_t> frameCount;
  std::optional<unsigned> rectBits;
  std::uint8_t rectPadding = 0;
  std::vector<std::uint8_t> trailing;
  if (withHeader) {
    try {
      ::swf::CoordFactor = pixels ? 20 : 1;
      rect = ReadRectAttrs(root);
      rate = root.AttributeAs<float>("FPS");
      // A rate that 8.8 fixed point cannot hold is refused here, before anything changes.
      static_cast<void>(FloatToFixed8(rate));
      version = root.AttributeAs<std::uint8_t>("Version");
      compressed = ReadAttribute(root, "Compressed", false);
      if (root.HasAttribute("FrameCount")) frameCount = root.AttributeAs<std::uint16_t>("FrameCount");
      rectPadding = ReadKeptAttr(root, TKept::RectPadding);
      // The bit count through its row (5 bits: ERangeError above 31).
      rectBits = ReadKeptAttrIfAny<unsigned>(root, TKept::RectBits);
      // Padding alone is padding of the rectangle in the fewest bits.
      if (!rectBits && rectPadding != 0)
        rectBits = GetSignedBitsCount(MaxAbs4(rect.Left, rect.Right, rect.Top, rect.Bottom), 1);
      // Refused here, before anything changes, when the values or the padding do not fit.
      if (rectBits) CheckHeaderRect(rect, *rectBits, rectPadding);
      if (root.HasAttribute("Trailing")) trailing = HexToBytes(root.Attribute("Trailing"));
    } catch (...) {
      ::swf::CoordFactor = savedFactor;
      throw;
    }
  }
  SetPixelCoords(pixels);
  ::swf::CoordFactor = CoordFactor();
  if (!document.FileName().empty()) Settings.SetXMLFileName(document.FileName());
  if (withHeader) {
    MovieRect = rect;
    if (rectBits) SetHeaderRect(rect, *rectBits, rectPadding);
    TrailingBytes = std::move(trailing);
    SetFrameRate(rate);
    // The compression first: a movie that was compressed before would otherwise keep version 6
    // for an uncompressed version-5 header. A compressed header still gets at least version 6.
    SetCompressed(compressed);
    SetVersion(version);
    FrameCount = 0;
    TagList.clear();
  }

  bool result = true;
  // The tags are walked through the document's sibling links, once to count them for the
  // progress and once to read them, without a list of handles.
  const platform::IXMLNodeList children = root.ChildNodes();
  const int count = static_cast<int>(std::distance(children.begin(), children.end()));
  int i = -1;
  for (const platform::IXMLNode& element : children) {
    ++i;
    if (OnProgress) DoProgress(Percent(i + 1, count), stageReadXML);
    std::string reason;
    try {
      std::unique_ptr<TSWFObject> tag = ReadTagElement(element, Settings, version_, TTagScope::Movie);
      if (!tag) continue;
      const bool showFrame = WrittenTagCode(*tag) == tagShowFrame;
      if (showFrame && FrameCount == 0xFFFF && !frameCount)
        throw platform::ERangeError("The movie has more than 65535 frames");
      auto entry = std::make_unique<TSWFTagInfo>(TagListCode(*tag), false);
      entry->SetTagObject(std::move(tag));
      // Only a sprite's code is worth the cast's cost.
      const TSWFObject* object = entry->TagObject();
      const auto* sprite =
          object->TagID == tagDefineSprite ? dynamic_cast<const TSWFDefineSprite*>(object) : nullptr;
      if (sprite != nullptr) {
        entry->SubTags.reserve(sprite->Tags.size());
        for (const auto& sub : sprite->Tags) {
          auto subEntry = std::make_unique<TSWFTagInfo>(TagListCode(*sub), false);
          subEntry->SetTagObjectRef(sub.get());
          entry->SubTags.push_back(std::move(subEntry));
        }
      }
      if (showFrame) ++FrameCount;
      TagList.push_back(std::move(entry));
      continue;
    } catch (const std::exception& e) {
      reason = e.what();
    }
    result = false;
    if (OnXMLError) {
      TXMLNodeError error;
      error.Index = i;
      error.Text = "Error reading node: " + std::to_string(i) + "\r " + WithoutPasswords(element.XML());
      error.Reason = std::move(reason);
      OnXMLError(*this, error);
    }
  }
  if (frameCount) FrameCount = *frameCount;
  return result;
}

}  // namespace swf

#include "swf/SWFTagWalk.h"

#include <algorithm>
#include <exception>
#include <new>
#include <span>

namespace swf {

bool ReadTagHeader(TBitsEngine& be, TTagHeader& header) {
  const std::size_t left = be.BytesLeft();
  if (left < 2) return false;
  const std::int64_t offset = be.Position();
  const std::uint16_t word = be.ReadWord();
  std::uint32_t declared = word & 0x3Fu;
  const bool longHeader = declared == static_cast<std::uint32_t>(LongTagLength);
  if (longHeader) {
    if (left < 6) {
      be.SetPosition(offset);
      return false;
    }
    declared = be.ReadDWord();
  }
  header.Code = static_cast<std::uint16_t>(word >> 6);
  header.LongHeader = longHeader;
  header.Declared = declared;
  header.Offset = offset;
  header.BodyStart = be.Position();
  header.Length = static_cast<std::int32_t>(std::min<std::uint64_t>(declared, be.BytesLeft()));
  return true;
}

namespace {

// True when WriteData gives exactly the bytes the class read (the body without its extra bytes).
// End and ShowFrame write no data of their own. A WriteData that raises gives other bytes.
bool WritesBackWhatItRead(TSWFObject& tag, std::span<const std::uint8_t> read) {
  if (tag.TagID == tagEnd || tag.TagID == tagShowFrame) return read.empty();
  TBitsEngine out;
  try {
    // As every write in the file form, the fields the format computes are stored first.
    tag.StoreComputedFields();
    tag.WriteData(out);
    RequireWholeBody(out, tag);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
  const std::span<const std::uint8_t> written = out.Written();
  return std::equal(written.begin(), written.end(), read.begin(), read.end());
}

}  // namespace

bool ReadTagBody(TSWFObject& tag, const TTagHeader& header, TBitsEngine& be, TTagReadContext& context,
                 TTagScope scope) {
  SetTagContext(tag, context, scope);
  tag.BodySize = header.Length;
  tag.HeaderForm = header.Form();
  TBitsEngine view = be.ReadView(static_cast<std::size_t>(header.Length));
  tag.ReadBody(view);
  if (!tag.ExtraBytes.empty()) {
    const std::span<const std::uint8_t> body = view.ViewBytes();
    if (!WritesBackWhatItRead(tag, body.first(body.size() - tag.ExtraBytes.size()))) return false;
  }
  NoteTagRead(tag, context);
  return true;
}

std::string LeftOverMessage(std::size_t extraBytes) {
  return std::to_string(extraBytes) +
         " bytes of its body are left over, and its class would not write back the bytes it read: kept raw";
}

}  // namespace swf

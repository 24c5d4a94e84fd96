#include "swf/SWFTagWalk.h"

#include <algorithm>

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

std::size_t ReadTagBody(TSWFObject& tag, const TTagHeader& header, TBitsEngine& be, TTagReadContext& context,
                        TTagScope scope) {
  SetTagContext(tag, context, scope);
  tag.BodySize = header.Length;
  tag.HeaderForm = header.Form();
  TBitsEngine view = be.ReadView(static_cast<std::size_t>(header.Length));
  tag.ReadData(view);
  const std::size_t unread = view.BytesLeft();
  if (unread == 0) NoteTagRead(tag, context);
  return unread;
}

}  // namespace swf

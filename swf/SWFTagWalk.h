// The walk over a sequence of tags, shared by the movie's tag list and the sprite: reading a tag
// header (the header word, the long length, the length cut to the bytes that are there), the
// record of where a tag lies, and reading one tag's body into its object.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/SWFObject.h"
#include "swf/SWFTagRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace swf {

// Where one tag lies in the body it was last read from or written to.
struct TTagPlace {
  // Position of the tag header.
  std::int32_t Offset = 0;
  // Body length from the tag header (cut to the bytes the body holds).
  std::int32_t Length = 0;
  // The tag used the 6-byte header.
  bool LongHeader = false;
  // The tag code of the file; 240 when the tag was kept raw because it could not be read as its
  // class.
  std::uint16_t TagCode = 0;

  // Length + 2, + 4 with the long header.
  std::int32_t GetFullSize() const { return Length + (LongHeader ? 6 : 2); }
};

// A tag header as read.
struct TTagHeader {
  std::uint16_t Code = 0;
  bool LongHeader = false;
  // The length the header claims.
  std::uint32_t Declared = 0;
  // Position of the header and of the body.
  std::int64_t Offset = 0;
  std::int64_t BodyStart = 0;
  // The claimed length cut to the bytes that follow the header.
  std::int32_t Length = 0;

  // The claimed length runs past the bytes there are.
  bool Cut() const { return Declared > static_cast<std::uint32_t>(Length); }
  THeaderForm Form() const { return LongHeader ? THeaderForm::Long : THeaderForm::Short; }
};

// Reads the tag header at the engine's position and moves to the body. False, with the engine
// where it was, when the bytes left cannot hold a whole header.
bool ReadTagHeader(TBitsEngine& be, TTagHeader& header);

// Reads a tag's body into its object (made for the header's code): the context of the scope,
// BodySize, the header form, then ReadBody on a view of exactly the body (the bytes the class
// leaves become the tag's ExtraBytes: no byte of a body is dropped), and what the tag leaves for
// later tags. The engine moves to the body's end. Exceptions of ReadData pass to the caller, who
// keeps the tag raw.
// A class that stops before the body's end has met a body its writer may not give again: then
// its WriteData must give back exactly the bytes it read, or ReadTagBody returns false and the
// caller keeps the tag raw, so the bytes of a tag always come back as read. True otherwise.
bool ReadTagBody(TSWFObject& tag, const TTagHeader& header, TBitsEngine& be, TTagReadContext& context,
                 TTagScope scope);
// Why a tag for which ReadTagBody returned false is kept raw, for its message.
std::string LeftOverMessage(std::size_t extraBytes);

}  // namespace swf

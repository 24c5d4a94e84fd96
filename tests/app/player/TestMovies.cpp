/*
 * Builds the test inputs as raw bytes: Flash movie tags (shapes, placements, a background colour,
 * action scripts), whole movies made of those tags, compressed copies of them, and tar archives
 * with sealed headers. Tag and Action wrap bodies in their headers, and the higher builders such
 * as RectangleShape, DoAction and CallSetVolume are composed from them. Movie writes the given
 * tags into a stream reader's body, appends the End tag and saves the result. Tar lays out each
 * file as a TarHeader followed by its content padded to 512 bytes, then closes with two zero
 * blocks. SealTarHeader recomputes a header's checksum and has to run again after any edit to that
 * header.
 */
#include "TestMovies.h"

#include "support/MovieSupport.h"

#include "swf/BitsEngine.h"
#include "swf/SWFObject.h"
#include "swf/tags/ControlTags.h"
#include "swf/SWFStreamReader.h"

#include "platform/Streams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace playertest {

namespace {

using swf::TBitsEngine;
using testsupport::TagBytes;

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

Bytes SaveMovie(swf::TBasedSWFStream& movie) {
  platform::TMemoryStream out;
  movie.SaveToStream(out);
  return out.Bytes();
}

// Splits 0xRRGGBB into its three bytes, so 0x336699 gives 0x33, 0x66 and 0x99; each cast keeps
// only the low byte of its shift.
swf::TSWFRGBRec Rgb(std::uint32_t rgb) {
  return swf::MakeRGBRec(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                         static_cast<std::uint8_t>(rgb));
}

// PlaceObject2 at a depth with a matrix that moves by (x, y), and of a character when the flags
// say so (0x02).
Bytes PlaceObject2(std::uint8_t flags, unsigned depth, unsigned id, std::int32_t x, std::int32_t y) {
  // Flag 0x02 adds the character id, while the matrix is written whatever the flags say, so both
  // callers also set 0x04. Place uses 0x06 (character and matrix), and Move uses 0x05 (0x01, which
  // changes the object already at that depth, plus the matrix).
  TBitsEngine body;
  body.WriteByte(flags);
  body.WriteWord(swf::CheckedCast<std::uint16_t>(depth, "Depth"));
  if (flags & 0x02) body.WriteWord(swf::CheckedCast<std::uint16_t>(id, "Character ID"));
  body.WriteMatrix(swf::MakeMatrixRec(false, false, 0, 0, 0, 0, x, y));
  return Tag(swf::tagPlaceObject2, body.TakeBytes());
}

}  // namespace

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The code and the body size pass through CheckedCast into the 16-bit and 32-bit types the raw tag
// takes.
Bytes Tag(unsigned code, const Bytes& body) {
  const auto tag = swf::MakeRawTag(swf::CheckedCast<std::uint16_t>(code, "Tag code"), body.data(),
                                   swf::CheckedCast<std::int32_t>(body.size(), "Tag body"), swf::THeaderForm::Rule, {});
  return TagBytes(*tag);
}

Bytes SetBackgroundColor(std::uint32_t rgb) {
  swf::TSWFSetBackgroundColor tag;
  tag.Color.SetRec(Rgb(rgb));
  return TagBytes(tag);
}

// Tag 2 holds the id, the bounds from 0 to width and 0 to height, one solid fill in the given
// colour and no line styles. Then come a style-change record that moves to the origin and selects
// fill 1, and four straight edges around the rectangle.
Bytes RectangleShape(unsigned id, std::int32_t width, std::int32_t height, std::uint32_t rgb) {
  TBitsEngine be;
  be.WriteWord(swf::CheckedCast<std::uint16_t>(id, "Character ID"));
  be.WriteRect({0, width, 0, height});
  be.WriteByte(1);  // one fill style: solid
  be.WriteByte(0x00);
  be.WriteRGB(Rgb(rgb));
  be.WriteByte(0);  // no line styles
  be.WriteBits(1, 4);  // fill index bits
  be.WriteBits(0, 4);  // line index bits
  be.WriteBit(false);  // style change: move to (0, 0), fill style 1
  // The five flag bits select a new fill style 0 and a move; the 1-bit move fields hold two zero
  // deltas.
  be.WriteBits(0b00101, 5);
  be.WriteBits(1, 5);
  be.WriteSBits(0, 1);
  be.WriteSBits(0, 1);
  be.WriteBits(1, 1);
  // The edges go right, down, left and then up by the same amounts, so the outline ends where it
  // began. Each edge writes only its non-zero delta and sets the vertical flag when dx is 0.
  for (const auto& [dx, dy] : {std::pair{width, 0}, {0, height}, {-width, 0}, {0, -height}}) {
    const std::int32_t d = dx != 0 ? dx : dy;
    // The bit count is stored minus 2 in four bits, so it cannot go below 2.
    const unsigned n = std::max<unsigned>(swf::GetSignedBitsCount(d, 1), 2);
    be.WriteBit(true);  // straight edge
    be.WriteBit(true);
    be.WriteBits(n - 2, 4);
    be.WriteBit(false);  // vertical or horizontal
    be.WriteBit(dx == 0);
    be.WriteSBits(d, n);
  }
  be.WriteBits(0, 6);  // end of shape
  be.FlushBits(true);
  return Tag(2, be.TakeBytes());
}

Bytes Place(unsigned depth, unsigned id, std::int32_t x, std::int32_t y) {
  return PlaceObject2(0x06, depth, id, x, y);
}

Bytes Move(unsigned depth, std::int32_t x, std::int32_t y) { return PlaceObject2(0x05, depth, 0, x, y); }

Bytes ShowFrame() { return Tag(swf::tagShowFrame, {}); }

// Appends the end-of-actions byte 0 and wraps the actions in tag 12, the same layout as the volume
// movie's DoAction.
Bytes DoAction(const Bytes& actions) {
  Bytes body = actions;
  body.push_back(0);
  return Tag(12, body);
}

// Codes from 0x80 up carry a 16-bit length and their payload. A lower code is the single code byte
// alone, and any payload passed with it is dropped.
Bytes Action(std::uint8_t code, const Bytes& payload) {
  TBitsEngine be;
  be.WriteByte(code);
  if (code >= 0x80) {
    be.WriteWord(swf::CheckedCast<std::uint16_t>(payload.size(), "Action length"));
    be.WriteBytes(payload);
  }
  return be.TakeBytes();
}

Bytes PushString(const std::string& s) {
  TBitsEngine p;
  p.WriteByte(0);
  p.WriteString(s);
  return Action(0x96, p.TakeBytes());
}

// Type byte 7 and a 4-byte integer. PushInteger(85) gives 96 05 00 07 55 00 00 00, the same push
// the volume movie has at offset 131.
Bytes PushInteger(std::int32_t v) {
  TBitsEngine p;
  p.WriteByte(7);
  p.WriteDWord(static_cast<std::uint32_t>(v));
  return Action(0x96, p.TakeBytes());
}

// Pushes the name, an argument count of 0 and "Sound" for NewObject, then SetVariable. It then
// pushes the volume, the argument count 1, the object read back through GetVariable and the method
// name, calls CallMethod, and Pop drops the call's result.
Bytes CallSetVolume(const Bytes& pushVolume) {
  Bytes a;
  // s = new Sound(); s.setVolume(<volume>)
  Append(a, PushString("s"));
  Append(a, PushInteger(0));
  Append(a, PushString("Sound"));
  Append(a, Action(0x40));
  Append(a, Action(0x1D));
  Append(a, pushVolume);
  Append(a, PushInteger(1));
  Append(a, PushString("s"));
  Append(a, Action(0x1C));
  Append(a, PushString("setVolume"));
  Append(a, Action(0x52));
  Append(a, Action(0x17));
  return a;
}

// The frame rate is fixed at 12, and the End tag is appended after the given tags, so callers
// leave it out.
Bytes Movie(int version, int width, int height, int frames, std::initializer_list<Bytes> tags) {
  swf::TSWFStreamReader movie(0, 0, width, height, 12.0f, true);
  movie.SetVersion(swf::CheckedCast<std::uint8_t>(version, "Version"));
  movie.FrameCount = swf::CheckedCast<std::uint16_t>(frames, "Frame count");
  TBitsEngine body(movie.GetBodyStream());
  for (const Bytes& t : tags) body.WriteBytes(t);
  body.WriteBytes(Tag(swf::tagEnd, {}));
  return SaveMovie(movie);
}

// Reads the finished movie back into a stream reader and saves it again with compression set.
Bytes Compressed(const Bytes& movie) {
  platform::TMemoryStream in;
  in.WriteBuffer(movie.data(), static_cast<std::int64_t>(movie.size()));
  swf::TSWFStreamReader reader(in);
  reader.SetCompressed(true);
  return SaveMovie(reader);
}

// A red 100x150 rectangle at the origin and a green 50x50 one at (150, 100), with every size and
// offset in twips at 20 per pixel.
Bytes TwoRectanglesMovie() {
  return Movie(8, 200, 150, 1,
               {Tag(69, {0, 0, 0, 0}), SetBackgroundColor(0x336699),
                RectangleShape(1, 100 * 20, 150 * 20, 0xFF0000),
                RectangleShape(2, 50 * 20, 50 * 20, 0x00FF00), Place(1, 1),
                Place(2, 2, 150 * 20, 100 * 20), ShowFrame()});
}

// The square is placed at x 0 on the first frame, and each of the next nine frames moves it 16
// pixels to the right, reaching 144 on the last. stop() on that last frame keeps it there, and the
// first ShowFrame plus nine more make the 10 frames declared.
Bytes MovingSquareMovie() {
  Bytes tags;
  for (int frame = 1; frame < 10; ++frame) {
    Append(tags, Move(1, frame * 16 * 20, 55 * 20));
    if (frame == 9) Append(tags, DoAction(Action(0x07)));  // stop()
    Append(tags, ShowFrame());
  }
  return Movie(8, 200, 150, 10,
               {Tag(69, {0, 0, 0, 0}), SetBackgroundColor(0x000000),
                RectangleShape(1, 40 * 20, 40 * 20, 0xFFFFFF), Place(1, 1, 0, 55 * 20), ShowFrame(),
                tags});
}

// Fills a ustar header: the name in the first 100 bytes (longer names are cut), mode 0644, zero
// uid and gid, the size as 11 octal digits, a zero time, the type at 156 and the ustar magic and
// version at 257. It then seals the checksum.
Bytes TarHeader(const std::string& name, std::size_t size, char type) {
  Bytes h(512, 0);
  std::memcpy(h.data(), name.data(), std::min<std::size_t>(name.size(), 100));
  std::snprintf(reinterpret_cast<char*>(h.data()) + 100, 8, "%07o", 0644);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 108, 8, "%07o", 0);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 116, 8, "%07o", 0);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 124, 12, "%011zo", size);
  std::snprintf(reinterpret_cast<char*>(h.data()) + 136, 12, "%011o", 0);
  h[156] = static_cast<std::uint8_t>(type);
  std::memcpy(h.data() + 257, "ustar\0" "00", 8);
  SealTarHeader(h);
  return h;
}

// The checksum field counts as eight spaces while the 512 bytes are summed. It then holds the sum
// as six octal digits and a NUL, which leaves its eighth byte a space.
void SealTarHeader(Bytes& tar, std::size_t offset) {
  std::uint8_t* h = tar.data() + offset;
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i) sum += h[i];
  std::snprintf(reinterpret_cast<char*>(h) + 148, 8, "%06o", sum);
}

// Each file becomes a header plus its content padded to the next 512-byte boundary, so a 35-byte
// package.json takes 1024 bytes. Two zero blocks end the archive.
Bytes Tar(const std::vector<std::pair<std::string, Bytes>>& files) {
  Bytes tar;
  for (const auto& [name, content] : files) {
    Append(tar, TarHeader(name, content.size()));
    Append(tar, content);
    tar.resize((tar.size() + 511) / 512 * 512, 0);
  }
  tar.resize(tar.size() + 1024, 0);
  return tar;
}

}  // namespace playertest

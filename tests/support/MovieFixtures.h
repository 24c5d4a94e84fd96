// Small movies built byte by byte for the tests of every area: tags with short or long headers,
// movie headers around a body (or of a given layout, padded with zeros), the compressed form, and
// projectors.
#pragma once

#include "support/TestSupport.h"

#include "swf/BitsEngine.h"
#include "swf/SWFObject.h"
#include "swf/SWFTagFactory.h"

#include "platform/Streams.h"
#include "platform/ZLibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace swftest {

using testsupport::Bytes;

// A tag: short header unless longForm or the body needs the long one.
inline Bytes Tag(std::uint16_t code, const Bytes& body = {}, bool longForm = false) {
  Bytes out;
  const bool isLong = longForm || body.size() >= 63;
  const auto word = static_cast<std::uint16_t>(code << 6 | (isLong ? 63 : body.size()));
  out.push_back(static_cast<std::uint8_t>(word));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
  if (isLong) {
    const Bytes length = testsupport::LE32(static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), length.begin(), length.end());
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A long tag header that claims `length` bytes, without the bytes.
inline Bytes LongHeader(std::uint16_t code, std::uint32_t length) {
  return testsupport::Concat({Bytes{static_cast<std::uint8_t>(code << 6 | 63), static_cast<std::uint8_t>(code >> 2)},
                              testsupport::LE32(length)});
}

// The frame part of a header: an empty RECT (one byte 0x00), frame rate 12, frame count 1.
inline Bytes EmptyFramePart() { return {0x00, 0x00, 0x0C, 0x01, 0x00}; }

// An uncompressed movie: "FWS", version, the length of the whole, the frame part and the body.
inline Bytes Movie(const Bytes& body, std::uint8_t version = 8, const Bytes& framePart = EmptyFramePart()) {
  const auto length = static_cast<std::uint32_t>(8 + framePart.size() + body.size());
  return testsupport::Concat({Bytes{'F', 'W', 'S', version}, testsupport::LE32(length), framePart, body});
}

// The header fields of a movie of zeros (MovieOfLayout): `length` bytes in all.
struct MovieLayout {
  std::uint8_t version = 8;
  std::int32_t xmin = 0, xmax = 12800, ymin = 0, ymax = 9600;  // twips: 640 x 480 pixels
  std::uint8_t rateFrac = 0, rateInt = 24;
  std::uint16_t frames = 1;
  std::uint32_t length = 100;
};

// The bits a signed field needs for the value.
inline int SignedBits(std::int32_t value) {
  std::int64_t v = value < 0 ? -static_cast<std::int64_t>(value) - 1 : value;
  int bits = 1;
  while (v != 0) {
    ++bits;
    v >>= 1;
  }
  return bits;
}

// The frame part of a header of the layout: its RECT in the fewest bits, frame rate and count.
inline Bytes FramePartOf(const MovieLayout& layout) {
  int nbits = 1;
  for (std::int32_t v : {layout.xmin, layout.xmax, layout.ymin, layout.ymax}) nbits = std::max(nbits, SignedBits(v));
  testsupport::BitWriter rect;
  rect.Put(static_cast<std::uint32_t>(nbits), 5);
  for (std::int32_t v : {layout.xmin, layout.xmax, layout.ymin, layout.ymax})
    rect.Put(static_cast<std::uint32_t>(v) & ((1u << nbits) - 1), nbits);
  return testsupport::Concat({rect.Written(),
                              {layout.rateFrac, layout.rateInt},
                              {static_cast<std::uint8_t>(layout.frames), static_cast<std::uint8_t>(layout.frames >> 8)}});
}

// An uncompressed movie of the layout whose body is zeros up to `length` bytes in all.
inline Bytes MovieOfLayout(const MovieLayout& layout) {
  const Bytes framePart = FramePartOf(layout);
  if (8 + framePart.size() > layout.length) throw std::logic_error("movie longer than its length");
  return Movie(Bytes(layout.length - 8 - framePart.size(), 0), layout.version, framePart);
}

// An uncompressed movie of the version whose body is the tags and an End.
inline Bytes MovieOfTags(const Bytes& tags, std::uint8_t version) {
  return Movie(testsupport::Concat({tags, Tag(swf::tagEnd)}), version);
}

// zlib data of the bytes.
inline Bytes Deflate(const Bytes& bytes) {
  platform::TMemoryStream out;
  {
    platform::TCompressionStream zip(out);
    zip.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    zip.Finish();
  }
  return out.Bytes();
}

// The compressed form of an uncompressed movie: "CWS", the same head, then zlib of the rest.
inline Bytes Compress(const Bytes& movie) {
  Bytes head(movie.begin(), movie.begin() + 8);
  head[0] = 'C';
  return testsupport::Concat({head, Deflate(Bytes(movie.begin() + 8, movie.end()))});
}

// The compressed form with everything behind byte 8 stored in one zlib stream without
// compression, so that its size is known: 8 + the rest + 11 bytes of zlib framing.
inline Bytes CompressStored(const Bytes& movie) {
  Bytes out(movie.begin(), movie.begin() + 8);
  out[0] = 'C';
  uLongf size = compressBound(static_cast<uLong>(movie.size() - 8));
  Bytes packed(size);
  if (compress2(packed.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8), 0) != Z_OK)
    throw std::runtime_error("compress2 failed");
  packed.resize(size);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// A projector: the player part, the movie, the marker and the movie's length.
inline Bytes Projector(const Bytes& player, const Bytes& movie) {
  return testsupport::Concat(
      {player, movie, testsupport::LE32(0xFA123456), testsupport::LE32(static_cast<std::uint32_t>(movie.size()))});
}

// The uncompressed form of a compressed movie ("FWS" and the inflated rest).
inline Bytes Uncompress(const Bytes& movie) {
  Bytes out(movie.begin(), movie.begin() + 8);
  out[0] = 'F';
  const auto rest = platform::InflateBytes(movie.data() + 8, movie.size() - 8, 0x7FFFFFFF);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// A memory stream holding the bytes, positioned at 0.
inline std::unique_ptr<platform::TMemoryStream> StreamOf(const Bytes& bytes) {
  auto stream = std::make_unique<platform::TMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream->SetPosition(0);
  return stream;
}

// A raw tag of the code holding the payload.
inline std::unique_ptr<swf::TSWFByteCodeTag> Raw(std::uint16_t code, const Bytes& payload, bool longHeader = false) {
  return swf::MakeRawTag(code, payload.data(), static_cast<std::int32_t>(payload.size()),
                         longHeader ? swf::THeaderForm::Long : swf::THeaderForm::Rule, "test");
}

// Reads a tag of the class of `code` from a body, as the readers do (the bytes its class leaves
// become its ExtraBytes).
inline std::unique_ptr<swf::TSWFObject> ReadBody(std::uint16_t code, const Bytes& body) {
  std::unique_ptr<swf::TSWFObject> tag = swf::CreateTagObject(code);
  tag->BodySize = static_cast<std::int32_t>(body.size());
  swf::TBitsEngine view(body.data(), body.size());
  tag->ReadBody(view);
  return tag;
}

// The body of a tag as WriteToStream writes it (its header left off): WriteData's bytes and the
// tag's ExtraBytes.
inline Bytes WrittenBody(swf::TSWFObject& tag) {
  swf::TBitsEngine out;
  tag.WriteToStream(out);
  Bytes whole = out.TakeBytes();
  const std::size_t header = whole.size() >= 2 && (whole[0] & 0x3F) == 0x3F ? 6 : 2;
  return Bytes(whole.begin() + static_cast<std::ptrdiff_t>(std::min(header, whole.size())), whole.end());
}

}  // namespace swftest

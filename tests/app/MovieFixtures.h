// Small movies and projectors built byte by byte for the dialog tests.
#pragma once

#include "support/TestSupport.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace fixtures {

using testsupport::Bytes;

// The header fields of a hand-made movie; the body is zeros up to `length` bytes in all.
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

// An uncompressed ("FWS") movie.
inline Bytes Movie(const MovieLayout& layout) {
  int nbits = 1;
  for (std::int32_t v : {layout.xmin, layout.xmax, layout.ymin, layout.ymax}) nbits = std::max(nbits, SignedBits(v));
  testsupport::BitWriter rect;
  rect.Put(static_cast<std::uint32_t>(nbits), 5);
  for (std::int32_t v : {layout.xmin, layout.xmax, layout.ymin, layout.ymax}) {
    rect.Put(static_cast<std::uint32_t>(v) & ((1u << nbits) - 1), nbits);
  }
  Bytes movie = testsupport::Concat({testsupport::ToBytes("FWS"), {layout.version},
                                     testsupport::LE32(layout.length), rect.Written(),
                                     {layout.rateFrac, layout.rateInt},
                                     {static_cast<std::uint8_t>(layout.frames),
                                      static_cast<std::uint8_t>(layout.frames >> 8)}});
  if (movie.size() > layout.length) throw std::logic_error("movie longer than its length");
  movie.resize(layout.length, 0);
  return movie;
}

// The same movie compressed ("CWS"), everything behind byte 8 stored in one zlib stream without
// compression, so that its size is known: 8 + the rest + 11 bytes of zlib framing.
inline Bytes Compressed(const Bytes& movie) {
  Bytes out(movie.begin(), movie.begin() + 8);
  out[0] = 'C';
  uLongf size = compressBound(static_cast<uLong>(movie.size() - 8));
  Bytes packed(size);
  if (compress2(packed.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8), 0) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  packed.resize(size);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// A projector: the player part, the movie, the marker and the movie's length.
inline Bytes Projector(const Bytes& player, const Bytes& movie) {
  return testsupport::Concat({player, movie, testsupport::LE32(0xFA123456),
                              testsupport::LE32(static_cast<std::uint32_t>(movie.size()))});
}

}  // namespace fixtures

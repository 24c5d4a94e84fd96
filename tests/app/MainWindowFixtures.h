// Small movies and projectors for the main window's tests, written byte by byte.
#pragma once

#include "support/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace mainwintest {

using testsupport::Bytes;

// A SWF RECT: 5 bits of field size, then Xmin, Xmax, Ymin, Ymax as signed fields of that size.
inline Bytes Rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax) {
  const std::int32_t values[4] = {xmin, xmax, ymin, ymax};
  unsigned nbits = 1;
  for (std::int32_t v : values) {
    const std::int64_t m = v < 0 ? -static_cast<std::int64_t>(v) - 1 : v;
    unsigned bits = 1;
    while ((m >> (bits - 1)) != 0) ++bits;
    if (bits > nbits) nbits = bits;
  }
  Bytes out;
  std::uint32_t acc = 0;
  int used = 0;
  auto put = [&](std::uint32_t value, unsigned count) {
    for (int i = static_cast<int>(count) - 1; i >= 0; --i) {
      acc = (acc << 1) | ((value >> i) & 1U);
      if (++used == 8) {
        out.push_back(static_cast<std::uint8_t>(acc));
        acc = 0;
        used = 0;
      }
    }
  };
  put(nbits, 5);
  for (std::int32_t v : values) put(static_cast<std::uint32_t>(v), nbits);
  if (used > 0) out.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
  return out;
}

// A tag with the short header when its body is below 63 bytes, else the long one.
inline Bytes Tag(unsigned code, const Bytes& body) {
  Bytes out;
  const std::size_t length = body.size();
  const unsigned shortLength = length < 63 ? static_cast<unsigned>(length) : 63;
  const unsigned head = (code << 6) | shortLength;
  out.push_back(static_cast<std::uint8_t>(head));
  out.push_back(static_cast<std::uint8_t>(head >> 8));
  if (shortLength == 63) {
    const Bytes len = testsupport::LE32(static_cast<std::uint32_t>(length));
    out.insert(out.end(), len.begin(), len.end());
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes Background(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return Tag(9, {red, green, blue}); }
inline Bytes ShowFrame() { return Tag(1, {}); }
inline Bytes End() { return {0, 0}; }
// A DefineSprite of one frame with the given sub-tags (End added).
inline Bytes Sprite(std::uint16_t id, const Bytes& subTags) {
  Bytes body = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 1, 0};
  body.insert(body.end(), subTags.begin(), subTags.end());
  body.push_back(0);
  body.push_back(0);
  return Tag(39, body);
}

struct MovieLayout {
  std::uint8_t version = 8;
  std::int32_t xmin = 0, xmax = 11000, ymin = 0, ymax = 8000;
  std::uint8_t rateInt = 24, rateFrac = 0;
  std::uint16_t frames = 1;
};

// An uncompressed movie with the header of `layout` and the given tags, followed by End.
inline Bytes Movie(const MovieLayout& layout, std::initializer_list<Bytes> tags) {
  Bytes body = Rect(layout.xmin, layout.xmax, layout.ymin, layout.ymax);
  body.push_back(layout.rateFrac);
  body.push_back(layout.rateInt);
  body.push_back(static_cast<std::uint8_t>(layout.frames));
  body.push_back(static_cast<std::uint8_t>(layout.frames >> 8));
  for (const Bytes& tag : tags) body.insert(body.end(), tag.begin(), tag.end());
  const Bytes end = End();
  body.insert(body.end(), end.begin(), end.end());
  Bytes out = {'F', 'W', 'S', layout.version};
  const Bytes length = testsupport::LE32(static_cast<std::uint32_t>(body.size() + 8));
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The movie most tests open: version 8, 550 x 400 px, 24 fps, one frame, a red background.
inline Bytes RedMovie() { return Movie({}, {Background(0xFF, 0, 0), ShowFrame()}); }

// A player part that is recognisably itself.
inline Bytes Player(const std::string& tag) {
  Bytes out = {'M', 'Z'};
  for (int i = 0; i < 64; ++i) out.insert(out.end(), tag.begin(), tag.end());
  return out;
}

// Player part, movie and the eight-byte trailer.
inline Bytes Projector(const Bytes& player, const Bytes& movie) {
  return testsupport::Concat({player, movie, testsupport::LE32(0xFA123456),
                              testsupport::LE32(static_cast<std::uint32_t>(movie.size()))});
}

// A package file: signature, count, then per entry the version words, the size and the data.
struct PackageEntry {
  std::uint16_t major, minor, release, build;
  Bytes data;
};
inline Bytes Package(const std::string& signature, const std::vector<PackageEntry>& entries) {
  Bytes out(signature.begin(), signature.end());
  const Bytes count = testsupport::LE32(static_cast<std::uint32_t>(entries.size()));
  out.insert(out.end(), count.begin(), count.end());
  for (const PackageEntry& e : entries) {
    const Bytes ms = testsupport::LE32(static_cast<std::uint32_t>(e.major) << 16 | e.minor);
    const Bytes ls = testsupport::LE32(static_cast<std::uint32_t>(e.release) << 16 | e.build);
    const Bytes size = testsupport::LE32(static_cast<std::uint32_t>(e.data.size()));
    out.insert(out.end(), ms.begin(), ms.end());
    out.insert(out.end(), ls.begin(), ls.end());
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), 4, 0);
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

}  // namespace mainwintest

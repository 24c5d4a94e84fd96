// Small movies and projectors for the main window's tests: movies written through the object
// model (the movie container for the header, raw tags for the bodies) and compressed by the header
// rewrite, cut movies, projectors and packages byte by byte.
#pragma once

#include "support/MovieSupport.h"
#include "support/TestSupport.h"

#include "app/MovieDocument.h"
#include "common/SWFMedia.h"
#include "platform/Streams.h"
#include "swf/BitsEngine.h"
#include "swf/SWFObject.h"
#include "swf/tags/ControlTags.h"
#include "swf/SWFStreamReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace mainwintest {

using testsupport::Bytes;
using testsupport::TagBytes;

// A tag of any code with the given body, as the object model writes a raw tag.
inline Bytes Tag(unsigned code, const Bytes& body) {
  return TagBytes(*swf::MakeRawTag(swf::CheckedCast<std::uint16_t>(code, "Tag code"), body.data(),
                                   swf::CheckedCast<std::int32_t>(body.size(), "Tag body"), swf::THeaderForm::Rule, {}));
}

inline Bytes Background(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  swf::TSWFSetBackgroundColor tag;
  tag.Color.SetRec(swf::MakeRGBRec(red, green, blue));
  return TagBytes(tag);
}
inline Bytes ShowFrame() { return Tag(swf::tagShowFrame, {}); }
inline Bytes End() { return Tag(swf::tagEnd, {}); }
// A DefineSprite of one frame with the given sub-tags (End added).
inline Bytes Sprite(std::uint16_t id, const Bytes& subTags) {
  swf::TBitsEngine body;
  body.WriteWord(id);
  body.WriteWord(1);
  body.WriteBytes(subTags);
  body.WriteBytes(End());
  return Tag(swf::tagDefineSprite, body.TakeBytes());
}

struct MovieLayout {
  std::uint8_t version = 8;
  std::int32_t xmin = 0, xmax = 11000, ymin = 0, ymax = 8000;
  std::uint8_t rateInt = 24, rateFrac = 0;
  std::uint16_t frames = 1;
};

// An uncompressed movie with the header of `layout` and the given tags, followed by End.
inline Bytes Movie(const MovieLayout& layout, std::initializer_list<Bytes> tags) {
  swf::TSWFStreamReader movie(layout.xmin, layout.ymin, layout.xmax, layout.ymax,
                              static_cast<float>(layout.rateInt + layout.rateFrac / 256.0), false);
  movie.SetVersion(layout.version);
  movie.FrameCount = layout.frames;
  swf::TBitsEngine body(movie.GetBodyStream());
  for (const Bytes& tag : tags) body.WriteBytes(tag);
  body.WriteBytes(End());
  platform::TMemoryStream out;
  movie.SaveToStream(out);
  return out.Bytes();
}

// The movie most tests open: version 8, 550 x 400 px, 24 fps, one frame, a red background.
inline Bytes RedMovie() { return Movie({}, {Background(0xFF, 0, 0), ShowFrame()}); }

// The movie compressed ("CWS"), as a header edit with "Yes" writes it; empty when its header
// cannot be read.
inline Bytes Compressed(const Bytes& movie) {
  platform::TMemoryStream plain, packed;
  plain.WriteBuffer(movie.data(), static_cast<std::int64_t>(movie.size()));
  common::TMovieHeader header;
  if (!common::ReadMovieHeader(plain, header)) return {};
  app::RewriteMovieHeader(plain, packed, header, true);
  return packed.Bytes();
}

// The movie with the file length of its header set to `length`.
inline Bytes WithStatedLength(Bytes movie, std::size_t length) {
  const Bytes field = testsupport::LE32(static_cast<std::uint32_t>(length));
  std::copy(field.begin(), field.end(), movie.begin() + 4);
  return movie;
}

// An uncompressed movie cut to half of the bytes its header states, as a copy stopped half way
// leaves it: a background colour, a tag of 1000 bytes and one frame in the whole.
inline Bytes HalfMovie() {
  Bytes movie = Movie({}, {Background(0, 0xFF, 0), Tag(77, Bytes(1000, 7)), ShowFrame()});
  movie.resize(movie.size() / 2);
  return movie;
}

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

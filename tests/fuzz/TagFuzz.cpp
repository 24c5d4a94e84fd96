// Fuzz target over one tag's body: the input is a tag and the movie around it,
//   UI16 word (little-endian): the tag code in its low 10 bits, the header form in its top 2
//                              (0 and 3: the form the rule gives, 1: long, 2: short where the body
//                              fits it), then UI8 the movie's version, then the body's bytes,
// and the target reads the tag, followed by an End, in a minimal movie of that version. The
// fuzzer's changes then land in the body of the one tag instead of in the tag walk around it. The
// checks are those of the movie target: the model's promises (ModelPromises.h) and the bytes
// coming to rest.
#include "ModelPromises.h"

#include "swf/SWFObject.h"

#include "platform/Streams.h"

#include <cstdint>

namespace {

void Put16(fuzzcheck::Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(fuzzcheck::Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The movie: "FWS", the version, the length, an empty frame rectangle, 12 frames per second, one
// frame; then the tag and an End.
fuzzcheck::Bytes MovieOf(std::uint16_t code, bool longHeader, std::uint8_t version, const std::uint8_t* body,
                         std::size_t size) {
  fuzzcheck::Bytes tags;
  if (longHeader) {
    Put16(tags, static_cast<std::uint32_t>(code) << 6 | 63);
    Put32(tags, static_cast<std::uint32_t>(size));
  } else {
    Put16(tags, static_cast<std::uint32_t>(code) << 6 | static_cast<std::uint32_t>(size));
  }
  tags.insert(tags.end(), body, body + size);
  Put16(tags, 0);
  const fuzzcheck::Bytes frame = {0x00, 0x00, 0x0C, 0x01, 0x00};
  fuzzcheck::Bytes movie = {'F', 'W', 'S', version};
  Put32(movie, static_cast<std::uint32_t>(8 + frame.size() + tags.size()));
  movie.insert(movie.end(), frame.begin(), frame.end());
  movie.insert(movie.end(), tags.begin(), tags.end());
  return movie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size - 3 > 0x7FFFFFFF) return 0;
  const std::uint16_t word = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const auto code = static_cast<std::uint16_t>(word & 0x3FF);
  const unsigned form = word >> 14;
  const std::size_t bodySize = size - 3;
  const bool fitsShort = bodySize < 63;
  const bool longHeader =
      form == 1 || !fitsShort || (form != 2 && swf::AlwaysLongHeader(code));
  const fuzzcheck::Bytes bytes = MovieOf(code, longHeader, data[2], data + 3, bodySize);

  platform::TMemoryStream movie;
  movie.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  fuzzcheck::Bytes body;
  const auto reader = fuzzcheck::ReadMovie(movie, body);
  if (reader == nullptr) return 0;
  const fuzzcheck::Bytes first = fuzzcheck::CheckAndSave(*reader, body);
  fuzzcheck::CheckComesToRest(first, 3, "the movie of the tag");
  return 0;
}

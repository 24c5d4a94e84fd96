// Fuzz target over one tag's body: the input is a tag and the movie around it,
//   UI16 word (little-endian): the tag code in its low 10 bits, the header form in its top 2
//                              (0 and 3: the form the rule gives, 1: long, 2: short where the body
//                              fits it), then UI8 the movie's version, then the body's bytes,
// and the target reads the tag, followed by an End, in a minimal movie of that version. The
// fuzzer's changes then land in the body of the one tag instead of in the tag walk around it. The
// checks are those of the movie target: the model's promises (ModelPromises.h) and the bytes
// coming to rest.
#include "ModelPromises.h"

#include "support/MovieFixtures.h"

#include "swf/SWFObject.h"

#include "platform/Streams.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size - 3 > 0x7FFFFFFF) return 0;
  const std::uint16_t word = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const auto code = static_cast<std::uint16_t>(word & 0x3FF);
  const unsigned form = word >> 14;
  const std::size_t bodySize = size - 3;
  const bool fitsShort = bodySize < 63;
  const bool longHeader =
      form == 1 || !fitsShort || (form != 2 && swf::AlwaysLongHeader(code));
  // The movie: "FWS", the version, the length, an empty frame rectangle, 12 frames per second,
  // one frame; then the tag and an End.
  const fuzzcheck::Bytes bytes =
      swftest::MovieOfTags(swftest::Tag(code, fuzzcheck::Bytes(data + 3, data + size), longHeader), data[2]);

  platform::TMemoryStream movie;
  movie.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  fuzzcheck::Bytes body;
  const auto reader = fuzzcheck::ReadMovie(movie, body);
  if (reader == nullptr) return 0;
  const fuzzcheck::Bytes first = fuzzcheck::CheckAndSave(*reader, body);
  fuzzcheck::CheckComesToRest(first, 3, "the movie of the tag");
  return 0;
}

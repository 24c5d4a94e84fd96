// Fuzz target over the whole road of a movie: take the movie out of the input (a movie or a
// projector), read it into its tags with objects and actions, rebuild the body and save it.
// Nothing may crash, hang or allocate without bound; a read error of the input is an answer.
// The model's promises hold for every tag read as its class (ModelPromises.h: written back and
// after Assign it gives the bytes it was read from, and the movie's XML form gives the movie the
// file form gives). What was saved must read again, and the bytes must come to rest: a tag kept
// raw because its length was cut reads as its class in the next pass, and a sprite may hold one
// more such tag inside, so from the third pass on the bytes stay the same.
#include "ModelPromises.h"

#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TMemoryStream input;
  input.WriteBuffer(data, static_cast<std::int64_t>(size));
  platform::TMemoryStream movie;
  try {
    if (common::ReadMovieOrProjector(input, movie) == common::TMediaKind::mkNone) return 0;
  } catch (const platform::Exception&) {
    return 0;
  }
  fuzzcheck::Bytes body;
  const auto reader = fuzzcheck::ReadMovie(movie, body);
  if (reader == nullptr) return 0;
  // From here on every error is a fault: the model must keep its promises and read what it wrote.
  const fuzzcheck::Bytes first = fuzzcheck::CheckAndSave(*reader, body);
  fuzzcheck::CheckComesToRest(first, 3, "the movie");
  return 0;
}

// Fuzz target over the whole road of a movie: take the movie out of the input (a movie or a
// projector), read it into its tags with objects and actions, rebuild the body and save it.
// Nothing may crash, hang or allocate without bound; a read error of the input is an answer.
// What was saved must read again, and the bytes must come to rest: a tag kept raw because its
// length was cut reads as its class in the next pass, and a sprite may hold one more such tag
// inside, so from the third pass on the bytes stay the same.
#include "swf/SWFStreamReader.h"

#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::uint8_t> Pass(platform::TStream& movie) {
  swf::TSWFStreamReader reader(movie);
  reader.ReadTags(true, true);
  reader.RebuildBody();
  platform::TMemoryStream out;
  reader.SaveToStream(out);
  return out.Bytes();
}

std::vector<std::uint8_t> PassOver(const std::vector<std::uint8_t>& bytes) {
  platform::TMemoryStream movie;
  movie.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return Pass(movie);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TMemoryStream input;
  input.WriteBuffer(data, static_cast<std::int64_t>(size));
  std::vector<std::uint8_t> first;
  try {
    platform::TMemoryStream movie;
    if (common::ReadMovieOrProjector(input, movie) == common::TMediaKind::mkNone) return 0;
    first = Pass(movie);
  } catch (const platform::Exception&) {
    // A movie whose header or compressed data cannot be read is refused with an error.
    return 0;
  }
  // From here on every error is a fault: the model must read what it wrote.
  const std::vector<std::uint8_t> second = PassOver(first);
  const std::vector<std::uint8_t> third = PassOver(second);
  const std::vector<std::uint8_t> fourth = PassOver(third);
  if (fourth != third) {
    std::fprintf(stderr, "movie does not come to rest: %zu then %zu bytes\n", third.size(), fourth.size());
    std::abort();
  }
  return 0;
}

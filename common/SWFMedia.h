// Movie files and projectors: telling them apart, taking the movie (or the player part) out of a
// projector, and building a projector from a player part and a movie.
#pragma once

#include "platform/Streams.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// What a file was read as.
enum class TMediaKind : std::uint8_t { mkNone = 0, mkSWF = 1, mkProjector = 2 };

// The marker in the last eight bytes of a projector, in front of the movie's length.
inline constexpr std::uint32_t ProjectorMarker = 0xFA123456;

// The last eight bytes of a projector, both little-endian.
struct TProjectorTrailer {
  std::uint32_t Magic = ProjectorMarker;
  std::uint32_t MovieSize = 0;
};

// The smallest movie or projector: a movie header is at least this long.
inline constexpr std::int64_t MinMediaSize = 23;
// Positions and lengths of movies and projectors are signed 32-bit: files stay below 2 GiB.
inline constexpr std::int64_t MaxMediaSize = 0x7FFFFFFF;

// True for exactly "FWS" or "CWS".
bool IsMovieSignature(std::string_view signature);
// At least 23 bytes starting with a movie signature. Seeks to 0 and leaves the position behind
// what it read.
bool IsMovieStream(platform::TStream& stream);
// At least 23 bytes whose last eight start with ProjectorMarker. Leaves the position at size - 4.
bool IsProjectorStream(platform::TStream& stream);

// Copies the movie a projector carries into Output (from Output's start). False when Projector is
// no projector; EReadError when the trailer's length is larger than the bytes in front of it,
// before anything is written.
bool ExtractMovie(platform::TStream& projector, platform::TStream& output);
// Copies the player part of a projector to Output's current position. False when there is no
// trailer; EReadError when the trailer's length is larger than the bytes in front of it.
bool ExtractPlayer(platform::TStream& projector, platform::TStream& output);
// Writes player part, movie and trailer into Output. False, with nothing written, when Movie
// fails the movie test.
bool WriteProjector(platform::TStream& player, platform::TStream& movie, platform::TStream& output);

// Puts the movie that Input holds into Output and says what Input was.
TMediaKind ReadMovieOrProjector(platform::TStream& input, platform::TStream& output);
// The same for a named file, opened read-only while denying others write access.
TMediaKind ReadMovieOrProjectorFile(const std::string& fileName, platform::TStream& output);

// Raises EReadError for a stream of 2 GiB or more, whose positions the formats cannot hold.
void CheckMediaSize(platform::TStream& stream);

}  // namespace common

/*
 * Recognises movies and projectors and moves movies into and out of them. A projector is a player
 * part, then the movie, then an eight-byte trailer holding ProjectorMarker and the movie's length.
 * Readers test the minimum size before CheckMediaSize, so a short stream gives False and only a
 * stream of 2 GiB or more raises. ReadTrailer and MovieStart locate the movie for both extractors,
 * and every function moves its streams' positions.
 */
#include "SWFMedia.h"

#include "platform/Exceptions.h"

#include <array>

namespace common {

using platform::SeekOrigin;
using platform::TStream;

namespace {

std::uint32_t ReadUInt32(TStream& stream) {
  std::array<std::uint8_t, 4> b{};
  stream.ReadBuffer(b.data(), 4);
  // The value is read little-endian: the bytes 56 34 12 FA give 0xFA123456.
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void WriteUInt32(TStream& stream, std::uint32_t value) {
  const std::array<std::uint8_t, 4> b{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  stream.WriteBuffer(b.data(), 4);
}

// Reads the trailer of a stream of at least eight bytes; False when its marker is missing.
bool ReadTrailer(TStream& stream, std::int64_t size, TProjectorTrailer& trailer) {
  stream.Seek(size - 8, SeekOrigin::Beginning);
  trailer.Magic = ReadUInt32(stream);
  if (trailer.Magic != ProjectorMarker) return false;
  trailer.MovieSize = ReadUInt32(stream);
  return true;
}

// The start of the movie in front of the trailer; EReadError when the length does not fit.
std::int64_t MovieStart(std::int64_t size, const TProjectorTrailer& trailer) {
  // For a 1000-byte file with length 200, the movie starts at 792: the player part is bytes 0 to
  // 791, the movie 792 to 991 and the trailer 992 to 999. A length of 996 gives -4 and raises.
  const std::int64_t start = size - 8 - static_cast<std::int64_t>(trailer.MovieSize);
  if (start < 0) throw platform::EReadError("Stream read error: the projector's movie length is larger than the file");
  return start;
}

}  // namespace

void CheckMediaSize(TStream& stream) {
  if (stream.Size() > MaxMediaSize) throw EMediaTooLarge();
}

bool IsMovieSignature(std::string_view signature) {
  return signature == "FWS" || signature == "CWS";
}

bool IsMovieStream(TStream& stream) {
  stream.SetPosition(0);
  // The size test comes before CheckMediaSize, so a short stream returns False without raising,
  // and it guarantees the three bytes read below.
  if (stream.Size() < MinMediaSize) return false;
  CheckMediaSize(stream);
  char signature[3] = {};
  stream.ReadBuffer(signature, 3);
  return IsMovieSignature(std::string_view(signature, 3));
}

bool IsProjectorStream(TStream& stream) {
  const std::int64_t size = stream.Size();
  if (size < MinMediaSize) return false;
  CheckMediaSize(stream);
  stream.Seek(size - 8, SeekOrigin::Beginning);
  return ReadUInt32(stream) == ProjectorMarker;
}

bool ExtractMovie(TStream& projector, TStream& output) {
  output.SetPosition(0);
  const std::int64_t size = projector.Size();
  if (size < MinMediaSize) return false;
  CheckMediaSize(projector);
  TProjectorTrailer trailer;
  if (!ReadTrailer(projector, size, trailer)) return false;
  projector.Seek(MovieStart(size, trailer), SeekOrigin::Beginning);
  output.CopyFrom(projector, trailer.MovieSize);
  return true;
}

bool ExtractPlayer(TStream& projector, TStream& output) {
  const std::int64_t size = projector.Size();
  // Only the trailer needs to be present: an eight-byte stream whose length is 0 copies an empty
  // player part.
  if (size < 8) return false;
  CheckMediaSize(projector);
  TProjectorTrailer trailer;
  if (!ReadTrailer(projector, size, trailer)) return false;
  const std::int64_t playerSize = MovieStart(size, trailer);
  projector.SetPosition(0);
  // Output's position is not reset, so the player part is written wherever the caller left it.
  output.CopyFrom(projector, playerSize);
  return true;
}

bool WriteProjector(TStream& player, TStream& movie, TStream& output) {
  // IsMovieStream also runs CheckMediaSize on the movie, so each size is checked before their sum
  // is.
  if (!IsMovieStream(movie)) return false;
  CheckMediaSize(player);
  // A projector is read back through 32-bit positions too: one that would reach 2 GiB is refused
  // before anything is written, rather than written and then refused when it is opened.
  if (player.Size() + movie.Size() + 8 > MaxMediaSize)
    throw platform::EWriteError("Stream write error: a projector of 2 GiB or more cannot be written");
  player.SetPosition(0);
  output.SetPosition(0);
  output.CopyFrom(player, player.Size());
  movie.SetPosition(0);
  const std::int64_t movieSize = movie.Size();
  output.CopyFrom(movie, movieSize);
  WriteUInt32(output, ProjectorMarker);
  WriteUInt32(output, static_cast<std::uint32_t>(movieSize));
  return true;
}

TMediaKind ReadMovieOrProjector(TStream& input, TStream& output) {
  // The movie test comes first, so a movie whose last eight bytes begin with the marker is still
  // read as a movie.
  if (IsMovieStream(input)) {
    output.SetPosition(0);
    input.SetPosition(0);
    output.CopyFrom(input, input.Size());
    return TMediaKind::mkSWF;
  }
  if (IsProjectorStream(input)) {
    output.SetPosition(0);
    // A trailer length larger than the bytes in front of it raises EReadError here, rather than
    // giving mkNone.
    return ExtractMovie(input, output) ? TMediaKind::mkProjector : TMediaKind::mkNone;
  }
  return TMediaKind::mkNone;
}

TMediaKind ReadMovieOrProjectorFile(const std::string& fileName, TStream& output) {
  platform::TFileStream input(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  return ReadMovieOrProjector(input, output);
}

}  // namespace common

// Movie files and projectors: telling them apart, taking the movie (or the player part) out of a
// projector, and building a projector from a player part and a movie.
#pragma once

#include "common/VerInfo.h"
#include "platform/Exceptions.h"
#include "platform/Rect.h"
#include "platform/Streams.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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
// fails the movie test; EWriteError, with nothing written, when the projector would reach 2 GiB.
bool WriteProjector(platform::TStream& player, platform::TStream& movie, platform::TStream& output);

// Puts the movie that Input holds into Output and says what Input was.
TMediaKind ReadMovieOrProjector(platform::TStream& input, platform::TStream& output);
// The same for a named file, opened read-only while denying others write access.
TMediaKind ReadMovieOrProjectorFile(const std::string& fileName, platform::TStream& output);

// Raised for a movie or projector of 2 GiB or more, whose positions the formats cannot hold. A
// read error, so that whoever takes any read error takes this one too.
class EMediaTooLarge : public platform::EReadError {
public:
  EMediaTooLarge() : EReadError("Stream read error: files of 2 GiB or more are not supported") {}
  const char* ClassName() const noexcept override { return "EMediaTooLarge"; }
};

// Raises EMediaTooLarge for a stream of 2 GiB or more.
void CheckMediaSize(platform::TStream& stream);

// ---- Movie header, movie info and the document record -----------------------------------------
// (Built into quillon_common: the header reader needs zlib, which the console program leaves out.)

// Movie coordinates are twips; the user interface shows pixels of 20 twips.
inline constexpr std::int32_t TwipsPerPixel = 20;

// The frame rectangle of a movie in twips.
struct TMovieRect {
  std::int32_t Xmin = 0;
  std::int32_t Xmax = 0;
  std::int32_t Ymin = 0;
  std::int32_t Ymax = 0;
  friend bool operator==(const TMovieRect&, const TMovieRect&) = default;
};

// The three signature characters of a movie, "FWS" or "CWS".
using TMovieSignature = std::array<char, 3>;

// The header fields of a movie as read from its first bytes.
struct TMovieHeader {
  TMovieSignature Signature{};
  std::uint8_t Version = 0;
  std::uint32_t FileLength = 0;  // uncompressed length of the whole movie, as the header says
  std::int32_t Xmin = 0;
  std::int32_t Xmax = 0;
  std::int32_t Ymin = 0;
  std::int32_t Ymax = 0;
  float FrameRate = 0;  // FrameRateInt + FrameRateFrac / 256
  std::uint8_t FrameRateInt = 0;
  std::uint8_t FrameRateFrac = 0;
  std::uint32_t FrameCount = 0;

  std::string_view SignatureText() const { return {Signature.data(), Signature.size()}; }
  TMovieRect Rect() const { return {Xmin, Xmax, Ymin, Ymax}; }
};

// The header of a loaded movie with its family, compression and stored size, as the status bar
// and the dialogs show it.
struct TMovieInfo {
  TMovieSignature Signature{};
  std::uint8_t Version = 0;
  std::uint8_t Family = 0;  // GetVersionFamily(Version)
  std::uint32_t FileLength = 0;
  bool Compressed = false;         // Signature is "CWS"
  std::uint32_t StreamSize = 0;    // bytes of the movie as held (compressed for "CWS")
  float CompressionRatio = 0;      // StreamSize * 100 / FileLength; 0 when FileLength is 0
  std::int32_t Xmin = 0;
  std::int32_t Xmax = 0;
  std::int32_t Ymin = 0;
  std::int32_t Ymax = 0;
  float FrameRate = 0;
  std::uint8_t FrameRateInt = 0;
  std::uint8_t FrameRateFrac = 0;
  std::uint32_t FrameCount = 0;

  std::string_view SignatureText() const { return {Signature.data(), Signature.size()}; }
  TMovieRect Rect() const { return {Xmin, Xmax, Ymin, Ymax}; }
};

// The document of the desktop program. Copying it copies the stream reference, not the bytes.
struct TSWFData {
  std::string Location;                       // path of the loaded file; empty while none is
  platform::TMemoryStream* Stream = nullptr;  // the movie bytes, owned by the main window
  TMediaKind Media = TMediaKind::mkNone;
  TMovieInfo Info;
};

// The message for a file that is neither a movie nor a projector.
inline constexpr const char* InvalidSWFStreamText = "Invalid SWF stream.";

// Raised when a file is neither a movie nor a projector.
class EInvalidSWDMedia : public platform::Exception {
public:
  EInvalidSWDMedia() : Exception(InvalidSWFStreamText) {}
  explicit EInvalidSWDMedia(std::string message) : Exception(std::move(message)) {}
  const char* ClassName() const noexcept override { return "EInvalidSWDMedia"; }
};

// Reads the header of the movie that the stream holds from its start (inflating the start of a
// "CWS" movie). False, raising nothing, for fewer than 23 bytes, a foreign signature or "CWS"
// below version 6; the record is then left as it was. Reads only what the stream holds: bytes
// missing behind the first 8 read as zeros, and the header's file length is not used.
// EDecompressionError when the compressed bytes are corrupt.
bool ReadMovieHeader(platform::TStream& stream, TMovieHeader& header);
// The header with the family, compression and size; on False the record is left as it was.
bool ReadMovieInfo(platform::TStream& stream, TMovieInfo& info);

// 0 for version 0, 1 for version 1, 2 for versions 2 to 8, 3 from version 9.
std::uint8_t GetVersionFamily(std::uint8_t version);
// Row 0 the player product of a family, row 1 its maker; empty for family 0 or anything else.
std::string GetFamilyName(std::uint8_t family, int row);

// The size of what the path names (the path itself: "*" and "?" are ordinary characters here,
// links are followed); 0 when there is nothing there or it is not a regular file.
std::int64_t GetFileSizeByName(const std::string& path);
// "1023 b", "2 KB", "1.50 KB" (with the user's decimal separator), up to "EB".
std::string FormatByteSize(int decimals, std::int64_t bytes);

// Left Xmin, Top Ymin, Right Xmax, Bottom Ymax; with toPixels each divided by 20 toward zero.
platform::TRect SWFRectToRect(const TMovieRect& rect, bool toPixels);
// The smaller and larger of Left and Right, and of Top and Bottom; with toTwips each times 20
// (saturating at the 32-bit limits).
TMovieRect RectToSWFRect(const platform::TRect& rect, bool toTwips);

// Swaps the lowest and third bytes of a colour and drops the top byte; -1 (no colour) gives white,
// 0xFFFFFF.
std::int32_t BGRToRGB(std::int32_t color);
std::int32_t RGBToBGR(std::int32_t color);

// ---- the installed Flash player ----

// The class ID of the Flash player ActiveX control.
inline constexpr char FlashPlayerClassId[] = "{D27CDB6E-AE6D-11CF-96B8-444553540000}";

// True when an object of the player's class can be created (a registered server module exists).
bool IsFlashInstalled();
// The default value of "CLSID\{class id}\InprocServer32" under the classes root; empty when the
// key cannot be opened or holds no string.
std::string GetFlashModulePath();
// The file version of that module; zero when there is none or it carries no version.
TModuleVersion GetInstalledFlashVersion();

}  // namespace common

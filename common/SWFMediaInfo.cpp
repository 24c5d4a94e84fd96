// The movie header reader, the movie info and the small conversions the windows need.
#include "SWFMedia.h"
#include "VerInfo.h"

#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/NumberText.h"
#include "platform/ZLibStreams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace common {

using platform::TStream;

namespace {

// Bytes behind the first eight that hold the rest of any header: a rectangle of up to
// 5 + 4 * 31 bits (17 bytes), the frame rate and the frame count.
constexpr std::size_t kHeaderRest = 25;

std::int32_t SignExtend(std::uint32_t value, std::uint32_t bits) {
  if (bits == 0) return 0;
  const std::int64_t sign = std::int64_t{1} << (bits - 1);
  const std::int64_t v = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>((v & sign) != 0 ? v - (sign << 1) : v);
}

std::int32_t Saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool ReadMovieHeader(TStream& stream, TMovieHeader& header) {
  stream.SetPosition(0);
  if (stream.Size() < MinMediaSize) return false;
  std::array<std::uint8_t, 8> start{};
  stream.ReadBuffer(start.data(), 8);
  TMovieHeader h;
  std::copy_n(start.begin(), 3, h.Signature.begin());
  h.Version = start[3];
  h.FileLength = static_cast<std::uint32_t>(start[4]) | static_cast<std::uint32_t>(start[5]) << 8 |
                 static_cast<std::uint32_t>(start[6]) << 16 | static_cast<std::uint32_t>(start[7]) << 24;

  // The rest of the header; whatever the stream does not hold reads as zeros.
  std::array<std::uint8_t, kHeaderRest> rest{};
  if (h.SignatureText() == "CWS" && h.Version >= 6) {
    // Everything behind byte 8 is one zlib stream. It is inflated only as far as the header
    // reaches: a first block with a long code table may need more than a hundred compressed
    // bytes before the first inflated one.
    platform::TDecompressionStream inflated(stream);
    inflated.Read(rest.data(), static_cast<std::int64_t>(rest.size()));
  } else if (h.SignatureText() == "FWS") {
    stream.Read(rest.data(), static_cast<std::int64_t>(rest.size()));
  } else {
    // A foreign signature, or "CWS" below version 6, which had no compressed form.
    return false;
  }

  const std::uint32_t nbits = ExtractBits(rest.data(), 0, 5);
  h.Xmin = SignExtend(ExtractBits(rest.data(), 5, nbits), nbits);
  h.Xmax = SignExtend(ExtractBits(rest.data(), 5 + nbits, nbits), nbits);
  h.Ymin = SignExtend(ExtractBits(rest.data(), 5 + 2 * nbits, nbits), nbits);
  h.Ymax = SignExtend(ExtractBits(rest.data(), 5 + 3 * nbits, nbits), nbits);
  const std::size_t p = (5 + 4 * nbits + 7) / 8;
  h.FrameRateFrac = rest[p];
  h.FrameRateInt = rest[p + 1];
  h.FrameRate = static_cast<float>(h.FrameRateInt) + static_cast<float>(h.FrameRateFrac) / 256.0f;
  h.FrameCount = static_cast<std::uint32_t>(rest[p + 2]) | static_cast<std::uint32_t>(rest[p + 3]) << 8;
  header = h;
  return true;
}

bool ReadMovieInfo(TStream& stream, TMovieInfo& info) {
  stream.SetPosition(0);
  TMovieHeader h;
  if (!ReadMovieHeader(stream, h)) return false;
  TMovieInfo i;
  i.Signature = h.Signature;
  i.Version = h.Version;
  i.Family = GetVersionFamily(h.Version);
  i.FileLength = h.FileLength;
  i.Compressed = h.SignatureText() == "CWS";
  const std::int64_t size = stream.Size();
  i.StreamSize = static_cast<std::uint32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::uint32_t>::max()));
  // In double, so the product cannot overflow; a header that claims no length gives no ratio.
  i.CompressionRatio =
      h.FileLength == 0 ? 0.0f : static_cast<float>(static_cast<double>(i.StreamSize) * 100.0 / h.FileLength);
  i.Xmin = h.Xmin;
  i.Xmax = h.Xmax;
  i.Ymin = h.Ymin;
  i.Ymax = h.Ymax;
  i.FrameRate = h.FrameRate;
  i.FrameRateInt = h.FrameRateInt;
  i.FrameRateFrac = h.FrameRateFrac;
  i.FrameCount = h.FrameCount;
  info = i;
  return true;
}

std::uint8_t GetVersionFamily(std::uint8_t version) {
  if (version == 0) return 0;
  if (version == 1) return 1;
  if (version <= 8) return 2;
  return 3;
}

std::string GetFamilyName(std::uint8_t family, int row) {
  static constexpr const char* kNames[4][2] = {
      {"", ""},
      {"FutureWave FutureSplash", "FutureWave"},
      {"Macromedia Shockwave Flash", "Macromedia"},
      {"Adobe Shockwave Flash", "Adobe"},
  };
  if (family > 3 || row < 0 || row > 1) return {};
  return kNames[family][row];
}

std::int64_t GetFileSizeByName(const std::string& path) {
  return std::max<std::int64_t>(platform::FileSizeOf(path), 0);
}

std::string FormatByteSize(int decimals, std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " b";
  static constexpr struct {
    int shift;
    const char* unit;
  } kUnits[] = {{60, "EB"}, {50, "PB"}, {40, "TB"}, {30, "GB"}, {20, "MB"}, {10, "KB"}};
  const auto* unit = std::find_if(std::begin(kUnits), std::end(kUnits),
                                  [bytes](const auto& u) { return bytes >= std::int64_t{1} << u.shift; });
  const double value = std::ldexp(static_cast<double>(bytes), -unit->shift);
  double whole = 0;
  const bool fractional = std::modf(value, &whole) != 0.0;
  // The same rounding as every number the program shows: halves away from zero.
  return platform::FormatFixed(value, fractional ? decimals : 0) + " " + unit->unit;
}

platform::TRect SWFRectToRect(const TMovieRect& rect, bool toPixels) {
  const std::int32_t d = toPixels ? TwipsPerPixel : 1;
  return {rect.Xmin / d, rect.Ymin / d, rect.Xmax / d, rect.Ymax / d};
}

TMovieRect RectToSWFRect(const platform::TRect& rect, bool toTwips) {
  const std::int64_t m = toTwips ? TwipsPerPixel : 1;
  TMovieRect r;
  r.Xmin = Saturate(std::min(rect.Left, rect.Right) * m);
  r.Xmax = Saturate(std::max(rect.Left, rect.Right) * m);
  r.Ymin = Saturate(std::min(rect.Top, rect.Bottom) * m);
  r.Ymax = Saturate(std::max(rect.Top, rect.Bottom) * m);
  return r;
}

std::int32_t BGRToRGB(std::int32_t color) {
  if (color == -1) return 0xFFFFFF;
  const auto c = static_cast<std::uint32_t>(color);
  return static_cast<std::int32_t>((c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu));
}

std::int32_t RGBToBGR(std::int32_t color) { return BGRToRGB(color); }

}  // namespace common

/*
 * Implements the numeric helpers declared in SWFRecords.h: the bit counts of unsigned and signed
 * fields, the 16.16 and 8.8 fixed-point conversions, colour packing with red in the low byte, and
 * the RECT and MATRIX builders. The functions share no state and need no order of calls. The
 * conversions that can lose a value raise ERangeError instead of wrapping.
 */
#include "swf/SWFRecords.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace swf {

std::uint8_t GetBitsCount(std::uint32_t v) {
  // bit_width is the index of the top set bit plus one: 5 (101b) gives 3, 0x80000000 gives 32, 0
  // gives 0.
  return static_cast<std::uint8_t>(std::bit_width(v));
}

std::uint8_t GetSignedBitsCount(std::int64_t v, std::uint8_t extra) {
  // Zero needs no bits, whatever extra is. Example: v = -5, extra 1: magnitude 5, bit_width 3,
  // result 4.
  if (v == 0) return 0;
  // |v| in unsigned 64-bit arithmetic: defined for every input, the smallest integer included.
  const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return static_cast<std::uint8_t>(std::bit_width(magnitude) + extra);
}

std::int64_t MaxAbs2(std::int32_t a, std::int32_t b) {
  // llabs works on values widened to long long, so -2147483648 gives 2147483648 without overflow.
  return std::max(std::llabs(a), std::llabs(b));
}

std::int64_t MaxAbs4(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  return std::max(MaxAbs2(a, b), MaxAbs2(c, d));
}

bool CheckBit(std::uint16_t value, unsigned n) {
  // n = 0 would make n - 1 wrap to a huge shift, so it is refused first. Example: CheckBit(0x0004,
  // 3) shifts by 2 and gives true.
  if (n < 1 || n > 16) return false;
  return ((value >> (n - 1)) & 1u) != 0;
}

float FixedToFloat(std::int32_t value) {
  // Example: 98304 (0x00018000) gives 1.5.
  return static_cast<float>(static_cast<double>(value) / 65536.0);
}

std::int32_t FloatToFixed(float value) {
  // A float times a power of two is exact in double; truncation then follows the float's value.
  const double scaled = std::trunc(static_cast<double>(value) * 65536.0);
  // Checked before the cast, because converting an out-of-range double to int32 is undefined.
  // Example: 1.5f gives 98304; -0.00001f scales to -0.65 and truncates to 0.
  if (!std::isfinite(scaled) || scaled < -2147483648.0 || scaled > 2147483647.0)
    throw platform::ERangeError("16.16 fixed value out of range: " + std::to_string(value));
  return static_cast<std::int32_t>(scaled);
}

float Fixed8ToFloat(std::uint16_t value) {
  // Example: 0x0180 gives 1 + 128/256 = 1.5.
  return static_cast<float>(value >> 8) + static_cast<float>(value & 0xFF) / 256.0f;
}

std::uint16_t FloatToFixed8(float value) {
  const double x = value;
  // This bound keeps the int64 conversion of whole far inside its range; the real limit is the
  // check on result.
  if (!std::isfinite(x) || std::fabs(x) > 70000.0)
    throw platform::ERangeError("8.8 fixed value out of range: " + std::to_string(value));
  const double whole = std::trunc(x);
  // Frac * 256 is exact in double; round it to the nearest integer, ties to the even one.
  const double y = (x - whole) * 256.0;
  double rounded = std::floor(y);
  const double rest = y - rounded;
  // Example: x = 1 + 1.5/256 gives y = 1.5, rounded 1 (odd), so it becomes 2 and the result is
  // 258. x = 0.999 gives y = 255.744 and rounded 256, which carries to 256 in all.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  // Negative input: x = -1.5 gives whole -1 and y = -128, so the result is -384.
  const auto result = static_cast<std::int64_t>(whole) * 256 + static_cast<std::int64_t>(rounded);
  if (result < -32768 || result > 65535)
    throw platform::ERangeError("8.8 fixed value out of range: " + std::to_string(value));
  // Keeps the low 16 bits: -384 becomes 0xFE80.
  return static_cast<std::uint16_t>(result & 0xFFFF);
}

TSWFRGBRec MakeRGBRec(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TSWFRGBRec{r, g, b};
}

TSWFRGBRec UnpackRGB(TPackedColor color) {
  // Example: 0x00332211 gives R 0x11, G 0x22, B 0x33; the top byte is dropped.
  return TSWFRGBRec{static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                    static_cast<std::uint8_t>(color >> 16)};
}

TPackedColor PackRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // Example: PackRGBA(1, 2, 3, 4) = 0x04030201.
  return static_cast<TPackedColor>(r) | static_cast<TPackedColor>(g) << 8 |
         static_cast<TPackedColor>(b) << 16 | static_cast<TPackedColor>(a) << 24;
}

namespace {

std::int32_t ScaleToTwips(std::int32_t value, bool scale) {
  if (!scale) return value;
  // The product is formed in 64 bits so that it cannot overflow before CheckedCast judges it.
  // Example: 100 pixels gives 2000 twips.
  return CheckedCast<std::int32_t>(static_cast<std::int64_t>(value) * 20, "rectangle in twips");
}

}  // namespace

TSWFRectRec NormalizeRect(const TRect& rect, bool scale) {
  TSWFRectRec result;
  // Each axis is ordered before scaling: Left 10 and Right 5 give Xmin 5 and Xmax 10, or 100 and
  // 200 with scale.
  result.Xmin = ScaleToTwips(std::min(rect.Left, rect.Right), scale);
  result.Xmax = ScaleToTwips(std::max(rect.Left, rect.Right), scale);
  result.Ymin = ScaleToTwips(std::min(rect.Top, rect.Bottom), scale);
  result.Ymax = ScaleToTwips(std::max(rect.Top, rect.Bottom), scale);
  return result;
}

TSWFMatrixRec MakeMatrixRec(bool hasScale, bool hasSkew, std::int32_t scaleX, std::int32_t scaleY,
                            std::int32_t skewX, std::int32_t skewY, std::int32_t translateX,
                            std::int32_t translateY) {
  return TSWFMatrixRec{hasScale, hasSkew, scaleX, scaleY, skewX, skewY, translateX, translateY};
}

}  // namespace swf

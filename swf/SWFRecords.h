// Plain records exchanged between the bit engine, the value classes and the tags, and the free
// numeric functions that choose bit counts and convert fixed-point values, colours and records.
#pragma once

// The field-range checks (CheckedCast) that the records' users apply to every value they write.
#include "swf/RecordChecks.h"
// The kept encodings of the records.
#include "swf/KeptForms.h"

#include "platform/Rect.h"

#include <cstdint>
#include <string>

namespace swf {

// The windowing layer's rectangle. A RECT read from a file arrives as Left = Xmin, Top = Ymin,
// Right = Xmax, Bottom = Ymax.
using TRect = platform::TRect;

// A SWF RECT in twips, in the file's order of the four values.
struct TSWFRectRec {
  std::int32_t Xmin = 0;
  std::int32_t Xmax = 0;
  std::int32_t Ymin = 0;
  std::int32_t Ymax = 0;
  friend bool operator==(const TSWFRectRec&, const TSWFRectRec&) = default;
};

// The three bytes of an RGB in file order.
struct TSWFRGBRec {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TSWFRGBRec&, const TSWFRGBRec&) = default;
};

// A SWF MATRIX. Scale and skew are 16.16 fixed; SkewY is the file's first rotate/skew value
// (RotateSkew0), SkewX the second (RotateSkew1); translations are twips.
struct TSWFMatrixRec {
  bool HasScale = false;
  bool HasSkew = false;
  std::int32_t ScaleX = 0;
  std::int32_t ScaleY = 0;
  std::int32_t SkewX = 0;
  std::int32_t SkewY = 0;
  std::int32_t TranslateX = 0;
  std::int32_t TranslateY = 0;
  friend bool operator==(const TSWFMatrixRec&, const TSWFMatrixRec&) = default;
};

// The terms of a CXFORM (HasAlpha false) or CXFORMWITHALPHA (HasAlpha true).
struct TSWFColorTransformRec {
  std::int16_t AddR = 0;
  std::int16_t AddG = 0;
  std::int16_t AddB = 0;
  std::int16_t AddA = 0;
  std::int16_t MultR = 0;
  std::int16_t MultG = 0;
  std::int16_t MultB = 0;
  std::int16_t MultA = 0;
  bool HasAdd = false;
  bool HasMult = false;
  bool HasAlpha = false;
  friend bool operator==(const TSWFColorTransformRec&, const TSWFColorTransformRec&) = default;
};

// The kept encodings of the records (bit counts, paddings, reversed axes: TSWFRectForm,
// TSWFMatrixForm, TSWFColorTransformForm, KeptBits) are in swf/KeptForms.h, with every other
// kept choice of the model.

// ---- Bit counts -------------------------------------------------------------------------------

// Bits an unsigned field needs for v: 0 for 0, 32 when the top bit is set, else the smallest n
// with v < 2^n.
std::uint8_t GetBitsCount(std::uint32_t v);
// Bits a signed field needs for v: 0 for 0, else GetBitsCount of |v| plus extra (every signed
// field of the format is sized with extra = 1). |v| is taken in 64 bits, so the smallest 32-bit
// integer gives 33 with extra 1: more than a 5-bit count can announce, which the record writers
// refuse.
std::uint8_t GetSignedBitsCount(std::int64_t v, std::uint8_t extra);
// The larger of |a| and |b|, exact for the smallest 32-bit integer.
std::int64_t MaxAbs2(std::int32_t a, std::int32_t b);
// The largest of the four absolute values.
std::int64_t MaxAbs4(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
// True when bit n of value is 1, n = 1 being the least significant bit; false for n outside 1..16.
bool CheckBit(std::uint16_t value, unsigned n);

// ---- Fixed point ------------------------------------------------------------------------------

// A 16.16 fixed value as a float: value / 65536.
float FixedToFloat(std::int32_t value);
// A float as 16.16 fixed, truncated toward zero. The argument is single precision: a double
// passed in is rounded to a float first. ERangeError for NaN, infinities and values outside the
// signed 32-bit range.
std::int32_t FloatToFixed(float value);
// An 8.8 fixed value as a float: the high byte taken unsigned (0..255) plus the low byte / 256.
float Fixed8ToFloat(std::uint16_t value);
// A float as 8.8 fixed: Trunc(x) * 256 plus the nearest integer to Frac(x) * 256, ties to the even
// integer (a fraction that rounds to 256 carries into the integer part), kept to 16 bits.
// ERangeError for NaN, infinities and results outside -32768..65535.
std::uint16_t FloatToFixed8(float value);

// ---- Colours and records ----------------------------------------------------------------------

// A packed colour: R | G << 8 | B << 16 | A << 24 (red in the low byte).
using TPackedColor = std::uint32_t;

TSWFRGBRec MakeRGBRec(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The RGB of bytes 0, 1 and 2 of a packed colour.
TSWFRGBRec UnpackRGB(TPackedColor color);
TPackedColor PackRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// The rectangle with its bounds ordered (Xmin <= Xmax, Ymin <= Ymax); every value times 20 when
// scale is set (pixels to twips). ERangeError when a scaled value leaves the 32-bit range.
TSWFRectRec NormalizeRect(const TRect& rect, bool scale);
TSWFMatrixRec MakeMatrixRec(bool hasScale, bool hasSkew, std::int32_t scaleX, std::int32_t scaleY,
                            std::int32_t skewX, std::int32_t skewY, std::int32_t translateX,
                            std::int32_t translateY);

}  // namespace swf

/*
 * Keeps a tag's rectangle, colour and colour-transform values in step with the plain records the
 * bit engine reads and writes. Each value also holds the form it was read in. Every setter and
 * SetRec drop that form, so ReadFrom must store the form after SetRec. Rectangles reorder an axis
 * after each change, RGBA colours tie the alpha flag to the alpha byte, and colour transforms
 * clamp single terms but store records unclamped.
 */
#include "swf/SWFTypes.h"

#include <algorithm>
#include <utility>

namespace swf {

// ---- TSWFRect ----------------------------------------------------------------------------------

void TSWFRect::SetXmin(std::int32_t value) {
  // Every change drops the read form, so Form() reports none afterwards.
  form_ = {};
  xmin_ = value;
  // Only the X axis is reordered: with Xmax 100, SetXmin(500) leaves Xmin 100 and Xmax 500, so the
  // value lands in the other bound.
  Normalize(NormalizeX);
}

void TSWFRect::SetXmax(std::int32_t value) {
  form_ = {};
  xmax_ = value;
  Normalize(NormalizeX);
}

void TSWFRect::SetYmin(std::int32_t value) {
  form_ = {};
  ymin_ = value;
  Normalize(NormalizeY);
}

void TSWFRect::SetYmax(std::int32_t value) {
  form_ = {};
  ymax_ = value;
  Normalize(NormalizeY);
}

void TSWFRect::SetRec(const TSWFRectRec& rec) {
  form_ = {};
  xmin_ = rec.Xmin;
  xmax_ = rec.Xmax;
  ymin_ = rec.Ymin;
  ymax_ = rec.Ymax;
  Normalize(NormalizeX | NormalizeY);
}

void TSWFRect::SetRect(const TRect& rect) {
  form_ = {};
  xmin_ = rect.Left;
  xmax_ = rect.Right;
  ymin_ = rect.Top;
  ymax_ = rect.Bottom;
  Normalize(NormalizeX | NormalizeY);
}

void TSWFRect::ReadFrom(TBitsEngine& be) {
  TSWFRectForm form;
  // SetRec clears form_, so the form just read is stored only after it.
  SetRec(be.ReadRect(&form));
  form_ = form;
}

TSWFRectRec TSWFRect::GetRec() const {
  return TSWFRectRec{xmin_, xmax_, ymin_, ymax_};
}

TRect TSWFRect::GetRect() const {
  return TRect{xmin_, ymin_, xmax_, ymax_};
}

void TSWFRect::Normalize(unsigned flags) {
  if ((flags & NormalizeX) && xmin_ > xmax_) std::swap(xmin_, xmax_);
  if ((flags & NormalizeY) && ymin_ > ymax_) std::swap(ymin_, ymax_);
}

// ---- TSWFRGB and TSWFRGBA ----------------------------------------------------------------------

void TSWFRGB::SetRec(const TSWFRGBRec& rec) {
  r_ = rec.R;
  g_ = rec.G;
  b_ = rec.B;
}

void TSWFRGB::Assign(const TSWFRGB& other) {
  SetRec(other.GetRec());
}

TSWFRGBA::TSWFRGBA(bool hasAlpha) {
  SetHasAlpha(hasAlpha);
}

void TSWFRGBA::SetHasAlpha(bool flag) {
  hasAlpha_ = flag;
  // Only clearing the flag touches alpha; setting it keeps the current byte, which is 0 for a
  // colour built with alpha.
  if (!flag) a_ = 255;
}

void TSWFRGBA::SetAlpha(std::uint8_t value) {
  a_ = value;
  // A value of 255 leaves the flag as it was, so an opaque alpha never turns a with-alpha colour
  // into one without.
  if (value < 255) hasAlpha_ = true;
}

void TSWFRGBA::SetRGBA(TPackedColor color) {
  // The base SetRec is named so the override's SetAlpha(255) is skipped; the top byte then gives
  // alpha, e.g. 0x80 sets alpha 128 and HasAlpha.
  TSWFRGB::SetRec(UnpackRGB(color));
  SetAlpha(static_cast<std::uint8_t>(color >> 24));
}

void TSWFRGBA::SetRec(const TSWFRGBRec& rec) {
  TSWFRGB::SetRec(rec);
  SetAlpha(255);
}

void TSWFRGBA::Assign(const TSWFRGB& other) {
  // The other colour's HasAlpha is not copied: its alpha byte goes through SetAlpha, so only an
  // alpha below 255 sets the flag here.
  if (const auto* rgba = dynamic_cast<const TSWFRGBA*>(&other))
    SetRGBA(rgba->GetRGBA());
  else
    SetRec(other.GetRec());
}

// ---- TSWFColorTransform ------------------------------------------------------------------------

std::int32_t TSWFColorTransform::ClampAdd(std::int32_t value) {
  return std::clamp(value, -255, 255);
}

std::int32_t TSWFColorTransform::ClampMult(std::int32_t value) {
  return std::clamp(value, 0, 256);
}

void TSWFColorTransform::SetAddR(std::int32_t value) {
  form_ = {};
  addR_ = ClampAdd(value);
  hasAdd_ = true;
}

void TSWFColorTransform::SetAddG(std::int32_t value) {
  form_ = {};
  addG_ = ClampAdd(value);
  hasAdd_ = true;
}

void TSWFColorTransform::SetAddB(std::int32_t value) {
  form_ = {};
  addB_ = ClampAdd(value);
  hasAdd_ = true;
}

void TSWFColorTransform::SetAddA(std::int32_t value) {
  form_ = {};
  addA_ = ClampAdd(value);
  hasAdd_ = true;
  // Alpha terms are only written while HasAlpha is set, so setting one turns alpha on.
  hasAlpha_ = true;
}

void TSWFColorTransform::SetMultR(std::int32_t value) {
  form_ = {};
  multR_ = ClampMult(value);
  hasMult_ = true;
}

void TSWFColorTransform::SetMultG(std::int32_t value) {
  form_ = {};
  multG_ = ClampMult(value);
  hasMult_ = true;
}

void TSWFColorTransform::SetMultB(std::int32_t value) {
  form_ = {};
  multB_ = ClampMult(value);
  hasMult_ = true;
}

void TSWFColorTransform::SetMultA(std::int32_t value) {
  form_ = {};
  multA_ = ClampMult(value);
  hasMult_ = true;
  hasAlpha_ = true;
}

TSWFColorTransformRec TSWFColorTransform::GetRec() const {
  // Every stored term fits 16 bits: the setters clamp to 9 bits and SetRec stores 16-bit terms.
  TSWFColorTransformRec rec;
  rec.HasAlpha = hasAlpha_;
  rec.HasAdd = hasAdd_;
  if (hasAdd_) {
    rec.AddR = static_cast<std::int16_t>(addR_);
    rec.AddG = static_cast<std::int16_t>(addG_);
    rec.AddB = static_cast<std::int16_t>(addB_);
    // The alpha terms are filled only with HasAlpha; otherwise those record fields keep the values
    // the record was made with.
    if (hasAlpha_) rec.AddA = static_cast<std::int16_t>(addA_);
  }
  rec.HasMult = hasMult_;
  if (hasMult_) {
    rec.MultR = static_cast<std::int16_t>(multR_);
    rec.MultG = static_cast<std::int16_t>(multG_);
    rec.MultB = static_cast<std::int16_t>(multB_);
    if (hasAlpha_) rec.MultA = static_cast<std::int16_t>(multA_);
  }
  return rec;
}

void TSWFColorTransform::SetRec(const TSWFColorTransformRec& rec) {
  form_ = {};
  hasAlpha_ = rec.HasAlpha;
  hasAdd_ = rec.HasAdd;
  if (rec.HasAdd) {
    addR_ = rec.AddR;
    addG_ = rec.AddG;
    addB_ = rec.AddB;
    // A side the record lacks keeps its old terms, so setting HasAdd or HasMult again brings them
    // back.
    if (rec.HasAlpha) addA_ = rec.AddA;
  }
  hasMult_ = rec.HasMult;
  if (rec.HasMult) {
    multR_ = rec.MultR;
    multG_ = rec.MultG;
    multB_ = rec.MultB;
    if (rec.HasAlpha) multA_ = rec.MultA;
  }
}

void TSWFColorTransform::ReadFrom(TBitsEngine& be, bool hasAlpha) {
  TSWFColorTransformForm form;
  const TSWFColorTransformRec rec = be.ReadColorTransform(hasAlpha, &form);
  SetRec(rec);
  form_ = form;
}

const TSWFMatrix& AbsentMatrix() {
  // Built on first use and shared by every caller from then on.
  static const TSWFMatrix matrix;
  return matrix;
}

const TSWFColorTransform& AbsentColorTransform() {
  static const TSWFColorTransform transform = [] {
    TSWFColorTransform made;
    // Both sides stay absent; only the alpha flag is set.
    made.SetHasAlpha(true);
    return made;
  }();
  return transform;
}

}  // namespace swf

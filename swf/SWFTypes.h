// The compound values that tags own: rectangle, colour with or without alpha, colour transform
// and matrix. Each converts to and from the plain records that the bit engine reads and writes.
#pragma once

#include "swf/BitsEngine.h"
#include "swf/SWFRecords.h"

#include <cstdint>

namespace swf {

// A rectangle in twips whose bounds stay ordered: every setter swaps the affected axis when its
// minimum exceeds its maximum.
class TSWFRect {
public:
  std::int32_t Xmin() const { return xmin_; }
  std::int32_t Xmax() const { return xmax_; }
  std::int32_t Ymin() const { return ymin_; }
  std::int32_t Ymax() const { return ymax_; }
  void SetXmin(std::int32_t value);
  void SetXmax(std::int32_t value);
  void SetYmin(std::int32_t value);
  void SetYmax(std::int32_t value);

  // All four bounds, then both axes normalised.
  void SetRec(const TSWFRectRec& rec);
  // Xmin from Left, Xmax from Right, Ymin from Top, Ymax from Bottom, then both axes normalised.
  void SetRect(const TRect& rect);
  TSWFRectRec GetRec() const;
  // Left Xmin, Top Ymin, Right Xmax, Bottom Ymax.
  TRect GetRect() const;
  // The bounds and the kept form.
  void Assign(const TSWFRect& other) {
    SetRec(other.GetRec());
    form_ = other.form_;
  }

  // The encoding the rectangle was read with; none for a rectangle made new or changed by a
  // setter (each setter drops it).
  const TSWFRectForm& Form() const { return form_; }
  void SetForm(const TSWFRectForm& form) { form_ = form; }
  // Reads a RECT and keeps its form.
  void ReadFrom(TBitsEngine& be);
  // Writes the RECT, in the kept form while the bounds fit it.
  void WriteTo(TBitsEngine& be) const { be.WriteRect(GetRec(), &form_); }

  // Flags of Normalize: which axes to put in order.
  static constexpr unsigned NormalizeX = 1;
  static constexpr unsigned NormalizeY = 2;
  // Swaps Xmin and Xmax (flag 1) and Ymin and Ymax (flag 2) where the minimum is the larger.
  void Normalize(unsigned flags);

private:
  std::int32_t xmax_ = 0;
  std::int32_t xmin_ = 0;
  std::int32_t ymax_ = 0;
  std::int32_t ymin_ = 0;
  TSWFRectForm form_;
};

// A colour of three bytes; R is the first byte of an RGB in a file.
class TSWFRGB {
public:
  TSWFRGB() = default;
  TSWFRGB(const TSWFRGB&) = delete;
  TSWFRGB& operator=(const TSWFRGB&) = delete;
  virtual ~TSWFRGB() = default;

  std::uint8_t R() const { return r_; }
  std::uint8_t G() const { return g_; }
  std::uint8_t B() const { return b_; }
  void SetR(std::uint8_t value) { r_ = value; }
  void SetG(std::uint8_t value) { g_ = value; }
  void SetB(std::uint8_t value) { b_ = value; }

  // R, G and B from the record; a TSWFRGBA also sets its alpha to 255.
  virtual void SetRec(const TSWFRGBRec& rec);
  // GetRec of the other colour, then this colour's SetRec.
  virtual void Assign(const TSWFRGB& other);
  TSWFRGBRec GetRec() const { return MakeRGBRec(r_, g_, b_); }

private:
  std::uint8_t b_ = 0;
  std::uint8_t g_ = 0;
  std::uint8_t r_ = 0;
};

// A colour with an alpha byte and the flag that says whether it is written with it.
class TSWFRGBA : public TSWFRGB {
public:
  // A colour created without alpha has alpha 255; one created with alpha has alpha 0 until set.
  explicit TSWFRGBA(bool hasAlpha = false);

  std::uint8_t A() const { return a_; }
  bool HasAlpha() const { return hasAlpha_; }
  // HasAlpha := flag; clearing it makes the colour opaque (alpha 255).
  void SetHasAlpha(bool flag);
  // Alpha := value; a value below 255 also sets HasAlpha (255 never clears it).
  void SetAlpha(std::uint8_t value);
  // The packed colour R | G << 8 | B << 16 | A << 24.
  TPackedColor GetRGBA() const { return PackRGBA(R(), G(), B(), a_); }
  // R, G, B from bytes 0, 1, 2, then SetAlpha of byte 3.
  void SetRGBA(TPackedColor color);

  // R, G, B from the record and alpha 255 (through SetAlpha, so HasAlpha stays as it was).
  void SetRec(const TSWFRGBRec& rec) override;
  // From a TSWFRGBA: SetRGBA of its packed colour; from a plain TSWFRGB: its colour, alpha 255.
  void Assign(const TSWFRGB& other) override;

private:
  std::uint8_t a_ = 0;
  bool hasAlpha_ = false;
};

// The terms of a colour transform. The single-term setters clamp (add -255..255, multiply
// 0..256, 256 being 1.0) and set the flags; SetRec stores the file's terms as they are, since
// real movies hold terms outside those ranges (negative multipliers among them).
class TSWFColorTransform {
public:
  std::int32_t AddR() const { return addR_; }
  std::int32_t AddG() const { return addG_; }
  std::int32_t AddB() const { return addB_; }
  std::int32_t AddA() const { return addA_; }
  std::int32_t MultR() const { return multR_; }
  std::int32_t MultG() const { return multG_; }
  std::int32_t MultB() const { return multB_; }
  std::int32_t MultA() const { return multA_; }
  bool HasAdd() const { return hasAdd_; }
  bool HasMult() const { return hasMult_; }
  bool HasAlpha() const { return hasAlpha_; }
  void SetHasAdd(bool flag) {
    hasAdd_ = flag;
    form_ = {};
  }
  void SetHasMult(bool flag) {
    hasMult_ = flag;
    form_ = {};
  }
  void SetHasAlpha(bool flag) {
    hasAlpha_ = flag;
    form_ = {};
  }

  // Store the clamped value and set HasAdd; SetAddA sets HasAlpha too.
  void SetAddR(std::int32_t value);
  void SetAddG(std::int32_t value);
  void SetAddB(std::int32_t value);
  void SetAddA(std::int32_t value);
  // Store the clamped value and set HasMult; SetMultA sets HasAlpha too.
  void SetMultR(std::int32_t value);
  void SetMultG(std::int32_t value);
  void SetMultB(std::int32_t value);
  void SetMultA(std::int32_t value);

  static std::int32_t ClampAdd(std::int32_t value);
  static std::int32_t ClampMult(std::int32_t value);

  // HasAlpha copied; the terms of each present side (alpha only with HasAlpha); absent terms 0.
  TSWFColorTransformRec GetRec() const;
  // HasAlpha from the record; each side the record has is stored unclamped and flagged, a side it
  // lacks is flagged absent and keeps its values.
  void SetRec(const TSWFColorTransformRec& rec);
  // The terms and the kept form.
  void Assign(const TSWFColorTransform& other) {
    SetRec(other.GetRec());
    form_ = other.form_;
  }

  // The bit count the transform was read with; none for one made new or changed by a setter.
  const TSWFColorTransformForm& Form() const { return form_; }
  void SetForm(const TSWFColorTransformForm& form) { form_ = form; }
  // Reads a CXFORM (or CXFORMWITHALPHA) and keeps its form.
  void ReadFrom(TBitsEngine& be, bool hasAlpha);
  // Writes it, in the kept form while the terms fit it.
  void WriteTo(TBitsEngine& be) const { be.WriteColorTransform(GetRec(), &form_); }

private:
  std::int32_t addA_ = 0;
  std::int32_t addB_ = 0;
  std::int32_t addG_ = 0;
  std::int32_t addR_ = 0;
  bool hasAdd_ = false;
  bool hasAlpha_ = false;
  bool hasMult_ = false;
  std::int32_t multA_ = 0;
  std::int32_t multB_ = 0;
  std::int32_t multG_ = 0;
  std::int32_t multR_ = 0;
  TSWFColorTransformForm form_;
};

// A transformation matrix: the flags say what is written, whatever the values hold; nothing is
// clamped or flagged automatically.
class TSWFMatrix {
public:
  bool HasScale() const { return rec_.HasScale; }
  bool HasSkew() const { return rec_.HasSkew; }
  std::int32_t ScaleX() const { return rec_.ScaleX; }
  std::int32_t ScaleY() const { return rec_.ScaleY; }
  std::int32_t SkewX() const { return rec_.SkewX; }
  std::int32_t SkewY() const { return rec_.SkewY; }
  std::int32_t TranslateX() const { return rec_.TranslateX; }
  std::int32_t TranslateY() const { return rec_.TranslateY; }
  // Each setter drops the kept form.
  void SetHasScale(bool flag) { Set(rec_.HasScale, flag); }
  void SetHasSkew(bool flag) { Set(rec_.HasSkew, flag); }
  void SetScaleX(std::int32_t value) { Set(rec_.ScaleX, value); }
  void SetScaleY(std::int32_t value) { Set(rec_.ScaleY, value); }
  void SetSkewX(std::int32_t value) { Set(rec_.SkewX, value); }
  void SetSkewY(std::int32_t value) { Set(rec_.SkewY, value); }
  void SetTranslateX(std::int32_t value) { Set(rec_.TranslateX, value); }
  void SetTranslateY(std::int32_t value) { Set(rec_.TranslateY, value); }

  void SetRec(const TSWFMatrixRec& rec) {
    rec_ = rec;
    form_ = {};
  }
  TSWFMatrixRec GetRec() const { return rec_; }
  // The values and the kept form.
  void Assign(const TSWFMatrix& other) {
    rec_ = other.rec_;
    form_ = other.form_;
  }

  // The bit counts the matrix was read with; none for one made new or changed by a setter.
  const TSWFMatrixForm& Form() const { return form_; }
  void SetForm(const TSWFMatrixForm& form) { form_ = form; }
  // Reads a MATRIX and keeps its form.
  void ReadFrom(TBitsEngine& be) {
    rec_ = be.ReadMatrix(&form_);
  }
  // Writes it, in the kept form while the values fit it.
  void WriteTo(TBitsEngine& be) const { be.WriteMatrix(rec_, &form_); }

private:
  template <typename T>
  void Set(T& field, T value) {
    field = value;
    form_ = {};
  }

  TSWFMatrixRec rec_;
  TSWFMatrixForm form_;
};

// What an owner's getter makes of an absent matrix or colour transform (one with alpha terms), for
// the const writers, which make nothing.
const TSWFMatrix& AbsentMatrix();
const TSWFColorTransform& AbsentColorTransform();

}  // namespace swf

/*
 * Tests the value types that tags keep their records in: rectangle, RGB and RGBA colour, colour
 * transform and matrix. Each type converts to and from a plain record with GetRec and SetRec, and
 * copies another with Assign. Depending on the type, the setters keep bounds ordered, clamp colour
 * terms or set presence flags. Round trips through TBitsEngine check that records read from file
 * bytes write back unchanged, including values the single setters would clamp.
 */
#include "swf/BitsEngine.h"
#include "swf/SWFTypes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace swf;
using testsupport::Bytes;
using testsupport::Hex;

// ---- TSWFRect -------------------------------------------------------------------------------------

TEST(SWFRect, SettersKeepTheBoundsOrdered) {
  // SetRect takes a TRect as Xmin, Ymin, Xmax, Ymax, while the record lists Xmin, Xmax, Ymin,
  // Ymax. The swapped pairs 100/10 and 50/5 come out ordered.
  TSWFRect rect;
  rect.SetRect(TRect{100, 50, 10, 5});
  EXPECT_EQ(rect.GetRec(), (TSWFRectRec{10, 100, 5, 50}));
  EXPECT_EQ(rect.GetRect(), (TRect{10, 5, 100, 50}));

  rect.SetXmin(500);  // beyond Xmax: the X bounds swap, Y stays
  EXPECT_EQ(rect.GetRec(), (TSWFRectRec{100, 500, 5, 50}));
  // -7 is below Ymin 5, so Y becomes -7 to 5.
  rect.SetYmax(-7);
  EXPECT_EQ(rect.GetRec(), (TSWFRectRec{100, 500, -7, 5}));
  // 200 keeps X at 100 to 200, and Ymin 0 then lies below Ymax 5.
  rect.SetXmax(200);
  rect.SetYmin(0);
  EXPECT_EQ(rect.GetRec(), (TSWFRectRec{100, 200, 0, 5}));

  // SetRec orders each pair too, so 9/1 and 8/2 swap.
  rect.SetRec(TSWFRectRec{9, 1, 8, 2});
  EXPECT_EQ(rect.GetRec(), (TSWFRectRec{1, 9, 2, 8}));

  TSWFRect copy;
  copy.Assign(rect);
  EXPECT_EQ(copy.GetRec(), rect.GetRec());
}

TEST(SWFRect, FileRoundTripThroughTheTagPath) {
  // A tag reads a RECT and stores it with SetRec; the TRect it gives goes back with WriteTRect.
  for (const char* hex : {"78 00 05 5F 00 00 0F A0 00", "26 26 20", "00"}) {
    // The case "00" is an empty RECT: a zero bit-size and no coordinates.
    SCOPED_TRACE(hex);
    const Bytes bytes = Hex(hex);
    TBitsEngine reader(bytes);
    TSWFRect rect;
    rect.SetRec(reader.ReadRect());
    TBitsEngine writer;
    writer.WriteTRect(rect.GetRect());
    EXPECT_EQ(writer.TakeBytes(), bytes);
  }
}

// ---- TSWFRGB and TSWFRGBA ------------------------------------------------------------------------

TEST(SWFRGB, RecordsAndByteOrder) {
  TSWFRGB rgb;
  rgb.SetRec(TSWFRGBRec{0x11, 0x22, 0x33});
  EXPECT_EQ(rgb.R(), 0x11);
  EXPECT_EQ(rgb.G(), 0x22);
  EXPECT_EQ(rgb.B(), 0x33);
  EXPECT_EQ(rgb.GetRec(), (TSWFRGBRec{0x11, 0x22, 0x33}));

  TSWFRGBA rgba(true);
  // In the packed value red is the low byte and alpha the high byte: 0x44332211 is R 0x11, G 0x22,
  // B 0x33, A 0x44.
  rgba.SetRGBA(0x44332211);
  EXPECT_EQ(rgba.GetRGBA(), 0x44332211u);
  TSWFRGB plain;
  plain.Assign(rgba);  // a plain colour takes the three bytes
  EXPECT_EQ(plain.GetRec(), (TSWFRGBRec{0x11, 0x22, 0x33}));
}

TEST(SWFRGBA, AlphaRules) {
  // Each row gives whether the colour is created with alpha, a change to make, and the alpha and
  // HasAlpha that must follow.
  struct Row {
    const char* what;
    std::function<void(TSWFRGBA&)> change;
    bool createdWithAlpha;
    std::uint8_t alpha;
    bool hasAlpha;
  };
  const Row rows[] = {
      {"created without alpha is opaque", [](TSWFRGBA&) {}, false, 255, false},
      {"created with alpha has alpha 0", [](TSWFRGBA&) {}, true, 0, true},
      {"SetAlpha below 255 sets HasAlpha", [](TSWFRGBA& c) { c.SetAlpha(128); }, false, 128, true},
      {"SetAlpha of 255 never clears HasAlpha", [](TSWFRGBA& c) { c.SetAlpha(128); c.SetAlpha(255); }, false, 255, true},
      {"clearing HasAlpha makes it opaque", [](TSWFRGBA& c) { c.SetAlpha(10); c.SetHasAlpha(false); }, true, 255, false},
      {"SetRec gives alpha 255 and keeps HasAlpha", [](TSWFRGBA& c) { c.SetRec({1, 2, 3}); }, true, 255, true},
      {"SetRGBA takes the alpha byte", [](TSWFRGBA& c) { c.SetRGBA(0x80030201); }, false, 0x80, true},
      {"SetRGBA with opaque alpha leaves HasAlpha clear", [](TSWFRGBA& c) { c.SetRGBA(0xFF030201); }, false, 255, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TSWFRGBA color(row.createdWithAlpha);
    row.change(color);
    EXPECT_EQ(color.A(), row.alpha);
    EXPECT_EQ(color.HasAlpha(), row.hasAlpha);
  }
}

TEST(SWFRGBA, AssignFromBothKinds) {
  TSWFRGB plain;
  plain.SetRec(TSWFRGBRec{1, 2, 3});
  TSWFRGBA target(true);
  target.SetAlpha(7);
  target.Assign(plain);  // alpha 255, HasAlpha as it was
  // Packed, the alpha 255 is the high byte: R 1, G 2, B 3 give 0xFF030201.
  EXPECT_EQ(target.GetRGBA(), 0xFF030201u);
  EXPECT_TRUE(target.HasAlpha());

  TSWFRGBA source(true);
  source.SetRGBA(0x10FFEEDD);
  TSWFRGBA other;
  // Assigning one RGBA to another copies the alpha 0x10 and HasAlpha as well.
  other.Assign(source);
  EXPECT_EQ(other.GetRGBA(), 0x10FFEEDDu);
  EXPECT_TRUE(other.HasAlpha());

  // Through the base class, the override still runs.
  TSWFRGB& asBase = other;
  asBase.Assign(plain);
  // The override gives alpha 255 again, as the direct Assign of the plain colour did.
  EXPECT_EQ(other.GetRGBA(), 0xFF030201u);
}

// ---- TSWFColorTransform --------------------------------------------------------------------------

TEST(SWFColorTransform, SingleTermSettersClampAndFlag) {
  // Add terms clamp to -255..255 and set HasAdd. Multipliers clamp to 0..256 and set HasMult. The
  // alpha terms also set HasAlpha.
  struct Row {
    const char* what;
    std::function<void(TSWFColorTransform&)> set;
    std::function<std::int32_t(const TSWFColorTransform&)> get;
    std::int32_t stored;
    bool hasAdd, hasMult, hasAlpha;
  };
  using CT = TSWFColorTransform;
  const Row rows[] = {
      {"AddR 300", [](CT& c) { c.SetAddR(300); }, [](const CT& c) { return c.AddR(); }, 255, true, false, false},
      {"AddG -300", [](CT& c) { c.SetAddG(-300); }, [](const CT& c) { return c.AddG(); }, -255, true, false, false},
      {"AddB 17", [](CT& c) { c.SetAddB(17); }, [](const CT& c) { return c.AddB(); }, 17, true, false, false},
      {"AddA sets alpha", [](CT& c) { c.SetAddA(-1); }, [](const CT& c) { return c.AddA(); }, -1, true, false, true},
      {"MultR 128", [](CT& c) { c.SetMultR(128); }, [](const CT& c) { return c.MultR(); }, 128, false, true, false},
      {"MultG -1", [](CT& c) { c.SetMultG(-1); }, [](const CT& c) { return c.MultG(); }, 0, false, true, false},
      {"MultB 1000", [](CT& c) { c.SetMultB(1000); }, [](const CT& c) { return c.MultB(); }, 256, false, true, false},
      {"MultA sets alpha", [](CT& c) { c.SetMultA(300); }, [](const CT& c) { return c.MultA(); }, 256, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TSWFColorTransform transform;
    row.set(transform);
    EXPECT_EQ(row.get(transform), row.stored);
    EXPECT_EQ(transform.HasAdd(), row.hasAdd);
    EXPECT_EQ(transform.HasMult(), row.hasMult);
    EXPECT_EQ(transform.HasAlpha(), row.hasAlpha);
  }
}

TEST(SWFColorTransform, RecordsCarryOnlyThePresentTerms) {
  // The record lists four add terms, then four multipliers, then HasAdd, HasMult and HasAlpha.
  TSWFColorTransform transform;
  transform.SetAddR(1);
  transform.SetAddA(4);  // alpha on
  transform.SetMultR(5);
  transform.SetHasAlpha(false);
  transform.SetHasMult(false);
  // Without alpha the alpha term stays out; without HasMult the multiply side does.
  EXPECT_EQ(transform.GetRec(), (TSWFColorTransformRec{1, 0, 0, 0, 0, 0, 0, 0, true, false, false}));

  // A record without add terms clears the flag but keeps the stored values.
  transform.SetRec(TSWFColorTransformRec{0, 0, 0, 0, 9, 9, 9, 9, false, true, true});
  EXPECT_FALSE(transform.HasAdd());
  // The add values 1 and 4 stay stored, though GetRec reports zeros while HasAdd is off.
  EXPECT_EQ(transform.AddR(), 1);
  EXPECT_EQ(transform.AddA(), 4);
  EXPECT_EQ(transform.GetRec(), (TSWFColorTransformRec{0, 0, 0, 0, 9, 9, 9, 9, false, true, true}));

  TSWFColorTransform copy;
  // Assign copies both the flags and the terms, so the two records match.
  copy.Assign(transform);
  EXPECT_EQ(copy.GetRec(), transform.GetRec());
}

TEST(SWFColorTransform, FileTermsAreStoredUnclamped) {
  // Multipliers of -256 and add terms beyond 255 occur in real movies; the file path keeps them.
  struct Row {
    const char* what;
    TSWFColorTransformRec rec;
  };
  // The rows hold values outside the setters' ranges: multipliers of -256 and 4096 and add terms
  // up to 1000.
  const Row rows[] = {
      {"multiplier -256", {0, 0, 0, 0, -256, 256, 256, 0, false, true, false}},
      {"multiplier -256 with alpha and add terms", {-300, 0, 500, 1000, 256, -256, 0, -512, true, true, true}},
      {"multiplier 4096", {0, 0, 0, 0, 4096, 0, 0, 0, false, true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TBitsEngine writer;
    writer.WriteColorTransform(row.rec);
    const Bytes file = writer.TakeBytes();

    TBitsEngine reader(file);
    TSWFColorTransform transform;
    // SetRec stores the read terms as they are, so writing them again gives the same bytes,
    // whereas SetMultR would clamp -256 to 0.
    transform.SetRec(reader.ReadColorTransform(row.rec.HasAlpha));
    EXPECT_EQ(transform.GetRec(), row.rec);

    TBitsEngine rewriter;
    rewriter.WriteColorTransform(transform.GetRec());
    EXPECT_EQ(rewriter.TakeBytes(), file);
  }
  const Bytes minus256 = Hex("6B 00 40 00 00");  // multiply only: -256, 256, 0
  TBitsEngine reader(minus256);
  TSWFColorTransform transform;
  transform.SetRec(reader.ReadColorTransform(false));
  // -256 is read from fixed file bytes, below the 0 that SetMultR keeps.
  EXPECT_EQ(transform.MultR(), -256);
}

// ---- TSWFMatrix ----------------------------------------------------------------------------------

TEST(SWFMatrix, CopiesAllFieldsAndSetsNoFlags) {
  TSWFMatrix matrix;
  matrix.SetScaleX(0x10000);
  matrix.SetTranslateX(20);
  EXPECT_FALSE(matrix.HasScale()) << "no automatic flags";
  // The record lists HasScale and HasRotate, then scale X and Y, skew X and Y, and translate X and
  // Y, as SkewX 3 and SkewY 4 show.
  const TSWFMatrixRec rec{true, true, 1, 2, 3, 4, 5, 6};
  matrix.SetRec(rec);
  EXPECT_EQ(matrix.GetRec(), rec);
  EXPECT_EQ(matrix.SkewX(), 3);
  EXPECT_EQ(matrix.SkewY(), 4);
  TSWFMatrix copy;
  copy.Assign(matrix);
  EXPECT_EQ(copy.GetRec(), rec);

  // The flags decide what is written: scale values without HasScale are not.
  TSWFMatrix unflagged;
  // ScaleX is set but HasScale is not, and translate is zero. The matrix is therefore one byte,
  // 00: both flags clear and a zero translate bit-size.
  unflagged.SetScaleX(0x10000);
  TBitsEngine writer;
  writer.WriteMatrix(unflagged.GetRec());
  EXPECT_EQ(writer.TakeBytes(), Hex("00"));
}

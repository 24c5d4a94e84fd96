/*
 * Checks TBitsEngine, which reads and writes most-significant-bit-first bit fields, little-endian
 * integers, EncodedU32 values, strings and the SWF RECT, MATRIX and CXFORM records, over byte
 * views, streams and vectors. Most cases are tables: each row writes a sequence through Write,
 * compares the bytes with Hex text, then reads them back from a reader over those bytes. Other
 * cases compare against bit-by-bit reference code, expect EReadError for input that ends too early
 * and ERangeError with nothing written for values that do not fit. The stream, vector and view
 * cases pin down positions, direction of use, patching and resizing. The last case rewrites the
 * frame RECT of sample movies, inflating "CWS" bodies with zlib first.
 */
#include "swf/BitsEngine.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include "support/MovieSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>

using namespace swf;
using platform::EReadError;
using platform::ERangeError;
using platform::EStreamError;
using testsupport::Bytes;
using testsupport::Hex;

namespace {

using WriteOps = std::function<void(TBitsEngine&)>;

// The bytes a sequence of writes produces.
Bytes Write(const WriteOps& ops) {
  // A default-constructed engine writes into room of its own, and TakeBytes moves those bytes out,
  // so the result is exactly what the ops produced, including whatever padding they asked
  // FlushBits for.
  TBitsEngine engine;
  ops(engine);
  return engine.TakeBytes();
}

// Copies a span such as ViewBytes or RemainingBytes into a Bytes, so it can be compared with Hex
// text.
Bytes BytesOf(std::span<const std::uint8_t> span) { return Bytes(span.begin(), span.end()); }

}  // namespace

// ---- Bit fields -----------------------------------------------------------------------------------

TEST(BitsEngine, BitFieldsRoundTrip) {
  // One field: `value` written in `bits` bits, highest bit first.
  struct Field {
    std::uint32_t value;
    unsigned bits;
  };
  struct Row {
    const char* what;
    std::vector<Field> fields;
    const char* bytes;
  };
  // Worked bits: 5 in 3 bits is 101 and 17 in 5 bits is 10001, giving 10110001 = B1; 0x1F, 0x155
  // and 2 in 5, 9 and 2 bits give 11111101 01010110 = FD 56; one 1 bit then 32 ones make 33 ones,
  // so the fifth byte is 1 followed by seven padding zeros, 80.
  const Row rows[] = {
      {"3 then 5 bits fill one byte", {{5, 3}, {17, 5}}, "B1"},
      {"12 bits cross a byte boundary", {{0xABC, 12}}, "AB C0"},
      {"5, 9 and 2 bits end on a boundary", {{0x1F, 5}, {0x155, 9}, {2, 2}}, "FD 56"},
      {"32 bits after one pending bit", {{1, 1}, {0xFFFFFFFF, 32}}, "FF FF FF FF 80"},
      {"32 bits after seven pending bits", {{0x7F, 7}, {0x80000001, 32}}, "FF 00 00 00 02"},
      {"zero-width fields write nothing", {{0, 0}, {1, 1}, {0, 0}}, "80"},
      {"single bits", {{1, 1}, {0, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}}, "B1 80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // FlushBits(true) pads the last partial byte with zero bits, which is where the trailing zeros
    // of rows such as AB C0 come from.
    const Bytes bytes = Write([&](TBitsEngine& e) {
      for (const Field& f : row.fields) e.WriteBits(f.value, f.bits);
      e.FlushBits(true);
    });
    EXPECT_EQ(bytes, Hex(row.bytes));
    // The reader takes the same widths in the same order and must give back every value.
    TBitsEngine reader(bytes);
    for (const Field& f : row.fields) EXPECT_EQ(reader.GetBits(f.bits), f.value);
  }
}

TEST(BitsEngine, FieldsMatchABitByBitReference) {
  // Every width from every bit offset, against bits taken and given one at a time: reading (field
  // by field, and through the 64-bit window) from a view that ends with the field and from one
  // with bytes behind it, writing after every number of pending bits. Round trips alone would miss a reader and a writer wrong in the same way.
  std::mt19937 random(99);
  // 12 random bytes give 96 bits: enough for the widest case, 7 offset bits plus 32, with whole
  // bytes behind it for the second view size.
  Bytes bytes(12);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // Bit i counted from the start, highest bit of each byte first: bit 10 is bit 5 of byte 1.
  const auto bitAt = [&](std::size_t i) { return (bytes[i / 8] >> (7 - i % 8)) & 1u; };
  for (unsigned offset = 0; offset < 8; ++offset) {
    for (unsigned n = 1; n <= 32; ++n) {
      SCOPED_TRACE(std::to_string(offset) + " then " + std::to_string(n) + " bits");
      std::uint32_t expected = 0;
      for (unsigned i = 0; i < n; ++i) expected = expected << 1 | bitAt(offset + i);
      const std::size_t end = offset + n;
      // For offset 3 and n = 12 the field ends at bit 15, so fieldBytes = 2 and pending = 1: one
      // bit of the second byte is left over.
      const std::size_t fieldBytes = (end + 7) / 8;
      const auto pending = static_cast<unsigned>(fieldBytes * 8 - end);
      std::uint8_t rest = 0;
      // `rest` holds the leftover low bits of the field's last byte as a number, which is what
      // PendingBits must report after the field is read.
      for (std::size_t i = end; i < fieldBytes * 8; ++i) rest = static_cast<std::uint8_t>(rest << 1 | bitAt(i));
      // Once with a view that ends exactly at the field's last byte and once with the whole
      // buffer, so reading must not depend on bytes beyond the field.
      for (const std::size_t size : {fieldBytes, bytes.size()}) {
        TBitsEngine field(bytes.data(), size);
        // Consumes the offset bits; with offset 0 GetBits(0) takes nothing.
        field.GetBits(offset);
        EXPECT_EQ(field.GetBits(n), expected);
        EXPECT_EQ(field.PendingBits(), rest);
        // Position counts every byte from which a bit has been taken, so a partly read byte
        // already counts as consumed.
        EXPECT_EQ(field.Position(), static_cast<std::int64_t>(fieldBytes));
        // The window over the same bits, and a skip past the field.
        TBitsEngine window(bytes.data(), size);
        window.GetBits(offset);
        unsigned valid = 0;
        // PeekBits64 gives the next bits left-aligned in 64 and sets `valid` to how many are real;
        // with a two-byte view and offset 3 that is 13. SkipBits below shows the peek took
        // nothing.
        const std::uint64_t bits = window.PeekBits64(valid);
        EXPECT_EQ(valid, std::min<std::size_t>(64, 8 * size - offset));
        EXPECT_EQ(bits >> (64 - n), expected);
        window.SkipBits(n);
        EXPECT_EQ(window.PendingBits(), rest);
        EXPECT_EQ(window.Position(), static_cast<std::int64_t>(fieldBytes));
        TBitsEngine signedField(bytes.data(), size);
        signedField.GetBits(offset);
        // Reference sign extension: for n = 3 and the bits 110 (6), sign = 4, and (6 ^ 4) - 4 =
        // -2; a 32-bit field is just reinterpreted as int32.
        const std::int64_t sign = n == 32 ? 0 : std::int64_t{1} << (n - 1);
        const auto expectedSigned = static_cast<std::int32_t>(
            n == 32 ? static_cast<std::int64_t>(static_cast<std::int32_t>(expected))
                    : (static_cast<std::int64_t>(expected) ^ sign) - sign);
        EXPECT_EQ(signedField.GetSBits(n), expectedSigned);
      }
      // The same bits written after `offset` pending bits, then padded.
      TBitsEngine writer;
      // `head` is the first `offset` bits of the buffer, so head plus the field should reproduce
      // the buffer's own bytes up to the field's end.
      std::uint32_t head = 0;
      for (unsigned i = 0; i < offset; ++i) head = head << 1 | bitAt(i);
      writer.WriteBits(head, offset);
      writer.WriteBits(expected, n);
      writer.FlushBits(true);
      Bytes want(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(fieldBytes));
      // Clears the `pending` low bits of the last byte, because FlushBits(true) writes zeros
      // there; with pending = 1 the mask is ~1.
      want.back() = static_cast<std::uint8_t>(want.back() & ~((1u << pending) - 1u));
      EXPECT_EQ(Bytes(writer.Written().begin(), writer.Written().end()), want);
    }
  }
}

TEST(BitsEngine, SixtyFourBitFieldsGiveTheBitsOneByOne) {
  // Every width up to 64 after every number of pending bits, against the same bits written one
  // at a time.
  std::mt19937_64 random(5);
  for (unsigned pending = 0; pending < 8; ++pending) {
    for (unsigned n = 0; n <= 64; ++n) {
      SCOPED_TRACE(std::to_string(pending) + " then " + std::to_string(n) + " bits");
      // With pending = 0 the mask is 0 and head is 0, so the first WriteBits writes nothing.
      const std::uint64_t head = random() & ((1u << pending) - 1u);
      // A shift by 64 would be undefined, so the full-width case takes the random value whole; n =
      // 0 gives value 0.
      const std::uint64_t value = n == 64 ? random() : random() & ((std::uint64_t{1} << n) - 1u);
      TBitsEngine once;
      once.WriteBits(static_cast<std::uint32_t>(head), pending);
      once.WriteBits64(value, n);
      once.FlushBits(true);
      TBitsEngine bitByBit;
      bitByBit.WriteBits(static_cast<std::uint32_t>(head), pending);
      // Writes bits n-1 down to 0, highest first; the `i-- > 0` form runs zero times for n = 0.
      for (unsigned i = n; i-- > 0;) bitByBit.WriteBit(((value >> i) & 1u) != 0);
      bitByBit.FlushBits(true);
      EXPECT_EQ(Bytes(once.Written().begin(), once.Written().end()),
                Bytes(bitByBit.Written().begin(), bitByBit.Written().end()));
    }
  }
}

TEST(BitsEngine, SignedBitFieldsRoundTrip) {
  struct Row {
    std::int32_t value;
    unsigned bits;
    const char* bytes;
  };
  // Two's complement in the field's width: -4 in 3 bits is 100 (80), 3 is 011 (60), -100 in 8 bits
  // is 9C, and -256 in 10 bits is 1100000000, giving C0 00.
  const Row rows[] = {
      {-1, 1, "80"},
      {-4, 3, "80"},
      {3, 3, "60"},
      {-100, 8, "9C"},
      {-256, 10, "C0 00"},
      {std::numeric_limits<std::int32_t>::min(), 32, "80 00 00 00"},
      {std::numeric_limits<std::int32_t>::max(), 32, "7F FF FF FF"},
      {-2, 32, "FF FF FF FE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    const Bytes bytes = Write([&](TBitsEngine& e) {
      e.WriteSBits(row.value, row.bits);
      e.FlushBits(true);
    });
    EXPECT_EQ(bytes, Hex(row.bytes));
    TBitsEngine reader(bytes);
    EXPECT_EQ(reader.GetSBits(row.bits), row.value);
  }
}

TEST(BitsEngine, ValuesThatDoNotFitTheirFieldAreRefused) {
  struct Row {
    const char* what;
    WriteOps op;
  };
  // Each row exceeds its field: 8 needs 4 unsigned bits, 3 signed bits hold only -4 to 3, so 4 and
  // -5 are out, zero bits hold only 0, WriteBits and GetBits stop at 32 bits and WriteBits64 at
  // 64, and 2^40 is one past the largest 40-bit value.
  const Row rows[] = {
      {"8 in 3 unsigned bits", [](TBitsEngine& e) { e.WriteBits(8, 3); }},
      {"1 in 0 bits", [](TBitsEngine& e) { e.WriteBits(1, 0); }},
      {"a 33-bit field", [](TBitsEngine& e) { e.WriteBits(0, 33); }},
      {"4 in 3 signed bits", [](TBitsEngine& e) { e.WriteSBits(4, 3); }},
      {"-5 in 3 signed bits", [](TBitsEngine& e) { e.WriteSBits(-5, 3); }},
      {"-1 in 0 signed bits", [](TBitsEngine& e) { e.WriteSBits(-1, 0); }},
      {"a 33-bit read", [](TBitsEngine& e) { e.GetBits(33); }},
      {"2^40 in 40 bits at once", [](TBitsEngine& e) { e.WriteBits64(std::uint64_t{1} << 40, 40); }},
      {"2^60 in 60 bits at once", [](TBitsEngine& e) { e.WriteBits64(std::uint64_t{1} << 60, 60); }},
      {"a 65-bit field at once", [](TBitsEngine& e) { e.WriteBits64(0, 65); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TBitsEngine engine;
    EXPECT_THROW(row.op(engine), ERangeError);
    // A refused write must leave nothing behind, not even part of a byte.
    EXPECT_TRUE(engine.Written().empty());
  }
}

TEST(BitsEngine, GetBitsOfZeroConsumesNothing) {
  const Bytes bytes = Hex("A5");
  TBitsEngine reader(bytes);
  EXPECT_EQ(reader.GetBits(0), 0u);
  EXPECT_EQ(reader.GetSBits(0), 0);
  // A zero-width read leaves the single byte untouched, so the full byte is read next.
  EXPECT_EQ(reader.BytesLeft(), 1u);
  EXPECT_EQ(reader.GetBits(8), 0xA5u);
}

// ---- Alignment of the byte writers ----------------------------------------------------------------

TEST(BitsEngine, AlignmentRulesOfTheWriters) {
  struct Row {
    const char* what;
    WriteOps ops;
    const char* bytes;
  };
  // Leaves the three bits 101 pending before each writer in the rows that use it.
  auto three = [](TBitsEngine& e) { e.WriteBits(0b101, 3); };
  // Worked: 101 then 0xFF is 10111111 111, padded to BF E0; WriteWord after 101 pads to A0 and
  // then writes 34 12 low byte first; WriteFixed(1.5f) is the 16.16 value 0x00018000, written 00
  // 80 01 00. RGB, RGBA and double bytes go out ahead of the pending bits, which appear only at
  // the final flush.
  const Row rows[] = {
      {"WriteByte continues an unaligned bit stream",
       [&](TBitsEngine& e) { three(e); e.WriteByte(0xFF); e.FlushBits(true); }, "BF E0"},
      {"WriteByte at a boundary", [](TBitsEngine& e) { e.WriteByte(0x5A); }, "5A"},
      {"WriteWord pads first", [&](TBitsEngine& e) { three(e); e.WriteWord(0x1234); }, "A0 34 12"},
      {"WriteDWord pads first", [&](TBitsEngine& e) { three(e); e.WriteDWord(0x12345678); }, "A0 78 56 34 12"},
      {"WriteFixed pads first", [&](TBitsEngine& e) { three(e); e.WriteFixed(1.5f); }, "A0 00 80 01 00"},
      {"WriteSingle pads first", [&](TBitsEngine& e) { three(e); e.WriteSingle(1.0f); }, "A0 00 00 80 3F"},
      {"WriteRGB ignores pending bits",
       [&](TBitsEngine& e) { three(e); e.WriteRGB({1, 2, 3}); e.FlushBits(true); }, "01 02 03 A0"},
      {"WriteRGBA ignores pending bits",
       [&](TBitsEngine& e) { three(e); e.WriteRGBA(0x44332211); e.FlushBits(true); }, "11 22 33 44 A0"},
      {"WriteDouble ignores pending bits",
       [&](TBitsEngine& e) { three(e); e.WriteDouble(1.0); e.FlushBits(true); }, "00 00 00 00 00 00 F0 3F A0"},
      {"WriteBytes goes through the bit stream",
       [](TBitsEngine& e) { e.WriteBit(true); e.WriteBytes(Hex("FF 00"), false); e.FlushBits(true); }, "FF 80 00"},
      {"WriteString with its terminator", [](TBitsEngine& e) { e.WriteString("ab"); }, "61 62 00"},
      {"WriteString without terminator keeps inner 0 bytes",
       [](TBitsEngine& e) { e.WriteString(std::string_view("a\0b", 3), false); }, "61 00 62"},
      {"WriteEncodedU32 goes through the bit stream",
       [](TBitsEngine& e) { e.WriteBit(true); e.WriteEncodedU32(128); e.FlushBits(true); }, "C0 00 80"},
      {"FlushBits without pad drops pending bits",
       [&](TBitsEngine& e) { three(e); e.FlushBits(false); e.WriteByte(0x11); }, "11"},
      {"FlushBits with nothing pending writes nothing", [](TBitsEngine& e) { e.FlushBits(true); }, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Write(row.ops), Hex(row.bytes));
  }
}

TEST(BitsEngine, ByteReadersIgnorePendingBits) {
  // Three bits of 0xE8 are taken; ReadByte then reads the next byte, and the five pending bits
  // stay for the next bit read until the record readers or FlushBits align.
  const Bytes bytes = Hex("E8 42 00");
  // 0xE8 is 11101000: three bits are taken, and the remaining 01000 are read only after ReadByte
  // has taken 0x42.
  TBitsEngine reader(bytes);
  EXPECT_EQ(reader.GetBits(3), 0b111u);
  EXPECT_EQ(reader.ReadByte(), 0x42);
  EXPECT_EQ(reader.GetBits(5), 0b01000u);
  reader.FlushBits(false);
  EXPECT_EQ(reader.ReadByte(), 0x00);
}

TEST(BitsEngine, LittleAndBigEndianIntegers) {
  // In order: word 34 12, the same value big-endian, a dword, single 1.0 (00 00 80 3F), double
  // -1.0 (F0 BF in the top bytes), 16.16 fixed -0.5 (0xFFFF8000 as 00 80 FF FF), RGB 01 02 03, and
  // RGBA packed with its first byte lowest.
  const Bytes bytes = Hex("34 12 12 34 78 56 34 12 00 00 80 3F 00 00 00 00 00 00 F0 BF 00 80 FF FF 01 02 03 0A 0B 0C 0D");
  TBitsEngine reader(bytes);
  EXPECT_EQ(reader.ReadWord(), 0x1234);
  EXPECT_EQ(reader.ReadSwappedWord(), 0x1234);
  EXPECT_EQ(reader.ReadDWord(), 0x12345678u);
  EXPECT_EQ(reader.ReadSingle(), 1.0f);
  EXPECT_EQ(reader.ReadDouble(), -1.0);
  EXPECT_EQ(reader.ReadFixed(), -0.5f);
  EXPECT_EQ(reader.ReadRGB(), (TSWFRGBRec{1, 2, 3}));
  EXPECT_EQ(reader.ReadRGBA(), 0x0D0C0B0Au);
  EXPECT_TRUE(reader.AtEnd());
}

// ---- EncodedU32 -----------------------------------------------------------------------------------

TEST(BitsEngine, EncodedU32RoundTrip) {
  struct Row {
    std::uint32_t value;
    const char* bytes;
  };
  // Seven bits per byte, lowest group first, with the top bit set when more bytes follow: 128 is
  // 80 01, 16383 = 0x3FFF is FF 7F, and 0xFFFFFFFF needs a fifth byte holding only its top four
  // bits, 0F.
  const Row rows[] = {
      {0, "00"},
      {127, "7F"},
      {128, "80 01"},
      {8192, "80 40"},
      {16383, "FF 7F"},
      {16384, "80 80 01"},
      {1u << 21, "80 80 80 01"},
      {1u << 28, "80 80 80 80 01"},
      {0xFFFFFFFF, "FF FF FF FF 0F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(Write([&](TBitsEngine& e) { e.WriteEncodedU32(row.value); }), Hex(row.bytes));
    const Bytes bytes = Hex(row.bytes);
    TBitsEngine reader(bytes);
    EXPECT_EQ(reader.ReadEncodedU32(), row.value);
    EXPECT_TRUE(reader.AtEnd());
  }
}

TEST(BitsEngine, EncodedU32ReadsAtMostFiveBytes) {
  // Every byte asks for more; the fifth ends the value anyway and the sixth stays unread.
  const Bytes bytes = Hex("81 80 80 80 80 01");
  TBitsEngine reader(bytes);
  // 0x81 gives the 1; the next four bytes add only zero groups, and the fifth stops reading
  // although its top bit asks for more.
  EXPECT_EQ(reader.ReadEncodedU32(), 1u);
  EXPECT_EQ(reader.ReadByte(), 0x01);
  // Bits of the fifth byte above bit 31 do not exist in a 32-bit value.
  const Bytes wide = Hex("FF FF FF FF 7F");
  TBitsEngine wideReader(wide);
  // The fifth byte 7F contributes only its low four bits, so the result is 0xFFFFFFFF rather than
  // an error.
  EXPECT_EQ(wideReader.ReadEncodedU32(), 0xFFFFFFFFu);
}

// ---- Fixed point and bit counts -------------------------------------------------------------------

TEST(BitsEngine, FloatToFixed8RoundsTiesToEven) {
  struct Row {
    float value;
    std::uint16_t fixed;
  };
  // 8.8 fixed point, rounding the scaled value half to even: 29.97 * 256 = 7672.32 gives 0x1DF8,
  // 255.99 * 256 = 65533.44 gives 0xFFFD, and -1.5 * 256 = -384 is 0xFE80 as 16 bits.
  const Row rows[] = {
      {12.5f, 0x0C80},
      {1.001953125f, 0x0100},  // fraction * 256 = 0.5: to the even 0
      {1.005859375f, 0x0102},  // fraction * 256 = 1.5: to the even 2
      {12.999f, 0x0D00},       // the fraction rounds to 256 and carries
      {29.97f, 0x1DF8},
      {0.0f, 0x0000},
      {255.99f, 0xFFFD},
      {-1.5f, 0xFE80},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(FloatToFixed8(row.value), row.fixed);
  }
  EXPECT_EQ(Fixed8ToFloat(0x0C80), 12.5f);
  EXPECT_EQ(Fixed8ToFloat(0xFF80), 255.5f);  // the high byte is unsigned
  // NaN, infinity, 256 and -129 are refused rather than wrapped.
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), 256.0f, -129.0f}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(FloatToFixed8(bad), ERangeError);
  }
}

TEST(BitsEngine, FloatToFixedTruncatesASinglePrecisionValue) {
  EXPECT_EQ(FloatToFixed(1.5f), 0x18000);
  EXPECT_EQ(FloatToFixed(-1.5f), -0x18000);
  EXPECT_EQ(FloatToFixed(-0.00001f), 0);  // toward zero
  // 0.99999999 is 1.0 as a single: the conversion sees the single, not the double.
  EXPECT_EQ(FloatToFixed(static_cast<float>(0.99999999)), 0x10000);
  // 0.1f * 65536 is 6553.6 and truncates toward zero to 6553.
  EXPECT_EQ(FloatToFixed(0.1f), 6553);
  EXPECT_EQ(FixedToFloat(0x18000), 1.5f);
  EXPECT_EQ(FixedToFloat(-0x8000), -0.5f);
  // 32768 and -32769 fall outside the signed 16.16 range, while -32768 below is exactly INT32_MIN.
  for (float bad : {std::nanf(""), -std::numeric_limits<float>::infinity(), 32768.0f, -32769.0f}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(FloatToFixed(bad), ERangeError);
  }
  EXPECT_EQ(FloatToFixed(-32768.0f), std::numeric_limits<std::int32_t>::min());
}

TEST(BitsEngine, BitCounts) {
  struct Row {
    std::uint32_t value;
    std::uint8_t bits;
  };
  // Bits needed for an unsigned value: 0 needs none, 255 needs 8 and 256 needs 9.
  for (const Row row : {Row{0, 0}, Row{1, 1}, Row{255, 8}, Row{256, 9}, Row{0x7FFFFFFF, 31}, Row{0x80000000, 32}}) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(GetBitsCount(row.value), row.bits);
  }
  struct SignedRow {
    std::int64_t value;
    std::uint8_t bits;
  };
  // With a second argument of 1 the rows follow the bits of the magnitude plus one: -4 has
  // magnitude 4 (3 bits) and gives 4, -1 gives 2, and INT32_MIN, magnitude 2^31, gives 33; zero
  // gives 0.
  const SignedRow signedRows[] = {
      {0, 0}, {-4, 4}, {3, 3}, {-1, 2}, {0x3FFFFFFF, 31},
      {std::numeric_limits<std::int32_t>::max(), 32},
      {std::numeric_limits<std::int32_t>::min(), 33},
  };
  for (const SignedRow row : signedRows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(GetSignedBitsCount(row.value, 1), row.bits);
  }
  // The largest magnitude, returned as 64 bits so |INT32_MIN| = 2147483648 fits.
  EXPECT_EQ(MaxAbs2(-7, 5), 7);
  EXPECT_EQ(MaxAbs4(1, -2, 3, std::numeric_limits<std::int32_t>::min()), 2147483648LL);
  // Bit numbers start at 1 for 0x0001 and end at 16 for 0x8000; 0 and 17 are outside and give
  // false.
  EXPECT_TRUE(CheckBit(0x0001, 1));
  EXPECT_TRUE(CheckBit(0x8000, 16));
  EXPECT_FALSE(CheckBit(0x8000, 15));
  EXPECT_FALSE(CheckBit(0xFFFF, 0));
  EXPECT_FALSE(CheckBit(0xFFFF, 17));
}

TEST(BitsEngine, RecordHelpers) {
  // TRect{100, 50, 10, 5} comes out with each pair in order, Xmin 10, Xmax 100, Ymin 5, Ymax 50;
  // with true each is multiplied by 20, giving {200, 2000, 100, 1000}.
  EXPECT_EQ(NormalizeRect(TRect{100, 50, 10, 5}, true), (TSWFRectRec{200, 2000, 100, 1000}));
  EXPECT_EQ(NormalizeRect(TRect{100, 50, 10, 5}, false), (TSWFRectRec{10, 100, 5, 50}));
  // 200000000 * 20 = 4e9 does not fit an int32, so the scaling is refused.
  EXPECT_THROW(NormalizeRect(TRect{0, 0, 200000000, 0}, true), ERangeError);
  // PackRGBA puts the first argument in the lowest byte, and UnpackRGB reads it back from there.
  EXPECT_EQ(PackRGBA(0x11, 0x22, 0x33, 0x44), 0x44332211u);
  EXPECT_EQ(UnpackRGB(0x44332211), (TSWFRGBRec{0x11, 0x22, 0x33}));
  EXPECT_EQ(MakeMatrixRec(true, false, 1, 2, 3, 4, 5, 6), (TSWFMatrixRec{true, false, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(CheckedCast<std::uint8_t>(255, "count"), 255);
  // 256 does not fit a uint8 and -1 does not fit a uint16; both raise ERangeError.
  EXPECT_THROW(CheckedCast<std::uint8_t>(256, "count"), ERangeError);
  EXPECT_THROW(CheckedCast<std::uint16_t>(-1, "length"), ERangeError);
}

// ---- Records --------------------------------------------------------------------------------------

TEST(BitsEngine, RectRoundTrip) {
  struct Row {
    const char* what;
    TSWFRectRec rect;
    const char* bytes;
  };
  // A RECT is a 5-bit count, then Xmin, Xmax, Ymin, Ymax in that many signed bits. 11000 needs 15
  // bits, so the count is 01111 and 0x78 starts the 65 bits that fill 9 bytes; -4 and 4 need 4
  // bits, giving 00100 1100 0100 1100 0100 = 26 26 20.
  const Row rows[] = {
      {"a 550 x 400 stage", {0, 11000, 0, 8000}, "78 00 05 5F 00 00 0F A0 00"},
      {"negative minimums", {-4, 4, -4, 4}, "26 26 20"},
      {"all zero", {0, 0, 0, 0}, "00"},
      {"the widest a 5-bit count allows", {-0x3FFFFFFF, 0x3FFFFFFF, 0, 1},
       "FC 00 00 00 17 FF FF FF E0 00 00 00 00 00 00 00 80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes bytes = Write([&](TBitsEngine& e) { e.WriteRect(row.rect); });
    EXPECT_EQ(bytes, Hex(row.bytes));
    TBitsEngine reader(bytes);
    EXPECT_EQ(reader.ReadRect(), row.rect);
    EXPECT_TRUE(reader.AtEnd());
  }
  // WriteTRect orders the corners first.
  EXPECT_EQ(Write([](TBitsEngine& e) { e.WriteTRect(TRect{4, 4, -4, -4}); }), Hex("26 26 20"));
}

TEST(BitsEngine, RecordValuesBeyondTheirBitCountAreRefused) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Row {
    const char* what;
    WriteOps op;
  };
  // 2^30 would need 32 bits with the count rule above, past the 31 a 5-bit count allows; CXFORM
  // counts have 4 bits, so 20000 and -16385, which need 16, are refused.
  const Row rows[] = {
      {"RECT with 2^30", [](TBitsEngine& e) { e.WriteRect({0, 1 << 30, 0, 0}); }},
      {"RECT with the smallest integer", [](TBitsEngine& e) { e.WriteRect({kMin, 0, 0, 0}); }},
      {"MATRIX scale", [](TBitsEngine& e) { e.WriteMatrix({true, false, 1 << 30, 0, 0, 0, 0, 0}); }},
      {"MATRIX skew", [](TBitsEngine& e) { e.WriteMatrix({false, true, 0, 0, kMin, 0, 0, 0}); }},
      {"MATRIX translate", [](TBitsEngine& e) { e.WriteMatrix({false, false, 0, 0, 0, 0, 0, -(1 << 30) - 1}); }},
      {"CXFORM term of 16 bits",
       [](TBitsEngine& e) { e.WriteColorTransform({20000, 0, 0, 0, 0, 0, 0, 0, true, false, false}); }},
      {"CXFORMWITHALPHA alpha term",
       [](TBitsEngine& e) { e.WriteColorTransform({0, 0, 0, 0, 0, 0, 0, -16385, false, true, true}); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TBitsEngine engine;
    EXPECT_THROW(row.op(engine), ERangeError);
    EXPECT_TRUE(engine.Written().empty()) << "a refused record writes nothing";
  }
  // A term that only counts with alpha is ignored without it.
  EXPECT_EQ(Write([](TBitsEngine& e) { e.WriteColorTransform({0, 0, 0, 20000, 0, 0, 0, 0, true, false, false}); }),
            Hex("80"));
}

// A negative power of two at the top of a field's range is read from files in the field's largest
// count; it is written back in that count rather than refused.
TEST(BitsEngine, LargestNegativeValuesWriteInTheLargestCount) {
  TBitsEngine rect;
  rect.WriteRect({-(1 << 30), 0, 0, 0});
  TBitsEngine rectBack(rect.Written().data(), rect.Written().size());
  EXPECT_EQ(rectBack.ReadRect().Xmin, -(1 << 30));
  // The first five bits of the RECT are its count: -(2^30) goes out in 31 bits instead of the 32
  // the magnitude rule would ask for.
  EXPECT_EQ(rect.Written()[0] >> 3, 31);

  TBitsEngine matrix;
  matrix.WriteMatrix({false, false, 0, 0, 0, 0, 0, -(1 << 30)});
  TBitsEngine matrixBack(matrix.Written().data(), matrix.Written().size());
  EXPECT_EQ(matrixBack.ReadMatrix().TranslateY, -(1 << 30));

  TBitsEngine cxform;
  cxform.WriteColorTransform({0, 0, 0, 0, 0, 0, 0, -16384, false, true, true});
  TBitsEngine cxformBack(cxform.Written().data(), cxform.Written().size());
  EXPECT_EQ(cxformBack.ReadColorTransform(true).MultA, -16384);
}

TEST(BitsEngine, MatrixRoundTrip) {
  struct Row {
    const char* what;
    TSWFMatrixRec matrix;
    const char* bytes;
  };
  // Translate only: no scale, no skew, a count of 01000 for 8 bits, then 100 (01100100) and -100
  // (10011100), which pack to 10 C9 38.
  const Row rows[] = {
      {"translate only", {false, false, 0, 0, 0, 0, 100, -100}, "10 C9 38"},
      {"scale 1.0 without translate", {true, false, 0x10000, 0x10000, 0, 0, 0, 0}, "C9 00 00 40 00 00"},
      {"identity", {}, "00"},
      {"skew: the first value is SkewY", {false, true, 0, 0, -1, 1, 0, 0}, "44 E0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes bytes = Write([&](TBitsEngine& e) { e.WriteMatrix(row.matrix); });
    EXPECT_EQ(bytes, Hex(row.bytes));
    TBitsEngine reader(bytes);
    EXPECT_EQ(reader.ReadMatrix(), row.matrix);
    EXPECT_TRUE(reader.AtEnd());
  }
  // Everything at once survives a round trip.
  const TSWFMatrixRec full{true, true, -0x8000, 0x28000, 0x1234, -0x4321, -20000, 1};
  const Bytes bytes = Write([&](TBitsEngine& e) { e.WriteMatrix(full); });
  TBitsEngine reader(bytes);
  EXPECT_EQ(reader.ReadMatrix(), full);
}

TEST(BitsEngine, ColorTransformRoundTrip) {
  struct Row {
    const char* what;
    TSWFColorTransformRec rec;
    const char* bytes;
  };
  // Add terms only: 10 needs 5 signed bits, so the bits are 1, 0, count 0101, then 01010, 10110
  // and 00000, giving 95 56 00. A multiplier of -256 needs the same 10 bits as 256.
  const Row rows[] = {
      {"multiply terms only", {0, 0, 0, 0, 128, 256, 256, 0, false, true, false}, "68 80 40 10 00"},
      {"add terms only", {10, -10, 0, 0, 0, 0, 0, 0, true, false, false}, "95 56 00"},
      {"no terms", {}, "00"},
      {"no terms with alpha", {0, 0, 0, 0, 0, 0, 0, 0, false, false, true}, "00"},
      {"both sides with alpha", {-255, 0, 255, 1, 256, 0, 128, 64, true, true, true},
       "E9 00 00 08 01 03 01 00 0F F0 04"},
      {"a multiplier of -256", {0, 0, 0, 0, -256, 256, 0, 0, false, true, false}, "6B 00 40 00 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes bytes = Write([&](TBitsEngine& e) { e.WriteColorTransform(row.rec); });
    EXPECT_EQ(bytes, Hex(row.bytes));
    TBitsEngine reader(bytes);
    // The record's bits do not say whether alpha terms are present, so the reader is told by its
    // argument.
    EXPECT_EQ(reader.ReadColorTransform(row.rec.HasAlpha), row.rec);
    EXPECT_TRUE(reader.AtEnd());
  }
}

TEST(BitsEngine, ColorTransformReaderKeepsAbsentTerms) {
  const Bytes bytes = Hex("95 56 00");  // add terms only, no alpha
  TSWFColorTransformRec rec{1, 2, 3, 4, 5, 6, 7, 8, false, true, true};
  TBitsEngine reader(bytes);
  // Reading into an existing record replaces the flags and the terms present in the bits; the
  // terms absent from them keep their old values 4 to 8.
  reader.ReadColorTransform(rec, false);
  EXPECT_EQ(rec, (TSWFColorTransformRec{10, -10, 0, 4, 5, 6, 7, 8, true, false, false}));
}

// ---- Strings --------------------------------------------------------------------------------------

TEST(BitsEngine, StringReaders) {
  {
    const Bytes bytes = Hex("61 62 00 63");
    TBitsEngine reader(bytes);
    EXPECT_EQ(reader.ReadString(), "ab");
    // ReadString consumes the terminator too, so position 3 lies past the 0 byte.
    EXPECT_EQ(reader.Position(), 3);
  }
  {
    const Bytes bytes = Hex("61 62 00 63 64 65");
    TBitsEngine reader(bytes);
    // Five bytes are consumed, but the text stops at the first 0 byte.
    EXPECT_EQ(reader.ReadFixedString(5), "ab");
    EXPECT_EQ(reader.Position(), 5);
    EXPECT_EQ(reader.ReadFixedString(0), "");
  }
  {
    // A big-endian length up to 255 stops at a 0 byte; a longer one keeps every byte.
    const Bytes shortText = Hex("00 03 61 00 62");
    TBitsEngine reader(shortText);
    EXPECT_EQ(reader.ReadLengthString(false), "a");
    EXPECT_TRUE(reader.AtEnd());
    Bytes longText = Hex("01 2C");
    for (int i = 0; i < 300; ++i) longText.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 'x'));
    TBitsEngine longReader(longText);
    EXPECT_EQ(longReader.ReadLengthString(false).size(), 300u);
  }
}

TEST(BitsEngine, EncodedStringsKeepEveryByte) {
  struct Row {
    const char* what;
    std::string text;
  };
  std::string long300(300, 'x');
  // An inner 0 byte shows that encoded strings do not stop at one.
  long300[10] = '\0';
  const Row rows[] = {
      {"empty", ""},
      {"with 0 bytes", std::string("a\0b\0", 4)},
      {"300 bytes, one of them 0", long300},
      {"above 65535 bytes", std::string(70000, 'y')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes bytes = Write([&](TBitsEngine& e) { e.WriteEncodedString(row.text); });
    TBitsEngine reader(bytes);
    // The string begins with its length as an EncodedU32; 70000 needs three length bytes, past
    // anything a 16-bit length could hold.
    EXPECT_EQ(reader.ReadEncodedU32(), row.text.size());
    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadLengthString(true), row.text);
    EXPECT_TRUE(reader.AtEnd());
  }
}

// ---- Malformed input ------------------------------------------------------------------------------

TEST(BitsEngine, ReadsPastTheEndRaiseTheReadError) {
  struct Row {
    const char* what;
    const char* bytes;
    std::function<void(TBitsEngine&)> read;
  };
  // Each input ends too early for what it announces: 0x78 states a 15-bit RECT of 65 bits, C9 an
  // 18-bit scale, 68 10-bit colour terms, and FF FF FF FF 0F a length of 0xFFFFFFFF with one byte
  // behind it. Three offset bits plus a 32-bit field need 35 bits, more than the 32 that four
  // bytes hold.
  const Row rows[] = {
      {"ReadByte on nothing", "", [](TBitsEngine& e) { e.ReadByte(); }},
      {"ReadWord on one byte", "01", [](TBitsEngine& e) { e.ReadWord(); }},
      {"ReadDWord on three bytes", "01 02 03", [](TBitsEngine& e) { e.ReadDWord(); }},
      {"ReadDouble on seven bytes", "01 02 03 04 05 06 07", [](TBitsEngine& e) { e.ReadDouble(); }},
      {"ReadRGBA on three bytes", "01 02 03", [](TBitsEngine& e) { e.ReadRGBA(); }},
      {"GetBits(9) on one byte", "FF", [](TBitsEngine& e) { e.GetBits(9); }},
      {"GetBits(32) after 3 bits on four bytes", "01 02 03 04", [](TBitsEngine& e) { e.GetBits(3); e.GetBits(32); }},
      {"SkipBits(9) on one byte", "FF", [](TBitsEngine& e) { e.SkipBits(9); }},
      {"RECT announcing 15-bit values in two bytes", "78 00", [](TBitsEngine& e) { e.ReadRect(); }},
      {"MATRIX cut in its scale", "C9 00", [](TBitsEngine& e) { e.ReadMatrix(); }},
      {"CXFORM cut in its terms", "68 80", [](TBitsEngine& e) { e.ReadColorTransform(false); }},
      {"EncodedU32 whose last byte asks for more", "80 80", [](TBitsEngine& e) { e.ReadEncodedU32(); }},
      {"string without its 0 byte", "61 62", [](TBitsEngine& e) { e.ReadString(); }},
      {"string on nothing", "", [](TBitsEngine& e) { e.ReadString(); }},
      {"fixed string longer than the data", "61 62 63 64", [](TBitsEngine& e) { e.ReadFixedString(5); }},
      {"length string longer than the data", "01 2C 61", [](TBitsEngine& e) { e.ReadLengthString(false); }},
      {"encoded length of 4 GiB", "FF FF FF FF 0F 61", [](TBitsEngine& e) { e.ReadLengthString(true); }},
      {"byte vector of the largest size", "01", [](TBitsEngine& e) { e.ReadByteVector(SIZE_MAX); }},
      {"block read past the end", "01 02", [](TBitsEngine& e) { std::uint8_t b[3]; e.ReadBytes(b, 3); }},
      {"view past the end", "01 02", [](TBitsEngine& e) { e.ReadView(3); }},
      {"skip past the end", "01 02", [](TBitsEngine& e) { e.Skip(3); }},
      {"seek past the end", "01 02", [](TBitsEngine& e) { e.SetPosition(3); }},
      {"seek before the start", "01 02", [](TBitsEngine& e) { e.SetPosition(-1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes bytes = Hex(row.bytes);
    TBitsEngine reader(bytes);
    EXPECT_THROW(row.read(reader), EReadError);
  }
}

TEST(BitsEngine, ReadErrorNamesPositionAndCounts) {
  const Bytes bytes = Hex("01 02 03");
  // The third argument sets the position of the first byte, so positions in the message count from
  // 100: after one byte it is 101, with 2 of the 3 bytes left.
  TBitsEngine reader(bytes.data(), bytes.size(), 100);
  reader.ReadByte();
  try {
    reader.ReadDWord();
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error: 4 bytes wanted at position 101, 2 left");
  }
}

// ---- Views ----------------------------------------------------------------------------------------

TEST(BitsEngine, SubViewsAreBoundedAndKeepPositions) {
  const Bytes bytes = Hex("AA 01 02 03 04 05 BB");
  TBitsEngine body(bytes);
  EXPECT_EQ(body.ReadByte(), 0xAA);
  // ReadView(5) gives an engine bounded to bytes 1 to 5, and the parent moves past them at once.
  TBitsEngine tag = body.ReadView(5);
  EXPECT_EQ(body.Position(), 6) << "the parent skips the view";
  // A view keeps the parent's positions: it begins at 1, ends at 6, and reads from there, so after
  // a word its position is 3.
  EXPECT_EQ(tag.BeginPosition(), 1);
  EXPECT_EQ(tag.EndPosition(), 6);
  EXPECT_EQ(BytesOf(tag.ViewBytes()), Hex("01 02 03 04 05"));
  EXPECT_EQ(tag.ReadWord(), 0x0201);
  EXPECT_EQ(tag.Position(), 3);
  TBitsEngine inner = tag.ReadView(2);
  EXPECT_EQ(inner.ReadByte(), 0x03);
  EXPECT_EQ(inner.ReadByte(), 0x04);
  EXPECT_THROW(inner.ReadByte(), EReadError) << "a view ends at its own end, not its parent's";
  // Reading the inner view moved `tag` past its two bytes, so only 05 is left.
  EXPECT_EQ(BytesOf(tag.RemainingBytes()), Hex("05"));
  EXPECT_THROW(tag.ReadWord(), EReadError);
  tag.SetPosition(1);
  EXPECT_EQ(tag.ReadByte(), 0x01);
  EXPECT_THROW(tag.SetPosition(0), EReadError) << "a view cannot seek before its start";
  tag.SkipToEnd();
  EXPECT_TRUE(tag.AtEnd());
  EXPECT_EQ(body.ReadByte(), 0xBB);
}

TEST(BitsEngine, SeekingDropsPendingBits) {
  const Bytes bytes = Hex("FF 00");
  TBitsEngine reader(bytes);
  reader.GetBits(3);
  // Seeking throws away the five pending 1 bits of 0xFF, so the next field starts at byte 1 and
  // reads 0.
  reader.SetPosition(1);
  EXPECT_EQ(reader.GetBits(8), 0u);
}

// ---- Stream engines and writers -------------------------------------------------------------------

TEST(BitsEngine, ReadsAMemoryStreamFromItsPosition) {
  platform::TMemoryStream stream;
  const Bytes bytes = Hex("01 02 03 04");
  stream.WriteBuffer(bytes.data(), 4);
  stream.SetPosition(1);
  {
    TBitsEngine reader(stream);
    // A stream engine starts at the stream's position and reports stream positions, with
    // EndPosition at the stream's size.
    EXPECT_EQ(reader.Position(), 1);
    EXPECT_EQ(reader.ReadWord(), 0x0302);
    EXPECT_EQ(reader.EndPosition(), 4);
  }
  // Once the engine's scope has ended the stream stands where reading stopped, after byte 2.
  EXPECT_EQ(stream.Position(), 3) << "the stream follows the engine";
}

TEST(BitsEngine, ReadsAFileStream) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("data"), Hex("00 61 62 00 05"));
  platform::TFileStream stream(dir.File("data"), platform::fmOpenRead | platform::fmShareDenyWrite);
  // Starting after the leading 00, the string is "ab" with its 0 byte, so position 4 leaves one
  // byte, too few for a word.
  stream.SetPosition(1);
  {
    TBitsEngine reader(stream);
    EXPECT_EQ(reader.ReadString(), "ab");
    EXPECT_EQ(reader.Position(), 4);
    EXPECT_THROW(reader.ReadWord(), EReadError);
  }
  EXPECT_EQ(stream.Position(), 4);
}

TEST(BitsEngine, WritesAStreamAtItsPosition) {
  platform::TMemoryStream stream;
  const Bytes start = Hex("AA BB CC");
  stream.WriteBuffer(start.data(), 3);
  stream.SetPosition(1);
  TBitsEngine writer(stream);
  writer.WriteBits(1, 1);
  writer.WriteWord(0x1234);
  EXPECT_EQ(writer.Position(), 4);
  EXPECT_THROW(writer.ReadByte(), EStreamError) << "one engine, one direction";
  // The stream is written from position 1: the 1 bit padded to 80, then 34 12, overwriting BB CC
  // and adding a byte.
  EXPECT_EQ(stream.Bytes(), Hex("AA 80 34 12"));
}

TEST(BitsEngine, ReadersDoNotWrite) {
  const Bytes bytes = Hex("01");
  // An engine over bytes is a reader; a stream engine takes the direction of its first use, so
  // reading first and then writing raises EStreamError.
  TBitsEngine reader(bytes);
  EXPECT_THROW(reader.WriteByte(1), EStreamError);
  platform::TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), 1);
  stream.SetPosition(0);
  TBitsEngine streamReader(stream);
  streamReader.ReadByte();
  EXPECT_THROW(streamReader.WriteByte(1), EStreamError);
}

TEST(BitsEngine, WritersPatchBackwards) {
  std::vector<std::uint8_t> out = Hex("EE");
  // AppendTo starts at the end of the caller's vector, here position 1.
  TBitsEngine writer = TBitsEngine::AppendTo(out);
  EXPECT_EQ(writer.Position(), 1) << "a caller's vector is appended to";
  writer.WriteWord(0);  // placeholder
  writer.WriteDWord(0x44332211);
  const std::int64_t end = writer.Position();
  // Writing at an earlier position overwrites the placeholder in place; seeking back to `end`
  // resumes appending.
  writer.SetPosition(1);
  writer.WriteWord(0xBEEF);
  writer.SetPosition(end);
  writer.WriteBits(1, 1);
  writer.SetPosition(end + 1);  // pads the pending bit before it moves
  writer.WriteByte(0x55);
  EXPECT_EQ(out, Hex("EE EF BE 11 22 33 44 80 55"));
  // Seeking past the written end is refused with EWriteError.
  EXPECT_THROW(writer.SetPosition(100), platform::EWriteError);
}

// The writers with room of their own (the own vector, a vector taken up again, a memory stream
// filled) give the bytes of a writer into a caller's vector, fields, blocks and patches alike,
// and hand them over exactly.
TEST(BitsEngine, WritersWithRoomOfTheirOwnGiveTheSameBytes) {
  // One sequence that mixes bit fields, a byte continuing them, aligned words, EncodedU32, a
  // 300-byte block, 41-bit fields and a patch behind the end, for every kind of writer.
  const auto write = [](TBitsEngine& be) {
    be.WriteBits(5, 3);
    be.WriteByte(0xA5);  // continues the bit stream
    be.WriteWord(0x1122);
    be.WriteEncodedU32(0x0FFFFFFF);
    be.WriteBytes(Bytes(300, 0x5A));  // a block, through the room's growth
    const std::int64_t at = be.Position();
    be.WriteDWord(0);
    // 0x1FFFFFFFFFF is 2^41 - 1, so each value fits its 41 bits; 200 fields make 8200 bits, 1025
    // bytes.
    for (int i = 0; i < 200; ++i) be.WriteBits64(static_cast<std::uint64_t>(i) * 0x9E3779B9u & 0x1FFFFFFFFFFull, 41);
    be.FlushBits(true);
    const std::int64_t end = be.Position();
    be.SetPosition(at);
    be.WriteDWord(0x44332211);  // a patch behind the end
    be.SetPosition(end);
    be.WriteEncodedU32(1);
  };
  // The reference bytes come from a vector that already holds EE; erasing that byte leaves only
  // what the sequence wrote.
  Bytes expected = Hex("EE");
  {
    TBitsEngine appended = TBitsEngine::AppendTo(expected);
    write(appended);
  }
  expected.erase(expected.begin());

  TBitsEngine own;
  write(own);
  EXPECT_EQ(Bytes(own.Written().begin(), own.Written().end()), expected);
  Bytes taken = own.TakeBytes();
  EXPECT_EQ(taken, expected);
  EXPECT_TRUE(own.Written().empty());

  // Taken up again, twice: the old bytes are gone, whatever their count.
  for (const std::size_t keep : {std::size_t{0}, std::size_t{5000}}) {
    // Whatever the vector held, 0 or 5000 bytes of 0xFF, the reused engine's output must equal the
    // reference exactly.
    taken.resize(keep, 0xFF);
    TBitsEngine reused(std::move(taken));
    write(reused);
    taken = reused.TakeBytes();
    EXPECT_EQ(taken, expected);
  }

  platform::TMemoryStream stream;
  // 9000 bytes already in the stream must not survive: after a filling engine it holds only what
  // was written.
  stream.WriteBuffer(Bytes(9000, 0xCC).data(), 9000);
  {
    TBitsEngine filling = TBitsEngine::Filling(stream);
    write(filling);
    EXPECT_EQ(Bytes(filling.Written().begin(), filling.Written().end()), expected);
    // The stream had room beyond the written bytes, but seeking there is refused all the same.
    EXPECT_THROW(filling.SetPosition(static_cast<std::int64_t>(expected.size()) + 1), platform::EWriteError);
  }
  EXPECT_EQ(stream.Bytes(), expected) << "the stream holds what was written, no byte of room";
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(expected.size()));

  // A filling engine moved hands the stream on; the one moved over gives up its own first.
  platform::TMemoryStream first, second;
  {
    TBitsEngine a = TBitsEngine::Filling(first);
    a.WriteWord(0x0201);
    TBitsEngine b = TBitsEngine::Filling(second);
    b.WriteByte(3);
    // The move assignment leaves `first` with its two bytes, and the byte written afterwards goes
    // to `second`.
    a = std::move(b);
    a.WriteByte(4);
  }
  EXPECT_EQ(first.Bytes(), Hex("01 02"));
  EXPECT_EQ(second.Bytes(), Hex("03 04"));
}

// A range of bytes resized, a patch and a cut, on the writers with room of their own; the others
// refuse them.
TEST(BitsEngine, OwnRoomIsResizedPatchedAndCut) {
  struct Row {
    std::size_t oldCount, newCount;
    const char* result;
  };
  // ResizeRange(1, old, new) turns the `old` bytes at offset 1 into `new` bytes and keeps 01 02 03
  // behind them; the patch then fills the range with 77, so the new bytes' own contents are never
  // compared.
  const Row rows[] = {
      {2, 6, "AA ?? ?? ?? ?? ?? ?? 01 02 03"},
      {6, 2, "AA ?? ?? 01 02 03"},
      {2, 2, "AA ?? ?? 01 02 03"},
      {0, 3, "AA ?? ?? ?? 01 02 03"},
  };
  for (const bool fill : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.oldCount) + " to " + std::to_string(row.newCount) + (fill ? " filling" : ""));
      platform::TMemoryStream stream;
      TBitsEngine be = fill ? TBitsEngine::Filling(stream) : TBitsEngine();
      be.WriteByte(0xAA);
      be.WriteBytes(Bytes(row.oldCount, 0xEE));
      be.WriteBytes(Hex("01 02 03"));
      be.ResizeRange(1, row.oldCount, row.newCount);
      const Bytes patch(row.newCount, 0x77);
      be.PatchBytes(1, patch.data(), patch.size());
      std::string text = row.result;
      for (std::size_t at = text.find("??"); at != std::string::npos; at = text.find("??")) text.replace(at, 2, "77");
      EXPECT_EQ(Bytes(be.Written().begin(), be.Written().end()), Hex(text));
      EXPECT_EQ(be.Position(), static_cast<std::int64_t>(Hex(text).size()));
      // A patch beyond the end, or a range beyond it, is refused; a cut drops pending bits too.
      EXPECT_THROW(be.PatchBytes(be.Written().size() - 1, patch.data(), 2), EStreamError);
      EXPECT_THROW(be.ResizeRange(be.Written().size(), 1, 0), EStreamError);
      be.WriteBits(1, 3);
      // Cutting back to AA also discards the three pending bits, so the next byte starts aligned.
      be.Truncate(1);
      EXPECT_EQ(be.PendingBitCount(), 0u);
      be.WriteByte(0x55);
      EXPECT_EQ(Bytes(be.Written().begin(), be.Written().end()), Hex("AA 55"));
      // After the cut only one byte is written, so a cut to 3 is past the end.
      EXPECT_THROW(be.Truncate(3), EStreamError);
    }
  }
  Bytes out;
  TBitsEngine appended = TBitsEngine::AppendTo(out);
  appended.WriteWord(1);
  // A writer that appends to a caller's vector does not own its end, so resizing, cutting and
  // patching are refused.
  EXPECT_FALSE(appended.WritesOwnEnd());
  EXPECT_THROW(appended.ResizeRange(0, 1, 2), EStreamError);
  EXPECT_THROW(appended.Truncate(0), EStreamError);
  EXPECT_THROW(appended.PatchBytes(0, out.data(), 1), EStreamError);
}

TEST(BitsEngine, MixedSequencesRoundTrip) {
  // Random sequences of every kind of field, written and read back in the same order.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    struct Op {
      int kind;
      std::uint32_t value;
      unsigned bits;
    };
    std::vector<Op> ops;
    for (int i = 0; i < 40; ++i) {
      // Kinds 0 to 5 pick the writer below; widths run 0 to 32, and values are masked to their
      // width unless it is 32.
      Op op{static_cast<int>(random() % 6), static_cast<std::uint32_t>(random()), 0};
      op.bits = static_cast<unsigned>(random() % 33);
      if (op.bits < 32) op.value &= (std::uint32_t{1} << op.bits) - 1;
      ops.push_back(op);
    }
    TBitsEngine writer;
    for (const Op& op : ops) {
      switch (op.kind) {
        case 0: writer.WriteBits(op.value, op.bits); break;
        case 1: writer.WriteByte(static_cast<std::uint8_t>(op.value)); break;
        case 2: writer.WriteWord(static_cast<std::uint16_t>(op.value)); break;
        case 3: writer.WriteEncodedU32(op.value); break;
        case 4: writer.WriteDWord(op.value); break;
        case 5: writer.FlushBits(true); break;
      }
    }
    writer.FlushBits(true);
    const Bytes bytes = writer.TakeBytes();
    TBitsEngine reader(bytes);
    // WriteByte and WriteEncodedU32 continue the bit stream when bits are pending: the reader then
    // takes their bytes as 8-bit fields. `phase` counts the pending bits.
    unsigned phase = 0;
    auto readByte = [&] { return phase != 0 ? reader.GetBits(8) : reader.ReadByte(); };
    for (const Op& op : ops) {
      switch (op.kind) {
        case 0:
          EXPECT_EQ(reader.GetBits(op.bits), op.value);
          phase = (phase + op.bits) % 8;
          break;
        case 1:
          EXPECT_EQ(readByte(), op.value & 0xFF);
          break;
        case 3: {
          std::uint32_t value = 0;
          // Decodes the EncodedU32 byte by byte from bit fields, as ReadEncodedU32 does, stopping
          // after five bytes.
          for (unsigned i = 0; i < 5; ++i) {
            const std::uint32_t byte = readByte();
            value |= (byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) break;
          }
          EXPECT_EQ(value, op.value);
          break;
        }
        case 2:
          // WriteWord and WriteDWord pad before writing, so the reader drops its pending bits
          // first.
          reader.FlushBits(false);
          phase = 0;
          EXPECT_EQ(reader.ReadWord(), op.value & 0xFFFF);
          break;
        case 4:
          reader.FlushBits(false);
          phase = 0;
          EXPECT_EQ(reader.ReadDWord(), op.value);
          break;
        case 5:
          reader.FlushBits(false);
          phase = 0;
          break;
      }
    }
    // The final FlushBits(true) padded the last byte, so dropping the pending bits must reach the
    // end exactly.
    reader.FlushBits(false);
    EXPECT_TRUE(reader.AtEnd());
  }
}

// ---- Sample movies --------------------------------------------------------------------------------

namespace {

// The first bytes of a movie's body (behind the 8-byte header start), inflated for "CWS"; empty
// for other signatures or a body that does not inflate.
Bytes MovieBodyStart(const Bytes& file, std::size_t count) {
  // Fewer than 8 bytes cannot hold the header.
  if (file.size() < 8) return {};
  if (file[0] == 'F' && file[1] == 'W' && file[2] == 'S')
    return Bytes(file.begin() + 8, file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), 8 + count)));
  if (file[0] != 'C' || file[1] != 'W' || file[2] != 'S') return {};
  Bytes out(count);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  // zlib's input pointer is not const, though inflate only reads through it.
  z.next_in = const_cast<Bytef*>(file.data() + 8);
  z.avail_in = static_cast<uInt>(file.size() - 8);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(count);
  // With room for `count` bytes, Z_SYNC_FLUSH inflates only the start of the body and returns Z_OK
  // when the room fills before the stream ends.
  const int result = inflate(&z, Z_SYNC_FLUSH);
  const std::size_t produced = count - z.avail_out;
  inflateEnd(&z);
  if (result != Z_OK && result != Z_STREAM_END) return {};
  // Keeps only the bytes produced, which may be fewer than `count`.
  out.resize(produced);
  return out;
}

}  // namespace

TEST(BitsEngine, SampleMovieFrameRectsRewriteByteForByte) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(corpus);
  int checked = 0;
  for (const std::filesystem::path& file : testsupport::MovieFilesIn(corpus + "/swf-format-tests")) {
    const Bytes body = MovieBodyStart(testsupport::ReadFileBytes(file.string()), 64);
    if (body.size() < 21) continue;
    SCOPED_TRACE(file.filename().string());
    TBitsEngine reader(body);
    // The body starts with the movie's frame size as a RECT.
    const TSWFRectRec rect = reader.ReadRect();
    const auto rectSize = static_cast<std::size_t>(reader.Position());
    TBitsEngine writer;
    writer.WriteRect(rect);
    // Byte for byte means the writer picks the same bit count and padding that the file used.
    EXPECT_EQ(writer.TakeBytes(), Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(rectSize)));
    ++checked;
  }
  // At least one movie must have been checked, so an empty or unreadable corpus does not pass
  // unnoticed.
  EXPECT_GT(checked, 0);
}

// Whole-buffer compression: what it writes is a zlib stream that zlib itself inflates, and the
// whole-buffer inflate takes only an intact stream that fills its room exactly.
#include "platform/Deflate.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/ZLibStreams.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

#include <zlib.h>

using namespace platform;
using testsupport::Bytes;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// Bytes that compress somewhat: literal runs and matches.
Bytes Pattern(std::size_t size, std::uint32_t seed = 7) {
  Bytes bytes(size);
  std::uint32_t x = seed;
  // A linear congruential step; when the top 4 bits of x are below 4 (about a quarter of the
  // bytes), the byte is pseudo-random, otherwise it is i / 97, giving runs of equal bytes broken
  // by literals (i = 0..96 give 0 where not random).
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = (x >> 28) < 4 ? static_cast<std::uint8_t>(x >> 16) : static_cast<std::uint8_t>(i / 97);
  }
  return bytes;
}

Bytes Random(std::size_t size) {
  // A fixed seed gives the same bytes on every run; only the low 8 bits of each output are kept,
  // so the data barely compresses.
  std::mt19937 random(3);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

Bytes DeflateParts(const Bytes& head, const Bytes& data, TCompressionLevel level = TCompressionLevel::clDefault) {
  // Sizes the room to the bound and then shrinks it to the count DeflateWhole returns.
  Bytes out(DeflateWholeBound(head.size(), data.size()));
  out.resize(DeflateWhole(head, data, level, out.data(), out.size()));
  return out;
}

// zlib's own inflate of a whole stream: Z_OK only for an intact stream (checksum included) that
// ends at the end of the bytes and holds exactly `size` bytes.
int ZlibInflate(const Bytes& packed, std::size_t size, Bytes& out) {
  // One byte of room beyond `size`, so a stream holding one byte too many comes back longer and
  // fails the later comparison instead of looking exact.
  out.assign(size + 1, 0);
  uLongf outLength = static_cast<uLongf>(out.size());
  uLong inLength = static_cast<uLong>(packed.size());
  const int ret = ::uncompress2(out.data(), &outLength, packed.data(), &inLength);
  out.resize(outLength);
  // uncompress2 sets inLength to the bytes it consumed; bytes left over mean the stream ended
  // early, which is reported as Z_DATA_ERROR.
  if (ret == Z_OK && inLength != packed.size()) return Z_DATA_ERROR;
  return ret;
}

Bytes ZlibDeflate(const Bytes& data, TCompressionLevel level) {
  TMemoryStream target;
  TCompressionStream z(target, level);
  z.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  z.Finish();
  return target.Bytes();
}

}  // namespace

TEST(WholeDeflate, WritesZlibStreamsThatZlibInflates) {
  struct Row {
    const char* name;
    Bytes head;
    Bytes data;
  };
  const Row rows[] = {
      {"nothing", {}, {}},
      {"a head alone", Hex("78 00 05 5F 00 00 0F A0 00 00 18 01 00"), {}},
      {"a head and one byte", Hex("00 00 0C 01 00"), Hex("40")},
      {"data alone", {}, Pattern(5000)},
      {"a head of 65535 bytes", Pattern(65535, 9), Hex("40 00 00 00")},
      {"a head and 3 MB", Hex("78 00 05 5F 00 00 0F A0 00 00 18 01 00"), Pattern(3u << 20)},
      {"a head and 1 MB that does not compress", Hex("00 00 0C 01 00"), Random(1u << 20)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes whole = Concat({row.head, row.data});
    for (TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                    TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
      SCOPED_TRACE(static_cast<int>(level));
      const Bytes packed = DeflateParts(row.head, row.data, level);
      // Every level stays within the bound the buffer was sized by, including clNone on 1 MB of
      // random data.
      EXPECT_LE(packed.size(), DeflateWholeBound(row.head.size(), row.data.size()));
      Bytes back;
      ASSERT_EQ(ZlibInflate(packed, whole.size(), back), Z_OK);
      EXPECT_EQ(back, whole);
      // The zlib header is the one zlib writes at that level.
      const Bytes zlib = ZlibDeflate(whole, level);
      // The first two bytes are the zlib header, whose level bits must match the ones
      // TCompressionStream writes at that level.
      EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 2), Bytes(zlib.begin(), zlib.begin() + 2));
      // No larger than zlib's output but for the head's own block.
      if (level == TCompressionLevel::clDefault && row.head.size() < 64) {
        // For the 13-byte head, the limit is zlib's size plus 18 bytes.
        EXPECT_LE(packed.size(), zlib.size() + 5 + row.head.size());
      }
    }
  }
}

TEST(WholeDeflate, RefusesRoomTooSmallAndHeadsTooLong) {
  const Bytes data = Random(1000);
  Bytes out(100);
  // 1000 random bytes cannot fit in 100 bytes of room.
  EXPECT_THROW(DeflateWhole({}, data, TCompressionLevel::clDefault, out.data(), out.size()), ECompressionError);
  // Five bytes cannot hold even the 2-byte zlib header and the 4-byte Adler-32 trailer.
  EXPECT_THROW(DeflateWhole(Hex("01 02 03"), {}, TCompressionLevel::clDefault, out.data(), 5), ECompressionError);
  // A head of 65536 bytes, one more than the 65535-byte head the first test accepts, is refused
  // even with room beyond the bound.
  const Bytes head(65536, 1);
  Bytes big(DeflateWholeBound(head.size(), 0) + 16);
  EXPECT_THROW(DeflateWhole(head, {}, TCompressionLevel::clDefault, big.data(), big.size()), ECompressionError);
}

TEST(WholeInflate, TakesOnlyIntactStreamsThatFillTheRoom) {
  const Bytes data = Pattern(70000);
  const Bytes packed = ZlibDeflate(data, TCompressionLevel::clDefault);
  Bytes badCheck = packed;
  // Flips the low bit of the last byte, which belongs to the Adler-32 trailer, so only the
  // checksum is wrong.
  badCheck.back() ^= 0x01;
  Bytes corrupt = packed;
  // Bytes 2 and 3 are the first bytes after the zlib header, so the compressed data itself is
  // damaged.
  corrupt[2] ^= 0xFF;
  corrupt[3] ^= 0xFF;
  struct Row {
    const char* name;
    Bytes in;
    std::size_t room;
    bool taken;
  };
  const Row rows[] = {
      {"exact", packed, data.size(), true},
      {"bytes behind the stream", Concat({packed, Hex("DE AD BE EF")}), data.size(), true},
      {"an empty stream", ZlibDeflate({}, TCompressionLevel::clDefault), 0, true},
      {"room to spare", packed, data.size() + 1, false},
      {"room too small", packed, data.size() - 1, false},
      {"no room", packed, 0, false},
      {"checksum wrong", badCheck, data.size(), false},
      {"checksum cut", Bytes(packed.begin(), packed.end() - 2), data.size(), false},
      {"cut in half", Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)),
       data.size(), false},
      {"corrupt", corrupt, data.size(), false},
      {"no bytes", {}, data.size(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One 0xAA byte past the room serves as a sentinel for writes beyond it.
    Bytes out(row.room + 1, 0xAA);
    EXPECT_EQ(InflateWhole(row.in.data(), row.in.size(), out.data(), row.room), row.taken);
    if (row.taken) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(row.room)),
                Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(row.room)));
    }
    // Nothing is written past the room.
    EXPECT_EQ(out[row.room], 0xAA);
  }
}

// The most a stream can inflate to is above what the densest streams of zlib and of the
// whole-buffer deflate give.
TEST(WholeInflate, NoStreamInflatesBeyondTheBound) {
  // 8 MiB of zeros is the densest input, so both deflates must pack it more than 900 to 1, and the
  // bound must still cover the full size.
  const Bytes zeros(8u << 20, 0);
  for (const Bytes& packed :
       {ZlibDeflate(zeros, TCompressionLevel::clMax), DeflateParts({}, zeros, TCompressionLevel::clMax)}) {
    EXPECT_GT(zeros.size(), packed.size() * 900);
    EXPECT_GE(MaxInflatedSize(packed.size()), zeros.size());
  }
  // Even an empty stream is given a bound of at least one byte.
  EXPECT_GE(MaxInflatedSize(0), 1u);
}

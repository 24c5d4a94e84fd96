/*
 * Exercises TCompressionStream, TDecompressionStream and InflateBytes over in-memory streams.
 * Deflate compresses through a compression stream, and the tests read the result back with
 * InflateAll, ReadBuffer or InflateBytes and compare it with Pattern data. TProbeStream serves as
 * source or target to record the largest read and to fail writes past a limit. The cases cover
 * round trips, chunked streaming with bounded source reads, cut and corrupt input, starting inside
 * a larger stream, seeking, the write-only compression side, target failures and the output cap of
 * InflateBytes.
 */
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/ZLibStreams.h"

#include "platform/MemoryStreamFill.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace platform;
using testsupport::Bytes;
using testsupport::Fill;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::ToBytes;

namespace {

// Bytes that compress somewhat, so a deflate stream holds literal runs and matches.
Bytes Pattern(std::size_t size) {
  // A linear congruential step drives the bytes: when the top four bits of the state are below 4,
  // about a quarter of the time, the byte comes from the state; otherwise it is i / 97, so indices
  // 0 to 96 give 0 and 97 to 193 give 1, and these equal runs compress into matches.
  Bytes bytes(size);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = (x >> 28) < 4 ? static_cast<std::uint8_t>(x >> 16) : static_cast<std::uint8_t>(i / 97);
  }
  return bytes;
}

Bytes Deflate(const Bytes& data, TCompressionLevel level = TCompressionLevel::clDefault) {
  TMemoryStream target;
  {
    // The inner scope destroys the stream before the target's bytes are taken; TotalOut must equal
    // what reached the target after Finish.
    TCompressionStream z(target, level);
    z.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    z.Finish();
    EXPECT_EQ(z.TotalOut(), target.Size());
  }
  return target.Bytes();
}

// Reads a decompression stream to its end in pieces of `piece` bytes.
Bytes InflateAll(TDecompressionStream& z, std::size_t piece) {
  Bytes out;
  Bytes buffer(piece);
  for (;;) {
    const std::int64_t n = z.Read(buffer.data(), static_cast<std::int64_t>(piece));
    if (n == 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
  return out;
}

// A memory stream that records the largest read asked of it and refuses writes past a limit.
class TProbeStream : public TMemoryStream {
public:
  std::int64_t Read(void* buffer, std::int64_t count) override {
    largestRead = std::max(largestRead, count);
    return TMemoryStream::Read(buffer, count);
  }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    // Size is the size of the whole stream, so the check counts everything written so far plus
    // this write against writeLimit.
    if (Size() + count > writeLimit) throw EWriteError("Stream write error: disk full");
    return TMemoryStream::Write(buffer, count);
  }
  std::int64_t largestRead = 0;
  std::int64_t writeLimit = std::numeric_limits<std::int64_t>::max();
};

}  // namespace

TEST(ZLibStreams, RoundTripsAtEveryLevelAndSize) {
  const TCompressionLevel levels[] = {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                      TCompressionLevel::clDefault, TCompressionLevel::clMax};
  // ZLibBufferSize + 1 makes the data cross one buffer boundary, and 0 covers an empty stream.
  const std::size_t sizes[] = {0, 1, 100, static_cast<std::size_t>(ZLibBufferSize) + 1, 300000};
  for (const auto level : levels) {
    for (const std::size_t size : sizes) {
      const Bytes data = Pattern(size);
      TMemoryStream source;
      Fill(source, Deflate(data, level));
      TDecompressionStream z(source);
      EXPECT_EQ(InflateAll(z, 4096), data) << "level " << static_cast<int>(level) << ", size " << size;
      EXPECT_TRUE(z.AtEnd());
      // The decompressor must consume exactly the whole source, and InflateBytes with a cap 10
      // above the size must return all the data.
      EXPECT_EQ(z.TotalIn(), source.Size());
      EXPECT_EQ(InflateBytes(source.Memory(), source.Bytes().size(), size + 10), data);
    }
  }
}

TEST(ZLibStreams, DefaultLevelWritesTheStandardStream) {
  // An empty input at the default level: zlib header 78 9C, an empty final block, Adler-32 of 1.
  EXPECT_EQ(Deflate({}), Hex("78 9C 03 00 00 00 00 01"));
  // The destructor finishes a stream that was not finished explicitly.
  TMemoryStream target;
  const Bytes data = ToBytes("abcabcabcabc");
  {
    TCompressionStream z(target);
    z.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    // Size and Position count the uncompressed bytes written, 12 here, not the compressed output.
    EXPECT_EQ(z.Size(), 12);
    EXPECT_EQ(z.Position(), 12);
  }
  EXPECT_EQ(target.Bytes(), Deflate(data));
}

TEST(ZLibStreams, LargeBodyStreamedInChunksWithBoundedReads) {
  const Bytes data = Pattern(3 * 1024 * 1024 + 17);
  // Written in uneven chunks, then read back in uneven chunks from a source that records reads.
  TProbeStream source;
  {
    TCompressionStream z(source);
    std::size_t at = 0;
    const std::size_t chunks[] = {1, 1000, 70001, 65536, 333333};
    for (std::size_t i = 0; at < data.size(); ++i) {
      // Chunks cycle through the five sizes, and the last one is clipped to what remains of the
      // data.
      const std::size_t n = std::min(chunks[i % 5], data.size() - at);
      z.WriteBuffer(data.data() + at, static_cast<std::int64_t>(n));
      at += n;
    }
    z.Finish();
  }
  // Compression left the source positioned at its end, so it is rewound before decompressing.
  source.SetPosition(0);
  TDecompressionStream z(source);
  Bytes out(data.size());
  std::size_t at = 0;
  const std::size_t pieces[] = {7, 65537, 1, 200000};
  for (std::size_t i = 0; at < out.size(); ++i) {
    const std::size_t n = std::min(pieces[i % 4], out.size() - at);
    z.ReadBuffer(out.data() + at, static_cast<std::int64_t>(n));
    at += n;
  }
  EXPECT_EQ(out, data);
  EXPECT_EQ(z.Position(), static_cast<std::int64_t>(data.size()));
  // However much a ReadBuffer asks for, the decompressor reads the source in pieces of at most
  // ZLibBufferSize.
  EXPECT_LE(source.largestRead, ZLibBufferSize);
  char extra = 0;
  // After the last byte, Read returns 0 and the stream reports its end.
  EXPECT_EQ(z.Read(&extra, 1), 0);
  EXPECT_TRUE(z.AtEnd());
}

TEST(ZLibStreams, CutStreamGivesShortReadsAndReadError) {
  const Bytes data = Pattern(50000);
  const Bytes packed = Deflate(data);
  struct Row {
    const char* what;
    std::size_t cut;
    bool allData;  // every inflated byte arrives, only the end of the zlib stream is missing
  };
  const Row rows[] = {
      {"empty source", 0, false},
      {"inside the zlib header", 1, false},
      {"behind the zlib header", 2, false},
      {"inside the data", packed.size() / 2, false},
      {"inside the Adler-32 checksum", packed.size() - 1, true},
  };
  for (const auto& r : rows) {
    const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(r.cut));
    TMemoryStream source;
    Fill(source, cut);
    {
      TDecompressionStream z(source);
      const Bytes out = InflateAll(z, 1000);
      // Reading in pieces does not throw for these cuts: it yields a prefix of the data, all of it
      // only when just the checksum is cut, and AtEnd stays false.
      EXPECT_EQ(out.size() == data.size(), r.allData) << r.what;
      EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << r.what;
      EXPECT_FALSE(z.AtEnd()) << r.what;
    }
    // The first decompressor is gone once its scope ends, so the source is rewound and read again;
    // a ReadBuffer asking for all the data then throws EReadError unless every byte can arrive.
    source.SetPosition(0);
    TDecompressionStream z(source);
    Bytes all(data.size());
    if (r.allData) {
      z.ReadBuffer(all.data(), static_cast<std::int64_t>(data.size()));
      EXPECT_EQ(all, data);
    } else {
      EXPECT_THROW(z.ReadBuffer(all.data(), static_cast<std::int64_t>(data.size())), EReadError) << r.what;
    }
    // InflateBytes returns the prefix it could inflate instead of throwing.
    const Bytes fromBlock = InflateBytes(cut.data(), cut.size(), data.size() * 2);
    EXPECT_EQ(fromBlock.size() == data.size(), r.allData) << r.what;
    EXPECT_TRUE(std::equal(fromBlock.begin(), fromBlock.end(), data.begin())) << r.what;
  }
}

TEST(ZLibStreams, CorruptDataRaisesDecompressionError) {
  const Bytes packed = Deflate(Pattern(5000));
  Bytes badChecksum = packed;
  // Flipping the lowest bit of the last byte spoils only the Adler-32 checksum.
  badChecksum.at(badChecksum.size() - 1) ^= 0x01;
  Bytes badBlock = packed;
  badBlock[2] = 0xFF;  // block type 3 does not exist
  struct Row {
    const char* what;
    Bytes bytes;
  };
  const Row rows[] = {
      {"header check fails", Hex("00 00 03 00 00 00 00 01")},
      {"unknown compression method", Hex("79 18 03 00")},
      {"reserved block type", badBlock},
      {"stored block lengths disagree", Hex("78 01 01 05 00 00 00 61 62 63 64 65")},
      {"Adler-32 checksum wrong", badChecksum},
      {"preset dictionary asked for", Hex("78 BB 00 00 00 01 03 00")},
      {"garbage", ToBytes("this is not a zlib stream at all")},
  };
  for (const auto& r : rows) {
    TMemoryStream source;
    Fill(source, r.bytes);
    TDecompressionStream z(source);
    Bytes out(10000);
    // Unlike a cut stream, corrupt input throws EDecompressionError from Read and from
    // InflateBytes.
    EXPECT_THROW(z.Read(out.data(), 10000), EDecompressionError) << r.what;
    // The stream stays failed.
    EXPECT_THROW(z.Read(out.data(), 1), EDecompressionError) << r.what;
    EXPECT_THROW(InflateBytes(r.bytes.data(), r.bytes.size(), 10000), EDecompressionError) << r.what;
  }
}

TEST(ZLibStreams, StartsAtTheSourcePositionAndHandsBackTheRest) {
  const Bytes data = ToBytes("the movie body");
  const Bytes packed = Deflate(data);
  TMemoryStream source;
  Fill(source, Concat({ToBytes("FWS\x08"), packed, ToBytes("TAIL")}));
  // Decompression starts at the source's current position, after the four prefix bytes, and must
  // leave the source right behind the zlib data so TAIL can still be read.
  source.SetPosition(4);
  TDecompressionStream z(source);
  EXPECT_EQ(InflateAll(z, 3), data);
  EXPECT_TRUE(z.AtEnd());
  EXPECT_EQ(z.TotalIn(), static_cast<std::int64_t>(packed.size()));
  EXPECT_EQ(source.Position(), static_cast<std::int64_t>(4 + packed.size()));
}

TEST(ZLibStreams, DecompressionSeeksForwardOrBackToStart) {
  const Bytes data = Pattern(200000);
  TMemoryStream source;
  Fill(source, Deflate(data));
  TDecompressionStream z(source);
  std::uint8_t b = 0;
  // Forward seeks decompress up to the target: after one byte is read at 150000 the position is
  // 150001, and 10 more from there gives 150011.
  EXPECT_EQ(z.Seek(150000, SeekOrigin::Beginning), 150000);
  z.ReadBuffer(&b, 1);
  EXPECT_EQ(b, data[150000]);
  EXPECT_EQ(z.Seek(10, SeekOrigin::Current), 150011);
  z.ReadBuffer(&b, 1);
  EXPECT_EQ(b, data[150011]);
  // A backward relative seek and any seek from the end throw, while a seek to 0 from the beginning
  // restarts.
  EXPECT_THROW(z.Seek(-1, SeekOrigin::Current), EDecompressionError);
  EXPECT_THROW(z.Seek(0, SeekOrigin::End), EDecompressionError);
  // Back to 0 starts over.
  EXPECT_EQ(z.Seek(0, SeekOrigin::Beginning), 0);
  z.ReadBuffer(&b, 1);
  EXPECT_EQ(b, data[0]);
  // Seeking past the end stops at the end.
  EXPECT_EQ(z.Seek(1000000, SeekOrigin::Beginning), static_cast<std::int64_t>(data.size()));
  EXPECT_THROW(z.Size(), EDecompressionError);
  EXPECT_THROW(z.SetSize(0), EDecompressionError);
  EXPECT_THROW(z.Write(&b, 1), EDecompressionError);
}

TEST(ZLibStreams, CompressionIsWriteOnly) {
  TMemoryStream target;
  TCompressionStream z(target);
  std::uint8_t b = 1;
  z.WriteBuffer(&b, 1);
  EXPECT_THROW(z.Read(&b, 1), ECompressionError);
  EXPECT_THROW(z.Seek(0, SeekOrigin::Beginning), ECompressionError);
  EXPECT_THROW(z.Seek(1, SeekOrigin::Current), ECompressionError);
  // After one byte the position is 1, so this seek to the current position succeeds while the seek
  // to 0 before it threw.
  EXPECT_EQ(z.Seek(1, SeekOrigin::Beginning), 1);
  EXPECT_THROW(z.SetSize(0), ECompressionError);
  z.Finish();
  // A second Finish is accepted; writing after Finish throws.
  z.Finish();
  EXPECT_TRUE(z.Finished());
  EXPECT_THROW(z.WriteBuffer(&b, 1), ECompressionError);
}

TEST(ZLibStreams, TargetFailurePassesOnAndLeavesTheStreamUnusable) {
  const Bytes data = Pattern(400000);
  {
    // Fails while data is written (the buffer fills long before the end).
    TProbeStream target;
    // With 400000 bytes against a 1000-byte limit the target throws during WriteBuffer; that
    // EWriteError passes through, and the stream then refuses later writes and Finish with
    // ECompressionError.
    target.writeLimit = 1000;
    TCompressionStream z(target);
    EXPECT_THROW(z.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size())), EWriteError);
    EXPECT_THROW(z.WriteBuffer(data.data(), 1), ECompressionError);
    EXPECT_THROW(z.Finish(), ECompressionError);
  }
  {
    // Fails only in Finish; a destructor after a failed Finish leaves quietly.
    TProbeStream target;
    target.writeLimit = 4;
    TCompressionStream z(target);
    // Writing 100 bytes does not throw, so only Finish meets the 4-byte limit; it passes
    // EWriteError on, Finished stays false, and the destructor must not throw again.
    z.WriteBuffer(data.data(), 100);
    EXPECT_THROW(z.Finish(), EWriteError);
    EXPECT_FALSE(z.Finished());
  }
  {
    // The destructor swallows the failure of its own Finish.
    TProbeStream target;
    target.writeLimit = 4;
    TCompressionStream z(target);
    // The destructor runs Finish itself, which fails against the limit; the test passes only if
    // that failure does not escape.
    z.WriteBuffer(data.data(), 100);
  }
}

TEST(ZLibStreams, InflateBytesStopsAtTheMaximum) {
  const Bytes data = Pattern(300000);
  const Bytes packed = Deflate(data);
  struct Row {
    std::size_t maxCount;
    std::size_t expected;
  };
  // The output stops at maxCount, and a cap above the data size returns exactly the data.
  const Row rows[] = {{0, 0}, {1, 1}, {25, 25}, {200000, 200000}, {data.size(), data.size()},
                      {std::numeric_limits<std::size_t>::max(), data.size()}};
  for (const auto& r : rows) {
    const Bytes out = InflateBytes(packed.data(), packed.size(), r.maxCount);
    ASSERT_EQ(out.size(), r.expected) << r.maxCount;
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << r.maxCount;
  }
  // A null pointer with a length of 0 inflates to nothing.
  EXPECT_TRUE(InflateBytes(nullptr, 0, 100).empty());
}

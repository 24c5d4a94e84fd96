/*
 * Tests the reading of movie headers and the helpers around it. MovieBytes writes the eight header
 * bytes and, for "CWS", deflates the body through the platform's zlib stream; Body and RectBytes
 * build the bit-packed rectangle, frame rate, frame count and end tag. The bytes fill a memory
 * stream that ReadMovieHeader or ReadMovieInfo reads from its start. Further tests cover version
 * families, byte-size text with either decimal separator, rectangle and colour conversions, file
 * sizes and the document record.
 */
#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/ZLibStreams.h"

#include "platform/MemoryStreamFill.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <filesystem>
#include <limits>

#include <unistd.h>

using namespace common;
using platform::TMemoryStream;
using testsupport::Bytes;
using testsupport::Fill;
using testsupport::Concat;
using testsupport::Hex;
using testsupport::LE32;
using testsupport::ToBytes;

namespace {

// Finish flushes the compressor's pending output into `target`; reading the bytes without it would
// give a cut stream.
Bytes Deflate(const Bytes& data) {
  TMemoryStream target;
  platform::TCompressionStream z(target);
  z.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  z.Finish();
  return target.Bytes();
}

// Signed fields of `bits` bits each, most significant bit first, behind a 5-bit count; padded
// with zero bits to a whole byte. Only for fixtures the hand-written vectors do not cover.
Bytes RectBytes(std::uint32_t bits, std::initializer_list<std::int64_t> values) {
  Bytes out;
  std::uint32_t used = 0;
  // put writes the low n bits of value, highest first, and appends a fresh zero byte at each byte
  // boundary. Negative fields arrive as two's-complement bits, so bits 1 with −1, 0, −1, 0 gives
  // 00001 1010, that is 0x0D 0x00.
  auto put = [&](std::uint64_t value, std::uint32_t n) {
    for (std::uint32_t i = n; i-- > 0;) {
      if (used % 8 == 0) out.push_back(0);
      if ((value >> i) & 1) out.back() = static_cast<std::uint8_t>(out.back() | 0x80 >> (used % 8));
      ++used;
    }
  };
  put(bits, 5);
  for (const std::int64_t v : values) put(static_cast<std::uint64_t>(v), bits);
  return out;
}

// A movie: signature, version, the header's file length, then the body (the rectangle, frame
// rate and count and whatever follows), deflated for "CWS".
Bytes MovieBytes(const std::string& signature, std::uint8_t version, const Bytes& body,
                 std::uint32_t fileLength = 0) {
  // A zero length means the real one: eight header bytes plus the body, counted before deflation
  // even for "CWS".
  if (fileLength == 0) fileLength = static_cast<std::uint32_t>(8 + body.size());
  const Bytes start = Concat({ToBytes(signature), Bytes{version}, LE32(fileLength)});
  return Concat({start, signature == "CWS" ? Deflate(body) : body});
}

// The body of a movie with a rectangle, the frame-rate bytes (fraction first), a frame count and
// an end tag, filled up to at least `size` bytes (15 makes the smallest movie of 23 bytes).
Bytes Body(const Bytes& rect, std::uint8_t frac, std::uint8_t whole, std::uint16_t frames, std::size_t size = 15) {
  // The frame count is stored low byte first and is followed by a zero end tag. A one-byte
  // rectangle gives 1 + 4 + 2 = 7 bytes, which are padded to 15.
  Bytes body = Concat({rect, Bytes{frac, whole, static_cast<std::uint8_t>(frames), static_cast<std::uint8_t>(frames >> 8)},
                       Bytes{0, 0}});
  // Varied filler, so that a deflated body is not shorter than the plain one's 15 bytes.
  while (body.size() < size) body.push_back(static_cast<std::uint8_t>(body.size() * 37 + 11));
  return body;
}

struct Expected {
  std::int32_t xmin, xmax, ymin, ymax;
  std::uint8_t frac, whole;
  float rate;
  std::uint32_t frames;
};

void ExpectHeader(const TMovieHeader& h, const Expected& e, const std::string& what) {
  EXPECT_EQ(h.Rect(), (TMovieRect{e.xmin, e.xmax, e.ymin, e.ymax})) << what;
  EXPECT_EQ(h.FrameRateFrac, e.frac) << what;
  EXPECT_EQ(h.FrameRateInt, e.whole) << what;
  EXPECT_EQ(h.FrameRate, e.rate) << what;
  EXPECT_EQ(h.FrameCount, e.frames) << what;
}

// A body whose first deflate block carries a long code table: all 256 byte values, with
// frequencies falling off as 1/k in a shuffled order (so the code lengths vary from byte to
// byte), and matches of many lengths and distances, as a movie with bitmaps or sounds near its
// start has.
Bytes VariedBody(const Bytes& header) {
  std::uint32_t x = 20240601;
  // next steps a linear congruential generator and returns its top 24 bits; the fixed seed makes
  // the body the same on every run.
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  std::array<std::uint8_t, 256> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint8_t>(i);
  // A Fisher–Yates shuffle decides which byte value gets which frequency rank.
  for (std::size_t i = order.size() - 1; i > 0; --i) std::swap(order[i], order[next() % (i + 1)]);
  std::array<std::uint32_t, 256> cumulative{};
  std::uint32_t total = 0;
  // Rank k weighs 100000 / (k + 1): 100000 for rank 0, 50000 for rank 1, 390 for rank 255. The
  // running sums let upper_bound map a random pick to a rank.
  for (std::size_t k = 0; k < cumulative.size(); ++k) cumulative[k] = total += 100000 / static_cast<std::uint32_t>(k + 1);
  static constexpr std::size_t kLengths[] = {3, 4, 5, 6, 7, 8, 10, 12, 15, 20, 30, 50, 80, 130, 200, 258};
  // The given header stays at the front, so the movie reads the same fields as in the other rows.
  Bytes body = header;
  while (body.size() < 60000) {
    // Matches start only after 300 bytes and copy from at most 32000 bytes back, inside deflate's
    // 32 KiB window. Copying byte by byte lets a distance shorter than the length repeat its own
    // output.
    if (next() % 4 == 0 && body.size() > 300) {
      const std::size_t length = kLengths[next() % 16];
      const std::size_t distance = 1 + next() % std::min<std::size_t>(body.size() - 1, 32000);
      for (std::size_t k = 0; k < length; ++k) body.push_back(body[body.size() - distance]);
    } else {
      const std::uint32_t pick = next() % total;
      const auto k = std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin();
      body.push_back(order[static_cast<std::size_t>(k)]);
    }
  }
  return body;
}

}  // namespace

TEST(MovieHeader, ReadsTheFieldsPlainAndCompressed) {
  struct Row {
    const char* what;
    Bytes body;
    Expected e;
  };
  // Each row is read plain and compressed. For 550 x 400, the first byte 0x78 gives a field width
  // of 15 bits, and 550 pixels are 11000 twips; a fraction byte of 0x80 is 128 / 256 = 0.5.
  const Row rows[] = {
      // 23 bytes in all: the empty rectangle in byte 8, the rate in bytes 9 and 10, the count in 11 and 12.
      {"23-byte movie, empty rectangle", Body(Hex("00"), 0x00, 0x0C, 0x0102, 15), {0, 0, 0, 0, 0, 12, 12.0f, 0x0102}},
      {"24 frames per second", Body(Hex("00"), 0x00, 0x18, 1), {0, 0, 0, 0, 0, 24, 24.0f, 1}},
      {"24.5 frames per second", Body(Hex("00"), 0x80, 0x18, 1), {0, 0, 0, 0, 128, 24, 24.5f, 1}},
      {"fraction byte only", Body(Hex("00"), 0x01, 0x00, 1), {0, 0, 0, 0, 1, 0, 1.0f / 256, 1}},
      {"550 x 400 pixels", Body(Hex("78 00 05 5F 00 00 0F A0 00"), 0x00, 0x0C, 10), {0, 11000, 0, 8000, 0, 12, 12.0f, 10}},
      {"negative Xmin and Ymin", Body(Hex("26 26 20"), 0x00, 0x1E, 65535), {-4, 4, -4, 4, 0, 30, 30.0f, 65535}},
      {"one-bit fields", Body(RectBytes(1, {-1, 0, -1, 0}), 0, 1, 2), {-1, 0, -1, 0, 0, 1, 1.0f, 2}},
      {"31-bit extremes", Body(RectBytes(31, {-(1 << 30), (1 << 30) - 1, -1, 0}), 0xFF, 0xFF, 7),
       {-(1 << 30), (1 << 30) - 1, -1, 0, 255, 255, 255.0f + 255.0f / 256, 7}},
  };
  for (const auto& r : rows) {
    for (const std::string signature : {"FWS", "CWS"}) {
      const std::string what = std::string(r.what) + " (" + signature + ")";
      TMemoryStream s;
      Fill(s, MovieBytes(signature, 8, r.body));
      s.SetPosition(5);  // the reader starts from the beginning whatever the position
      TMovieHeader h;
      ASSERT_TRUE(ReadMovieHeader(s, h)) << what;
      EXPECT_EQ(h.SignatureText(), signature) << what;
      EXPECT_EQ(h.Version, 8) << what;
      // FileLength counts the plain bytes, so it is the same for both signatures even though the
      // compressed stream is shorter.
      EXPECT_EQ(h.FileLength, 8 + r.body.size()) << what;
      ExpectHeader(h, r.e, what);
    }
  }
}

TEST(MovieHeader, ReadsOnlyWhatTheStreamHolds) {
  // A 23-byte movie whose 31-bit rectangle needs 17 bytes but finds 15: the missing bits, the
  // frame rate and the frame count read as zeros. Ymax (0 and thirty ones) keeps 22 of its bits.
  const Bytes rect = RectBytes(31, {-1, 0, 0, (1 << 30) - 1});
  const Bytes movie = MovieBytes("FWS", 8, Bytes(rect.begin(), rect.begin() + 15), 0xFFFFFFFF);
  ASSERT_EQ(movie.size(), 23u);
  TMemoryStream s;
  Fill(s, movie);
  TMovieHeader h;
  ASSERT_TRUE(ReadMovieHeader(s, h));
  EXPECT_EQ(h.FileLength, 0xFFFFFFFFu);  // believed for the info record only
  // Ymax's 22 read bits are a zero and 21 ones, followed by nine zero bits: ((1 << 21) − 1) << 9.
  ExpectHeader(h, {-1, 0, 0, ((1 << 21) - 1) << 9, 0, 0, 0.0f, 0}, "cut rectangle");

  // A compressed movie whose zlib stream is cut: whatever inflates is used, the rest is zeros.
  const Bytes packed = MovieBytes("CWS", 6, Body(Hex("26 26 20"), 0x00, 0x18, 3, 40));
  // Only the 8 header bytes and 15 compressed bytes are present; the test requires only that
  // reading succeeds.
  Fill(s, Bytes(packed.begin(), packed.begin() + 23));
  ASSERT_TRUE(ReadMovieHeader(s, h));
}

TEST(MovieHeader, CompressedMoviesOfAnySize) {
  // A 15-byte body: a 9-byte rectangle, rate, count and end tag, shared by every row.
  const Bytes header = Body(Hex("78 00 05 5F 00 00 0F A0 00"), 0x00, 0x18, 42);
  const Expected e = {0, 11000, 0, 8000, 0, 24, 24.0f, 42};
  struct Row {
    const char* what;
    Bytes movie;
  };
  const Bytes varied = VariedBody(header);
  const Bytes variedPacked = Deflate(varied);
  // The fixture is what it claims: 127 compressed bytes do not yet give the 25 header bytes.
  ASSERT_LT(platform::InflateBytes(variedPacked.data(), 127, 25).size(), 25u);
  // In the long-body row the header is passed as the rectangle, so it comes first, and the outer
  // rate, count and filler follow it unread.
  const Row rows[] = {
      {"shorter than 135 bytes", MovieBytes("CWS", 6, header)},
      {"a long body", MovieBytes("CWS", 10, Body(header, 0, 0, 0, 300000))},
      {"a long code table in front of the first byte", MovieBytes("CWS", 9, varied)},
  };
  for (const auto& r : rows) {
    TMemoryStream s;
    Fill(s, r.movie);
    TMovieHeader h;
    ASSERT_TRUE(ReadMovieHeader(s, h)) << r.what;
    ExpectHeader(h, e, r.what);
  }
  // Ensures the first row covers movies shorter than 135 bytes.
  EXPECT_LT(rows[0].movie.size(), 135u);
}

TEST(MovieHeader, RefusesWhatIsNoMovieWithoutRaising) {
  const Bytes body = Body(Hex("26 26 20"), 0x00, 0x18, 1, 30);
  const Bytes plain = MovieBytes("FWS", 8, body);
  struct Row {
    const char* what;
    Bytes bytes;
    bool ok;
  };
  // Compressed movies need version 6 or higher, while plain ones take any version; fewer than 23
  // bytes, another signature or a lower-case one are refused.
  const Row rows[] = {
      {"empty stream", Bytes{}, false},
      {"3 bytes", ToBytes("FWS"), false},
      {"22 bytes", Bytes(plain.begin(), plain.begin() + 22), false},
      {"compressed version 5", MovieBytes("CWS", 5, body), false},
      {"compressed version 6", MovieBytes("CWS", 6, body), true},
      {"compressed version 255", MovieBytes("CWS", 255, body), true},
      {"plain version 5", MovieBytes("FWS", 5, body), true},
      {"plain version 0", MovieBytes("FWS", 0, body), true},
      {"lower-case signature", MovieBytes("fws", 8, body), false},
      {"LZMA signature", MovieBytes("ZWS", 13, body), false},
      {"no movie at all", ToBytes("GIF89a, a picture of 23 bytes or more"), false},
  };
  for (const auto& r : rows) {
    TMemoryStream s;
    Fill(s, r.bytes);
    TMovieInfo info;
    info.FrameCount = 777;
    EXPECT_EQ(ReadMovieInfo(s, info), r.ok) << r.what;
    if (!r.ok) {
      // On refusal the info keeps its preset frame count and its default version 0.
      EXPECT_EQ(info.FrameCount, 777u) << r.what;  // left as it was
      EXPECT_EQ(info.Version, 0) << r.what;
    }
    TMovieHeader h;
    // The same stream is read again; the reader starts from the beginning, so both readers agree.
    EXPECT_EQ(ReadMovieHeader(s, h), r.ok) << r.what;
  }
}

TEST(MovieHeader, CorruptCompressedMovieRaisesDecompressionError) {
  Bytes badHeader = MovieBytes("CWS", 8, Body(Hex("00"), 0, 24, 1, 40));
  // Byte 8 is the first zlib byte, right after the movie header.
  badHeader[8] = 0x00;  // the zlib header check fails
  Bytes badBlock = MovieBytes("CWS", 8, Body(Hex("00"), 0, 24, 1, 40));
  // Byte 10 follows the two-byte zlib header, so it starts the first deflate block.
  badBlock[10] = 0xFF;  // first block of the reserved type 3
  for (const Bytes& movie : {badHeader, badBlock}) {
    TMemoryStream s;
    Fill(s, movie);
    TMovieHeader h;
    // Unlike the refusals, corrupt compressed data raises, and ReadMovieInfo keeps the preset
    // frame count when it does.
    EXPECT_THROW(ReadMovieHeader(s, h), platform::EDecompressionError);
    TMovieInfo info;
    info.FrameCount = 777;
    EXPECT_THROW(ReadMovieInfo(s, info), platform::EDecompressionError);
    EXPECT_EQ(info.FrameCount, 777u);
  }
}

TEST(MovieInfo, SumsUpTheHeader) {
  const Bytes body = Body(Hex("26 26 20"), 0x80, 0x18, 300, 2000);
  struct Row {
    const char* what;
    Bytes movie;
    std::uint8_t family;
    bool compressed;
    float ratio;
  };
  const Bytes plain = MovieBytes("FWS", 1, body);
  const Bytes packed = MovieBytes("CWS", 9, body);
  const Bytes lengthOne = MovieBytes("FWS", 4, body, 1);
  const Bytes noLength = MovieBytes("FWS", 4, body);
  Bytes zeroLength = noLength;
  // Zeroes the four length bytes that follow the signature and version.
  std::fill(zeroLength.begin() + 4, zeroLength.begin() + 8, 0);
  // The ratio is StreamSize × 100 / FileLength: 100 for a plain movie, the packed size over the
  // plain size for "CWS", size × 100 for a length of 1, and 0 rather than a division by zero for a
  // length of 0. Versions 1, 4 and 9 give families 1, 2 and 3.
  const Row rows[] = {
      {"plain, version 1", plain, 1, false, 100.0f},
      {"compressed, version 9", packed, 3, true, static_cast<float>(static_cast<double>(packed.size()) * 100.0 / static_cast<double>(plain.size()))},
      // StreamSize * 100 overflows 32 bits for no movie; the ratio is worked out in floating point.
      {"file length 1", lengthOne, 2, false, static_cast<float>(static_cast<double>(lengthOne.size()) * 100.0)},
      {"file length 0", zeroLength, 2, false, 0.0f},
  };
  for (const auto& r : rows) {
    TMemoryStream s;
    Fill(s, r.movie);
    TMovieInfo info;
    ASSERT_TRUE(ReadMovieInfo(s, info)) << r.what;
    EXPECT_EQ(info.Family, r.family) << r.what;
    EXPECT_EQ(info.Compressed, r.compressed) << r.what;
    EXPECT_EQ(info.StreamSize, r.movie.size()) << r.what;
    EXPECT_FLOAT_EQ(info.CompressionRatio, r.ratio) << r.what;
    EXPECT_EQ(info.Rect(), (TMovieRect{-4, 4, -4, 4})) << r.what;
    EXPECT_EQ(info.FrameRate, 24.5f) << r.what;
    EXPECT_EQ(info.FrameRateInt, 24) << r.what;
    EXPECT_EQ(info.FrameRateFrac, 128) << r.what;
    EXPECT_EQ(info.FrameCount, 300u) << r.what;
  }
}

TEST(MovieInfo, SampleMoviesReadAlikeCompressedAndInflated) {
  QUILLON_SAMPLE_MOVIES_OR_SKIP(dir);
  int compressed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".swf") continue;
    TMemoryStream s;
    s.LoadFromFile(entry.path().string());
    const Bytes& bytes = s.Bytes();
    if (bytes.size() < 23) continue;
    const std::string signature(bytes.begin(), bytes.begin() + 3);
    TMovieInfo info;
    const bool ok = ReadMovieInfo(s, info);
    // The same acceptance rule as in the refusal table: plain, or compressed with version 6 or
    // above.
    EXPECT_EQ(ok, signature == "FWS" || (signature == "CWS" && bytes[3] >= 6)) << entry.path();
    if (!ok || signature != "CWS") continue;
    // The same movie stored plainly gives the same header.
    const Bytes body = platform::InflateBytes(bytes.data() + 8, bytes.size() - 8, 64);
    TMemoryStream plain;
    Fill(plain, Concat({ToBytes("FWS"), Bytes(bytes.begin() + 3, bytes.begin() + 8), body}));
    TMovieInfo expected;
    ASSERT_TRUE(ReadMovieInfo(plain, expected)) << entry.path();
    EXPECT_EQ(info.Rect(), expected.Rect()) << entry.path();
    EXPECT_EQ(info.FrameRate, expected.FrameRate) << entry.path();
    EXPECT_EQ(info.FrameCount, expected.FrameCount) << entry.path();
    EXPECT_NE(info.Rect(), TMovieRect{}) << entry.path();
    ++compressed;
  }
  // Requires at least one compressed sample, so the comparison actually ran.
  EXPECT_GT(compressed, 0);
}

TEST(MovieInfo, VersionFamiliesAndTheirNames) {
  // Versions 2 to 8 share family 2, and 9 and above share family 3.
  const std::pair<int, int> families[] = {{0, 0}, {1, 1}, {2, 2}, {8, 2}, {9, 3}, {10, 3}, {255, 3}};
  for (const auto& [version, family] : families)
    EXPECT_EQ(GetVersionFamily(static_cast<std::uint8_t>(version)), family) << version;
  struct Row {
    int family;
    const char* product;
    const char* maker;
  };
  const Row rows[] = {{0, "", ""},
                      {1, "FutureWave FutureSplash", "FutureWave"},
                      {2, "Macromedia Shockwave Flash", "Macromedia"},
                      {3, "Adobe Shockwave Flash", "Adobe"},
                      {4, "", ""}};
  for (const auto& r : rows) {
    // Index 0 asks for the product and 1 for the maker; any other index, or a family outside 1 to
    // 3, gives an empty string.
    EXPECT_EQ(GetFamilyName(static_cast<std::uint8_t>(r.family), 0), r.product) << r.family;
    EXPECT_EQ(GetFamilyName(static_cast<std::uint8_t>(r.family), 1), r.maker) << r.family;
    EXPECT_EQ(GetFamilyName(static_cast<std::uint8_t>(r.family), 2), "") << r.family;
  }
}

TEST(MovieInfo, FormatByteSizeWithEitherSeparator) {
  struct Row {
    std::int64_t bytes;
    int decimals;
    const char* point;
    const char* comma;
  };
  const std::int64_t KB = 1024;
  // Powers of 1024 pick the unit, and whole multiples print without decimals; 1048575 stays in KB
  // as 1024.00 because it is below the MB step. Negative values stay in bytes.
  const Row rows[] = {
      {0, 2, "0 b", "0 b"},
      {-5, 2, "-5 b", "-5 b"},
      {-2000, 2, "-2000 b", "-2000 b"},
      {1023, 2, "1023 b", "1023 b"},
      {1024, 2, "1 KB", "1 KB"},
      {1536, 2, "1.50 KB", "1,50 KB"},
      {1536, 1, "1.5 KB", "1,5 KB"},
      {1152, 2, "1.13 KB", "1,13 KB"},  // exactly 1.125: halves round away from zero
      {2048, 2, "2 KB", "2 KB"},
      {KB * KB - 1, 2, "1024.00 KB", "1024,00 KB"},
      {KB * KB, 2, "1 MB", "1 MB"},
      {1572864, 2, "1.50 MB", "1,50 MB"},
      {KB * KB * KB, 2, "1 GB", "1 GB"},
      {3 * KB * KB * KB * KB, 2, "3 TB", "3 TB"},
      {KB * KB * KB * KB * KB, 2, "1 PB", "1 PB"},
      {std::numeric_limits<std::int64_t>::max(), 2, "8 EB", "8 EB"},
  };
  // Clearing any set separator and forcing the C locale makes the point expected; the final reset
  // leaves no override for later tests.
  platform::ResetDecimalSeparator();
  std::setlocale(LC_NUMERIC, "C");
  for (const auto& r : rows) EXPECT_EQ(FormatByteSize(r.decimals, r.bytes), r.point) << r.bytes;
  platform::SetDecimalSeparator(",");
  for (const auto& r : rows) EXPECT_EQ(FormatByteSize(r.decimals, r.bytes), r.comma) << r.bytes;
  platform::ResetDecimalSeparator();
  EXPECT_EQ(platform::DecimalSeparator(), ".");
}

TEST(MovieInfo, DecimalSeparatorFollowsTheProcessLocale) {
  // A German locale gives the decimal comma: an installed one, or one compiled for the test.
  testsupport::TempDir dir;
  bool found = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  if (!found) {
    // localedef compiles the locale into the temporary folder, and LOCPATH points the C library
    // there, so setlocale can find it.
    testsupport::RunProgram("/bin/sh", {"-c", "localedef -i de_DE -f UTF-8 \"$0\"", dir.File("de_DE.UTF-8")});
    ::setenv("LOCPATH", dir.Path().c_str(), 1);
    found = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma";
  // After the reset, the separator comes from the locale; the last check shows it follows a later
  // locale change without another reset.
  platform::ResetDecimalSeparator();
  EXPECT_EQ(platform::DecimalSeparator(), ",");
  EXPECT_EQ(FormatByteSize(2, 1536), "1,50 KB");
  std::setlocale(LC_NUMERIC, "C");
  ::unsetenv("LOCPATH");
  EXPECT_EQ(FormatByteSize(2, 1536), "1.50 KB");
}

TEST(MovieInfo, RectangleConversions) {
  struct ToRect {
    TMovieRect in;
    bool toPixels;
    platform::TRect out;
  };
  // TMovieRect is ordered xmin, xmax, ymin, ymax, and TRect left, top, right, bottom. Pixels are
  // twips / 20 toward zero, so −25 becomes −1, 41 becomes 2, and the int32 minimum gives
  // −107374182.
  const ToRect toRect[] = {
      {{-25, 41, 0, 8000}, false, {-25, 0, 41, 8000}},
      {{-25, 41, 0, 8000}, true, {-1, 0, 2, 400}},  // divided toward zero
      {{-19, 19, -20, 20}, true, {0, -1, 0, 1}},
      {{std::numeric_limits<std::int32_t>::min(), 0, 0, 0}, true, {-107374182, 0, 0, 0}},
  };
  for (const auto& r : toRect) EXPECT_EQ(SWFRectToRect(r.in, r.toPixels), r.out);
  struct ToMovie {
    platform::TRect in;
    bool toTwips;
    TMovieRect out;
  };
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  // Going the other way, the edges are sorted into min and max: {0, 300, 550, 0} gives x from 0 to
  // 550 and y from 0 to 300 pixels, that is 11000 and 6000 twips.
  const ToMovie toMovie[] = {
      {{10, 0, -5, 400}, false, {-5, 10, 0, 400}},
      {{10, 0, -5, 400}, true, {-100, 200, 0, 8000}},
      {{0, 300, 550, 0}, true, {0, 11000, 0, 6000}},
      {{-big, 0, big, 0}, true, {std::numeric_limits<std::int32_t>::min(), big, 0, 0}},  // saturates
  };
  for (const auto& r : toMovie) EXPECT_EQ(RectToSWFRect(r.in, r.toTwips), r.out);
}

TEST(MovieInfo, ColourByteSwaps) {
  struct Row {
    std::uint32_t in;
    std::int32_t out;
  };
  // Bytes 0 and 2 swap and the top byte is dropped, so 0x00123456 gives 0x00563412 and 0x80000000
  // gives 0; both directions apply the same rule.
  const Row rows[] = {
      {0x00123456, 0x00563412}, {0x7F123456, 0x00563412}, {0xFFFFFFFF, 0x00FFFFFF},
      {0xFFFFFFFE, 0x00FEFFFF}, {0x80000000, 0},          {0, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(BGRToRGB(static_cast<std::int32_t>(r.in)), r.out) << std::hex << r.in;
    EXPECT_EQ(RGBToBGR(static_cast<std::int32_t>(r.in)), r.out) << std::hex << r.in;
  }
  EXPECT_EQ(RGBToBGR(BGRToRGB(0x00ABCDEF)), 0x00ABCDEF);
}

TEST(MovieInfo, FileSizeOfExactlyThePathGiven) {
  testsupport::TempDir dir;
  // '*' and '?' are taken literally: "a*b?.sw?" finds nothing, although as a wildcard it would
  // match both files written here.
  testsupport::WriteFileBytes(dir.File("a*b?.swf"), Bytes(10));
  testsupport::WriteFileBytes(dir.File("axxbz.swf"), Bytes(99));
  testsupport::WriteFileBytes(dir.File("movie.swf"), Bytes(1234));
  ASSERT_EQ(::symlink(dir.File("movie.swf").c_str(), dir.File("link.swf").c_str()), 0);
  EXPECT_EQ(GetFileSizeByName(dir.File("a*b?.swf")), 10);
  EXPECT_EQ(GetFileSizeByName(dir.File("a*b?.sw?")), 0);
  EXPECT_EQ(GetFileSizeByName(dir.File("movie.swf")), 1234);
  // A link is followed to its target's size; a missing path, a folder and an empty string all give
  // 0.
  EXPECT_EQ(GetFileSizeByName(dir.File("link.swf")), 1234);
  EXPECT_EQ(GetFileSizeByName(dir.File("missing.swf")), 0);
  EXPECT_EQ(GetFileSizeByName(dir.Path()), 0);
  EXPECT_EQ(GetFileSizeByName(""), 0);
}

TEST(MovieInfo, DocumentRecordAndItsException) {
  TMemoryStream bytes;
  TSWFData data;
  data.Location = "/tmp/movie.swf";
  data.Stream = &bytes;
  data.Media = TMediaKind::mkProjector;
  const TSWFData copy = data;
  EXPECT_EQ(copy.Stream, &bytes);  // the copy shares the stream
  EXPECT_EQ(copy.Location, data.Location);
  try {
    throw EInvalidSWDMedia();
  } catch (const platform::Exception& e) {
    // The message and class name are checked through the platform base class the exception is
    // caught as.
    EXPECT_EQ(e.Message(), "Invalid SWF stream.");
    EXPECT_STREQ(e.ClassName(), "EInvalidSWDMedia");
  }
}

// The movie container: header fields and setters, header size, and the plain and compressed save.
#include "swf/SWFStreamReader.h"

#include "platform/Exceptions.h"

#include "support/MovieFixtures.h"
#include "support/MovieSupport.h"

#include <gtest/gtest.h>

using namespace swf;
using swftest::Bytes;
using testsupport::Hex;
using testsupport::SavedMovie;

// A default-constructed movie has version 5, no compression, a coordinate factor of 1 and an empty
// body stream that it owns.
TEST(MovieContainer, StartsEmptyAtVersionFive) {
  TSWFStreamReader movie;
  EXPECT_EQ(movie.Version(), 5);
  EXPECT_FALSE(movie.Compressed());
  EXPECT_EQ(movie.CoordFactor(), 1);
  EXPECT_EQ(movie.GetBodyStream().Size(), 0);
  EXPECT_TRUE(movie.OwnsBody());
}

// The header is an 8-byte head (three signature bytes, the version and a 32-bit length), the RECT,
// then 2 bytes each for frame rate and frame count. An empty RECT is one byte, so 8 + 1 + 4 = 13.
// For Xmax 11000 each coordinate needs 15 signed bits, and 5 + 4 × 15 = 65 bits round up to 9
// bytes, so 8 + 9 + 4 = 21.
TEST(MovieContainer, HeaderSizeFollowsTheFrameRectangle) {
  TSWFStreamReader movie;
  EXPECT_EQ(movie.GetHeaderSize(), 13);
  movie.MovieRect = {0, 0, 11000, 8000};
  EXPECT_EQ(movie.GetHeaderSize(), 21);
  const Bytes out = SavedMovie(movie);
  EXPECT_EQ(out.size(), 21u);
  EXPECT_EQ(movie.FileLength(), 21u);
  // With no body the file is only the header: version 05 in the fourth byte, then the length 21
  // (0x15) little-endian in the next four.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), Hex("46 57 53 05 15 00 00 00"));
}

// The rate is 8.8 fixed point. 24 × 256 = 0x1800. 29.97 × 256 = 7672.32 is kept as 7672 = 0x1DF8.
// 300 does not fit the 8 integer bits.
TEST(MovieContainer, FrameRateIsEightDotEight) {
  TSWFStreamReader movie;
  movie.SetFrameRate(24);
  EXPECT_EQ(movie.FrameRate(), 0x1800);
  movie.SetFrameRate(29.97f);
  EXPECT_EQ(movie.FrameRate(), 0x1DF8);
  EXPECT_THROW(movie.SetFrameRate(300), platform::ERangeError);
}

// Turning compression on raises the version to at least 6 and stops SetVersion going below 6 while
// it is on. Turning it off keeps the raised version until the version is set again.
TEST(MovieContainer, CompressionKeepsVersionSixOrAbove) {
  TSWFStreamReader movie;
  movie.SetVersion(4);
  movie.SetCompressed(true);
  EXPECT_EQ(movie.Version(), 6);
  movie.SetVersion(4);
  EXPECT_EQ(movie.Version(), 6);
  movie.SetCompressed(false);
  EXPECT_EQ(movie.Version(), 6);
  movie.SetVersion(4);
  EXPECT_EQ(movie.Version(), 4);
  movie.SetVersion(5);
  movie.SetCompressed(true);
  EXPECT_EQ(movie.Version(), 6);
}

// Each of the three header setters calls the overridable Changed once.
TEST(MovieContainer, ChangedFollowsEachHeaderSetter) {
  struct Counting : TSWFStreamReader {
    int changes = 0;
    void Changed() override { ++changes; }
  } movie;
  movie.SetFrameRate(12);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  EXPECT_EQ(movie.changes, 3);
}

// With pixel coordinates the factor is 20, so 550 × 400 pixels become 11000 × 8000. The rate 12 is
// 12 × 256 = 0x0C00. A width of 0x7FFFFFFF pixels overflows when scaled by 20 and is refused.
TEST(MovieContainer, HeaderInPixels) {
  TSWFStreamReader movie(0, 0, 550, 400, 12, true);
  EXPECT_TRUE(movie.PixelCoords());
  EXPECT_EQ(movie.CoordFactor(), 20);
  EXPECT_EQ(movie.MovieRect, (TRect{0, 0, 11000, 8000}));
  EXPECT_EQ(movie.FrameRate(), 0x0C00);
  EXPECT_EQ(movie.Version(), 5);
  TSWFStreamReader twips(10, 20, 30, 40, 1, false);
  EXPECT_EQ(twips.MovieRect, (TRect{10, 20, 30, 40}));
  EXPECT_THROW(TSWFStreamReader(0, 0, 0x7FFFFFFF, 1, 12, true), platform::ERangeError);
}

// The length field gives the uncompressed size: 21 header bytes plus the 4-byte body make 25 =
// 0x19. The version 8 set before compression stays.
TEST(MovieContainer, CompressedSaveKeepsVersionEight) {
  TSWFStreamReader movie;
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.MovieRect = {0, 0, 11000, 8000};
  movie.GetBodyStream().WriteBuffer("\x40\x00\x00\x00", 4);
  const Bytes out = SavedMovie(movie);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), Hex("43 57 53 08 19 00 00 00"));
  const Bytes plain = swftest::Uncompress(out);
  EXPECT_EQ(plain.size(), 25u);
  EXPECT_EQ(Bytes(plain.end() - 4, plain.end()), Hex("40 00 00 00"));
  EXPECT_EQ(movie.Signature(), "CWS");
}

// Only StoreComputedFields fills in the computed length and version of the head. WriteHeader
// writes the fields as they stand, so calling it twice gives the same bytes.
TEST(MovieContainer, TheStoreStepSetsTheHeadAndTheHeaderWriterChangesNothing) {
  TSWFStreamReader movie;
  movie.MovieRect = {0, 0, 11000, 8000};
  movie.GetBodyStream().WriteBuffer("\x40\x00\x00\x00", 4);
  const auto head = [](const TSWFStreamReader& written) {
    platform::TMemoryStream out;
    written.WriteHeader(out, TBasedSWFStream::THeaderPart::Head);
    return Bytes(out.Memory(), out.Memory() + out.Size());
  };
  EXPECT_EQ(head(movie), Hex("46 57 53 05 00 00 00 00")) << "nothing computed before the store step";
  movie.StoreComputedFields();
  EXPECT_EQ(head(movie), Hex("46 57 53 05 19 00 00 00"));
  EXPECT_EQ(head(movie), Hex("46 57 53 05 19 00 00 00"));
  // A compressed movie of version 5 as read: the store step alone raises it to 6.
  platform::TMemoryStream read;
  const Bytes bytes = swftest::Compress(swftest::Movie(swftest::Tag(0), 5));
  read.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  read.SetPosition(0);
  TSWFStreamReader compressed(read);
  ASSERT_TRUE(compressed.Compressed());
  // Because the movie is compressed, the store step raises the read version 5 to 6 and sets the
  // length to 15.
  compressed.StoreComputedFields();
  EXPECT_EQ(head(compressed), Hex("43 57 53 06 0F 00 00 00"));
  EXPECT_EQ(SavedMovie(compressed), SavedMovie(compressed)) << "saving twice gives the same bytes";
}

// Each body size, from empty to 3 MiB, must give at least one progress report. Every report must
// be in stage stageCompress and within 0–100, and the output must uncompress to the 13-byte header
// plus the body.
TEST(MovieContainer, CompressedSaveProgressStaysInRange) {
  for (std::size_t bodySize : {std::size_t{0}, std::size_t{4}, std::size_t{22}, std::size_t{23}, std::size_t{3} << 20}) {
    SCOPED_TRACE(bodySize);
    TSWFStreamReader movie;
    movie.SetCompressed(true);
    Bytes body(bodySize);
    // The multiply and shift give a varying byte pattern. An empty body is not written at all.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    if (!body.empty()) movie.GetBodyStream().WriteBuffer(body.data(), static_cast<std::int64_t>(body.size()));
    std::vector<int> seen;
    movie.OnProgress = [&](TBasedSWFStream&, int percent, std::uint8_t stage) {
      EXPECT_EQ(stage, stageCompress);
      seen.push_back(percent);
    };
    const Bytes out = SavedMovie(movie);
    for (int percent : seen) {
      EXPECT_GE(percent, 0);
      EXPECT_LE(percent, 100);
    }
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(swftest::Uncompress(out).size(), 13 + bodySize);
  }
}

// A stream set from outside is used in place and not owned. Its 2 bytes follow the 13-byte header,
// 15 bytes in all.
TEST(MovieContainer, BodyStreamOwnership) {
  platform::TMemoryStream mine;
  mine.WriteBuffer("\x40\x00", 2);
  TSWFStreamReader movie;
  movie.SetBodyStream(mine);
  EXPECT_FALSE(movie.OwnsBody());
  EXPECT_EQ(&movie.GetBodyStream(), &mine);
  EXPECT_EQ(SavedMovie(movie).size(), 15u);
}

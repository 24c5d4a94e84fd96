/*
 * Tests for telling movies from projectors and for splitting and joining projectors. A movie is a
 * stream of at least 23 bytes starting with upper-case "FWS" or "CWS". A projector is a stream of
 * at least 23 bytes ending in an 8-byte trailer: ProjectorMarker, then a 32-bit movie size, with
 * the movie just in front of the trailer and the player before that. The tests check detection,
 * the positions it leaves behind, the kind ReadMovieOrProjector picks, and round trips through
 * WriteProjector, ExtractMovie and ExtractPlayer. SparseStream lets the 2 GiB limit be tested
 * without allocating it.
 */
#include "common/SWFMedia.h"
#include "platform/Exceptions.h"

#include "platform/MemoryStreamFill.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace common;
using platform::TMemoryStream;
using testsupport::Bytes;
using testsupport::Fill;
using testsupport::Concat;
using testsupport::LE32;
using testsupport::ToBytes;

namespace {

Bytes Contents(const TMemoryStream& s) { return s.Bytes(); }

// A movie of `size` bytes starting with the given signature.
Bytes Movie(const std::string& signature, std::size_t size) {
  // After the signature, each byte holds its own index, truncated to 8 bits.
  Bytes bytes = ToBytes(signature);
  while (bytes.size() < size) bytes.push_back(static_cast<std::uint8_t>(bytes.size()));
  return bytes;
}

// The trailer is the marker followed by the movie size, both little-endian 32-bit.
Bytes Trailer(std::uint32_t movieSize) { return Concat({LE32(ProjectorMarker), LE32(movieSize)}); }

// Runs ReadMovieOrProjector over a memory copy of the input and returns the copied bytes through
// output.
TMediaKind Read(const Bytes& input, Bytes& output) {
  TMemoryStream in, out;
  Fill(in, input);
  const TMediaKind kind = ReadMovieOrProjector(in, out);
  output = Contents(out);
  return kind;
}

// A read-only stream of any size that holds no memory: zeros but for the given bytes at its start
// and its end.
class SparseStream : public platform::TStream {
public:
  SparseStream(std::int64_t size, Bytes head, Bytes tail) : size_(size), head_(std::move(head)), tail_(std::move(tail)) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    // The count is clamped to what remains before size_. It is 0, never negative, when the
    // position is at or past the end.
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, size_ - position_));
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memset(out, 0, static_cast<std::size_t>(n));
    const std::int64_t tailStart = size_ - static_cast<std::int64_t>(tail_.size());
    // Head bytes and tail bytes are copied in. In between, p jumps to just before the tail,
    // because memset already zeroed that span; this keeps a 2 GiB read from looping byte by byte.
    for (std::int64_t p = position_; p < position_ + n; ++p) {
      if (p < static_cast<std::int64_t>(head_.size())) out[p - position_] = head_[static_cast<std::size_t>(p)];
      else if (p >= tailStart) out[p - position_] = tail_[static_cast<std::size_t>(p - tailStart)];
      else p = tailStart - 1;  // nothing but zeros up to the tail
    }
    position_ += n;
    return n;
  }
  // Takes every byte and keeps only their number.
  std::int64_t Write(const void*, std::int64_t count) override {
    position_ += count;
    // size_ grows to the furthest position written, so Size() reports how many bytes a sink
    // received.
    size_ = std::max(size_, position_);
    return count;
  }
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override {
    position_ = platform::MemorySeekTarget(position_, size_, offset, origin);
    return position_;
  }
  std::int64_t Size() override { return size_; }
  // The size is fixed at construction, except for growth through Write.
  void SetSize(std::int64_t) override {}

private:
  std::int64_t size_;
  std::int64_t position_ = 0;
  Bytes head_;
  Bytes tail_;
};

}  // namespace

TEST(Projector, MovieAndProjectorTests) {
  struct Row {
    const char* what;
    Bytes input;
    bool movie;
    bool projector;
  };
  const Bytes player = ToBytes("MZ-player");
  // 22 and 23 bytes are the limits: 14 zeros plus the 8-byte trailer is 22 bytes and is not a
  // projector, while 15 zeros plus the trailer is 23 bytes and is one. A movie followed by a
  // trailer passes both tests.
  const Row rows[] = {
      {"22-byte FWS file", Movie("FWS", 22), false, false},
      {"23-byte FWS file", Movie("FWS", 23), true, false},
      {"23-byte CWS file", Movie("CWS", 23), true, false},
      {"lower-case fws", Movie("fws", 40), false, false},
      {"mixed-case Cws", Movie("Cws", 40), false, false},
      {"ZWS is no signature here", Movie("ZWS", 40), false, false},
      {"projector", Concat({player, Movie("FWS", 30), Trailer(30)}), false, true},
      {"22-byte projector", Concat({Bytes(14, 0), Trailer(14)}), false, false},
      {"23-byte projector", Concat({Bytes(15, 0), Trailer(15)}), false, true},
      {"movie with a trailer", Concat({Movie("FWS", 30), Trailer(30)}), true, true},
      {"empty", Bytes{}, false, false},
  };
  for (const auto& r : rows) {
    TMemoryStream s;
    Fill(s, r.input);
    EXPECT_EQ(IsMovieStream(s), r.movie) << r.what;
    EXPECT_EQ(IsProjectorStream(s), r.projector) << r.what;
  }
  EXPECT_TRUE(IsMovieSignature("FWS"));
  EXPECT_FALSE(IsMovieSignature("FW"));
}

TEST(Projector, PositionsLeftBehindByTheTests) {
  TMemoryStream s;
  Fill(s, Concat({Movie("FWS", 30), Trailer(30)}));
  // The start position does not matter. The movie test leaves the stream just after the 3-byte
  // signature, and the projector test leaves it after the marker, 4 bytes before the end.
  s.SetPosition(5);
  EXPECT_TRUE(IsMovieStream(s));
  EXPECT_EQ(s.Position(), 3);
  EXPECT_TRUE(IsProjectorStream(s));
  EXPECT_EQ(s.Position(), s.Size() - 4);
}

TEST(Projector, ReadMovieOrProjectorKinds) {
  const Bytes movie = Movie("CWS", 40);
  Bytes out;
  // A movie is taken whole, a trailer behind it included.
  const Bytes movieWithTrailer = Concat({movie, Trailer(40)});
  // The movie test wins, so a movie followed by a trailer is reported as mkSWF and copied with its
  // trailer.
  EXPECT_EQ(Read(movieWithTrailer, out), TMediaKind::mkSWF);
  EXPECT_EQ(out, movieWithTrailer);
  // The movie of a projector is handed over unchecked, whatever it holds.
  const Bytes notAMovie = ToBytes("these bytes are no movie at all");
  EXPECT_EQ(Read(Concat({ToBytes("player"), notAMovie, Trailer(static_cast<std::uint32_t>(notAMovie.size()))}), out),
            TMediaKind::mkProjector);
  EXPECT_EQ(out, notAMovie);
  // A 22-byte movie is too short, and plain text has neither a signature nor a trailer, so both
  // give mkNone.
  EXPECT_EQ(Read(Movie("FWS", 22), out), TMediaKind::mkNone);
  EXPECT_EQ(Read(ToBytes("plain text that is long enough to test"), out), TMediaKind::mkNone);
}

TEST(Projector, EmptyPlayerPartAndEmptyMovie) {
  const Bytes movie = Movie("FWS", 30);
  TMemoryStream proj, out;
  Fill(proj, Concat({movie, Trailer(30)}));
  // Movie fills everything in front of the trailer: the player part is empty.
  EXPECT_TRUE(ExtractPlayer(proj, out));
  EXPECT_EQ(out.Size(), 0);
  EXPECT_TRUE(ExtractMovie(proj, out));
  EXPECT_EQ(Contents(out), movie);

  TMemoryStream zero, zeroOut;
  Fill(zero, Concat({ToBytes("player bytes of a projector"), Trailer(0)}));
  // A movie size of 0 in the trailer extracts an empty movie and succeeds.
  EXPECT_TRUE(ExtractMovie(zero, zeroOut));
  EXPECT_EQ(zeroOut.Size(), 0);
}

TEST(Projector, MovieSizeLargerThanTheFileRaisesBeforeWriting) {
  TMemoryStream proj, out;
  // The trailer claims 37 movie bytes, but only 6 + 30 = 36 lie in front of it. Both extracts
  // raise EReadError, and out stays empty.
  Fill(proj, Concat({ToBytes("player"), Movie("FWS", 30), Trailer(37)}));
  EXPECT_THROW(ExtractMovie(proj, out), platform::EReadError);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_THROW(ExtractPlayer(proj, out), platform::EReadError);
  Bytes ignored;
  // A size of 0xFFFFFFFF also raises EReadError instead of wrapping around.
  EXPECT_THROW(Read(Concat({ToBytes("player"), Movie("FWS", 30), Trailer(0xFFFFFFFF)}), ignored),
               platform::EReadError);
}

TEST(Projector, ExtractPlayerNeedsOnlyATrailer) {
  TMemoryStream proj, out;
  Fill(proj, Concat({ToBytes("pl"), Trailer(0)}));  // 10 bytes: below the 23 of the tests
  EXPECT_TRUE(ExtractPlayer(proj, out));
  EXPECT_EQ(Contents(out), ToBytes("pl"));
  TMemoryStream tiny;
  Fill(tiny, Bytes(7, 0));
  // Seven bytes cannot hold the 8-byte trailer, so both calls return false without throwing.
  EXPECT_FALSE(ExtractPlayer(tiny, out));
  EXPECT_FALSE(ExtractMovie(tiny, out));
}

TEST(Projector, WriteThenExtractRoundTrip) {
  // The round trip is run once with an empty player and once with a non-empty one.
  for (const Bytes& player : {Bytes{}, ToBytes("MZ\x90\x00 a player executable")}) {
    const Bytes movie = Movie("CWS", 200);
    TMemoryStream p, m, projector;
    Fill(p, player);
    Fill(m, movie);
    ASSERT_TRUE(WriteProjector(p, m, projector));
    // The output is player, then movie, then a trailer holding the movie's 200 bytes.
    EXPECT_EQ(Contents(projector), Concat({player, movie, Trailer(200)}));
    TMemoryStream movieOut, playerOut;
    EXPECT_TRUE(ExtractMovie(projector, movieOut));
    EXPECT_EQ(Contents(movieOut), movie);
    EXPECT_TRUE(ExtractPlayer(projector, playerOut));
    EXPECT_EQ(Contents(playerOut), player);
  }
}

TEST(Projector, WriteProjectorRefusesANonMovie) {
  TMemoryStream p, m, out;
  Fill(p, ToBytes("player"));
  Fill(m, Movie("FWS", 22));
  // out already holds bytes and sits at position 2, so the test can show that a refused write
  // leaves both the contents and the position as they were.
  Fill(out, ToBytes("kept"));
  out.SetPosition(2);
  EXPECT_FALSE(WriteProjector(p, m, out));
  EXPECT_EQ(Contents(out), ToBytes("kept"));
  EXPECT_EQ(out.Position(), 2);
}

TEST(Projector, ReadMovieOrProjectorFileOpensAndCloses) {
  testsupport::TempDir dir;
  const Bytes movie = Movie("FWS", 30);
  testsupport::WriteFileBytes(dir.File("p.exe"), Concat({ToBytes("player"), movie, Trailer(30)}));
  TMemoryStream out;
  EXPECT_EQ(ReadMovieOrProjectorFile(dir.File("p.exe"), out), TMediaKind::mkProjector);
  EXPECT_EQ(Contents(out), movie);
  // Closed again: the file can be created over.
  EXPECT_NO_THROW(platform::TFileStream(dir.File("p.exe"), platform::fmCreate));
  // A missing file raises EFOpenError instead of returning mkNone.
  EXPECT_THROW(ReadMovieOrProjectorFile(dir.File("missing"), out), platform::EFOpenError);
}

// Positions are 32-bit: a stream of 2 GiB or more is refused with EReadError before anything is
// copied, and a projector that would reach 2 GiB is not written at all.
TEST(Projector, TwoGigabytesAreRefused) {
  // 2^31 = 2147483648 bytes, the first size that no longer fits a signed 32-bit position.
  constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
  SparseStream hugeMovie(k2GiB, ToBytes("FWS"), {});
  SparseStream hugeProjector(k2GiB, ToBytes("MZ"), Trailer(100));
  TMemoryStream out;
  EXPECT_THROW(IsMovieStream(hugeMovie), platform::EReadError);
  EXPECT_THROW(IsProjectorStream(hugeProjector), platform::EReadError);
  EXPECT_THROW(ExtractMovie(hugeProjector, out), platform::EReadError);
  EXPECT_THROW(ExtractPlayer(hugeProjector, out), platform::EReadError);
  EXPECT_THROW(ReadMovieOrProjector(hugeProjector, out), platform::EReadError);
  // None of the raising calls wrote to out.
  EXPECT_EQ(out.Size(), 0);

  // Just below the limit a projector still reads.
  SparseStream largest(k2GiB - 1, ToBytes("MZ"), Trailer(100));
  EXPECT_TRUE(IsProjectorStream(largest));
  EXPECT_TRUE(ExtractMovie(largest, out));
  // The 100 movie bytes are the zeros in front of the trailer.
  EXPECT_EQ(out.Size(), 100);

  const Bytes movie = Movie("FWS", 30);
  TMemoryStream m;
  Fill(m, movie);
  struct Row {
    const char* what;
    std::int64_t playerSize;
    bool written;
  };
  // The largest player is k2GiB - 1 - 30 - 8 bytes, so player + 30-byte movie + 8-byte trailer
  // totals 2^31 - 1 bytes. One byte more totals exactly 2^31 and raises EWriteError. A player that
  // is itself 2 GiB is refused when it is read, with EReadError.
  const Row rows[] = {
      {"largest projector", k2GiB - 1 - 30 - 8, true},
      {"one byte more", k2GiB - 30 - 8, false},
      {"player of 2 GiB", k2GiB, false},
  };
  for (const Row& r : rows) {
    SparseStream player(r.playerSize, {}, {});
    if (r.written) {
      SparseStream sink(0, {}, {});  // counts what is written without holding it
      EXPECT_TRUE(WriteProjector(player, m, sink)) << r.what;
      EXPECT_EQ(sink.Size(), k2GiB - 1) << r.what;
      continue;
    }
    TMemoryStream kept;
    Fill(kept, ToBytes("kept"));
    if (r.playerSize >= k2GiB)
      EXPECT_THROW(WriteProjector(player, m, kept), platform::EReadError) << r.what;
    else
      EXPECT_THROW(WriteProjector(player, m, kept), platform::EWriteError) << r.what;
    // A refused projector leaves the output stream untouched.
    EXPECT_EQ(Contents(kept), ToBytes("kept")) << r.what;
  }
}

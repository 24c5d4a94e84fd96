#include "common/SWFMedia.h"
#include "platform/Exceptions.h"

#include "platform/MemoryStreamFill.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
  Bytes bytes = ToBytes(signature);
  while (bytes.size() < size) bytes.push_back(static_cast<std::uint8_t>(bytes.size()));
  return bytes;
}

Bytes Trailer(std::uint32_t movieSize) { return Concat({LE32(ProjectorMarker), LE32(movieSize)}); }

TMediaKind Read(const Bytes& input, Bytes& output) {
  TMemoryStream in, out;
  Fill(in, input);
  const TMediaKind kind = ReadMovieOrProjector(in, out);
  output = Contents(out);
  return kind;
}

}  // namespace

TEST(Projector, MovieAndProjectorTests) {
  struct Row {
    const char* what;
    Bytes input;
    bool movie;
    bool projector;
  };
  const Bytes player = ToBytes("MZ-player");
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
  EXPECT_EQ(Read(movieWithTrailer, out), TMediaKind::mkSWF);
  EXPECT_EQ(out, movieWithTrailer);
  // The movie of a projector is handed over unchecked, whatever it holds.
  const Bytes notAMovie = ToBytes("these bytes are no movie at all");
  EXPECT_EQ(Read(Concat({ToBytes("player"), notAMovie, Trailer(static_cast<std::uint32_t>(notAMovie.size()))}), out),
            TMediaKind::mkProjector);
  EXPECT_EQ(out, notAMovie);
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
  EXPECT_TRUE(ExtractMovie(zero, zeroOut));
  EXPECT_EQ(zeroOut.Size(), 0);
}

TEST(Projector, MovieSizeLargerThanTheFileRaisesBeforeWriting) {
  TMemoryStream proj, out;
  Fill(proj, Concat({ToBytes("player"), Movie("FWS", 30), Trailer(37)}));
  EXPECT_THROW(ExtractMovie(proj, out), platform::EReadError);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_THROW(ExtractPlayer(proj, out), platform::EReadError);
  Bytes ignored;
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
  EXPECT_FALSE(ExtractPlayer(tiny, out));
  EXPECT_FALSE(ExtractMovie(tiny, out));
}

TEST(Projector, WriteThenExtractRoundTrip) {
  for (const Bytes& player : {Bytes{}, ToBytes("MZ\x90\x00 a player executable")}) {
    const Bytes movie = Movie("CWS", 200);
    TMemoryStream p, m, projector;
    Fill(p, player);
    Fill(m, movie);
    ASSERT_TRUE(WriteProjector(p, m, projector));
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
  EXPECT_THROW(ReadMovieOrProjectorFile(dir.File("missing"), out), platform::EFOpenError);
}

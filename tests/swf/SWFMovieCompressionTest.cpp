// Compressed movies: the body a load gives for zlib streams of every kind (whole, longer than the
// header says, cut, corrupt), from memory and from other streams, and the compressed save, one
// zlib stream that zlib itself inflates, into any stream.
#include "swf/SWFStreamReader.h"

#include "platform/Exceptions.h"

#include "support/MovieFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include <zlib.h>

using namespace swf;
using swftest::Bytes;
using swftest::Movie;
using swftest::Tag;
using testsupport::Concat;
using testsupport::Hex;

namespace {

// A stream over bytes in memory that is no memory stream, so readers cannot take its memory.
class TOtherStream : public platform::TStream {
public:
  explicit TOtherStream(const Bytes& bytes = {}) {
    inner_.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    inner_.SetPosition(0);
  }
  std::int64_t Read(void* buffer, std::int64_t count) override { return inner_.Read(buffer, count); }
  std::int64_t Write(const void* buffer, std::int64_t count) override { return inner_.Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override { return inner_.Seek(offset, origin); }
  void SetSize(std::int64_t size) override { inner_.SetSize(size); }
  Bytes Contents() const { return inner_.Bytes(); }

private:
  platform::TMemoryStream inner_;
};

// Tags whose bodies compress somewhat, of about `size` bytes in all, then End.
Bytes Tags(std::size_t size, bool random = false) {
  std::mt19937 generator(5);
  Bytes tags;
  std::uint16_t id = 1;
  while (tags.size() < size) {
    Bytes body = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0, 0, 0};
    for (std::size_t i = 0; i < 3000; ++i)
      body.push_back(static_cast<std::uint8_t>(random ? generator() : 'a' + generator() % 4 + (i / 100) % 7));
    for (const Bytes& tag : {Tag(87, body), Tag(1)}) tags.insert(tags.end(), tag.begin(), tag.end());
    ++id;
  }
  return Concat({tags, Tag(0)});
}

std::unique_ptr<TSWFStreamReader> Load(const Bytes& movie) {
  auto stream = swftest::StreamOf(movie);
  return std::make_unique<TSWFStreamReader>(*stream);
}

Bytes BodyOf(TSWFStreamReader& reader) { return reader.GetBodyStream().Bytes(); }

void SetLength(Bytes& movie, std::uint32_t length) {
  const Bytes le = testsupport::LE32(length);
  std::copy(le.begin(), le.end(), movie.begin() + 4);
}

// zlib's own inflate of a whole stream: the bytes, when the stream is intact (checksum included),
// ends where the bytes end and holds exactly `size` bytes.
std::optional<Bytes> ZlibInflated(const std::uint8_t* data, std::size_t length, std::size_t size) {
  Bytes out(size + 1);
  uLongf outLength = static_cast<uLongf>(out.size());
  uLong inLength = static_cast<uLong>(length);
  if (::uncompress2(out.data(), &outLength, data, &inLength) != Z_OK || inLength != length || outLength != size)
    return std::nullopt;
  out.resize(outLength);
  return out;
}

}  // namespace

TEST(CompressedMovies, LoadTheBodyTheHeaderAnnounces) {
  const Bytes body = Concat({Tag(9, Hex("FF 00 00")), Tags(5000), Tag(1), Tag(0)});
  const Bytes plain = Movie(body);
  const Bytes whole = swftest::Compress(plain);
  const auto length = static_cast<std::uint32_t>(plain.size());
  Bytes announcesLess = whole;
  SetLength(announcesLess, length - 3);
  // The stream's last byte, a byte of its Adler-32 check, flipped (a compressed stream is never
  // empty, and the guard says so to the compiler, which otherwise reports a write before the
  // start of an empty vector).
  const auto flipLast = [](Bytes bytes) {
    if (!bytes.empty()) bytes.back() ^= 0x01;
    return bytes;
  };
  const Bytes announcesLessBadCheck = flipLast(announcesLess);
  const Bytes badCheck = flipLast(whole);
  struct Row {
    const char* name;
    Bytes movie;
    // The body loaded; none when the load raises.
    std::optional<Bytes> body;
  };
  const Row rows[] = {
      {"whole", whole, body},
      {"bytes behind the zlib stream", Concat({whole, Hex("00 11 22 33 44")}), body},
      {"the header announces less than the stream holds", announcesLess, Bytes(body.begin(), body.end() - 3)},
      // The checksum lies behind what is read.
      {"announces less, checksum wrong", announcesLessBadCheck, Bytes(body.begin(), body.end() - 3)},
      // Everything announced is there before the cut.
      {"the checksum cut off", Bytes(whole.begin(), whole.end() - 4), body},
      {"the checksum wrong", badCheck, std::nullopt},
      {"the stream cut short", Bytes(whole.begin(), whole.end() - 24), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool fromMemory : {true, false}) {
      SCOPED_TRACE(fromMemory ? "from memory" : "from another stream");
      auto load = [&] {
        if (fromMemory) return Load(row.movie);
        TOtherStream stream(row.movie);
        return std::make_unique<TSWFStreamReader>(stream);
      };
      if (!row.body) {
        EXPECT_THROW(load(), platform::Exception);
        continue;
      }
      auto reader = load();
      EXPECT_EQ(reader->FrameRate(), 0x0C00);
      EXPECT_EQ(reader->FrameCount, 1);
      EXPECT_SAME_MOVIE_BODY(*row.body, BodyOf(*reader));
      EXPECT_EQ(reader->GetBodyStream().Position(), 0);
    }
  }
}

// One reader saving movies of changing sizes in turn: the block a compressed save into another
// stream deflates into, kept from the save before, and a memory output sized once for a plain
// save, give each movie its own bytes.
TEST(CompressedMovies, SavesOfChangingSizesFromOneReader) {
  TSWFStreamReader reader;
  for (const std::size_t size : {std::size_t{200000}, std::size_t{10}, std::size_t{600000}}) {
    SCOPED_TRACE(size);
    const Bytes body = Tags(size, true);
    auto source = swftest::StreamOf(Movie(body));
    reader.LoadFromStream(*source);
    reader.ReadTags(true, false);
    reader.RebuildBody();
    reader.SetCompressed(false);
    platform::TMemoryStream plain;
    plain.WriteBuffer("ab", 2);
    reader.SaveToStream(plain);
    EXPECT_EQ(plain.Bytes(), Concat({Hex("61 62"), Movie(body)}));
    EXPECT_EQ(plain.Position(), plain.Size());
    platform::TMemoryStream over;
    over.SetSize(static_cast<std::int64_t>(body.size()) * 2);
    over.SetPosition(1);
    reader.SaveToStream(over);
    EXPECT_EQ(Bytes(over.Memory() + 1, over.Memory() + 1 + plain.Size() - 2), Movie(body));
    EXPECT_EQ(over.Size(), static_cast<std::int64_t>(body.size()) * 2);

    reader.SetCompressed(true);
    platform::TMemoryStream memory;
    reader.SaveToStream(memory);
    TOtherStream other;
    reader.SaveToStream(other);
    EXPECT_EQ(other.Contents(), memory.Bytes());
    EXPECT_SAME_MOVIE_BODY(body, BodyOf(*Load(other.Contents())));
  }
}

TEST(CompressedMovies, SaveOneZlibStreamThatZlibInflates) {
  const Bytes bodies[] = {{}, Concat({Tag(1), Tag(0)}), Tags(3u << 20), Tags(1u << 20, true)};
  for (const Bytes& body : bodies) {
    SCOPED_TRACE(body.size());
    auto reader = Load(Movie(body, 8, Hex("78 00 05 5F 00 00 0F A0 00 00 18 01 00")));
    const Bytes plain = [&] {
      platform::TMemoryStream out;
      reader->SaveToStream(out);
      return Bytes(out.Bytes());
    }();
    reader->SetCompressed(true);
    // Into a new memory stream, behind bytes a memory stream holds, over the middle of a memory
    // stream, and into a stream that is no memory stream: the same bytes.
    platform::TMemoryStream fresh;
    reader->SaveToStream(fresh);
    const Bytes saved = fresh.Bytes();
    platform::TMemoryStream behind;
    behind.WriteBuffer("prefix", 6);
    reader->SaveToStream(behind);
    EXPECT_EQ(behind.Bytes(), Concat({testsupport::ToBytes("prefix"), saved}));
    EXPECT_EQ(behind.Position(), behind.Size());
    platform::TMemoryStream middle;
    middle.SetSize(static_cast<std::int64_t>(saved.size()) + 10);
    middle.SetPosition(4);
    reader->SaveToStream(middle);
    EXPECT_EQ(Bytes(middle.Memory() + 4, middle.Memory() + 4 + saved.size()), saved);
    EXPECT_EQ(middle.Position(), 4 + static_cast<std::int64_t>(saved.size()));
    TOtherStream other;
    reader->SaveToStream(other);
    EXPECT_EQ(other.Contents(), saved);

    ASSERT_GT(saved.size(), 8u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), Hex("43 57 53 08"));
    EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 8), Bytes(plain.begin() + 4, plain.begin() + 8));
    const auto rest = ZlibInflated(saved.data() + 8, saved.size() - 8, plain.size() - 8);
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(*rest, Bytes(plain.begin() + 8, plain.end()));
    EXPECT_SAME_MOVIE_BODY(body, BodyOf(*Load(saved)));
  }
}

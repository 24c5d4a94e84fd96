// The tag walk on a synthetic movie of about 100 MB (many tags of all sizes, most of them raw,
// some sprites with sub-tags), beside a plain memory copy of the same bytes:
//   ReadTags with objects, RebuildBody, and SaveToStream plain and compressed.
// Each benchmark reports the movie's bytes per second.
#include "BenchMovies.h"

#include "swf/SWFStreamReader.h"

#include "platform/Streams.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t MovieBodySize = 100u << 20;

// A tag of `length` bytes, every fourth of them random.
void AppendTag(Bytes& out, std::uint16_t code, std::size_t length, std::mt19937& random) {
  Bytes body(length);
  for (std::size_t i = 0; i < length; i += 4) body[i] = static_cast<std::uint8_t>(random());
  bench::AppendTag(out, code, body.data(), body.size());
}

// A sprite of a few frames: placements (raw here), ShowFrames and End.
void AppendSprite(Bytes& out, std::uint16_t id, std::mt19937& random) {
  Bytes body = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 4, 0};
  for (int frame = 0; frame < 4; ++frame) {
    AppendTag(body, 26, 6 + random() % 20, random);
    AppendTag(body, 1, 0, random);
  }
  AppendTag(body, 0, 0, random);
  bench::AppendTag(out, 39, body.data(), body.size());
}

const Bytes& SyntheticMovie() {
  static const Bytes movie = [] {
    std::mt19937 random(12345);
    Bytes body;
    body.reserve(MovieBodySize + (1 << 20));
    AppendTag(body, 69, 4, random);
    AppendTag(body, 9, 3, random);
    std::uint16_t id = 1;
    while (body.size() < MovieBodySize) {
      const auto pick = static_cast<unsigned>(random() % 100);
      if (pick < 55) AppendTag(body, 26, 5 + random() % 58, random);          // small
      else if (pick < 85) AppendTag(body, 2, 63 + random() % 2000, random);   // shapes
      else if (pick < 93) AppendTag(body, 6, 2000 + random() % 60000, random); // bitmaps
      else if (pick < 97) AppendSprite(body, id++, random);
      else AppendTag(body, 1, 0, random);
    }
    AppendTag(body, 0, 0, random);
    return bench::PlainMovie(10, 0xFFFF, body);
  }();
  return movie;
}

std::unique_ptr<swf::TSWFStreamReader> LoadSynthetic() { return bench::LoadMovie(SyntheticMovie()); }

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(SyntheticMovie().size()));
}

// The yardstick: the movie's bytes copied into a freshly allocated buffer.
void BM_MemoryCopy(benchmark::State& state) {
  const Bytes& movie = SyntheticMovie();
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[movie.size()]);
    std::memcpy(copy.get(), movie.data(), movie.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// The same into a buffer allocated once, whose pages are already there.
void BM_MemoryCopyWarm(benchmark::State& state) {
  const Bytes& movie = SyntheticMovie();
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[movie.size()]);
  std::memset(copy.get(), 0, movie.size());
  for (auto _ : state) {
    std::memcpy(copy.get(), movie.data(), movie.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_ReadTags(benchmark::State& state) {
  auto reader = LoadSynthetic();
  for (auto _ : state) {
    reader->ReadTags(true, false);
    benchmark::DoNotOptimize(reader->TagList.data());
  }
  state.counters["tags"] = static_cast<double>(reader->TagList.size());
  SetBytes(state);
}

void BM_RebuildBody(benchmark::State& state) {
  auto reader = LoadSynthetic();
  reader->ReadTags(true, false);
  for (auto _ : state) reader->RebuildBody();
  SetBytes(state);
}

void BM_SaveToStream(benchmark::State& state) {
  auto reader = LoadSynthetic();
  for (auto _ : state) {
    platform::TMemoryStream out;
    reader->SaveToStream(out);
    benchmark::DoNotOptimize(out.Memory());
  }
  SetBytes(state);
}

void BM_SaveToStreamCompressed(benchmark::State& state) {
  auto reader = LoadSynthetic();
  reader->SetCompressed(true);
  for (auto _ : state) {
    platform::TMemoryStream out;
    reader->SaveToStream(out);
    benchmark::DoNotOptimize(out.Memory());
  }
  SetBytes(state);
}

void BM_LoadFromStream(benchmark::State& state) {
  const Bytes& movie = SyntheticMovie();
  platform::TMemoryStream stream;
  stream.WriteBuffer(movie.data(), static_cast<std::int64_t>(movie.size()));
  for (auto _ : state) {
    swf::TSWFStreamReader reader(stream);
    benchmark::DoNotOptimize(reader.GetBodyStream().Memory());
  }
  SetBytes(state);
}

}  // namespace

BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryCopyWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTags)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildBody)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveToStreamCompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();

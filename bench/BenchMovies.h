// What the movie benchmarks share: the median of repeated runs, the uncompressed rest of a movie,
// the two movies built for them (a large one of the sample movies' tags repeated, and one whose
// payloads do not compress) and the gathering of movie files from names and folders.
#pragma once

#include "swf/SWFStreamReader.h"

#include "platform/Streams.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

inline double minTime = 0.2;  // seconds spent on each measurement at least

// The median time of op in microseconds: at least 3 runs, and more until minTime has passed.
// untimed runs before each op outside the measurement (to drop what the last run made).
inline double Median(const std::function<void()>& op, const std::function<void()>& untimed = {}) {
  std::vector<double> times;
  const auto start = Clock::now();
  while (times.size() < 3 ||
         (std::chrono::duration<double>(Clock::now() - start).count() < minTime && times.size() < 20000)) {
    if (untimed) untimed();
    const auto t0 = Clock::now();
    op();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

inline std::uint32_t LE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void PutLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Everything after the 8-byte head, uncompressed.
inline Bytes Rest(const Bytes& movie) {
  if (movie[0] == 'F') return Bytes(movie.begin() + 8, movie.end());
  Bytes out(LE32(movie.data() + 4) - 8);
  uLongf size = static_cast<uLongf>(out.size());
  const int ret = ::uncompress(out.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8));
  if (ret != Z_OK && ret != Z_BUF_ERROR) throw std::runtime_error("the movie's zlib stream does not inflate");
  out.resize(size);
  return out;
}

inline Bytes ZlibCompress(const std::uint8_t* data, std::size_t size) {
  uLongf bound = ::compressBound(static_cast<uLong>(size));
  Bytes out(bound);
  if (::compress2(out.data(), &bound, data, static_cast<uLong>(size), 6) != Z_OK)
    throw std::runtime_error("zlib cannot compress");
  out.resize(bound);
  return out;
}

// A compressed movie of the head's signature bytes, version and the uncompressed rest.
inline Bytes CompressedMovie(std::uint8_t version, const Bytes& rest) {
  Bytes movie = {'C', 'W', 'S', version, 0, 0, 0, 0};
  PutLE32(movie.data() + 4, static_cast<std::uint32_t>(8 + rest.size()));
  const Bytes packed = ZlibCompress(rest.data(), rest.size());
  movie.insert(movie.end(), packed.begin(), packed.end());
  return movie;
}

inline void AppendTag(Bytes& out, std::uint16_t code, const std::uint8_t* body, std::size_t length) {
  const bool isLong = length >= 63;
  const auto word = static_cast<std::uint16_t>(code << 6 | (isLong ? 63 : length));
  out.push_back(static_cast<std::uint8_t>(word));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
  if (isLong)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  out.insert(out.end(), body, body + length);
}

// The frame part of a header: RECT 0 0 11000 8000 twips, 24 frames a second, one frame.
inline const Bytes FramePart = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x18, 0x01, 0x00};

// An uncompressed movie of the version and the tags: the header's frame part with the frame
// count given, then the tags as they stand.
inline Bytes PlainMovie(std::uint8_t version, std::uint16_t frameCount, const Bytes& tags) {
  Bytes movie = {'F', 'W', 'S', version, 0, 0, 0, 0};
  movie.reserve(8 + FramePart.size() + tags.size());
  movie.insert(movie.end(), FramePart.begin(), FramePart.end());
  movie[movie.size() - 2] = static_cast<std::uint8_t>(frameCount);
  movie[movie.size() - 1] = static_cast<std::uint8_t>(frameCount >> 8);
  movie.insert(movie.end(), tags.begin(), tags.end());
  PutLE32(movie.data() + 4, static_cast<std::uint32_t>(movie.size()));
  return movie;
}

// A reader over a copy of the movie's bytes (header read, body loaded, no tags read yet).
inline std::unique_ptr<swf::TSWFStreamReader> LoadMovie(const Bytes& movie) {
  platform::TMemoryStream stream;
  stream.WriteBuffer(movie.data(), static_cast<std::int64_t>(movie.size()));
  return std::make_unique<swf::TSWFStreamReader>(stream);
}

// The tags of the movies (End tags left out), one after the other.
inline Bytes SampleTags(const std::vector<Bytes>& movies) {
  Bytes tags;
  for (const Bytes& movie : movies) {
    const Bytes rest = Rest(movie);
    if (rest.empty()) continue;
    std::size_t pos = (5 + 4 * static_cast<std::size_t>(rest[0] >> 3) + 7) / 8 + 4;
    while (pos + 2 <= rest.size()) {
      const std::size_t start = pos;
      const auto word = static_cast<std::uint16_t>(rest[pos] | rest[pos + 1] << 8);
      std::size_t length = word & 0x3F;
      pos += 2;
      if (length == 63) {
        if (pos + 4 > rest.size()) break;
        length = LE32(rest.data() + pos);
        pos += 4;
      }
      if (length > rest.size() - pos) break;
      pos += length;
      if ((word >> 6) != 0) tags.insert(tags.end(), rest.begin() + static_cast<std::ptrdiff_t>(start),
                                        rest.begin() + static_cast<std::ptrdiff_t>(pos));
    }
  }
  return tags;
}

// About 24 MB of the sample movies' tags over and over; without samples, binary data tags of
// text-like bytes and frames.
inline Bytes LargeBuiltMovie(const std::vector<Bytes>& samples) {
  constexpr std::size_t size = 24u << 20;
  Bytes tags = SampleTags(samples);
  if (tags.empty()) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
      Bytes body = {static_cast<std::uint8_t>(i), 0, 0, 0, 0, 0};
      for (std::size_t n = 0; n < 400 + random() % 4000; ++n)
        body.push_back(static_cast<std::uint8_t>('a' + random() % 8 + (n / 64) % 4));
      AppendTag(tags, 87, body.data(), body.size());
      AppendTag(tags, 1, nullptr, 0);
    }
  }
  Bytes rest = FramePart;
  rest.reserve(size + tags.size() + 16);
  while (rest.size() < size) rest.insert(rest.end(), tags.begin(), tags.end());
  AppendTag(rest, 1, nullptr, 0);
  AppendTag(rest, 0, nullptr, 0);
  return CompressedMovie(10, rest);
}

// 3.3 MB of binary data tags of random bytes, which do not compress (zlib keeps them stored), as
// the bytes of a movie made of compressed pictures and sounds hardly do.
inline Bytes IncompressibleBuiltMovie() {
  std::mt19937 random(11);
  Bytes rest = FramePart;
  std::uint16_t id = 1;
  while (rest.size() < 3300000) {
    Bytes body = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 0, 0, 0, 0};
    ++id;
    for (std::size_t n = 0; n < 65536; ++n)
      body.push_back(static_cast<std::uint8_t>(random()));
    AppendTag(rest, 87, body.data(), body.size());
  }
  AppendTag(rest, 1, nullptr, 0);
  AppendTag(rest, 0, nullptr, 0);
  return CompressedMovie(10, rest);
}

inline Bytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TMovie {
  std::string name;
  Bytes bytes;
};

inline void AddFile(const std::filesystem::path& path, std::vector<TMovie>& movies) {
  Bytes bytes = ReadFile(path.string());
  if (bytes.size() < 21 || (bytes[0] != 'F' && bytes[0] != 'C') || bytes[1] != 'W' || bytes[2] != 'S') return;
  try {
    Rest(bytes);
  } catch (const std::exception&) {
    return;
  }
  movies.push_back({path.filename().string(), std::move(bytes)});
}

// The movies named (files, or folders of .swf files in name order), then the two built movies.
inline std::vector<TMovie> GatherMovies(const std::vector<std::string>& names) {
  std::vector<TMovie> movies;
  for (const std::string& name : names) {
    if (std::filesystem::is_directory(name)) {
      std::vector<std::filesystem::path> files;
      for (const auto& item : std::filesystem::directory_iterator(name))
        if (item.path().extension() == ".swf") files.push_back(item.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) AddFile(file, movies);
    } else {
      AddFile(name, movies);
    }
  }
  std::vector<Bytes> samples;
  for (const TMovie& movie : movies) samples.push_back(movie.bytes);
  movies.push_back({"built: sample tags, 24 MB", LargeBuiltMovie(samples)});
  movies.push_back({"built: incompressible, 3.3 MB", IncompressibleBuiltMovie()});
  return movies;
}

// The movie names of a benchmark's command line (--min-time=SECONDS sets minTime); without names,
// the sample movies of the shared corpus when they are there.
inline std::vector<std::string> ReadOptions(int argc, char** argv) {
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--min-time=", 0) == 0)
      minTime = std::stod(arg.substr(11));
    else
      names.push_back(arg);
  }
#ifdef QUILLON_SAMPLE_MOVIES
  if (names.empty() && std::filesystem::is_directory(QUILLON_SAMPLE_MOVIES)) names.push_back(QUILLON_SAMPLE_MOVIES);
#endif
  return names;
}

// A libdeflate compressor at level 6 (the level of a compressed save) and a decompressor.
struct TLibdeflate {
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor{
      libdeflate_alloc_compressor(6), &libdeflate_free_compressor};
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor{
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor};
};

}  // namespace bench

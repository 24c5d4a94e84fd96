// Opening and saving whole movies, beside the bare compression of the same bytes in the same run.
// For each movie it measures, as the desktop program does them:
//   load     TSWFStreamReader over the movie's bytes (header, inflate, body)
//   walk     ReadTags with objects, actions not parsed
//   rebuild  RebuildBody from the objects
//   save     SaveToStream compressed ("CWS") into a new memory stream
//   plain    SaveToStream uncompressed ("FWS") into a new memory stream
// and beside them, on the same bytes:
//   inflate  one whole-buffer inflate (libdeflate) of the movie's zlib stream (compressed movies)
//   copy     a memory copy of the movie's bytes, uncompressed, into a new buffer
//   deflate  one whole-buffer deflate (libdeflate, level 6) of what the save compresses
//   zinf, zdef  the same inflate and deflate through zlib, for comparison.
// It prints the median time of each (microseconds) and the ratios load / inflate (load / copy for
// an uncompressed movie), save / deflate and plain / copy.
//
//   bench_movie [--min-time=SECONDS] [movie or folder ...]
// Without names it takes the sample movies of the shared corpus when they are there. Two movies
// built here always come last: a large one of sample tags repeated (synthetic tags without the
// samples) and one of 3.3 MB whose payloads do not compress.
#include "swf/SWFStreamReader.h"

#include "platform/Streams.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

double minTime = 0.2;  // seconds spent on each measurement at least

// The median time of op in microseconds: at least 3 runs, and more until minTime has passed.
double Median(const std::function<void()>& op) {
  std::vector<double> times;
  const auto start = Clock::now();
  while (times.size() < 3 ||
         (std::chrono::duration<double>(Clock::now() - start).count() < minTime && times.size() < 20000)) {
    const auto t0 = Clock::now();
    op();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

std::uint32_t LE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Everything after the 8-byte head, uncompressed.
Bytes Rest(const Bytes& movie) {
  if (movie[0] == 'F') return Bytes(movie.begin() + 8, movie.end());
  Bytes out(LE32(movie.data() + 4) - 8);
  uLongf size = static_cast<uLongf>(out.size());
  const int ret = ::uncompress(out.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8));
  if (ret != Z_OK && ret != Z_BUF_ERROR) throw std::runtime_error("the movie's zlib stream does not inflate");
  out.resize(size);
  return out;
}

Bytes ZlibCompress(const std::uint8_t* data, std::size_t size) {
  uLongf bound = ::compressBound(static_cast<uLong>(size));
  Bytes out(bound);
  if (::compress2(out.data(), &bound, data, static_cast<uLong>(size), 6) != Z_OK)
    throw std::runtime_error("zlib cannot compress");
  out.resize(bound);
  return out;
}

// A compressed movie of the head's signature bytes, version and the uncompressed rest.
Bytes CompressedMovie(std::uint8_t version, const Bytes& rest) {
  Bytes movie = {'C', 'W', 'S', version, 0, 0, 0, 0};
  PutLE32(movie.data() + 4, static_cast<std::uint32_t>(8 + rest.size()));
  const Bytes packed = ZlibCompress(rest.data(), rest.size());
  movie.insert(movie.end(), packed.begin(), packed.end());
  return movie;
}

void AppendTag(Bytes& out, std::uint16_t code, const std::uint8_t* body, std::size_t length) {
  const bool isLong = length >= 63;
  const auto word = static_cast<std::uint16_t>(code << 6 | (isLong ? 63 : length));
  out.push_back(static_cast<std::uint8_t>(word));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
  if (isLong)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  out.insert(out.end(), body, body + length);
}

// The frame part of a header: RECT 0 0 11000 8000 twips, 24 frames a second, one frame.
const Bytes FramePart = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x18, 0x01, 0x00};

// The tags of the movies (End tags left out), one after the other.
Bytes SampleTags(const std::vector<Bytes>& movies) {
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
Bytes LargeBuiltMovie(const std::vector<Bytes>& samples) {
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
Bytes IncompressibleBuiltMovie() {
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

Bytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TMovie {
  std::string name;
  Bytes bytes;
};

platform::TMemoryStream& StreamOf(const Bytes& bytes, platform::TMemoryStream& stream) {
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
  return stream;
}

void Measure(const TMovie& movie, libdeflate_compressor* compressor, libdeflate_decompressor* decompressor) {
  const Bytes& bytes = movie.bytes;
  const bool compressed = bytes[0] == 'C';
  const Bytes rest = Rest(bytes);
  platform::TMemoryStream source;
  StreamOf(bytes, source);

  const double load = Median([&] {
    swf::TSWFStreamReader reader(source);
    if (reader.GetBodyStream().Size() == 0 && rest.size() > 20) throw std::runtime_error("nothing loaded");
  });
  double inflate = 0;
  double zinf = 0;
  if (compressed) {
    inflate = Median([&] {
      std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[rest.size()]);
      std::size_t got = 0;
      if (libdeflate_zlib_decompress(decompressor, bytes.data() + 8, bytes.size() - 8, out.get(), rest.size(),
                                     &got) != LIBDEFLATE_SUCCESS)
        throw std::runtime_error("libdeflate cannot inflate the movie");
    });
    zinf = Median([&] {
      std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[rest.size()]);
      uLongf got = static_cast<uLongf>(rest.size());
      ::uncompress(out.get(), &got, bytes.data() + 8, static_cast<uLong>(bytes.size() - 8));
    });
  }
  // The movie uncompressed, copied.
  const double copy = Median([&] {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[8 + rest.size()]);
    std::memcpy(out.get(), bytes.data(), 8);
    std::memcpy(out.get() + 8, rest.data(), rest.size());
    std::atomic_signal_fence(std::memory_order_seq_cst);
  });

  swf::TSWFStreamReader reader(source);
  const double walk = Median([&] { reader.ReadTags(true, false); });
  const double rebuild = Median([&] { reader.RebuildBody(); });
  reader.SetCompressed(true);
  std::size_t savedSize = 0;
  const double save = Median([&] {
    platform::TMemoryStream out;
    reader.SaveToStream(out);
    savedSize = static_cast<std::size_t>(out.Size());
  });
  reader.SetCompressed(false);
  const double plain = Median([&] {
    platform::TMemoryStream out;
    reader.SaveToStream(out);
  });
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, rest.size());
  std::size_t deflatedSize = 0;
  const double deflate = Median([&] {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[bound]);
    deflatedSize = libdeflate_zlib_compress(compressor, rest.data(), rest.size(), out.get(), bound);
  });
  std::size_t zlibSize = 0;
  const double zdef = Median([&] { zlibSize = ZlibCompress(rest.data(), rest.size()).size(); });

  std::printf("%-34.34s %4s %9zu %9zu | %9.1f %9.1f %5.2f | %9.1f %9.1f | %9.1f %9.1f %5.2f | %8.1f %8.1f %5.2f |"
              " %9.1f %9.1f | %9zu %9zu %9zu\n",
              movie.name.c_str(), compressed ? "CWS" : "FWS", bytes.size(), rest.size(), load,
              compressed ? inflate : copy, load / (compressed ? inflate : copy), walk, rebuild, save, deflate,
              save / deflate, plain, copy, plain / copy, zinf, zdef, savedSize - 8, deflatedSize, zlibSize);
  std::fflush(stdout);
}

void AddFile(const std::filesystem::path& path, std::vector<TMovie>& movies) {
  Bytes bytes = ReadFile(path.string());
  if (bytes.size() < 21 || (bytes[0] != 'F' && bytes[0] != 'C') || bytes[1] != 'W' || bytes[2] != 'S') return;
  try {
    Rest(bytes);
  } catch (const std::exception&) {
    return;
  }
  movies.push_back({path.filename().string(), std::move(bytes)});
}

}  // namespace

int main(int argc, char** argv) {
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

  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(6), &libdeflate_free_compressor);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  std::printf("times in microseconds (median); ref = bare inflate (CWS) or memory copy (FWS)\n");
  std::printf("%-34s %4s %9s %9s | %9s %9s %5s | %9s %9s | %9s %9s %5s | %8s %8s %5s | %9s %9s | %9s %9s %9s\n",
              "movie", "", "bytes", "inflated", "load", "ref", "x", "walk", "rebuild", "save", "deflate", "x",
              "plain", "copy", "x", "zinf", "zdef", "saved", "libdefl", "zlib");
  for (const TMovie& movie : movies) {
    try {
      Measure(movie, compressor.get(), decompressor.get());
    } catch (const std::exception& e) {
      std::printf("%-34.34s error: %s\n", movie.name.c_str(), e.what());
    }
  }
  return 0;
}

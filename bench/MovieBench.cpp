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
#include "BenchMovies.h"

#include "swf/SWFStreamReader.h"

#include "platform/Streams.h"

#include <libdeflate.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;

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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<TMovie> movies = GatherMovies(ReadOptions(argc, argv));
  const TLibdeflate libdeflate;
  std::printf("times in microseconds (median); ref = bare inflate (CWS) or memory copy (FWS)\n");
  std::printf("%-34s %4s %9s %9s | %9s %9s %5s | %9s %9s | %9s %9s %5s | %8s %8s %5s | %9s %9s | %9s %9s %9s\n",
              "movie", "", "bytes", "inflated", "load", "ref", "x", "walk", "rebuild", "save", "deflate", "x",
              "plain", "copy", "x", "zinf", "zdef", "saved", "libdefl", "zlib");
  for (const TMovie& movie : movies) {
    try {
      Measure(movie, libdeflate.compressor.get(), libdeflate.decompressor.get());
    } catch (const std::exception& e) {
      std::printf("%-34.34s error: %s\n", movie.name.c_str(), e.what());
    }
  }
  return 0;
}

#include "Deflate.h"

#include "Exceptions.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <libdeflate.h>

namespace platform {

namespace {

// The level libdeflate and zlib give to each compression level.
int LevelOf(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return 0;
    case TCompressionLevel::clFastest: return 1;
    case TCompressionLevel::clMax: return 9;
    case TCompressionLevel::clDefault: break;
  }
  return 6;
}

struct TFreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct TFreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One compressor per thread, kept for the next call at the same level: allocating one costs more
// than compressing a small movie.
libdeflate_compressor& CompressorFor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, TFreeCompressor> kept;
  thread_local int keptLevel = -1;
  if (!kept || keptLevel != level) {
    kept.reset();
    keptLevel = -1;
    kept.reset(libdeflate_alloc_compressor(level));
    if (!kept) throw std::bad_alloc();
    keptLevel = level;
  }
  return *kept;
}

libdeflate_decompressor& Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, TFreeDecompressor> kept;
  if (!kept) {
    kept.reset(libdeflate_alloc_decompressor());
    if (!kept) throw std::bad_alloc();
  }
  return *kept;
}

// The zlib header: deflate with a 32 KiB window, the level's flag, no dictionary, and the check
// bits that make the pair a multiple of 31.
void PutZlibHeader(std::uint8_t* out, int level) {
  const unsigned levelFlag = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const unsigned cmf = 0x78;
  unsigned flg = levelFlag << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  out[0] = static_cast<std::uint8_t>(cmf);
  out[1] = static_cast<std::uint8_t>(flg);
}

// A deflate block that keeps its bytes as they are: not the last block, header bits padded to a
// byte, the length and its complement, the bytes.
constexpr std::size_t StoredBlockOverhead = 5;
constexpr std::size_t ZlibOverhead = 2 + 4;

}  // namespace

std::uint64_t MaxInflatedSize(std::uint64_t compressedSize) {
  // zlib's own figure is 1032:1; a few bytes more cover the shortest streams.
  return compressedSize * 1032 + 1032;
}

bool InflateWhole(const void* data, std::size_t size, void* out, std::size_t room) {
  std::size_t used = 0;
  std::size_t written = 0;
  return libdeflate_zlib_decompress_ex(&Decompressor(), data, size, out, room, &used, &written) ==
             LIBDEFLATE_SUCCESS &&
         written == room;
}

std::size_t DeflateWholeBound(std::size_t headSize, std::size_t dataSize) {
  return ZlibOverhead + (headSize > 0 ? StoredBlockOverhead + headSize : 0) +
         libdeflate_deflate_compress_bound(nullptr, dataSize);
}

std::size_t DeflateWhole(std::span<const std::uint8_t> head, std::span<const std::uint8_t> data,
                         TCompressionLevel level, std::uint8_t* out, std::size_t room) {
  if (head.size() > 0xFFFF) throw ECompressionError("Compression error: a head of more than 65535 bytes");
  const int lvl = LevelOf(level);
  const std::size_t headPart = head.empty() ? 0 : StoredBlockOverhead + head.size();
  if (room < ZlibOverhead + headPart) throw ECompressionError("Compression error: the output buffer is too small");
  PutZlibHeader(out, lvl);
  std::size_t pos = 2;
  if (!head.empty()) {
    const auto length = static_cast<std::uint16_t>(head.size());
    const auto complement = static_cast<std::uint16_t>(~length);
    out[pos++] = 0x00;
    out[pos++] = static_cast<std::uint8_t>(length);
    out[pos++] = static_cast<std::uint8_t>(length >> 8);
    out[pos++] = static_cast<std::uint8_t>(complement);
    out[pos++] = static_cast<std::uint8_t>(complement >> 8);
    std::memcpy(out + pos, head.data(), head.size());
    pos += head.size();
  }
  // The data's blocks end with the last block; libdeflate writes one even for no data.
  static const std::uint8_t none = 0;
  const std::uint8_t* in = data.empty() ? &none : data.data();
  const std::size_t deflated =
      libdeflate_deflate_compress(&CompressorFor(lvl), in, data.size(), out + pos, room - pos - 4);
  if (deflated == 0) throw ECompressionError("Compression error: the output buffer is too small");
  pos += deflated;
  std::uint32_t adler = libdeflate_adler32(1, head.empty() ? &none : head.data(), head.size());
  adler = libdeflate_adler32(adler, in, data.size());
  for (int shift = 24; shift >= 0; shift -= 8) out[pos++] = static_cast<std::uint8_t>(adler >> shift);
  return pos;
}

}  // namespace platform

/*
 * Wraps zlib's inflate and deflate behind the stream interface. The decompression stream reads
 * compressed bytes from its source into one fixed buffer and inflates them straight into the
 * caller's buffer. It counts the bytes it gives out and the bytes zlib used, and at the end of the
 * zlib stream it seeks the source back over input it did not use. A corrupt stream is remembered,
 * so every later Read raises again. The compression stream feeds written bytes to deflate and
 * hands each filled output buffer to its target, tracking bytes in, bytes out and whether it
 * failed or finished. InflateBytes inflates a memory block into a vector that doubles in size up
 * to a cap.
 */
#include "ZLibStreams.h"

#include "Exceptions.h"

#include <algorithm>
#include <climits>
#include <string>

#include <zlib.h>

namespace platform {

namespace {

// The most that one call of inflate or deflate is given, so counts always fit zlib's uInt.
constexpr std::int64_t kMaxChunk = std::int64_t{1} << 30;

// Prefers the message zlib left in z.msg. Otherwise it names the return code, and a code outside
// the list, such as Z_ERRNO, gives "error -1".
std::string ZLibText(const z_stream& z, int code) {
  if (z.msg != nullptr) return z.msg;
  switch (code) {
    case Z_NEED_DICT: return "a preset dictionary is needed";
    case Z_DATA_ERROR: return "invalid data";
    case Z_MEM_ERROR: return "out of memory";
    case Z_STREAM_ERROR: return "inconsistent stream state";
    case Z_VERSION_ERROR: return "incompatible library version";
    default: return "error " + std::to_string(code);
  }
}

[[noreturn]] void RaiseDecompression(const z_stream& z, int code) {
  throw EDecompressionError("Decompression error: " + ZLibText(z, code));
}

[[noreturn]] void RaiseCompression(const z_stream& z, int code) {
  throw ECompressionError("Compression error: " + ZLibText(z, code));
}

// clDefault, and any value outside the four enumerators, falls through to Z_DEFAULT_COMPRESSION.
int LevelOf(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest: return Z_BEST_SPEED;
    case TCompressionLevel::clMax: return Z_BEST_COMPRESSION;
    case TCompressionLevel::clDefault: break;
  }
  return Z_DEFAULT_COMPRESSION;
}

}  // namespace

// ---- TDecompressionStream ---------------------------------------------------------------------

struct TDecompressionStream::State {
  // The source's position is taken when the state is built, before anything reads, so Restart can
  // return to the first compressed byte.
  explicit State(TStream& s) : source(s), start(s.Position()) {}
  ~State() { ::inflateEnd(&z); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  TStream& source;
  const std::int64_t start;  // the source's position of the first compressed byte
  // z{} leaves zalloc, zfree and opaque null, which zlib takes as a request for its default
  // allocator; inflateInit needs them set before it runs.
  z_stream z{};
  // Holds compressed input read from the source; between Reads next_in points into it, so it must
  // live as long as z.
  std::unique_ptr<Bytef[]> buffer{new Bytef[ZLibBufferSize]};
  std::int64_t position = 0;  // inflated bytes given out (or dropped by a seek)
  std::int64_t totalIn = 0;
  bool ended = false;
  std::string error;  // set once the data proved corrupt
};

TDecompressionStream::TDecompressionStream(TStream& source) : state_(std::make_unique<State>(source)) {
  const int ret = ::inflateInit(&state_->z);
  if (ret != Z_OK) RaiseDecompression(state_->z, ret);
}

TDecompressionStream::~TDecompressionStream() = default;

// Puts the source back at start and resets zlib without freeing its memory. next_in and avail_in
// are cleared so that bytes still in the buffer are not fed in again, and clearing error lets Read
// run again after a corrupt-data error.
void TDecompressionStream::Restart() {
  State& s = *state_;
  s.source.SetPosition(s.start);
  const int ret = ::inflateReset(&s.z);
  if (ret != Z_OK) RaiseDecompression(s.z, ret);
  s.z.next_in = nullptr;
  s.z.avail_in = 0;
  s.position = 0;
  s.totalIn = 0;
  s.ended = false;
  s.error.clear();
}

// Refills from the source only once zlib has used all buffered input, and gives inflate at most
// kMaxChunk bytes of room per call so avail_out fits uInt. The loop ends on Z_STREAM_END, on
// Z_BUF_ERROR, or when a dry source yields no output. A cut stream therefore returns a short count
// rather than raising.
std::int64_t TDecompressionStream::Read(void* buffer, std::int64_t count) {
  State& s = *state_;
  if (!s.error.empty()) throw EDecompressionError(s.error);
  if (count <= 0 || s.ended) return 0;
  auto* out = static_cast<Bytef*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    if (s.z.avail_in == 0) {
      const std::int64_t n = s.source.Read(s.buffer.get(), ZLibBufferSize);
      s.z.next_in = s.buffer.get();
      // A negative count from the source is treated as 0, that is, a dry source.
      s.z.avail_in = static_cast<uInt>(std::max<std::int64_t>(n, 0));
    }
    const bool sourceDry = s.z.avail_in == 0;
    const uInt inBefore = s.z.avail_in;
    // For example, with count = 3 * 2^30 each pass offers at most 2^30 bytes, so the loop makes at
    // least three passes.
    const uInt room = static_cast<uInt>(std::min(count - done, kMaxChunk));
    s.z.next_out = out + done;
    s.z.avail_out = room;
    const int ret = ::inflate(&s.z, Z_NO_FLUSH);
    const std::int64_t produced = room - s.z.avail_out;
    done += produced;
    s.position += produced;
    // Counts what zlib consumed, not what was read from the source, so the tail handed back at the
    // end is not included.
    s.totalIn += inBefore - s.z.avail_in;
    if (ret == Z_STREAM_END) {
      s.ended = true;
      // Hand the bytes behind the zlib stream back to the source.
      if (s.z.avail_in > 0) s.source.Seek(-static_cast<std::int64_t>(s.z.avail_in), SeekOrigin::Current);
      // The bytes seeked back must not count as buffered input any more.
      s.z.avail_in = 0;
      break;
    }
    // No progress: the source ended before the zlib stream did.
    if (ret == Z_BUF_ERROR || (ret == Z_OK && sourceDry && produced == 0)) break;
    // Any other code, such as Z_DATA_ERROR or Z_NEED_DICT, is stored in error, so each later Read
    // raises the same message until Restart.
    if (ret != Z_OK) {
      s.error = "Decompression error: " + ZLibText(s.z, ret);
      throw EDecompressionError(s.error);
    }
  }
  return done;
}

std::int64_t TDecompressionStream::Write(const void*, std::int64_t) {
  throw EDecompressionError("Invalid stream operation: a decompression stream cannot be written");
}

// An origin other than Beginning or Current leaves target at -1 and raises as a backward seek. A
// target of 0 from a later position restarts the stream. A forward target is reached by inflating
// into a scratch buffer and dropping the bytes: at position 100, Seek(50, Current) returns 150, or
// less if the stream ends first.
std::int64_t TDecompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  State& s = *state_;
  std::int64_t target = -1;
  if (origin == SeekOrigin::Beginning) target = offset;
  if (origin == SeekOrigin::Current) target = s.position + offset;
  if (target == 0 && s.position != 0) {
    Restart();
    return 0;
  }
  if (target < s.position)
    throw EDecompressionError("Invalid stream operation: a decompression stream seeks forward only");
  std::int64_t left = target - s.position;
  if (left > 0) {
    // The scratch buffer is allocated only when there is something to skip, and each Read asks for
    // at most ZLibBufferSize bytes.
    std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[static_cast<std::size_t>(ZLibBufferSize)]);
    while (left > 0) {
      const std::int64_t n = Read(scratch.get(), std::min(left, ZLibBufferSize));
      // A Read of 0 means the zlib stream or the source has ended, so the returned position falls
      // short of the target.
      if (n == 0) break;
      left -= n;
    }
  }
  return s.position;
}

std::int64_t TDecompressionStream::Size() {
  throw EDecompressionError("Invalid stream operation: the size of a decompression stream is unknown");
}

void TDecompressionStream::SetSize(std::int64_t) {
  throw EDecompressionError("Invalid stream operation: a decompression stream cannot be resized");
}

bool TDecompressionStream::AtEnd() const { return state_->ended; }

std::int64_t TDecompressionStream::TotalIn() const { return state_->totalIn; }

// ---- TCompressionStream -----------------------------------------------------------------------

struct TCompressionStream::State {
  explicit State(TStream& t) : target(t) {}
  ~State() {
    // deflateEnd runs only if deflateInit succeeded: the constructor sets initialised after it.
    if (initialised) ::deflateEnd(&z);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  TStream& target;
  z_stream z{};
  bool initialised = false;
  std::unique_ptr<Bytef[]> buffer{new Bytef[ZLibBufferSize]};
  std::int64_t position = 0;  // bytes taken in
  std::int64_t totalOut = 0;  // bytes handed to the target
  bool finished = false;
  // Set when deflate reports Z_STREAM_ERROR or the target's write throws. It blocks Write and
  // Finish and keeps the destructor from finishing.
  bool failed = false;
};

TCompressionStream::TCompressionStream(TStream& target, TCompressionLevel level)
    : state_(std::make_unique<State>(target)) {
  const int ret = ::deflateInit(&state_->z, LevelOf(level));
  if (ret != Z_OK) RaiseCompression(state_->z, ret);
  state_->initialised = true;
}

// A failed stream is not finished, so no trailer is attempted after a broken write.
TCompressionStream::~TCompressionStream() {
  if (!state_->finished && !state_->failed) {
    try {
      Finish();
    } catch (...) {
      // A destructor cannot report the failure; callers who must know call Finish first.
    }
  }
}

// Each pass offers deflate the whole buffer and writes whatever it produced to the target. The
// loop continues while the buffer came back full, since more output may be waiting, and for
// Z_FINISH until Z_STREAM_END. With Z_NO_FLUSH, a buffer left with room means zlib has consumed
// all of avail_in.
void TCompressionStream::Deflate(int flush) {
  State& s = *state_;
  int ret = Z_OK;
  do {
    s.z.next_out = s.buffer.get();
    s.z.avail_out = static_cast<uInt>(ZLibBufferSize);
    ret = ::deflate(&s.z, flush);
    // Z_BUF_ERROR is not raised: it only signals that no progress was possible, for example when
    // there was nothing left to flush.
    if (ret == Z_STREAM_ERROR) {
      s.failed = true;
      RaiseCompression(s.z, ret);
    }
    const std::int64_t have = ZLibBufferSize - s.z.avail_out;
    if (have > 0) {
      try {
        // A throwing target marks the stream failed before the exception passes on.
        s.target.WriteBuffer(s.buffer.get(), have);
      } catch (...) {
        s.failed = true;
        throw;
      }
      s.totalOut += have;
    }
  } while (s.z.avail_out == 0 || (flush == Z_FINISH && ret != Z_STREAM_END));
}

std::int64_t TCompressionStream::Read(void*, std::int64_t) {
  throw ECompressionError("Invalid stream operation: a compression stream cannot be read");
}

// Feeds the caller's bytes in pieces of at most kMaxChunk so avail_in fits uInt. Deflate returns
// only after zlib has taken the whole piece, so pieces never overlap: count = 2^30 + 10 makes two
// passes, of 2^30 and 10 bytes.
std::int64_t TCompressionStream::Write(const void* buffer, std::int64_t count) {
  State& s = *state_;
  if (s.failed) throw ECompressionError("Compression error: the stream failed earlier");
  if (s.finished) throw ECompressionError("Compression error: the stream is finished");
  if (count <= 0) return 0;
  const auto* in = static_cast<const Bytef*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t chunk = std::min(count - done, kMaxChunk);
    s.z.next_in = const_cast<Bytef*>(in + done);  // zlib's interface is not const-correct
    s.z.avail_in = static_cast<uInt>(chunk);
    Deflate(Z_NO_FLUSH);
    done += chunk;
    s.position += chunk;
  }
  return count;
}

// Accepts only the seeks that merely report the position. After 500 bytes are written, Seek(500,
// Beginning) and Seek(0, Current) both return 500, while Seek(10, Current) raises.
std::int64_t TCompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  const State& s = *state_;
  const bool asksPosition = (origin == SeekOrigin::Current && offset == 0) ||
                            (origin == SeekOrigin::Beginning && offset == s.position);
  if (!asksPosition) throw ECompressionError("Invalid stream operation: a compression stream cannot seek");
  return s.position;
}

// This is the count of uncompressed bytes taken in, not the size of the compressed output.
std::int64_t TCompressionStream::Size() { return state_->position; }

void TCompressionStream::SetSize(std::int64_t) {
  throw ECompressionError("Invalid stream operation: a compression stream cannot be resized");
}

// next_in is cleared because the last Write may have left it pointing into a caller's buffer.
// finished is set only after Deflate returns, so a throw leaves the stream failed rather than
// finished.
void TCompressionStream::Finish() {
  State& s = *state_;
  if (s.finished) return;
  if (s.failed) throw ECompressionError("Compression error: the stream failed earlier");
  s.z.next_in = nullptr;
  s.z.avail_in = 0;
  Deflate(Z_FINISH);
  s.finished = true;
}

bool TCompressionStream::Finished() const { return state_->finished; }

std::int64_t TCompressionStream::TotalOut() const { return state_->totalOut; }

// ---- InflateBytes -----------------------------------------------------------------------------

std::vector<std::uint8_t> InflateBytes(const void* data, std::size_t size, std::size_t maxCount) {
  std::vector<std::uint8_t> out;
  // Empty input or a zero cap returns an empty vector without calling zlib.
  if (maxCount == 0 || size == 0) return out;
  z_stream z{};
  int ret = ::inflateInit(&z);
  if (ret != Z_OK) RaiseDecompression(z, ret);
  // The guard runs inflateEnd on every exit after a successful inflateInit, including the raises
  // below.
  struct End {
    z_stream& z;
    ~End() { ::inflateEnd(&z); }
  } end{z};

  const auto* in = static_cast<const Bytef*>(data);
  std::size_t inLeft = size;
  std::size_t done = 0;
  // Grow as bytes come, so a large maximum costs nothing unless the data really inflates to it.
  out.resize(std::min<std::size_t>(maxCount, static_cast<std::size_t>(ZLibBufferSize)));
  while (done < maxCount) {
    // Doubles from ZLibBufferSize, capped at maxCount: a cap of 200000 grows the vector to 65536,
    // then 131072, then 200000.
    if (done == out.size()) out.resize(std::min(maxCount, out.size() * 2));
    if (z.avail_in == 0 && inLeft > 0) {
      // The block is offered in order, in slices of at most kMaxChunk; inLeft counts what zlib has
      // not yet been offered.
      const std::size_t chunk = std::min(inLeft, static_cast<std::size_t>(kMaxChunk));
      z.next_in = const_cast<Bytef*>(in + (size - inLeft));  // zlib's interface is not const-correct
      z.avail_in = static_cast<uInt>(chunk);
      inLeft -= chunk;
    }
    const bool inputDry = z.avail_in == 0;
    const std::size_t room = std::min(out.size() - done, static_cast<std::size_t>(kMaxChunk));
    z.next_out = out.data() + done;
    z.avail_out = static_cast<uInt>(room);
    ret = ::inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = room - z.avail_out;
    done += produced;
    if (ret == Z_STREAM_END) break;
    // Dry input that yields nothing means the block ended before the zlib stream did; the bytes
    // inflated so far are returned.
    if (ret == Z_BUF_ERROR || (ret == Z_OK && inputDry && produced == 0)) break;
    if (ret != Z_OK) RaiseDecompression(z, ret);
  }
  // Trims the vector to the bytes actually produced.
  out.resize(done);
  return out;
}

}  // namespace platform

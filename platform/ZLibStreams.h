// zlib streams: a decompression stream that inflates from a source stream as it is read, a
// compression stream that deflates into a target stream as it is written, and a one-call inflate
// of a memory block. Memory stays bounded: each stream keeps one buffer of a fixed size beside
// zlib's own state, whatever the amount of data that passes through it.
#pragma once

#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// The size of the buffer between a zlib stream and the stream it reads from or writes to.
inline constexpr std::int64_t ZLibBufferSize = 64 * 1024;

// Inflates the zlib stream that starts at the source's position at construction. Read only and
// forward only:
// - Read gives fewer bytes than asked at the end of the zlib stream, and also when the source
//   ends before the zlib stream does (so ReadBuffer raises EReadError for a cut stream);
// - corrupt data raises EDecompressionError, and so does every later Read;
// - at the end of the zlib stream the source is put back to the first byte behind it;
// - Seek moves forward by inflating and dropping bytes, and back only to 0, which starts over
//   from the source's first position; Write, SetSize, Size and other seeks raise
//   EDecompressionError.
// The source must outlive the stream and is not read by anyone else meanwhile.
class TDecompressionStream : public TStream {
public:
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Seeking past the end stops there and returns the position reached.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t size) override;

  // True once the end of the zlib stream has been read.
  bool AtEnd() const;
  // Compressed bytes used so far (the zlib stream's length once AtEnd is true).
  std::int64_t TotalIn() const;

private:
  struct State;
  void Restart();
  std::unique_ptr<State> state_;
};

// Compression levels of TCompressionStream.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Deflates what is written into a zlib stream written to the target at its position. Write only:
// Read, SetSize and seeks other than to the current position raise ECompressionError. Finish
// writes the end of the zlib stream; the destructor finishes a stream not yet finished, but
// cannot report a failure of the target then, so callers that need to know call Finish.
// A failed write to the target passes its EWriteError on and leaves the stream unusable (later
// writes and Finish raise ECompressionError). The target must outlive the stream.
class TCompressionStream : public TStream {
public:
  explicit TCompressionStream(TStream& target, TCompressionLevel level = TCompressionLevel::clDefault);
  ~TCompressionStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Only asks for the position: the number of bytes written so far.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  // The number of bytes written so far.
  std::int64_t Size() override;
  void SetSize(std::int64_t size) override;

  // Writes the rest of the zlib stream to the target. Later calls do nothing; later writes raise.
  void Finish();
  bool Finished() const;
  // Compressed bytes handed to the target so far.
  std::int64_t TotalOut() const;

private:
  struct State;
  void Deflate(int flush);
  std::unique_ptr<State> state_;
};

// Inflates at most maxCount bytes of the zlib stream held in a memory block: fewer when the zlib
// stream or the block ends sooner. Raises EDecompressionError for corrupt data.
std::vector<std::uint8_t> InflateBytes(const void* data, std::size_t size, std::size_t maxCount);

}  // namespace platform

// Seekable byte streams over memory and files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class SeekOrigin { Beginning, Current, End };

// A seekable stream of bytes. Read and Write move as many bytes as they can and say how many;
// ReadBuffer and WriteBuffer move exactly the count or raise EReadError / EWriteError.
class TStream {
public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t size) = 0;

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Beginning); }

  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);

  // Copies exactly `count` bytes from the source's current position to this stream's current
  // position, through a buffer; a count of 0 copies nothing. Raises EReadError when the source
  // holds fewer bytes. Returns the count.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// The position that a seek reaches in a stream held in memory, from the current position and
// the size. A position before the start raises EStreamError, and so does one beyond the largest
// position; one past the end is allowed (reading there gives nothing).
std::int64_t MemorySeekTarget(std::int64_t position, std::int64_t size, std::int64_t offset,
                              SeekOrigin origin);

// A read-only view of bytes held elsewhere, valid while they are left unchanged. It compares
// equal to a byte vector of the same bytes and converts to one (a copy).
class TBytesView {
public:
  using value_type = std::uint8_t;
  using const_iterator = const std::uint8_t*;
  using iterator = const_iterator;
  using size_type = std::size_t;

  TBytesView() = default;
  TBytesView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return data_; }
  const_iterator end() const { return data_ + size_; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }
  operator std::vector<std::uint8_t>() const { return {begin(), end()}; }

  friend bool operator==(const TBytesView& a, const TBytesView& b);
  friend bool operator==(const TBytesView& a, const std::vector<std::uint8_t>& b) {
    return a == TBytesView(b.data(), b.size());
  }

private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// A stream held in memory; it grows as it is written.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(size_); }
  // Bytes added are zeros.
  void SetSize(std::int64_t size) override;
  // SetSize for a caller that writes the bytes added itself, at once: they are not zero-filled
  // first (their content is undefined until written).
  void SetSizeForOverwrite(std::int64_t size);
  // Removes the first count bytes (at most all) without moving the others: Memory() then points
  // count bytes further on. The position goes back by count, to 0 at least.
  void RemoveFront(std::int64_t count);

  void Clear();
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& target);
  void SaveToFile(const std::string& fileName);

  std::uint8_t* Memory() { return front_ == 0 ? buffer_.get() : buffer_.get() + front_; }
  const std::uint8_t* Memory() const { return front_ == 0 ? buffer_.get() : buffer_.get() + front_; }
  TBytesView Bytes() const { return {Memory(), size_}; }

private:
  // Room for size bytes from Memory() on, the content kept; added bytes are not initialised.
  void Grow(std::size_t size);
  void Resize(std::int64_t size, bool zeroFill);

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t front_ = 0;     // bytes of the buffer before the stream's first byte
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // bytes of the buffer from the stream's first byte on
  std::int64_t position_ = 0;
};

// A stream over an open file descriptor, which the stream owns and closes.
class THandleStream : public TStream {
public:
  ~THandleStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t size) override;

  int Handle() const { return fd_; }

protected:
  THandleStream() = default;
  // Closes the descriptor now; 0, or the error of close().
  int CloseHandle() noexcept;

  int fd_ = -1;
};

// Open modes of TFileStream: one access mode combined with one share mode, or fmCreate.
enum : std::uint32_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

// A stream over a file. The share modes are advisory locks (flock) taken without waiting, so two
// processes of ours see the conflicts that share modes give: "read-only, deny write" takes a shared
// lock, "exclusive" an exclusive one. fmCreate creates or empties the file for exclusive writing;
// the file is emptied only once the lock is held, so a file held open elsewhere is left intact.
class TFileStream : public THandleStream {
public:
  TFileStream(const std::string& fileName, std::uint32_t mode);

  const std::string& FileName() const { return fileName_; }

private:
  std::string fileName_;
};

// The permission bits that an atomic write gives the file it puts in place. The file is created
// with them and the kernel takes the process's umask off; the umask itself is never changed, as
// other threads create files meanwhile.
struct TFileModeRule {
  // The bits of a file that replaces no target (or ignores the target's bits).
  std::uint32_t CreationMode = 0666;
  // An existing target's bits go to the new file.
  bool KeepTargetMode = true;
  // These bits exactly, whatever the target had.
  std::optional<std::uint32_t> Mode;

  // A document: a new one is created 0666 less the umask, a replaced one keeps its bits.
  static TFileModeRule Document() { return {}; }
  // A program: executable as far as the umask allows, whatever the target had.
  static TFileModeRule Program() { return {0777, false, std::nullopt}; }
  // The given bits, as another file has them.
  static TFileModeRule Exactly(std::uint32_t mode) { return {mode & 0777, false, mode}; }
};

// A file written in full before it replaces its target: the bytes go into a temporary file beside
// the target, and Commit renames it into place. Until Commit, the target is untouched; destroying
// the stream without Commit removes the temporary file. An existing target is held with an
// exclusive lock from the start, so a target that another process of ours holds open is refused
// like a file that cannot be created; so is an existing target that is no regular file. Commit
// flushes the file to the disk before the rename and the folder after it, so that after a power
// cut the target is the old file or the new one, never an empty or partial one.
class TAtomicFileStream : public THandleStream {
public:
  explicit TAtomicFileStream(const std::string& fileName, TFileModeRule mode = TFileModeRule::Document());
  ~TAtomicFileStream() override;

  // Puts the written bytes in place of the target. Raises EWriteError when that fails.
  void Commit();

  const std::string& FileName() const { return fileName_; }

private:
  void Discard() noexcept;

  std::string fileName_;
  std::string tempName_;
  int guardFd_ = -1;
  bool committed_ = false;
};

}  // namespace platform

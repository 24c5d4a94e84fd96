/*
 * Implements the program's byte streams. TStream builds its size, whole-buffer reads and writes,
 * and copying from the virtual Read, Write and Seek. TMemoryStream keeps its bytes in a growable
 * buffer and drops leading bytes by advancing front_ rather than moving the rest. THandleStream
 * and TFileStream work on a file descriptor, and TFileStream enforces its sharing mode with flock.
 * TAtomicFileStream writes to a temporary file beside the target and renames it over the target
 * only on Commit. Failures raise exceptions that carry the strerror text.
 */
#include "Streams.h"

#include "Exceptions.h"
#include "Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// The message std::strerror gives for an errno value, copied into a string. Every system error
// raised below uses it.
std::string SysErrorMessage(int error) {
  return std::strerror(error);
}

// ---- TStream ----------------------------------------------------------------------------------

std::int64_t TStream::Size() {
  // Measures the stream by seeking to the end and back, so it works for any stream whose Seek
  // reports positions. At position 10 of a 40-byte stream it returns 40 and leaves the position at
  // 10.
  const std::int64_t position = Seek(0, SeekOrigin::Current);
  const std::int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  // A short read fails as surely as a negative count does. Read may return fewer bytes near the
  // end, so callers that need every byte use this instead.
  if (count < 0 || Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count < 0 || Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // Copies through a single buffer of at most 1 MiB, or of the count when that is smaller. Copying
  // 3 MiB takes three rounds through a 1 MiB buffer; copying 100 bytes takes one round through a
  // 100-byte buffer. A short source raises EReadError partway through, after the earlier chunks
  // have been written.
  if (count < 0) throw EReadError("Stream read error");
  if (count == 0) return 0;
  constexpr std::int64_t kBufferSize = 1 << 20;
  const std::int64_t bufferSize = std::min(count, kBufferSize);
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[static_cast<std::size_t>(bufferSize)]);
  std::int64_t left = count;
  while (left > 0) {
    const std::int64_t chunk = std::min(left, bufferSize);
    source.ReadBuffer(buffer.get(), chunk);
    WriteBuffer(buffer.get(), chunk);
    left -= chunk;
  }
  return count;
}

// ---- TMemoryStream ----------------------------------------------------------------------------

bool operator==(const TBytesView& a, const TBytesView& b) {
  // Views of different sizes are unequal. Two empty views are equal without calling memcmp on
  // their possibly null pointers.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  // A read at or past the end returns 0 instead of failing, because Seek may leave the position
  // beyond the size.
  if (count <= 0 || position_ >= size) return 0;
  const std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, Memory() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

void TMemoryStream::Grow(std::size_t size) {
  // Grow only ever enlarges. It copies the live bytes to the start of a new buffer and resets
  // front_ to 0, which reclaims the room that RemoveFront gave up. At capacity 16, a wanted size
  // of 20 gives 32 and a wanted size of 100 gives 100. Beyond 2^62, doubling could overflow, so
  // the wanted size is used as it is.
  if (size <= capacity_) return;
  // At least double, so that a stream written in small pieces is copied a bounded number of times.
  const std::size_t capacity = std::max(size, capacity_ > (std::size_t{1} << 62) ? size : capacity_ * 2);
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[capacity]);
  if (size_ > 0) std::memcpy(buffer.get(), Memory(), size_);
  buffer_ = std::move(buffer);
  front_ = 0;
  capacity_ = capacity;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  // A write whose end would lie beyond the largest position moves nothing.
  if (count <= 0 || count > std::numeric_limits<std::int64_t>::max() - position_) return 0;
  const std::int64_t end = position_ + count;
  // The size grows to the write's end without zero fill, because only the gap is zeroed and the
  // rest is overwritten at once. With size 4, position 10 and 3 bytes, the size becomes 13, bytes
  // 4 to 9 are zero and bytes 10 to 12 hold the data.
  if (end > Size()) {
    const std::size_t oldSize = size_;
    Resize(end, false);
    // A gap between the old end and the position reads as zeros.
    if (static_cast<std::size_t>(position_) > oldSize)
      std::memset(Memory() + oldSize, 0, static_cast<std::size_t>(position_) - oldSize);
  }
  std::memcpy(Memory() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t MemorySeekTarget(std::int64_t position, std::int64_t size, std::int64_t offset,
                              SeekOrigin origin) {
  // Beginning counts from 0. Current and End accept negative offsets. With position 5 and size 20,
  // an offset of -3 from End gives 17 and -30 from End raises. Targets beyond the size are
  // allowed.
  std::int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position;
  if (origin == SeekOrigin::End) base = size;
  // The base is never negative, so only a forward seek can pass the largest position.
  if (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)
    throw EStreamError("Stream seek error: position out of range");
  const std::int64_t target = base + offset;
  if (target < 0) throw EStreamError("Stream seek error: negative position");
  return target;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  position_ = MemorySeekTarget(position_, Size(), offset, origin);
  return position_;
}

void TMemoryStream::Resize(std::int64_t size, bool zeroFill) {
  if (size < 0) throw EStreamError("Stream size error: negative size");
  const auto wanted = static_cast<std::size_t>(size);
  // With zeroFill the new bytes are zeroed. SetSizeForOverwrite leaves them as they are, for
  // callers that fill them next. Shrinking keeps the capacity and pulls the position back to the
  // new end.
  if (wanted > size_) {
    Grow(wanted);
    if (zeroFill) std::memset(Memory() + size_, 0, wanted - size_);
  }
  size_ = wanted;
  if (position_ > size) position_ = size;
}

void TMemoryStream::SetSize(std::int64_t size) { Resize(size, true); }

void TMemoryStream::SetSizeForOverwrite(std::int64_t size) { Resize(size, false); }

void TMemoryStream::RemoveFront(std::int64_t count) {
  if (count <= 0) return;
  // Removes at most size_ bytes without moving the rest. front_ rises by the same amount that
  // capacity_ falls, so capacity_ stays the room that follows front_. The position moves back with
  // the data and stops at 0: from position 10, removing 4 gives 6 and removing 12 gives 0.
  const std::size_t n = std::min(static_cast<std::size_t>(count), size_);
  front_ += n;
  size_ -= n;
  capacity_ -= n;
  position_ = std::max<std::int64_t>(position_ - static_cast<std::int64_t>(n), 0);
}

void TMemoryStream::Clear() {
  buffer_.reset();
  front_ = 0;
  size_ = 0;
  capacity_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  // Reads the whole source, from its start, into a new buffer of exactly its size. The old buffer
  // is replaced only after ReadBuffer succeeds, so a failed read leaves this stream as it was.
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  if (size < 0) throw EStreamError("Stream size error: negative size");
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[static_cast<std::size_t>(size)]);
  source.ReadBuffer(buffer.get(), size);
  buffer_ = std::move(buffer);
  front_ = 0;
  size_ = static_cast<std::size_t>(size);
  capacity_ = size_;
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  // Opens with a shared lock, so a file that an exclusive writer holds is refused rather than
  // read.
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) {
  target.WriteBuffer(Memory(), Size());
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---- file helpers -----------------------------------------------------------------------------

namespace {

// Maps a sharing mode to a flock kind. fmCreate, exclusive and deny-read all take an exclusive
// lock, deny-write takes a shared lock, and every other mode takes none. flock is advisory, so it
// only keeps out openers that also lock.
int LockFor(std::uint32_t mode) {
  if (mode == fmCreate) return LOCK_EX;
  switch (mode & 0xF0) {
    case fmShareExclusive:
    case fmShareDenyRead: return LOCK_EX;
    case fmShareDenyWrite: return LOCK_SH;
    default: return 0;
  }
}

std::int64_t ReadFd(int fd, void* buffer, std::int64_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  // read may deliver fewer bytes than asked, so the loop continues until it has them all or
  // reaches end of file, retrying on EINTR. The result is less than count only at end of file.
  while (done < count) {
    const ssize_t n = ::read(fd, out + done, static_cast<std::size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError("Stream read error: " + SysErrorMessage(errno));
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t WriteFd(int fd, const void* buffer, std::int64_t count) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::int64_t done = 0;
  // Keeps writing until every byte is out. EINTR is retried and any other error raises.
  while (done < count) {
    const ssize_t n = ::write(fd, in + done, static_cast<std::size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EWriteError("Stream write error: " + SysErrorMessage(errno));
    }
    done += n;
  }
  return done;
}

std::int64_t SeekFd(int fd, std::int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Beginning ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t result = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (result < 0) throw EStreamError("Stream seek error: " + SysErrorMessage(errno));
  return result;
}

std::int64_t SizeFd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw EStreamError("Stream size error: " + SysErrorMessage(errno));
  return st.st_size;
}

void TruncateFd(int fd, std::int64_t size) {
  // A negative size is reported as EINVAL without calling ftruncate.
  if (size < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)
    throw EWriteError("Stream size error: " + SysErrorMessage(size < 0 ? EINVAL : errno));
}

}  // namespace

// ---- THandleStream ----------------------------------------------------------------------------

THandleStream::~THandleStream() { CloseHandle(); }

int THandleStream::CloseHandle() noexcept {
  // fd_ becomes -1 whatever close returns, so a second call does nothing. The result of close is
  // passed back so that Commit can detect a failing close.
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  return result;
}

std::int64_t THandleStream::Read(void* buffer, std::int64_t count) {
  return count <= 0 ? 0 : ReadFd(fd_, buffer, count);
}

std::int64_t THandleStream::Write(const void* buffer, std::int64_t count) {
  return count <= 0 ? 0 : WriteFd(fd_, buffer, count);
}

std::int64_t THandleStream::Seek(std::int64_t offset, SeekOrigin origin) {
  return SeekFd(fd_, offset, origin);
}

std::int64_t THandleStream::Size() { return SizeFd(fd_); }

void THandleStream::SetSize(std::int64_t size) { TruncateFd(fd_, size); }

// ---- TFileStream ------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, std::uint32_t mode) : fileName_(fileName) {
  // fmCreate opens read-write and creates the file. Any other mode takes its access from the low
  // two bits.
  const bool create = mode == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT;
  } else {
    switch (mode & 0x3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  // Closes the descriptor before raising, so a failed constructor holds nothing open. A create
  // raises EFCreateError and an open raises EFOpenError.
  auto fail = [&](int error) -> void {
    const std::string text = "Cannot " + std::string(create ? "create" : "open") + " file \"" +
                             fileName + "\". " + SysErrorMessage(error);
    CloseHandle();
    if (create) throw EFCreateError(text);
    throw EFOpenError(text);
  };
  // Opened without waiting, as opening a pipe would wait for its other end; reads and writes
  // then wait again as on any file.
  fd_ = ::open(fileName.c_str(), flags | O_NONBLOCK, 0666);
  if (fd_ < 0) fail(errno);
  // Blocking is restored immediately, so later reads and writes wait as they would on any file.
  const int status = ::fcntl(fd_, F_GETFL);
  if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) fail(errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno);
  // A directory can be opened read-only, so it is refused explicitly.
  if (S_ISDIR(st.st_mode)) fail(EISDIR);
  if (const int lock = LockFor(mode); lock != 0) {
    // The lock is tried without waiting. A lock that another opener holds is reported as EBUSY.
    if (::flock(fd_, lock | LOCK_NB) != 0)
      fail(errno == EWOULDBLOCK ? EBUSY : errno);
  }
  // Truncation happens only after the lock is held, so a file that someone else holds is refused
  // without being emptied.
  if (create && ::ftruncate(fd_, 0) != 0) fail(errno);
}

// ---- TAtomicFileStream ------------------------------------------------------------------------

namespace {

constexpr std::size_t kMaxTempNamePart = 200;

// Six letters or digits for a temporary name, different on every call.
std::string TemporarySuffix() {
  // The counter makes two calls within the same clock tick differ.
  static std::atomic<std::uint64_t> counter{0};
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // splitmix64 over the process, the time and a counter.
  std::uint64_t x = (static_cast<std::uint64_t>(::getpid()) << 32) ^
                    static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  // Takes six base-62 digits of the mixed value, lowest first. These give no promise of
  // uniqueness, so the caller opens with O_EXCL and retries.
  for (int i = 0; i < 6; ++i) {
    suffix += kLetters[x % 62];
    x /= 62;
  }
  return suffix;
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const std::string& fileName, TFileModeRule rule) : fileName_(fileName) {
  auto fail = [&](int error) -> void {
    Discard();
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(error));
  };
  struct stat st {};
  // The bits the file is created with (the kernel takes the umask off), then the bits it is given.
  mode_t creationMode = static_cast<mode_t>(rule.CreationMode & 0777);
  std::optional<mode_t> finalMode;
  if (rule.Mode) finalMode = static_cast<mode_t>(*rule.Mode & 07777);
  // For an existing target, the guard descriptor keeps its exclusive lock until Commit or Discard.
  // KeepTargetMode copies the target's permission bits when the rule names none.
  if (::stat(fileName.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    // A pipe or a device cannot be replaced by a file (and opening a pipe would wait for a reader).
    if (!S_ISREG(st.st_mode)) fail(EINVAL);
    // Hold the existing file as an exclusive writer would, so a file in use is refused.
    guardFd_ = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (guardFd_ < 0) fail(errno);
    if (::flock(guardFd_, LOCK_EX | LOCK_NB) != 0) fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (!finalMode && rule.KeepTargetMode) finalMode = st.st_mode & 07777;
  }
  // Never wider than the bits the file ends with, so its bytes are never open to more readers.
  if (finalMode) creationMode = *finalMode & 0777;
  // The temporary file sits in the target's own folder, which keeps the later rename within one
  // file system. "data/reg.txt" gets names like "data/.reg.txt." followed by six characters.
  const std::string dir = ExtractFileDir(fileName);
  const std::string prefix = (dir.empty() ? std::string("./") : IncludeTrailingPathDelimiter(dir)) + "." +
                             // The temporary name adds eight characters to the target's, so that
                             // part is cut short enough for the longest name a folder can hold.
                             ExtractFileName(fileName).substr(0, kMaxTempNamePart) + ".";
  // O_EXCL never opens a file that already exists. A name collision (EEXIST) is retried, up to 101
  // tries in total, and any other error fails at once.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string name = prefix + TemporarySuffix();
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, creationMode);
    if (fd_ >= 0) {
      tempName_ = std::move(name);
    } else if (errno != EEXIST || attempt >= 100) {
      fail(errno);
    }
  }
  // fchmod applies the final bits exactly, including any that the umask removed at creation.
  if (finalMode && ::fchmod(fd_, *finalMode) != 0) fail(errno);
}

TAtomicFileStream::~TAtomicFileStream() {
  // Without a Commit, destruction removes the temporary file and releases the guard, and the
  // target keeps its old contents.
  if (!committed_) Discard();
}

void TAtomicFileStream::Discard() noexcept {
  CloseHandle();
  // Cleared names and a descriptor of -1 make a repeated call do nothing.
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
  tempName_.clear();
  if (guardFd_ >= 0) ::close(guardFd_);
  guardFd_ = -1;
}

void TAtomicFileStream::Commit() {
  if (committed_) return;
  // The order is flush, then close, then rename. Any failure discards the temporary file and
  // raises, and the target keeps its previous contents. The guard is released only after the
  // rename, so no other exclusive writer can take the old file in between.
  int error = FlushFile(fd_, tempName_);
  if (error == 0 && CloseHandle() != 0) error = errno;
  if (error == 0 && ::rename(tempName_.c_str(), fileName_.c_str()) != 0) error = errno;
  if (error != 0) {
    Discard();
    throw EWriteError("Cannot write file \"" + fileName_ + "\". " + SysErrorMessage(error));
  }
  committed_ = true;
  tempName_.clear();
  if (guardFd_ >= 0) ::close(guardFd_);
  guardFd_ = -1;
  // The new file is in place; flushing its folder keeps the rename across a power cut. A folder
  // that cannot be flushed leaves the file in place all the same, so its answer is not a failure.
  (void)FlushFolder(ExtractFileDir(fileName_));
}

}  // namespace platform

#include "Streams.h"

#include "Exceptions.h"
#include "Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string SysErrorMessage(int error) {
  return std::strerror(error);
}

// ---- TStream ----------------------------------------------------------------------------------

std::int64_t TStream::Size() {
  const std::int64_t position = Seek(0, SeekOrigin::Current);
  const std::int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count < 0 || Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count < 0 || Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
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

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  const std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  // A write whose end would lie beyond the largest position moves nothing.
  if (count <= 0 || count > std::numeric_limits<std::int64_t>::max() - position_) return 0;
  const std::int64_t end = position_ + count;
  if (end > Size()) {
    if (static_cast<std::size_t>(end) > data_.capacity())
      data_.reserve(std::max(static_cast<std::size_t>(end), data_.capacity() * 2));
    data_.resize(static_cast<std::size_t>(end));
  }
  std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t MemorySeekTarget(std::int64_t position, std::int64_t size, std::int64_t offset,
                              SeekOrigin origin) {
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

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Stream size error: negative size");
  data_.resize(static_cast<std::size_t>(size));
  if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  source.ReadBuffer(data.data(), size);
  data_ = std::move(data);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) {
  target.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---- file helpers -----------------------------------------------------------------------------

namespace {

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
  if (size < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)
    throw EWriteError("Stream size error: " + SysErrorMessage(size < 0 ? EINVAL : errno));
}

}  // namespace

// ---- THandleStream ----------------------------------------------------------------------------

THandleStream::~THandleStream() { CloseHandle(); }

int THandleStream::CloseHandle() noexcept {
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
  const int status = ::fcntl(fd_, F_GETFL);
  if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) fail(errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno);
  if (S_ISDIR(st.st_mode)) fail(EISDIR);
  if (const int lock = LockFor(mode); lock != 0) {
    if (::flock(fd_, lock | LOCK_NB) != 0)
      fail(errno == EWOULDBLOCK ? EBUSY : errno);
  }
  if (create && ::ftruncate(fd_, 0) != 0) fail(errno);
}

// ---- TAtomicFileStream ------------------------------------------------------------------------

TAtomicFileStream::TAtomicFileStream(const std::string& fileName) : fileName_(fileName) {
  auto fail = [&](int error) -> void {
    Discard();
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(error));
  };
  struct stat st {};
  mode_t mode = 0;
  if (::stat(fileName.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    // A pipe or a device cannot be replaced by a file (and opening a pipe would wait for a reader).
    if (!S_ISREG(st.st_mode)) fail(EINVAL);
    // Hold the existing file as an exclusive writer would, so a file in use is refused.
    guardFd_ = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (guardFd_ < 0) fail(errno);
    if (::flock(guardFd_, LOCK_EX | LOCK_NB) != 0) fail(errno == EWOULDBLOCK ? EBUSY : errno);
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const std::string dir = ExtractFileDir(fileName);
  std::string pattern = dir.empty() ? std::string("./") : IncludeTrailingPathDelimiter(dir);
  // The temporary name adds eight characters to the target's, so that part is cut short enough
  // for the longest name a folder can hold.
  constexpr std::size_t kMaxTempNamePart = 200;
  pattern.append(".").append(ExtractFileName(fileName).substr(0, kMaxTempNamePart)).append(".XXXXXX");
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) fail(errno);
  tempName_ = pattern;
  if (::fchmod(fd_, mode) != 0) fail(errno);
}

TAtomicFileStream::~TAtomicFileStream() {
  if (!committed_) Discard();
}

void TAtomicFileStream::Discard() noexcept {
  CloseHandle();
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
  tempName_.clear();
  if (guardFd_ >= 0) ::close(guardFd_);
  guardFd_ = -1;
}

void TAtomicFileStream::Commit() {
  if (committed_) return;
  if (CloseHandle() != 0 || ::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
    const int error = errno;
    Discard();
    throw EWriteError("Cannot write file \"" + fileName_ + "\". " + SysErrorMessage(error));
  }
  committed_ = true;
  tempName_.clear();
  if (guardFd_ >= 0) ::close(guardFd_);
  guardFd_ = -1;
}

}  // namespace platform

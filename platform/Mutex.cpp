#include "platform/Mutex.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// The folder of the user's runtime files, or the system's temporary folder.
std::string RuntimeDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return runtime;
  const char* temp = std::getenv("TMPDIR");
  if (temp != nullptr && *temp != '\0') return temp;
  return "/tmp";
}

// A name that is safe as one file name: "/" becomes "_".
std::string FileNameOf(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    if (c == '/') c = '_';
  }
  return safe;
}

}  // namespace

TNamedMutex::TNamedMutex(const std::string& name)
    : fileName_(RuntimeDir() + "/" + FileNameOf(name) + ".lock") {
  fd_ = ::open(fileName_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ >= 0) (void)::flock(fd_, LOCK_SH | LOCK_NB);
}

TNamedMutex::~TNamedMutex() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform

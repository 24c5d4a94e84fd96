// A named mutex: a lock file in the user's runtime folder that every instance of a program opens
// under the same name and holds with a shared lock for as long as the object lives. Creating one
// never blocks and never fails the caller.
#pragma once

#include <string>

namespace platform {

class TNamedMutex {
public:
  // Opens (creating when missing) the lock file of this name and holds a shared lock on it.
  explicit TNamedMutex(const std::string& name);
  ~TNamedMutex();
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;

  // True when the lock file could be opened.
  bool Valid() const { return fd_ >= 0; }
  const std::string& FileName() const { return fileName_; }

private:
  std::string fileName_;
  int fd_ = -1;
};

}  // namespace platform

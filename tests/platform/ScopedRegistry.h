// Test helpers that move the registry stand-in to a temporary folder for the life of an object.
#pragma once

#include "platform/Registry.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with no value, removes) an environment variable and puts it back when destroyed.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

// A registry of its own: every hive starts empty, in a folder removed afterwards.
class ScopedRegistry {
public:
  const TempDir& Dir() const { return dir_; }
  std::string HiveText(platform::TRootKey root) const {
    const Bytes bytes = ReadFileBytes(platform::HiveFileName(root));
    return std::string(bytes.begin(), bytes.end());
  }
  void WriteHive(platform::TRootKey root, const std::string& text) const {
    WriteFileBytes(platform::HiveFileName(root), ToBytes(text));
  }

private:
  TempDir dir_;
  ScopedEnv env_{"QUILLON_REGISTRY_DIR", dir_.Path()};
};

}  // namespace testsupport

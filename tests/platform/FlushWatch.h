// Watches the flushes of the saves a test runs, each with what the saved file held at that moment,
// so a test can tell a flush before the rename from one after it.
#pragma once

#include "platform/Files.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class FlushWatch {
public:
  struct Flush {
    platform::TFlushKind kind;
    std::string name;
    // What `probe` said when the flush came.
    std::string target;
  };

  explicit FlushWatch(std::function<std::string()> probe) {
    platform::SetFlushObserver([this, probe = std::move(probe)](platform::TFlushKind kind, const std::string& name) {
      flushes_.push_back({kind, name, probe()});
    });
  }
  ~FlushWatch() { platform::SetFlushObserver(nullptr); }
  FlushWatch(const FlushWatch&) = delete;
  FlushWatch& operator=(const FlushWatch&) = delete;

  const std::vector<Flush>& Flushes() const { return flushes_; }

private:
  std::vector<Flush> flushes_;
};

}  // namespace testsupport

/*
 * Reads the process's arguments and program path from the Linux /proc/self files, and asks geteuid
 * for super user rights.
 */
#include "ProcessInfo.h"

#include <fstream>
#include <iterator>

#include <unistd.h>

namespace platform {

std::vector<std::string> ProcessArguments() {
  // NUL-terminated strings one after another.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  // An unreadable file gives no text and so no arguments. The final NUL ends the last argument
  // without adding an empty one: "a\0b\0" gives "a" and "b".
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator. A result that fills the whole buffer may be cut short, so it is
  // refused.
  if (n > 0 && static_cast<std::size_t>(n) < buffer.size()) return buffer.substr(0, static_cast<std::size_t>(n));
  return {};
}

bool IsSuperUser() { return ::geteuid() == 0; }

}  // namespace platform

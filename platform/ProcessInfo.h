// What the operating system tells about the running process: its arguments as it was started,
// the path of its program file, and whether it runs as the super user.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The process's arguments, the program's name first, as the kernel keeps them; empty when they
// cannot be read.
std::vector<std::string> ProcessArguments();
// The absolute path of the running program's file; empty when it cannot be found.
std::string ExecutablePath();
// True when the process runs with the super user's rights.
bool IsSuperUser();

}  // namespace platform

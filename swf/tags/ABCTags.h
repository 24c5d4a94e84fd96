// The AS3 byte-code tag DoABC.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> ABCTagClasses();

}  // namespace swf

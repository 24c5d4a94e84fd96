// The action tags DoAction and DoInitAction.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> ActionTagClasses();

}  // namespace swf

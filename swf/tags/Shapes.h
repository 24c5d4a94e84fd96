// The shape tags DefineShape 1 to 4.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> ShapeClasses();

}  // namespace swf

// The morph shape tags DefineMorphShape and DefineMorphShape2.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> MorphShapeClasses();

}  // namespace swf

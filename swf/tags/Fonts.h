// The font tags: DefineFont 1 to 3, DefineFontInfo 1 and 2, the alignment zones, the font name and the CSM text settings.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> FontClasses();

}  // namespace swf

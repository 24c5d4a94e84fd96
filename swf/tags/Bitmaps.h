// The bitmap tags: DefineBits, JPEGTables, DefineBitsJPEG2 and 3, DefineBitsLossless and 2.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> BitmapClasses();

}  // namespace swf

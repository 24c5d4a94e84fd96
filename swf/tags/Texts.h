// The text tags DefineText, DefineText2 and DefineEditText.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> TextClasses();

}  // namespace swf

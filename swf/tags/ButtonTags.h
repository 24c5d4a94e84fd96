// The button tags: DefineButton, DefineButton2, DefineButtonCxform, DefineButtonSound.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> ButtonTagClasses();

}  // namespace swf

// The sound tags: DefineSound, StartSound 1 and 2, SoundStreamHead 1 and 2, SoundStreamBlock.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> SoundClasses();

}  // namespace swf

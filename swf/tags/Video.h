// The video tags DefineVideoStream and VideoFrame.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> VideoClasses();

}  // namespace swf

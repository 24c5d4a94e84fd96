// The placement tags: PlaceObject 1 to 3, RemoveObject 1 and 2.
#pragma once

#include "swf/SWFTagRegistry.h"

#include <span>

namespace swf {

// The rows of this family's tag classes.
std::span<const TTagClassRow> PlacementClasses();

}  // namespace swf

#include "swf/tags/Placement.h"

namespace swf {

std::span<const TTagClassRow> PlacementClasses() { return {}; }

}  // namespace swf

#include "swf/tags/Shapes.h"

namespace swf {

std::span<const TTagClassRow> ShapeClasses() { return {}; }

}  // namespace swf

#include "swf/tags/MorphShapes.h"

namespace swf {

std::span<const TTagClassRow> MorphShapeClasses() { return {}; }

}  // namespace swf

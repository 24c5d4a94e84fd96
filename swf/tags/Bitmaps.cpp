#include "swf/tags/Bitmaps.h"

namespace swf {

std::span<const TTagClassRow> BitmapClasses() { return {}; }

}  // namespace swf

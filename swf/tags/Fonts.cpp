#include "swf/tags/Fonts.h"

namespace swf {

std::span<const TTagClassRow> FontClasses() { return {}; }

}  // namespace swf

#include "swf/tags/Video.h"

namespace swf {

std::span<const TTagClassRow> VideoClasses() { return {}; }

}  // namespace swf

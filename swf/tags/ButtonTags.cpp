#include "swf/tags/ButtonTags.h"

namespace swf {

std::span<const TTagClassRow> ButtonTagClasses() { return {}; }

}  // namespace swf

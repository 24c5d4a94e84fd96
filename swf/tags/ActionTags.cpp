#include "swf/tags/ActionTags.h"

namespace swf {

std::span<const TTagClassRow> ActionTagClasses() { return {}; }

}  // namespace swf

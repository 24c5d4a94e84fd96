#include "swf/tags/ABCTags.h"

namespace swf {

std::span<const TTagClassRow> ABCTagClasses() { return {}; }

}  // namespace swf

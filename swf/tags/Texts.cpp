#include "swf/tags/Texts.h"

namespace swf {

std::span<const TTagClassRow> TextClasses() { return {}; }

}  // namespace swf

#include "swf/tags/Sounds.h"

namespace swf {

std::span<const TTagClassRow> SoundClasses() { return {}; }

}  // namespace swf

// The list of every tag family, for the registration table (TagFamilies(), SWFTagRegistry.h). This
// is the one unit that includes every family: the families include only the row type
// (SWFTagClassRow.h), and the table reads the list through TagFamilies(), so no family and no
// reader of the table depends back on it.
//
// A new family: its header here and its XxxClasses() in the list. Leaving a family out leaves its
// codes raw and gives one fault in TagRegistryFaults() naming them (TagRegistry.TheTableHasNoFaults).
#include "swf/SWFTagRegistry.h"

#include "swf/tags/ABCTags.h"
#include "swf/tags/ActionTags.h"
#include "swf/tags/BinaryData.h"
#include "swf/tags/Bitmaps.h"
#include "swf/tags/ButtonTags.h"
#include "swf/tags/ControlTags.h"
#include "swf/tags/Fonts.h"
#include "swf/tags/MorphShapes.h"
#include "swf/tags/Placement.h"
#include "swf/tags/Shapes.h"
#include "swf/tags/Sounds.h"
#include "swf/tags/Sprite.h"
#include "swf/tags/Texts.h"
#include "swf/tags/Video.h"

namespace swf {

namespace {

// Every tag family; a family lists its rows in its own files.
constexpr TTagFamily Families[] = {
    ControlTagClasses, BinaryDataClasses, SpriteClasses, ActionTagClasses, ABCTagClasses,
    PlacementClasses,  ShapeClasses,      MorphShapeClasses, BitmapClasses, FontClasses,
    TextClasses,       ButtonTagClasses,  SoundClasses,    VideoClasses,
};

}  // namespace

std::span<const TTagFamily> TagFamilies() { return Families; }

}  // namespace swf

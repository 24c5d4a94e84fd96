// The round-trip rows of the tag classes of the frame: SetBackgroundColor, DefineBinaryData and
// DefineSprite.
#include "TagHarness.h"

#include "swf/SWFObject.h"

using swftest::TTagCase;
using testsupport::Hex;

namespace {

// Sprite sub-tags use the same header form: 40 00 is code 1 with length 0, and 00 00 ends the
// list. 43 02 is code 9 with 3 bytes, 82 19 is code 102 with 2 bytes, and 3F or 7F headers carry a
// 4-byte length. The 45 02 sub-tag has 5 bytes where the colour in 43 02 takes 3.
const TTagCase BaseTagRows[] = {
    {"BackgroundWhite", swf::tagSetBackgroundColor, 8, Hex("FF FF FF"), {{"Color", "#FFFFFF"}}},
    {"BackgroundColour", swf::tagSetBackgroundColor, 8, Hex("11 22 33"), {{"Color", "#112233"}}},
    {"BinaryDataEmpty", swf::tagDefineBinaryData, 9, Hex("05 00 00 00 00 00"), {{"ID", "5"}}},
    {"BinaryDataPayload", swf::tagDefineBinaryData, 9, Hex("05 00 00 00 00 00 01 02 03"), {{"ID", "5"}}},
    {"BinaryDataReserved", swf::tagDefineBinaryData, 9, Hex("05 00 01 00 00 00 AB"), {{"Reserved", "1"}}},
    {"SpriteTwoFrames", swf::tagDefineSprite, 8, Hex("01 00 02 00 40 00 40 00 00 00"), {{"ID", "1"}}},
    {"SpriteWithoutEnd", swf::tagDefineSprite, 8, Hex("02 00 01 00 40 00"), {{"WithoutEnd", "true"}}},
    {"SpriteEmptyWithoutEnd", swf::tagDefineSprite, 8, Hex("03 00 00 00"), {{"WithoutEnd", "true"}}},
    {"SpriteLongHeaderEnd", swf::tagDefineSprite, 8, Hex("04 00 01 00 40 00 3F 00 00 00 00 00"), {{"ID", "4"}}},
    {"SpriteColourAndRawTag", swf::tagDefineSprite, 8,
     Hex("05 00 01 00 43 02 0A 0B 0C 82 19 AA BB 40 00 00 00"), {{"ID", "5"}}},
    {"SpriteLongHeaderSubTags", swf::tagDefineSprite, 8,
     Hex("06 00 01 00 7F 02 03 00 00 00 01 02 03 7F 00 00 00 00 00 00 00"), {{"ID", "6"}}},
    {"SpriteSubTagKeptRaw", swf::tagDefineSprite, 8, Hex("07 00 00 00 45 02 01 02 03 04 05 00 00"), {}},
};

}  // namespace

// Runs these rows through the same harness macro as the other tag files.
QUILLON_TAG_HARNESS(BaseTags, BaseTagRows);

// The tag factory: a tag code to a new, empty tag object of the class that models it. Readers
// create tag objects only through it; a code without a class becomes a raw tag, so every tag of a
// movie gets an object and can be written back unchanged.
#pragma once

#include "swf/SWFObject.h"

#include <cstdint>
#include <memory>

namespace swf {

// The message of a raw tag made for a code without a class (spelled as the format's tools have
// always shown it).
inline constexpr const char* UnknownTagMessage = "Uniknow tag";

// A new tag of the class of `code`, with its constructor's defaults. Codes without a class give a
// TSWFByteCodeTag with OriginalCode = code (not masked to 10 bits) and the message "Uniknow tag";
// its TagID stays 240.
std::unique_ptr<TSWFObject> CreateTagObject(std::uint16_t code);

// True when `code` has a class of its own.
bool TagHasClass(std::uint16_t code);

// True for a raw tag that stands for a code without a class (as opposed to one whose read failed).
bool IsUnknownTag(const TSWFObject& tag);

// The code a tag list shows for a tag: the file's code for a tag of a class and for a code without
// a class; 240 for a tag kept raw because it could not be read as its class.
std::uint16_t TagListCode(const TSWFObject& tag);

}  // namespace swf

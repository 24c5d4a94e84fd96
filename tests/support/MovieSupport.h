// Tags and movies through the object model, for every test area: a tag as the bytes it writes,
// and a movie's bytes read into its tags.
#pragma once

#include "TestSupport.h"

#include "swf/SWFObject.h"
#include "swf/SWFStreamReader.h"

#include <memory>

namespace testsupport {

// The whole tag as its WriteToStream writes it: its header, then its body.
Bytes TagBytes(swf::TSWFObject& tag);

// A movie (header and body, compressed or not) read into its tags, with objects, and with its
// actions parsed unless parseActions is false. The reader keeps its own copy of the bytes.
std::unique_ptr<swf::TSWFStreamReader> ReadMovie(const Bytes& movie, bool parseActions = true);

}  // namespace testsupport

// The promises of the object model that the fuzz targets check on every movie they read, as the
// round-trip harness checks them for its rows:
//   - a tag read as its class writes back the bytes it was read from, header form included;
//   - Assign into a fresh object of the tag's code writes the same bytes;
//   - the movie's XML form, written, saved as text, read back and rebuilt, gives the movie that
//     the file form gives.
// A broken promise prints what differs and aborts, so that libFuzzer keeps the input.
#pragma once

#include "swf/SWFStreamReader.h"

#include "platform/Streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fuzzcheck {

using Bytes = std::vector<std::uint8_t>;

// Prints the fault and aborts.
[[noreturn]] void Fail(const std::string& what);

// A movie read into its tags with objects and actions; nullptr when its header or its compressed
// data cannot be read (an answer to bad input, not a fault). `body` receives the body as read.
std::unique_ptr<swf::TSWFStreamReader> ReadMovie(platform::TStream& movie, Bytes& body);

// Checks the promises on a movie that ReadMovie read from `body`, then rebuilds and saves it:
// the saved movie. Any error on the way is a fault.
Bytes CheckAndSave(swf::TSWFStreamReader& movie, const Bytes& body);

// Every tag of a movie loaded from XML (sprite sub-tags too): Assign into a fresh object of its
// code writes the bytes the tag writes.
void CheckAssignOfLoaded(swf::TSWFStreamReader& movie);

// Reads the saved bytes of a movie with objects and actions, rebuilds and saves them; any error
// is a fault: the model must read what it wrote.
Bytes Pass(const Bytes& bytes);

// `passes` more passes over the bytes a pass saved; the last two must give the same bytes. A tag
// kept raw because its length was cut reads as its class in the next pass, and a sprite may hold
// one more such tag inside, so from the third pass of a movie on its bytes stay the same.
void CheckComesToRest(const Bytes& saved, int passes, const char* road);

}  // namespace fuzzcheck

// Tags and movies through the object model, for every test area: a tag as the bytes it writes,
// a movie as the bytes it saves, a movie's bytes read into its tags, and the movie files of a
// folder one by one.
#pragma once

#include "TestSupport.h"

#include "swf/SWFObject.h"
#include "swf/SWFStreamReader.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The whole tag as its WriteToStream writes it: its header, then its body.
Bytes TagBytes(swf::TSWFObject& tag);

// The whole movie as SaveToStream writes it: its header and its body as they stand (rebuilt or
// not), compressed when the movie is.
Bytes SavedMovie(swf::TBasedSWFStream& movie);

// A movie (header and body, compressed or not) read into its tags, with objects, and with its
// actions parsed unless parseActions is false. The reader keeps its own copy of the bytes.
std::unique_ptr<swf::TSWFStreamReader> ReadMovie(const Bytes& movie, bool parseActions = true);

// The movie files (regular files named *.swf) directly in the folder, in name order, so that a
// test goes through them in the same order on every file system.
std::vector<std::filesystem::path> MovieFilesIn(const std::string& folder);

// Each movie file of the folder, in name order, read into its tags with objects (and with its
// actions parsed unless parseActions is false), goes to each(reader); what fails there carries
// the file's name. A movie whose signature the object model does not read (an LZMA "ZWS" movie)
// is left out. The number of movies read.
int ForEachMovieIn(const std::string& folder, bool parseActions,
                   const std::function<void(swf::TSWFStreamReader& reader)>& each);

// Rebuilds the movie's body from its tags and compares it with the body it held before, as
// SameMovieBody compares them: EXPECT_TRUE(RebuildsTheSameBody(reader)).
testing::AssertionResult RebuildsTheSameBody(swf::TSWFStreamReader& reader);

}  // namespace testsupport

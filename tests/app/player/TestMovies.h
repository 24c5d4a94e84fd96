// Small movies and player bundles made by the tests: the movies written with the object model's
// container, bit engine and raw tags, the bundles byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace playertest {

using Bytes = std::vector<std::uint8_t>;

// One tag with its header (short or long as the body needs, always long for the codes whose
// tags the format writes so).
Bytes Tag(unsigned code, const Bytes& body);
Bytes SetBackgroundColor(std::uint32_t rgb);
// DefineShape: a rectangle from (0, 0) to (width, height) twips in one solid colour.
Bytes RectangleShape(unsigned id, std::int32_t width, std::int32_t height, std::uint32_t rgb);
// PlaceObject2 of a character at a depth, moved by (x, y) twips.
Bytes Place(unsigned depth, unsigned id, std::int32_t x = 0, std::int32_t y = 0);
// PlaceObject2 that moves the character already at a depth.
Bytes Move(unsigned depth, std::int32_t x, std::int32_t y);
Bytes ShowFrame();
// DoAction of the given action bytes (the end-of-actions byte is added).
Bytes DoAction(const Bytes& actions);

// Actions.
Bytes PushString(const std::string& s);
Bytes PushInteger(std::int32_t v);
Bytes Action(std::uint8_t code, const Bytes& payload = {});
// Script lines for the volume: new Sound().setVolume(<pushed>).
Bytes CallSetVolume(const Bytes& pushVolume);

// An uncompressed movie of the given stage size in pixels; the End tag is added.
Bytes Movie(int version, int width, int height, int frames, std::initializer_list<Bytes> tags);
// The same movie, its body compressed with zlib ("CWS").
Bytes Compressed(const Bytes& movie);

// The movie most rendering tests use: a 200 x 150 stage of colour 0x336699, a red rectangle over
// its left half and a green 50 x 50 square in its bottom-right corner.
Bytes TwoRectanglesMovie();
// 200 x 150, black, a white 40 x 40 square that moves from the left edge (frame 1, x 0..40) to
// x 144..184 on frame 10, where the movie stops.
Bytes MovingSquareMovie();

// An uncompressed tar of (name, content) files, as the bundles are packed.
Bytes Tar(const std::vector<std::pair<std::string, Bytes>>& files);
// A raw tar header block for a name, size and type, with its checksum.
Bytes TarHeader(const std::string& name, std::size_t size, char type = '0');
// Writes the checksum of the header block at `offset` again, after a test changed the block.
void SealTarHeader(Bytes& tar, std::size_t offset = 0);

Bytes ToBytes(const std::string& s);

}  // namespace playertest

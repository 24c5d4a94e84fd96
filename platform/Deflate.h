// Whole-buffer zlib compression: one call inflates a zlib stream held in memory into a buffer of
// known size, or deflates bytes held in memory into one zlib stream. For data that is in memory
// whole; streams that must be read or written a piece at a time use ZLibStreams.
#pragma once

#include "platform/ZLibStreams.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The most bytes that a zlib stream of compressedSize bytes can inflate to: deflate codes at most
// 258 bytes in one match of at least two bits, about 1032 bytes out per byte in.
std::uint64_t MaxInflatedSize(std::uint64_t compressedSize);

// Inflates the zlib stream at the start of data (size bytes) into out, which has room bytes. True
// when it is an intact stream (its checksum checked; bytes behind it are left alone) whose data
// fills the room exactly. False for anything else, with the room's content undefined: a stream
// that holds fewer or more bytes, or one that is corrupt or cut short.
bool InflateWhole(const void* data, std::size_t size, void* out, std::size_t room);

// The most bytes that DeflateWhole writes for a head and data of these sizes.
std::size_t DeflateWholeBound(std::size_t headSize, std::size_t dataSize);

// Writes one zlib stream of the head followed by the data, at the compression level, into out
// (room bytes: DeflateWholeBound of the sizes is always enough) and returns its length. The head
// (at most 65535 bytes) is kept as it is in a block of its own, so that the data is deflated from
// where it lies, uncopied; the zlib header is the one zlib writes for the level.
// ECompressionError when the room is too small.
std::size_t DeflateWhole(std::span<const std::uint8_t> head, std::span<const std::uint8_t> data,
                         TCompressionLevel level, std::uint8_t* out, std::size_t room);

}  // namespace platform

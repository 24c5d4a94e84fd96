// Memory for the model's small objects. A movie is read into hundreds of thousands of small heap
// objects (one tag entry and one tag object per tag, shape records, styles, actions, AS3
// records), and the general-purpose allocator spends more on each of them than the reader spends
// parsing it. Classes that derive from TSmallObject take their memory from blocks filled one
// object after the other: a new object is a step of a pointer, a deleted one a count off its
// block, and a block whose objects are all gone is filled again from its start. Up to 16 MiB of
// empty blocks are kept for later objects. Objects of more than MaxSmallObjectSize bytes, and
// every object under AddressSanitizer (which must see each allocation to find misuse), use the
// global operator new.
#pragma once

#include <cstddef>

namespace swf {

inline constexpr std::size_t MaxSmallObjectSize = 512;

namespace detail {
void* AllocateSmallObject(std::size_t size);
void FreeSmallObject(void* memory, std::size_t size) noexcept;
// Whether small objects come from the blocks (false under AddressSanitizer).
bool SmallObjectsPooled();
}  // namespace detail

// A base that gives a class, and every class derived from it, the small-object memory. Deleting
// through a base pointer needs a virtual destructor, as always: the deleting destructor passes
// the size of the object's own class.
class TSmallObject {
public:
  static void* operator new(std::size_t size) { return detail::AllocateSmallObject(size); }
  static void operator delete(void* memory, std::size_t size) noexcept { detail::FreeSmallObject(memory, size); }
};

}  // namespace swf

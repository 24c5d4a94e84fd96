#include "swf/SmallObjects.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_SMALL_OBJECTS_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_SMALL_OBJECTS_POOLED 0
#endif
#endif
#ifndef QUILLON_SMALL_OBJECTS_POOLED
#define QUILLON_SMALL_OBJECTS_POOLED 1
#endif

namespace swf::detail {

#if QUILLON_SMALL_OBJECTS_POOLED

namespace {

// Objects are placed one after the other in blocks of BlockSize bytes, each aligned to its size
// so that an object finds its block's header from its own address. A block counts the objects
// it holds; memory of a deleted object is not reused on its own: when the last object of a block
// goes, the whole block becomes free again and is filled from its start. A movie's objects are
// made together and mostly dropped together, so its blocks empty together, and the next movie is
// laid out again in the order it is read (a tag's entry, its object and its records side by
// side), which the walks over the tag list later profit from.
constexpr std::size_t Grain = alignof(std::max_align_t) < 16 ? 16 : alignof(std::max_align_t);
constexpr std::size_t BlockSize = 64 * 1024;
// Empty blocks kept for the next objects; more go back to the general allocator.
constexpr std::size_t MaxSpareBlocks = 256;

struct TBlock {
  std::size_t live = 0;
  // Set while the block is a thread's block being filled.
  bool filling = false;
  TBlock* nextSpare = nullptr;
};
constexpr std::size_t HeaderSize = (sizeof(TBlock) + Grain - 1) / Grain * Grain;

// One per thread. The model's objects are used by one thread at a time; an object deleted on
// another thread than the one that made it counts off its block all the same.
struct TPool {
  TBlock* current = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
  TBlock* spare = nullptr;
  std::size_t spareCount = 0;
};

thread_local TPool pool;

char* StartOf(TBlock* block) { return reinterpret_cast<char*>(block) + HeaderSize; }

TBlock* BlockOf(void* memory) {
  return reinterpret_cast<TBlock*>(reinterpret_cast<std::uintptr_t>(memory) & ~(BlockSize - 1));
}

void Recycle(TBlock* block) noexcept {
  if (pool.spareCount >= MaxSpareBlocks) {
    block->~TBlock();
    ::operator delete(static_cast<void*>(block), BlockSize, std::align_val_t(BlockSize));
    return;
  }
  block->nextSpare = pool.spare;
  pool.spare = block;
  ++pool.spareCount;
}

[[gnu::noinline]] void* FromNewBlock(std::size_t bytes) {
  TBlock* block = pool.spare;
  if (block != nullptr) {
    pool.spare = block->nextSpare;
    --pool.spareCount;
  } else {
    block = new (::operator new(BlockSize, std::align_val_t(BlockSize))) TBlock;
  }
  // The block left behind is free again once its last object goes; when that has happened
  // already, now.
  if (TBlock* old = pool.current) {
    old->filling = false;
    if (old->live == 0) Recycle(old);
  }
  block->filling = true;
  block->live = 1;
  block->nextSpare = nullptr;
  pool.current = block;
  char* memory = StartOf(block);
  pool.cursor = memory + bytes;
  pool.end = reinterpret_cast<char*>(block) + BlockSize;
  return memory;
}

}  // namespace

void* AllocateSmallObject(std::size_t size) {
  if (size > MaxSmallObjectSize) return ::operator new(size);
  const std::size_t bytes = size == 0 ? Grain : (size + Grain - 1) / Grain * Grain;
  if (static_cast<std::size_t>(pool.end - pool.cursor) < bytes) return FromNewBlock(bytes);
  char* memory = pool.cursor;
  pool.cursor += bytes;
  ++pool.current->live;
  return memory;
}

void FreeSmallObject(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  if (size > MaxSmallObjectSize) {
    ::operator delete(memory, size);
    return;
  }
  TBlock* block = BlockOf(memory);
  if (--block->live != 0) return;
  if (block == pool.current) {
    pool.cursor = StartOf(block);
  } else if (!block->filling) {
    Recycle(block);
  }
  // A block another thread is filling is recycled by that thread when it moves on.
}

bool SmallObjectsPooled() { return true; }

#else

bool SmallObjectsPooled() { return false; }

void* AllocateSmallObject(std::size_t size) { return ::operator new(size); }

void FreeSmallObject(void* memory, std::size_t size) noexcept { ::operator delete(memory, size); }

#endif

}  // namespace swf::detail

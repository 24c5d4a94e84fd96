#include "Resources.h"

#include "AsciiCase.h"
#include "Exceptions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Filled during static initialisation, before main; only read afterwards. Built on first use so
// that registrations from any translation unit find it constructed.
std::vector<TResourceData>& Table() {
  static std::vector<TResourceData> table;
  return table;
}

}  // namespace

void RegisterResource(const TResourceData& resource) noexcept {
  auto& table = Table();
  for (auto& entry : table) {
    if (SameTextIgnoringAsciiCase(entry.name, resource.name) && SameTextIgnoringAsciiCase(entry.type, resource.type)) {
      entry = resource;
      return;
    }
  }
  try {
    table.push_back(resource);
  } catch (...) {
    // Out of memory before main: the resource stays unknown and its lookup reports it missing.
  }
}

std::optional<TResourceData> FindResource(std::string_view name, std::string_view type) {
  for (const auto& entry : Table())
    if (SameTextIgnoringAsciiCase(entry.name, name) && SameTextIgnoringAsciiCase(entry.type, type)) return entry;
  return std::nullopt;
}

// ---- TResourceStream --------------------------------------------------------------------------

TResourceStream::TResourceStream(std::string_view name, std::string_view type) {
  const auto resource = FindResource(name, type);
  if (!resource) throw EResNotFound("Resource " + std::string(name) + " not found");
  bytes_ = resource->bytes;
}

std::int64_t TResourceStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  const std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TResourceStream::Write(const void*, std::int64_t) {
  throw EStreamError("Can't write to a read-only resource stream");
}

std::int64_t TResourceStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // As for memory streams: a position before the start is an error, one past the end reads
  // nothing.
  position_ = MemorySeekTarget(position_, Size(), offset, origin);
  return position_;
}

void TResourceStream::SetSize(std::int64_t) {
  throw EStreamError("Can't write to a read-only resource stream");
}

}  // namespace platform

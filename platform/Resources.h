// Named resources compiled into the program, and a read-only stream over one of them.
//
// A resource is a file that the build places inside the executable (the CMake function
// quillon_embed_resource of cmake/EmbedResources.cmake). Each one registers itself, by name and
// type, before main runs; a lookup finds it by both, without regard to letter case, as resource
// names and types are found on the platform the programs were designed for.
#pragma once

#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The bytes of one resource: they live as long as the program.
struct TResourceData {
  std::string_view name;
  std::string_view type;
  std::span<const std::uint8_t> bytes;
};

// Adds a resource to the program's table. Called by the code that the build generates for each
// embedded file, during static initialisation; a later registration of the same name and type
// replaces the earlier one.
void RegisterResource(const TResourceData& resource) noexcept;

// The resource of that name and type, or nothing.
std::optional<TResourceData> FindResource(std::string_view name, std::string_view type);

// A read-only stream over a resource; the bytes are not copied. Raises EResNotFound
// ("Resource <name> not found") when the program has no such resource, and EStreamError on
// every attempt to write or resize.
class TResourceStream : public TStream {
public:
  TResourceStream(std::string_view name, std::string_view type);

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  void SetSize(std::int64_t size) override;

  // The resource's bytes, valid for the life of the program.
  std::span<const std::uint8_t> Memory() const { return bytes_; }

private:
  std::span<const std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace platform

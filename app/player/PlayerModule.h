// The player module: the files of the movie player that the player control runs, handed over as
// the bytes of one bundle.
//
// A bundle is an uncompressed tar (ustar, GNU or pax headers) of the player package's files:
// package.json, whose "version" is the module's version, the loader script ruffle.js, its core
// chunks and a WebAssembly build, possibly below one folder "package/" as the package itself
// stores them. The built-in module (resource PlayerCode) and the entries of flash.fpc are such
// bundles.
#pragma once

#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Errors of the player layer: a module that is not a player bundle, a movie the player cannot
// take, no player to play it with.
class EFlashPlayerError : public platform::Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EFlashPlayerError"; }
};

// Packs a version text "major.minor.release[.build]" into the player control's version integer:
// major in bits 24-31, minor 16-23, release 8-15, build 0-7. Each part is its leading decimal
// digits ("0-nightly" is 0); a missing part is 0, a part above 255 counts as 255. 0 when the text
// does not start with a digit.
std::uint32_t PackModuleVersion(std::string_view text);

class TPlayerModule {
public:
  // Reads the bundle held by the stream's whole content, whatever its position. The bytes are
  // copied, except those of a resource stream, which live as long as the program. Raises
  // EFlashPlayerError, saying what is wrong, for bytes that are no player bundle.
  static std::shared_ptr<const TPlayerModule> FromStream(platform::TStream& stream);
  static std::shared_ptr<const TPlayerModule> FromBytes(std::vector<std::uint8_t> bytes);

  // The version the package declares, as text ("0.6.0") and packed (0x00060000).
  const std::string& VersionText() const { return versionText_; }
  std::uint32_t Version() const { return PackModuleVersion(versionText_); }

  // A file of the bundle by its path inside the package ("ruffle.js"), or nothing.
  std::optional<std::span<const std::uint8_t>> File(std::string_view path) const;
  std::vector<std::string> FileNames() const;

private:
  TPlayerModule() = default;
  void Read(std::span<const std::uint8_t> bytes);

  std::vector<std::uint8_t> owned_;
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> files_;
  std::string versionText_;
};

}  // namespace app

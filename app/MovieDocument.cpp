/*
 * Loads and saves the main window's movie document and formats its captions, error texts and
 * save-dialog filters. Reading runs the whole stream through the SWF reader to learn whether the
 * movie is cut short and which background colour it names. Writing goes through an atomic file
 * stream, either as a plain movie or as a projector that pairs a player with the movie. While a
 * write runs, THeldLengthWhileWriting makes a cut movie's header state the bytes actually held and
 * puts the original length back afterwards. The filter helpers share one layout: a "|"-separated
 * list of description and pattern pairs, counted from 1.
 */
#include "app/MovieDocument.h"

#include "platform/NumberText.h"
#include "common/AppSettings.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/PathInfo.h"
#include "swf/SWFObject.h"
#include "swf/tags/ControlTags.h"
#include "swf/SWFStreamReader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace app {

using common::TMediaKind;
using platform::TMemoryStream;

namespace {

// Writes the whole file beside its target and puts it in place once every byte is there.
template <typename WriteBody>
void WriteFileAtOnce(const std::string& path, platform::TFileModeRule mode, WriteBody&& writeBody) {
  platform::TAtomicFileStream file(path, mode);
  // An exception from writeBody skips Commit, so the file is never put in place with part of its
  // bytes.
  writeBody(file);
  file.Commit();
}

// The permission bits of a projector saved from `savedFrom`: that file's, or a program's when
// there is none.
platform::TFileModeRule ProjectorMode(const std::string& savedFrom) {
  const platform::TPathInfo info = platform::GetPathInfo(savedFrom, true);
  // Only the permission bits are kept: a mode of 0100755 gives 0755.
  if (info.Kind == platform::TPathKind::File) return platform::TFileModeRule::Exactly(info.Mode & 0777);
  return platform::TFileModeRule::Program();
}

// The header's file length: the four little-endian bytes behind signature and version.
constexpr std::int64_t LengthOffset = 4;
constexpr std::int64_t LengthEnd = LengthOffset + 4;

// Precondition: the stream holds at least LengthEnd bytes; every caller checks this through
// IsCutMovie first. The bytes 10 27 00 00 (hex) give 10000.
std::uint32_t StatedLength(const TMemoryStream& stream) {
  const std::uint8_t* bytes = stream.Memory() + LengthOffset;
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutLength(TMemoryStream& stream, std::uint32_t length) {
  std::uint8_t* bytes = stream.Memory() + LengthOffset;
  // Byte i takes bits 8i to 8i+7, the reverse of StatedLength, so the value is written
  // little-endian.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
}

// While it lives, the header of a cut movie states the bytes the stream holds, as a write puts it
// into the file; the length it stated comes back when it ends, also when the write failed.
class THeldLengthWhileWriting {
public:
  explicit THeldLengthWhileWriting(TMemoryStream& stream)
      : stream_(stream), cut_(IsCutMovie(stream)), stated_(cut_ ? StatedLength(stream) : 0) {
    // Overwrites the header in memory with the held length; the destructor writes the saved length
    // back, also during unwinding from a failed write.
    if (cut_) StoreHeldLength(stream_);
  }
  ~THeldLengthWhileWriting() {
    if (cut_) PutLength(stream_, stated_);
  }
  THeldLengthWhileWriting(const THeldLengthWhileWriting&) = delete;
  THeldLengthWhileWriting& operator=(const THeldLengthWhileWriting&) = delete;

private:
  TMemoryStream& stream_;
  bool cut_;
  std::uint32_t stated_;
};

// Checked only for projector writes; the plain movie write takes the stream as it is.
void RequireMovie(TMemoryStream& stream) {
  if (!common::IsMovieStream(stream)) throw common::EInvalidSWDMedia();
}

void WriteProjectorFile(const std::string& path, platform::TFileModeRule mode, TMemoryStream& player,
                        TMemoryStream& movie) {
  // Held for the whole projector write, so the movie part carries the held length.
  const THeldLengthWhileWriting held(movie);
  WriteFileAtOnce(path, mode, [&](platform::TStream& file) {
    // A false result throws, which also skips the file's Commit.
    if (!common::WriteProjector(player, movie, file)) throw common::EInvalidSWDMedia();
  });
}

void WriteMovieFile(const std::string& path, TMemoryStream& stream) {
  const THeldLengthWhileWriting held(stream);
  WriteFileAtOnce(path, platform::TFileModeRule::Document(), [&](platform::TStream& file) {
    file.WriteBuffer(stream.Memory(), stream.Size());
  });
}

// The class name of an exception for the error report.
std::string ClassNameOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const platform::Exception*>(&error)) return own->ClassName();
  // bad_alloc is reported as EOutOfMemory. Other exception types are demangled with
  // __cxa_demangle, whose buffer is released with std::free through the unique_ptr, and the raw
  // typeid name is used when demangling fails.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "EOutOfMemory";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(error).name());
}

std::string MessageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const platform::Exception*>(&error)) return own->Message();
  return error.what();
}

}  // namespace

// Reads the whole movie; when no colour is found, the result is the default that TLoadedMovie
// carries.
std::int32_t ReadBackgroundColor(TMemoryStream& stream) { return ReadLoadedMovie(stream).BackgroundColor; }

TLoadedMovie ReadLoadedMovie(TMemoryStream& stream) {
  // The reader starts at byte 0 wherever an earlier read left the position.
  stream.SetPosition(0);
  // The reader takes in the whole body, inflated for a "CWS" movie: a movie cut short, or whose
  // compressed data is damaged, is refused here as the movie it is not.
  swf::TSWFStreamReader reader;
  try {
    reader.LoadFromStream(stream);
  } catch (const platform::EReadError&) {
    // Read and zlib failures become EInvalidSWDMedia, so the open reports an invalid movie; other
    // exceptions pass through unchanged.
    throw common::EInvalidSWDMedia();
  } catch (const platform::EZLibError&) {
    throw common::EInvalidSWDMedia();
  }
  TLoadedMovie movie;
  // The cut state and both lengths are taken before the tags are read.
  movie.Cut = reader.IsCut();
  movie.HeldLength = reader.LoadedLength();
  movie.StatedLength = reader.FileLength();
  // The reader's creation hook is limited with CreateOnly to the SetBackgroundColor tag code.
  reader.OnCreateObject = swf::TSWFStreamReader::CreateOnly({swf::tagSetBackgroundColor});
  reader.ReadTags(true, false);
  for (const auto& entry : reader.TagList) {
    if (entry->TagCode != swf::tagSetBackgroundColor) continue;
    const auto* tag = dynamic_cast<const swf::TSWFSetBackgroundColor*>(entry->TagObject());
    // A SetBackgroundColor too short to hold its colour was kept raw: it names no colour.
    if (tag != nullptr)
      movie.BackgroundColor =
          static_cast<std::int32_t>(tag->Color.R() | (tag->Color.G() << 8) | (tag->Color.B() << 16));
    // The loop ends at the first SetBackgroundColor entry even when it was kept raw, so later ones
    // are never looked at.
    break;
  }
  return movie;
}

std::string CutMovieText(const std::string& fileName, const TLoadedMovie& movie) {
  // For a movie holding 5000 of 8000 stated bytes this reads "... it holds 5000 of the 8000 bytes
  // its header states ...".
  return "The movie in " + fileName + " is cut short: it holds " + std::to_string(movie.HeldLength) +
         " of the " + std::to_string(movie.StatedLength) +
         " bytes its header states. It opens and plays as far as its bytes go; saving it writes the "
         "bytes it holds, with that length in its header.";
}

bool IsCutMovie(const TMemoryStream& stream) {
  const platform::TBytesView bytes = stream.Bytes();
  if (bytes.size() < static_cast<std::size_t>(LengthEnd)) return false;
  // Only an uncompressed "FWS" movie is compared, because in a "CWS" movie the stated length
  // counts the inflated bytes. Fewer than LengthEnd bytes never count as cut.
  return bytes[0] == 'F' && bytes[1] == 'W' && bytes[2] == 'S' && StatedLength(stream) > bytes.size();
}

bool StoreHeldLength(TMemoryStream& stream) {
  // A movie that is not cut is left unchanged and reported with false.
  if (!IsCutMovie(stream)) return false;
  // A document is below 2 GiB (the open refuses larger files), so its size fits the field.
  PutLength(stream, static_cast<std::uint32_t>(stream.Bytes().size()));
  return true;
}

bool RewriteMovieHeader(TMemoryStream& source, TMemoryStream& target, const common::TMovieHeader& header,
                        bool compress) {
  source.SetPosition(0);
  swf::TSWFStreamReader reader(source);
  // The header fields are in twips and are turned into the reader's rectangle here.
  const platform::TRect rect = common::SWFRectToRect({header.Xmin, header.Xmax, header.Ymin, header.Ymax}, false);
  reader.MovieRect = {rect.Left, rect.Top, rect.Right, rect.Bottom};
  reader.SetFrameRate(header.FrameRate);
  reader.SetVersion(header.Version);
  // Compression is changed only for version 6 and above and only when it differs. The check comes
  // after SetVersion, so the new version decides.
  if (reader.Version() >= 6 && reader.Compressed() != compress) reader.SetCompressed(compress);
  reader.SaveToStream(target);
  // Returns true on every path that does not throw.
  return true;
}

void WriteMovie(const std::string& path, TMediaKind media, TMemoryStream& stream) {
  switch (media) {
    case TMediaKind::mkSWF:
      WriteMovieFile(path, stream);
      break;
    // The player part is read from the file that is about to be replaced. The inner scope closes
    // that file before WriteProjectorFile puts the new file at the same path, and the new file
    // keeps the old one's permission bits.
    case TMediaKind::mkProjector: {
      RequireMovie(stream);
      TMemoryStream player;
      {
        platform::TFileStream existing(path, platform::fmOpenRead | platform::fmShareDenyWrite);
        if (!common::ExtractPlayer(existing, player)) {
          throw platform::EReadError("The file \"" + path + "\" carries no projector's player part.");
        }
      }
      WriteProjectorFile(path, ProjectorMode(path), player, stream);
      break;
    }
    case TMediaKind::mkNone:
      // A document without a media kind writes nothing.
      break;
  }
}

void WriteMovieAs(const std::string& path, TMediaKind media, const std::string& packageFile,
                  const common::TFlashPackageEntry& entry, TMemoryStream& stream, const std::string& savedFrom) {
  // Every kind that compares below mkProjector in the enum is saved as a plain movie file.
  if (media < TMediaKind::mkProjector) {
    WriteMovieFile(path, stream);
    return;
  }
  RequireMovie(stream);
  TMemoryStream player;
  if (!common::ExtractPackageEntry(packageFile, entry, player)) {
    throw platform::EReadError("The player could not be read from \"" + packageFile + "\".");
  }
  // The permission bits come from the file the document was saved from, not from the new path.
  WriteProjectorFile(path, ProjectorMode(savedFrom), player, stream);
}

std::string VersionCaption(const common::TMovieInfo& info) {
  // Version 8 gives "8.0".
  return platform::FormatInt(info.Version) + ".0";
}

std::string SceneSizeCaption(const common::TMovieInfo& info) {
  // Truncates to whole pixels and joins with the multiplication sign: 11000 by 8000 twips gives
  // "550×400 px".
  return platform::FormatInt(info.Xmax / common::TwipsPerPixel) + "\u00D7" +
         platform::FormatInt(info.Ymax / common::TwipsPerPixel) + " px";
}

std::string FramesCaption(const common::TMovieInfo& info) {
  // Only exactly 1 takes the singular.
  std::string caption = platform::FormatInt(info.FrameCount) + (info.FrameCount == 1 ? " frame" : " frames");
  // A rate with a fraction shows two decimals, such as "29.97 fps"; a whole rate shows the integer
  // part alone.
  if (info.FrameRateFrac != 0) {
    caption += " (" + platform::FormatFixed(info.FrameRate, 2) + " fps)";
  } else {
    caption += " (" + platform::FormatInt(info.FrameRateInt) + " fps)";
  }
  return caption;
}

std::string OpenErrorMessage(const std::string& path, const std::exception& error) {
  const std::string prefix = "There is a problem with opening " + path + " file. ";
  // The checks run from the most specific known error to the catch-all text, which adds the class
  // name and message.
  if (dynamic_cast<const common::EInvalidSWDMedia*>(&error) != nullptr) {
    return prefix + MessageOf(error);
  }
  if (dynamic_cast<const platform::EFOpenError*>(&error) != nullptr) {
    return prefix + "Access denied or file not found.";
  }
  if (dynamic_cast<const common::EMediaTooLarge*>(&error) != nullptr) {
    return prefix + TooLargeText;
  }
  return prefix + "An unknown exception occurred (" + ClassNameOf(error) + ") with message: " +
         MessageOf(error) + ". Please report this event to software provider.";
}

std::string SaveDialogFilter(const common::TFlashPackage& projectors) {
  std::string filter = MovieSaveFilter;
  if (projectors.Kind != common::TPackageKind::pkProjector) return filter;
  for (const common::TFlashPackageEntry& entry : projectors.Entries) {
    // The high 16 bits hold the major version and the low 16 the minor: 0x000A0002 gives 10.2.
    const auto major = static_cast<std::uint16_t>(entry.Version.VersionMS >> 16);
    const auto minor = static_cast<std::uint16_t>(entry.Version.VersionMS & 0xFFFF);
    // The family table takes a version byte; players from version 255 on are Adobe's too.
    const auto familyVersion = static_cast<std::uint8_t>(major > 255 ? 255 : major);
    filter += "|" + common::GetFamilyName(common::GetVersionFamily(familyVersion), 1) +
              " projector " + platform::FormatInt(major) + "." + platform::FormatInt(minor) + " (*.exe)|*.exe";
  }
  return filter;
}

int PreselectedSaveFilter(const common::TFlashPackage& projectors, std::uint8_t version) {
  // Without projector filters in the dialog there is nothing to choose but the movie filter.
  if (projectors.Kind != common::TPackageKind::pkProjector || projectors.Entries.size() < 2) return 1;
  for (std::size_t i = 0; i < projectors.Entries.size(); ++i) {
    if ((projectors.Entries[i].Version.VersionMS >> 16) == version) return static_cast<int>(i) + 2;
  }
  return 1;
}

std::string FilterExtension(const std::string& filter, int index) {
  std::vector<std::string> items;
  common::SplitToStrings(filter, "|", items, true, true);
  // Computed in 64 bits so that doubling a large index cannot overflow. Patterns sit at odd
  // positions: index 2 gives item 3.
  const std::int64_t item = 2 * static_cast<std::int64_t>(index) - 1;
  // An index below 1 or beyond the list gives an empty string.
  if (index < 1 || item >= static_cast<std::int64_t>(items.size())) return {};
  std::string pattern = items[static_cast<std::size_t>(item)];
  const std::size_t semicolon = pattern.find(';');
  if (semicolon != std::string::npos) pattern.resize(semicolon);
  // Only the first pattern counts, without its leading character: "*.swf;*.spl" gives ".swf".
  return pattern.empty() ? pattern : pattern.substr(1);
}

}  // namespace app

// The main window's file work: reading a movie's background colour, rewriting its header,
// writing the document as a movie or a projector, the texts that describe a loaded movie and the
// filters of the save dialog. Plain functions over streams and records; no widgets.
#pragma once

#include "common/SWFMedia.h"
#include "common/SWFUtils.Packer.h"
#include "platform/Streams.h"

#include <cstdint>
#include <exception>
#include <string>

namespace app {

// ---- the movie in memory ---------------------------------------------------------------------

// The colour of the movie's first SetBackgroundColor tag of the main timeline as a Windows colour
// value (red in the low byte), or -1 when it has none. Only the objects of SetBackgroundColor tags
// are created: the movie's other tags are walked over, never parsed. Raises EInvalidSWDMedia when
// the movie's body cannot be read (cut short, or compressed data that does not inflate).
std::int32_t ReadBackgroundColor(platform::TMemoryStream& stream);

// What opening a document learns from the movie's body: its background colour, as
// ReadBackgroundColor gives it, and whether the movie is cut short, as the reader reports it
// (HeldLength bytes present, header included, of the StatedLength its header gives).
struct TLoadedMovie {
  std::int32_t BackgroundColor = -1;
  bool Cut = false;
  std::int64_t HeldLength = 0;
  std::uint32_t StatedLength = 0;
};
// Reads the movie as ReadBackgroundColor does, with the same errors.
TLoadedMovie ReadLoadedMovie(platform::TMemoryStream& stream);
// The notice shown once when a cut movie is opened from the file `fileName`.
std::string CutMovieText(const std::string& fileName, const TLoadedMovie& movie);

// True for an uncompressed movie whose header states more bytes than the stream holds: a file
// still being copied, or damaged. (A compressed movie cut short does not inflate and is no
// document.)
bool IsCutMovie(const platform::TMemoryStream& stream);
// Makes the header of a cut movie state the bytes the stream holds, which is what a save writes;
// any other stream is left as it is. True when the header changed.
bool StoreHeldLength(platform::TMemoryStream& stream);

// Writes the movie of `source` into `target` with the frame rectangle (twips), frame rate and
// version of `header` and, from version 6 on, the requested compression; the body is written
// unchanged behind the new header. Returns True.
bool RewriteMovieHeader(platform::TMemoryStream& source, platform::TMemoryStream& target,
                        const common::TMovieHeader& header, bool compress);

// ---- writing the document ---------------------------------------------------------------------
// Every write puts the whole file beside the target first and replaces the target only once all
// of it was written, so a failed write leaves the file that was there as it was.
// A cut movie (IsCutMovie) is written as the bytes it holds with that length in its header, on
// its own and inside a projector, so the file written is a whole movie; the stream itself keeps
// the length it states (StoreHeldLength makes the document follow a save that succeeded).

// mkSWF: the stream's whole content becomes the file. mkProjector: a projector made of the player
// part of the projector now at `path`, then the movie and its trailer, with that projector's
// permission bits. mkNone: nothing is written.
// Raises EInvalidSWDMedia when the stream holds no movie and EReadError when the file at `path`
// carries no player part, in both cases before anything is written.
void WriteMovie(const std::string& path, common::TMediaKind media, platform::TMemoryStream& stream);

// Below mkProjector: the stream's whole content becomes the file. mkProjector: a projector whose
// player part is the entry's data in the package file. Raises EInvalidSWDMedia when the stream
// holds no movie and EReadError when the entry cannot be read whole, before anything is written.
// A projector is a program: it takes the permission bits of `savedFrom`, the projector the
// document was read from, and is executable as far as the umask allows when that is empty (a
// movie saved as a projector) or gone.
void WriteMovieAs(const std::string& path, common::TMediaKind media, const std::string& packageFile,
                  const common::TFlashPackageEntry& entry, platform::TMemoryStream& stream,
                  const std::string& savedFrom = {});

// ---- texts of a loaded movie -------------------------------------------------------------------

// "10.0" for version 10.
std::string VersionCaption(const common::TMovieInfo& info);
// "550×400 px": the frame rectangle's maximum corner in whole pixels (truncated toward zero).
std::string SceneSizeCaption(const common::TMovieInfo& info);
// "1 frame (24 fps)", "120 frames (29.97 fps)": two decimals (the user's separator) when the
// frame rate's fraction byte is not 0.
std::string FramesCaption(const common::TMovieInfo& info);

// What a failed open of a file of 2 GiB or more says after the prefix.
inline constexpr const char* TooLargeText =
    "The file is too large: files of 2 GiB or more are not supported.";

// The message box text of a failed open of `path`.
std::string OpenErrorMessage(const std::string& path, const std::exception& error);

// ---- the save dialog ------------------------------------------------------------------------

// The movie filter and the extension that saving with it gives.
inline constexpr const char* MovieSaveFilter = "Flash object (*.swf)|*.swf";
inline constexpr const char* MovieExtension = ".swf";
inline constexpr const char* ProjectorExtension = ".exe";

// The save dialog's filter: the movie filter, then one projector filter per entry of a projector
// package, "Adobe projector 10.1 (*.exe)".
std::string SaveDialogFilter(const common::TFlashPackage& projectors);
// The 1-based filter to preselect for a movie of `version`: with two projector filters or more,
// the first whose player's major version is the movie's; the movie filter otherwise, and also
// when no player has that version.
int PreselectedSaveFilter(const common::TFlashPackage& projectors, std::uint8_t version);
// The extension of the pattern of the 1-based filter `index` in a filter text ("|"-separated
// pairs of description and pattern): "*.swf;*.swt" gives ".swf". Empty when there is no such
// filter.
std::string FilterExtension(const std::string& filter, int index);
// The extension a save with the 1-based filter `index` gives to the file.
inline const char* SaveExtension(int index) { return index == 1 ? MovieExtension : ProjectorExtension; }

}  // namespace app

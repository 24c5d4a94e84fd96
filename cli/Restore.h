// The restorer's work on named files.
#pragma once

#include <string>

namespace tarnil {

// Opens the file read-only, denying others write access, and tests it for a projector trailer.
// Raises EFOpenError when the file cannot be opened.
bool IsProjectorFile(const std::string& fileName);

// Writes the movie of projector Input into Output. The movie goes into a temporary file beside
// Output that replaces Output only once the whole movie is written, so a failure leaves Output
// as it was. Refuses (EFCreateError) an Output that names the Input file itself. Failures to open,
// create or read pass to the caller; False when Input holds no projector.
bool RestoreMovieFile(const std::string& inputName, const std::string& outputName);

}  // namespace tarnil

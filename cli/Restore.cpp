/*
 * Works on named projector files: both calls open the input read-only while denying writers, and
 * the restore passes the extracted movie to an atomic output that is committed only after
 * ExtractMovie succeeds.
 */
#include "Restore.h"

#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Streams.h"

namespace tarnil {

bool IsProjectorFile(const std::string& fileName) {
  platform::TFileStream input(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  return common::IsProjectorStream(input);
}

bool RestoreMovieFile(const std::string& inputName, const std::string& outputName) {
  // Checked before either file is opened, so Output is never created over Input.
  if (platform::SameFile(inputName, outputName))
    throw platform::EFCreateError("Cannot create file \"" + outputName + "\". It is the input file");
  platform::TFileStream input(inputName, platform::fmOpenRead | platform::fmShareDenyWrite);
  platform::TAtomicFileStream output(outputName);
  if (!common::ExtractMovie(input, output)) return false;
  output.Commit();
  return true;
}

}  // namespace tarnil

// tarnil: restores the movie carried by a projector into a movie file.
#include "ConsoleOut.h"
#include "Restore.h"

#include "common/Cmdln.h"
#include "common/SWFMedia.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr const char* kTitle = "Quillon Command Line";
constexpr const char* kVersion = "1.2.0.1050";
constexpr const char* kMakerNotice = "Copyright (c) Korvish. All rights reserved.";
constexpr const char* kMakerAddress = "https://korvish.example/quillon";

std::string AboutText() {
  return std::string("Korvish Quillon Command Line \n") + "Version " + kVersion + "\n" + kMakerNotice + "\n" +
         kMakerAddress;
}

std::string UsageText(const common::TCommandLine& commandLine) {
  // The usage line shows the program's file name without its extension.
  const std::string program = platform::ChangeFileExt(commandLine.ExeFileName(), "");
  return program + " [Input Output] [-about]\n"
                   "\n"
                   "  Input    - projector executable path\n"
                   "  Output   - Shockwave Flash object path\n"
                   "  -about   - display application informations";
}

// Restores Input into Output and says which message tells the outcome.
std::string Restore(const std::string& input, const std::string& output) {
  // The checks run in this order so each failure gets its own message; IsProjectorFile sits
  // outside the try, so an input that cannot be opened raises to main instead of giving a message.
  if (!platform::FileExists(input)) return "Input not exists!";
  if (platform::FileSizeOf(input) > common::MaxMediaSize)
    return "Input is too large! Projectors of 2 GiB or more are not supported.";
  if (!tarnil::IsProjectorFile(input)) return "Input is not valid Flash projector!";
  // Anything raised while making the folder or restoring ends as the not-restored message, as does
  // a false result from RestoreMovieFile.
  try {
    const std::string dir = platform::ExtractFileDir(output);
    if (!dir.empty() && !platform::DirectoryExists(dir)) platform::CreateDir(dir);
    if (tarnil::RestoreMovieFile(input, output)) return "Shockwave Flash object is restored!";
  } catch (...) {
  }
  return "Shockwave Flash object is not restored!";
}

int Run() {
  tarnil::ConsoleOut console;
  const common::TCommandLine& commandLine = common::CommandLine();
  console.SetTitle(kTitle);
  std::string message;
  // With one parameter only the about or help switches give text; two parameters are Input and
  // Output; any other count prints the banner.
  switch (commandLine.ParamCount()) {
    case 1:
      if (commandLine.HasAnySwitch({"about", "a"}, true))
        message = AboutText();
      else if (commandLine.HasAnySwitch({"help", "h"}, true))
        message = UsageText(commandLine);
      else
        message = "Illegal call! Use -help switch for help.";
      break;
    case 2:
      message = Restore(commandLine.GetParam(0), commandLine.GetParam(1));
      break;
    default:
      message = "Korvish Quillon Command Line\nUse -help switch for help.";
      break;
  }
  console.WriteText(message, tarnil::taLeft, true);
  // The exit code is 0 whatever the message says; only an exception reaching main gives 1.
  return 0;
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const platform::Exception& e) {
    // Standard output is flushed first so the messages already written come before the error
    // report.
    std::fflush(stdout);
    std::fprintf(stderr, "Exception %s in module tarnil: %s\n", e.ClassName(), e.Message().c_str());
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "Exception in module tarnil: %s\n", e.what());
  }
  return 1;
}

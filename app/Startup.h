// The start of the desktop program: the choice of the player module before any window exists,
// and the main block's part between the application object and the message loop (the main
// window, the switch "service", the file named by the first argument).
#pragma once

#include "common/Cmdln.h"

#include <memory>
#include <string>

namespace app {

class TMainForm;

// The name of the named mutex that every instance creates at start and holds until it ends.
inline constexpr const char* StartupMutexName = "Korvish.Quillon";

// Names the application object, as the program's windows and message boxes show it: the name
// "Quillon" (the application's title) and the maker. It is given no display name of its own:
// with one, Qt appends it to every window's title on the desktop ("Movie — Quillon"), where
// each form shows its caption alone.
void NameApplication();

// Hands a player module to the player control: with `fromResource`, the resource of that name
// and type of the program; otherwise the first entry of the player package file `name` (falling
// back to the built-in module when the package holds no entry, or its first entry cannot be read
// whole). True when the module came from the source asked for; failures are not reported.
bool LoadPlayerCode(const std::string& name, const std::string& type, bool fromResource);

// Chooses the player module once, before any window exists: flash.fpc in the program's folder
// when it is there; else the built-in module when it is newer than the installed player or no
// player is installed; else the installed player, when the player control can run it.
void ProvidePlayerCode(const std::string& programDir);

// Creates the main window (not shown yet) for the program's command line: the switch "service"
// (any letter case, "-" or "/", anywhere) registers the program with the shell; the first
// argument, when it names an existing file, is opened. Registry errors of the registration pass
// to the caller.
std::unique_ptr<TMainForm> CreateMainForm(const common::TCommandLine& commandLine);

}  // namespace app

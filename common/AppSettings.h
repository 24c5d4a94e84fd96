// The desktop program's settings, its registration with the shell, and small text helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace common {

// ---- settings ---------------------------------------------------------------------------------

// The size of the primary screen's work area (the desktop without its panels), in pixels. The
// desktop program asks its screen; tests give their own.
struct TWorkArea {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

enum class TWindowState : std::uint8_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// Settings that can be loaded and saved.
class TCustomSettings {
public:
  TCustomSettings() = default;
  TCustomSettings(const TCustomSettings&) = delete;
  TCustomSettings& operator=(const TCustomSettings&) = delete;
  virtual ~TCustomSettings() = default;
  virtual void Load() = 0;
  virtual void Save() = 0;
};

// The key of the desktop program's settings under the current user, and its recent-file list.
inline constexpr char SettingsKey[] = "Software\\Korvish\\Quillon";
inline constexpr char RecentFilesKey[] = "Software\\Korvish\\Quillon\\Recent";

// The desktop program's settings: window placement, last folders, view toggles and the recent
// files. The main window writes the fields directly between Load and Save.
class TSettings final : public TCustomSettings {
public:
  // The defaults: a 640 x 480 window centred on the work area, which is kept for Load.
  explicit TSettings(TWorkArea workArea);

  // Reads what the registry holds (creating the settings key when it is missing) and corrects
  // the window placement against the work area. Every value comes from one reading of the hive
  // file under its lock, so a Load beside another program's Save returns one whole state. Values
  // that are missing leave the fields as they are. A value stored as another kind than expected
  // raises ERegistryException; the fields read before it keep what was read.
  void Load() override;
  // Writes every field, and the recent files as File1, File2, ... in place of whatever the
  // recent-file key held, as one change: a crash leaves either the old or the new settings.
  // Raises ERegistryException when the hive cannot be written (a read-only registry folder, with
  // or without a lock file in it); only a registry folder that cannot be created is skipped.
  void Save() override;

  std::int32_t WindowHeight = 480;
  std::int32_t WindowWidth = 640;
  std::int32_t WindowLeft = 0;
  std::int32_t WindowTop = 0;
  TWindowState WindowState = TWindowState::wsNormal;
  std::string LastOpenFlashDir;
  std::string LastSaveFlashDir;
  std::uint8_t MaxRecent = 15;
  // File paths, newest first.
  std::vector<std::string> Recent;
  bool FitContent = false;
  bool Mute = false;

private:
  TWorkArea workArea_;
};

// ---- shell registration -----------------------------------------------------------------------

// Registers a program with the shell: its "App Paths" key (under the local machine, or the
// current user) with the program's path as default value, "Path" its folder with a trailing
// separator and "UseUrl" 1 when asked; then "Applications\<file name>" under the classes root,
// with "DefaultIcon" (the icon file in double quotes, a comma and the index) when asked, and
// "shell\open\command" (the program in double quotes, a blank and %1 in double quotes). Both keys are deleted
// with their subkeys first, so nothing of an earlier registration survives. A key that cannot be created
// makes the value written next raise ERegistryException; what was written before stays.
void RegisterApplication(const std::string& programPath, bool inLocalMachine, bool useUrl,
                         std::uint16_t iconIndex, const std::string& iconFile, bool withIcon);

// Adds a class to the open-with choices of a file extension (given without its dot): a value
// named after the class, holding an empty string, under ".<ext>\OpenWithProgids" (or
// "\OpenWithList") of the classes root. Writes nothing when the key cannot be opened.
void AddOpenWith(const std::string& extension, bool useClassList, const std::string& className);

// Adds a verb to a file class: "<class>\shell\<verb key>" with the caption as default value, and
// its "command" subkey with the command line. Each value is written only when its key opened.
void AddShellVerb(const std::string& className, const std::string& verbKey, const std::string& caption,
                  const std::string& commandLine);

// The Flash player's file class, and the verb the desktop program adds to it.
inline constexpr char FlashFileClass[] = "ShockwaveFlash.ShockwaveFlash";
inline constexpr char QuillonVerbKey[] = "Korvish Quillon";
inline constexpr char QuillonVerbCaption[] = "Open in Quillon";

// What the desktop program's switch "service" registers, for the program at `exeName`: the
// application under the local machine (no "UseUrl", no icon), the open-with entries of .swf,
// .swt and .spl for the Flash file class, and the verb "Open in Quillon" on that class.
void RegisterShellAssociations(const std::string& exeName);

// ---- text helpers -----------------------------------------------------------------------------

// True when the text begins with the prefix, compared by the user's locale: with case folding
// unless `caseSensitive` is set. False when the text is shorter than the prefix (counted in
// bytes); an empty prefix starts every text.
bool StartsWith(const std::string& prefix, const std::string& text, bool caseSensitive);

// The text without the byte at the 1-based position; the text unchanged when the position lies
// outside 1 to its length.
std::string DeleteCharAt(const std::string& text, std::int32_t position);

// Splits the text at every occurrence of the separator (case-sensitive) and adds the items to
// the list, which `clear` empties first. Empty items (a separator at the start, two in a row, one
// at the end) are kept only with `keepEmpty`. An empty text adds nothing; an empty separator
// adds the whole text as one item.
void SplitToStrings(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                    bool keepEmpty, bool clear);

}  // namespace common

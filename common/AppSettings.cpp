#include "AppSettings.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/XMLText.h"

#include <cwctype>

namespace common {

using platform::TRegistry;
using platform::TRootKey;

// ---- settings ---------------------------------------------------------------------------------

namespace {

constexpr char kRecentValueFormat[] = "File";

// Reads an integer value only when it is there.
void ReadIfExists(TRegistry& reg, const char* name, std::int32_t& field) {
  if (reg.ValueExists(name)) field = reg.ReadInteger(name);
}

void ReadIfExists(TRegistry& reg, const char* name, std::string& field) {
  if (reg.ValueExists(name)) field = reg.ReadString(name);
}

void ReadIfExists(TRegistry& reg, const char* name, bool& field) {
  if (reg.ValueExists(name)) field = reg.ReadBool(name);
}

std::string RecentValueName(std::size_t index) { return kRecentValueFormat + std::to_string(index + 1); }

}  // namespace

TSettings::TSettings(TWorkArea workArea) : workArea_(workArea) {
  WindowLeft = workArea_.Width / 2 - WindowWidth / 2;
  WindowTop = workArea_.Height / 2 - WindowHeight / 2;
}

void TSettings::Load() {
  TRegistry reg(TRootKey::HKEY_CURRENT_USER);
  // Every value comes from one reading of the hive, taken under its lock, so a Load beside
  // another program's Save gets that Save's state or the one before it, never a mix of the two.
  bool snapshot = true;
  try {
    reg.BeginUpdate();
  } catch (const platform::ERegistryFileError&) {
    throw;
  } catch (const platform::ERegistryException&) {
    // No folder can be made for the registry: there is nothing to read, and no one can write it.
    snapshot = false;
  }
  if (reg.OpenKey(SettingsKey, true)) {
    ReadIfExists(reg, "WindowHeight", WindowHeight);
    ReadIfExists(reg, "WindowWidth", WindowWidth);
    ReadIfExists(reg, "WindowLeft", WindowLeft);
    ReadIfExists(reg, "WindowTop", WindowTop);
    if (reg.ValueExists("WindowState"))
      WindowState = static_cast<TWindowState>(static_cast<std::uint8_t>(reg.ReadInteger("WindowState")));
    ReadIfExists(reg, "LastOpenFlashDir", LastOpenFlashDir);
    ReadIfExists(reg, "LastSaveFlashDir", LastSaveFlashDir);
    ReadIfExists(reg, "FitContent", FitContent);
    ReadIfExists(reg, "Mute", Mute);
    reg.CloseKey();
  }

  // Keep the window on the work area: a size not below the area's becomes the area's, a position
  // not below it is centred again. Negative positions stay.
  if (WindowWidth >= workArea_.Width) WindowWidth = workArea_.Width;
  if (WindowHeight >= workArea_.Height) WindowHeight = workArea_.Height;
  if (WindowLeft >= workArea_.Width) WindowLeft = workArea_.Width / 2 - WindowWidth / 2;
  if (WindowTop >= workArea_.Height) WindowTop = workArea_.Height / 2 - WindowHeight / 2;
  // A window is never restored minimized.
  if (WindowState == TWindowState::wsMinimized) WindowState = TWindowState::wsMaximized;

  if (reg.OpenKey(RecentFilesKey, false)) {
    std::vector<std::string> names = reg.GetValueNames();
    if (names.size() > MaxRecent) names.resize(MaxRecent);
    // A name counts only at the place its number gives: the n-th name must be "File<n>".
    for (std::size_t i = names.size(); i-- > 0;) {
      if (names[i] != RecentValueName(i)) names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The list changes only once every path has been read.
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(reg.ReadString(name));
    Recent = std::move(paths);
    reg.CloseKey();
  }
  if (!snapshot) return;
  try {
    // Writes the settings key when the load created it.
    reg.EndUpdate();
  } catch (const platform::ERegistryFileError&) {
    throw;
  } catch (const platform::ERegistryException&) {
    // The key could not be created: that part is skipped, as a key that cannot be opened is.
  }
}

void TSettings::Save() {
  // A registry whose folder cannot be made at all holds no key that could be created: there is
  // nothing to save. Any other hive that cannot be written is reported, by the write at the end.
  if (!platform::ForceDirectories(platform::RegistryDir())) return;
  TRegistry reg(TRootKey::HKEY_CURRENT_USER);
  reg.BeginUpdate();
  if (reg.OpenKey(SettingsKey, true)) {
    reg.WriteInteger("WindowHeight", WindowHeight);
    reg.WriteInteger("WindowWidth", WindowWidth);
    reg.WriteInteger("WindowLeft", WindowLeft);
    reg.WriteInteger("WindowTop", WindowTop);
    reg.WriteInteger("WindowState", static_cast<std::int32_t>(WindowState));
    reg.WriteString("LastOpenFlashDir", LastOpenFlashDir);
    reg.WriteString("LastSaveFlashDir", LastSaveFlashDir);
    reg.WriteBool("FitContent", FitContent);
    reg.WriteBool("Mute", Mute);
    reg.CloseKey();
  }
  if (reg.OpenKey(RecentFilesKey, true)) {
    for (const std::string& name : reg.GetValueNames()) reg.DeleteValue(name);
    for (std::size_t i = 0; i < Recent.size(); ++i) reg.WriteString(RecentValueName(i), Recent[i]);
    reg.CloseKey();
  }
  reg.EndUpdate();
}

// ---- shell registration -----------------------------------------------------------------------

void RegisterApplication(const std::string& programPath, bool inLocalMachine, bool useUrl,
                         std::uint16_t iconIndex, const std::string& iconFile, bool withIcon) {
  const std::string name = platform::ExtractFileName(programPath);
  TRegistry reg(inLocalMachine ? TRootKey::HKEY_LOCAL_MACHINE : TRootKey::HKEY_CURRENT_USER);
  const std::string appPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
  if (reg.KeyExists(appPath)) reg.DeleteKey(appPath);
  // The open's result is not looked at: a key that could not be created makes the write raise.
  reg.OpenKey(appPath, true);
  reg.WriteString("", programPath);
  reg.WriteString("Path", platform::ExtractFilePath(programPath));
  if (useUrl) reg.WriteInteger("UseUrl", 1);
  reg.CloseKey();

  reg.SetRootKey(TRootKey::HKEY_CLASSES_ROOT);
  const std::string application = "Applications\\" + name;
  if (reg.KeyExists(application)) reg.DeleteKey(application);
  reg.OpenKey(application, true);
  reg.CloseKey();
  if (withIcon) {
    reg.OpenKey(application + "\\DefaultIcon", true);
    reg.WriteString("", "\"" + iconFile + "\"," + std::to_string(iconIndex));
    reg.CloseKey();
  }
  reg.OpenKey(application + "\\shell\\open\\command", true);
  reg.WriteString("", "\"" + programPath + "\" \"%1\"");
  reg.CloseKey();
}

void AddOpenWith(const std::string& extension, bool useClassList, const std::string& className) {
  {
    TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
    if (reg.OpenKey("." + extension, true) &&
        reg.OpenKey(useClassList ? "OpenWithProgids" : "OpenWithList", true))
      reg.WriteString(className, "");
  }
  // On Windows the shell is told here that associations changed; the desktops this program runs
  // on notice such changes by themselves, so no notice is sent.
}

void AddShellVerb(const std::string& className, const std::string& verbKey, const std::string& caption,
                  const std::string& commandLine) {
  TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
  if (!reg.OpenKey(className + "\\shell\\" + verbKey, true)) return;
  reg.WriteString("", caption);
  if (reg.OpenKey("command", true)) reg.WriteString("", commandLine);
}

void RegisterShellAssociations(const std::string& exeName) {
  RegisterApplication(exeName, true, false, 0, "", false);
  for (const char* extension : {"swf", "swt", "spl"}) AddOpenWith(extension, true, FlashFileClass);
  AddShellVerb(FlashFileClass, QuillonVerbKey, QuillonVerbCaption, "\"" + exeName + "\" \"%1\"");
}

// ---- text helpers -----------------------------------------------------------------------------

namespace {

// The next character of a UTF-8 text from `i` on, moving `i` behind it. A byte that does not
// start a well-formed sequence stands for itself, so every text compares.
char32_t NextChar(const std::string& text, std::size_t& i) {
  char32_t value = 0;
  const std::size_t length = platform::DecodeUTF8Char(std::string_view(text).substr(i), value);
  if (length == 0) return 0xDC00u + static_cast<unsigned char>(text[i++]);
  i += length;
  return value;
}

char32_t FoldCase(char32_t c) { return static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(c))); }

}  // namespace

bool StartsWith(const std::string& prefix, const std::string& text, bool caseSensitive) {
  if (text.size() < prefix.size()) return false;
  const std::string head = text.substr(0, prefix.size());
  if (caseSensitive) return head == prefix;
  std::size_t i = 0, j = 0;
  while (i < head.size() && j < prefix.size()) {
    if (FoldCase(NextChar(head, i)) != FoldCase(NextChar(prefix, j))) return false;
  }
  return i == head.size() && j == prefix.size();
}

std::string DeleteCharAt(const std::string& text, std::int32_t position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return text;
  std::string result = text;
  result.erase(static_cast<std::size_t>(position) - 1, 1);
  return result;
}

void SplitToStrings(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                    bool keepEmpty, bool clear) {
  if (clear) list.clear();
  if (text.empty()) return;
  if (separator.empty()) {
    list.push_back(text);
    return;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string::npos) {
      list.push_back(text.substr(start));
      return;
    }
    if (found == start) {
      // A separator at the start of the rest: an empty item in front of it.
      if (keepEmpty) list.emplace_back();
      start += separator.size();
    } else {
      list.push_back(text.substr(start, found - start));
      start = found + separator.size();
      // A separator that ends the text leaves one empty item behind it.
      if (start >= text.size() && keepEmpty) list.emplace_back();
    }
  }
}

}  // namespace common

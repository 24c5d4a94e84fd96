/*
 * Tests for TSettings. They cover its defaults centred on a work area; Load, which reads the
 * settings key and the recent-files key, keeps the window on the work area and checks each value's
 * kind; and Save, which writes every value and replaces the recent files in a single hive write.
 * They also check round trips of unusual texts, and the behaviour with damaged, unwritable,
 * read-only and concurrently written registry files. Every test isolates the registry with
 * ScopedRegistry. Stored writes values before a load, and Loaded builds and loads settings for
 * kScreen.
 */
#include "common/AppSettings.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Registry.h"

#include "platform/ScopedRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace common;
using platform::TRegistry;
using platform::TRootKey;
using testsupport::ScopedRegistry;

namespace {

// Work area shared by the tests. With a 640x480 default window it gives a default left of 960 -
// 320 = 640 and a default top of 520 - 240 = 280.
constexpr TWorkArea kScreen{1920, 1040};

// Stores values under the settings key before a test loads them.
class Stored {
public:
  // Opens the key, creating it if needed. A failure is recorded as a test failure and does not
  // stop the test. Int and Text return *this, so writes can be chained.
  explicit Stored(const std::string& key = SettingsKey) { EXPECT_TRUE(reg_.OpenKey(key, true)); }
  Stored& Int(const std::string& name, std::int32_t value) {
    reg_.WriteInteger(name, value);
    return *this;
  }
  Stored& Text(const std::string& name, const std::string& value) {
    reg_.WriteString(name, value);
    return *this;
  }

private:
  TRegistry reg_;
};

// Returns an empty list when the key does not exist; otherwise it returns the value names as the
// registry lists them.
std::vector<std::string> ValueNames(const std::string& key) {
  TRegistry reg;
  if (!reg.OpenKey(key, false)) return {};
  return reg.GetValueNames();
}

std::unique_ptr<TSettings> Loaded() {
  auto settings = std::make_unique<TSettings>(kScreen);
  settings->Load();
  return settings;
}

}  // namespace

TEST(Settings, DefaultsAndTheKeyCreated) {
  ScopedRegistry registry;
  TSettings settings(kScreen);
  EXPECT_EQ(settings.WindowWidth, 640);
  EXPECT_EQ(settings.WindowHeight, 480);
  EXPECT_EQ(settings.WindowLeft, 1920 / 2 - 640 / 2);
  EXPECT_EQ(settings.WindowTop, 1040 / 2 - 480 / 2);
  EXPECT_EQ(settings.WindowState, TWindowState::wsNormal);
  EXPECT_EQ(settings.MaxRecent, 15);
  EXPECT_FALSE(settings.FitContent);
  EXPECT_FALSE(settings.Mute);
  EXPECT_TRUE(settings.LastOpenFlashDir.empty());
  EXPECT_TRUE(settings.Recent.empty());
  // Loading from an empty registry keeps every default and creates the settings key, but not the
  // recent-files key.
  settings.Load();
  EXPECT_EQ(settings.WindowWidth, 640);
  EXPECT_EQ(settings.WindowLeft, 640);
  EXPECT_TRUE(settings.Recent.empty());
  EXPECT_TRUE(TRegistry().KeyExists(SettingsKey));
  EXPECT_FALSE(TRegistry().KeyExists(RecentFilesKey));
  // An odd work area centres with truncating division.
  const TSettings odd(TWorkArea{1023, 767});
  // Truncating division: 1023 / 2 = 511 and 767 / 2 = 383.
  EXPECT_EQ(odd.WindowLeft, 511 - 320);
  EXPECT_EQ(odd.WindowTop, 383 - 240);
}

TEST(Settings, WindowPlacementIsKeptOnTheWorkArea) {
  struct Row {
    const char* name;
    std::int32_t width, height, left, top;
    std::int32_t wantWidth, wantHeight, wantLeft, wantTop;
  };
  // A size larger than the area is cut to the area. A left at or past the area's width is
  // re-centred: (1920 - 1920) / 2 = 0. A left below the width is kept, even when it is negative.
  // The top works the same way against the height: a top of 1040 with height 600 becomes 520 - 300
  // = 220.
  const Row rows[] = {
      {"inside", 800, 600, 10, 20, 800, 600, 10, 20},
      {"too wide, re-centred", 5000, 600, 3000, 20, 1920, 600, 0, 20},
      {"left kept below the width", 5000, 600, 1919, 20, 1920, 600, 1919, 20},
      {"negative left kept", 800, 600, -200, -5, 800, 600, -200, -5},
      {"exactly the area", 1920, 1040, 1920, 1040, 1920, 1040, 0, 0},
      {"too high, top re-centred", 800, 2000, 10, 1500, 800, 1040, 10, 0},
      {"top re-centred with its height", 800, 600, 10, 1040, 800, 600, 10, 520 - 300},
  };
  for (const Row& r : rows) {
    ScopedRegistry registry;
    Stored()
        .Int("WindowWidth", r.width)
        .Int("WindowHeight", r.height)
        .Int("WindowLeft", r.left)
        .Int("WindowTop", r.top);
    const auto s = Loaded();
    EXPECT_EQ(s->WindowWidth, r.wantWidth) << r.name;
    EXPECT_EQ(s->WindowHeight, r.wantHeight) << r.name;
    EXPECT_EQ(s->WindowLeft, r.wantLeft) << r.name;
    EXPECT_EQ(s->WindowTop, r.wantTop) << r.name;
  }
}

TEST(Settings, AMinimizedWindowLoadsMaximized) {
  // Stored state 2 (minimized) loads as maximized, so the window does not come back minimized.
  for (const auto& [stored, loaded] :
       {std::pair{0, TWindowState::wsNormal}, std::pair{1, TWindowState::wsMaximized},
        std::pair{2, TWindowState::wsMaximized}}) {
    ScopedRegistry registry;
    Stored().Int("WindowState", stored);
    EXPECT_EQ(Loaded()->WindowState, loaded) << stored;
  }
}

TEST(Settings, FoldersAndToggles) {
  ScopedRegistry registry;
  // Mute is stored as 7 and loads as true: any nonzero integer counts as on.
  Stored()
      .Text("LastOpenFlashDir", "/home/me/in")
      .Text("LastSaveFlashDir", "/home/me/out")
      .Int("FitContent", 1)
      .Int("Mute", 7);
  const auto s = Loaded();
  EXPECT_EQ(s->LastOpenFlashDir, "/home/me/in");
  EXPECT_EQ(s->LastSaveFlashDir, "/home/me/out");
  EXPECT_TRUE(s->FitContent);
  EXPECT_TRUE(s->Mute);
}

TEST(Settings, RecentFilesCountOnlyAtTheirOwnPlace) {
  struct Row {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> paths;
  };
  std::vector<std::string> twenty;
  std::vector<std::string> fifteen;
  for (int i = 1; i <= 20; ++i) twenty.push_back("File" + std::to_string(i));
  for (int i = 1; i <= 15; ++i) fifteen.push_back("/p/File" + std::to_string(i));
  // A value counts only when its name is "File" followed by its own 1-based position in the key.
  // In "another name between", X at position 2 is skipped and File3 at position 3 is kept. At most
  // MaxRecent (15) are kept, and "none" empties the list.
  const Row rows[] = {
      {"in order", {"File1", "File2", "File3"}, {"/p/File1", "/p/File2", "/p/File3"}},
      {"a number missing", {"File1", "File2", "File4"}, {"/p/File1", "/p/File2"}},
      {"another name between", {"File1", "X", "File3"}, {"/p/File1", "/p/File3"}},
      {"out of order", {"File2", "File1"}, {}},
      {"lower case", {"file1", "File2"}, {"/p/File2"}},
      {"twenty", twenty, fifteen},
      {"none", {}, {}},
  };
  for (const Row& row : rows) {
    ScopedRegistry registry;
    Stored recent(RecentFilesKey);
    for (const std::string& name : row.names) recent.Text(name, "/p/" + name);
    TSettings s(kScreen);
    // Whatever the list held before is replaced by what Load finds.
    s.Recent = {"earlier"};
    s.Load();
    EXPECT_EQ(s.Recent, row.paths) << row.name;
  }
}

TEST(Settings, AValueOfAnotherKindEndsTheLoad) {
  ScopedRegistry registry;
  // Load reads WindowHeight before WindowWidth, so the height is set, the text value for the width
  // throws, and no value after it is read.
  Stored().Int("WindowHeight", 600).Text("WindowWidth", "800").Text("LastOpenFlashDir", "/never/read");
  TSettings s(kScreen);
  EXPECT_THROW(s.Load(), platform::ERegistryException);
  EXPECT_EQ(s.WindowHeight, 600);
  EXPECT_EQ(s.WindowWidth, 640);
  EXPECT_EQ(s.LastOpenFlashDir, "");
  // A recent file stored as an integer leaves the list as it was.
  ScopedRegistry other;
  // File2 is stored as an integer. The recent list is replaced only after every entry has been
  // read, so the exception leaves "/kept" in place.
  Stored(RecentFilesKey).Text("File1", "/a").Int("File2", 5);
  TSettings t(kScreen);
  t.Recent = {"/kept"};
  EXPECT_THROW(t.Load(), platform::ERegistryException);
  EXPECT_EQ(t.Recent, std::vector<std::string>{"/kept"});
}

TEST(Settings, SaveWritesEveryValueAndReplacesTheRecentFiles) {
  ScopedRegistry registry;
  Stored recent(RecentFilesKey);
  // Six earlier values, one of them not named FileN, must all give way to exactly the three saved
  // files.
  for (const char* name : {"File1", "File2", "File3", "File4", "File5", "X"}) recent.Text(name, "/old");
  TSettings s(kScreen);
  s.WindowHeight = 700;
  s.WindowWidth = 900;
  s.WindowLeft = -20;
  s.WindowTop = 30;
  s.WindowState = TWindowState::wsMaximized;
  s.LastOpenFlashDir = "/in";
  s.LastSaveFlashDir = "/out";
  s.FitContent = true;
  s.Recent = {"/c.swf", "/b.swf", "/a.swf"};
  s.Save();
  EXPECT_EQ(ValueNames(RecentFilesKey), (std::vector<std::string>{"File1", "File2", "File3"}));
  // Save writes the values in this fixed order.
  EXPECT_EQ(ValueNames(SettingsKey),
            (std::vector<std::string>{"WindowHeight", "WindowWidth", "WindowLeft", "WindowTop", "WindowState",
                                      "LastOpenFlashDir", "LastSaveFlashDir", "FitContent", "Mute"}));
  const auto back = Loaded();
  EXPECT_EQ(back->WindowHeight, 700);
  EXPECT_EQ(back->WindowWidth, 900);
  EXPECT_EQ(back->WindowLeft, -20);
  EXPECT_EQ(back->WindowTop, 30);
  EXPECT_EQ(back->WindowState, TWindowState::wsMaximized);
  EXPECT_EQ(back->LastOpenFlashDir, "/in");
  EXPECT_EQ(back->LastSaveFlashDir, "/out");
  EXPECT_TRUE(back->FitContent);
  EXPECT_FALSE(back->Mute);
  EXPECT_EQ(back->Recent, s.Recent);
  const std::string text = registry.HiveText(TRootKey::HKEY_CURRENT_USER);
  // A true toggle is written as dword 1, and -20 as its 32-bit two's complement, ffffffec.
  EXPECT_NE(text.find("\"FitContent\"=dword:00000001"), std::string::npos);
  EXPECT_NE(text.find("\"WindowLeft\"=dword:ffffffec"), std::string::npos);
}

// The recent files and the folders read back as they were saved, whatever they hold. A recent
// file loaded with a null inside is saved in the form that reads it whole, and saving what was
// loaded writes the same file again.
TEST(Settings, TextsReadBackAsTheyWereSaved) {
  using namespace std::string_literals;
  ScopedRegistry registry;
  registry.WriteHive(TRootKey::HKEY_CURRENT_USER,
                     "Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Korvish\\Quillon\\Recent]\r\n\"File1\"=\"/t\0m\"\r\n"s);
  const auto loaded = Loaded();
  EXPECT_EQ(loaded->Recent, std::vector<std::string>{"/t\0m"s});
  loaded->Save();
  // Re-saved as hex(1): the UTF-16LE bytes of "/t\0m" followed by a terminating null, a form that
  // keeps the inner null.
  EXPECT_NE(registry.HiveText(TRootKey::HKEY_CURRENT_USER).find("\"File1\"=hex(1):2f,00,74,00,00,00,6d,00,00,00\r\n"),
            std::string::npos);
  EXPECT_EQ(Loaded()->Recent, std::vector<std::string>{"/t\0m"s});

  // The texts include CR LF, a byte that is invalid in UTF-8, an empty string, a lone null, and
  // UTF-8 é followed by a null and a newline.
  const std::vector<std::string> texts = {"/t\0m"s, "/two\r\nlines", "/bad\xFF", "", "\0"s, "/\xC3\xA9\0\n"s};
  TSettings s(kScreen);
  s.Recent = texts;
  s.LastOpenFlashDir = "/in\0x"s;
  s.LastSaveFlashDir = "/out\n\xFF";
  s.Save();
  const std::string saved = registry.HiveText(TRootKey::HKEY_CURRENT_USER);
  const auto back = Loaded();
  EXPECT_EQ(back->Recent, texts);
  EXPECT_EQ(back->LastOpenFlashDir, "/in\0x"s);
  EXPECT_EQ(back->LastSaveFlashDir, "/out\n\xFF");
  back->Save();
  // Saving what was loaded reproduces the hive text byte for byte.
  EXPECT_EQ(registry.HiveText(TRootKey::HKEY_CURRENT_USER), saved);
}

TEST(Settings, SaveIsOneChange) {
  ScopedRegistry registry;
  TSettings first(kScreen);
  first.WindowWidth = 1000;
  first.Recent = {"/one", "/two"};
  first.Save();
  const std::string before = registry.HiveText(TRootKey::HKEY_CURRENT_USER);

  int writes = 0;
  // The hook counts writes of the registry file. Changing many values and replacing the recent
  // files still gives one write.
  platform::SetRegistryWriteHook([&](const std::string&) { ++writes; });
  TSettings second(kScreen);
  second.Recent = {"/three"};
  second.Save();
  platform::SetRegistryWriteHook(nullptr);
  EXPECT_EQ(writes, 1);

  // A process that dies while Save writes leaves the settings of the Save before it.
  platform::SetRegistryWriteHook(nullptr);
  // Restores the first state, whose hive text equals before.
  first.Save();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child process exits at the first write, so it dies in the middle of second.Save.
    platform::SetRegistryWriteHook([](const std::string&) { ::_exit(42); });
    second.Save();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
  // The hive still holds the first save, unchanged.
  EXPECT_EQ(registry.HiveText(TRootKey::HKEY_CURRENT_USER), before);
  const auto back = Loaded();
  EXPECT_EQ(back->WindowWidth, 1000);
  EXPECT_EQ(back->Recent, (std::vector<std::string>{"/one", "/two"}));
}

TEST(Settings, ADamagedRegistryFileIsReportedAndKept) {
  ScopedRegistry registry;
  // The hive ends inside an unclosed key header.
  registry.WriteHive(TRootKey::HKEY_CURRENT_USER,
                     "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\n");
  const std::string before = registry.HiveText(TRootKey::HKEY_CURRENT_USER);
  TSettings s(kScreen);
  // Both Load and Save raise ERegistryFileError, and the damaged file is not rewritten.
  EXPECT_THROW(s.Load(), platform::ERegistryFileError);
  EXPECT_THROW(s.Save(), platform::ERegistryFileError);
  EXPECT_EQ(registry.HiveText(TRootKey::HKEY_CURRENT_USER), before);
}

TEST(Settings, ARegistryThatCannotBeWrittenIsSkipped) {
  ScopedRegistry registry;
  testsupport::WriteFileBytes(registry.Dir().File("file"), testsupport::ToBytes("x"));
  // The registry folder is placed under a regular file, so it can never be created. Load and Save
  // both go on quietly, and the value set in memory stays as it was.
  testsupport::ScopedEnv env("QUILLON_REGISTRY_DIR", registry.Dir().File("file") + "/registry");
  TSettings s(kScreen);
  s.WindowWidth = 700;
  EXPECT_NO_THROW(s.Load());
  EXPECT_EQ(s.WindowWidth, 700);
  EXPECT_NO_THROW(s.Save());
}

// In a registry folder that cannot be written, Save reports the hive's write error, the same
// whether a lock file was left there or not, and the hive stays as it was; Load still reads it.
TEST(Settings, ASaveIntoAReadOnlyRegistryFolderIsReportedTheSameWay) {
  ScopedRegistry registry;
  TSettings first(kScreen);
  first.WindowWidth = 800;
  first.Recent = {"/kept"};
  first.Save();
  const std::string before = registry.HiveText(TRootKey::HKEY_CURRENT_USER);
  const std::string lockFile = registry.Dir().File("HKEY_CURRENT_USER.lock");
  std::vector<std::string> reports;
  // The first pass keeps the lock file left by the earlier Save, and the second deletes it first.
  // Both passes must give the same report.
  for (const bool lockFileLeft : {true, false}) {
    if (!lockFileLeft) platform::DeleteFile(lockFile);
    ASSERT_EQ(platform::FileExists(lockFile), lockFileLeft);
    // Mode 0555 leaves the registry folder readable but not writable.
    ASSERT_EQ(::chmod(registry.Dir().Path().c_str(), 0555), 0);
    {
      const testsupport::ScopedPermissionsApply apply;
      TSettings s(kScreen);
      s.WindowWidth = 900;
      s.Recent = {"/new"};
      try {
        s.Save();
        reports.push_back("no failure");
      } catch (const platform::ERegistryException& e) {
        // Each report is the exception's class name and its message, so the two passes can be
        // compared as text.
        reports.push_back(std::string(e.ClassName()) + ": " + e.Message());
      }
      TSettings back(kScreen);
      EXPECT_NO_THROW(back.Load());
      EXPECT_EQ(back.WindowWidth, 800);
      EXPECT_EQ(back.Recent, std::vector<std::string>{"/kept"});
    }
    ASSERT_EQ(::chmod(registry.Dir().Path().c_str(), 0755), 0);
    EXPECT_EQ(registry.HiveText(TRootKey::HKEY_CURRENT_USER), before) << lockFileLeft;
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], reports[1]);
  // rfind(..., 0) == 0 checks that the report starts with this prefix.
  EXPECT_EQ(reports[0].rfind("ERegistryException: Cannot write the registry file \"" +
                                 platform::HiveFileName(TRootKey::HKEY_CURRENT_USER) + "\"",
                             0),
            0u)
      << reports[0];
}

// One process saves two settings states by turns while another loads: every load returns one of
// the two states whole, never a mix of them.
TEST(Settings, ALoadBesideASaveReturnsOneWholeState) {
  ScopedRegistry registry;
  // Builds one of two settings states that differ in every field, including how many recent files
  // there are.
  const auto state = [](int which) {
    auto s = std::make_unique<TSettings>(kScreen);
    s->WindowWidth = which == 0 ? 700 : 900;
    s->WindowHeight = which == 0 ? 500 : 600;
    s->WindowLeft = which == 0 ? 10 : 30;
    s->WindowTop = which == 0 ? 20 : 40;
    s->WindowState = which == 0 ? TWindowState::wsNormal : TWindowState::wsMaximized;
    s->LastOpenFlashDir = which == 0 ? "/open/a" : "/open/b";
    s->LastSaveFlashDir = which == 0 ? "/save/a" : "/save/b";
    s->FitContent = which == 0;
    s->Mute = which != 0;
    s->Recent = which == 0 ? std::vector<std::string>{"/a1", "/a2", "/a3", "/a4"}
                           : std::vector<std::string>{"/b1"};
    return s;
  };
  // Renders every field into one line, so a loaded state can be compared with the two expected
  // ones as a whole.
  const auto shown = [](const TSettings& s) {
    std::string text = std::to_string(s.WindowWidth) + " " + std::to_string(s.WindowHeight) + " " +
                       std::to_string(s.WindowLeft) + " " + std::to_string(s.WindowTop) + " " +
                       std::to_string(static_cast<int>(s.WindowState)) + " " + s.LastOpenFlashDir + " " +
                       s.LastSaveFlashDir + " " + (s.FitContent ? "fit" : "-") + " " + (s.Mute ? "mute" : "-");
    for (const std::string& path : s.Recent) text += " " + path;
    return text;
  };
  // State 1 is saved first, so loads that run before the writer starts already find a whole state.
  state(1)->Save();
  const std::string states[2] = {shown(*state(0)), shown(*state(1))};

  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The child waits on the pipe, and read returns when the parent closes the write end. The writer
  // therefore starts saving only once the parent is about to load.
  if (writer == 0) {
    ::close(gate[1]);
    char byte = 0;
    if (::read(gate[0], &byte, 1) < 0) ::_exit(2);
    // 50 saves, alternating between state 0 and state 1.
    for (int i = 0; i < 50; ++i) state(i % 2)->Save();
    ::_exit(0);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  int mixed = 0;
  // 200 loads run alongside the saves. Only the first mixed state is printed, and all of them are
  // counted.
  for (int i = 0; i < 200; ++i) {
    TSettings loaded(kScreen);
    loaded.Load();
    const std::string text = shown(loaded);
    if (text != states[0] && text != states[1]) {
      if (mixed == 0) ADD_FAILURE() << "a mixed state: " << text;
      ++mixed;
    }
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(mixed, 0);
}


/*
 * Tests the shell-registration helpers and three text helpers. Each registry test holds a
 * ScopedRegistry for its whole body and then checks the keys the helpers wrote, reading them back
 * through DefaultValue. The registration tests show that a second RegisterApplication replaces the
 * first one's key as a whole, and that an unwritable registry folder surfaces as
 * ERegistryException. The text-helper tests are tables of inputs and expected results, which pin
 * down edge cases such as empty prefixes, 1-based positions and whether empty items are kept.
 */
#include "common/AppSettings.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include "platform/ScopedRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace common;
using platform::TRegistry;
using platform::TRootKey;
using testsupport::ScopedRegistry;

namespace {

constexpr char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Viewer.exe";

// Returns "<no key>" or "<no value>" so that a missing key and a missing value give different
// failure messages. Integer values come back as decimal text, so one string comparison covers both
// kinds; for example, UseUrl stored as 1 reads as "1". An empty name reads the key's default
// value.
std::string DefaultValue(TRootKey root, const std::string& key, const std::string& name = "") {
  TRegistry reg(root);
  if (!reg.OpenKeyReadOnly(key)) return "<no key>";
  if (!reg.ValueExists(name)) return "<no value>";
  return reg.GetDataType(name) == platform::TRegDataType::rdInteger ? std::to_string(reg.ReadInteger(name))
                                                                    : reg.ReadString(name);
}

}  // namespace

TEST(ShellRegistration, RegistersTheApplication) {
  ScopedRegistry registry;
  // With the second argument true, the App Paths key goes under HKEY_LOCAL_MACHINE, and the last
  // check shows nothing is written under HKEY_CURRENT_USER. The next test passes false and finds
  // the key under HKEY_CURRENT_USER.
  RegisterApplication("/opt/tools/Viewer.exe", true, false, 0, "", false);
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_LOCAL_MACHINE, kAppPaths), "/opt/tools/Viewer.exe");
  // Path is the executable's folder, keeping its trailing slash.
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_LOCAL_MACHINE, kAppPaths, "Path"), "/opt/tools/");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_LOCAL_MACHINE, kAppPaths, "UseUrl"), "<no value>");
  // Both the executable and the %1 placeholder are quoted, so paths with spaces survive.
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "Applications\\Viewer.exe\\shell\\open\\command"),
            "\"/opt/tools/Viewer.exe\" \"%1\"");
  // An empty icon file means no DefaultIcon key is created at all.
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "Applications\\Viewer.exe\\DefaultIcon"), "<no key>");
  EXPECT_FALSE(TRegistry(TRootKey::HKEY_CURRENT_USER).KeyExists(kAppPaths));
}

TEST(ShellRegistration, ASecondRegistrationReplacesTheFirst) {
  ScopedRegistry registry;
  // Here the third argument sets UseUrl to 1, and the icon index 3 is appended after the quoted
  // icon file.
  RegisterApplication("/old place/Viewer.exe", false, true, 3, "/old place/icons.res", true);
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CURRENT_USER, kAppPaths, "UseUrl"), "1");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "Applications\\Viewer.exe\\DefaultIcon"),
            "\"/old place/icons.res\",3");
  {
    // A subkey the helper never writes shows that re-registration deletes the old key as a whole
    // rather than only overwriting its values.
    TRegistry reg(TRootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(std::string(kAppPaths) + "\\Extra", true));
  }
  RegisterApplication("/new/Viewer.exe", false, false, 0, "", false);
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "Applications\\Viewer.exe\\DefaultIcon"), "<no key>");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CURRENT_USER, kAppPaths, "UseUrl"), "<no value>");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CURRENT_USER, kAppPaths, "Path"), "/new/");
  // Extra is gone, so the old App Paths key was removed before the new one was written.
  EXPECT_FALSE(TRegistry(TRootKey::HKEY_CURRENT_USER).KeyExists(std::string(kAppPaths) + "\\Extra"));
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "Applications\\Viewer.exe\\shell\\open\\command"),
            "\"/new/Viewer.exe\" \"%1\"");
}

TEST(ShellRegistration, AKeyThatCannotBeCreatedRaisesTheWriteError) {
  ScopedRegistry registry;
  // A plain file stands where the registry folder's parent would be, so nothing beneath it can be
  // created.
  testsupport::WriteFileBytes(registry.Dir().File("file"), testsupport::ToBytes("x"));
  testsupport::ScopedEnv env("QUILLON_REGISTRY_DIR", registry.Dir().File("file") + "/registry");
  EXPECT_THROW(RegisterApplication("/opt/Viewer.exe", true, false, 0, "", false),
               platform::ERegistryException);
  // The other two write only into keys they could open.
  EXPECT_NO_THROW(AddOpenWith("swf", true, FlashFileClass));
  EXPECT_NO_THROW(AddShellVerb(FlashFileClass, QuillonVerbKey, QuillonVerbCaption, "x"));
}

TEST(ShellRegistration, OpenWithAndVerbs) {
  ScopedRegistry registry;
  // True puts the class under OpenWithProgids; false puts it under OpenWithList.
  AddOpenWith("swf", true, "My.Class");
  AddOpenWith("swf", false, "Other.Class");
  TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKeyReadOnly(".swf\\OpenWithProgids"));
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"My.Class"});
  // The class is recorded as a value name whose data is an empty string of string type.
  EXPECT_EQ(reg.ReadString("My.Class"), "");
  EXPECT_EQ(reg.GetDataType("My.Class"), platform::TRegDataType::rdString);
  // The leading backslash makes the path start at the root instead of under the
  // .swf\OpenWithProgids key that is still open.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\.swf\\OpenWithList"));
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"Other.Class"});
  AddShellVerb("Some.Class", "Verb", "Caption", "cmd \"%1\"");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "Some.Class\\shell\\Verb"), "Caption");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "Some.Class\\shell\\Verb\\command"), "cmd \"%1\"");
}

TEST(ShellRegistration, WhatTheServiceSwitchRegisters) {
  ScopedRegistry registry;
  // The App Paths key is named after the executable's file name, and the same class and verb are
  // registered for all three extensions.
  RegisterShellAssociations("/opt/quillon/Quillon");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_LOCAL_MACHINE,
                         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quillon"),
            "/opt/quillon/Quillon");
  for (const char* ext : {".swf", ".swt", ".spl"}) {
    TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKeyReadOnly(std::string(ext) + "\\OpenWithProgids")) << ext;
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"ShockwaveFlash.ShockwaveFlash"}) << ext;
  }
  EXPECT_EQ(
      DefaultValue(TRootKey::HKEY_CLASSES_ROOT, "ShockwaveFlash.ShockwaveFlash\\shell\\Korvish Quillon"),
      "Open in Quillon");
  EXPECT_EQ(DefaultValue(TRootKey::HKEY_CLASSES_ROOT,
                         "ShockwaveFlash.ShockwaveFlash\\shell\\Korvish Quillon\\command"),
            "\"/opt/quillon/Quillon\" \"%1\"");
}

TEST(TextHelpers, StartsWith) {
  struct Row {
    const char* prefix;
    const char* text;
    bool caseSensitive;
    bool result;
  };
  // An empty prefix matches any text. Case folding applies only when the third field is false, and
  // bytes outside ASCII compare exactly, as the UTF-8 row shows.
  const Row rows[] = {
      {"&", "&File", false, true},
      {"", "anything", false, true},
      {"", "", true, true},
      {"&f", "&File", false, true},
      {"&f", "&File", true, false},
      {"&F", "&File", true, true},
      {"&File1", "&File", false, false},
      {"x", "&File", false, false},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9 long", true, true},
      // Overlong forms of "A" and "a" are no letters but bytes, which compare as they are.
      {"\xE0\x81\x81", "\xE0\x81\xA1", false, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(StartsWith(r.prefix, r.text, r.caseSensitive), r.result) << r.prefix << " / " << r.text;
}

TEST(TextHelpers, DeleteCharAt) {
  // Positions are 1-based: 1 removes the first character and 5 removes the last of five. Positions
  // 0, 6 and -1 lie outside and leave the text unchanged.
  EXPECT_EQ(DeleteCharAt("&File", 1), "File");
  EXPECT_EQ(DeleteCharAt("&File", 5), "&Fil");
  EXPECT_EQ(DeleteCharAt("&File", 0), "&File");
  EXPECT_EQ(DeleteCharAt("&File", 6), "&File");
  EXPECT_EQ(DeleteCharAt("&File", -1), "&File");
  EXPECT_EQ(DeleteCharAt("", 1), "");
}

TEST(TextHelpers, SplitToStrings) {
  using List = std::vector<std::string>;
  struct Row {
    const char* text;
    const char* separator;
    bool keepEmpty;
    List items;
  };
  // The last field of each row is the full expected list. Empty text gives no items even when
  // empty ones are kept, and an empty separator yields the whole text. Matching of the separator
  // is case-sensitive ("x" does not split at "X"), and a separator may span several characters.
  const Row rows[] = {
      {"|a|b", "|", true, {"", "a", "b"}},
      {"|a|b", "|", false, {"a", "b"}},
      {"a..b", ".", true, {"a", "", "b"}},
      {"a..b", ".", false, {"a", "b"}},
      {"a.", ".", true, {"a", ""}},
      {"a.", ".", false, {"a"}},
      {"", ".", true, {}},
      {"abc", "", true, {"abc"}},
      {"a<>b<>", "<>", true, {"a", "b", ""}},
      {"aXb", "x", true, {"aXb"}},
      {"Movie|*.swf|Projector|*.exe", "|", false, {"Movie", "*.swf", "Projector", "*.exe"}},
  };
  for (const Row& r : rows) {
    List list;
    SplitToStrings(r.text, r.separator, list, r.keepEmpty, true);
    EXPECT_EQ(list, r.items) << '"' << r.text << "\" at \"" << r.separator << '"';
  }
  // With the last argument false, new items are appended after "kept"; with true, the list is
  // cleared first.
  List list{"kept"};
  SplitToStrings("x,y", ",", list, false, false);
  EXPECT_EQ(list, (List{"kept", "x", "y"}));
  SplitToStrings("z", ",", list, false, true);
  EXPECT_EQ(list, List{"z"});
}

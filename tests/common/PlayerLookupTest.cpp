/*
 * Tests for finding the installed player. The default value of a fixed CLSID's InprocServer32 key
 * under HKEY_CLASSES_ROOT gives the module path, IsFlashInstalled also needs that file to exist,
 * and the version is read from the module, staying zero when it cannot be read. Each test runs
 * under its own ScopedRegistry.
 */
#include "common/SWFMedia.h"
#include "platform/Registry.h"

#include "platform/PeImageBuilder.h"
#include "platform/ScopedRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace common;
using platform::TRegistry;
using platform::TRootKey;
using testsupport::ScopedRegistry;

namespace {

// Creates the key if needed and stores the module path as its default (empty-name) value.
void RegisterPlayer(const std::string& module) {
  TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKey("CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}\\InprocServer32", true));
  reg.WriteString("", module);
}

}  // namespace

TEST(InstalledPlayer, NoPlayerOnTheMachine) {
  ScopedRegistry registry;
  EXPECT_FALSE(IsFlashInstalled());
  EXPECT_EQ(GetFlashModulePath(), "");
  EXPECT_EQ(GetInstalledFlashVersion(), TModuleVersion{});
}

TEST(InstalledPlayer, TheRegisteredModuleAndItsVersion) {
  ScopedRegistry registry;
  const std::string module = registry.Dir().File("Flash32_11_2_202_235.ocx");
  testsupport::WriteFileBytes(module, testsupport::BuildPeImage(11, 2, 202, 235).bytes);
  RegisterPlayer(module);
  EXPECT_TRUE(IsFlashInstalled());
  EXPECT_EQ(GetFlashModulePath(), module);
  EXPECT_EQ(GetInstalledFlashVersion(), EncodeVersion(11, 2, 202, 235));
}

TEST(InstalledPlayer, AModuleThatIsGoneOrHasNoVersion) {
  ScopedRegistry registry;
  const std::string module = registry.Dir().File("player.ocx");
  RegisterPlayer(module);
  // The path is registered but the file has not been written yet, so the path is returned while
  // the player counts as not installed.
  EXPECT_FALSE(IsFlashInstalled());
  EXPECT_EQ(GetFlashModulePath(), module);
  EXPECT_EQ(GetInstalledFlashVersion(), TModuleVersion{});
  testsupport::WriteFileBytes(module, testsupport::ToBytes("not an executable"));
  // An existing file counts as installed even when it is not an executable; its version stays
  // zero.
  EXPECT_TRUE(IsFlashInstalled());
  EXPECT_EQ(GetInstalledFlashVersion(), TModuleVersion{});
}

TEST(InstalledPlayer, AnUnreadableClassesRootMeansNoPlayer) {
  ScopedRegistry registry;
  // A damaged hive gives no exception here, only the same results as having no player.
  registry.WriteHive(TRootKey::HKEY_CLASSES_ROOT, "garbage");
  EXPECT_FALSE(IsFlashInstalled());
  EXPECT_EQ(GetFlashModulePath(), "");
  EXPECT_EQ(GetInstalledFlashVersion(), TModuleVersion{});
}

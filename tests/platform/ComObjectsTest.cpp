/*
 * Tests for finding a COM class's server module from registry entries and deciding whether the
 * class can be created. Each test opens a ScopedRegistry before it touches the registry, and
 * RegisterServer writes the default value of the key CLSID\<class>\<kind>. ComServerModule reports
 * the path that an entry names even when no file is there, while CanCreateComObject also needs the
 * file to exist. A LocalServer32 value may quote the path and add arguments, and only the path
 * comes back.
 */
#include "platform/ComObjects.h"
#include "platform/Registry.h"

#include "ScopedRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace platform;
using testsupport::ScopedRegistry;

namespace {

// A fixed class ID shared by every test, so each entry lands under the same CLSID key.
constexpr char kClass[] = "{01234567-89AB-CDEF-0123-456789ABCDEF}";

// Opens the key, creating it because of `true`, and writes the value under the empty name, which
// is the key's default value; an ASSERT in a void helper ends only the helper, not the test.
void RegisterServer(const std::string& kind, const std::string& value) {
  TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKey(std::string("CLSID\\") + kClass + "\\" + kind, true));
  reg.WriteString("", value);
}

}  // namespace

TEST(ComObjects, NoEntryMeansNoObject) {
  ScopedRegistry registry;
  EXPECT_EQ(ComServerModule(kClass, TComServerKind::InprocServer), "");
  EXPECT_FALSE(CanCreateComObject(kClass));
}

TEST(ComObjects, AnExistingModuleMakesTheClassCreatable) {
  ScopedRegistry registry;
  const std::string module = registry.Dir().File("server.so");
  testsupport::WriteFileBytes(module, testsupport::ToBytes("module"));
  // The entry names a file that is not there: the module is still reported as written, but the
  // class is not creatable until an entry names a real file.
  RegisterServer("InprocServer32", registry.Dir().File("missing.so"));
  EXPECT_EQ(ComServerModule(kClass, TComServerKind::InprocServer), registry.Dir().File("missing.so"));
  EXPECT_FALSE(CanCreateComObject(kClass));
  RegisterServer("InprocServer32", module);
  EXPECT_TRUE(CanCreateComObject(kClass));
  // The class ID's letter case does not matter, as with any key name.
  std::string lower = kClass;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(CanCreateComObject(lower));
}

TEST(ComObjects, HandlersAndLocalServersCountToo) {
  ScopedRegistry registry;
  const std::string server = registry.Dir().File("local server");
  testsupport::WriteFileBytes(server, testsupport::ToBytes("program"));
  // A quoted path followed by an argument yields the path inside the quotes; the unquoted form
  // below yields the same path.
  RegisterServer("LocalServer32", "\"" + server + "\" -Embedding");
  EXPECT_EQ(ComServerModule(kClass, TComServerKind::LocalServer), server);
  EXPECT_TRUE(CanCreateComObject(kClass));
  RegisterServer("LocalServer32", server);
  EXPECT_EQ(ComServerModule(kClass, TComServerKind::LocalServer), server);
  ScopedRegistry other;
  const std::string handler = other.Dir().File("handler.so");
  testsupport::WriteFileBytes(handler, testsupport::ToBytes("module"));
  RegisterServer("InprocHandler32", handler);
  EXPECT_TRUE(CanCreateComObject(kClass));
}

// A default value written as an integer is not a module path, so the module comes back as "".
TEST(ComObjects, AnUnusableEntryIsNoModule) {
  ScopedRegistry registry;
  {
    TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(std::string("CLSID\\") + kClass + "\\InprocServer32", true));
    reg.WriteInteger("", 1);
  }
  EXPECT_EQ(ComServerModule(kClass, TComServerKind::InprocServer), "");
  // A hive that does not read as a registry leaves the class uncreatable, and no exception
  // escapes, since the check is a plain EXPECT_FALSE.
  registry.WriteHive(TRootKey::HKEY_CLASSES_ROOT, "not a registry file");
  EXPECT_FALSE(CanCreateComObject(kClass));
}

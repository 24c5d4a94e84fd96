/*
 * Tests for the file-backed registry: each TRegistry reads and writes hive files named by root key
 * in a folder chosen by environment variables, and the tests check values, keys, letter case, the
 * .reg text format, damaged and oversized files, batches, durability and processes sharing a hive.
 * The fixture points the registry folder at a fresh temporary directory for every test, so each
 * test starts with no hive files. HiveText and WriteHive read and replace a hive file directly,
 * which lets tests compare the exact text written or feed hand-written files. Forked children
 * check what other processes see.
 */
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include "FlushWatch.h"
#include "ScopedRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::ToBytes;
using testsupport::WriteFileBytes;

namespace {

class RegistryTest : public ::testing::Test {
protected:
  // Reads the hive file as raw bytes into a string, so a UTF-16 or BOM-prefixed file compares byte
  // for byte.
  std::string HiveText(TRootKey root = TRootKey::HKEY_CURRENT_USER) {
    const auto bytes = ReadFileBytes(HiveFileName(root));
    return std::string(bytes.begin(), bytes.end());
  }
  // Replaces the hive file outright; later TRegistry objects in the test read this text instead of
  // what earlier objects wrote.
  void WriteHive(const std::string& text, TRootKey root = TRootKey::HKEY_CURRENT_USER) {
    WriteFileBytes(dir_.File(RootKeyName(root) + ".reg"), ToBytes(text));
  }

  // Declared before env_ because members initialise in declaration order and env_ needs
  // dir_.Path() to exist already.
  TempDir dir_;
  ScopedEnv env_{"QUILLON_REGISTRY_DIR", dir_.Path()};
};

// Runs `body` in a child process and returns its exit code (or 128 + the signal).
template <typename F>
int InChild(F body) {
  // fork copies the whole test process, including any registry state held in memory by this
  // process.
  const pid_t pid = ::fork();
  // _exit ends the child with body's result without running the copied process's exit handlers or
  // static destructors.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exit status when the child returned normally; a child killed by signal 9 gives 137, so a crash
  // is told apart from codes 0 to 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Each write here goes through one object that is destroyed before a second object reads, so the
// values must come back from the file.
TEST_F(RegistryTest, ValuesOfEachKindReadBack) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Korvish\\Quillon", true));
    reg.WriteString("LastOpenFlashDir", "/home/me/movies");
    reg.WriteInteger("WindowWidth", -640);
    reg.WriteBool("Mute", true);
    // The empty name is the key's default value, which the file holds as @.
    reg.WriteString("", "default");
    reg.WriteExpandString("Module", "%HOME%/player.so");
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Korvish\\Quillon", false));
  EXPECT_EQ(reg.ReadString("LastOpenFlashDir"), "/home/me/movies");
  EXPECT_EQ(reg.ReadInteger("WindowWidth"), -640);
  EXPECT_TRUE(reg.ReadBool("Mute"));
  // A bool is stored as an integer, so true reads back as 1 and its data type is rdInteger.
  EXPECT_EQ(reg.ReadInteger("Mute"), 1);
  EXPECT_EQ(reg.ReadString(""), "default");
  EXPECT_EQ(reg.ReadString("Module"), "%HOME%/player.so");
  EXPECT_EQ(reg.GetDataType("Module"), TRegDataType::rdExpandString);
  EXPECT_EQ(reg.GetDataType("Mute"), TRegDataType::rdInteger);
  EXPECT_EQ(reg.GetDataType("Missing"), TRegDataType::rdUnknown);
  // A missing value reads as an empty text and rdUnknown rather than raising, unlike ReadInteger
  // on a missing name.
  EXPECT_EQ(reg.ReadString("Missing"), "");
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirSpelling) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\MixedCase", true));
  reg.WriteString("Zeta", "1");
  reg.WriteString("alpha", "2");
  reg.WriteString("Mid", "3");
  // ZETA matches Zeta without regard to case, so this replaces the data of the first value; its
  // place and its first spelling are kept.
  reg.WriteString("ZETA", "4");  // the same value: its place and spelling stay
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\mixedcase", false));
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  EXPECT_EQ(reg.ReadString("zeta"), "4");
  EXPECT_TRUE(reg.ValueExists("ALPHA"));
  // CurrentPath keeps the spelling passed to OpenKey, not the spelling the key was created with.
  EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\mixedcase");
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey("Software", false));
  // The subkey keeps the spelling from its creation even though it was last opened as mixedcase.
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"MixedCase"}));
}

TEST_F(RegistryTest, ReadingAnotherKindRaises) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteString("Text", "12");
  reg.WriteInteger("Number", 12);
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadBool("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
  // Unlike ReadString, ReadInteger on a missing value raises.
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  try {
    reg.ReadInteger("Text");
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'Text'");
  }
}

// A path without a leading backslash opens below the current key; one with it starts from the
// root, and a trailing backslash is dropped.
TEST_F(RegistryTest, KeysOpenRelativeToTheOpenKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("A", true));
  ASSERT_TRUE(reg.OpenKey("B", true));
  EXPECT_EQ(reg.CurrentPath(), "A\\B");
  ASSERT_TRUE(reg.OpenKey("\\C\\", true));
  EXPECT_EQ(reg.CurrentPath(), "C");
  // KeyExists also resolves a leading backslash from the root while a key is open.
  EXPECT_TRUE(reg.KeyExists("\\A\\B"));
  reg.CloseKey();
  EXPECT_TRUE(reg.KeyExists("A\\B"));
  // A failed open leaves no key open at all, not the previous one.
  EXPECT_FALSE(reg.OpenKey("A\\Missing", false));
  EXPECT_FALSE(reg.HasCurrentKey());
  // An empty path part between two backslashes, or a line break in a name, is refused even when
  // creating.
  EXPECT_FALSE(reg.OpenKey("A\\\\B", true));
  EXPECT_FALSE(reg.OpenKey("A\nB", true));
}

TEST_F(RegistryTest, DeletingAKeyDeletesItsSubkeys) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("App\\One\\Deep", true));
  reg.WriteString("x", "y");
  ASSERT_TRUE(reg.OpenKey("\\App\\Other", true));
  ASSERT_TRUE(reg.OpenKey("\\Apple", true));
  reg.CloseKey();
  // Deletion is case-insensitive and removes whole path parts: Apple shares the prefix App but
  // survives.
  EXPECT_TRUE(reg.DeleteKey("app\\one"));
  EXPECT_FALSE(reg.KeyExists("App\\One"));
  EXPECT_FALSE(reg.KeyExists("App\\One\\Deep"));
  EXPECT_TRUE(reg.KeyExists("App\\Other"));
  EXPECT_TRUE(reg.KeyExists("Apple"));
  EXPECT_FALSE(reg.DeleteKey("App\\One"));
  // The empty path names the root, which is not deleted.
  EXPECT_FALSE(reg.DeleteKey(""));
  // The subkey's section is gone from the file too, not just hidden in memory.
  EXPECT_EQ(HiveText().find("Deep"), std::string::npos);
}

TEST_F(RegistryTest, WritesNeedAWritableOpenKey) {
  TRegistry reg;
  // Without an open key there is nowhere to write.
  EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly("K"));
  EXPECT_THROW(reg.WriteInteger("x", 1), ERegistryException);
  // DeleteValue on a read-only key reports false instead of raising.
  EXPECT_FALSE(reg.DeleteValue("x"));
  EXPECT_FALSE(reg.OpenKeyReadOnly("Missing"));
  // A key deleted while it is open takes no more values.
  ASSERT_TRUE(reg.OpenKey("\\Gone", true));
  // A separate object deletes the key while reg still has it open; reg's next write must raise
  // rather than bring the key back.
  TRegistry().DeleteKey("Gone");
  EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
  EXPECT_FALSE(TRegistry().KeyExists("Gone"));
}

TEST_F(RegistryTest, AFolderThatCannotBeMadeRefusesNewKeys) {
  // A plain file sits where a parent folder of the registry folder would have to be, so the folder
  // can never be created.
  WriteFileBytes(dir_.File("blocker"), ToBytes("a file where the folder should be"));
  ScopedEnv env("QUILLON_REGISTRY_DIR", dir_.File("blocker") + "/registry");
  TRegistry reg;
  // Opening for creation reports false instead of raising when the folder cannot be made.
  EXPECT_FALSE(reg.OpenKey("Software\\X", true));
  EXPECT_FALSE(reg.CreateKey("Software\\X"));
  EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
}

TEST_F(RegistryTest, TheFileIsInRegeditFormat) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Korvish\\Quillon", true));
    reg.WriteInteger("WindowHeight", 480);
    reg.WriteString("LastOpenFlashDir", "C:\\Movies \"new\"");
    reg.WriteBool("Mute", false);
    reg.WriteString("", "x");
    ASSERT_TRUE(reg.OpenKey("Recent", true));
    reg.WriteString("File1", "/a.swf");
  }
  // Every ancestor key gets its own empty section, lines end in CR LF and each section ends in a
  // blank line; 480 is written as dword:000001e0, eight lowercase hex digits, and the backslash
  // and quotes in the text are escaped.
  EXPECT_EQ(HiveText(),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Korvish]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Korvish\\Quillon]\r\n"
            "\"WindowHeight\"=dword:000001e0\r\n"
            "\"LastOpenFlashDir\"=\"C:\\\\Movies \\\"new\\\"\"\r\n"
            "\"Mute\"=dword:00000000\r\n"
            "@=\"x\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Korvish\\Quillon\\Recent]\r\n"
            "\"File1\"=\"/a.swf\"\r\n"
            "\r\n");
}

TEST_F(RegistryTest, TextsOfEveryKindSurviveTheFile) {
  // Texts a quoted line cannot hold as they are: line breaks, a tab, multi-byte UTF-8, invalid
  // UTF-8 bytes, escapes, an embedded null and the empty text.
  const std::string texts[] = {
      "two\r\nlines",
      "tab\there",
      "caf\xC3\xA9 \xF0\x9F\x8E\x9E",
      "bad \xFF\xC3 bytes",
      "quote \" and \\",
      std::string("nul\0inside", 10),
      "",
  };
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("T", true));
    // The object is destroyed before reading, so every text makes a round trip through the file.
    for (std::size_t i = 0; i < std::size(texts); ++i) reg.WriteString("v" + std::to_string(i), texts[i]);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("T", false));
  // The index is streamed so a failing row can be told apart.
  for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(reg.ReadString("v" + std::to_string(i)), texts[i]) << i;
  // The file stays one value per line.
  EXPECT_NE(HiveText().find("\"v0\"=hex(1):74,00,77,00,6f,00,0d,00,0a,00"), std::string::npos);
}

// The file starts with a UTF-8 byte order mark, uses LF line ends, has a comment line, continues
// hex data over two lines, deletes a value with =- and deletes a key with a leading minus in its
// section line.
TEST_F(RegistryTest, ReadsHandWrittenFiles) {
  WriteHive(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
      "\n"
      "; a comment\n"
      "[HKEY_CURRENT_USER\\Software\\Hand]\n"
      "\"Bin\"=hex:01,02,\\\n"
      "  03,ff\n"
      "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"
      "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"
      "\"Dw\"=dword:7FFFFFFF\n"
      "\"Gone\"=\"x\"\n"
      "\"Gone\"=-\n"
      "@=\"default\"\n"
      "[hkey_current_user\\Software\\Hand\\Sub]\n"
      "[-HKEY_CURRENT_USER\\Software\\Hand\\Sub]\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Hand", false));
  // Gone is absent because its later =- line deleted it; the order of the remaining values is the
  // order of the file.
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Bin", "Expand", "Q", "Dw", ""}));
  EXPECT_EQ(reg.GetDataType("Bin"), TRegDataType::rdBinary);
  EXPECT_EQ(reg.ReadString("Expand"), "%A%");
  EXPECT_EQ(reg.ReadInteger("Dw"), 0x7FFFFFFF);
  EXPECT_EQ(reg.ReadString(""), "default");
  // hex(b) data is eight bytes of a kind ReadString does not convert, so it raises.
  EXPECT_THROW(reg.ReadString("Q"), ERegistryException);
  // The section for Sub, written with a lower-case root name, is removed again by the [-...] line
  // that follows it.
  EXPECT_FALSE(reg.KeyExists("Sub"));
  // Data of kinds this layer does not read is written back as it was found.
  reg.WriteInteger("New", 2);
  const std::string text = HiveText();
  // The data continued over two lines comes back joined on one line.
  EXPECT_NE(text.find("\"Bin\"=hex:01,02,03,ff\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"), std::string::npos);
}

// Writing one value gives every other value of the hive back with the data and the form the file
// held for it: bytes behind a null character, texts a new write would not quote, data of any type
// and length.
TEST_F(RegistryTest, AWriteChangesOnlyTheValueItWrites) {
  // Fields of one case: a hand-written key, the value lines it starts with, the lines expected
  // after another value is written, and optionally one value read as text before and after.
  struct Row {
    const char* name;
    std::string key;     // the key's path ("" for the root)
    std::string values;  // its value lines as the file holds them
    std::string kept;    // those lines after another value of the key is written
    const char* read;    // a value read as a text before and after the write, or null
    std::string text;    // what it reads as
  };
  using namespace std::string_literals;
  // Cases where a new write would format the data differently or could not read it; kept shows
  // which forms are kept and which are normalised, as dword:1F to dword:0000001f or "" to @.
  const Row rows[] = {
      {"string data with a null inside", "K", "\"w\"=hex(1):41,00,00,00,42,00,00,00\r\n",
       "\"w\"=hex(1):41,00,00,00,42,00,00,00\r\n", "w", "A\0B"s},
      {"a quoted text with a null inside", "K", "\"v\"=\"a\0b\"\r\n"s, "\"v\"=\"a\0b\"\r\n"s, "v", "a\0b"s},
      {"the root's default value, a null", "", "\"\"=\"\0\"\r\n"s, "@=\"\0\"\r\n"s, "", "\0"s},
      {"expandable data with bytes behind its null", "K", "\"e\"=hex(2):25,00,00,00,41,00,00,00\r\n",
       "\"e\"=hex(2):25,00,00,00,41,00,00,00\r\n", "e", "%\0A"s},
      {"string data without a null", "K", "\"s\"=hex(1):41,00\r\n", "\"s\"=hex(1):41,00\r\n", "s", "A"},
      {"string data of an odd length", "K", "\"o\"=hex(1):41\r\n", "\"o\"=hex(1):41\r\n", nullptr, ""},
      {"empty string data", "K", "\"z\"=hex(1):\r\n", "\"z\"=hex(1):\r\n", "z", ""},
      {"units that read as the bytes of a character", "K", "\"u\"=hex(1):c3,dc,a9,dc,00,00\r\n",
       "\"u\"=hex(1):c3,dc,a9,dc,00,00\r\n", "u", "\xC3\xA9"},
      {"a lone surrogate", "K", "\"l\"=hex(1):00,d8,41,00,00,00\r\n", "\"l\"=hex(1):00,d8,41,00,00,00\r\n",
       "l", "\xEF\xBF\xBD" "A"},
      {"integers in the hex form and of other lengths", "K",
       "\"i\"=hex(4):01,00,00,00\r\n\"q\"=hex(4):01,02\r\n\"d\"=dword:1F\r\n",
       "\"i\"=hex(4):01,00,00,00\r\n\"q\"=hex(4):01,02\r\n\"d\"=dword:0000001f\r\n", nullptr, ""},
      {"quoted texts a new write would put in the hex form", "K",
       "\"c\"=\"tab\there\"\r\n\"b\"=\"bad \xFF\xC3 bytes\"\r\n\"r\"=\"one\rline\"\r\n",
       "\"c\"=\"tab\there\"\r\n\"b\"=\"bad \xFF\xC3 bytes\"\r\n\"r\"=\"one\rline\"\r\n", "b",
       "bad \xFF\xC3 bytes"},
      {"quoted texts with backslashes and quotes", "K",
       "\"p\"=\"C:\\\\dir \\\"x\\\"\"\r\n\"q\"=\"C:\\dir\"\r\n\"e\"=\"\"\r\n",
       "\"p\"=\"C:\\\\dir \\\"x\\\"\"\r\n\"q\"=\"C:\\\\dir\"\r\n\"e\"=\"\"\r\n", "q", "C:\\dir"},
      {"data of other types", "K",
       "\"b\"=hex:00,ff\r\n\"n\"=hex(0):\r\n\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
       "\"x\"=hex(ffffffff):1\r\n",
       "\"b\"=hex:00,ff\r\n\"n\"=hex(0):\r\n\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
       "\"x\"=hex(ffffffff):01\r\n",
       nullptr, ""},
      {"bytes over two lines", "K", "\"h\"=hex:1,\\\r\n  02\r\n", "\"h\"=hex:01,02\r\n", nullptr, ""},
  };
  // Every case starts from this header, so the expected file is header, key line, kept lines, then
  // the new value and a blank line.
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (const Row& row : rows) {
    // The root key has no path, so its section line is just the root name in brackets.
    const std::string keyLine = "[HKEY_CURRENT_USER" + (row.key.empty() ? "" : "\\" + row.key) + "]\r\n";
    WriteHive(header + keyLine + row.values);
    TRegistry reg;
    // Opened read-only, yet WriteInteger below succeeds; the test relies on OpenKey with false
    // still allowing writes.
    ASSERT_TRUE(reg.OpenKey(row.key, false)) << row.name;
    if (row.read != nullptr) {
      // Reading before the write checks that the read itself does not change the stored data.
      EXPECT_EQ(reg.ReadString(row.read), row.text) << row.name;
    }
    reg.WriteInteger("New", 7);
    // The untouched values keep their text and New is appended last in its key.
    EXPECT_EQ(HiveText(), header + keyLine + row.kept + "\"New\"=dword:00000007\r\n\r\n") << row.name;
    if (row.read != nullptr) {
      EXPECT_EQ(reg.ReadString(row.read), row.text) << row.name;
    }
    // Writing the same data again changes nothing; other data replaces the value in its place.
    reg.WriteInteger("New", 7);
    // new matches New without regard to case, so its data changes in place and its first spelling
    // is kept.
    reg.WriteInteger("new", 8);
    EXPECT_EQ(HiveText(), header + keyLine + row.kept + "\"New\"=dword:00000008\r\n\r\n") << row.name;
  }
}

// A text reads back as it was written, null characters included, whether it was written as a
// string or as an expandable string: at once, read from the file by another TRegistry, and after
// a write of another value has written the hive again. Its data is its UTF-16 units and one
// terminating null character, which GetDataSize counts and the text does not hold; a hive written
// by another program reads the same way (its strings' terminating null is not part of the text).
TEST_F(RegistryTest, ATextReadsBackAsItWasWritten) {
  using namespace std::string_literals;
  // Fields of one case: the text, its stored bytes in the file's hex form, and the quoted form a
  // plain string gets when it needs no hex form.
  struct Row {
    const char* name;
    std::string text;
    std::string data;    // the value's data in the file's hex form
    const char* quoted;  // how the file holds the text as a string, when not in the hex form
  };
  // Texts with embedded nulls must take the hex form because a quoted line ends its text at no
  // null; the byte 0xFF is stored as the unit 0xDCFF (ff,dc) so it reads back as that byte.
  const Row rows[] = {
      {"a null inside", "/t\0m"s, "2f,00,74,00,00,00,6d,00,00,00", nullptr},
      {"a null at the end", "a\0"s, "61,00,00,00,00,00", nullptr},
      {"a null alone", "\0"s, "00,00,00,00", nullptr},
      {"a null and a line break", "a\0\nb"s, "61,00,00,00,0a,00,62,00,00,00", nullptr},
      {"a line break", "two\r\nlines", "74,00,77,00,6f,00,0d,00,0a,00,6c,00,69,00,6e,00,65,00,73,00,00,00", nullptr},
      {"byte 0xFF", "a\xFF", "61,00,ff,dc,00,00", nullptr},
      {"a character and a null", "\xC3\xA9\0"s, "e9,00,00,00,00,00", nullptr},
      {"an empty text", "", "00,00", "\"\""},
      {"quotes and backslashes", "C:\\x \"y\"", "43,00,3a,00,5c,00,78,00,20,00,22,00,79,00,22,00,00,00",
       "\"C:\\\\x \\\"y\\\"\""},
  };
  for (const Row& row : rows) {
    // Every case runs for both kinds: a plain string and an expandable string.
    for (const bool expand : {false, true}) {
      const std::string what = std::string(row.name) + (expand ? " (expandable)" : "");
      // Expandable data is always in hex(2) form; a plain string is quoted when the case gives a
      // quoted form, else hex(1).
      const std::string line =
          "\"v\"=" + (expand ? "hex(2):" + row.data : row.quoted ? std::string(row.quoted) : "hex(1):" + row.data);
      // n bytes take 3n-1 characters as two hex digits each with commas between, so for
      // 61,00,00,00,00,00 the 17 characters give (17+1)/3 = 6 bytes, the terminating null
      // included.
      const auto size = static_cast<int>((row.data.size() + 1) / 3);
      const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n";
      // Writes through the chosen kind, so the same steps test both.
      auto write = [expand](TRegistry& reg, const std::string& text) {
        if (expand)
          reg.WriteExpandString("v", text);
        else
          reg.WriteString("v", text);
      };
      // Starts from a hive that holds key K with no values.
      WriteHive(header);
      {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("K", false));
        // Reads and the size at once come from the same object's memory, before any other object
        // reads the file.
        write(reg, row.text);
        EXPECT_EQ(reg.ReadString("v"), row.text) << what;
        EXPECT_EQ(reg.GetDataSize("v"), size) << what;
      }
      // The file holds just the one value line after the key line.
      EXPECT_EQ(HiveText(), header + line + "\r\n\r\n") << what;
      // A fresh object reads the file the first object wrote.
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey("K", false));
      EXPECT_EQ(reg.GetDataType("v"), expand ? TRegDataType::rdExpandString : TRegDataType::rdString) << what;
      EXPECT_EQ(reg.ReadString("v"), row.text) << what;
      // Writing another value rewrites the hive; v must keep its exact line.
      reg.WriteInteger("Other", 1);
      EXPECT_EQ(HiveText(), header + line + "\r\n\"Other\"=dword:00000001\r\n\r\n") << what;
      EXPECT_EQ(reg.ReadString("v"), row.text) << what;
      EXPECT_EQ(reg.GetDataSize("v"), size) << what;
      EXPECT_EQ(reg.GetDataSize("Other"), 4) << what;
      // A missing value has size -1, while the dword Other counts its 4 bytes.
      EXPECT_EQ(reg.GetDataSize("missing"), -1) << what;
      // Written again as it was read, the value and the file stay as they are.
      write(reg, reg.ReadString("v"));
      EXPECT_EQ(HiveText(), header + line + "\r\n\"Other\"=dword:00000001\r\n\r\n") << what;
    }
  }
  // What the file holds for a string without a null inside reads as before: the terminating null
  // is not part of the text, data without one is text to its end, and a quoted text is whole.
  WriteHive(
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\R]\r\n"
      "\"sz\"=hex(1):41,00,42,00,00,00\r\n\"bare\"=hex(1):41,00\r\n\"q\"=\"AB\"\r\n\"nul\"=\"/t\0m\"\r\n"s);
  // sz counts its stored terminating null (6 bytes for two characters), bare has none (2 bytes),
  // the quoted AB counts one like sz, and the quoted /t\0m counts its four characters and one
  // null, 4 x 2 + 2 = 10 bytes.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("R", false));
  EXPECT_EQ(reg.ReadString("sz"), "AB");
  EXPECT_EQ(reg.GetDataSize("sz"), 6);
  EXPECT_EQ(reg.ReadString("bare"), "A");
  EXPECT_EQ(reg.GetDataSize("bare"), 2);
  EXPECT_EQ(reg.ReadString("q"), "AB");
  EXPECT_EQ(reg.GetDataSize("q"), 6);
  EXPECT_EQ(reg.ReadString("nul"), "/t\0m"s);
  EXPECT_EQ(reg.GetDataSize("nul"), 10);
}

// A UTF-16 hive file's quoted texts keep their units when the hive is written again, in the hex
// form where UTF-8 text cannot hold them.
TEST_F(RegistryTest, TheTextsOfAUtf16FileKeepTheirUnits) {
  // The same key in a UTF-16 hive: one lone high surrogate, two units from the range that stands
  // for single bytes, and a valid character plus a surrogate pair.
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\W]\r\n"
      u"\"lone\"=\"\xD800x\"\r\n\"bytes\"=\"\xDCC3\xDCA9\"\r\n\"plain\"=\"\x00E9\xD83C\xDF9E\"\r\n";
  // A little-endian byte order mark, then each unit low byte first.
  std::string utf16 = "\xFF\xFE";
  for (const char16_t u : text) {
    utf16.push_back(static_cast<char>(u & 0xFF));
    utf16.push_back(static_cast<char>(u >> 8));
  }
  WriteHive(utf16);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("W", false));
  // The lone surrogate reads as the UTF-8 replacement character followed by x.
  EXPECT_EQ(reg.ReadString("lone"), "\xEF\xBF\xBDx");
  EXPECT_EQ(reg.ReadString("bytes"), "\xC3\xA9");
  EXPECT_EQ(reg.ReadString("plain"), "\xC3\xA9\xF0\x9F\x8E\x9E");
  reg.WriteInteger("New", 1);
  // After the rewrite, texts whose units UTF-8 text cannot hold move to hex(1) with their original
  // units; the valid text stays quoted in UTF-8.
  EXPECT_EQ(HiveText(),
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\W]\r\n"
            "\"lone\"=hex(1):00,d8,78,00,00,00\r\n"
            "\"bytes\"=hex(1):c3,dc,a9,dc,00,00\r\n"
            "\"plain\"=\"\xC3\xA9\xF0\x9F\x8E\x9E\"\r\n"
            "\"New\"=dword:00000001\r\n\r\n");
}

// Keys are found without regard to letter case, keep the spelling they were created with and the
// order of the file; a deleted key created again comes last. Values likewise, in a key with many.
TEST_F(RegistryTest, HandWrittenKeysAndValuesKeepTheirOrderAndSpelling) {
  // Forty values V0 to V39 whose dword data is the decimal index read as hex, then the odd ones
  // deleted through lower-case names, then v1 written again.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "\"V" + std::to_string(i) + "\"=dword:" + std::to_string(i) + "\n";
  for (int i = 1; i < 40; i += 2) many += "\"v" + std::to_string(i) + "\"=-\n";
  many += "\"v1\"=\"again\"\n";
  // The same keys appear under several spellings and sections; Software\Other is deleted and later
  // created again through a subkey.
  WriteHive(
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Vendor]\n"
      "\"b\"=\"1\"\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\vendor\\App]\n"
      "[hkey_current_user\\software\\Other\\Deep]\n"
      "[HKEY_CURRENT_USER\\Software\\Vendor]\n"
      "\"A\"=\"2\"\n"
      "\"B\"=\"3\"\n"
      "[-HKEY_CURRENT_USER\\Software\\OTHER]\n"
      "[HKEY_CURRENT_USER\\Software\\Other\\New]\n"
      "[HKEY_CURRENT_USER\\Software\\Many]\n" +
      many);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("software", false));
  // Other comes after Vendor because it was deleted and created again, and Software keeps the
  // spelling of its first appearance.
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Vendor", "Other", "Many"}));
  // Deep went with its deleted parent and did not come back when Other was created again.
  EXPECT_FALSE(reg.KeyExists("Other\\Deep"));
  ASSERT_TRUE(reg.OpenKey("VENDOR", false));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"App"}));
  // B in the later section matches b, so it is not a new value; b keeps its place and its data
  // becomes 3.
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"b", "A"}));
  EXPECT_EQ(reg.ReadString("b"), "3");
  ASSERT_TRUE(reg.OpenKey("\\Software\\many", false));
  std::vector<std::string> names;
  for (int i = 0; i < 40; i += 2) names.push_back("V" + std::to_string(i));
  names.push_back("v1");
  // v1 was deleted and written again, so it comes last with its new spelling.
  EXPECT_EQ(reg.GetValueNames(), names);
  // The file line was dword:38, and dword data is hex, so V38 reads as 0x38, that is 56.
  EXPECT_EQ(reg.ReadInteger("v38"), 0x38);
  EXPECT_FALSE(reg.ValueExists("V3"));
  // Deleting and writing many values in one batch, as the settings do.
  reg.BeginUpdate();
  // GetValueNames returns a copy, so deleting inside the loop does not disturb the iteration.
  for (const std::string& name : reg.GetValueNames()) reg.DeleteValue(name);
  for (int i = 0; i < 30; ++i) reg.WriteInteger("N" + std::to_string(i), i);
  // n0 deletes N0, so the expected names start at N1.
  reg.DeleteValue("n0");
  reg.WriteInteger("v1", 1);
  reg.EndUpdate();
  names.clear();
  for (int i = 1; i < 30; ++i) names.push_back("N" + std::to_string(i));
  names.push_back("v1");
  EXPECT_EQ(reg.GetValueNames(), names);
  EXPECT_EQ(reg.ReadInteger("n29"), 29);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vendor", false));
  reg.WriteString("C", "4");
  // The write to Vendor rewrites the hive; the text up to the Many section shows each section line
  // keeps the spelling it had in the file.
  const std::string text = HiveText();
  EXPECT_EQ(text.substr(0, text.find("[HKEY_CURRENT_USER\\Software\\Many]")),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Vendor]\r\n\"b\"=\"3\"\r\n\"A\"=\"2\"\r\n\"C\"=\"4\"\r\n\r\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\vendor\\App]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Other\\New]\r\n\r\n");
}

// The only non-ASCII character, é, is written as the single unit E9 00; all other characters are
// ASCII and become their byte plus a zero byte.
TEST_F(RegistryTest, ReadsUtf16Files) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\W]\r\n\"A\"=\"\xC3\xA9\"\r\n";
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\xC3\xA9") == 0) {
      utf16 += std::string("\xE9\0", 2);
      ++i;
    } else {
      utf16 += text[i];
      utf16 += '\0';
    }
  }
  WriteHive(utf16);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("W", false));
  EXPECT_EQ(reg.ReadString("A"), "\xC3\xA9");
}

// Each case is a damaged hive with the line where reading must fail; the checks then make sure
// nothing writes over it.
TEST_F(RegistryTest, ADamagedFileIsReportedAndLeftAsItIs) {
  struct Row {
    const char* name;
    std::string text;
    int line;
  };
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  const Row rows[] = {
      {"no header", "[HKEY_CURRENT_USER\\A]\n", 1},
      {"older format", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n", 1},
      {"binary garbage",
       std::string("\x7F"
                   "ELF\x01\x02\x00\x00",
                   8),
       1},
      {"value outside a key", header + "\"A\"=\"b\"\n", 3},
      {"other root", header + "[HKEY_LOCAL_MACHINE\\A]\n", 3},
      {"key line without bracket", header + "[HKEY_CURRENT_USER\\A\n", 3},
      {"empty key name", header + "[HKEY_CURRENT_USER\\A\\\\B]\n", 3},
      {"unterminated string", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"abc\n", 4},
      {"junk after string", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"abc\" junk\n", 4},
      {"no equals", header + "[HKEY_CURRENT_USER\\A]\n\"x\" \"abc\"\n", 4},
      {"long dword", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:123456789\n", 4},
      {"bad dword digit", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:0000000g\n", 4},
      {"bad hex byte", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,zz\n", 4},
      {"hex ends in a comma", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\n", 4},
      {"unknown data", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=qword:1\n", 4},
      {"stray text", header + "[HKEY_CURRENT_USER\\A]\nnonsense\n", 4},
      {"null bytes", header + "[HKEY_CURRENT_USER\\A]\n" + std::string("\0\0\0", 3), 4},
      {"cut in a key line", header + "[HKEY_CUR", 3},
      {"cut in a value name", header + "[HKEY_CURRENT_USER\\A]\n\"x", 4},
      {"cut in a type", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex(", 4},
      {"cut behind a continued line", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\", 4},
      {"no data", header + "[HKEY_CURRENT_USER\\A]\n@=", 4},
      {"long type", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex(123456789):00\n", 4},
      {"three-digit byte", header + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:100\n", 4},
  };
  for (const Row& row : rows) {
    WriteHive(row.text);
    const auto before = ReadFileBytes(HiveFileName(TRootKey::HKEY_CURRENT_USER));
    TRegistry reg;
    try {
      // Opening for creation would write the hive if it were read at all, so reaching the next
      // line means no error was raised.
      reg.OpenKey("A", true);
      ADD_FAILURE() << row.name << ": no error";
    } catch (const ERegistryException& e) {
      // The message names the hive file and the failing line.
      EXPECT_NE(e.Message().find(HiveFileName(TRootKey::HKEY_CURRENT_USER)), std::string::npos) << row.name;
      EXPECT_NE(e.Message().find("line " + std::to_string(row.line)), std::string::npos)
          << row.name << ": " << e.Message();
    }
    // Every later call raises again, so the damaged hive is never read as an empty one.
    EXPECT_THROW(reg.KeyExists("A"), ERegistryException) << row.name;
    EXPECT_THROW(reg.DeleteKey("A"), ERegistryException) << row.name;
    EXPECT_THROW(reg.BeginUpdate(), ERegistryException) << row.name;
    // The file keeps its damaged bytes.
    EXPECT_EQ(ReadFileBytes(HiveFileName(TRootKey::HKEY_CURRENT_USER)), before) << row.name;
  }
  // The other hives are not affected.
  TRegistry machine(TRootKey::HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(machine.OpenKey("A", true));
}

// Large data and deep keys are read in bounded time and memory, and a change that would make the
// file larger than a hive file may be (it could not be read again) is refused, the file left.
TEST_F(RegistryTest, LargeAndDeepHivesStayInBounds) {
  const std::string hive = HiveFileName(TRootKey::HKEY_CURRENT_USER);
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  // A file over 64 MiB is not read at all.
  WriteHive(header);
  // Grows the file to (64 << 20) + 1 = 67,108,865 bytes, one byte over the limit, with zero bytes
  // after the header.
  ASSERT_EQ(::truncate(hive.c_str(), (64 << 20) + 1), 0);
  try {
    // ERegistryFileError is caught by the handler below, so the limit is reported with that
    // exception type.
    TRegistry().KeyExists("A");
    ADD_FAILURE() << "no error";
  } catch (const ERegistryFileError& e) {
    EXPECT_NE(e.Message().find("larger than 64 MiB"), std::string::npos) << e.Message();
  }
  // A quarter of a MiB of data keeps its bytes through a write of another value.
  std::string bytes;
  // 262,144 bytes of 0x5a in hex form, 786,431 characters of data.
  for (int i = 0; i < (1 << 18); ++i) bytes += i == 0 ? "5a" : ",5a";
  WriteHive(header + "[HKEY_CURRENT_USER\\Big]\r\n\"Data\"=hex:" + bytes + "\r\n");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Big", false));
    EXPECT_EQ(reg.GetDataSize("Data"), 1 << 18);
    reg.WriteInteger("Other", 1);
    EXPECT_EQ(HiveText(), header + "[HKEY_CURRENT_USER\\Big]\r\n\"Data\"=hex:" + bytes +
                              "\r\n\"Other\"=dword:00000001\r\n\r\n");
  }
  // A key 20,000 levels deep is found; the file would give each level a line with its whole path.
  std::string deep = "a";
  // The path a\a\...\a has 20,000 parts; its file holds just the deepest section line.
  for (int i = 1; i < 20000; ++i) deep += "\\a";
  WriteHive(header + "[HKEY_CURRENT_USER\\" + deep + "]\r\n");
  const auto before = ReadFileBytes(hive);
  {
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(deep));
    EXPECT_FALSE(reg.KeyExists(deep + "\\a"));
    // The first nine characters are a\a\a\a\a, the fifth level, whose only subkey is a.
    ASSERT_TRUE(reg.OpenKey(deep.substr(0, 9), false));
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"a"});
    // The write would make the file give every level its own line, so it is refused.
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    EXPECT_FALSE(reg.CreateKey("\\b"));
    // Neither refused change touched the file.
    EXPECT_EQ(ReadFileBytes(hive), before);
  }
  // So is a string that needs more than a hive file may hold.
  WriteHive(header);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  try {
    // 11 << 20 = 11,534,336 characters; expandable data is hex(2) with two bytes per character and
    // three file characters per byte, about 69,206,016 characters, more than the 67,108,864 bytes
    // of 64 MiB.
    reg.WriteExpandString("Huge", std::string(11 << 20, 'x'));
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_NE(e.Message().find("larger than 64 MiB"), std::string::npos) << e.Message();
  }
  // The refused value was not kept in memory either.
  EXPECT_FALSE(reg.ValueExists("Huge"));
  // After a refused write the key still takes ordinary values.
  reg.WriteString("Small", "x");
  EXPECT_EQ(reg.ReadString("Small"), "x");
}

TEST_F(RegistryTest, ABatchIsWrittenAsOneChange) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("S", true));
    reg.WriteInteger("A", 1);
  }
  const std::string before = HiveText();
  TRegistry reg;
  // The batch begins before any key is opened and covers every change that follows until
  // EndUpdate.
  reg.BeginUpdate();
  ASSERT_TRUE(reg.OpenKey("S", true));
  reg.WriteInteger("A", 2);
  reg.WriteInteger("B", 3);
  // Other objects of this process see the batch; the file does not yet.
  TRegistry other;
  ASSERT_TRUE(other.OpenKey("S", false));
  // Another object in the same process reads B from memory even though the file does not have it
  // yet.
  EXPECT_EQ(other.ReadInteger("B"), 3);
  EXPECT_EQ(HiveText(), before);
  reg.EndUpdate();
  EXPECT_NE(HiveText().find("\"B\"=dword:00000003"), std::string::npos);
  // other reads the new data after EndUpdate without being reopened.
  EXPECT_EQ(other.ReadInteger("A"), 2);
}

TEST_F(RegistryTest, ABatchLeftByAnExceptionIsDropped) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("S", true));
    reg.WriteInteger("A", 1);
  }
  const std::string before = HiveText();
  // reg is destroyed while its batch is still open, as the exception unwinds out of this block.
  try {
    TRegistry reg;
    reg.BeginUpdate();
    ASSERT_TRUE(reg.OpenKey("S", true));
    reg.WriteInteger("A", 2);
    reg.ReadString("A");  // raises: A is an integer
  } catch (const ERegistryException&) {
  }
  // The batch's change to A never reaches the file.
  EXPECT_EQ(HiveText(), before);
  // Cancelling a nested batch gives back what it started from; the outer one still writes.
  TRegistry reg;
  reg.BeginUpdate();
  ASSERT_TRUE(reg.OpenKey("S", true));
  reg.WriteInteger("Outer", 1);
  reg.BeginUpdate();
  reg.WriteInteger("Inner", 1);
  // CancelUpdate drops only what the inner batch wrote, Outer stays.
  reg.CancelUpdate();
  EXPECT_FALSE(reg.ValueExists("Inner"));
  reg.EndUpdate();
  TRegistry check;
  ASSERT_TRUE(check.OpenKey("S", false));
  // A fresh object sees the outer write after EndUpdate, and no Inner.
  EXPECT_EQ(check.GetValueNames(), (std::vector<std::string>{"A", "Outer"}));
}

TEST_F(RegistryTest, AValueWrittenByOneProcessIsReadByAnother) {
  // The child writes through the file; the parent's object is created only after the child has
  // exited.
  const int code = InChild([] {
    TRegistry reg;
    if (!reg.OpenKey("Shared", true)) return 1;
    reg.WriteString("From", "child");
    return 0;
  });
  ASSERT_EQ(code, 0);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Shared", false));
  EXPECT_EQ(reg.ReadString("From"), "child");
  reg.WriteString("Back", "parent");
  // The reverse direction: a new child reads what the parent wrote.
  EXPECT_EQ(InChild([] {
              TRegistry child;
              return child.OpenKey("Shared", false) && child.ReadString("Back") == "parent" ? 0 : 1;
            }),
            0);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 40;
  // A pipe both children block on, so their writes start together.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // Each child writes values whose names hold its own number, so the two never write the same
    // value.
    if (children[c] == 0) {
      ::close(gate[1]);
      char byte = 0;
      // Both start writing when the parent closes the gate.
      if (::read(gate[0], &byte, 1) < 0) ::_exit(2);
      TRegistry reg;
      for (int i = 0; i < kValues; ++i) {
        // Each value is written with the key opened anew, so each write is a separate change to
        // the hive.
        if (!reg.OpenKey("\\Race", true)) ::_exit(1);
        reg.WriteInteger("P" + std::to_string(c) + "_" + std::to_string(i), i);
        reg.CloseKey();
      }
      ::_exit(0);
    }
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Race", false));
  // 80 values prove that neither process's write was lost when the other wrote the hive.
  EXPECT_EQ(reg.GetValueNames().size(), 2u * kValues);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(reg.ReadInteger("P" + std::to_string(c) + "_" + std::to_string(i)), i);
}

TEST_F(RegistryTest, ACrashWhileWritingLeavesThePreviousFile) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Keep", true));
    reg.WriteString("Value", "old");
  }
  const std::string before = HiveText();
  // The child exits with 42 from the write hook, which the parent checks.
  const int code = InChild([] {
    // The process dies after the new contents are in the temporary file, before the rename.
    SetRegistryWriteHook([](const std::string&) { ::_exit(42); });
    TRegistry reg;
    reg.OpenKey("Keep", true);
    reg.WriteString("Value", "new");
    return 0;
  });
  EXPECT_EQ(code, 42);
  // Without the rename, the hive keeps the text it had.
  EXPECT_EQ(HiveText(), before);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Keep", true));
  EXPECT_EQ(reg.ReadString("Value"), "old");
  // The lock died with the process: the next change goes through.
  reg.WriteString("Value", "newer");
  EXPECT_EQ(reg.ReadString("Value"), "newer");
}

// A change reaches the disk before its file is renamed over the hive, and the registry folder is
// flushed after the rename; a batch does the same once, at its end.
TEST_F(RegistryTest, AChangeIsFlushedBeforeItsRenameAndTheFolderAfter) {
  const std::string hive = HiveFileName(TRootKey::HKEY_CURRENT_USER);
  // The watch records each flush, taking the current hive text, or none when the hive file does
  // not exist yet.
  testsupport::FlushWatch watch([&] {
    return testsupport::FileMode(hive) < 0 ? std::string("none") : HiveText();
  });
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Durable", true));
  // Creating the key makes one file flush before the rename, when no hive existed, and one folder
  // flush after it.
  ASSERT_EQ(watch.Flushes().size(), 2u);
  EXPECT_EQ(watch.Flushes()[0].kind, TFlushKind::File);
  EXPECT_EQ(watch.Flushes()[0].target, "none");
  EXPECT_EQ(watch.Flushes()[1].kind, TFlushKind::Folder);
  // The folder flushed is the registry folder, and by then the hive holds the new key.
  EXPECT_EQ(watch.Flushes()[1].name, dir_.Path());
  EXPECT_NE(watch.Flushes()[1].target.find("[HKEY_CURRENT_USER\\Durable]"), std::string::npos);

  reg.BeginUpdate();
  reg.WriteString("A", "first");
  reg.WriteString("B", "second");
  // Writes inside a batch cause no flushes.
  EXPECT_EQ(watch.Flushes().size(), 2u);
  reg.EndUpdate();
  ASSERT_EQ(watch.Flushes().size(), 4u);
  EXPECT_EQ(watch.Flushes()[2].kind, TFlushKind::File);
  // The file flushed is a temporary file in the registry folder, not the hive.
  EXPECT_NE(watch.Flushes()[2].name, hive);
  EXPECT_EQ(ExtractFileDir(watch.Flushes()[2].name), dir_.Path());
  // At that file flush the hive still lacks the batch's data; the folder flush after the rename
  // sees it.
  EXPECT_EQ(watch.Flushes()[2].target.find("second"), std::string::npos);
  EXPECT_EQ(watch.Flushes()[3].kind, TFlushKind::Folder);
  EXPECT_NE(watch.Flushes()[3].target.find("\"B\"=\"second\""), std::string::npos);
}

TEST(RegistryFolder, MovedByTheEnvironment) {
  ScopedEnv dir("QUILLON_REGISTRY_DIR", "/tmp/somewhere/");
  // A trailing slash is dropped from the folder path.
  EXPECT_EQ(RegistryDir(), "/tmp/somewhere");
  EXPECT_EQ(HiveFileName(TRootKey::HKEY_CLASSES_ROOT), "/tmp/somewhere/HKEY_CLASSES_ROOT.reg");
  ScopedEnv unset("QUILLON_REGISTRY_DIR", std::nullopt);
  ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
  // With the registry-folder variable unset, the folder lies under XDG_CONFIG_HOME.
  EXPECT_EQ(RegistryDir(), "/cfg/quillon/registry");
  ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home("HOME", "/home/user");
  // With neither variable set, the folder lies under .config in HOME.
  EXPECT_EQ(RegistryDir(), "/home/user/.config/quillon/registry");
}

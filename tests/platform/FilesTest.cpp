/*
 * Checks how paths split into directory, name and extension, and how file queries behave on real
 * files, a symlink and folders made under a TempDir.
 */
#include "platform/Files.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;

TEST(Files, PathParts) {
  struct Row {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
  };
  // ExtractFilePath keeps the trailing '/', while ExtractFileDir drops it except at the root; the
  // extension comes from the last dot of the name alone, so "/a.b/c" has none.
  const Row rows[] = {
      {"/a/b/c.swf", "/a/b/", "/a/b", "c.swf", ".swf"},
      {"/c.swf", "/", "/", "c.swf", ".swf"},
      {"c.tar.gz", "", "", "c.tar.gz", ".gz"},
      {"/a.b/c", "/a.b/", "/a.b", "c", ""},
      {"dir/", "dir/", "dir", "", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ExtractFilePath(r.name), r.path) << r.name;
    EXPECT_EQ(ExtractFileDir(r.name), r.dir) << r.name;
    EXPECT_EQ(ExtractFileName(r.name), r.file) << r.name;
    EXPECT_EQ(ExtractFileExt(r.name), r.ext) << r.name;
  }
  EXPECT_EQ(ChangeFileExt("/x/tarnil", ""), "/x/tarnil");
  // A dot in a folder name is not an extension, so only ".exe" is dropped.
  EXPECT_EQ(ChangeFileExt("/x.d/tarnil.exe", ""), "/x.d/tarnil");
  EXPECT_EQ(ChangeFileExt("/x/a.swf", ".exe"), "/x/a.exe");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
}

TEST(Files, ExistenceSizeAndSameFile) {
  testsupport::TempDir dir;
  const std::string file = dir.File("f");
  testsupport::WriteFileBytes(file, {1, 2, 3});
  EXPECT_TRUE(FileExists(file));
  // A directory does not count as a file for FileExists.
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
  EXPECT_EQ(FileSizeOf(file), 3);
  // A missing file has size -1, not 0.
  EXPECT_EQ(FileSizeOf(dir.File("none")), -1);
  ASSERT_EQ(::symlink(file.c_str(), dir.File("link").c_str()), 0);
  EXPECT_TRUE(SameFile(file, dir.File("link")));
  EXPECT_TRUE(SameFile(file, dir.Path() + "/./f"));
  EXPECT_FALSE(SameFile(file, dir.File("none")));
  EXPECT_TRUE(ForceDirectories(dir.File("x/y/z")));
  EXPECT_TRUE(DirectoryExists(dir.File("x/y/z")));
  // CreateDir does not make the missing parent "p", so it fails where ForceDirectories succeeds.
  EXPECT_FALSE(CreateDir(dir.File("p/q")));
}

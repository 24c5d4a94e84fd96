// Files, folders and the parts of a path. "/" is the separator; a folder keeps no trailing
// separator except the root.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr char PathDelim = '/';

// True for an existing regular file (after following links); a folder does not count.
bool FileExists(const std::string& fileName);
// True for an existing folder.
bool DirectoryExists(const std::string& dirName);
// Creates one folder level; False when it could not be created.
bool CreateDir(const std::string& dirName);
// Creates the folder and every missing parent; False when that failed.
bool ForceDirectories(const std::string& dirName);
// The size of a file in bytes, or -1 when there is no such file.
std::int64_t FileSizeOf(const std::string& fileName);
bool DeleteFile(const std::string& fileName);
bool RenameFile(const std::string& oldName, const std::string& newName);
// True when both names lead to one existing file (links and other spellings included).
bool SameFile(const std::string& a, const std::string& b);

// "/a/b/c.swf": path "/a/b/", dir "/a/b", name "c.swf", extension ".swf".
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileDir(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// The absolute form of a name against the current folder, with "." and ".." steps resolved
// textually (links are not followed).
std::string ExpandFileName(const std::string& fileName);

}  // namespace platform

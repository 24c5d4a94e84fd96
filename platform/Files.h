// Files, folders and the parts of a path. "/" is the separator; a folder keeps no trailing
// separator except the root.
#pragma once

#include <cstdint>
#include <functional>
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

// ---- flushing to the disk ---------------------------------------------------------------------
// A save that replaces a file flushes the new file before renaming it into place and flushes the
// folder after the rename, so that after a power cut either the old file or the new one is there.

// What a flush puts on the disk: the bytes of an open file, or the entries of a folder.
enum class TFlushKind { File, Folder };
// Called just before every flush with what is flushed and its name. Tests watch the flushes of a
// save through it; the programs set none.
using TFlushObserver = std::function<void(TFlushKind kind, const std::string& name)>;
void SetFlushObserver(TFlushObserver observer);

// Flushes the bytes and attributes of the open file `fd` (named `name`) to the disk: 0, or the
// error of fsync.
int FlushFile(int fd, const std::string& name);
// Flushes the entries of a folder (an empty name is the current folder), so that a file renamed
// into it is found there after a power cut: 0, or the error. A file system that cannot flush a
// folder answers EINVAL.
int FlushFolder(const std::string& dir);

}  // namespace platform

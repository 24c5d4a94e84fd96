// The registry: keys under the current user, the local machine and the classes root, with
// string, integer and Boolean values.
//
// Each hive is a file in regedit's text export format ("Windows Registry Editor Version 5.00")
// in one folder: $QUILLON_REGISTRY_DIR when it is set, else $XDG_CONFIG_HOME/quillon/registry
// (~/.config/quillon/registry). Key and value names compare without regard to ASCII letter case
// and keep the case they were created with; values enumerate in the order they were created.
//
// A change touches only the value (or key) it is about: every other value keeps the data and the
// form the file held for it, bytes behind a null character included.
//
// Every change reaches its hive file whole: the file is re-read, changed and written to a
// temporary file that is flushed to the disk and then renamed over it, all under an exclusive lock
// of the hive, so two processes never lose each other's changes and a crash or a power cut leaves
// the previous file. A batch (BeginUpdate ... EndUpdate) makes many changes one, and reads the
// hive once: every read inside it sees that one state. A hive file that cannot be parsed is never
// written over: every access to it raises ERegistryFileError naming the file and the line.
#pragma once

#include "platform/Exceptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A hive file that cannot be read or parsed. It is never written over, so every access to its
// hive raises this error until the file is mended or removed.
QUILLON_DECLARE_EXCEPTION(ERegistryFileError, ERegistryException);

enum class TRootKey { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// The kind of a stored value. Other kinds found in a hive file are kept as they are.
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// "HKEY_CURRENT_USER" and so on.
std::string RootKeyName(TRootKey root);
// The folder of the hive files.
std::string RegistryDir();
// The hive file of a root key.
std::string HiveFileName(TRootKey root);

// Called after a change has been written to its temporary file and before that file replaces
// the hive, with the hive's file name. Tests use it to stand in for a crash at that moment.
using TRegistryWriteHook = std::function<void(const std::string& hiveFile)>;
void SetRegistryWriteHook(TRegistryWriteHook hook);

// Access to one root key at a time, with at most one open key. Key paths use "\" between the
// names; a path that starts with "\" counts from the root, any other from the open key (or from
// the root when none is open).
class TRegistry {
public:
  explicit TRegistry(TRootKey root = TRootKey::HKEY_CURRENT_USER);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  TRootKey RootKey() const { return root_; }
  // Closes the open key and changes the root.
  void SetRootKey(TRootKey root);
  // The path of the open key from the root, without a leading "\"; empty when none is open.
  const std::string& CurrentPath() const { return currentPath_; }
  bool HasCurrentKey() const { return open_; }

  // Opens a key, creating it and its missing parents when `canCreate` is set. False when it
  // does not exist (and may not be created), its name is not usable, or it cannot be created.
  // Raises ERegistryFileError for a damaged hive file.
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens an existing key for reading only; the writers then raise their write error.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  bool CreateKey(const std::string& key);
  // Deletes a key with all its subkeys. False when it does not exist or is the root.
  bool DeleteKey(const std::string& key);

  // The values of the open key. An empty name is the key's default value.
  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  // The names of the open key's values, in the order they were created.
  std::vector<std::string> GetValueNames();
  // The names of the open key's subkeys, in the order they were created.
  std::vector<std::string> GetKeyNames();
  // rdUnknown when there is no such value.
  TRegDataType GetDataType(const std::string& name);
  // The size in bytes of a value's data as stored (a string's with its null characters, the
  // terminating one included); -1 when there is no such value.
  int GetDataSize(const std::string& name);

  // A string or expandable string: its data less the terminating null character, null
  // characters inside kept, so that what WriteString or WriteExpandString stored reads back as
  // it was written. An empty string when the value does not exist. Raises ERegistryException
  // for a value of another kind.
  std::string ReadString(const std::string& name);
  // A 32-bit integer. Raises ERegistryException when the value does not exist or is of another
  // kind.
  std::int32_t ReadInteger(const std::string& name);
  // An integer read as a Boolean: anything but 0 is True.
  bool ReadBool(const std::string& name);

  // Raise ERegistryException when no key is open, it was opened read-only, or the hive cannot
  // be written.
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, std::int32_t value);
  // Written as the integer 1 or 0.
  void WriteBool(const std::string& name, bool value);

  // Until the matching EndUpdate, the changes made to this object's root (through any
  // TRegistry of this process) are kept in memory under the hive's lock, and EndUpdate writes
  // them as one change. Batches nest. Another process that changes the hive waits meanwhile.
  void BeginUpdate();
  // Writes the batch's changes; raises ERegistryException when that fails (nothing is written).
  void EndUpdate();
  // Drops the batch's changes. A TRegistry destroyed inside a batch drops it too, so a batch
  // that an exception leaves is never half written.
  void CancelUpdate();

private:
  std::string Resolve(const std::string& key) const;
  void RequireWritableKey(const std::string& valueName) const;

  TRootKey root_;
  bool open_ = false;
  bool readOnly_ = false;
  std::string currentPath_;
  // The roots of this object's open batches, innermost last.
  std::vector<TRootKey> batches_;
};

}  // namespace platform

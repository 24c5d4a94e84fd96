#include "ComObjects.h"

#include "Exceptions.h"
#include "Files.h"
#include "Registry.h"

namespace platform {

namespace {

const char* ServerKeyName(TComServerKind kind) {
  switch (kind) {
    case TComServerKind::InprocHandler:
      return "InprocHandler32";
    case TComServerKind::LocalServer:
      return "LocalServer32";
    case TComServerKind::InprocServer:
      break;
  }
  return "InprocServer32";
}

// The program of a command line: the quoted part of `"/a b/server" -Embedding`, else the whole
// text when it names a file, else the text in front of the first blank.
std::string ProgramOfCommandLine(const std::string& commandLine) {
  if (!commandLine.empty() && commandLine.front() == '"') {
    const std::size_t close = commandLine.find('"', 1);
    return close == std::string::npos ? commandLine.substr(1) : commandLine.substr(1, close - 1);
  }
  if (FileExists(commandLine)) return commandLine;
  return commandLine.substr(0, commandLine.find(' '));
}

}  // namespace

std::string ComServerModule(const std::string& classId, TComServerKind kind) {
  try {
    TRegistry reg(TRootKey::HKEY_CLASSES_ROOT);
    if (!reg.OpenKeyReadOnly("CLSID\\" + classId + "\\" + ServerKeyName(kind))) return {};
    const std::string value = reg.ReadString("");
    return kind == TComServerKind::LocalServer ? ProgramOfCommandLine(value) : value;
  } catch (const Exception&) {
    // A damaged hive or a default value that is no string: no usable entry.
    return {};
  }
}

bool CanCreateComObject(const std::string& classId) {
  for (const TComServerKind kind :
       {TComServerKind::InprocServer, TComServerKind::InprocHandler, TComServerKind::LocalServer}) {
    if (FileExists(ComServerModule(classId, kind))) return true;
  }
  return false;
}

}  // namespace platform

// Which COM classes are installed, answered from the classes root of the registry.
#pragma once

#include <string>

namespace platform {

// Where a class's server is registered, below "CLSID\{class id}" of the classes root.
enum class TComServerKind { InprocServer, InprocHandler, LocalServer };

// The module that the classes root registers for a class as the given kind of server: the
// default value of "CLSID\" + classId + "\InprocServer32" (or "InprocHandler32",
// "LocalServer32"), where a local server's command line gives the program in front of its
// arguments. Empty when there is no such entry or the hive cannot be read.
std::string ComServerModule(const std::string& classId, TComServerKind kind);

// True when an object of the class can be created: its in-process server, in-process handler or
// local server entry (in this order) names an existing module. The class ID is the braced text
// form, "{D27CDB6E-AE6D-11CF-96B8-444553540000}".
bool CanCreateComObject(const std::string& classId);

}  // namespace platform

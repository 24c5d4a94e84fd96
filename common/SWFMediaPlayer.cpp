// The installed Flash player: whether its class can be created, its module and the module's version.
#include "SWFMedia.h"

#include "platform/ComObjects.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

namespace common {

bool IsFlashInstalled() { return platform::CanCreateComObject(FlashPlayerClassId); }

std::string GetFlashModulePath() {
  try {
    platform::TRegistry reg(platform::TRootKey::HKEY_CLASSES_ROOT);
    if (!reg.OpenKeyReadOnly("CLSID\\" + std::string(FlashPlayerClassId) + "\\InprocServer32")) return {};
    return reg.ReadString("");
  } catch (const platform::Exception&) {
    // A damaged classes-root hive, or a default value that is no string: no module.
    return {};
  }
}

TModuleVersion GetInstalledFlashVersion() {
  const std::string module = GetFlashModulePath();
  return module.empty() ? TModuleVersion{} : GetFileVersion(module);
}

}  // namespace common

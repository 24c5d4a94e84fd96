// The installed Flash player: whether its class can be created, its module and the module's version.
#include "SWFMedia.h"

#include "platform/ComObjects.h"

namespace common {

bool IsFlashInstalled() { return platform::CanCreateComObject(FlashPlayerClassId); }

std::string GetFlashModulePath() {
  return platform::ComServerModule(FlashPlayerClassId, platform::TComServerKind::InprocServer);
}

TModuleVersion GetInstalledFlashVersion() {
  const std::string module = GetFlashModulePath();
  return module.empty() ? TModuleVersion{} : GetFileVersion(module);
}

}  // namespace common

#include "app/Startup.h"

#include "app/MainFrm.h"
#include "app/player/FlashPlayerControl.h"
#include "common/AppSettings.h"
#include "common/SWFMedia.h"
#include "common/SWFUtils.Packer.h"
#include "platform/Files.h"
#include "platform/Resources.h"

#include <QCoreApplication>

namespace app {

namespace {

constexpr const char* PlayerCodeName = "PlayerCode";
constexpr const char* PlayerCodeType = "BIN";

// The version of the module the program carries: the version its bundle declares.
common::TModuleVersion BuiltInPlayerVersion() {
  platform::TResourceStream code(PlayerCodeName, PlayerCodeType);
  const auto module = TPlayerModule::FromStream(code);
  return common::IntToVersion(static_cast<std::int32_t>(module->Version()));
}

}  // namespace

void NameApplication() {
  QCoreApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
  QCoreApplication::setOrganizationName(QStringLiteral("Korvish"));
}

bool LoadPlayerCode(const std::string& name, const std::string& type, bool fromResource) {
  try {
    if (fromResource) {
      platform::TResourceStream code(name, type);
      TFlashPlayerControl::SetPlayerModule(code);
      return true;
    }
    common::TFlashPackage package;
    platform::TMemoryStream code;
    // A package without entries, or whose first entry is cut short, gives the built-in module.
    if (!common::ReadFlashPackage(name, package) || package.Entries.empty() ||
        !common::ExtractPackageEntry(name, package.Entries.front(), code)) {
      LoadPlayerCode(PlayerCodeName, PlayerCodeType, true);
      return false;
    }
    TFlashPlayerControl::SetPlayerModule(code);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ProvidePlayerCode(const std::string& programDir) {
  const std::string package = programDir + "/flash.fpc";
  if (platform::FileExists(package)) {
    LoadPlayerCode(package, {}, false);
    // A package whose first entry is no module the control can run (an entry of another kind of
    // player) hands nothing over: the built-in module stands in, or no movie would play.
    if (TFlashPlayerControl::ModuleVersion() == 0) LoadPlayerCode(PlayerCodeName, PlayerCodeType, true);
    return;
  }
  try {
    if (common::CompareVersions(BuiltInPlayerVersion(), common::GetInstalledFlashVersion()) == 1) {
      LoadPlayerCode(PlayerCodeName, PlayerCodeType, true);
      return;
    }
  } catch (const std::exception&) {
    // No built-in module to compare: the installed player is all there is.
  }
  // The installed player stays in use when the player control can run it; a registered player
  // that the control has no way to run would leave every movie unplayed.
  if (TFlashPlayerControl::ModuleVersion() == 0) LoadPlayerCode(PlayerCodeName, PlayerCodeType, true);
}

std::unique_ptr<TMainForm> CreateMainForm(const common::TCommandLine& commandLine) {
  auto form = std::make_unique<TMainForm>(commandLine.ExeDir());
  if (commandLine.ParamCount() > 0) {
    if (commandLine.HasSwitch("service", true)) common::RegisterShellAssociations(commandLine.ExeName());
    const std::string first = commandLine.GetParam(0);
    if (platform::FileExists(first)) form->OpenMovie(platform::ExpandFileName(first));
  }
  return form;
}

}  // namespace app

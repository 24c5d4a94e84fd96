// Quillon: the desktop program's main block.
#include "app/MainFrm.h"
#include "app/Startup.h"
#include "app/player/FlashPlayerControl.h"
#include "common/Cmdln.h"
#include "platform/Mutex.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char* argv[]) {
  app::TFlashPlayerControl::PrepareProcess();
  QApplication application(argc, argv);
  app::NameApplication();

  const common::TCommandLine& commandLine = common::CommandLine();
  // The player module is chosen once, before any window exists.
  app::ProvidePlayerCode(commandLine.ExeDir());

  // Held until the process ends; a second instance starts and runs like the first.
  const platform::TNamedMutex startupMutex(app::StartupMutexName);

  std::unique_ptr<app::TMainForm> form;
  try {
    form = app::CreateMainForm(commandLine);
  } catch (const std::exception& error) {
    // What the start raises (a registration that cannot be written) ends the program before
    // the window is shown.
    QMessageBox::critical(nullptr, QString::fromUtf8(app::ApplicationTitle), QString::fromUtf8(error.what()));
    return 1;
  }
  form->show();
  const int result = QApplication::exec();
  form.reset();
  return result;
}

#include "app/DesktopShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef QUILLON_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace app {
namespace {

IDesktopShell* currentShell = nullptr;

// A text with a scheme of two letters or more ("https:", "file:") is an address; anything else
// names a local file.
QUrl TargetUrl(const QString& target) {
  QUrl url(target, QUrl::StrictMode);
  if (url.isValid() && url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(target);
}

// Asks the file manager on the session bus to show the items; False when none answered.
bool CallFileManager(const QString& method, const QString& target) {
#ifdef QUILLON_HAVE_DBUS
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), method);
  call << QStringList{QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)} << QString();
  // A file manager that is started on demand may take a moment to answer.
  constexpr int TimeoutMs = 5000;
  QDBusMessage reply = bus.call(call, QDBus::Block, TimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
#else
  (void)method;
  (void)target;
  return false;
#endif
}

}  // namespace

void TSystemDesktopShell::OpenDocument(const QString& target) {
  QDesktopServices::openUrl(TargetUrl(target));
}

void TSystemDesktopShell::StartProgram(const QString& program, const QStringList& arguments) {
  QProcess::startDetached(program, arguments);
}

void TSystemDesktopShell::ShowFile(const QString& fileName) {
  if (CallFileManager(QStringLiteral("ShowItems"), fileName)) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath()));
}

void TSystemDesktopShell::ShowFolder(const QString& folder) {
  if (CallFileManager(QStringLiteral("ShowFolders"), folder)) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

IDesktopShell& DesktopShell() {
  static TSystemDesktopShell systemShell;
  return currentShell != nullptr ? *currentShell : systemShell;
}

IDesktopShell* SetDesktopShell(IDesktopShell* shell) {
  IDesktopShell* previous = currentShell;
  currentShell = shell;
  return previous;
}

void ShellOpen(const std::string& target) {
  DesktopShell().OpenDocument(QFile::decodeName(QByteArray::fromStdString(target)));
}

void ShellOpenWithParams(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  DesktopShell().StartProgram(QFile::decodeName(QByteArray::fromStdString(program)), list);
}

}  // namespace app

// Handing documents, programs and folders to the desktop. The program reaches the desktop only
// through the shell in use, so tests put a fake of their own in its place.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace app {

// What the program asks of the desktop. Failures are the desktop's own and are not reported.
class IDesktopShell {
public:
  virtual ~IDesktopShell() = default;
  // Opens a file, folder or web address with whatever the desktop chooses for it.
  virtual void OpenDocument(const QString& target) = 0;
  // Starts a program with its arguments, each handed over as it is (no shell parses them).
  virtual void StartProgram(const QString& program, const QStringList& arguments) = 0;
  // Opens the file manager at the file's folder with the file selected.
  virtual void ShowFile(const QString& fileName) = 0;
  // Opens the file manager at a folder.
  virtual void ShowFolder(const QString& folder) = 0;
};

// The desktop's own shell: the freedesktop file manager interface on the session bus for
// showing files and folders (opening the folder instead when no file manager answers), the
// desktop's URL handler for documents, and a detached process for programs.
class TSystemDesktopShell final : public IDesktopShell {
public:
  void OpenDocument(const QString& target) override;
  void StartProgram(const QString& program, const QStringList& arguments) override;
  void ShowFile(const QString& fileName) override;
  void ShowFolder(const QString& folder) override;
};

// The shell in use: the desktop's own unless one was set.
IDesktopShell& DesktopShell();
// Puts `shell` in use (null: the desktop's own again) and returns the one set before, or null.
// The caller keeps ownership and restores the previous shell before it goes away.
IDesktopShell* SetDesktopShell(IDesktopShell* shell);

// Opens a document, folder or web address through the shell in use.
void ShellOpen(const std::string& target);
// Starts a program with an argument list through the shell in use.
void ShellOpenWithParams(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace app

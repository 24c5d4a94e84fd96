// The desktop's own shell asks the file manager on the session bus to show files and folders.
// The test runs a private bus with a stand-in file manager on it.
#include "app/DesktopShell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <memory>

// Answers the file manager's calls and records them. It lives on a thread of its own, so it can
// answer while the caller waits for the reply.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
  QStringList Calls() {
    QMutexLocker lock(&mutex_);
    return calls_;
  }

public slots:
  void ShowItems(const QStringList& uris, const QString& startupId) { Record("items", uris, startupId); }
  void ShowFolders(const QStringList& uris, const QString& startupId) {
    Record("folders", uris, startupId);
  }

private:
  void Record(const QString& method, const QStringList& uris, const QString& startupId) {
    QMutexLocker lock(&mutex_);
    calls_ << method + " " + uris.join(',') + " [" + startupId + "]";
  }

  QMutex mutex_;
  QStringList calls_;
};

class DesktopShellTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void cleanupTestCase();
  void showFileSelectsTheFile();
  void showFolderOpensTheFolder();
  void shellInUseCanBeReplaced();

private:
  QProcess bus_;
  QThread serviceThread_;
  std::unique_ptr<FakeFileManager> fileManager_;
  bool busRunning_ = false;
};

void DesktopShellTest::initTestCase() {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) return;
  bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
  QVERIFY(bus_.waitForStarted());
  QVERIFY(bus_.waitForReadyRead(60000));  // a loaded machine starts the bus slowly
  const QByteArray address = bus_.readLine().trimmed();
  QVERIFY(!address.isEmpty());
  // The shell's own connection is the session bus; it is opened on first use, after this.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);

  QDBusConnection service =
      QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("file-manager"));
  QVERIFY(service.isConnected());
  fileManager_ = std::make_unique<FakeFileManager>();
  serviceThread_.start();
  fileManager_->moveToThread(&serviceThread_);
  QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), fileManager_.get(),
                                 QDBusConnection::ExportAllSlots));
  QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  busRunning_ = true;
}

void DesktopShellTest::cleanupTestCase() {
  QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
  serviceThread_.quit();
  serviceThread_.wait();
  fileManager_.reset();
  if (bus_.state() != QProcess::NotRunning) {
    bus_.terminate();
    bus_.waitForFinished();
  }
}

void DesktopShellTest::showFileSelectsTheFile() {
  if (!busRunning_) QSKIP("no dbus-daemon to run a private session bus");
  app::TSystemDesktopShell shell;
  shell.ShowFile(QStringLiteral("/tmp/some folder/movie #1.swf"));
  QCOMPARE(fileManager_->Calls().last(),
           QStringLiteral("items file:///tmp/some%20folder/movie%20%231.swf []"));
}

void DesktopShellTest::showFolderOpensTheFolder() {
  if (!busRunning_) QSKIP("no dbus-daemon to run a private session bus");
  app::TSystemDesktopShell shell;
  shell.ShowFolder(QStringLiteral("/tmp/some folder"));
  QCOMPARE(fileManager_->Calls().last(), QStringLiteral("folders file:///tmp/some%20folder []"));
}

void DesktopShellTest::shellInUseCanBeReplaced() {
  struct Recorder final : app::IDesktopShell {
    QStringList calls;
    void OpenDocument(const QString& target) override { calls << "open " + target; }
    void StartProgram(const QString& program, const QStringList& arguments) override {
      calls << "start " + program + " " + arguments.join('|');
    }
    void ShowFile(const QString& fileName) override { calls << "file " + fileName; }
    void ShowFolder(const QString& folder) override { calls << "folder " + folder; }
  } recorder;
  app::IDesktopShell* previous = app::SetDesktopShell(&recorder);
  app::ShellOpen("https://example.org/");
  // Arguments are handed over one by one, blanks and quotes included.
  app::ShellOpenWithParams("/usr/bin/viewer", {"/select,", "\"a b\".swf"});
  app::DesktopShell().ShowFolder(QStringLiteral("/tmp"));
  QCOMPARE(app::SetDesktopShell(previous), &recorder);
  QCOMPARE(recorder.calls, (QStringList{"open https://example.org/",
                                        "start /usr/bin/viewer /select,|\"a b\".swf",
                                        "folder /tmp"}));
}

QTEST_MAIN(DesktopShellTest)
#include "DesktopShellTest.moc"

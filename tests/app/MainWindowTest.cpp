// The main window driven as a user drives it: the Open button and its dialog, the recent list,
// drops, the toggles, the header edit, Save and Save As with their dialogs, the About dialog and
// the program's start. The registry lives in a temporary folder for each test.
#include "MainWindowFixtures.h"
#include "player/PlayerPageProbe.h"

#include "app/AboutDlg.h"
#include "app/BMDSpinEdit.h"
#include "app/DialogForm.h"
#include "app/DesktopShell.h"
#include "app/MainFrm.h"
#include "app/MovieDlg.h"
#include "app/MovieDocument.h"
#include "app/Startup.h"
#include "app/player/FlashPlayerControl.h"
#include "common/Cmdln.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Streams.h"
#include "support/QtTestWaits.h"
#include "support/TestSupport.h"

#include "../platform/PeImageBuilder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QPointer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace mainwintest;
using common::TMediaKind;
using testsupport::Bytes;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A desktop that only writes down what it was asked to open.
class RecordingShell final : public app::IDesktopShell {
public:
  void OpenDocument(const QString& target) override { opened << target; }
  void StartProgram(const QString& program, const QStringList&) override { opened << program; }
  void ShowFile(const QString& fileName) override { opened << fileName; }
  void ShowFolder(const QString& folder) override { opened << folder; }
  QStringList opened;
};

// Removes every hive of the registry stand-in: the next access starts from an empty registry.
void ClearRegistry() {
  const std::string dir = platform::RegistryDir();
  for (const std::string& name : FolderEntries(dir)) platform::DeleteFile(dir + "/" + name);
}

// Handlers waiting for a modal dialog; each test ends with none left.
int pendingModals = 0;

// Acts on the first visible modal dialog of class T that `accept` takes, from inside the
// dialog's own event loop. A dialog that never comes leaves the handler pending (the test then
// fails); any other modal dialog still open after 30 s is closed so that the test cannot hang.
template <typename T>
void OnModal(std::function<void(T&)> act, std::function<bool(T&)> accept = {}) {
  ++pendingModals;
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act, accept] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<T*>(modal);
    if (dialog != nullptr && dialog->isVisible() && (!accept || accept(*dialog))) {
      timer->stop();
      timer->deleteLater();
      --pendingModals;
      act(*dialog);
      // A dialog that the act did not close would hold the test for good.
      QTimer::singleShot(testsupport::LoadedMachineWaitMs, dialog, [dialog] {
        if (!dialog->isVisible()) return;
        qWarning("%s was left open", dialog->metaObject()->className());
        dialog->close();
      });
      return;
    }
    if (clock->elapsed() > 2 * testsupport::LoadedMachineWaitMs) {
      timer->stop();
      timer->deleteLater();
      if (modal != nullptr) modal->close();
    }
  });
  timer->start(10);
}

// What a message box showed.
struct SeenBox {
  bool seen = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

std::shared_ptr<SeenBox> ExpectMessageBox(QMessageBox::StandardButton answer = QMessageBox::Ok,
                                          const QString& textStart = {}) {
  auto seen = std::make_shared<SeenBox>();
  OnModal<QMessageBox>(
      [seen, answer](QMessageBox& box) {
        seen->seen = true;
        seen->title = box.windowTitle();
        seen->text = box.text();
        seen->icon = box.icon();
        box.button(answer)->click();
      },
      [textStart](QMessageBox& box) { return textStart.isEmpty() || box.text().startsWith(textStart); });
  return seen;
}

// Whether any message box came up while `action` ran; each one is closed.
bool MessageBoxShownWhile(const std::function<void()>& action) {
  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = true;
      box->close();
    }
  });
  watch.start(10);
  action();
  QCoreApplication::processEvents();
  watch.stop();
  return shown;
}

// The title the window system shows for a window, as Qt gives it: the window's title, and behind
// it " — " and the application's display name when the application was given a display name of
// its own and the title does not end with it. (Without one of its own the display name is the
// application's name and follows it, which is how one of its own shows.)
QString TitleShown(const QWidget& window) {
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(name + QStringLiteral(" probe"));
  const bool ownDisplayName = QGuiApplication::applicationDisplayName() != QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(name);
  const QString title = window.windowTitle();
  const QString display = QGuiApplication::applicationDisplayName();
  if (!ownDisplayName || title.endsWith(display)) return title;
  return title.isEmpty() ? display : title + QStringLiteral(" \u2014 ") + display;
}

// The dialog's own OK: the file name box is taken as it stands.
void Confirm(QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); }

// The dialog's file name box. When the file the dialog was given stands in the dialog's folder,
// the box is handed out once the folder's listing has come in: the dialog selects that file when
// the listing arrives (from a thread of its own, slow on a busy machine), which would replace a
// name typed before it.
QLineEdit* FileNameBox(QFileDialog& dialog) {
  auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  const QString folder = dialog.directory().absolutePath();
  if (box != nullptr && model != nullptr && !box->text().isEmpty() && QDir(folder).exists(box->text())) {
    if (!QTest::qWaitFor([&] { return model->rowCount(model->index(folder)) > 0; }, testsupport::LoadedMachineWaitMs))
      qWarning("the listing of %s did not come in", qPrintable(folder));
    QTest::qWait(50);
  }
  return box;
}
QComboBox* FileTypeBox(QFileDialog& dialog) { return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); }

// The texts of a menu's entries as they are shown.
QStringList ShownEntries(QMenu* menu) {
  QStringList shown;
  for (QAction* action : menu->actions()) shown << action->iconText();
  return shown;
}

void OpenPopup(QMenu* menu) {
  menu->popup(QPoint(0, 0));
  QTest::qWait(10);
  menu->hide();
}

std::string HklmDefault(const std::string& key) {
  platform::TRegistry reg(platform::TRootKey::HKEY_LOCAL_MACHINE);
  return reg.OpenKeyReadOnly(key) ? reg.ReadString("") : std::string("(missing)");
}

// The files of the built-in player bundle, with package.json saying another version.
Bytes BundleOfVersion(const std::string& version) {
  // An uncompressed tar of ustar entries, written here.
  const auto module = app::TFlashPlayerControl::PlayerModule();
  Bytes tar;
  auto add = [&tar](const std::string& name, const Bytes& data) {
    Bytes header(512, 0);
    std::copy(name.begin(), name.end(), header.begin());
    std::snprintf(reinterpret_cast<char*>(&header[100]), 8, "%07o", 0644);
    std::snprintf(reinterpret_cast<char*>(&header[108]), 8, "%07o", 0);
    std::snprintf(reinterpret_cast<char*>(&header[116]), 8, "%07o", 0);
    std::snprintf(reinterpret_cast<char*>(&header[124]), 12, "%011lo", static_cast<unsigned long>(data.size()));
    std::snprintf(reinterpret_cast<char*>(&header[136]), 12, "%011o", 0);
    header[156] = '0';
    std::copy_n("ustar", 6, header.begin() + 257);
    header[263] = '0';
    header[264] = '0';
    std::fill(header.begin() + 148, header.begin() + 156, ' ');
    unsigned sum = 0;
    for (std::uint8_t b : header) sum += b;
    std::snprintf(reinterpret_cast<char*>(&header[148]), 8, "%06o", sum);
    header[155] = ' ';
    tar.insert(tar.end(), header.begin(), header.end());
    tar.insert(tar.end(), data.begin(), data.end());
    tar.resize((tar.size() + 511) / 512 * 512, 0);
  };
  for (const std::string& name : module->FileNames()) {
    const auto data = *module->File(name);
    if (name == "package.json") {
      add("package/package.json", testsupport::ToBytes(R"({"name":"@ruffle-rs/ruffle","version":")" + version + R"("})"));
    } else {
      add("package/" + name, Bytes(data.begin(), data.end()));
    }
  }
  tar.resize(tar.size() + 1024, 0);
  return tar;
}

// Registers a player module of that version as the installed player (under the classes root).
void RegisterInstalledPlayer(const std::string& folder, std::uint16_t major, std::uint16_t minor,
                             std::uint16_t release, std::uint16_t build) {
  const std::string module = folder + "/Flash.ocx";
  WriteFileBytes(module, testsupport::BuildPeImage(major, minor, release, build).bytes);
  platform::TRegistry reg(platform::TRootKey::HKEY_CLASSES_ROOT);
  QVERIFY(reg.OpenKey("CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}\\InprocServer32", true));
  reg.WriteString("", module);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempDir> files_;
  std::string programDir_;

  std::string File(const std::string& name) const { return files_->File(name); }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    WriteFileBytes(File(name), bytes);
    return File(name);
  }

  // A new main window over the program folder of the test, shown as the program shows it.
  std::unique_ptr<app::TMainForm> NewForm() {
    auto form = std::make_unique<app::TMainForm>(programDir_);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the window was not exposed");
    return form;
  }

  static QString Status(app::TMainForm& form) { return form.lblStatus->text(); }

  // Opens a file through the Open button and its dialog.
  static void OpenByDialog(app::TMainForm& form, const std::string& path) {
    OnModal<QFileDialog>([path](QFileDialog& dialog) {
      FileNameBox(dialog)->setText(Q(path));
      Confirm(dialog);
    });
    QTest::mouseClick(form.btnOpen, Qt::LeftButton);
  }

  // Save As into a folder of its own (created here) under a name typed without extension: in
  // the document's own folder the dialog would select the file it was given once that folder's
  // listing arrives, and the name typed would give way to it.
  static void SaveAsInto(app::TMainForm& form, const std::string& folder, const QString& name) {
    QVERIFY(platform::CreateDir(folder));
    OnModal<QFileDialog>([folder, name](QFileDialog& dialog) {
      dialog.setDirectory(Q(folder));
      FileNameBox(dialog)->setText(name);
      Confirm(dialog);
    });
    form.btnSaveAs->trigger();
  }

  // The header edit as a user makes it: the movie dialog opens, `first` does its part (nothing
  // when empty), the 12 fps preset is clicked and OK confirms.
  static void EditHeaderTo12Fps(app::TMainForm& form, const std::function<void(app::TMovieDialog&)>& first = {}) {
    OnModal<app::TMovieDialog>([first](app::TMovieDialog& dialog) {
      if (first) first(dialog);
      dialog.btn12fps->click();
      dialog.btnOk->click();
    });
    form.btnEditScene->trigger();
  }

private slots:
  void initTestCase() {
    // The first choice of the process, while the control has no module yet: a flash.fpc whose
    // first entry is no player bundle gives the built-in module, not a control without one.
    {
      TempDir program;
      WriteFileBytes(program.Path() + "/flash.fpc", Package("FPC", {{11, 2, 202, 235, Bytes(4096, 0x4D)}}));
      app::ProvidePlayerCode(program.Path());
      QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);
    }
    TempDir empty;
    app::ProvidePlayerCode(empty.Path());
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);
  }

  void init() {
    ClearRegistry();
    files_ = std::make_unique<TempDir>();
    programDir_ = files_->Path() + "/program";
    QVERIFY(platform::CreateDir(programDir_));
    pendingModals = 0;
  }

  void cleanup() {
    TRY_COMPARE_WITHIN(pendingModals, 0, testsupport::LoadedMachineWaitMs);
    files_.reset();
  }

  // First start without settings: the defaults, an empty recent list and no drop-down part.
  void firstStartWithoutSettings() {
    auto form = NewForm();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(form->size(), QSize(640, 480));
    QCOMPARE(form->pos(), QPoint(work.width() / 2 - 320, work.height() / 2 - 240));
    QCOMPARE(form->windowTitle(), QStringLiteral("Quillon"));
    QCOMPARE(Status(*form), QStringLiteral("No movie loaded"));
    QCOMPARE(form->lblStatus->toolTip(), QStringLiteral("Status"));
    QCOMPARE(form->lblVersion->toolTip(), QStringLiteral("Stream version"));
    QCOMPARE(form->lblSceneSize->toolTip(), QStringLiteral("Scene size"));
    QCOMPARE(form->lblFrames->toolTip(), QStringLiteral("Movie frames"));
    QVERIFY(form->lblStatus->minimumSizeHint().width() >= 185);
    QVERIFY(form->lblSceneSize->minimumSizeHint().width() >= 115);
    QVERIFY(form->lblFrames->minimumSizeHint().width() >= 145);
    QCOMPARE(form->btnOpen->menu(), nullptr);
    QCOMPARE(form->MRUList().Count(), 0);
    QVERIFY(!form->btnSave->isEnabled());
    QVERIFY(!form->btnSaveAs->isEnabled());
    QVERIFY(!form->btnProperties->isEnabled());
    QVERIFY(!form->btnEditScene->isEnabled());
    QVERIFY(!form->btnFitContent->isChecked());
    QVERIFY(!form->btnSound->isChecked());
    QCOMPARE(form->btnFitContent->toolTip(), QStringLiteral("Fit content"));
    QCOMPARE(form->btnSound->toolTip(), QStringLiteral("Mute"));
    QCOMPARE(form->FlashPlayer->ScaleMode(), 3);
    QCOMPARE(form->FlashPlayer->Volume(), 100);
    QCOMPARE(form->SaveFilter(), std::string("Flash object (*.swf)|*.swf"));
    QCOMPARE(form->btnOpen->defaultAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(form->btnSaveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(form->btnProperties->shortcut(), QKeySequence(QStringLiteral("Shift+I")));
    QVERIFY(form->Movie().Location.empty());
    form.reset();
    platform::TRegistry reg;
    QVERIFY(reg.KeyExists("Software\\Korvish\\Quillon"));
  }

  // A movie through the Open button, a projector through the command line's way in: the status
  // bar describes each, the file name shows its "&", the commands come on.
  void openMovieAndProjector() {
    platform::SetDecimalSeparator(",");
    auto form = NewForm();
    QSignalSpy started(form->FlashPlayer, &app::TFlashPlayerControl::MovieStarted);
    const std::string movie = Write("Tom & Jerry.swf", RedMovie());
    OpenByDialog(*form, movie);
    TRY_COMPARE_WITHIN(Status(*form), QStringLiteral("Tom & Jerry.swf"), testsupport::LoadedMachineWaitMs);
    QCOMPARE(form->lblVersion->text(), QStringLiteral("8.0"));
    QCOMPARE(form->lblSceneSize->text(), QStringLiteral("550\u00D7400 px"));
    QCOMPARE(form->lblFrames->text(), QStringLiteral("1 frame (24 fps)"));
    QCOMPARE(form->Movie().Location, movie);
    QCOMPARE(form->Movie().Media, TMediaKind::mkSWF);
    QCOMPARE(form->FlashPlayer->BackgroundColor(), 0xFF0000);
    QVERIFY(form->btnSaveAs->isEnabled());
    QVERIFY(form->btnProperties->isEnabled());
    QVERIFY(form->btnEditScene->isEnabled());
    QVERIFY(!form->btnSave->isEnabled());
    QCOMPARE(form->Settings().LastOpenFlashDir, files_->Path());
    QVERIFY(form->btnOpen->menu() != nullptr);
    QCOMPARE(form->FlashPlayer->ScaleMode(), 3);
    // The player reads the movie's stage (the idle picture may have come before it).
    TRY_VERIFY_WITHIN(!started.isEmpty() && started.last().at(0).toInt() == 550 &&
                                 started.last().at(1).toInt() == 400,
                             testsupport::LoadedMachineWaitMs);

    const Bytes carried = Movie({9, 0, 8000, 0, 6000, 29, 248, 300}, {Background(0, 0x80, 0xFF)});
    const std::string projector = Write("game.exe", Projector(Player("player"), carried));
    form->OpenMovie(projector);
    QCOMPARE(Status(*form), QStringLiteral("game.exe"));
    QCOMPARE(form->lblVersion->text(), QStringLiteral("9.0"));
    QCOMPARE(form->lblSceneSize->text(), QStringLiteral("400\u00D7300 px"));
    QCOMPARE(form->lblFrames->text(), QStringLiteral("300 frames (29,97 fps)"));
    QCOMPARE(form->Movie().Media, TMediaKind::mkProjector);
    QCOMPARE(form->Movie().Stream->Bytes(), carried);
    QCOMPARE(form->FlashPlayer->BackgroundColor(), 0x0080FF);
    platform::ResetDecimalSeparator();

    // A movie without a background colour plays on white.
    form->OpenMovie(Write("plain.swf", Movie({}, {ShowFrame(), ShowFrame()})));
    QCOMPARE(form->FlashPlayer->BackgroundColor(), 0xFFFFFF);

    // Properties shows the document with the player's colour.
    OnModal<QDialog>([](QDialog& dialog) {
      QCOMPARE(dialog.objectName(), QStringLiteral("PropertiesDialog"));
      dialog.accept();
    });
    form->btnProperties->trigger();
  }

  // A movie whose file holds fewer bytes than its header states opens as far as its bytes go,
  // and a warning says so once, with both counts; a whole movie opens without one.
  void cutMovieOpensWithNotice() {
    auto form = NewForm();
    Bytes movie = Movie({}, {Background(0, 0xFF, 0), Tag(77, Bytes(1000, 7)), ShowFrame()});
    const std::size_t stated = movie.size();
    movie.resize(stated / 2);
    const std::string cut = Write("half.swf", movie);
    auto box = ExpectMessageBox(QMessageBox::Ok, QStringLiteral("The movie in half.swf"));
    form->OpenMovie(cut);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Quillon"));
    QCOMPARE(box->icon, QMessageBox::Warning);
    QCOMPARE(box->text, QStringLiteral("The movie in half.swf is cut short: it holds %1 of the %2 bytes its header "
                                       "states. It opens and plays as far as its bytes go; saving it writes the "
                                       "bytes it holds, with that length in its header.")
                            .arg(movie.size())
                            .arg(stated));
    QCOMPARE(Status(*form), QStringLiteral("half.swf"));
    QCOMPARE(form->Movie().Stream->Bytes(), movie);
    QCOMPARE(form->FlashPlayer->BackgroundColor(), 0x00FF00);
    QVERIFY(form->btnSaveAs->isEnabled());

    QVERIFY(!MessageBoxShownWhile([&] { form->OpenMovie(Write("whole.swf", RedMovie())); }));
    QCOMPARE(Status(*form), QStringLiteral("whole.swf"));
  }

  // A cut movie is saved as the bytes it holds with that length in its header: by Save As as it
  // was opened, and by Save after a header edit. The document then states that length, and the
  // file saved opens again without the notice.
  void cutMovieSavedWithTheLengthItHolds() {
    const Bytes movie = HalfMovie();
    const Bytes mended = WithStatedLength(movie, movie.size());
    const std::string cut = Write("half.swf", movie);
    auto form = NewForm();
    auto notice = ExpectMessageBox(QMessageBox::Ok, QStringLiteral("The movie in half.swf"));
    form->OpenMovie(cut);
    QVERIFY(notice->seen);

    const std::string saveDir = files_->Path() + "/mended";
    SaveAsInto(*form, saveDir, QStringLiteral("whole"));
    const std::string saved = saveDir + "/whole.swf";
    QCOMPARE(ReadFileBytes(saved), mended);
    QCOMPARE(form->Movie().Stream->Bytes(), mended);
    QCOMPARE(form->Movie().Info.FileLength, std::uint32_t(movie.size()));
    QCOMPARE(ReadFileBytes(cut), movie);
    QVERIFY(!MessageBoxShownWhile([&] { form->OpenMovie(saved); }));
    QCOMPARE(Status(*form), QStringLiteral("whole.swf"));

    notice = ExpectMessageBox(QMessageBox::Ok, QStringLiteral("The movie in half.swf"));
    form->OpenMovie(cut);
    QVERIFY(notice->seen);
    EditHeaderTo12Fps(*form);
    form->btnSave->trigger();
    QVERIFY(!form->Modified());
    platform::TMemoryStream file;
    const Bytes written = ReadFileBytes(cut);
    file.WriteBuffer(written.data(), static_cast<std::int64_t>(written.size()));
    common::TMovieInfo info;
    QVERIFY(common::ReadMovieInfo(file, info));
    QCOMPARE(written.size(), movie.size());
    QCOMPARE(info.FileLength, std::uint32_t(movie.size()));
    QCOMPARE(int(info.FrameRateInt), 12);
    QVERIFY(!MessageBoxShownWhile([&] { form->OpenMovie(cut); }));
    QCOMPARE(form->Movie().Stream->Bytes(), written);
  }

  // The dialogs are forms with a dialog border: their captions alone in the title bar (no
  // application name behind them), a close button and no minimise or maximise button, and the
  // first control of the tab order focused as they open, so that what is typed at once lands
  // there. The main window's caption is the application's title, and it can be minimised and
  // maximised.
  void dialogsAsForms_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("firstControl");
    QTest::newRow("Properties") << "btnProperties" << "Properties" << "lvProperties";
    QTest::newRow("Movie") << "btnEditScene" << "Movie" << "edtX";
    QTest::newRow("About") << "btnAbout" << "About" << "lvProperties";
  }

  void dialogsAsForms() {
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, firstControl);
    auto form = NewForm();
    form->OpenMovie(Write("movie.swf", RedMovie()));
    QCOMPARE(form->windowTitle(), QStringLiteral("Quillon"));
    QCOMPARE(TitleShown(*form), QStringLiteral("Quillon"));
    QCOMPARE(form->windowFlags() & Qt::WindowMinMaxButtonsHint, Qt::WindowMinMaxButtonsHint);

    QString title, shown, focused, typed;
    Qt::WindowFlags flags;
    OnModal<app::TDialogForm>([&](app::TDialogForm& dialog) {
      title = dialog.windowTitle();
      shown = TitleShown(dialog);
      flags = dialog.windowFlags();
      focused = dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QString();
      if (auto* movie = qobject_cast<app::TMovieDialog*>(&dialog)) {
        // Typed through the window as soon as it has the keyboard, as the window system hands
        // the keys on. (Keys before that would be taken too, but the activation coming after
        // them selects the field's text again.)
        const bool keyboard = QTest::qWaitFor(
            [&dialog] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == &dialog; },
            testsupport::LoadedMachineWaitMs);
        if (!keyboard) qWarning("the dialog did not get the keyboard");
        for (char digit : {'3', '5'}) QTest::keyClick(dialog.windowHandle(), digit);
        typed = movie->edtX->text();
      }
      dialog.reject();
    });
    form->findChild<QAction*>(command)->trigger();
    QCOMPARE(title, caption);
    QCOMPARE(shown, caption);
    QCOMPARE(flags, app::DialogBorderFlags);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(focused, firstControl);
    if (command == QLatin1String("btnEditScene")) QCOMPARE(typed, QStringLiteral("35"));
  }

  // Files that cannot be opened: the exact message in an error box titled "Quillon", and
  // nothing of the window changes.
  // A file of 2 GiB or more, the program's own limit, is refused as too large (the file is sparse:
  // it takes no room); a compressed movie cut short is no movie. Neither is an unknown exception.
  void openFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseSize");
    QTest::addColumn<QString>("reason");
    auto raw = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
    const Bytes text = testsupport::ToBytes("plain text that is long enough to be tested");
    QTest::newRow("neither movie nor projector") << "notes.txt" << raw(text) << qint64(0) << "Invalid SWF stream.";
    QTest::newRow("missing file") << "" << QByteArray() << qint64(0) << "Access denied or file not found.";
    Bytes cws5 = RedMovie();
    cws5[0] = 'C';
    cws5[3] = 5;
    QTest::newRow("compressed below version 6") << "old.swf" << raw(cws5) << qint64(0) << "Invalid SWF stream.";
    Bytes body;
    for (int i = 0; i < 4000; ++i) body.push_back(std::uint8_t(i * 7919 >> 3));
    Bytes packed = Compressed(Movie({}, {Background(1, 2, 3), Tag(77, body), ShowFrame()}));
    packed.resize(packed.size() / 2);
    QTest::newRow("compressed movie cut short") << "cut.swf" << raw(packed) << qint64(0) << "Invalid SWF stream.";
    const QByteArray head("FWS\x08", 4);
    QTest::newRow("movie of 2 GiB") << "huge.swf" << head << (qint64(1) << 31) << app::TooLargeText;
    QTest::newRow("projector of 4 GiB") << "huge.exe" << QByteArray("MZ") << (qint64(1) << 32) << app::TooLargeText;
  }

  void openFailures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, reason);
    auto form = NewForm();
    const std::string good = Write("good.swf", RedMovie());
    form->OpenMovie(good);
    QCOMPARE(Status(*form), QStringLiteral("good.swf"));

    const std::string path = name.isEmpty() ? File("gone.swf") : Write(name.toStdString(), Bytes(bytes.begin(), bytes.end()));
    if (sparseSize > 0) QVERIFY(::truncate(path.c_str(), sparseSize) == 0);
    const Bytes before = platform::FileExists(path) && sparseSize == 0 ? ReadFileBytes(path) : Bytes{};
    auto box = ExpectMessageBox();
    form->OpenMovie(path);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Quillon"));
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->text, "There is a problem with opening " + Q(path) + " file. " + reason);
    QCOMPARE(Status(*form), QStringLiteral("good.swf"));
    QCOMPARE(form->Movie().Location, good);
    QCOMPARE(form->Movie().Stream->Bytes(), RedMovie());
    QCOMPARE(form->lblVersion->text(), QStringLiteral("8.0"));
    QCOMPARE(form->MRUList().Count(), 1);
    QCOMPARE(form->Settings().LastOpenFlashDir, files_->Path());
    if (!name.isEmpty() && sparseSize == 0) QCOMPARE(ReadFileBytes(path), before);
  }

  // Three files dropped on the player: only the first opens; none is moved or deleted. A drag
  // that offers a copy is answered as a copy while it moves over the player; a drop asked as a
  // move is answered with no action, any other drop as a copy. A drop on the window outside the
  // player is not taken.
  void dropFiles() {
    auto form = NewForm();
    const std::string first = Write("first.swf", RedMovie());
    const std::string second = Write("second.swf", RedMovie());
    const std::string text = Write("third.txt", testsupport::ToBytes("not a movie, not a projector either"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Q(first)), QUrl::fromLocalFile(Q(second)), QUrl::fromLocalFile(Q(text))});

    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(form->FlashPlayer, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent over(QPoint(30, 30), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    over.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(form->FlashPlayer, &over);
    QVERIFY(over.isAccepted());
    QCOMPARE(over.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(form->FlashPlayer, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::IgnoreAction);
    QCOMPARE(form->Movie().Location, first);
    QCOMPARE(form->MRUList().Count(), 1);
    for (const std::string& path : {first, second, text}) QVERIFY(platform::FileExists(path));

    // A file that is neither, dropped alone: the open error, and the file stays.
    QMimeData alone;
    alone.setUrls({QUrl::fromLocalFile(Q(text))});
    QDragEnterEvent enterAlone(QPoint(20, 20), Qt::MoveAction, &alone, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->FlashPlayer, &enterAlone);
    QVERIFY(enterAlone.isAccepted());
    QDropEvent bad(QPointF(20, 20), Qt::MoveAction, &alone, Qt::LeftButton, Qt::NoModifier);
    bad.setDropAction(Qt::MoveAction);
    auto box = ExpectMessageBox();
    QApplication::sendEvent(form->FlashPlayer, &bad);
    QVERIFY(box->seen);
    QVERIFY(box->text.endsWith(QStringLiteral("Invalid SWF stream.")));
    QCOMPARE(bad.dropAction(), Qt::IgnoreAction);
    QVERIFY(platform::FileExists(text));

    // Drops asked as a copy or a link are answered as a copy.
    for (const Qt::DropAction asked : {Qt::CopyAction, Qt::LinkAction}) {
      QMimeData one;
      one.setUrls({QUrl::fromLocalFile(Q(second))});
      QDragEnterEvent enterOne(QPoint(20, 20), asked, &one, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(form->FlashPlayer, &enterOne);
      QVERIFY(enterOne.isAccepted());
      QDropEvent dropOne(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &one, Qt::LeftButton,
                         Qt::NoModifier);
      dropOne.setDropAction(asked);
      QApplication::sendEvent(form->FlashPlayer, &dropOne);
      QVERIFY(dropOne.isAccepted());
      QCOMPARE(dropOne.dropAction(), Qt::CopyAction);
      QCOMPARE(form->Movie().Location, second);
    }

    QDragEnterEvent outside(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->lblStatus, &outside);
    QVERIFY(!outside.isAccepted());
  }

  // A name typed into the Open dialog and confirmed with Enter opens the movie, and the dialog's
  // completion pop-up goes with the dialog: none is left over the movie, and one brought up late
  // closes at once.
  void openDialogLeavesNoCompletion() {
    const std::string folder = files_->Path() + "/movies";
    QVERIFY(platform::CreateDir(folder));
    for (const char* name : {"alpha.swf", "alpine.swf", "beta.swf"}) WriteFileBytes(folder + "/" + name, RedMovie());
    for (int round = 0; round < 3; ++round) {
      // A new window each time, its dialog starting in the folder of the movies.
      auto form = NewForm();
      form->Settings().LastOpenFlashDir = folder;
      QPointer<QAbstractItemView> popup;
      OnModal<QFileDialog>([&](QFileDialog& dialog) {
        QLineEdit* name = FileNameBox(dialog);
        name->setFocus();
        name->clear();
        QCompleter* completer = name->completer();
        QVERIFY(completer != nullptr);
        popup = completer->popup();
        // The completion draws on the dialog's listing of the folder, which a thread of the
        // dialog's own brings in: typing waits until the three movies are listed.
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return model->rowCount(model->index(dialog.directory().absolutePath())) >= 3; },
                                testsupport::LoadedMachineWaitMs));
        // The pop-up offers the two names that begin so, once the folder's listing is in...
        QTest::keyClicks(name, QStringLiteral("alp"));
        // (The listing comes from a thread of the dialog's own, slow on a busy machine.)
        TRY_VERIFY_WITHIN(popup->isVisible() && completer->completionCount() == 2, testsupport::LoadedMachineWaitMs);
        // ... and the one left when the name is typed whole; Enter then opens it.
        QTest::keyClicks(name, QStringLiteral("ha.swf"));
        TRY_VERIFY_WITHIN(completer->completionCount() == 1, testsupport::LoadedMachineWaitMs);
        QTest::keyClick(name, Qt::Key_Return);
        // A pop-up still showing may take the first Enter.
        if (dialog.isVisible()) QTest::keyClick(name, Qt::Key_Return);
      });
      QTest::mouseClick(form->btnOpen, Qt::LeftButton);
      TRY_COMPARE_WITHIN(form->Movie().Location, folder + "/alpha.swf", testsupport::LoadedMachineWaitMs);
      QTest::qWait(500);
      QVERIFY(!form->OpenDialog->isVisible());
      QVERIFY2(popup.isNull() || !popup->isVisible(), "the completion pop-up was left open");
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        QVERIFY2(view == nullptr || !view->isVisible(), "a completion pop-up was left open");
      }
      // One that comes up late, as the completion does when the folder listing arrives after the
      // dialog closed, closes again at once.
      if (!popup.isNull()) {
        popup->show();
        TRY_VERIFY_WITHIN(!popup->isVisible(), testsupport::LoadedMachineWaitMs);
      }
    }
  }

  // The recent list: newest first, kept across a restart, a deleted file disabled, "&" shown
  // literally however often the drop-down opens, an entry opens its file.
  void recentFiles() {
    const std::string a = Write("a.swf", RedMovie());
    const std::string b = Write("b&b.swf", RedMovie());
    const std::string c = Write("c.swf", RedMovie());
    {
      auto form = NewForm();
      for (const std::string& path : {a, b, c, a}) form->OpenMovie(path);
      OpenPopup(form->MRUMenu);
      QCOMPARE(ShownEntries(form->MRUMenu),
               (QStringList{QStringLiteral("1 a.swf"), QStringLiteral("2 c.swf"), QStringLiteral("3 b&b.swf")}));
    }
    {
      platform::TRegistry reg;
      QVERIFY(reg.OpenKeyReadOnly("Software\\Korvish\\Quillon\\Recent"));
      QCOMPARE(reg.ReadString("File1"), a);
      QCOMPARE(reg.ReadString("File2"), c);
      QCOMPARE(reg.ReadString("File3"), b);
    }
    QVERIFY(platform::DeleteFile(c));
    auto form = NewForm();
    QVERIFY(form->btnOpen->menu() != nullptr);
    QCOMPARE(form->MRUList().Count(), 3);
    for (int round = 0; round < 3; ++round) {
      OpenPopup(form->MRUMenu);
      QCOMPARE(ShownEntries(form->MRUMenu),
               (QStringList{QStringLiteral("1 a.swf"), QStringLiteral("2 c.swf"), QStringLiteral("3 b&b.swf")}));
    }
    const QList<QAction*> entries = form->MRUMenu->actions();
    QVERIFY(entries[0]->isEnabled());
    QVERIFY(!entries[1]->isEnabled());
    QVERIFY(entries[2]->isEnabled());
    entries[2]->trigger();
    QCOMPARE(form->Movie().Location, b);
    QCOMPARE(Status(*form), QStringLiteral("b&b.swf"));
    QCOMPARE(form->MRUList().Item(0).FileName, b);
    QCOMPARE(form->MRUList().Count(), 3);
  }

  // The toggles: before a document only the hint, the picture and the setting change; the next
  // open applies the scale mode; both are kept across a restart, Mute loading volume 0 at once.
  void togglesKeptAcrossRestart() {
    {
      auto form = NewForm();
      form->btnFitContent->trigger();
      QVERIFY(form->btnFitContent->isChecked());
      QCOMPARE(form->btnFitContent->toolTip(), QStringLiteral("Original size"));
      QCOMPARE(form->FlashPlayer->ScaleMode(), 3);
      QVERIFY(form->Settings().FitContent);
      form->OpenMovie(Write("movie.swf", RedMovie()));
      QCOMPARE(form->FlashPlayer->ScaleMode(), 0);
      form->btnFitContent->trigger();
      QCOMPARE(form->FlashPlayer->ScaleMode(), 3);
      QCOMPARE(form->btnFitContent->toolTip(), QStringLiteral("Fit content"));
      form->btnFitContent->trigger();
      QCOMPARE(form->FlashPlayer->ScaleMode(), 0);

      QSignalSpy volume(form->FlashPlayer, &app::TFlashPlayerControl::VolumeApplied);
      form->btnSound->trigger();
      QVERIFY(form->btnSound->isChecked());
      QCOMPARE(form->btnSound->toolTip(), QStringLiteral("Aloud"));
      QCOMPARE(form->FlashPlayer->Volume(), 0);
      QVERIFY(form->Settings().Mute);
      TRY_VERIFY_WITHIN(!volume.isEmpty() && volume.last().at(0).toInt() == 0, testsupport::LoadedMachineWaitMs);
    }
    auto form = NewForm();
    QVERIFY(form->btnFitContent->isChecked());
    QVERIFY(form->btnSound->isChecked());
    QCOMPARE(form->btnSound->toolTip(), QStringLiteral("Aloud"));
    QCOMPARE(form->FlashPlayer->Volume(), 0);
    QCOMPARE(form->FlashPlayer->ScaleMode(), 3);  // the idle picture keeps the form's scale mode
    form->btnSound->trigger();
    QCOMPARE(form->FlashPlayer->Volume(), 100);
    QCOMPARE(form->btnSound->toolTip(), QStringLiteral("Mute"));
  }

  // Mute and the player's own Volume panel show one state: muted, a movie opened plays at 0 and
  // its panel shows the mute; the speaker clicked in the panel turns the Sound toggle and its
  // setting with it, and the toggle turns the panel.
  void muteShowsInThePlayersPanel() {
    auto form = NewForm();
    app::TFlashPlayerControl& player = *form->FlashPlayer;
    QVERIFY(QTest::qWaitForWindowActive(form.get()));  // the window's shortcuts need it active
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(form->btnSound->isChecked());
    QVERIFY(form->Settings().Mute);
    QSignalSpy drawn(&player, &app::TFlashPlayerControl::FirstFrameDrawn);
    form->OpenMovie(Write("movie.swf", RedMovie()));
    QVERIFY(drawn.wait(testsupport::LoadedMachineWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return player.PlayerVolume() == 0; }, playertest::kPageWait));
    QVariantMap panel = playertest::VolumePanel(player);
    QVERIFY(panel.value("muted").toBool());
    QCOMPARE(panel.value("icon").toString(), QStringLiteral("volume-mute"));
    QCOMPARE(panel.value("volume").toDouble(), 0.0);

    QVERIFY(playertest::OpenVolumePanel(player));
    struct Step {
      bool muted;
      const char* hint;
    };
    for (const Step& step : {Step{false, "Mute"}, Step{true, "Aloud"}}) {
      QVERIFY(playertest::ClickPanelSpeaker(player));
      QVERIFY(QTest::qWaitFor([&] { return form->btnSound->isChecked() == step.muted; }, playertest::kPageWait));
      QCOMPARE(form->btnSound->toolTip(), QString::fromLatin1(step.hint));
      QCOMPARE(form->Settings().Mute, step.muted);
      QCOMPARE(player.Volume(), step.muted ? 0 : 100);
      TRY_COMPARE_WITHIN(player.PlayerVolume(), step.muted ? 0 : 100, playertest::kPageWait);
    }
    // The toggle sets the panel.
    form->btnSound->trigger();
    QVERIFY(!form->Settings().Mute);
    TRY_COMPARE_WITHIN(player.PlayerVolume(), 100, playertest::kPageWait);
    panel = playertest::VolumePanel(player);
    QVERIFY(!panel.value("muted").toBool());
    QCOMPARE(panel.value("level").toInt(), 100);
  }

  // The player's own menu closes on Esc, and before any dialog of the window opens; one left
  // open while the header is edited closes when the movie restarts.
  void playerMenuCloses_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"Esc", "Properties", "About", "Open", "Save as", "an error message", "a restart"})
      QTest::newRow(how) << QString::fromLatin1(how);
  }

  void playerMenuCloses() {
    QFETCH(QString, how);
    auto form = NewForm();
    app::TFlashPlayerControl& player = *form->FlashPlayer;
    QSignalSpy drawn(&player, &app::TFlashPlayerControl::FirstFrameDrawn);
    form->OpenMovie(Write("movie.swf", RedMovie()));
    QVERIFY(drawn.wait(testsupport::LoadedMachineWaitMs));
    QVERIFY(playertest::RightClickPlayer(player));

    if (how == QLatin1String("Esc")) {
      playertest::PressEscape(player);
    } else if (how == QLatin1String("a restart")) {
      bool reopened = false;
      EditHeaderTo12Fps(*form, [&](app::TMovieDialog&) {
        reopened = playertest::WaitForMenuClosed(player) && playertest::ShowPlayerMenu(player);
      });
      QVERIFY(reopened);
    } else {
      // The dialog finds the menu closed.
      bool closed = false;
      OnModal<QDialog>([&](QDialog& dialog) {
        closed = playertest::WaitForMenuClosed(player);
        dialog.done(QDialog::Rejected);
      });
      if (how == QLatin1String("Properties")) form->btnProperties->trigger();
      else if (how == QLatin1String("About")) form->btnAbout->trigger();
      else if (how == QLatin1String("Open")) form->actOpen->trigger();
      else if (how == QLatin1String("Save as")) form->btnSaveAs->trigger();
      else form->OpenMovie(Write("notes.txt", testsupport::ToBytes("a text file that is no movie at all")));
      QVERIFY(closed);
    }
    QVERIFY(playertest::WaitForMenuClosed(player));
    QCOMPARE(playertest::PageScript(player, QStringLiteral("quillonHost.menuOpen()")).toBool(), false);
  }

  // The header edit: "Yes" from version 6 makes an "FWS" movie "CWS", "Auto" keeps the
  // compression; the player gets the new movie and Save comes on; the labels stay.
  void headerEdit_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("compressedBefore");
    QTest::addColumn<int>("compression");
    QTest::addColumn<QString>("signature");
    QTest::newRow("FWS 8, Yes gives CWS") << 8 << false << 1 << "CWS";
    QTest::newRow("FWS 8, Auto keeps FWS") << 8 << false << 0 << "FWS";
    QTest::newRow("CWS 10, Auto keeps CWS") << 10 << true << 0 << "CWS";
    QTest::newRow("CWS 10, No gives FWS") << 10 << true << 2 << "FWS";
  }

  void headerEdit() {
    QFETCH(int, version);
    QFETCH(bool, compressedBefore);
    QFETCH(int, compression);
    QFETCH(QString, signature);
    MovieLayout layout;
    layout.version = static_cast<std::uint8_t>(version);
    const Bytes plain = Movie(layout, {Background(0xFF, 0, 0), ShowFrame()});
    const Bytes movie = compressedBefore ? Compressed(plain) : plain;
    QVERIFY(!movie.empty());
    auto form = NewForm();
    form->OpenMovie(Write("edit&me.swf", movie));
    QSignalSpy started(form->FlashPlayer, &app::TFlashPlayerControl::MovieStarted);

    EditHeaderTo12Fps(*form, [compression](app::TMovieDialog& dialog) { dialog.cbCompression->setCurrentIndex(compression); });
    QCOMPARE(Q(std::string(form->Movie().Info.SignatureText())), signature);
    QCOMPARE(int(form->Movie().Info.Version), version);
    QCOMPARE(int(form->Movie().Info.FrameRateInt), 12);
    QCOMPARE(form->Movie().Stream->Memory()[0], std::uint8_t(signature.at(0).toLatin1()));
    QVERIFY(form->Modified());
    QVERIFY(form->btnSave->isEnabled());
    QCOMPARE(Status(*form), QStringLiteral("edit&me.swf"));
    QCOMPARE(form->lblFrames->text(), QStringLiteral("1 frame (24 fps)"));
    TRY_VERIFY_WITHIN(!started.isEmpty() && started.last().at(2).toDouble() == 12.0, testsupport::LoadedMachineWaitMs);
    // The file changes only when saved.
    QCOMPARE(ReadFileBytes(File("edit&me.swf")), movie);

    // Cancelling changes nothing.
    const Bytes edited = form->Movie().Stream->Bytes();
    OnModal<app::TMovieDialog>([](app::TMovieDialog& dialog) { dialog.btnCancel->click(); });
    form->btnEditScene->trigger();
    QCOMPARE(form->Movie().Stream->Bytes(), edited);
  }

  // Save of a document read from a projector writes the player part of the file as it is now,
  // then the edited movie and the trailer.
  void saveProjectorKeepsPlayerPart() {
    const std::string path = Write("game.exe", Projector(Player("old"), RedMovie()));
    auto form = NewForm();
    form->OpenMovie(path);
    EditHeaderTo12Fps(*form);
    QVERIFY(form->btnSave->isEnabled());
    WriteFileBytes(path, Projector(Player("new"), RedMovie()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    TRY_VERIFY_WITHIN(!form->Modified(), testsupport::LoadedMachineWaitMs);
    QCOMPARE(ReadFileBytes(path), Projector(Player("new"), form->Movie().Stream->Bytes()));
    QCOMPARE(form->Settings().LastSaveFlashDir, files_->Path());
    QCOMPARE(Status(*form), QStringLiteral("game.exe"));
    QCOMPARE(form->MRUList().Item(0).FileName, path);
  }

  // Save As with a package of two players: their filters, the filter of the movie's version
  // preselected, the extension following the chosen filter, and a projector that tarnil restores.
  // With no save folder remembered the dialog starts in the movie's folder. A movie saved as a
  // projector is executable as far as the umask allows; a projector saved again keeps its bits.
  void saveAsProjector() {
    const testsupport::ScopedUmask mask(022);
    WriteFileBytes(programDir_ + "/flash.fps",
                   Package("FPS", {{9, 0, 115, 0, Player("nine")}, {10, 1, 102, 64, Player("ten")}}));
    auto form = NewForm();
    QCOMPARE(form->SaveFilter(), std::string("Flash object (*.swf)|*.swf|Adobe projector 9.0 (*.exe)|*.exe|"
                                             "Adobe projector 10.1 (*.exe)|*.exe"));
    MovieLayout layout;
    layout.version = 10;
    const Bytes movie = Movie(layout, {Background(0, 0xFF, 0), ShowFrame()});
    form->OpenMovie(Write("clip.swf", movie));
    const std::string saveDir = files_->Path() + "/out";
    QVERIFY(platform::CreateDir(saveDir));

    QStringList filters, fileNames;
    QString preselected, firstFolder;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      firstFolder = dialog.directory().absolutePath();
      filters = dialog.nameFilters();
      preselected = dialog.selectedNameFilter();
      QComboBox* types = FileTypeBox(dialog);
      QLineEdit* name = FileNameBox(dialog);
      fileNames << name->text();
      QTest::keyClick(types, Qt::Key_Home);
      fileNames << name->text();
      QTest::keyClick(types, Qt::Key_End);
      fileNames << name->text();
      dialog.setDirectory(Q(saveDir));
      name->setText(QStringLiteral("saved"));
      Confirm(dialog);
    });
    form->btnSaveAs->trigger();
    QCOMPARE(filters, (QStringList{QStringLiteral("Flash object (*.swf)"), QStringLiteral("Adobe projector 9.0 (*.exe)"),
                                   QStringLiteral("Adobe projector 10.1 (*.exe)")}));
    QCOMPARE(preselected, QStringLiteral("Adobe projector 10.1 (*.exe)"));
    QCOMPARE(fileNames, (QStringList{QStringLiteral("clip.exe"), QStringLiteral("clip.swf"), QStringLiteral("clip.exe")}));
    QCOMPARE(firstFolder, Q(files_->Path()));

    const std::string target = saveDir + "/saved.exe";
    QCOMPARE(ReadFileBytes(target), Projector(Player("ten"), movie));
    QCOMPARE(testsupport::FileMode(target), 0755);
    QCOMPARE(form->Movie().Location, target);
    QCOMPARE(form->Movie().Media, TMediaKind::mkProjector);
    QCOMPARE(form->Settings().LastSaveFlashDir, saveDir);
    QCOMPARE(form->MRUList().Item(0).FileName, target);
    QCOMPARE(Status(*form), QStringLiteral("saved.exe"));

    const auto restored = testsupport::RunProgram(QUILLON_TARNIL, {target, saveDir + "/restored.swf"});
    QCOMPARE(restored.exitCode, 0);
    QCOMPARE(ReadFileBytes(saveDir + "/restored.swf"), movie);

    // The projector saved again, over a file that was no program, keeps the projector's bits;
    // the dialog now starts in the folder saved to last.
    QVERIFY(::chmod(target.c_str(), 0750) == 0);
    WriteFileBytes(saveDir + "/copy.exe", testsupport::ToBytes("an old file"));
    QString secondFolder;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      secondFolder = dialog.directory().absolutePath();
      FileNameBox(dialog)->setText(QStringLiteral("copy.exe"));
      ExpectMessageBox(QMessageBox::Yes, QStringLiteral("copy.exe already exists"));
      Confirm(dialog);
    });
    form->btnSaveAs->trigger();
    QCOMPARE(secondFolder, Q(saveDir));
    QCOMPARE(ReadFileBytes(saveDir + "/copy.exe"), Projector(Player("ten"), movie));
    QCOMPARE(testsupport::FileMode(saveDir + "/copy.exe"), 0750);

    // Filter 1 with a name typed without extension: ".swf" is given, and that is the document now.
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      QTest::keyClick(FileTypeBox(dialog), Qt::Key_Home);
      FileNameBox(dialog)->setText(QStringLiteral("plain"));
      Confirm(dialog);
    });
    form->btnSaveAs->trigger();
    QCOMPARE(ReadFileBytes(saveDir + "/plain.swf"), movie);
    QCOMPARE(form->Movie().Media, TMediaKind::mkSWF);
    QCOMPARE(form->Movie().Location, saveDir + "/plain.swf");
  }

  // Without a package flash.fps beside the program (the project ships none) Save As offers the
  // movie type only: a projector's movie is saved as a movie, and the document is that movie.
  void saveAsWithoutPackageOffersMoviesOnly() {
    QVERIFY(!platform::FileExists(programDir_ + "/flash.fps"));
    const std::string path = Write("game.exe", Projector(Player("own"), RedMovie()));
    auto form = NewForm();
    form->OpenMovie(path);
    QStringList filters;
    QString name;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      filters = dialog.nameFilters();
      name = FileNameBox(dialog)->text();
      Confirm(dialog);
    });
    form->btnSaveAs->trigger();
    QCOMPARE(filters, QStringList{QStringLiteral("Flash object (*.swf)")});
    QCOMPARE(name, QStringLiteral("game.swf"));
    QCOMPARE(ReadFileBytes(File("game.swf")), RedMovie());
    QCOMPARE(form->Movie().Media, TMediaKind::mkSWF);
    QCOMPARE(ReadFileBytes(path), Projector(Player("own"), RedMovie()));
  }

  // Save As gives the file the extension of the chosen type, so the question about replacing a
  // file is asked about the file that will be written: "foo.txt" typed with the movie type, while
  // foo.swf exists, asks about foo.swf. No keeps the dialog open and the file as it was; Yes
  // writes foo.swf, and no foo.txt ever appears. A new file is written without a question.
  void saveAsAsksAboutTheFileWritten() {
    auto form = NewForm();
    const Bytes movie = Movie({}, {Background(0, 0, 0xFF), ShowFrame()});
    form->OpenMovie(Write("clip.swf", movie));
    const std::string out = files_->Path() + "/out";
    QVERIFY(platform::CreateDir(out));
    const Bytes old = testsupport::ToBytes("the file that was there");
    WriteFileBytes(out + "/foo.swf", old);

    std::shared_ptr<SeenBox> no, yes;
    bool keptOpen = false;
    Bytes afterNo;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      dialog.setDirectory(Q(out));
      FileNameBox(dialog)->setText(QStringLiteral("foo.txt"));
      no = ExpectMessageBox(QMessageBox::No, QStringLiteral("foo"));
      Confirm(dialog);
      keptOpen = dialog.isVisible();
      afterNo = ReadFileBytes(out + "/foo.swf");
      yes = ExpectMessageBox(QMessageBox::Yes, QStringLiteral("foo"));
      Confirm(dialog);
    });
    form->btnSaveAs->trigger();
    QVERIFY(no && no->seen);
    QCOMPARE(no->text, QStringLiteral("foo.swf already exists.\nDo you want to replace it?"));
    QCOMPARE(no->icon, QMessageBox::Warning);
    QVERIFY(keptOpen);
    QCOMPARE(afterNo, old);
    QVERIFY(yes && yes->seen);
    QCOMPARE(yes->text, QStringLiteral("foo.swf already exists.\nDo you want to replace it?"));
    QCOMPARE(ReadFileBytes(out + "/foo.swf"), movie);
    QVERIFY(!platform::FileExists(out + "/foo.txt"));
    QCOMPARE(form->Movie().Location, out + "/foo.swf");

    // A name whose file exists but is not the one written asks nothing. (In another folder: in
    // this one the dialog selects foo.swf, the name it was given, once the listing arrives.)
    const std::string other = files_->Path() + "/other";
    QVERIFY(platform::CreateDir(other));
    WriteFileBytes(other + "/bar.txt", old);
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      dialog.setDirectory(Q(other));
      FileNameBox(dialog)->setText(QStringLiteral("bar.txt"));
      Confirm(dialog);
    });
    form->btnSaveAs->trigger();
    QCOMPARE(ReadFileBytes(other + "/bar.swf"), movie);
    QCOMPARE(ReadFileBytes(other + "/bar.txt"), old);
  }

  // The status bar describes the header of the file as saved once a save succeeds: after a
  // header edit it still shows the header as opened, after Save (and after Save As) the new one.
  void statusBarShowsTheSavedHeader() {
    auto form = NewForm();
    const std::string path = Write("edited.swf", Movie({6, 0, 8000, 0, 8000, 60, 0, 1}, {ShowFrame()}));
    form->OpenMovie(path);
    QCOMPARE(form->lblVersion->text(), QStringLiteral("6.0"));
    QCOMPARE(form->lblSceneSize->text(), QStringLiteral("400\u00D7400 px"));
    QCOMPARE(form->lblFrames->text(), QStringLiteral("1 frame (60 fps)"));
    auto edit = [&form](int version, int width, int height, double fps) {
      OnModal<app::TMovieDialog>([=](app::TMovieDialog& dialog) {
        dialog.cbVersion->setCurrentIndex(dialog.cbVersion->findData(version));
        dialog.edtWidth->SetValue(width);
        dialog.edtHeight->SetValue(height);
        dialog.edtFps->SetValue(fps);
        dialog.btnOk->click();
      });
      form->btnEditScene->trigger();
    };
    edit(8, 320, 240, 24);
    QCOMPARE(form->lblVersion->text(), QStringLiteral("6.0"));
    form->btnSave->trigger();
    QVERIFY(!form->Modified());
    common::TMovieHeader saved;
    platform::TMemoryStream file;
    const Bytes bytes = ReadFileBytes(path);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    QVERIFY(common::ReadMovieHeader(file, saved));
    QCOMPARE(int(saved.Version), 8);
    QCOMPARE(form->lblVersion->text(), QStringLiteral("8.0"));
    QCOMPARE(form->lblSceneSize->text(), QStringLiteral("320\u00D7240 px"));
    QCOMPARE(form->lblFrames->text(), QStringLiteral("1 frame (24 fps)"));
    QCOMPARE(Status(*form), QStringLiteral("edited.swf"));

    edit(9, 100, 50, 12);
    const std::string saveDir = files_->Path() + "/copies";
    SaveAsInto(*form, saveDir, QStringLiteral("copy"));
    QCOMPARE(form->Movie().Location, saveDir + "/copy.swf");
    QCOMPARE(form->lblVersion->text(), QStringLiteral("9.0"));
    QCOMPARE(form->lblSceneSize->text(), QStringLiteral("100\u00D750 px"));
    QCOMPARE(form->lblFrames->text(), QStringLiteral("1 frame (12 fps)"));
  }

  // A save that fails leaves the file that was there: a Save over a file that another program
  // holds falls back to Save As (cancelled here, which changes nothing); a Save As over it
  // reports the failure. (A write cut short half way is shown by the file work's own tests.)
  void failedSaveLeavesOldFile() {
    const std::string path = Write("held.swf", RedMovie());
    auto form = NewForm();
    form->OpenMovie(path);
    EditHeaderTo12Fps(*form);
    QVERIFY(form->Modified());

    auto holder = std::make_unique<platform::TFileStream>(path, platform::fmOpenRead | platform::fmShareExclusive);
    bool askedWhere = false;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      askedWhere = true;
      dialog.reject();
    });
    form->btnSave->trigger();
    QVERIFY(askedWhere);
    QCOMPARE(ReadFileBytes(path), RedMovie());
    QCOMPARE(FolderEntries(files_->Path()), (std::vector<std::string>{"held.swf", "program"}));
    QVERIFY(form->Modified());
    QCOMPARE(Status(*form), QStringLiteral("held.swf"));

    const std::string other = Write("other.swf", Movie({}, {Background(5, 5, 5)}));
    std::shared_ptr<SeenBox> replace, failure;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
      dialog.selectFile(Q(path));
      replace = ExpectMessageBox(QMessageBox::Yes, QStringLiteral("held.swf already exists"));
      failure = ExpectMessageBox(QMessageBox::Ok, QStringLiteral("There was"));
      Confirm(dialog);
    });
    form->btnSaveAs->trigger();
    TRY_VERIFY_WITHIN(failure && failure->seen, testsupport::LoadedMachineWaitMs);
    QVERIFY(replace->seen);
    QCOMPARE(failure->text, QStringLiteral("There was occurs a problem during saving to file."));
    QCOMPARE(failure->icon, QMessageBox::Critical);
    QCOMPARE(failure->title, QStringLiteral("Quillon"));
    QCOMPARE(ReadFileBytes(path), RedMovie());
    QCOMPARE(form->Movie().Location, path);
    QVERIFY(form->Modified());
    QCOMPARE(Status(*form), QStringLiteral("held.swf"));

    // Once the file is free again, Save writes it.
    holder.reset();
    form->btnSave->trigger();
    QVERIFY(!form->Modified());
    QCOMPARE(ReadFileBytes(path), form->Movie().Stream->Bytes());
    QCOMPARE(ReadFileBytes(other), Movie({}, {Background(5, 5, 5)}));
  }

  // The switch "service" registers the program in the registry; when it is the first argument
  // nothing is opened, when the movie comes first the movie opens as well.
  void serviceSwitch_data() {
    QTest::addColumn<bool>("switchFirst");
    QTest::newRow("switch first, then a movie") << true;
    QTest::newRow("a movie, then the switch") << false;
  }

  void serviceSwitch() {
    QFETCH(bool, switchFirst);
    const std::string movie = Write("start.swf", RedMovie());
    const std::vector<std::string> params =
        switchFirst ? std::vector<std::string>{"-service", movie} : std::vector<std::string>{movie, "/SERVICE"};
    const common::TCommandLine commandLine(programDir_ + "/quillon", params);
    auto form = app::CreateMainForm(commandLine);
    QVERIFY(!form->isVisible());
    const std::string appPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\quillon";
    QCOMPARE(HklmDefault(appPaths), programDir_ + "/quillon");
    platform::TRegistry classes(platform::TRootKey::HKEY_CLASSES_ROOT);
    for (const char* extension : {"\\.swf\\OpenWithProgids", "\\.swt\\OpenWithProgids", "\\.spl\\OpenWithProgids"}) {
      QVERIFY(classes.OpenKeyReadOnly(extension));
      QVERIFY(classes.ValueExists("ShockwaveFlash.ShockwaveFlash"));
    }
    QVERIFY(classes.OpenKeyReadOnly("\\ShockwaveFlash.ShockwaveFlash\\shell\\Korvish Quillon"));
    QCOMPARE(classes.ReadString(""), std::string("Open in Quillon"));
    QVERIFY(classes.OpenKeyReadOnly("\\ShockwaveFlash.ShockwaveFlash\\shell\\Korvish Quillon\\command"));
    QCOMPARE(classes.ReadString(""), "\"" + programDir_ + "/quillon\" \"%1\"");
    QCOMPARE(form->Movie().Location, switchFirst ? std::string() : movie);
  }

  // A registration that cannot be written (here: a registry folder the user may not write) ends
  // the start with the registry's error, so that the program's main block reports it and ends
  // before any window is shown; nothing is written.
  void serviceSwitchThatCannotRegister() {
    const std::string movie = Write("start.swf", RedMovie());
    const std::string registry = platform::RegistryDir();
    QVERIFY(::chmod(registry.c_str(), 0555) == 0);
    struct TWritableAgain {
      std::string dir;
      ~TWritableAgain() { ::chmod(dir.c_str(), 0755); }
    } writableAgain{registry};
    const testsupport::ScopedPermissionsApply apply;
    const common::TCommandLine commandLine(programDir_ + "/quillon", {movie, "-service"});
    bool raised = false;
    try {
      auto form = app::CreateMainForm(commandLine);
    } catch (const platform::ERegistryException&) {
      raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(FolderEntries(registry), std::vector<std::string>{});
  }

  // A first argument that names no file is ignored; one that is no movie shows the open error.
  void firstArgument() {
    {
      auto form = app::CreateMainForm(common::TCommandLine(programDir_ + "/quillon", {File("nothing.swf")}));
      QVERIFY(form->Movie().Location.empty());
      platform::TRegistry reg(platform::TRootKey::HKEY_LOCAL_MACHINE);
      QVERIFY(!reg.KeyExists("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\quillon"));
    }
    const std::string text = Write("readme.txt", testsupport::ToBytes("a text file that is no movie at all"));
    auto box = ExpectMessageBox();
    auto form = app::CreateMainForm(common::TCommandLine(programDir_ + "/quillon", {text}));
    QVERIFY(box->seen);
    QVERIFY(!form->isVisible());
    QVERIFY(form->Movie().Location.empty());
  }

  // The About dialog: the program's version, and the module in use against the installed player.
  void aboutDialog_data() {
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("no player installed") << false << QStringList{"Using", "0.6.0.0", "Installed", "(none)"};
    QTest::newRow("the installed player is the one in use") << true << QStringList{"Using", "0.6.0.0"};
  }

  void aboutDialog() {
    QFETCH(bool, registered);
    QFETCH(QStringList, rows);
    if (registered) RegisterInstalledPlayer(files_->Path(), 0, 6, 0, 0);
    auto form = NewForm();
    QStringList shown;
    QString version;
    RecordingShell shell;
    app::IDesktopShell* previous = app::SetDesktopShell(&shell);
    OnModal<app::TAboutDialog>([&](app::TAboutDialog& dialog) {
      version = dialog.lblAppVersion->text();
      QTest::mouseClick(dialog.lblLink, Qt::LeftButton);
      for (int i = 0; i < dialog.lvProperties->topLevelItemCount(); ++i) {
        shown << dialog.lvProperties->topLevelItem(i)->text(0) << dialog.lvProperties->topLevelItem(i)->text(1);
      }
      QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
      QCOMPARE(dialog.size(), QSize(367, 221));
      dialog.btnOk->click();
    });
    form->btnAbout->trigger();
    app::SetDesktopShell(previous);
    QCOMPARE(shell.opened, QStringList{QString::fromUtf8(app::MakerWebAddress)});
    QCOMPARE(version, QStringLiteral("Korvish\u00AE Quillon\u2122 Version 1.2.0.1050"));
    QCOMPARE(shown, rows);
  }

  // The player module: flash.fpc's first entry wins; a package without entries gives the
  // built-in module; without a package the built-in module is used.
  void playerModuleChoice() {
    const Bytes other = BundleOfVersion("0.7.1");
    WriteFileBytes(programDir_ + "/flash.fpc", Package("FPC", {{0, 7, 1, 0, other}, {0, 8, 0, 0, other}}));
    app::ProvidePlayerCode(programDir_);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00070100U);

    WriteFileBytes(programDir_ + "/flash.fpc", Package("FPC", {}));
    app::ProvidePlayerCode(programDir_);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);

    const Bytes whole = Package("FPC", {{0, 7, 1, 0, other}});
    WriteFileBytes(programDir_ + "/flash.fpc", Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    app::ProvidePlayerCode(programDir_);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);

    // An installed player older than the built-in module gives way to it.
    WriteFileBytes(programDir_ + "/flash.fpc", Package("FPC", {{0, 7, 1, 0, other}}));
    app::ProvidePlayerCode(programDir_);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00070100U);
    QVERIFY(platform::DeleteFile(programDir_ + "/flash.fpc"));
    RegisterInstalledPlayer(files_->Path(), 0, 5, 9, 9);
    app::ProvidePlayerCode(programDir_);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);

    // A package that cannot be read gives the built-in module.
    QVERIFY(!app::LoadPlayerCode(programDir_ + "/missing.fpc", {}, false));
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);

    // An installed player as new as the built-in module stays in use: the control keeps the
    // module it runs.
    WriteFileBytes(programDir_ + "/flash.fpc", Package("FPC", {{0, 7, 1, 0, other}}));
    app::ProvidePlayerCode(programDir_);
    QVERIFY(platform::DeleteFile(programDir_ + "/flash.fpc"));
    RegisterInstalledPlayer(files_->Path(), 0, 6, 0, 0);
    app::ProvidePlayerCode(programDir_);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00070100U);

    QVERIFY(app::LoadPlayerCode("PlayerCode", "BIN", true));
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);
  }

  // The placement the settings hold, with the start it was stored by.
  static QString StoredPlacement(int start) {
    platform::TRegistry reg;
    if (!reg.OpenKeyReadOnly("Software\\Korvish\\Quillon")) return QStringLiteral("no settings");
    return QStringLiteral("start %1: %2,%3 %4x%5 state %6")
        .arg(start)
        .arg(reg.ReadInteger("WindowLeft"))
        .arg(reg.ReadInteger("WindowTop"))
        .arg(reg.ReadInteger("WindowWidth"))
        .arg(reg.ReadInteger("WindowHeight"))
        .arg(reg.ReadInteger("WindowState"));
  }

  // Closing the window while maximized stores the restored rectangle and state 2, and the restored
  // window stays where it was over any number of starts: closed maximized as it came up, and
  // closed after being restored and maximized again. The frame's offset is not the same in both
  // states under every window manager: on this platform a full-screen window loses its frame, as a
  // maximized window does under managers that draw no border around it, and its restored position
  // must not move by the frame's width either (a full-screen window is stored as a normal one).
  void restoredPlacement_data() {
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<int>("stored");
    QTest::newRow("maximized") << Qt::WindowMaximized << 2;
    QTest::newRow("full screen") << Qt::WindowFullScreen << 0;
  }

  void restoredPlacement() {
    QFETCH(Qt::WindowState, state);
    QFETCH(int, stored);
    const QPoint place(100, 80);
    const QSize size(600, 420);
    const auto expected = [&](int start) {
      return QStringLiteral("start %1: %2,%3 %4x%5 state %6")
          .arg(start)
          .arg(place.x())
          .arg(place.y())
          .arg(size.width())
          .arg(size.height())
          .arg(stored);
    };
    for (int start = 1; start <= 3; ++start) {
      {
        auto form = NewForm();
        if (start == 1) {
          form->resize(size);
          form->move(place);
        } else {
          QCOMPARE(form->isMaximized(), stored == 2);
          if (start == 3) form->showNormal();
        }
        if (!(form->windowState() & state)) {
          TRY_COMPARE_WITHIN(form->pos(), place, testsupport::LoadedMachineWaitMs);
          QCOMPARE(form->size(), size);
          form->setWindowState(state);
        }
        // The state is the widget's at once; the platform's geometry follows.
        TRY_VERIFY_WITHIN(form->windowState() & state, testsupport::LoadedMachineWaitMs);
        TRY_VERIFY_WITHIN(form->size() != size, testsupport::LoadedMachineWaitMs);
      }
      QCOMPARE(StoredPlacement(start), expected(start));
    }
  }
};

int main(int argc, char** argv) {
  // The registry stand-in lives in a folder of its own, emptied before each test. The variable is
  // set before any thread runs: the web engine's threads read the environment.
  const TempDir registry;
  ::setenv("QUILLON_REGISTRY_DIR", registry.Path().c_str(), 1);
  app::TFlashPlayerControl::PrepareProcess();
  QApplication application(argc, argv);
  app::NameApplication();
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"

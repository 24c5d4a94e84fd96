#include "app/MainFrm.h"

#include "app/AboutDlg.h"
#include "app/MainPictures.h"
#include "app/MovieDlg.h"
#include "app/MovieDocument.h"
#include "app/PropertiesDlg.h"
#include "app/player/FlashPlayerControl.h"
#include "platform/Files.h"
#include "platform/Resources.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCursor>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace app {

using common::TMediaKind;

namespace {

// The player's scale mode, the hint and the picture of the fit toggle, by its checked state.
constexpr int FitScaleMode[2] = {TFlashPlayerControl::smNoScale, TFlashPlayerControl::smShowAll};
constexpr const char* FitHint[2] = {"Fit content", "Original size"};
constexpr int FitPicture[2] = {tpFitContent, tpOriginalSize};
// The volume, the hint and the picture of the sound toggle, by its checked state (checked: muted).
constexpr std::uint8_t SoundVolume[2] = {100, 0};
constexpr const char* SoundHint[2] = {"Mute", "Aloud"};
constexpr int SoundPicture[2] = {tpSoundOn, tpMuted};

// The byte of the volume movie that holds the volume it sets.
constexpr std::int64_t VolumeOffset = 135;

constexpr const char* NoMovieText = "No movie loaded";
constexpr const char* OpenFilter =
    "All Flash resources|*.swf;*.swt;*.spl;*.exe|Flash objects (*.swf;*.swt)|*.swf;*.swt|"
    "FutureSplash objects (*.spl)|*.spl|Flash projectors (*.exe)|*.exe";
constexpr const char* SaveErrorText = "There was occurs a problem during saving to file.";

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The name filters of a file dialog from a filter text of description and pattern pairs. The
// dialog reads the patterns from the parentheses at the end of each name, blank-separated, so
// each name ends in its pattern list: "Flash objects (*.swf *.swt)".
QStringList NameFilters(const std::string& filter) {
  std::vector<std::string> items;
  common::SplitToStrings(filter, "|", items, true, true);
  QStringList names;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    QString description = Q(items[i]);
    const qsizetype open = description.lastIndexOf(QStringLiteral(" ("));
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) description.truncate(open);
    names << description + QStringLiteral(" (") + Q(items[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                 QLatin1Char(')');
  }
  return names;
}

// The 1-based filter a file dialog has chosen.
int ChosenFilter(const QFileDialog& dialog, const QString& filter) {
  return static_cast<int>(dialog.nameFilters().indexOf(filter)) + 1;
}

// The 1-based type a save with the dialog's chosen filter writes: the movie when none is chosen.
int SavedType(const QFileDialog& dialog, const QString& filter) { return std::max(ChosenFilter(dialog, filter), 1); }

// Keeps the completion pop-ups of a file dialog that the window keeps for its whole life from
// outliving the dialog: they close when the dialog closes, and one that the dialog's folder
// listing would bring up late, while the dialog is hidden, is closed at once.
class TDialogCompletionGuard final : public QObject {
public:
  explicit TDialogCompletionGuard(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {
    connect(dialog, &QDialog::finished, this, [this] {
      for (QCompleter* completer : dialog_->findChildren<QCompleter*>()) {
        QAbstractItemView* popup = completer->popup();
        popup->removeEventFilter(this);
        popup->installEventFilter(this);
        popup->hide();
      }
    });
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !dialog_->isVisible()) {
      QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::hide, Qt::QueuedConnection);
    }
    return false;
  }

private:
  QFileDialog* dialog_;
};

// The save dialog. The window gives the file the extension of the chosen type after the dialog
// has closed, so the file written is not always the one whose name was typed ("foo.txt" is saved
// as "foo.swf"). The question about replacing an existing file is therefore asked here, about the
// file that will be written, in the dialog's own words; a No keeps the dialog open, as the
// dialog's own question does.
class TSaveFileDialog final : public QFileDialog {
public:
  // The file a save with the dialog's file name and chosen name filter writes.
  using TTarget = std::function<QString(const QString& fileName, const QString& nameFilter)>;

  TSaveFileDialog(QWidget* parent, TTarget target) : QFileDialog(parent), target_(std::move(target)) {
    setOption(QFileDialog::DontConfirmOverwrite);
  }

  void accept() override {
    const QStringList files = selectedFiles();
    // A folder is opened by the dialog, not saved to.
    if (!files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
      const QFileInfo target(target_(files.constFirst(), selectedNameFilter()));
      if ((target.exists() || target.isSymLink()) &&
          QMessageBox::warning(this, windowTitle(),
                               tr("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
      }
    }
    QFileDialog::accept();
  }

private:
  TTarget target_;
};

// The hourglass while a command works; the default cursor comes back when it ends.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QFrame* StatusSeparator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// ---- the drop target ---------------------------------------------------------------------------

// Takes the files dragged onto a widget (the player, with everything inside it) before the
// widget itself sees them, and hands their names to the window. While the files are dragged over
// it, the target answers that it would copy them whenever the source offers a copy, so a source
// is never told of a move it could carry out by deleting the files; a drag offered only as a move
// is accepted as one. The answer the handler gives to the drop decides what the source is told.
class TDropFileTarget final : public QObject {
public:
  using TDropEvent = std::function<void(const QStringList& files, Qt::DropAction& effect)>;

  TDropFileTarget(QWidget* target, TDropEvent onDrop) : target_(target), onDrop_(std::move(onDrop)) {
    target_->setAcceptDrops(true);
    qApp->installEventFilter(this);
  }
  ~TDropFileTarget() override { qApp->removeEventFilter(this); }
  TDropFileTarget(const TDropFileTarget&) = delete;
  TDropFileTarget& operator=(const TDropFileTarget&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || (widget != target_ && !target_->isAncestorOf(widget))) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    const QStringList files = FileNames(drag->mimeData());
    if (files.isEmpty()) {
      drag->ignore();
      return true;
    }
    if (type == QEvent::Drop) {
      Qt::DropAction effect = drag->dropAction();
      onDrop_(files, effect);
      drag->setDropAction(effect);
      drag->accept();
      return true;
    }
    if (drag->possibleActions() & Qt::CopyAction) {
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
    } else if (drag->possibleActions() & (Qt::MoveAction | Qt::LinkAction)) {
      drag->acceptProposedAction();
    } else {
      drag->ignore();
    }
    return true;
  }

private:
  static QStringList FileNames(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) files << url.toLocalFile();
    }
    return files;
  }

  QWidget* target_;
  TDropEvent onDrop_;
};

// ---- status-bar items --------------------------------------------------------------------------

TStatusLabel::TStatusLabel(const QString& objectName, const QString& hint, const QPixmap& picture,
                           int minWidth, QWidget* parent)
    : QLabel(parent), picture_(picture), minWidth_(minWidth) {
  setObjectName(objectName);
  setToolTip(hint);
  setTextFormat(Qt::PlainText);
}

QSize TStatusLabel::sizeHint() const {
  const int pictureWidth = picture_.isNull() ? 0 : picture_.width() + 4;
  // The text's advance, the margins on both sides and a few pixels that keep it from being cut.
  const int width = pictureWidth + fontMetrics().horizontalAdvance(text()) + 14;
  return {std::max(width, minWidth_), QLabel::sizeHint().height()};
}

QSize TStatusLabel::minimumSizeHint() const {
  const int pictureWidth = picture_.isNull() ? 0 : picture_.width() + 4;
  return {std::max(minWidth_, pictureWidth + 8), QLabel::minimumSizeHint().height()};
}

void TStatusLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect area = contentsRect().adjusted(4, 0, -4, 0);
  if (!picture_.isNull()) {
    painter.drawPixmap(area.left(), area.top() + (area.height() - picture_.height()) / 2, picture_);
    area.setLeft(area.left() + picture_.width() + 4);
  }
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// ---- creation and destruction ------------------------------------------------------------------

TMainForm::TMainForm(std::string programDir, QWidget* parent)
    : QMainWindow(parent), programDir_(std::move(programDir)) {
  CreateControls();
  FormCreate();
}

TMainForm::~TMainForm() {
  try {
    FormDestroy();
  } catch (const std::exception& error) {
    // The settings could not be written; the window goes away all the same.
    qWarning("%s", error.what());
  }
}

QAction* TMainForm::AddCommand(const char* name, const char* caption, int picture, const QKeySequence& shortcut,
                               void (TMainForm::*handler)()) {
  auto* action = new QAction(QIcon(ToolbarPicture(picture)), QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(QString::fromUtf8(caption));
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [this, handler] { Run([this, handler] { (this->*handler)(); }); });
  SpTBXToolbar1->addAction(action);
  return action;
}

void TMainForm::CreateControls() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromUtf8(ApplicationTitle));
  setWindowIcon(QIcon(LogoPicture()));
  setMinimumSize(373, 299);
  resize(510, 375);
  QFont tahoma = font();
  tahoma.setFamily(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);

  // The player's panel is made first, before the rest of the window: the player's web engine
  // starts and begins loading the player's page at once, and gets on with it (its helper process
  // starting up) while the window is built. The panel joins the window where it stands below, so
  // that the focus moves through the window in the order it was always laid out in.
  auto panel = std::make_unique<QFrame>();
  Panel = panel.get();
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFrameShape(QFrame::StyledPanel);
  Panel->setFrameShadow(QFrame::Sunken);
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  FlashPlayer = new TFlashPlayerControl(Panel);
  FlashPlayer->setObjectName(QStringLiteral("FlashPlayer"));
  panelLayout->addWidget(FlashPlayer);
  // The player's own Volume panel and the Sound toggle show one state: a change made in the
  // panel shows in the toggle and its setting.
  connect(FlashPlayer, &TFlashPlayerControl::PanelVolumeChanged, this,
          [this](int percent) { Run([this, percent] { PlayerPanelVolumeChange(percent); }); });

  // The toolbar, docked at the left edge.
  SpTBXToolbar1 = new QToolBar(QStringLiteral("Toolbar"), this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setMovable(false);
  SpTBXToolbar1->setFloatable(false);
  SpTBXToolbar1->setIconSize(QSize(24, 24));
  SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SpTBXToolbar1->setMinimumWidth(48);
  addToolBar(Qt::LeftToolBarArea, SpTBXToolbar1);

  actOpen = new QAction(QIcon(ToolbarPicture(tpOpen)), QStringLiteral("Open..."), this);
  actOpen->setObjectName(QStringLiteral("actOpen"));
  actOpen->setToolTip(QStringLiteral("Open..."));
  actOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(actOpen, &QAction::triggered, this, [this] { Run([this] { btnOpenClick(); }); });
  btnOpen = new QToolButton(SpTBXToolbar1);
  btnOpen->setObjectName(QStringLiteral("btnOpen"));
  btnOpen->setDefaultAction(actOpen);
  btnOpen->setIconSize(QSize(24, 24));
  btnOpen->setAutoRaise(true);
  SpTBXToolbar1->addWidget(btnOpen);
  MRUMenu = new QMenu(btnOpen);
  MRUMenu->setObjectName(QStringLiteral("MRUList"));
  connect(MRUMenu, &QMenu::aboutToShow, this, [this] {
    FlashPlayer->CloseContextMenu();
    Run([this] { btnOpenInitPopup(); });
  });

  SpTBXToolbar1->addSeparator();
  btnSave = AddCommand("btnSave", "Save", tpSave, QKeySequence(Qt::CTRL | Qt::Key_S), &TMainForm::btnSaveClick);
  btnSaveAs = AddCommand("btnSaveAs", "Save as...", tpSaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                         &TMainForm::btnSaveAsClick);
  SpTBXToolbar1->addSeparator();
  btnProperties = AddCommand("btnProperties", "Properties", tpProperties, QKeySequence(Qt::SHIFT | Qt::Key_I),
                             &TMainForm::btnPropertiesClick);
  btnEditScene = AddCommand("btnEditScene", "Edit movie properties...", tpEditScene,
                            QKeySequence(Qt::CTRL | Qt::Key_E), &TMainForm::btnEditSceneClick);
  SpTBXToolbar1->addSeparator();
  btnFitContent = AddCommand("btnFitContent", "Fit content", tpFitContent, QKeySequence(Qt::CTRL | Qt::Key_F),
                             &TMainForm::btnFitContentClick);
  btnFitContent->setCheckable(true);
  btnSound = AddCommand("btnSound", "Sound", tpSoundOn, QKeySequence(Qt::CTRL | Qt::Key_M), &TMainForm::btnSoundClick);
  btnSound->setCheckable(true);
  SpTBXToolbar1->addSeparator();
  btnAbout = AddCommand("btnAbout", "About", tpAbout, QKeySequence(), &TMainForm::btnAboutClick);
  btnSave->setEnabled(false);
  btnSaveAs->setEnabled(false);
  btnProperties->setEnabled(false);
  btnEditScene->setEnabled(false);

  // The player fills the rest of the window.
  setCentralWidget(panel.release());

  // The status bar.
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("SpTBXStatusBar1"));
  bar->setFixedHeight(25);
  bar->setSizeGripEnabled(true);
  lblVersion = new TStatusLabel(QStringLiteral("lblVersion"), QStringLiteral("Stream version"),
                                StatusPicture(spVersion), 0, bar);
  lblStatus = new TStatusLabel(QStringLiteral("lblStatus"), QStringLiteral("Status"), QPixmap(), 185, bar);
  lblStatus->setText(QString::fromUtf8(NoMovieText));
  lblSceneSize = new TStatusLabel(QStringLiteral("lblSceneSize"), QStringLiteral("Scene size"),
                                  StatusPicture(spSceneSize), 115, bar);
  lblSceneSize->setText(QStringLiteral(" "));
  lblFrames = new TStatusLabel(QStringLiteral("lblFrames"), QStringLiteral("Movie frames"), StatusPicture(spFrames),
                               145, bar);
  lblFrames->setText(QStringLiteral(" "));
  auto* spacer = new QWidget(bar);
  spacer->setFixedWidth(14);
  bar->addWidget(lblVersion);
  bar->addWidget(lblStatus, 1);
  bar->addPermanentWidget(spacer);
  bar->addPermanentWidget(StatusSeparator(bar));
  bar->addPermanentWidget(lblSceneSize);
  bar->addPermanentWidget(StatusSeparator(bar));
  bar->addPermanentWidget(lblFrames);

  // The file dialogs are the toolkit's own, so that the save dialog can change the file name's
  // extension when another type is chosen.
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  OpenDialog->setNameFilters(NameFilters(OpenFilter));
  SaveDialog = new TSaveFileDialog(this, [this](const QString& fileName, const QString& nameFilter) {
    return Q(SaveTarget(S(fileName), nameFilter));
  });
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  connect(SaveDialog, &QFileDialog::filterSelected, this, [this] { Run([this] { SaveDialogTypeChange(); }); });
  new TDialogCompletionGuard(OpenDialog);
  new TDialogCompletionGuard(SaveDialog);

  dropFile_ = std::make_unique<TDropFileTarget>(
      FlashPlayer, [this](const QStringList& files, Qt::DropAction& effect) { DropFileDrop(files, effect); });
}

void TMainForm::FormCreate() {
  SetModified(false);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect workArea = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  settings_ = std::make_unique<common::TSettings>(common::TWorkArea{workArea.width(), workArea.height()});
  try {
    settings_->Load();
  } catch (const std::exception& error) {
    // A value of the wrong kind ends the load; what was read before it stays.
    ShowException(error);
  }
  ApplyPlacement();

  stream_ = std::make_unique<platform::TMemoryStream>();
  movie_.Stream = stream_.get();

  projectors_ = {};
  (void)common::ReadFlashPackage(programDir_ + "/flash.fps", projectors_);
  saveFilter_ = SaveDialogFilter(projectors_);

  mruList_.SetMaxItems(settings_->MaxRecent);
  for (auto it = settings_->Recent.rbegin(); it != settings_->Recent.rend(); ++it) mruList_.Add(*it);
  RebuildRecentMenu();
  UpdateOpenDropDown();

  Run([this] {
    platform::TResourceStream idle("PlayerImage", "BIN");
    FlashPlayer->LoadMovie(0, idle);
  });
  btnFitContent->setChecked(settings_->FitContent);
  Run([this] { btnFitContentClick(); });
  btnSound->setChecked(settings_->Mute);
  Run([this] { btnSoundClick(); });
}

void TMainForm::FormDestroy() {
  if (!settings_) return;
  settings_->Recent.clear();
  for (const TMRUItem& item : mruList_.Items()) settings_->Recent.push_back(item.FileName);
  StorePlacement();
  settings_->Save();
}

void TMainForm::ApplyPlacement() {
  resize(settings_->WindowWidth, settings_->WindowHeight);
  move(settings_->WindowLeft, settings_->WindowTop);
  restored_ = QRect(settings_->WindowLeft, settings_->WindowTop, settings_->WindowWidth, settings_->WindowHeight);
  switch (settings_->WindowState) {
    case common::TWindowState::wsMaximized:
      setWindowState(windowState() | Qt::WindowMaximized);
      break;
    case common::TWindowState::wsMinimized:
      setWindowState(windowState() | Qt::WindowMinimized);
      break;
    case common::TWindowState::wsNormal:
      break;
  }
}

bool TMainForm::IsRestored() const {
  return !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

void TMainForm::NoteRestoredPlacement() {
  if (IsRestored()) restored_ = QRect(pos(), size());
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  NoteRestoredPlacement();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  NoteRestoredPlacement();
}

void TMainForm::StorePlacement() {
  // The restored rectangle, so that a maximized window keeps its normal size, in the terms the
  // next start applies it with: the frame's corner as move() places it and the client size as
  // resize() sets it, which pos() and size() give back unchanged. A window in another state
  // stores the placement it last had while restored. Its normalGeometry() would not do: it holds
  // the client area's corner for a window that was shown restored but the frame's corner for one
  // maximized before it was first shown, and the frame of a maximized or full-screen window is
  // not always the frame of the restored one (many window managers draw no border around a
  // maximized window), so no offset read in that state turns one into the other.
  NoteRestoredPlacement();
  if (restored_.isValid()) {
    settings_->WindowWidth = restored_.width();
    settings_->WindowHeight = restored_.height();
    settings_->WindowLeft = restored_.x();
    settings_->WindowTop = restored_.y();
  }
  if (windowState() & Qt::WindowMinimized) {
    settings_->WindowState = common::TWindowState::wsMinimized;
  } else if (windowState() & Qt::WindowMaximized) {
    settings_->WindowState = common::TWindowState::wsMaximized;
  } else {
    settings_->WindowState = common::TWindowState::wsNormal;
  }
}

// ---- errors ------------------------------------------------------------------------------------

void TMainForm::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TMainForm::ShowError(const QString& text) {
  FlashPlayer->CloseContextMenu();
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

void TMainForm::ShowWarning(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("WarningBox"));
  box.exec();
}

void TMainForm::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const platform::Exception*>(&error);
  ShowError(Q(own != nullptr ? own->Message() : std::string(error.what())));
}

// ---- the document ------------------------------------------------------------------------------

void TMainForm::SetModified(bool value) {
  modified_ = value;
  if (btnSave != nullptr) btnSave->setEnabled(value);
}

void TMainForm::ShowMovieInfo() {
  lblVersion->setText(Q(VersionCaption(movie_.Info)));
  lblSceneSize->setText(Q(SceneSizeCaption(movie_.Info)));
  lblFrames->setText(Q(FramesCaption(movie_.Info)));
}

void TMainForm::ShowFileName(const std::string& location) {
  lblStatus->setText(location.empty() ? QString::fromUtf8(NoMovieText) : Q(platform::ExtractFileName(location)));
}

void TMainForm::OpenMovie(const std::string& path) {
  try {
    const TWaitCursor wait;
    LoadMovie(path);
    settings_->LastOpenFlashDir = platform::ExtractFileDir(path);
    btnSaveAs->setEnabled(true);
    btnProperties->setEnabled(true);
    btnEditScene->setEnabled(true);
    AddRecentFile(path);
    btnFitContentClick();
  } catch (const std::exception& error) {
    ShowError(Q(OpenErrorMessage(path, error)));
    return;
  }
  // A movie cut short opens, and the user learns once that part of it is missing.
  if (!cutNotice_.empty()) ShowWarning(Q(std::exchange(cutNotice_, {})));
}

void TMainForm::LoadMovie(const std::string& path) {
  struct TShowFileNameAtEnd {
    TMainForm& form;
    ~TShowFileNameAtEnd() { form.ShowFileName(form.movie_.Location); }
  } showFileName{*this};

  cutNotice_.clear();
  lblStatus->setText(QStringLiteral("Loading..."));
  platform::TMemoryStream loaded;
  const TMediaKind media = common::ReadMovieOrProjectorFile(path, loaded);
  if (media == TMediaKind::mkNone) throw common::EInvalidSWDMedia();
  // A document whose header cannot be read (a "CWS" movie below version 6, a projector that
  // carries no movie) is refused here, before anything of the document changes.
  common::TMovieInfo info;
  if (!common::ReadMovieInfo(loaded, info)) throw common::EInvalidSWDMedia();
  // Likewise a movie whose body cannot be read (cut short, damaged compressed data).
  const TLoadedMovie body = ReadLoadedMovie(loaded);
  const std::int32_t background = body.BackgroundColor;

  movie_.Location = path;
  lblStatus->setText(QStringLiteral("Assigning..."));
  stream_->Clear();
  stream_->LoadFromStream(loaded);
  movie_.Media = media;
  lblStatus->setText(QStringLiteral("Reading properties..."));
  movie_.Info = info;
  FlashPlayer->SetBackgroundColor(common::RGBToBGR(background));
  ShowMovieInfo();
  lblStatus->setText(QStringLiteral("Starting..."));
  FlashPlayer->LoadMovie(0, *stream_);
  FlashPlayer->Play();
  cutNotice_ = body.Cut ? CutMovieText(platform::ExtractFileName(path), body) : std::string();
}

void TMainForm::btnSaveClick() {
  try {
    const TWaitCursor wait;
    lblStatus->setText(QStringLiteral("Saving..."));
    WriteMovie(movie_.Location, movie_.Media, *stream_);
    DocumentSaved();
  } catch (const std::exception&) {
    // A save that fails asks where to save instead.
    btnSaveAsClick();
  }
}

void TMainForm::btnSaveAsClick() {
  const int preselected = PreselectedSaveFilter(projectors_, movie_.Info.Version);
  const QStringList filters = NameFilters(saveFilter_);
  SaveDialog->setNameFilters(filters);
  SaveDialog->selectNameFilter(filters.value(preselected - 1));
  // The folder saved to last, or the open movie's own folder while none is remembered.
  const std::string folder =
      settings_->LastSaveFlashDir.empty() ? platform::ExtractFileDir(movie_.Location) : settings_->LastSaveFlashDir;
  if (!folder.empty()) SaveDialog->setDirectory(Q(folder));
  SaveDialog->selectFile(
      Q(platform::ChangeFileExt(platform::ExtractFileName(movie_.Location), SaveExtension(preselected))));
  FlashPlayer->CloseContextMenu();
  if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) {
    ShowFileName(movie_.Location);
    return;
  }
  const int filter = SavedType(*SaveDialog, SaveDialog->selectedNameFilter());
  const std::string target = SaveTarget(S(SaveDialog->selectedFiles().constFirst()), SaveDialog->selectedNameFilter());

  const TWaitCursor wait;
  try {
    lblStatus->setText(QStringLiteral("Saving..."));
    if (filter == 1) {
      WriteMovie(target, TMediaKind::mkSWF, *stream_);
    } else {
      // A projector saved from a projector keeps its permission bits; a movie saved as one
      // becomes a program.
      WriteMovieAs(target, TMediaKind::mkProjector, programDir_ + "/flash.fps",
                   projectors_.Entries.at(static_cast<std::size_t>(filter - 2)), *stream_,
                   movie_.Media == TMediaKind::mkProjector ? movie_.Location : std::string());
    }
    movie_.Location = target;
    movie_.Media = filter == 1 ? TMediaKind::mkSWF : TMediaKind::mkProjector;
    DocumentSaved();
  } catch (const std::exception&) {
    ShowFileName(movie_.Location);
    ShowError(QString::fromUtf8(SaveErrorText));
  }
}

void TMainForm::DocumentSaved() {
  // A cut movie was written with the length it holds: the document states it too, so that it
  // describes the file it now is.
  if (StoreHeldLength(*stream_)) common::ReadMovieInfo(*stream_, movie_.Info);
  AddRecentFile(movie_.Location);
  settings_->LastSaveFlashDir = platform::ExtractFileDir(movie_.Location);
  SetModified(false);
  // The file now holds the header as edited: the status bar describes the file.
  ShowMovieInfo();
  ShowFileName(movie_.Location);
}

std::string TMainForm::SaveTarget(const std::string& fileName, const QString& nameFilter) const {
  return platform::ChangeFileExt(fileName, SaveExtension(SavedType(*SaveDialog, nameFilter)));
}

void TMainForm::SaveDialogTypeChange() {
  const std::string extension = FilterExtension(saveFilter_, ChosenFilter(*SaveDialog, SaveDialog->selectedNameFilter()));
  const QStringList current = SaveDialog->selectedFiles();
  if (extension.empty() || current.isEmpty()) return;
  SaveDialog->selectFile(Q(platform::ChangeFileExt(platform::ExtractFileName(S(current.constFirst())), extension)));
}

void TMainForm::btnEditSceneClick() {
  TMovieDialog dialog(movie_, this);
  dialog.setObjectName(QStringLiteral("MovieDialog"));
  FlashPlayer->CloseContextMenu();
  if (!dialog.Execute()) return;
  const TWaitCursor wait;
  lblStatus->setText(QStringLiteral("Updating properties..."));

  common::TMovieHeader header;
  header.Version = dialog.SelectedVersion();
  const common::TMovieRect rect = dialog.FrameRect();
  header.Xmin = rect.Xmin;
  header.Xmax = rect.Xmax;
  header.Ymin = rect.Ymin;
  header.Ymax = rect.Ymax;
  header.FrameRate = static_cast<float>(dialog.FrameRate());
  bool compress = false;
  if (header.Version >= 6) {
    switch (dialog.CompressionIndex()) {
      case 1:
        compress = true;
        break;
      case 2:
        compress = false;
        break;
      default:
        compress = movie_.Info.Compressed;
        break;
    }
  }

  platform::TMemoryStream rewritten;
  RewriteMovieHeader(*stream_, rewritten, header, compress);
  stream_->Clear();
  stream_->LoadFromStream(rewritten);
  common::ReadMovieInfo(*stream_, movie_.Info);
  lblStatus->setText(QStringLiteral("Restarting..."));
  FlashPlayer->LoadMovie(0, *stream_);  // the load closes the player's menu too
  ShowFileName(movie_.Location);
  SetModified(true);
}

// ---- view, sound and the other commands --------------------------------------------------------

void TMainForm::btnFitContentClick() {
  const int checked = btnFitContent->isChecked() ? 1 : 0;
  if (!movie_.Location.empty()) FlashPlayer->SetScaleMode(FitScaleMode[checked]);
  btnFitContent->setToolTip(QString::fromUtf8(FitHint[checked]));
  btnFitContent->setIcon(QIcon(ToolbarPicture(FitPicture[checked])));
  settings_->FitContent = checked == 1;
}

void TMainForm::btnSoundClick() {
  // The setting follows the toggle even when the volume movie cannot be loaded.
  const int checked = ShowSoundState();
  LoadVolumeMovie(SoundVolume[checked]);
}

int TMainForm::ShowSoundState() {
  const int checked = btnSound->isChecked() ? 1 : 0;
  btnSound->setToolTip(QString::fromUtf8(SoundHint[checked]));
  btnSound->setIcon(QIcon(ToolbarPicture(SoundPicture[checked])));
  settings_->Mute = checked == 1;
  return checked;
}

// The toggle is checked while the player plays at volume 0; the player keeps the volume set in
// its panel (a level between 0 and 100 shows as sound on), so no volume movie is loaded.
void TMainForm::PlayerPanelVolumeChange(int percent) {
  btnSound->setChecked(percent == 0);
  ShowSoundState();
}

void TMainForm::LoadVolumeMovie(std::uint8_t volume) {
  platform::TResourceStream resource("SetVolume", "BIN");
  platform::TMemoryStream movie;
  movie.LoadFromStream(resource);
  if (movie.Size() <= VolumeOffset) throw platform::EReadError("The volume movie is too short.");
  movie.Memory()[VolumeOffset] = volume;
  movie.SetPosition(0);
  FlashPlayer->LoadMovie(1, movie);
}

void TMainForm::btnPropertiesClick() {
  const TColor color = common::BGRToRGB(FlashPlayer->BackgroundColor());
  TPropertiesDialog dialog(movie_, color, this);
  dialog.setObjectName(QStringLiteral("PropertiesDialog"));
  FlashPlayer->CloseContextMenu();
  dialog.exec();
}

void TMainForm::btnAboutClick() {
  TAboutDialog dialog(this);
  FlashPlayer->CloseContextMenu();
  dialog.exec();
}

void TMainForm::btnOpenClick() {
  if (!settings_->LastOpenFlashDir.empty()) OpenDialog->setDirectory(Q(settings_->LastOpenFlashDir));
  FlashPlayer->CloseContextMenu();
  if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) return;
  OpenMovie(S(OpenDialog->selectedFiles().constFirst()));
}

// ---- the recent files --------------------------------------------------------------------------

void TMainForm::AddRecentFile(const std::string& fileName) {
  mruList_.Add(fileName);
  RebuildRecentMenu();
  UpdateOpenDropDown();
}

void TMainForm::RebuildRecentMenu() {
  MRUMenu->clear();
  for (const TMRUItem& item : mruList_.Items()) {
    QAction* action = MRUMenu->addAction(Q(item.Caption));
    const std::string fileName = item.FileName;
    action->setData(Q(fileName));
    connect(action, &QAction::triggered, this, [this, fileName] { Run([this, fileName] { MRUListClick(fileName); }); });
  }
}

void TMainForm::UpdateOpenDropDown() {
  if (mruList_.Count() > 0) {
    btnOpen->setMenu(MRUMenu);
    btnOpen->setPopupMode(QToolButton::MenuButtonPopup);
  } else {
    btnOpen->setMenu(nullptr);
    btnOpen->setPopupMode(QToolButton::DelayedPopup);
  }
}

void TMainForm::btnOpenInitPopup() {
  const QList<QAction*> actions = MRUMenu->actions();
  for (int i = 0; i < mruList_.Count() && i < actions.size(); ++i) {
    TMRUItem& item = mruList_.Item(i);
    item.Enabled = platform::FileExists(item.FileName);
    item.Caption = TidyRecentCaption(item.Caption);
    actions[i]->setEnabled(item.Enabled);
    actions[i]->setText(Q(item.Caption));
  }
}

void TMainForm::MRUListClick(const std::string& fileName) { OpenMovie(fileName); }

void TMainForm::DropFileDrop(const QStringList& files, Qt::DropAction& effect) {
  if (!files.isEmpty()) OpenMovie(S(files.constFirst()));
  // The source deletes what was moved: a move is answered as no action at all, anything else as
  // a copy, so the dropped file always stays where it was.
  effect = effect == Qt::MoveAction ? Qt::IgnoreAction : Qt::CopyAction;
}

}  // namespace app

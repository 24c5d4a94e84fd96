// TMainForm: the one window of the desktop program. It holds one document (a movie, or the movie
// of a projector), plays it in the hosted player, shows what its header says in the status bar,
// edits the header and saves the document as a movie or a projector. The window is a list of
// small verbs; the file work lives in MovieDocument.
#pragma once

#include "app/RecentFiles.h"
#include "common/AppSettings.h"
#include "common/SWFMedia.h"
#include "common/SWFUtils.Packer.h"
#include "platform/Streams.h"

#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QFrame;
class QMenu;
class QMoveEvent;
class QResizeEvent;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace app {

class TFlashPlayerControl;
class TDropFileTarget;

// The caption of the application: the title of the main window and of every message box.
inline constexpr const char* ApplicationTitle = "Quillon";

// A status-bar item: a text with an optional picture in front of it, cut with an ellipsis at the
// end when the item is too narrow. text() is always the whole text.
class TStatusLabel final : public QLabel {
  Q_OBJECT
public:
  TStatusLabel(const QString& objectName, const QString& hint, const QPixmap& picture, int minWidth,
               QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap picture_;
  int minWidth_;
};

class TMainForm final : public QMainWindow {
  Q_OBJECT
public:
  // Creates the window (FormCreate): loads the settings, applies the stored placement, reads the
  // projector package flash.fps of `programDir` (the program's folder, without a trailing
  // separator), fills the recent-file list, shows the idle picture and applies the two toggles.
  // The window is not shown.
  explicit TMainForm(std::string programDir, QWidget* parent = nullptr);
  // Saves the settings (FormDestroy).
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // ---- the document ----
  // Opens a movie or a projector: every way of opening a file ends here. Reports every failure
  // in a message box; raises nothing.
  void OpenMovie(const std::string& path);
  // Reads the file into the document, fills the status bar and starts the movie. Raises on
  // failure.
  void LoadMovie(const std::string& path);
  void SetModified(bool value);

  const common::TSWFData& Movie() const { return movie_; }
  bool Modified() const { return modified_; }
  const common::TFlashPackage& Projectors() const { return projectors_; }
  const TMRUList& MRUList() const { return mruList_; }
  common::TSettings& Settings() { return *settings_; }
  // The save dialog's filter as it stands ("|"-separated description and pattern pairs).
  const std::string& SaveFilter() const { return saveFilter_; }

  // ---- commands (the handlers of the toolbar, the dialogs and the drop target) ----
  void btnOpenClick();
  void btnOpenInitPopup();
  void MRUListClick(const std::string& fileName);
  void btnSaveClick();
  void btnSaveAsClick();
  void SaveDialogTypeChange();
  void btnPropertiesClick();
  void btnEditSceneClick();
  void btnFitContentClick();
  void btnSoundClick();
  void btnAboutClick();
  // The files dropped on the player; `effect` is the drop action asked for and answered: none
  // for a move, a copy for anything else.
  void DropFileDrop(const QStringList& files, Qt::DropAction& effect);

  // ---- the controls, named as the form names them ----
  QToolBar* SpTBXToolbar1 = nullptr;
  QToolButton* btnOpen = nullptr;
  QMenu* MRUMenu = nullptr;
  QAction* actOpen = nullptr;
  QAction* btnSave = nullptr;
  QAction* btnSaveAs = nullptr;
  QAction* btnProperties = nullptr;
  QAction* btnEditScene = nullptr;
  QAction* btnFitContent = nullptr;
  QAction* btnSound = nullptr;
  QAction* btnAbout = nullptr;
  QFrame* Panel = nullptr;
  TFlashPlayerControl* FlashPlayer = nullptr;
  TStatusLabel* lblVersion = nullptr;
  TStatusLabel* lblStatus = nullptr;
  TStatusLabel* lblSceneSize = nullptr;
  TStatusLabel* lblFrames = nullptr;
  QFileDialog* OpenDialog = nullptr;
  QFileDialog* SaveDialog = nullptr;

protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void CreateControls();
  void FormCreate();
  void FormDestroy();
  QAction* AddCommand(const char* name, const char* caption, int picture, const QKeySequence& shortcut,
                      void (TMainForm::*handler)());
  // Runs a command; what it raises is shown as the application shows an error.
  void Run(const std::function<void()>& command);
  void ShowError(const QString& text);
  void ShowWarning(const QString& text);
  void ShowException(const std::exception& error);

  void LoadVolumeMovie(std::uint8_t volume);
  // The Sound toggle's hint and picture for its checked state, and the Mute setting; the checked
  // state (1 muted, 0 not).
  int ShowSoundState();
  // The user changed the volume in the player's own Volume panel (0 while muted there).
  void PlayerPanelVolumeChange(int percent);
  void AddRecentFile(const std::string& fileName);
  void RebuildRecentMenu();
  void UpdateOpenDropDown();
  void ShowFileName(const std::string& location);
  // The version, scene size and frames of the document's header in the status bar.
  void ShowMovieInfo();
  // What follows a save that wrote the document to movie_.Location: the document describes the
  // file written, the file joins the recent list, its folder is the one saved to last, and the
  // document is no longer modified.
  void DocumentSaved();
  // The file a Save As writes for the dialog's file name and chosen name filter: the name with the
  // extension of the chosen type.
  std::string SaveTarget(const std::string& fileName, const QString& nameFilter) const;
  void ApplyPlacement();
  void StorePlacement();
  bool IsRestored() const;
  void NoteRestoredPlacement();

  std::string programDir_;
  // Set by LoadMovie when the movie it loaded is cut short; OpenMovie shows it once and clears it.
  std::string cutNotice_;
  bool modified_ = false;
  std::unique_ptr<common::TSettings> settings_;
  std::unique_ptr<platform::TMemoryStream> stream_;
  common::TSWFData movie_;
  common::TFlashPackage projectors_;
  std::string saveFilter_;
  TMRUList mruList_;
  std::unique_ptr<TDropFileTarget> dropFile_;
  // The window's restored placement as ApplyPlacement applies it: the frame's top-left corner
  // (move) and the client area's size (resize). Kept while the window is restored, so that a
  // maximized or minimized window still knows it.
  QRect restored_;
};

}  // namespace app

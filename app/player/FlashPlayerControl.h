// TFlashPlayerControl: the hosted movie player of the desktop program.
//
// A widget that plays Flash movies. Inside it a web view runs the player module, a WebAssembly
// SWF player; everything the view shows (its page, the module's files, the movie) is served from
// memory through the URL scheme "quillon:", and every request for another scheme is refused, so
// a movie never reaches the network.
//
// What the main window calls, in the order of its life:
//
//   main():
//     TFlashPlayerControl::PrepareProcess();          // before the QApplication exists
//     QApplication app(argc, argv);
//     platform::TResourceStream code("PlayerCode", "BIN");
//     TFlashPlayerControl::SetPlayerModule(code);      // or the first entry of flash.fpc
//
//   the window:
//     FlashPlayer = new TFlashPlayerControl(panel);   // the form settings are the defaults below
//     FlashPlayer->SetBackgroundColor(0xFFFFFF);       // 0xRRGGBB, -1 for the movie's own
//     FlashPlayer->LoadMovie(0, movieStream);          // copies the stream's whole content
//     FlashPlayer->Play();
//     FlashPlayer->SetScaleMode(0);                    // 0 show all, 3 no scale
//     FlashPlayer->LoadMovie(1, volumeMovie);          // SetVolume, patched: sets the volume
//     FlashPlayer->BackgroundColor();                  // for the properties dialog
//     FlashPlayer->CloseContextMenu();                 // before any dialog of the window opens
//     connect(FlashPlayer, &PanelVolumeChanged, ...);  // the volume set in the player's panel
//     TFlashPlayerControl::ModuleVersion();            // for the About dialog
//
// The player works asynchronously: calls return at once and take effect once the page and the
// module are up (about a second for the first movie, mostly the compilation of the WebAssembly
// build; later loads take a fraction of that). Until then the control keeps what it was asked
// for; its getters always answer with the values set. The signals tell a caller (and the tests)
// when something has happened on the page.
//
// The player takes its settings when a movie loads. Changing a setting while a movie is shown
// loads that movie's bytes again (from its first frame), once for any number of changes made in
// one go; a movie loaded right after the changes is loaded only once.
//
// Of loads that follow each other faster than the player takes them, the last one wins: its movie
// is the one shown, with the settings of the moment, and FirstFrameDrawn comes for it. A movie
// loaded before it may be shown (and reported) for a moment, or not at all.
#pragma once

#include "PlayerModule.h"

#include "platform/Streams.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;

namespace app {

class TPlayerPage;
class TPlayerSchemeHandler;
class TPlayerRequestGuard;

class TFlashPlayerControl final : public QWidget {
  Q_OBJECT

public:
  // Scale modes (ScaleMode); Scale names them "ShowAll", "NoBorder", "ExactFit", "NoScale".
  enum : int { smShowAll = 0, smNoBorder = 1, smExactFit = 2, smNoScale = 3 };
  // Alignment flags (AlignMode); 0 centres the movie.
  enum : int { amLeft = 1, amRight = 2, amTop = 4, amBottom = 8 };

  // Prepares the process for the web engine. Call once, before the QApplication is created:
  // registers the URL scheme, lets the web engine share OpenGL contexts, and turns Chromium's
  // sandbox off when, and only when, the process runs as root (Chromium refuses to start there
  // with it; everywhere else the sandbox stays on).
  static void PrepareProcess();

  // The player module for the controls created from now on (process-wide, like the pack's module
  // source). Reads the whole content of the stream, whatever its position; the caller keeps and
  // frees its stream. Raises EFlashPlayerError for bytes that are no player bundle, and then
  // keeps the module it had. Until a module is handed over there is none: the platform has no
  // installed player.
  static void SetPlayerModule(platform::TStream& stream);
  // The version of the module in use: major in bits 24-31, minor 16-23, release 8-15, build 0-7
  // (0.6.0 is 0x00060000); 0 when there is none.
  static std::uint32_t ModuleVersion();
  static std::shared_ptr<const TPlayerModule> PlayerModule();

  explicit TFlashPlayerControl(QWidget* parent = nullptr);
  ~TFlashPlayerControl() override;
  TFlashPlayerControl(const TFlashPlayerControl&) = delete;
  TFlashPlayerControl& operator=(const TFlashPlayerControl&) = delete;

  // Loads a movie from the stream's whole content (the control copies it, whatever the stream's
  // position; the caller keeps its stream). Layer 0 is the movie shown, replacing the one before;
  // it starts playing when Playing is set, otherwise it stands on its first frame until Play.
  // Layer 1 carries only the volume movie: the player has no second layer, so the control applies
  // the volume that movie's script sets (ReadMovieVolume) to the player's sound. Raises
  // EFlashPlayerError for another layer, for bytes that are no movie ("FWS", "CWS" or "ZWS" with
  // a whole header), for a layer 1 movie that sets no volume, and when no module was handed over;
  // the control then shows what it showed before. A movie that the player itself cannot play is
  // reported by LoadFailed.
  void LoadMovie(int layer, platform::TStream& stream);

  // Runs the movie of layer 0 from where it stands; Stop halts it there. Both set Playing.
  void Play();
  void Stop();

  // ---- form settings (the defaults are the main window's form settings) -----------------------
  // A value outside a setting's range raises EFlashPlayerError and changes nothing.
  // Whether a movie runs: the state a loaded movie starts in. Default false. A movie loaded while
  // not playing still runs until its first frame is on the screen (a player paused before that
  // shows nothing), so on a slow machine it may stand a frame or two after its first.
  bool Playing() const { return playing_; }
  void SetPlaying(bool playing);
  // 0 show all (fit, keeping proportions), 1 no border, 2 exact fit, 3 no scale. Default 3.
  int ScaleMode() const { return scaleMode_; }
  void SetScaleMode(int mode);
  QString Scale() const;
  void SetScale(const QString& scale);
  // amLeft | amRight | amTop | amBottom; 0 centres. Default 0.
  int AlignMode() const { return alignMode_; }
  void SetAlignMode(int mode);
  // 0xRRGGBB drawn behind the movie, or -1 for the movie's own colour. Reading gives the colour
  // set, or with -1 the colour of the movie shown once the player has read it (-1 before).
  std::int32_t BackgroundColor() const;
  void SetBackgroundColor(std::int32_t color);
  // 0 low, 1 high, 2 auto-low, 3 auto-high (the player has no automatic switching: the auto
  // modes start and stay at their level). Default 1.
  // Quality and Quality2 are two faces of one setting: "Medium" and "Best" read as 1.
  int Quality() const;
  void SetQuality(int quality);
  // "Low", "Medium", "High", "Best", "AutoLow" or "AutoHigh" (any letter case). Default "High".
  QString Quality2() const { return quality2_; }
  void SetQuality2(const QString& quality);
  // The player's context menu with its movie commands. Default true.
  bool Menu() const { return menu_; }
  void SetMenu(bool menu);
  // Whether a movie may switch to full screen. Default false.
  bool AllowFullscreen() const { return allowFullscreen_; }
  void SetAllowFullscreen(bool allow);
  // "Window", "Opaque", "Transparent", "Direct" or "GPU". Default "Window".
  QString WMode() const { return wmode_; }
  void SetWMode(const QString& mode);
  // The form's other settings need nothing of the player: it loops every movie (Loop true),
  // starts at the movie's first frame (FrameNum -1), uses the movie's own fonts (DeviceFont
  // false) and is given each movie as bytes (EmbedMovie false).

  // ---- the player's own menu and Volume panel -----------------------------------------------------
  // The player shows a menu of its own on a right click (with "Volume Controls", which opens its
  // Volume panel). The menu closes on Esc, on a click beside it, when a movie is loaded (also a
  // reload after a setting change) and on CloseContextMenu, which the window calls before it
  // opens a dialog, so that the menu does not stay open behind or after the dialog.
  // The Volume panel shows the volume the control gives the player (Volume): at 0 its mute box
  // is checked, at any other volume it is clear and its level is that volume. What the user sets
  // there is the player's volume and is reported by PanelVolumeChanged.
  void CloseContextMenu();
  // The player's menu is open, as the page last reported it.
  bool ContextMenuOpen() const { return contextMenuOpen_; }

  // ---- state ------------------------------------------------------------------------------------
  // The volume asked for by the last volume movie, or set by the user in the player's Volume
  // panel since (0 while its mute box is checked), 0..100 (100 before any).
  int Volume() const { return volume_; }
  // The player's volume as the page last reported it, 0..100; -1 before the first report.
  int PlayerVolume() const { return playerVolume_; }
  // The page runs and the module's loader has started.
  bool IsReady() const { return ready_; }
  // The player's own version text, once the page runs.
  QString PlayerVersionText() const { return playerVersionText_; }
  // The movie of layer 0 has drawn its first frame.
  bool FirstFrameShown() const { return firstFrameShown_; }

signals:
  void Ready();
  // The player read the movie's header: stage size in pixels, frame rate, SWF version.
  void MovieStarted(int width, int height, double frameRate, int version);
  // The first frame of the movie of layer 0 is on the screen.
  void FirstFrameDrawn();
  // The player could not play the movie, or the module did not start.
  void LoadFailed(const QString& message);
  // The player's volume changed, as a percentage.
  void VolumeApplied(int percent);
  // The user changed the volume in the player's own Volume panel: the volume it plays at now,
  // 0..100 (0 while the panel's mute box is checked). Volume() is that volume.
  void PanelVolumeChanged(int percent);
  // The player's own menu opened (true) or closed (false).
  void ContextMenuChanged(bool open);
  // A request for anything but the control's own scheme (the network, files) was refused.
  void RequestRefused(const QUrl& url);

private:
  friend class TPlayerPage;
  friend class TPlayerRequestGuard;
  friend class TPlayerSchemeHandler;

  void PageMessage(const QString& json);
  void RefuseRequest(const QUrl& url);
  void ScheduleReload();
  void SendLoad();
  void SendVolume();
  QJsonObject Config() const;
  void RunScript(const QString& script);

  std::shared_ptr<const TPlayerModule> module_;
  QString token_;
  // Declared in the order they are built; ~TFlashPlayerControl takes them down view first.
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<TPlayerSchemeHandler> scheme_;
  std::unique_ptr<TPlayerRequestGuard> guard_;
  std::unique_ptr<TPlayerPage> page_;
  std::unique_ptr<QWebEngineView> view_;

  QByteArray movie_;          // the bytes of the movie of layer 0, empty before the first
  // The movies of the loads sent, by number, from the one the page last gave the player: the
  // scheme serves them (the bytes are shared, not copied).
  QMap<int, QByteArray> sentMovies_;
  int generation_ = 0;        // counts the loads sent to the page
  bool loadPending_ = false;  // a load (or reload) waits for the page or the event loop
  bool ready_ = false;
  bool firstFrameShown_ = false;
  std::int32_t movieBackground_ = -1;
  int playerVolume_ = -1;
  bool contextMenuOpen_ = false;
  QString playerVersionText_;

  bool playing_ = false;
  int scaleMode_ = smNoScale;
  int alignMode_ = 0;
  std::int32_t backgroundColor_ = -1;
  QString quality2_ = QStringLiteral("High");
  bool menu_ = true;
  bool allowFullscreen_ = false;
  QString wmode_ = QStringLiteral("Window");
  int volume_ = 100;
};

}  // namespace app

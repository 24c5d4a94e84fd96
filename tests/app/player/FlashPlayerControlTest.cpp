// The player control plays real movies: small movies made here are loaded into the control, and
// the pixels of the grabbed widget show what the player drew.
#include "PlayerPageProbe.h"
#include "TestMovies.h"

#include "app/player/FlashPlayerControl.h"

#include "common/SWFUtils.Packer.h"

#include "platform/Resources.h"
#include "platform/Streams.h"

#include "support/QtTestWaits.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using playertest::Bytes;

namespace {

struct Probe {
  int x, y;
  std::uint32_t rgb;
};

}  // namespace

Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(QList<Probe>)
Q_DECLARE_METATYPE(Bytes)

namespace {

void LoadInto(app::TFlashPlayerControl& control, int layer, const Bytes& movie) {
  platform::TMemoryStream stream;
  stream.WriteBuffer(movie.data(), static_cast<std::int64_t>(movie.size()));
  stream.SetPosition(5);  // the control takes the whole content whatever the position
  control.LoadMovie(layer, stream);
}

Bytes ResourceBytes(const char* name) {
  const auto resource = platform::FindResource(name, "BIN");
  return resource ? Bytes(resource->bytes.begin(), resource->bytes.end()) : Bytes{};
}

bool Near(QRgb pixel, std::uint32_t rgb) {
  constexpr int kTolerance = 12;  // the player's anti-aliasing and colour rounding
  return std::abs(qRed(pixel) - int(rgb >> 16 & 0xFF)) <= kTolerance &&
         std::abs(qGreen(pixel) - int(rgb >> 8 & 0xFF)) <= kTolerance &&
         std::abs(qBlue(pixel) - int(rgb & 0xFF)) <= kTolerance;
}

// Grabs the widget until every probe shows its colour or the time is up; what did not match.
QString WaitForPixels(QWidget& widget, const QList<Probe>& probes, int ms = testsupport::LoadedMachineWaitMs) {
  QElapsedTimer clock;
  clock.start();
  QString mismatch;
  do {
    const QImage image = widget.grab().toImage();
    mismatch.clear();
    for (const Probe& p : probes) {
      const QRgb pixel = image.pixel(p.x, p.y);
      if (!Near(pixel, p.rgb))
        mismatch += QString::asprintf("(%d, %d) is %06X, not %06X; ", p.x, p.y, pixel & 0xFFFFFF, p.rgb);
    }
    if (mismatch.isEmpty()) return mismatch;
    QTest::qWait(50);
  } while (clock.elapsed() < ms);
  return mismatch;
}

// The entries of the player's own menu as a right click on the middle of the player opens it,
// separators left out; the menu is closed again. Empty when the page has no player element.
QStringList PlayerMenuEntries(app::TFlashPlayerControl& control) {
  static const QString script = QStringLiteral(R"JS((function () {
    const player = document.querySelector("#stage > *");
    if (!player || !player.shadowRoot) return [];
    const box = player.getBoundingClientRect();
    player.dispatchEvent(new MouseEvent("contextmenu", {bubbles: true, cancelable: true, composed: true,
        button: 2, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2}));
    const menu = player.shadowRoot.getElementById("context-menu");
    const entries = menu ? Array.from(menu.children).map(function (item) { return item.textContent.trim(); })
                               .filter(function (text) { return text.length > 0; }) : [];
    document.documentElement.click();
    return entries;
  })())JS");
  return playertest::PageScript(control, script).toStringList();
}

}  // namespace

class FlashPlayerControlTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> window_;
  app::TFlashPlayerControl* control_ = nullptr;  // owned by the window

  // A window whose whole client area, 600 x 300, is the control.
  static std::unique_ptr<QWidget> NewWindow(app::TFlashPlayerControl*& control) {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    control = new app::TFlashPlayerControl(window.get());
    layout->addWidget(control);
    window->resize(600, 300);
    window->show();
    return window;
  }

  // Loads a movie and waits for its first frame on the screen.
  bool LoadAndWait(const Bytes& movie, app::TFlashPlayerControl* control = nullptr) {
    if (!control) control = control_;
    QSignalSpy drawn(control, &app::TFlashPlayerControl::FirstFrameDrawn);
    LoadInto(*control, 0, movie);
    return drawn.wait(testsupport::LoadedMachineWaitMs);
  }

private slots:
  void initTestCase() {
    platform::TResourceStream code("PlayerCode", "BIN");
    app::TFlashPlayerControl::SetPlayerModule(code);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);
    window_ = NewWindow(control_);
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(control_->size(), QSize(600, 300));
    TRY_VERIFY_WITHIN(control_->IsReady(), testsupport::LoadedMachineWaitMs);
    QVERIFY2(control_->PlayerVersionText().startsWith(QLatin1String("0.6.0")),
             qPrintable(control_->PlayerVersionText()));
  }

  void formDefaults() {
    QCOMPARE(control_->ScaleMode(), 3);
    QCOMPARE(control_->Scale(), QStringLiteral("NoScale"));
    QCOMPARE(control_->BackgroundColor(), -1);
    QCOMPARE(control_->Playing(), false);
    QCOMPARE(control_->Quality(), 1);
    QCOMPARE(control_->Quality2(), QStringLiteral("High"));
    QCOMPARE(control_->AlignMode(), 0);
    QCOMPARE(control_->Menu(), true);
    QCOMPARE(control_->AllowFullscreen(), false);
    QCOMPARE(control_->WMode(), QStringLiteral("Window"));
    QVERIFY_THROWS_EXCEPTION(app::EFlashPlayerError, control_->SetScaleMode(4));
    QVERIFY_THROWS_EXCEPTION(app::EFlashPlayerError, control_->SetBackgroundColor(0x1000000));
    QVERIFY_THROWS_EXCEPTION(app::EFlashPlayerError, control_->SetQuality2(QStringLiteral("Ultra")));
    QCOMPARE(control_->ScaleMode(), 3);
  }

  // The movie's stage is 200 x 150 in a 600 x 300 control.
  void render_data() {
    QTest::addColumn<Bytes>("movie");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("background");
    QTest::addColumn<QList<Probe>>("probes");
    const Bytes movie = playertest::TwoRectanglesMovie();
    // Show all: scaled by 2 to 400 x 300, at x 100..500; the movie's colour fills the sides.
    QTest::newRow("show all") << movie << 0 << -1
                              << QList<Probe>{{110, 150, 0xFF0000}, {490, 290, 0x00FF00},
                                              {350, 50, 0x336699}, {50, 150, 0x336699}};
    // No scale: 200 x 150 at x 200..400, y 75..225.
    QTest::newRow("no scale") << movie << 3 << -1
                              << QList<Probe>{{210, 150, 0xFF0000}, {390, 215, 0x00FF00},
                                              {310, 100, 0x336699}, {450, 215, 0x336699}};
    QTest::newRow("background colour set") << movie << 3 << 0xFFCC00
                                           << QList<Probe>{{210, 150, 0xFF0000}, {310, 100, 0xFFCC00},
                                                           {50, 50, 0xFFCC00}};
    QTest::newRow("compressed movie") << playertest::Compressed(movie) << 0 << -1
                                      << QList<Probe>{{110, 150, 0xFF0000}, {490, 290, 0x00FF00},
                                                      {350, 50, 0x336699}};
  }

  void render() {
    QFETCH(Bytes, movie);
    QFETCH(int, scale);
    QFETCH(int, background);
    QFETCH(QList<Probe>, probes);
    control_->SetScaleMode(scale);
    control_->SetBackgroundColor(background);
    QVERIFY(LoadAndWait(movie));
    const QString mismatch = WaitForPixels(*control_, probes);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(control_->BackgroundColor(), background >= 0 ? background : 0x336699);
  }

  // The scale mode is the player's setting at load time: a change reloads the movie.
  void settingChangeReloadsTheMovie() {
    control_->SetBackgroundColor(-1);
    control_->SetScaleMode(3);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    QString mismatch = WaitForPixels(*control_, {{210, 150, 0xFF0000}, {110, 150, 0x336699}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QSignalSpy drawn(control_, &app::TFlashPlayerControl::FirstFrameDrawn);
    control_->SetScaleMode(0);
    control_->SetBackgroundColor(0x00FFFF);  // both changes in one reload
    QVERIFY(drawn.wait(testsupport::LoadedMachineWaitMs));
    mismatch = WaitForPixels(*control_, {{110, 150, 0xFF0000}, {50, 150, 0x00FFFF}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QTest::qWait(300);
    QCOMPARE(drawn.count(), 1);
  }

  // The idle picture: 307 x 89 at no scale, centred; its amber disc at (44, 44) on a slate panel.
  void idleMovie() {
    control_->SetScaleMode(3);
    control_->SetBackgroundColor(-1);
    QVERIFY(LoadAndWait(ResourceBytes("PlayerImage")));
    const QString mismatch = WaitForPixels(
        *control_, {{190, 149, 0xF2A541}, {396, 115, 0x223758}, {20, 20, 0xFFFFFF}, {580, 280, 0xFFFFFF}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(control_->BackgroundColor(), 0xFFFFFF);
  }

  void nonMovieRefused_data() {
    QTest::addColumn<int>("layer");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QString>("message");
    const QString notMovie = QStringLiteral("The stream is not a Flash movie.");
    QTest::newRow("a picture") << 0 << playertest::ToBytes("GIF89a\x01\x00\x01\x00 and more") << notMovie;
    QTest::newRow("empty") << 0 << Bytes{} << notMovie;
    QTest::newRow("a header cut short") << 0 << playertest::ToBytes("FWS\x08\x40\x00\x00\x00\xFF") << notMovie;
    QTest::newRow("no such layer") << 2 << playertest::TwoRectanglesMovie()
                                   << QStringLiteral("The player has no layer 2.");
    QTest::newRow("layer 1 without a volume") << 1 << playertest::TwoRectanglesMovie()
                                              << QStringLiteral("The movie for player layer 1 sets no sound volume.");
  }

  // A refused load leaves the movie shown as it was.
  void nonMovieRefused() {
    QFETCH(int, layer);
    QFETCH(Bytes, bytes);
    QFETCH(QString, message);
    control_->SetScaleMode(3);
    control_->SetBackgroundColor(-1);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    QSignalSpy drawn(control_, &app::TFlashPlayerControl::FirstFrameDrawn);
    try {
      LoadInto(*control_, layer, bytes);
      QFAIL("no error");
    } catch (const app::EFlashPlayerError& e) {
      QCOMPARE(QString::fromStdString(e.Message()), message);
    }
    QTest::qWait(300);
    QCOMPARE(drawn.count(), 0);
    const QString mismatch = WaitForPixels(*control_, {{210, 150, 0xFF0000}, {390, 215, 0x00FF00}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  // A movie whose compressed body is garbage passes the control's test but not the player's.
  void brokenMovieReported() {
    QSignalSpy failed(control_, &app::TFlashPlayerControl::LoadFailed);
    LoadInto(*control_, 0, {'C', 'W', 'S', 8, 0x40, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    QVERIFY(failed.wait(testsupport::LoadedMachineWaitMs));
    QVERIFY(!failed.first().first().toString().isEmpty());
    // The next movie plays again.
    control_->SetScaleMode(3);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    const QString mismatch = WaitForPixels(*control_, {{210, 150, 0xFF0000}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  // A movie that loads another movie from the network or from a file into level 1: the request
  // gets nothing, and the movie plays on. The file would cover the stage in green.
  void urlRequestsGetNothing_data() {
    QTest::addColumn<QString>("scheme");
    QTest::newRow("the network") << QStringLiteral("http");
    QTest::newRow("a file") << QStringLiteral("file");
  }

  void urlRequestsGetNothing() {
    QFETCH(QString, scheme);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    testsupport::TempDir folder;
    testsupport::WriteFileBytes(folder.File("green.swf"),
                                playertest::Movie(8, 200, 150, 1,
                                                  {playertest::RectangleShape(1, 4000, 3000, 0x00FF00),
                                                   playertest::Place(1, 1), playertest::ShowFrame()}));
    const QString url = scheme == QLatin1String("http")
                            ? QStringLiteral("http://127.0.0.1:%1/green.swf").arg(server.serverPort())
                            : QUrl::fromLocalFile(QString::fromStdString(folder.File("green.swf"))).toString();
    Bytes getUrl = playertest::ToBytes(url.toStdString());
    getUrl.push_back(0);
    for (char c : std::string("_level1")) getUrl.push_back(std::uint8_t(c));
    getUrl.push_back(0);
    const Bytes movie = playertest::Movie(
        8, 200, 150, 1,
        {playertest::SetBackgroundColor(0x336699), playertest::RectangleShape(1, 2000, 3000, 0xFF0000),
         playertest::Place(1, 1), playertest::DoAction(playertest::Action(0x83, getUrl)),
         playertest::ShowFrame()});
    control_->SetScaleMode(3);
    control_->SetBackgroundColor(-1);
    QSignalSpy refused(control_, &app::TFlashPlayerControl::RequestRefused);
    QVERIFY(LoadAndWait(movie));
    if (scheme == QLatin1String("http")) {
      TRY_VERIFY_WITHIN(!refused.isEmpty(), testsupport::LoadedMachineWaitMs);
      QCOMPARE(refused.first().first().toUrl(), QUrl(url));
    }
    QTest::qWait(1000);
    QVERIFY(!server.hasPendingConnections());
    const QString mismatch = WaitForPixels(*control_, {{210, 150, 0xFF0000}, {310, 150, 0x336699}}, 100);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  // A movie gets no permission the page could ask for: a request for notifications is answered,
  // and refused, at once.
  void permissionRequestsRefused() {
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    playertest::PageScript(*control_, QStringLiteral(R"JS((function () {
      window.permissionAnswer = "unanswered";
      Notification.requestPermission().then(function (answer) { window.permissionAnswer = answer; });
      return true;
    })())JS"));
    TRY_COMPARE_WITHIN(playertest::PageScript(*control_, QStringLiteral("window.permissionAnswer")).toString(),
                       QStringLiteral("denied"), testsupport::LoadedMachineWaitMs);
  }

  // The player's menu offers no command that would do nothing: while full screen is not allowed
  // (the form's setting) it has no full-screen entry; allowed, the entry is there.
  void menuOffersFullScreenOnlyWhenAllowed() {
    QCOMPARE(control_->AllowFullscreen(), false);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    QStringList entries = PlayerMenuEntries(*control_);
    QVERIFY2(entries.contains(QStringLiteral("Volume Controls")), qPrintable(entries.join(" | ")));
    QVERIFY2(entries.filter(QStringLiteral("Full Screen"), Qt::CaseInsensitive).isEmpty(),
             qPrintable(entries.join(" | ")));

    control_->SetAllowFullscreen(true);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    entries = PlayerMenuEntries(*control_);
    QVERIFY2(entries.contains(QStringLiteral("Enter Full Screen")), qPrintable(entries.join(" | ")));
    control_->SetAllowFullscreen(false);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    entries = PlayerMenuEntries(*control_);
    QVERIFY2(entries.filter(QStringLiteral("Full Screen"), Qt::CaseInsensitive).isEmpty(),
             qPrintable(entries.join(" | ")));
  }

  // Layer 1 takes the volume movie: the volume patched at offset 135 becomes the player's.
  void volumeMovie() {
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    Bytes volumeMovie = ResourceBytes("SetVolume");
    QCOMPARE(volumeMovie.size(), std::size_t{203});
    for (int volume : {0, 100, 0}) {
      volumeMovie[135] = std::uint8_t(volume);
      LoadInto(*control_, 1, volumeMovie);
      QCOMPARE(control_->Volume(), volume);
      TRY_COMPARE_WITHIN(control_->PlayerVolume(), volume, testsupport::LoadedMachineWaitMs);
    }
    // The volume outlasts the next movie.
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    QSignalSpy applied(control_, &app::TFlashPlayerControl::VolumeApplied);
    volumeMovie[135] = 100;
    LoadInto(*control_, 1, volumeMovie);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 100, testsupport::LoadedMachineWaitMs);
  }

  // The player's own Volume panel shows the volume the control gives the player: at 0 its mute
  // box is checked (its level stays), at any other volume the box is clear and the level is the
  // volume. The next movie keeps it, and a movie loaded while muted starts muted.
  void volumePanelShowsTheVolume() {
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    Bytes volumeMovie = ResourceBytes("SetVolume");
    QSignalSpy applied(control_, &app::TFlashPlayerControl::VolumeApplied);
    struct Step {
      int volume;
      bool muted;
      int level;
      const char* icon;
    };
    for (const Step& step : {Step{0, true, 100, "volume-mute"}, Step{40, false, 40, "volume-mid"},
                             Step{0, true, 40, "volume-mute"}, Step{100, false, 100, "volume-max"},
                             Step{10, false, 10, "volume-min"}, Step{0, true, 10, "volume-mute"}}) {
      applied.clear();
      volumeMovie[135] = std::uint8_t(step.volume);
      LoadInto(*control_, 1, volumeMovie);
      QVERIFY(QTest::qWaitFor([&] { return !applied.isEmpty() && applied.last().at(0).toInt() == step.volume; },
                              playertest::kPageWait));
      const QVariantMap panel = playertest::VolumePanel(*control_);
      const QString at = QStringLiteral("at volume %1").arg(step.volume);
      QVERIFY2(panel.value("muted").toBool() == step.muted, qPrintable(at));
      QVERIFY2(panel.value("level").toInt() == step.level, qPrintable(at));
      QVERIFY2(panel.value("text").toString() == QStringLiteral("%1%").arg(step.level), qPrintable(at));
      QVERIFY2(panel.value("icon").toString() == QLatin1String(step.icon), qPrintable(at));
      QVERIFY2(qRound(panel.value("volume").toDouble() * 100) == step.volume, qPrintable(at));
    }
    // Muted, the next movie starts muted and its panel says so.
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    QVariantMap panel = playertest::VolumePanel(*control_);
    QVERIFY(panel.value("muted").toBool());
    QCOMPARE(panel.value("volume").toDouble(), 0.0);
    QCOMPARE(control_->PlayerVolume(), 0);

    // A control muted before its first movie.
    app::TFlashPlayerControl* other = nullptr;
    auto window = NewWindow(other);
    TRY_VERIFY_WITHIN(other->IsReady(), testsupport::LoadedMachineWaitMs);
    volumeMovie[135] = 0;
    LoadInto(*other, 1, volumeMovie);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie(), other));
    panel = playertest::VolumePanel(*other);
    QVERIFY(panel.value("muted").toBool());
    QCOMPARE(panel.value("icon").toString(), QStringLiteral("volume-mute"));
    QCOMPARE(panel.value("volume").toDouble(), 0.0);
    QCOMPARE(other->PlayerVolume(), 0);
    window.reset();

    volumeMovie[135] = 100;
    LoadInto(*control_, 1, volumeMovie);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 100, playertest::kPageWait);
  }

  // What the user does in the Volume panel (opened from the player's menu with the mouse) is the
  // player's volume and is reported; the next volume from the control is shown there again.
  void panelChangesTheVolume() {
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 100, playertest::kPageWait);
    QVERIFY(playertest::OpenVolumePanel(*control_));
    QVERIFY(!control_->ContextMenuOpen());
    QSignalSpy changed(control_, &app::TFlashPlayerControl::PanelVolumeChanged);
    auto waitFor = [&](int percent) {
      return QTest::qWaitFor([&] { return !changed.isEmpty() && changed.last().at(0).toInt() == percent; },
                             playertest::kPageWait);
    };

    QVERIFY(playertest::ClickPanelSpeaker(*control_));  // mutes
    QVERIFY(waitFor(0));
    QCOMPARE(control_->Volume(), 0);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 0, playertest::kPageWait);
    QVERIFY(playertest::VolumePanel(*control_).value("muted").toBool());

    QVERIFY(playertest::ClickPanelSpeaker(*control_));  // the sound on again, at the panel's level
    QVERIFY(waitFor(100));
    QCOMPARE(control_->Volume(), 100);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 100, playertest::kPageWait);

    // The slider, as a drag moves it.
    playertest::PageScript(*control_, QStringLiteral(R"JS((function () {
      const slider = document.querySelector("#stage > *").shadowRoot.getElementById("volume-slider");
      slider.value = "30";
      slider.dispatchEvent(new Event("input"));
    })())JS"));
    QVERIFY(waitFor(30));
    QCOMPARE(control_->Volume(), 30);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 30, playertest::kPageWait);

    // The control's own volume is no change of the user's.
    const qsizetype reports = changed.size();
    Bytes volumeMovie = ResourceBytes("SetVolume");
    volumeMovie[135] = 0;
    LoadInto(*control_, 1, volumeMovie);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 0, playertest::kPageWait);
    QVariantMap panel = playertest::VolumePanel(*control_);
    QVERIFY(panel.value("muted").toBool());
    QCOMPARE(panel.value("level").toInt(), 30);
    volumeMovie[135] = 100;
    LoadInto(*control_, 1, volumeMovie);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 100, playertest::kPageWait);
    QCOMPARE(changed.size(), reports);
    QCOMPARE(control_->Volume(), 100);

    QVERIFY(playertest::ClickPlayerElement(*control_, QStringLiteral("#volume-controls .close-modal")));
    QVERIFY(QTest::qWaitFor([&] { return !playertest::VolumePanel(*control_).value("open").toBool(); },
                            playertest::kPageWait));
  }

  // The player's menu opens on a right click and closes on Esc, on CloseContextMenu and when a
  // movie is loaded (a reload after a setting change too).
  void menuCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << QStringLiteral("Esc");
    QTest::newRow("CloseContextMenu") << QStringLiteral("CloseContextMenu");
    QTest::newRow("a movie loaded") << QStringLiteral("load");
    QTest::newRow("a setting changed") << QStringLiteral("setting");
  }

  void menuCloses() {
    QFETCH(QString, how);
    control_->SetScaleMode(3);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    QSignalSpy menu(control_, &app::TFlashPlayerControl::ContextMenuChanged);
    QVERIFY(playertest::RightClickPlayer(*control_));
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu.first().at(0).toBool(), true);
    QSignalSpy drawn(control_, &app::TFlashPlayerControl::FirstFrameDrawn);
    if (how == QLatin1String("Esc")) {
      playertest::PressEscape(*control_);
    } else if (how == QLatin1String("CloseContextMenu")) {
      control_->CloseContextMenu();
    } else if (how == QLatin1String("load")) {
      LoadInto(*control_, 0, playertest::TwoRectanglesMovie());
    } else {
      control_->SetScaleMode(0);
    }
    QVERIFY(playertest::WaitForMenuClosed(*control_));
    QCOMPARE(menu.last().at(0).toBool(), false);
    QCOMPARE(playertest::PageScript(*control_, QStringLiteral("quillonHost.menuOpen()")).toBool(), false);
    // The movie loaded is on the screen before the next load.
    if (how == QLatin1String("load") || how == QLatin1String("setting")) QVERIFY(drawn.wait(testsupport::LoadedMachineWaitMs));
    // A closed menu stays closed; CloseContextMenu then does nothing.
    control_->CloseContextMenu();
    playertest::PageScript(*control_, QStringLiteral("0"));  // runs after the close
    QCOMPARE(menu.size(), 2);
    control_->SetScaleMode(3);
  }

  // Loads that follow each other faster than the player makes its instance for a movie: the last
  // load wins. Three movies of different colours go to the page at a gap (0: each load reaches
  // the page before the next is asked for, in the next turn of the event loop); the last one is
  // drawn and reported, with the control's scale mode, background colour and volume, and the
  // player's menu, open before the loads, is closed and is reported again for the new movie.
  void quickLoadsLastWins_data() {
    QTest::addColumn<int>("gap");
    for (int gap : {0, 20, 50, 100}) QTest::addRow("%d ms", gap) << gap;
  }

  void quickLoadsLastWins() {
    QFETCH(int, gap);
    auto filled = [](std::uint32_t rgb) {
      return playertest::Movie(8, 200, 150, 1,
                               {playertest::RectangleShape(1, 4000, 3000, rgb), playertest::Place(1, 1),
                                playertest::ShowFrame()});
    };
    Bytes volumeMovie = ResourceBytes("SetVolume");
    volumeMovie[135] = 40;
    LoadInto(*control_, 1, volumeMovie);
    control_->SetScaleMode(3);
    control_->SetBackgroundColor(-1);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie()));
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 40, playertest::kPageWait);
    QVERIFY(playertest::RightClickPlayer(*control_));

    QSignalSpy drawn(control_, &app::TFlashPlayerControl::FirstFrameDrawn);
    QSignalSpy failed(control_, &app::TFlashPlayerControl::LoadFailed);
    control_->SetScaleMode(0);  // show all: the stage at x 100..500, the background beside it
    control_->SetBackgroundColor(0xFFCC00);
    LoadInto(*control_, 0, filled(0xFF0000));
    QTest::qWait(gap);  // the scenario's pace, not a wait for a result
    LoadInto(*control_, 0, filled(0x00FF00));
    QTest::qWait(gap);
    LoadInto(*control_, 0, filled(0x0000FF));
    // The control sends a load in the next turn of its event loop; once that has come, every
    // first frame it reports is the last movie's.
    bool sent = false;
    qsizetype before = -1;
    QMetaObject::invokeMethod(control_, [&] { sent = true; before = drawn.size(); }, Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&] { return sent; }, playertest::kPageWait));
    QVERIFY2(QTest::qWaitFor([&] { return control_->FirstFrameShown(); }, testsupport::LoadedMachineWaitMs),
             "no first frame for the last movie");
    const QString mismatch = WaitForPixels(*control_, {{300, 150, 0x0000FF}, {50, 150, 0xFFCC00}, {550, 150, 0xFFCC00}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
    QCOMPARE(control_->BackgroundColor(), 0xFFCC00);

    const QVariantMap panel = playertest::VolumePanel(*control_);
    QCOMPARE(panel.value("level").toInt(), 40);
    QCOMPARE(qRound(panel.value("volume").toDouble() * 100), 40);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 40, playertest::kPageWait);
    QVERIFY(!control_->ContextMenuOpen());
    QCOMPARE(playertest::PageScript(*control_, QStringLiteral("quillonHost.menuOpen()")).toBool(), false);
    QVERIFY(playertest::RightClickPlayer(*control_));
    playertest::PressEscape(*control_);
    QVERIFY(playertest::WaitForMenuClosed(*control_));
    // One report of the last movie's first frame, after all that.
    QCOMPARE(drawn.size() - before, qsizetype{1});

    volumeMovie[135] = 100;
    LoadInto(*control_, 1, volumeMovie);
    TRY_COMPARE_WITHIN(control_->PlayerVolume(), 100, playertest::kPageWait);
    control_->SetScaleMode(3);
    control_->SetBackgroundColor(-1);
  }

  // Not playing: the movie stands at its start, drawn, until Play. The player is paused once its
  // first frame is on the screen, so on a slow machine it may have moved on by a frame or two.
  void startsPausedUntilPlay() {
    control_->SetScaleMode(3);
    control_->SetBackgroundColor(-1);
    control_->SetPlaying(false);
    QVERIFY(LoadAndWait(playertest::MovingSquareMovie()));
    // Frame 1: the square at stage x 0..40, y 55..95, so window x 200..240, y 130..170; by frame
    // 3 it is at window x 232..272.
    const QList<Probe> nearStart = {{236, 150, 0xFFFFFF}, {364, 150, 0x000000}};
    QString mismatch = WaitForPixels(*control_, nearStart);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Under load a frame drawn just before the pause may reach the screen a moment later: the
    // picture is taken once two grabs 150 ms apart agree (a running movie changes every 83 ms)
    // and it still shows the movie near its start.
    QImage before = control_->grab().toImage();
    for (int i = 0; i < 20; ++i) {
      QTest::qWait(150);
      const QImage now = control_->grab().toImage();
      if (now == before) break;
      before = now;
    }
    mismatch = WaitForPixels(*control_, nearStart, 0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QTest::qWait(1200);  // at 12 frames per second a running movie has reached its end by now
    QCOMPARE(control_->grab().toImage(), before);
    control_->Play();
    QVERIFY(control_->Playing());
    // Frame 10: the square at stage x 144..184, window x 344..384.
    mismatch = WaitForPixels(*control_, {{364, 150, 0xFFFFFF}, {236, 150, 0x000000}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  // A bundle of another version, as a flash.fpc entry carries it, becomes the module in use, and
  // a control made afterwards plays with it; bytes that are no bundle change nothing.
  void otherModuleVersion() {
    const auto builtIn = app::TFlashPlayerControl::PlayerModule();
    std::vector<std::pair<std::string, Bytes>> files;
    for (const std::string& name : builtIn->FileNames()) {
      const auto data = *builtIn->File(name);
      files.emplace_back("package/" + name, Bytes(data.begin(), data.end()));
      if (name == "package.json")
        files.back().second = playertest::ToBytes(R"({"name":"@ruffle-rs/ruffle","version":"0.7.1"})");
    }
    const Bytes bundle = playertest::Tar(files);
    // flash.fpc: "FPC", one entry of version 0.7.1 (two 32-bit words), its 64-bit size, the data.
    Bytes package = playertest::ToBytes("FPC");
    for (std::uint32_t word : {1U, 0x00000007U, 0x00010000U, std::uint32_t(bundle.size()), 0U})
      for (int shift = 0; shift < 32; shift += 8) package.push_back(std::uint8_t(word >> shift));
    package.insert(package.end(), bundle.begin(), bundle.end());
    testsupport::TempDir folder;
    const std::string fileName = folder.File("flash.fpc");
    testsupport::WriteFileBytes(fileName, package);

    // What the program's start does with it: the data of the first entry goes to the control.
    common::TFlashPackage contents;
    QVERIFY(common::ReadFlashPackage(fileName, contents));
    QCOMPARE(contents.Entries.size(), std::size_t{1});
    platform::TMemoryStream entry;
    QVERIFY(common::ExtractPackageEntry(fileName, contents.Entries[0], entry));
    app::TFlashPlayerControl::SetPlayerModule(entry);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00070100U);

    platform::TMemoryStream garbage;
    garbage.WriteBuffer("not a bundle", 12);
    QVERIFY_THROWS_EXCEPTION(app::EFlashPlayerError, app::TFlashPlayerControl::SetPlayerModule(garbage));
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00070100U);

    app::TFlashPlayerControl* other = nullptr;
    auto window = NewWindow(other);
    TRY_VERIFY_WITHIN(other->IsReady(), testsupport::LoadedMachineWaitMs);
    other->SetScaleMode(0);
    QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie(), other));
    const QString mismatch = WaitForPixels(*other, {{110, 150, 0xFF0000}, {490, 290, 0x00FF00}});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    window.reset();

    platform::TResourceStream code("PlayerCode", "BIN");
    app::TFlashPlayerControl::SetPlayerModule(code);
    QCOMPARE(app::TFlashPlayerControl::ModuleVersion(), 0x00060000U);
  }

  // The page compiles the module's WebAssembly build before the loader asks for it. A build that
  // does not compile still ends in the loader's own report; with a second build beside it the
  // page leaves the choice to the loader, and the movie plays.
  void webAssemblyBuilds_data() {
    QTest::addColumn<bool>("broken");
    QTest::addColumn<bool>("second");
    QTest::newRow("a build that does not compile") << true << false;
    QTest::newRow("two builds") << false << true;
  }

  void webAssemblyBuilds() {
    QFETCH(bool, broken);
    QFETCH(bool, second);
    const auto builtIn = app::TFlashPlayerControl::PlayerModule();
    std::vector<std::pair<std::string, Bytes>> files;
    for (const std::string& name : builtIn->FileNames()) {
      const auto data = *builtIn->File(name);
      files.emplace_back(name, Bytes(data.begin(), data.end()));
      if (!name.ends_with(".wasm")) continue;
      if (broken) files.back().second = {0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x7F};
      if (second) files.emplace_back("00000000000000000000.wasm", files.back().second);
    }
    platform::TMemoryStream bundle;
    const Bytes tar = playertest::Tar(files);
    bundle.WriteBuffer(tar.data(), static_cast<std::int64_t>(tar.size()));
    app::TFlashPlayerControl::SetPlayerModule(bundle);

    app::TFlashPlayerControl* other = nullptr;
    auto window = NewWindow(other);
    QSignalSpy failed(other, &app::TFlashPlayerControl::LoadFailed);
    if (broken) {
      LoadInto(*other, 0, playertest::TwoRectanglesMovie());
      QVERIFY(failed.wait(testsupport::LoadedMachineWaitMs));
      QVERIFY(!failed.first().first().toString().isEmpty());
      QVERIFY(!other->FirstFrameShown());
    } else {
      other->SetScaleMode(0);
      QVERIFY(LoadAndWait(playertest::TwoRectanglesMovie(), other));
      const QString mismatch = WaitForPixels(*other, {{110, 150, 0xFF0000}, {490, 290, 0x00FF00}});
      QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
      QVERIFY(failed.isEmpty());
    }
    window.reset();

    platform::TResourceStream code("PlayerCode", "BIN");
    app::TFlashPlayerControl::SetPlayerModule(code);
  }

  void cleanupTestCase() { window_.reset(); }
};

int main(int argc, char** argv) {
  app::TFlashPlayerControl::PrepareProcess();
  QApplication application(argc, argv);
  FlashPlayerControlTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FlashPlayerControlTest.moc"

#include "FlashPlayerControl.h"

#include "PlayerPage.h"
#include "VolumeMovie.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ProcessInfo.h"

namespace app {

namespace {

std::shared_ptr<const TPlayerModule>& CurrentModule() {
  static std::shared_ptr<const TPlayerModule> module;
  return module;
}

QUrl PlayerUrl(const QString& path) {
  QUrl url;
  url.setScheme(QString::fromLatin1(kPlayerScheme));
  url.setHost(QString::fromLatin1(kPlayerHost));
  url.setPath(path);
  return url;
}

QByteArray MimeType(const QString& path) {
  if (path.endsWith(QLatin1String(".html"))) return "text/html";
  if (path.endsWith(QLatin1String(".js"))) return "text/javascript";
  if (path.endsWith(QLatin1String(".wasm"))) return "application/wasm";
  if (path.endsWith(QLatin1String(".json"))) return "application/json";
  if (path.endsWith(QLatin1String(".swf"))) return "application/x-shockwave-flash";
  return "application/octet-stream";
}

// Reads one file of a player module without copying it; holds the module while a request runs.
class TModuleFileDevice final : public QIODevice {
public:
  TModuleFileDevice(std::shared_ptr<const TPlayerModule> module, std::span<const std::uint8_t> data,
                    QObject* parent)
      : QIODevice(parent), module_(std::move(module)), data_(data) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return static_cast<qint64>(data_.size()); }

protected:
  qint64 readData(char* buffer, qint64 maxSize) override {
    const qint64 at = pos();
    const qint64 n = std::min(maxSize, size() - at);
    if (n <= 0) return 0;  // the end, as a buffer reports it
    std::memcpy(buffer, data_.data() + at, static_cast<std::size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  std::shared_ptr<const TPlayerModule> module_;
  std::span<const std::uint8_t> data_;
};

// The module's WebAssembly build, which the page fetches and compiles first thing: the one file
// ending ".wasm" (the loader picks among several by the engine's features, so with more than one
// the page is not told).
QString WebAssemblyBuild(const TPlayerModule& module) {
  QString build;
  for (const std::string& name : module.FileNames()) {
    if (!name.ends_with(".wasm")) continue;
    if (!build.isEmpty()) return {};
    build = QString::fromStdString(name);
  }
  return build;
}

const std::array<const char*, 4> kScaleNames = {"ShowAll", "NoBorder", "ExactFit", "NoScale"};
const std::array<const char*, 6> kQualityNames = {"Low", "Medium", "High", "Best", "AutoLow", "AutoHigh"};
const std::array<const char*, 5> kWModeNames = {"Window", "Opaque", "Transparent", "Direct", "GPU"};

template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, const QString& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

[[noreturn]] void BadSetting(const char* setting, const QString& value) {
  throw EFlashPlayerError(std::string("Invalid player setting ") + setting + ": " + value.toStdString());
}

}  // namespace

// ---- the scheme handler: the page, the module's files and the movie, from memory --------------

class TPlayerSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
  explicit TPlayerSchemeHandler(TFlashPlayerControl& control) : control_(control) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    if (url.host() != QLatin1String(kPlayerHost) || job->requestMethod() != "GET") {
      job->fail(QWebEngineUrlRequestJob::RequestDenied);
      return;
    }
    if (path == QLatin1String(kPagePath)) {
      Reply(job, path,
            PlayerPageHtml(control_.token_, control_.module_ ? WebAssemblyBuild(*control_.module_) : QString()));
      return;
    }
    if (path.startsWith(QLatin1String(kModulePath)) && control_.module_) {
      const auto file = control_.module_->File(path.mid(int(std::strlen(kModulePath))).toStdString());
      if (file) {
        job->reply(MimeType(path), new TModuleFileDevice(control_.module_, *file, job));
        return;
      }
    }
    // The movie of the latest load, as often as it is asked for. The page may still be giving the
    // player a load sent before (the next one reached it while the player was busy): that load's
    // movie is served once. A movie that asks for anything else beside it finds nothing.
    if (path.startsWith(QLatin1String(kMoviePath)) && path.endsWith(QLatin1String(".swf"))) {
      bool number = false;
      const qsizetype prefix = qsizetype(std::strlen(kMoviePath));
      const int gen = path.mid(prefix, path.size() - prefix - 4).toInt(&number);
      const auto movie = control_.sentMovies_.find(gen);
      if (number && path == QLatin1String(kMoviePath) + QString::number(gen) + ".swf" &&
          movie != control_.sentMovies_.end()) {
        const QByteArray bytes = movie.value();
        if (gen != control_.generation_) control_.sentMovies_.erase(movie);
        Reply(job, path, bytes);
        return;
      }
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
  }

private:
  static void Reply(QWebEngineUrlRequestJob* job, const QString& path, const QByteArray& bytes) {
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);  // shares the bytes, no copy
    buffer->open(QIODevice::ReadOnly);
    job->reply(MimeType(path), buffer);
  }

  TFlashPlayerControl& control_;
};

// ---- the request guard: nothing but the control's own scheme leaves the page -----------------

class TPlayerRequestGuard final : public QWebEngineUrlRequestInterceptor {
public:
  explicit TPlayerRequestGuard(TFlashPlayerControl& control) : control_(control) {}

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    // data: and blob: URLs are made by the page itself and never leave the process.
    if (scheme == QLatin1String(kPlayerScheme) || scheme == QLatin1String("data") ||
        scheme == QLatin1String("blob"))
      return;
    info.block(true);
    const QUrl url = info.requestUrl();
    QMetaObject::invokeMethod(&control_, [control = &control_, url] { control->RefuseRequest(url); },
                              Qt::QueuedConnection);
  }

private:
  TFlashPlayerControl& control_;
};

// ---- the page: messages from the player, no navigation away ----------------------------------

class TPlayerPage final : public QWebEnginePage {
public:
  TPlayerPage(TFlashPlayerControl& control, QWebEngineProfile* profile)
      : QWebEnginePage(profile), control_(control) {
    // A movie gets no camera, microphone, location, notifications or screen: every permission the
    // page asks for is refused. Qt 6.8 asks through QWebEnginePermission; before it, the page
    // asked per feature.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
              setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
#endif
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [this](QWebEngineFullScreenRequest request) {
              if (!control_.allowFullscreen_ && request.toggleOn()) {
                request.reject();
                return;
              }
              request.accept();
              QWidget* window = control_.window();
              if (request.toggleOn()) window->showFullScreen();
              else window->showNormal();
            });
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
      if (!ok) emit control_.LoadFailed(QStringLiteral("The player page did not load."));
    });
  }

protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override {
    if (message.startsWith(control_.token_)) {
      control_.PageMessage(message.mid(control_.token_.size()));
      return;
    }
    // The player's own messages, for whoever looks into a problem with it.
    if (qEnvironmentVariableIsSet("QUILLON_PLAYER_LOG"))
      std::fprintf(stderr, "player [%d] %s (%s:%d)\n", int(level), qPrintable(message),
                   qPrintable(source), line);
  }

  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    return isMainFrame && url == PlayerUrl(QString::fromLatin1(kPagePath));
  }

private:
  TFlashPlayerControl& control_;
};

// ---- TFlashPlayerControl -------------------------------------------------------------------------

void TFlashPlayerControl::PrepareProcess() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  QWebEngineUrlScheme scheme(kPlayerScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Chromium will not start as root with its sandbox on; anywhere else the sandbox stays.
  if (platform::IsSuperUser()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void TFlashPlayerControl::SetPlayerModule(platform::TStream& stream) {
  CurrentModule() = TPlayerModule::FromStream(stream);  // raises before anything changes
}

std::uint32_t TFlashPlayerControl::ModuleVersion() {
  const auto& module = CurrentModule();
  return module ? module->Version() : 0;
}

std::shared_ptr<const TPlayerModule> TFlashPlayerControl::PlayerModule() { return CurrentModule(); }

TFlashPlayerControl::TFlashPlayerControl(QWidget* parent)
    : QWidget(parent), module_(CurrentModule()),
      token_(QStringLiteral("quillon-") + QUuid::createUuid().toString(QUuid::Id128) + ":") {
  // A profile of its own, off the record: nothing of the player's is written to disk.
  profile_ = std::make_unique<QWebEngineProfile>();
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  scheme_ = std::make_unique<TPlayerSchemeHandler>(*this);
  profile_->installUrlSchemeHandler(kPlayerScheme, scheme_.get());
  guard_ = std::make_unique<TPlayerRequestGuard>(*this);
  profile_->setUrlRequestInterceptor(guard_.get());

  page_ = std::make_unique<TPlayerPage>(*this, profile_.get());
  QWebEngineSettings* settings = page_->settings();
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);  // sound at once
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  // Full screen is offered to the page only while it is allowed: the player's own menu offers
  // its full-screen command whenever the page may go full screen, and a command refused by the
  // control would do nothing.
  settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, allowFullscreen_);
  page_->setBackgroundColor(Qt::white);

  view_ = std::make_unique<QWebEngineView>(this);
  view_->setPage(page_.get());
  view_->setContextMenuPolicy(Qt::NoContextMenu);  // the player shows its own menu
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_.get());

  if (module_) page_->load(PlayerUrl(QString::fromLatin1(kPagePath)));
}

TFlashPlayerControl::~TFlashPlayerControl() {
  // The view goes before its page, the page before its profile, and the profile forgets the
  // handler and the guard before they go.
  view_.reset();
  page_.reset();
  profile_->removeAllUrlSchemeHandlers();
  profile_->setUrlRequestInterceptor(nullptr);
}

void TFlashPlayerControl::LoadMovie(int layer, platform::TStream& stream) {
  if (layer != 0 && layer != 1)
    throw EFlashPlayerError("The player has no layer " + std::to_string(layer) + ".");
  if (!module_) throw EFlashPlayerError("No player module has been handed to the player control.");
  stream.SetPosition(0);
  const std::int64_t size = stream.Size();
  if (size < 0 || size > INT32_MAX) throw EFlashPlayerError("The movie is too large to play.");
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  stream.ReadBuffer(bytes.data(), size);

  // A movie starts "FWS", "CWS" (zlib) or "ZWS" (LZMA), a version and the file length; an
  // uncompressed one then has its frame rectangle, frame rate and frame count in the clear.
  const bool signature = bytes.size() >= 8 && bytes.mid(1, 2) == "WS" &&
                         (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z');
  bool header = signature && bytes.size() > 8;
  if (signature && bytes[0] == 'F' && header) {
    const int rectBits = static_cast<std::uint8_t>(bytes[8]) >> 3;
    header = bytes.size() >= 8 + (5 + 4 * rectBits + 7) / 8 + 4;
  }
  if (!header) throw EFlashPlayerError("The stream is not a Flash movie.");

  if (layer == 1) {
    volume_ = ReadMovieVolume(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
    SendVolume();
    return;
  }
  movie_ = std::move(bytes);
  ScheduleReload();  // a reload already waiting sends these bytes
}

void TFlashPlayerControl::Play() {
  playing_ = true;
  if (ready_ && generation_ > 0 && !loadPending_) RunScript(QStringLiteral("quillonHost.play()"));
}

void TFlashPlayerControl::Stop() {
  playing_ = false;
  if (ready_ && generation_ > 0 && !loadPending_) RunScript(QStringLiteral("quillonHost.pause()"));
}

void TFlashPlayerControl::CloseContextMenu() {
  if (ready_) RunScript(QStringLiteral("quillonHost.closeMenu()"));
}

void TFlashPlayerControl::SetPlaying(bool playing) {
  if (playing) Play();
  else Stop();
}

void TFlashPlayerControl::SetScaleMode(int mode) {
  if (mode < smShowAll || mode > smNoScale) BadSetting("ScaleMode", QString::number(mode));
  if (mode == scaleMode_) return;
  scaleMode_ = mode;
  ScheduleReload();
}

QString TFlashPlayerControl::Scale() const { return QString::fromLatin1(kScaleNames[std::size_t(scaleMode_)]); }

void TFlashPlayerControl::SetScale(const QString& scale) {
  const int mode = IndexOf(kScaleNames, scale);
  if (mode < 0) BadSetting("Scale", scale);
  SetScaleMode(mode);
}

void TFlashPlayerControl::SetAlignMode(int mode) {
  if (mode < 0 || mode > (amLeft | amRight | amTop | amBottom)) BadSetting("AlignMode", QString::number(mode));
  if (mode == alignMode_) return;
  alignMode_ = mode;
  ScheduleReload();
}

std::int32_t TFlashPlayerControl::BackgroundColor() const {
  return backgroundColor_ >= 0 ? backgroundColor_ : movieBackground_;
}

void TFlashPlayerControl::SetBackgroundColor(std::int32_t color) {
  if (color < -1 || color > 0xFFFFFF) BadSetting("BackgroundColor", QString::number(color));
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  ScheduleReload();
}

int TFlashPlayerControl::Quality() const {
  switch (IndexOf(kQualityNames, quality2_)) {
    case 0: return 0;  // Low
    case 4: return 2;  // AutoLow
    case 5: return 3;  // AutoHigh
    default: return 1;
  }
}

void TFlashPlayerControl::SetQuality(int quality) {
  static const std::array<const char*, 4> names = {"Low", "High", "AutoLow", "AutoHigh"};
  if (quality < 0 || quality > 3) BadSetting("Quality", QString::number(quality));
  SetQuality2(QString::fromLatin1(names[std::size_t(quality)]));
}

void TFlashPlayerControl::SetQuality2(const QString& quality) {
  const int index = IndexOf(kQualityNames, quality);
  if (index < 0) BadSetting("Quality2", quality);
  const QString name = QString::fromLatin1(kQualityNames[std::size_t(index)]);
  if (name == quality2_) return;
  quality2_ = name;
  ScheduleReload();
}

void TFlashPlayerControl::SetMenu(bool menu) {
  if (menu == menu_) return;
  menu_ = menu;
  ScheduleReload();
}

void TFlashPlayerControl::SetAllowFullscreen(bool allow) {
  if (allow == allowFullscreen_) return;
  allowFullscreen_ = allow;
  page_->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, allow);
  ScheduleReload();
}

void TFlashPlayerControl::SetWMode(const QString& mode) {
  const int index = IndexOf(kWModeNames, mode);
  if (index < 0) BadSetting("WMode", mode);
  const QString name = QString::fromLatin1(kWModeNames[std::size_t(index)]);
  if (name == wmode_) return;
  wmode_ = name;
  ScheduleReload();
}

// ---- talking to the page ---------------------------------------------------------------------

void TFlashPlayerControl::ScheduleReload() {
  if (movie_.isEmpty() || loadPending_) return;
  loadPending_ = true;
  // Settings changed in one go, and a load right after them, give one load.
  QMetaObject::invokeMethod(this, [this] { SendLoad(); }, Qt::QueuedConnection);
}

void TFlashPlayerControl::SendLoad() {
  if (!loadPending_ || !ready_) return;  // the page's "ready" sends it
  loadPending_ = false;
  ++generation_;
  sentMovies_.insert(generation_, movie_);
  firstFrameShown_ = false;
  movieBackground_ = -1;
  const QString url = PlayerUrl(QString::fromLatin1(kMoviePath) + QString::number(generation_) +
                                QStringLiteral(".swf")).toString();
  const QJsonArray arguments = {generation_, url, Config()};
  RunScript(QStringLiteral("quillonHost.load(...%1)")
                .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))));
}

void TFlashPlayerControl::SendVolume() {
  if (ready_) RunScript(QStringLiteral("quillonHost.setVolume(%1)").arg(volume_ / 100.0));
}

QJsonObject TFlashPlayerControl::Config() const {
  QJsonObject config;
  static const std::array<const char*, 4> scales = {"showAll", "noBorder", "exactFit", "noScale"};
  config[QStringLiteral("scale")] = QString::fromLatin1(scales[std::size_t(scaleMode_)]);
  config[QStringLiteral("forceScale")] = true;  // the host's choice, not the movie's script
  QString align;
  if (alignMode_ & amTop) align += 't';
  else if (alignMode_ & amBottom) align += 'b';
  if (alignMode_ & amLeft) align += 'l';
  else if (alignMode_ & amRight) align += 'r';
  config[QStringLiteral("salign")] = align;
  config[QStringLiteral("forceAlign")] = true;
  if (backgroundColor_ >= 0)
    config[QStringLiteral("backgroundColor")] =
        QStringLiteral("#%1").arg(backgroundColor_, 6, 16, QLatin1Char('0')).toUpper();
  static const std::array<const char*, 6> qualities = {"low", "medium", "high", "best", "low", "high"};
  config[QStringLiteral("quality")] =
      QString::fromLatin1(qualities[std::size_t(IndexOf(kQualityNames, quality2_))]);
  config[QStringLiteral("menu")] = menu_;
  config[QStringLiteral("contextMenu")] = QStringLiteral("on");
  config[QStringLiteral("allowFullscreen")] = allowFullscreen_;
  config[QStringLiteral("wmode")] = wmode_.toLower();
  config[QStringLiteral("autoplay")] = playing_ ? QStringLiteral("on") : QStringLiteral("off");
  return config;
}

void TFlashPlayerControl::RunScript(const QString& script) {
  if (qEnvironmentVariableIsSet("QUILLON_PLAYER_LOG"))
    std::fprintf(stderr, "player <- %s\n", qPrintable(script.left(300)));
  page_->runJavaScript(script);
}

void TFlashPlayerControl::PageMessage(const QString& json) {
  const QJsonObject message = QJsonDocument::fromJson(json.toUtf8()).object();
  const QString event = message.value(QStringLiteral("event")).toString();
  const int gen = message.value(QStringLiteral("gen")).toInt(-1);
  if (event == QLatin1String("ready")) {
    ready_ = true;
    playerVersionText_ = message.value(QStringLiteral("version")).toString();
    emit Ready();
    SendVolume();
    SendLoad();
  } else if (event == QLatin1String("loading")) {
    // The player fetches the movie of this load, and never again one of a load before it.
    sentMovies_.erase(sentMovies_.begin(), sentMovies_.lowerBound(gen));
  } else if (event == QLatin1String("metadata") && gen == generation_) {
    const QString color = message.value(QStringLiteral("backgroundColor")).toString();
    bool ok = false;
    const int rgb = color.startsWith('#') ? color.mid(1).toInt(&ok, 16) : -1;
    movieBackground_ = ok ? rgb : -1;
    emit MovieStarted(message.value(QStringLiteral("width")).toInt(),
                      message.value(QStringLiteral("height")).toInt(),
                      message.value(QStringLiteral("frameRate")).toDouble(),
                      message.value(QStringLiteral("swfVersion")).toInt());
  } else if (event == QLatin1String("frame") && gen == generation_) {
    firstFrameShown_ = true;
    emit FirstFrameDrawn();
  } else if (event == QLatin1String("error") && (gen == generation_ || gen == -1)) {
    emit LoadFailed(message.value(QStringLiteral("message")).toString());
  } else if (event == QLatin1String("volume")) {
    playerVolume_ = static_cast<int>(std::lround(message.value(QStringLiteral("value")).toDouble() * 100));
    emit VolumeApplied(playerVolume_);
  } else if (event == QLatin1String("panel")) {
    const int level = std::clamp(message.value(QStringLiteral("level")).toInt(), 0, 100);
    volume_ = message.value(QStringLiteral("muted")).toBool() ? 0 : level;
    emit PanelVolumeChanged(volume_);
  } else if (event == QLatin1String("menu")) {
    contextMenuOpen_ = message.value(QStringLiteral("open")).toBool();
    emit ContextMenuChanged(contextMenuOpen_);
  }
}

void TFlashPlayerControl::RefuseRequest(const QUrl& url) {
  emit RequestRefused(url);
}

}  // namespace app

// Quillon's start: how long from starting the program with a movie on its command line to the
// movie's first frame on the screen.
//
//   bench_startup [runs] [movie]     starts a fresh process per run (default 5) and sums them up
//   bench_startup --shot file.png    one start, then the window as drawn saved to a picture
//
// Each run is a new process that goes through the program's own start (the player module, the
// main window with its settings, the idle picture and the toggles, the first argument opened),
// timed by this process from the moment it starts the child until the child reports the movie's
// first drawn frame. The registry stand-in lives in a temporary folder. Without a display the
// offscreen platform is used. Without a movie, a movie of 550 x 400 pixels with a few shapes is
// written for the runs.

#include "app/MainFrm.h"
#include "app/Startup.h"
#include "app/player/FlashPlayerControl.h"
#include "common/Cmdln.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr const char* ChildSwitch = "--child";

using testsupport::BitWriter;
using testsupport::Bytes;

void Put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

// A tag of the code with the body, its header short or long as the body needs.
Bytes Tag(unsigned code, const Bytes& body) {
  Bytes out;
  if (body.size() < 63) {
    Put16(out, (code << 6) | static_cast<unsigned>(body.size()));
  } else {
    Put16(out, (code << 6) | 63);
    const auto n = static_cast<unsigned>(body.size());
    Put16(out, n & 0xFFFF);
    Put16(out, n >> 16);
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A RECT with fields of 16 bits.
void PutRect(Bytes& out, int xmin, int xmax, int ymin, int ymax) {
  BitWriter bits;
  bits.Put(16, 5);
  for (int v : {xmin, xmax, ymin, ymax}) bits.Put(v & 0xFFFF, 16);
  bits.AppendTo(out);
}

// A DefineShape of a solid rectangle from (0, 0) to (w, h) twips: one fill, no line, four edges.
Bytes Rectangle(unsigned id, int w, int h, unsigned rgb) {
  Bytes body;
  Put16(body, id);
  PutRect(body, 0, w, 0, h);
  body.push_back(1);     // one fill style: solid, the colour
  body.push_back(0x00);
  body.push_back(static_cast<unsigned char>(rgb >> 16));
  body.push_back(static_cast<unsigned char>(rgb >> 8));
  body.push_back(static_cast<unsigned char>(rgb));
  body.push_back(0);     // no line styles
  body.push_back(0x10);  // 1 fill bit, 0 line bits
  BitWriter bits;
  bits.Put(0b000100, 6);  // a style change that sets fill style 1
  bits.Put(1, 1);         // fill style 1 is the first
  auto edge = [&bits](bool vertical, int delta) {
    bits.Put(0b11, 2);  // a straight edge
    bits.Put(14, 4);    // deltas of 16 bits
    bits.Put(0, 1);     // not a general line
    bits.Put(vertical ? 1 : 0, 1);
    bits.Put(delta & 0xFFFF, 16);
  };
  edge(false, w);
  edge(true, h);
  edge(false, -w);
  edge(true, -h);
  bits.Put(0, 6);  // the end of the shape
  bits.AppendTo(body);
  return Tag(2, body);
}

// PlaceObject2 of a character at a depth, moved by (x, y) twips.
Bytes Place(unsigned depth, unsigned id, int x, int y) {
  Bytes body = {0x06};  // a character and a matrix
  Put16(body, depth);
  Put16(body, id);
  BitWriter bits;
  bits.Put(0, 2);  // no scale, no rotation
  bits.Put(16, 5);
  bits.Put(x & 0xFFFF, 16);
  bits.Put(y & 0xFFFF, 16);
  bits.AppendTo(body);
  return Tag(26, body);
}

// 550 x 400 pixels, a blue background, three rectangles, one frame.
Bytes SampleMovie() {
  Bytes body;
  PutRect(body, 0, 11000, 0, 8000);
  Put16(body, 24 << 8);  // 24 fps
  Put16(body, 1);
  for (const Bytes& tag : {Tag(9, {0x33, 0x66, 0x99}), Rectangle(1, 4000, 3000, 0xE08A1E),
                           Rectangle(2, 3000, 3000, 0xFAFAF5), Rectangle(3, 6000, 1000, 0xC62828),
                           Place(1, 1, 1000, 1000), Place(2, 2, 6500, 2500), Place(3, 3, 2000, 6000),
                           Tag(1, {}), Tag(0, {})}) {
    body.insert(body.end(), tag.begin(), tag.end());
  }
  Bytes movie = {'F', 'W', 'S', 10};
  const auto length = static_cast<unsigned>(body.size() + 8);
  Put16(movie, length & 0xFFFF);
  Put16(movie, length >> 16);
  movie.insert(movie.end(), body.begin(), body.end());
  return movie;
}

// The program's start as its main block runs it, then a report on standard output when the
// movie's first frame is on the screen (and, when asked, the window saved as a picture).
int RunChild(int argc, char** argv, const QString& movie, const QString& shot) {
  app::TFlashPlayerControl::PrepareProcess();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(app::ApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromUtf8(app::ApplicationTitle));
  const common::TCommandLine commandLine(common::CommandLine().ExeName(), {movie.toStdString()});
  app::ProvidePlayerCode(commandLine.ExeDir());
  std::unique_ptr<app::TMainForm> form = app::CreateMainForm(commandLine);
  QObject::connect(form->FlashPlayer, &app::TFlashPlayerControl::FirstFrameDrawn, form.get(), [&] {
    // The first frame drawn after the movie was opened (the idle picture comes before it).
    if (form->Movie().Location.empty()) return;
    std::printf("frame\n");
    std::fflush(stdout);
    QTimer::singleShot(shot.isEmpty() ? 0 : 1500, form.get(), [&] {
      if (!shot.isEmpty()) form->grab().toImage().save(shot);
      QApplication::quit();
    });
  });
  QTimer::singleShot(60000, [] { QApplication::exit(2); });
  form->show();
  const int result = QApplication::exec();
  form.reset();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == ChildSwitch) {
    return RunChild(1, argv, QString::fromLocal8Bit(argv[2]), argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
  }
  QCoreApplication application(argc, argv);
  QTemporaryDir work;
  qputenv("QUILLON_REGISTRY_DIR", (work.path() + QStringLiteral("/registry")).toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  int runs = 5;
  QString movie;
  QString shot;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    bool number = false;
    const int n = args[i].toInt(&number);
    if (args[i] == QStringLiteral("--shot") && i + 1 < args.size()) {
      shot = args[++i];
      runs = 1;
    } else if (number) {
      runs = std::max(n, 1);
    } else {
      movie = args[i];
    }
  }
  if (movie.isEmpty()) {
    movie = work.path() + QStringLiteral("/sample.swf");
    const Bytes bytes = SampleMovie();
    std::ofstream(movie.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList childArgs = {QString::fromLatin1(ChildSwitch), movie};
    if (!shot.isEmpty()) childArgs << shot;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), childArgs);
    double ms = -1;
    while (child.waitForReadyRead(60000)) {
      if (child.readAll().contains("frame")) {
        ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        break;
      }
    }
    child.waitForFinished(30000);
    if (ms < 0) {
      std::fprintf(stderr, "run %d: no frame was drawn\n", run + 1);
      return 1;
    }
    times.push_back(ms);
    std::printf("run %d: %.0f ms from the program's start to the movie's first frame\n", run + 1, ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("median %.0f ms, fastest %.0f ms, slowest %.0f ms over %zu runs\n", times[times.size() / 2],
              times.front(), times.back(), times.size());
  if (!shot.isEmpty()) std::printf("window saved to %s\n", qPrintable(shot));
  return 0;
}

// The hosted player's start: how long until the first frame of a movie is on the screen, and how
// much memory the program's process tree (the program and the web engine's helper processes)
// takes at its peak meanwhile and in the two seconds after.
//
//   bench_player_start [runs] [other-build ...]
//
// Two ways of starting, each in a fresh process per run (default 7 runs), as the web engine
// starts only once in a process:
//   player   the player control alone in a bare window, timed from the control's creation; the
//            movie is the idle picture, the first movie the program shows
//   window   the program's own start: the player module handed over, the main window built with
//            its settings (none stored: a first start), shown, and its idle picture on the screen
// Both are also timed from the start of the process, by this process. A second load of a movie
// into the running player (a scale mode change, which loads the movie again) is timed as well.
//
// Other builds of this benchmark (the paths of their bench_player_start) are run the same way,
// their runs taking turns with this build's, so that a machine shared with other work weighs on
// all of them alike; the summary gives each build's figures side by side.
//
// Without a display the offscreen platform is used (as by the tests); run it under xvfb-run for a
// virtual X display instead.

#include "app/MainFrm.h"
#include "app/Startup.h"
#include "app/player/FlashPlayerControl.h"
#include "common/Cmdln.h"

#include "platform/Resources.h"
#include "platform/Streams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The process and all its descendants, from /proc.
std::set<int> ProcessTree(int root) {
  std::map<int, std::vector<int>> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const int pid = entry.toInt(&ok);
    if (!ok) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks, so read after its closing bracket.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1) children[fields[1].toInt()].push_back(pid);
  }
  std::set<int> tree = {root};
  std::vector<int> open = {root};
  while (!open.empty()) {
    const int pid = open.back();
    open.pop_back();
    for (int child : children[pid])
      if (tree.insert(child).second) open.push_back(child);
  }
  return tree;
}

// A value in KiB from a /proc file of "Name:   value kB" lines.
long ProcValue(const QString& file, const QByteArray& name) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(name)) return line.mid(name.size()).simplified().split(' ').value(0).toLong();
  return 0;
}

// Samples the resident memory of the process tree. Resident sizes come from statm, which costs
// the measured processes nothing; the tree is looked up again twice a second.
class TreeSampler {
public:
  explicit TreeSampler(int root) : root_(root) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Sample(); });
    timer_.start(25);
  }
  long PeakRssKiB() const { return peakRssKiB_; }
  // The sum of each process's own peak (VmHWM): at least the tree's peak.
  long SumOfPeaksKiB() const {
    long sum = 0;
    for (int pid : ProcessTree(root_)) sum += ProcValue(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM:");
    return sum;
  }
  // Proportional set size now: shared pages split between the processes that map them.
  long PssKiB() const {
    long sum = 0;
    for (int pid : ProcessTree(root_)) sum += ProcValue(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
    return sum;
  }

private:
  void Sample() {
    if (samples_++ % 20 == 0) tree_ = ProcessTree(root_);
    long rss = 0;
    for (int pid : tree_) {
      QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
      if (statm.open(QIODevice::ReadOnly)) rss += statm.readAll().split(' ').value(1).toLong() * pageKiB_;
    }
    peakRssKiB_ = std::max(peakRssKiB_, rss);
  }

  int root_;
  QTimer timer_;
  std::set<int> tree_;
  long samples_ = 0;
  long peakRssKiB_ = 0;
  const long pageKiB_ = sysconf(_SC_PAGESIZE) / 1024;
};

// Runs the event loop until the control has drawn a first frame, at most a minute.
bool WaitForFrame(app::TFlashPlayerControl& control) {
  QEventLoop loop;
  bool drawn = false;
  const auto connection = QObject::connect(&control, &app::TFlashPlayerControl::FirstFrameDrawn, [&] {
    drawn = true;
    loop.quit();
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(connection);
  return drawn;
}

// What one run reports, in this order on one line: the times in ms, the memory in KiB.
struct TRun {
  long long firstFrame = 0;   // from the control's creation (player) or the start of main (window)
  long long pageReady = 0;    // the page runs and the player's loader has started, same origin
  long long reload = 0;       // the second load, from the change to its first frame
  long long peakRss = 0;      // of the process tree, sampled
  long long sumOfPeaks = 0;   // of the processes' own peaks
  long long pss = 0;          // of the tree, two seconds after the second frame
  long long fromStart = 0;    // from the start of the process to the first frame, by the parent
};

// The first frame, the second load, two seconds more, then the report. `frameSeen` tells the
// parent, on a line of its own, the moment the first frame is drawn.
int Measure(app::TFlashPlayerControl& control, QElapsedTimer& clock, TreeSampler& memory, qint64& ready) {
  QObject::connect(&control, &app::TFlashPlayerControl::Ready, [&] { ready = clock.elapsed(); });
  if (!WaitForFrame(control)) {
    std::fprintf(stderr, "no frame drawn within a minute\n");
    return 1;
  }
  const qint64 firstFrame = clock.elapsed();
  std::printf("frame\n");
  std::fflush(stdout);

  QElapsedTimer reloadClock;
  reloadClock.start();
  control.SetScaleMode(control.ScaleMode() == 0 ? 3 : 0);  // loads the movie again
  if (!WaitForFrame(control)) return 1;
  const qint64 reload = reloadClock.elapsed();

  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  std::printf("%lld %lld %lld %ld %ld %ld\n", firstFrame, ready, reload, memory.PeakRssKiB(),
              memory.SumOfPeaksKiB(), memory.PssKiB());
  std::fflush(stdout);
  return 0;
}

void UseOffscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The control alone in a bare window of the main window's client size.
int RunPlayer(int argc, char** argv) {
  UseOffscreenWithoutDisplay();
  app::TFlashPlayerControl::PrepareProcess();
  QApplication application(argc, argv);
  platform::TResourceStream code("PlayerCode", "BIN");
  app::TFlashPlayerControl::SetPlayerModule(code);

  TreeSampler memory(getpid());
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  QElapsedTimer clock;
  clock.start();
  auto* control = new app::TFlashPlayerControl(&window);
  layout->addWidget(control);
  window.resize(510, 375);
  window.show();
  platform::TResourceStream image("PlayerImage", "BIN");
  control->LoadMovie(0, image);
  qint64 ready = -1;
  return Measure(*control, clock, memory, ready);
}

// The program's start as its main block runs it, without a document.
int RunWindow(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  UseOffscreenWithoutDisplay();
  app::TFlashPlayerControl::PrepareProcess();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(app::ApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromUtf8(app::ApplicationTitle));
  QApplication::setOrganizationName(QStringLiteral("Korvish"));
  TreeSampler memory(getpid());
  const common::TCommandLine commandLine(common::CommandLine().ExeName(), {});
  app::ProvidePlayerCode(commandLine.ExeDir());
  std::unique_ptr<app::TMainForm> form = app::CreateMainForm(commandLine);
  form->show();
  qint64 ready = -1;
  const int result = Measure(*form->FlashPlayer, clock, memory, ready);
  form.reset();
  return result;
}

const char* const kScenarios[] = {"player", "window"};

// One run of a build's scenario in a fresh process, with a registry of its own (no settings).
bool RunChild(const QString& program, const QString& scenario, TRun& run) {
  QTemporaryDir registry;
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUILLON_REGISTRY_DIR"), registry.path());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  child.start(program, {QStringLiteral("--once"), scenario});
  QByteArray output;
  run.fromStart = -1;
  while (child.waitForReadyRead(120000)) {
    output += child.readAll();
    if (run.fromStart < 0 && output.contains("frame\n")) run.fromStart = clock.elapsed();
  }
  child.waitForFinished(120000);
  output += child.readAll();
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || run.fromStart < 0) {
    // The child's messages (the web engine's start-up notes among them) only when it failed.
    std::fprintf(stderr, "%s", child.readAllStandardError().constData());
    return false;
  }
  const QList<QByteArray> lines = output.trimmed().split('\n');
  const QList<QByteArray> values = lines.last().simplified().split(' ');
  if (values.size() != 6) return false;
  run.firstFrame = values[0].toLongLong();
  run.pageReady = values[1].toLongLong();
  run.reload = values[2].toLongLong();
  run.peakRss = values[3].toLongLong() / 1024;
  run.sumOfPeaks = values[4].toLongLong() / 1024;
  run.pss = values[5].toLongLong() / 1024;
  return true;
}

struct TFigure {
  const char* name;
  long long TRun::*value;
  bool memory;  // memory: median and max; times: median and min
};

const TFigure kFigures[] = {
    {"first frame (ms)", &TRun::firstFrame, false},
    {"first frame from the process start (ms)", &TRun::fromStart, false},
    {"page ready (ms)", &TRun::pageReady, false},
    {"second load (ms)", &TRun::reload, false},
    {"peak RSS of the tree (MiB)", &TRun::peakRss, true},
    {"sum of per-process peaks (MiB)", &TRun::sumOfPeaks, true},
    {"PSS after the start (MiB)", &TRun::pss, true},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && QByteArray(argv[1]) == "--once") {
    const QByteArray scenario = argv[2];
    if (scenario == "player") return RunPlayer(1, argv);
    if (scenario == "window") return RunWindow(1, argv);
    std::fprintf(stderr, "no scenario %s\n", scenario.constData());
    return 2;
  }
  QCoreApplication application(argc, argv);
  int runs = 7;
  QStringList builds = {QCoreApplication::applicationFilePath()};
  for (int i = 1; i < argc; ++i) {
    bool number = false;
    const int n = QString::fromLocal8Bit(argv[i]).toInt(&number);
    if (number) runs = std::max(1, n);
    else builds << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
  }

  // results[build][scenario]: the runs.
  std::vector<std::map<std::string, std::vector<TRun>>> results(builds.size());
  for (int round = 0; round < runs; ++round) {
    for (const char* scenario : kScenarios) {
      for (int b = 0; b < builds.size(); ++b) {
        TRun run;
        if (!RunChild(builds[b], QString::fromLatin1(scenario), run)) {
          std::fprintf(stderr, "%s, %s, run %d failed\n", qPrintable(builds[b]), scenario, round + 1);
          return 1;
        }
        std::printf("build %d %s run %d: first frame %lld ms (%lld ms from the process start), page ready %lld ms, "
                    "second load %lld ms, peak RSS %lld MiB\n",
                    b + 1, scenario, round + 1, run.firstFrame, run.fromStart, run.pageReady, run.reload, run.peakRss);
        std::fflush(stdout);
        results[std::size_t(b)][scenario].push_back(run);
      }
    }
  }

  std::printf("\n%d runs each; builds:\n", runs);
  for (int b = 0; b < builds.size(); ++b) std::printf("  build %d: %s\n", b + 1, qPrintable(builds[b]));
  for (const char* scenario : kScenarios) {
    std::printf("\n%s%s\n", scenario,
                std::string(scenario) == "player" ? " (times from the control's creation)"
                                                  : " (times from the start of main)");
    for (const TFigure& figure : kFigures) {
      std::printf("  %-42s", figure.name);
      for (std::size_t b = 0; b < results.size(); ++b) {
        std::vector<long long> column;
        for (const TRun& run : results[b][scenario]) column.push_back(run.*figure.value);
        std::sort(column.begin(), column.end());
        const long long median = column[column.size() / 2];
        if (figure.memory)
          std::printf("  %d: median %5lld max %5lld", int(b + 1), median, column.back());
        else
          std::printf("  %d: median %5lld min %5lld", int(b + 1), median, column.front());
      }
      std::printf("\n");
    }
  }
  return 0;
}

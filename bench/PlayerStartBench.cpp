// The hosted player's start: how long from creating the player control to the first frame of a
// small movie on the screen, and how much memory the program's process tree (the program and the
// web engine's helper processes) takes at its peak meanwhile and in the two seconds after.
//
//   bench_player_start [runs]      runs a fresh process per start (default 5) and sums them up
//
// Each start needs a process of its own, as the web engine starts only once in a process. The
// movie is the idle picture, the first movie the program shows. Without a display the offscreen
// platform is used. A second load of a movie into the running player is timed as well.

#include "app/player/FlashPlayerControl.h"

#include "platform/Resources.h"
#include "platform/Streams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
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

// One start, in this process: prints "first-frame-ms reload-ms peak-rss-kib peak-pss-kib".
int MeasureOnce(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
  qint64 ready = -1, started = -1;
  QObject::connect(control, &app::TFlashPlayerControl::Ready, [&] { ready = clock.elapsed(); });
  QObject::connect(control, &app::TFlashPlayerControl::MovieStarted, [&] {
    if (started < 0) started = clock.elapsed();
  });
  layout->addWidget(control);
  window.resize(510, 375);
  window.show();
  platform::TResourceStream image("PlayerImage", "BIN");
  control->LoadMovie(0, image);
  if (!WaitForFrame(*control)) {
    std::fprintf(stderr, "no frame drawn within a minute\n");
    return 1;
  }
  const qint64 firstFrame = clock.elapsed();

  clock.restart();
  control->SetScaleMode(0);  // loads the movie again
  if (!WaitForFrame(*control)) return 1;
  const qint64 reload = clock.elapsed();

  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  std::printf("%lld %lld %ld %ld %ld\n", firstFrame, reload, memory.PeakRssKiB(), memory.SumOfPeaksKiB(),
              memory.PssKiB());
  std::fprintf(stderr, "page ready %lld ms, movie started %lld ms\n", ready, started);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "--once") return MeasureOnce(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  // Per run: first frame, reload (ms); peak resident, sum of the processes' peaks, PSS (KiB).
  constexpr std::size_t kValues = 5;
  const char* names[kValues] = {"first frame (ms)", "second load (ms)", "peak RSS of the tree (MiB)",
                                "sum of per-process peaks (MiB)", "PSS after the start (MiB)"};
  std::vector<std::vector<long long>> results;
  for (int run = 0; run < runs; ++run) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--once")});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
      std::fprintf(stderr, "run %d failed\n", run + 1);
      return 1;
    }
    std::vector<long long> values;
    for (const QByteArray& v : child.readAllStandardOutput().simplified().split(' '))
      values.push_back(v.toLongLong());
    if (values.size() != kValues) return 1;
    for (std::size_t i = 2; i < kValues; ++i) values[i] /= 1024;
    std::printf("run %d:", run + 1);
    for (std::size_t i = 0; i < kValues; ++i) std::printf(" %s %lld;", names[i], values[i]);
    std::printf("\n");
    results.push_back(values);
  }
  for (std::size_t i = 0; i < kValues; ++i) {
    std::vector<long long> column;
    for (const auto& r : results) column.push_back(r[i]);
    std::sort(column.begin(), column.end());
    std::printf("%-32s median %lld, min %lld, max %lld\n", names[i], column[column.size() / 2],
                column.front(), column.back());
  }
  return 0;
}

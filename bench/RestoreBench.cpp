// Restores the movie of a projector of about 200 MB with tarnil and compares its time and peak
// memory with a plain `cp` of the same file.
//   bench_restore [folder]    (default: the system's temporary folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two parts of 100 MiB each; with the 8-byte trailer the projector file is 200 MiB plus 8 bytes.
constexpr std::size_t kPlayerSize = 100u << 20;
constexpr std::size_t kMovieSize = 100u << 20;

// Writes `size` bytes in 1 MiB chunks filled with the pattern i * 31 + seed (kept to a byte), with
// `head` copied over the start of the chunk before the first write; any short or failed write ends
// the process with status 2.
void WriteChunked(int fd, std::size_t size, std::uint8_t seed, const char* head) {
  std::vector<std::uint8_t> chunk(1 << 20);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 31 + seed);
  std::size_t left = size;
  bool first = true;
  while (left > 0) {
    const std::size_t n = left < chunk.size() ? left : chunk.size();
    if (first && head) std::memcpy(chunk.data(), head, std::strlen(head));
    if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) std::exit(2);
    left -= n;
    first = false;
  }
}

struct Measure {
  double seconds = 0;
  long maxRssKb = 0;
  int status = 0;
};

// Forks and runs `args` with its standard output sent to /dev/null; if exec fails the child exits
// with 127, so the caller sees a nonzero status. The time runs from before the fork to after
// wait4, so fork and exec are counted.
Measure Run(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  Measure m;
  struct rusage usage {};
  ::wait4(pid, &m.status, 0, &usage);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // On Linux ru_maxrss is the child's peak resident size in kilobytes.
  m.maxRssKb = usage.ru_maxrss;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const std::filesystem::path dir = base / ("quillon-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string projector = (dir / "big.exe").string();
  {
    const int fd = ::open(projector.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    WriteChunked(fd, kPlayerSize, 1, "MZ");
    WriteChunked(fd, kMovieSize, 2, "FWS");
    // The file ends with a fixed 32-bit word and the movie's length, both in host byte order.
    const std::uint32_t trailer[2] = {0xFA123456u, static_cast<std::uint32_t>(kMovieSize)};
    if (::write(fd, trailer, 8) != 8) return 2;
    ::close(fd);
  }
  // A file of exactly the movie's bytes, for the plain copy to compare with.
  const std::string movieFile = (dir / "movie.swf").string();
  {
    const int fd = ::open(movieFile.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    // Same seed and head as the projector's movie part, so this file matches those bytes exactly.
    WriteChunked(fd, kMovieSize, 2, "FWS");
    ::close(fd);
  }
  // Each round runs tarnil and then cp; the best time is the minimum and the memory is the highest
  // peak across rounds.
  const int rounds = 5;
  double tarnilBest = 1e9, cpBest = 1e9;
  long tarnilRss = 0, cpRss = 0;
  for (int i = 0; i < rounds; ++i) {
    // Old outputs are removed so every run writes a new file.
    std::filesystem::remove(dir / "out.swf");
    std::filesystem::remove(dir / "copy.swf");
    const Measure t = Run({TARNIL_PATH, projector, (dir / "out.swf").string()});
    const Measure c = Run({"cp", movieFile, (dir / "copy.swf").string()});
    // Any failed run returns 3 and leaves the folder in place.
    if (t.status != 0 || c.status != 0) return 3;
    tarnilBest = std::min(tarnilBest, t.seconds);
    cpBest = std::min(cpBest, c.seconds);
    tarnilRss = std::max(tarnilRss, t.maxRssKb);
    cpRss = std::max(cpRss, c.maxRssKb);
  }
  const double movieMb = static_cast<double>(kMovieSize) / (1 << 20);
  const double fileMb = static_cast<double>(kPlayerSize + kMovieSize + 8) / (1 << 20);
  std::printf("projector %.0f MB, movie %.0f MB, best of %d\n", fileMb, movieMb, rounds);
  std::printf("tarnil restore: %.3f s, peak resident %ld KB\n", tarnilBest, tarnilRss);
  std::printf("cp of a file of the movie's bytes: %.3f s, peak resident %ld KB\n", cpBest, cpRss);
  std::printf("ratio: %.2f\n", tarnilBest / cpBest);
  std::filesystem::remove_all(dir);
  return 0;
}

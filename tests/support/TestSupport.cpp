/*
 * Shared test helpers: temporary folders, byte files and hex byte building, bit packing, a child
 * process with its output captured, the folder of sample movies, movie comparisons that explain
 * the first difference, and scoped umask and capability changes. The comparisons parse tag headers
 * themselves. TagAt splits a body into spans, and FirstDifference walks both bodies span by span,
 * descending once into a DefineSprite. SameMovie removes compression and the header before it
 * hands the bodies to FirstDifference. ScopedUmask and ScopedPermissionsApply save state in their
 * constructors and restore it in their destructors, so they must outlive the code they cover.
 */
#include "TestSupport.h"

#include "platform/ZLibStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable string
  // and path_ is taken from it afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened, or an error partway through the listing, ends the loop with
  // the names gathered so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFileBytes(const std::string& fileName, const Bytes& bytes) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a failure to open and a failure to write both throw.
  if (!out) throw std::runtime_error("cannot write " + fileName);
}

Bytes ReadFileBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + fileName);
  // The extra parentheses keep the first argument from being parsed as a function declaration.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes result;
  for (const auto& part : parts) result.insert(result.end(), part.begin(), part.end());
  return result;
}

// Any character that is not a hex digit is skipped, so digits pair up across blanks, and an
// unpaired last digit is dropped. For example, "4 6F" gives 0x46, and the lone F is lost.
Bytes Hex(const std::string& text) {
  Bytes result;
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      result.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return result;
}

Bytes LE32(std::uint32_t value) {
  // The low byte comes first, so 0x12345678 gives 78 56 34 12.
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Bits go out from bit count-1 down to bit 0. A new zero byte is appended whenever the last one is
// full, and used_ wraps to 0 after eight bits. For example, Put(5, 3) on an empty writer gives
// 0xA0 with used_ at 3. A count of 0 writes nothing.
void BitWriter::Put(std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (used_ == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> used_);
    used_ = (used_ + 1) % 8;
  }
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir) {
  int outPipe[2];
  int errPipe[2];
  // One pipe per stream, so stdout and stderr are captured apart.
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // In the child, the pipes' write ends become stdout and stderr. The child exits with 126 when
  // chdir fails and with 127 when execv returns.
  if (pid == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    // When /dev/null cannot be opened, stdin stays inherited.
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    // argv[0] is the program path itself. execv does not search PATH, so program must be a path.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  RunResult result;
  // Both pipes are drained together through poll, so a child that fills one pipe while the parent
  // reads the other does not stall.
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    // A poll failure stops the reading, but the child is still waited for below.
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has its fd set to -1, which poll ignores, and revents of 0 means there is
      // nothing to read from that pipe this round.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      // End of file or a read error closes that pipe. The loop ends once both pipes are closed,
      // that is, once every holder of the write ends has closed them.
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal exit gives its status, and a death by signal gives 128 plus the signal number, as
  // shells report it.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string CorpusDir() {
  // A build outside the repository's folder finds the sample movies where QUILLON_CORPUS_DIR says.
  const char* given = std::getenv("QUILLON_CORPUS_DIR");
  // An empty variable counts as unset, so the built-in QUILLON_CORPUS_DIR folder is used.
  return SampleMoviesDir(given != nullptr && *given != '\0' ? given : QUILLON_CORPUS_DIR);
}

std::string SampleMoviesDir(const std::string& folder) {
  if (std::filesystem::is_directory(folder)) return folder;
  // Only the variable's presence is tested: CI set to any value, even an empty one, turns a
  // missing folder into a failure.
  if (std::getenv("CI") != nullptr)
    ADD_FAILURE() << "the sample movies are missing (" << folder << "); CI is set, so the tests of the sample "
                  << "movies fail instead of being skipped";
  return {};
}

// ---- movie comparisons ----

namespace {

// One tag of a body as the comparison sees it.
struct TagSpan {
  // Where the tag's first header byte lies in the body.
  std::size_t Offset = 0;
  // 2 for a short header and 6 for a long one, or the bytes left when a long header is cut short.
  std::size_t HeaderSize = 0;
  // Body length, cut to the bytes there are.
  std::size_t Length = 0;
  // The upper ten bits of the header's first 16-bit word.
  unsigned Code = 0;
  // Fewer than two bytes left: no tag, just bytes.
  bool Header = false;

  // Where the next tag starts. Because Length and HeaderSize are both cut, this never lies past
  // the bytes there are.
  std::size_t End() const { return Offset + HeaderSize + Length; }
};

// The header is a little-endian 16-bit word, with the code in its upper ten bits and the length in
// its lower six. A length of 0x3F means a 32-bit little-endian length follows. For example, the
// bytes 3F 03 give the word 0x033F, so code 12 and length 63, and four more bytes hold the real
// length.
TagSpan TagAt(const Bytes& bytes, std::size_t offset) {
  TagSpan tag;
  tag.Offset = offset;
  // offset must not exceed bytes.size(), or this subtraction wraps around.
  const std::size_t left = bytes.size() - offset;
  if (left < 2) {
    tag.Length = left;
    return tag;
  }
  tag.Header = true;
  const unsigned word = bytes[offset] | static_cast<unsigned>(bytes[offset + 1]) << 8;
  tag.Code = word >> 6;
  std::size_t length = word & 0x3F;
  tag.HeaderSize = 2;
  if (length == 0x3F) {
    if (left < 6) {
      // A long header cut short: the rest counts as the header.
      tag.HeaderSize = left;
      return tag;
    }
    length = bytes[offset + 2] | static_cast<std::size_t>(bytes[offset + 3]) << 8 |
             static_cast<std::size_t>(bytes[offset + 4]) << 16 | static_cast<std::size_t>(bytes[offset + 5]) << 24;
    tag.HeaderSize = 6;
  }
  // A length that runs past the end is cut to what is left, so the comparison never reads beyond
  // the buffer.
  tag.Length = std::min(length, left - tag.HeaderSize);
  return tag;
}

std::string HexByte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Up to 24 bytes from `from` (the differing byte's neighbourhood), with "..." where more follow.
std::string HexRange(const Bytes& bytes, std::size_t from, std::size_t to) {
  std::string text;
  const std::size_t end = std::min({to, bytes.size(), from + 24});
  for (std::size_t i = from; i < end; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  // The ellipsis appears only when bytes of the range were left out, not when the 24-byte cap
  // happens to meet the range's end.
  if (end < std::min(to, bytes.size())) text += " ...";
  return text;
}

std::string Describe(const TagSpan& tag) {
  if (!tag.Header) return std::to_string(tag.Length) + " byte(s) too few for a tag header";
  return "code " + std::to_string(tag.Code) + ", " + std::to_string(tag.HeaderSize) + "-byte header, " +
         std::to_string(tag.Length) + "-byte body";
}

// The first difference of the tags in [begin, end) of both, or an empty text. `path` names the
// enclosing tag for the tags of a sprite.
std::string FirstDifference(const Bytes& expected, const Bytes& actual, std::size_t begin, std::size_t expectedEnd,
                            std::size_t actualEnd, const std::string& path, int depth) {
  std::size_t offset = begin;
  // Both bodies are walked from one shared offset, since the tags that matched so far end at the
  // same place. Each round takes one tag from each side and moves past it only when both are the
  // same byte for byte.
  for (std::size_t index = 0;; ++index) {
    const bool expectedDone = offset >= expectedEnd;
    const bool actualDone = offset >= actualEnd;
    if (expectedDone && actualDone) return {};
    const std::string where = path + "tag #" + std::to_string(index) + " at offset " + std::to_string(offset);
    // When one side runs out first, the next tag of the other side is described, along with the
    // count of bytes it still has.
    if (expectedDone || actualDone) {
      const Bytes& longer = expectedDone ? actual : expected;
      const TagSpan extra = TagAt(longer, offset);
      return where + ": " + (expectedDone ? "actual" : "expected") + " goes on with " + Describe(extra) +
             " (" + std::to_string((expectedDone ? actualEnd : expectedEnd) - offset) + " more bytes), the other ends";
    }
    const TagSpan e = TagAt(expected, offset);
    const TagSpan a = TagAt(actual, offset);
    // Tag ends are capped at the enclosing range, so a sub-tag never reaches past its sprite.
    const std::size_t eEnd = std::min(e.End(), expectedEnd);
    const std::size_t aEnd = std::min(a.End(), actualEnd);
    const auto tagStart = [offset](const Bytes& bytes) { return bytes.begin() + static_cast<std::ptrdiff_t>(offset); };
    // The size comes from the expected side. The equal-length test just before it guards
    // std::equal, so the size is valid for actual too.
    const auto size = static_cast<std::ptrdiff_t>(eEnd - offset);
    if (eEnd - offset == aEnd - offset && std::equal(tagStart(expected), tagStart(expected) + size, tagStart(actual))) {
      offset = eEnd;
      continue;
    }
    // A sprite with the same header and ID: its first differing sub-tag says more.
    constexpr unsigned DefineSprite = 39;
    // Only at the top level: both sprites must have the same header size and the same first four
    // body bytes. Their sub-tags are then compared from the same offset in both.
    if (depth == 0 && e.Header && a.Header && e.Code == DefineSprite && a.Code == DefineSprite &&
        e.HeaderSize == a.HeaderSize && e.Length >= 4 && a.Length >= 4 &&
        std::equal(expected.begin() + static_cast<std::ptrdiff_t>(offset + e.HeaderSize),
                   expected.begin() + static_cast<std::ptrdiff_t>(offset + e.HeaderSize + 4),
                   actual.begin() + static_cast<std::ptrdiff_t>(offset + a.HeaderSize))) {
      const std::string inner = FirstDifference(expected, actual, offset + e.HeaderSize + 4, eEnd, aEnd,
                                                where + " (DefineSprite), its sub-", depth + 1);
      // An empty inner result, where the sub-tags match, falls through to the plain byte report of
      // the whole sprite.
      if (!inner.empty()) {
        const std::string lengths = e.Length == a.Length ? std::string()
                                                          : "; the sprite's body is " + std::to_string(e.Length) +
                                                                " bytes expected, " + std::to_string(a.Length) +
                                                                " actual";
        return inner + lengths;
      }
    }
    // at ends at the first byte where the two tags part, or at the end of the shorter tag.
    std::size_t at = offset;
    while (at < eEnd && at < aEnd && expected[at] == actual[at]) ++at;
    std::string text = where + ": expected " + Describe(e) + ", actual " + Describe(a) +
                       "; first differing byte at offset " + std::to_string(at) + " (byte " +
                       std::to_string(at - offset) + " of the tag): ";
    text += at < eEnd ? "expected " + HexByte(expected[at]) : "expected the tag to end";
    text += at < aEnd ? ", actual " + HexByte(actual[at]) : ", actual ends the tag";
    // Context starts up to eight bytes before the differing byte, but never before the tag's
    // start. For example, with the tag at offset 100, at = 105 gives from = 100, and at = 120
    // gives from = 112.
    const std::size_t from = at >= 8 + offset ? at - 8 : offset;
    text += "\n  expected tag from byte " + std::to_string(from - offset) + ": " + HexRange(expected, from, eEnd);
    text += "\n  actual tag from byte " + std::to_string(from - offset) + ":   " + HexRange(actual, from, aEnd);
    return text;
  }
}

testing::AssertionResult Differ(const char* expectedText, const char* actualText, const std::string& what,
                                const std::string& difference) {
  return testing::AssertionFailure() << expectedText << " and " << actualText << " differ as " << what << ": "
                                     << difference;
}

// The length of a movie's header (8-byte head and frame part), or 0 when the bytes cannot hold one.
std::size_t HeaderSize(const Bytes& movie) {
  // The top five bits of byte 8 hold the rectangle's bit count. The rectangle takes 5 + 4 × bits
  // bits rounded up to whole bytes, and 4 bytes of rate and count follow. For example, byte 8 =
  // 0x78 gives 15 bits, (5 + 60 + 7) / 8 = 9 bytes, so the header is 8 + 9 + 4 = 21 bytes.
  if (movie.size() < 9) return 0;
  const unsigned bits = movie[8] >> 3;
  const std::size_t size = 8 + (5 + 4 * bits + 7) / 8 + 4;
  return size <= movie.size() ? size : 0;
}

// The uncompressed form of a "CWS" movie, or the bytes as they are.
Bytes Uncompressed(const Bytes& movie) {
  // Only the first three bytes decide. Any other signature, and any movie too short to hold an
  // 8-byte head, is returned unchanged.
  if (movie.size() < 8 || movie[0] != 'C' || movie[1] != 'W' || movie[2] != 'S') return movie;
  // The eight head bytes are kept with the signature turned to F, and the inflated rest follows.
  // The head's file length is left as it was.
  Bytes out(movie.begin(), movie.begin() + 8);
  out[0] = 'F';
  const std::vector<std::uint8_t> rest = platform::InflateBytes(movie.data() + 8, movie.size() - 8, 0x7FFFFFFF);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

testing::AssertionResult SameMovieBody(const char* expectedText, const char* actualText, const Bytes& expected,
                                       const Bytes& actual) {
  // Equal bytes succeed without walking the tags, because the walk only builds the message.
  if (expected == actual) return testing::AssertionSuccess();
  std::string difference = FirstDifference(expected, actual, 0, expected.size(), actual.size(), "", 0);
  if (difference.empty()) difference = "no tag differs";
  return Differ(expectedText, actualText,
                "movie bodies (" + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
                    " bytes)",
                difference);
}

testing::AssertionResult SameMovie(const char* expectedText, const char* actualText, const Bytes& expected,
                                   const Bytes& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  Bytes plainExpected;
  Bytes plainActual;
  try {
    plainExpected = Uncompressed(expected);
    plainActual = Uncompressed(actual);
  } catch (const std::exception& error) {
    // Any std::exception raised while inflating either movie is reported as the difference.
    return Differ(expectedText, actualText, "movies", std::string("one does not inflate: ") + error.what());
  }
  // Only a "CWS" movie is changed by Uncompressed, so this flag is true exactly when either side
  // was compressed.
  const bool compressed = plainExpected != expected || plainActual != actual;
  const std::string what = "movies (" + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
                           " bytes" + (compressed ? ", compared uncompressed" : "") + ")";
  // The signature and version, then the frame part; the file length is told with the bodies,
  // since it differs whenever they differ in length.
  const std::size_t expectedHeader = HeaderSize(plainExpected);
  const std::size_t actualHeader = HeaderSize(plainActual);
  // At least the eight head bytes are checked, and as far as the longer of the two headers, so a
  // rectangle of a different size shows up as a differing header byte.
  const std::size_t header = std::max<std::size_t>({expectedHeader, actualHeader, 8});
  for (std::size_t i = 0; i < header; ++i) {
    // Bytes 4 to 7 hold the file length, which is reported later with the bodies.
    if (i >= 4 && i < 8) continue;
    const bool inExpected = i < plainExpected.size();
    const bool inActual = i < plainActual.size();
    if (inExpected && inActual && plainExpected[i] == plainActual[i]) continue;
    // When neither movie holds this byte, the loop stops; when only one of them ends here, that is
    // a difference.
    if (!inExpected && !inActual) break;
    const char* part = i < 3 ? "signature" : i < 4 ? "version" : "frame rectangle, rate or count";
    return Differ(expectedText, actualText, what,
                  "the header differs at byte " + std::to_string(i) + " (" + part + "): expected " +
                      (inExpected ? HexByte(plainExpected[i]) : std::string("nothing")) + ", actual " +
                      (inActual ? HexByte(plainActual[i]) : std::string("nothing")));
  }
  // Reached when the compared header bytes match but at least one movie is too short for a whole
  // header, so no body can be split off.
  if (expectedHeader == 0 || actualHeader == 0) return Differ(expectedText, actualText, what, "a header is cut short");
  const auto fileLength = [](const Bytes& movie) {
    return static_cast<std::uint32_t>(movie[4]) | static_cast<std::uint32_t>(movie[5]) << 8 |
           static_cast<std::uint32_t>(movie[6]) << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
  };
  const std::uint32_t expectedLength = fileLength(plainExpected);
  const std::uint32_t actualLength = fileLength(plainActual);
  const std::string lengths = expectedLength == actualLength
                                  ? std::string()
                                  : "; the header's file length is " + std::to_string(expectedLength) + " expected, " +
                                        std::to_string(actualLength) + " actual";
  // Each body is cut behind its own header size. The two sizes are equal here, because byte 8 has
  // already matched.
  const Bytes expectedBody(plainExpected.begin() + static_cast<std::ptrdiff_t>(expectedHeader), plainExpected.end());
  const Bytes actualBody(plainActual.begin() + static_cast<std::ptrdiff_t>(actualHeader), plainActual.end());
  if (expectedBody != actualBody) {
    return Differ(expectedText, actualText, what,
                  "the bodies (behind a " + std::to_string(expectedHeader) +
                      "-byte header) differ, offsets counted in the body: " +
                      FirstDifference(expectedBody, actualBody, 0, expectedBody.size(), actualBody.size(), "", 0) +
                      lengths);
  }
  // Equal bodies whose file length fields differ are reported as such.
  if (!lengths.empty()) return Differ(expectedText, actualText, what, "the same body" + lengths);
  // The same uncompressed movie, compressed in two ways.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return Differ(expectedText, actualText, what,
                "the same movie uncompressed, but the compressed bytes differ from byte " + std::to_string(at));
}

int FileMode(const std::string& fileName) {
  struct stat st {};
  // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
  return ::stat(fileName.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

int ProcessUmask() {
  // The umask is read from /proc because calling umask to read it would also set it.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value after the label is octal, and strtol skips the blanks before it.
    if (line.rfind("Umask:", 0) == 0) return static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  return -1;
}

// umask returns the previous mask, which is saved for the destructor.
ScopedUmask::ScopedUmask(unsigned mask) : old_(::umask(static_cast<mode_t>(mask))) {}
ScopedUmask::~ScopedUmask() { ::umask(static_cast<mode_t>(old_)); }

namespace {

// The rights that let root pass over permission bits.
constexpr std::uint32_t kOverrideRights =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool GetRights(__user_cap_data_struct (&data)[2]) {
  // Version 3 of the interface takes two data structures, one for each 32-bit half of the rights,
  // and pid 0 names the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetRights(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ScopedPermissionsApply::ScopedPermissionsApply() {
  __user_cap_data_struct data[2] = {};
  // Nothing is dropped when the rights cannot be read or when none of the override rights is in
  // effect. In that case dropped_ stays false and the destructor restores nothing.
  if (!GetRights(data) || (data[0].effective & kOverrideRights) == 0) return;
  effective_[0] = data[0].effective;
  effective_[1] = data[1].effective;
  // Only the effective set loses these rights. The permitted set keeps them, which is what lets
  // the destructor raise them again.
  data[0].effective &= ~kOverrideRights;
  // A failure to drop the rights throws, so a test never runs on the belief that the permission
  // bits apply when they do not.
  if (!SetRights(data)) throw std::runtime_error("cannot give up the rights to override permissions");
  dropped_ = true;
}

ScopedPermissionsApply::~ScopedPermissionsApply() {
  if (!dropped_) return;
  __user_cap_data_struct data[2] = {};
  // A failed read or a failed set is ignored here, since the destructor does not throw.
  if (!GetRights(data)) return;
  data[0].effective = effective_[0];
  data[1].effective = effective_[1];
  SetRights(data);
}

}  // namespace testsupport

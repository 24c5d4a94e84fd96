// Fuzz target over the readers of files that come from outside the program: the registry's hive
// files, the version resources of PE files, projectors and player packages. The first input byte
// chooses the reader (its value modulo 4: 0 the registry, 1 a version resource, 2 a projector,
// 3 a player package); the rest is the file, for the registry behind three more bytes that choose
// a change (below). Nothing may crash, hang or allocate without bound, and a damaged file is an
// answer, not a fault. Beyond that each reader's promises are checked, and a broken one prints
// what differs and aborts, so that libFuzzer keeps the input:
//   - the registry: a hive that cannot be parsed raises the file error on every access and is
//     never written over. A hive that can is read whole (keys, values, their kinds, sizes, texts
//     and numbers); written again without a change it reads the same and comes to rest (a second
//     write gives the same file). Then one change is made, chosen by the three bytes: writing a
//     string, an expandable string or an integer, deleting a value or a key, creating a key. What
//     was written reads back as it was written, and the change touches nothing else: every other
//     key and value reads as before, and every other line of the file stays as it was;
//   - a version resource: a version read stands in the file, behind the fixed part's signature;
//   - a projector: the movie and the player part taken out of it, written as a projector again,
//     give the projector's bytes, and reading it as a movie or projector gives the same movie;
//   - a player package: the entries lie one behind the other from the table's start, every
//     entry's data copied out is the file's bytes there, and the table and the data of a package
//     read whole, written again, give the file's bytes up to the last entry's end.
#include "common/SWFMedia.h"
#include "common/SWFUtils.Packer.h"
#include "common/VerInfo.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/Streams.h"
#include "platform/VersionResource.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::TRegDataType;
using platform::TRegistry;
using platform::TRootKey;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "files_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void Require(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// A folder of the process's own for the files the readers take, removed when it ends. The
// registry is moved there too.
const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "files-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary folder");
    ::setenv("QUILLON_REGISTRY_DIR", (pattern + "/registry").c_str(), 1);
    std::filesystem::create_directories(pattern + "/registry");
    static const std::string removed = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    return pattern;
  }();
  return dir;
}

void WriteFile(const std::string& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) Fail("cannot write " + file);
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 200)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && c != '\\') {
      out.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return text.size() > 200 ? out + "..." : out;
}

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = platform::AsciiLower(c);
  return out;
}

// ---- the registry -----------------------------------------------------------------------------

// A hive read through the registry's interface: every key in the order a walk from the root
// meets it (its subkeys in the order they enumerate), with its values.
struct ValueSeen {
  std::string name;
  TRegDataType type = TRegDataType::rdUnknown;
  int size = -1;
  std::string text;           // a string's
  std::int32_t number = 0;    // an integer's
  bool operator==(const ValueSeen&) const = default;
};

struct KeySeen {
  std::string path;
  std::vector<ValueSeen> values;
  bool operator==(const KeySeen&) const = default;
};

struct HiveSeen {
  std::vector<KeySeen> keys;
  // Every key was walked: a hive with more keys is walked only in part (the walk of each key
  // looks at every key of the hive), and then only what is walked is compared.
  bool whole = true;
  bool operator==(const HiveSeen&) const = default;
};

constexpr std::size_t kWalkedKeys = 512;

std::string Describe(const KeySeen& key) {
  std::string out = "[" + Printable(key.path) + "]";
  for (const ValueSeen& v : key.values)
    out += " \"" + Printable(v.name) + "\" kind " + std::to_string(static_cast<int>(v.type)) + " size " +
           std::to_string(v.size) + " text \"" + Printable(v.text) + "\" number " + std::to_string(v.number) + ";";
  return out;
}

void RequireSame(const HiveSeen& expected, const HiveSeen& seen, const std::string& what) {
  if (expected == seen) return;
  std::string message = what + ": the hive reads otherwise";
  const std::size_t n = std::max(expected.keys.size(), seen.keys.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string a = i < expected.keys.size() ? Describe(expected.keys[i]) : "(none)";
    const std::string b = i < seen.keys.size() ? Describe(seen.keys[i]) : "(none)";
    if (a != b) {
      message += "\n  key " + std::to_string(i) + " was " + a + "\n  key " + std::to_string(i) + " is  " + b;
      break;
    }
  }
  if (expected.whole != seen.whole) message += "\n  walked whole: " + std::to_string(seen.whole);
  Fail(message);
}

// Opens a key by its path from the root (the root itself for an empty path).
bool OpenPath(TRegistry& reg, const std::string& path) {
  reg.CloseKey();
  return reg.OpenKey(path.empty() ? std::string() : "\\" + path, false);
}

// Reads the hive in one batch (one reading of the file). Raises what the registry raises.
HiveSeen Walk() {
  HiveSeen hive;
  TRegistry reg;
  reg.BeginUpdate();
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    if (hive.keys.size() == kWalkedKeys) {
      hive.whole = false;
      break;
    }
    const std::string path = pending.back();
    pending.pop_back();
    if (!OpenPath(reg, path)) Fail("a key the walk met does not open: " + Printable(path));
    KeySeen key;
    key.path = path;
    for (const std::string& name : reg.GetValueNames()) {
      ValueSeen v;
      v.name = name;
      v.type = reg.GetDataType(name);
      v.size = reg.GetDataSize(name);
      Require(v.size >= 0, "a value listed has no size: " + Printable(name));
      if (v.type == TRegDataType::rdString || v.type == TRegDataType::rdExpandString) v.text = reg.ReadString(name);
      if (v.type == TRegDataType::rdInteger) {
        v.number = reg.ReadInteger(name);
        Require(v.size == 4, "an integer of " + std::to_string(v.size) + " bytes");
      }
      key.values.push_back(std::move(v));
    }
    const std::vector<std::string> children = reg.GetKeyNames();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      pending.push_back(path.empty() ? *child : path + "\\" + *child);
    hive.keys.push_back(std::move(key));
  }
  reg.CancelUpdate();
  return hive;
}

std::string HiveFile() { return platform::HiveFileName(TRootKey::HKEY_CURRENT_USER); }

// Writes the hive again without changing what it holds: a key of a name the hive does not hold
// is created and deleted again. False when the hive cannot be written (too large).
bool Rewrite() {
  TRegistry reg;
  std::string marker = "files-fuzz-rewrite";
  while (reg.KeyExists("\\" + marker)) marker += "-";
  if (!reg.CreateKey("\\" + marker)) return false;
  Require(reg.KeyExists("\\" + marker), "a key created is not there");
  Require(reg.DeleteKey("\\" + marker), "a key created cannot be deleted");
  return true;
}

// The blocks of a hive file as the registry writes it: each key's line and its value lines.
struct Block {
  std::string path;  // folded
  std::string keyLine;
  std::vector<std::string> valueLines;
  bool operator==(const Block&) const = default;
};

std::vector<Block> Blocks(const std::string& text) {
  static constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
  static constexpr std::string_view kRoot = "[HKEY_CURRENT_USER";
  Require(text.compare(0, kHeader.size(), kHeader) == 0, "a hive written starts otherwise: " + Printable(text));
  std::vector<Block> blocks;
  std::size_t at = kHeader.size();
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    Require(end != std::string::npos, "a line of a hive written does not end: " + Printable(text.substr(at)));
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    // A key's line, its value lines (each starts with its name, quoted, or "@"), an empty line.
    if (line.empty()) {
      Require(!blocks.empty(), "an empty line before the first key");
      continue;
    }
    if (line[0] == '[') {
      Require(line.compare(0, kRoot.size(), kRoot) == 0 && line.back() == ']' &&
                  (line.size() == kRoot.size() + 1 || line[kRoot.size()] == '\\'),
              "a key line of a hive written: " + Printable(line));
      Block block;
      block.keyLine = line;
      const std::string inner = line.substr(kRoot.size(), line.size() - kRoot.size() - 1);
      block.path = Folded(inner.empty() ? inner : inner.substr(1));
      blocks.push_back(std::move(block));
      continue;
    }
    Require(!blocks.empty() && (line[0] == '"' || line[0] == '@'), "a value line of a hive written: " + Printable(line));
    blocks.back().valueLines.push_back(line);
  }
  return blocks;
}

// The name of a value line as the registry writes it ("@" or a quoted name with "\\" and "\""
// escaped).
std::string LineName(const std::string& line) {
  if (line.compare(0, 2, "@=") == 0) return "";
  Require(!line.empty() && line[0] == '"', "a value line without a name: " + Printable(line));
  std::string name;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '"') return name;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    name.push_back(line[i]);
  }
  Fail("a value name without its closing quote: " + Printable(line));
}

// What one change is about: a value of a key, or a key with everything below it.
struct Change {
  std::string key;                  // folded path
  std::optional<std::string> value;  // folded value name, for a change of a value
};

bool Touches(const Change& change, const std::string& foldedPath) {
  if (change.value) return false;
  return foldedPath == change.key ||
         (foldedPath.size() > change.key.size() && foldedPath.compare(0, change.key.size(), change.key) == 0 &&
          foldedPath[change.key.size()] == '\\' && !change.key.empty());
}

// The hive seen, without what the change is about.
HiveSeen Without(HiveSeen hive, const Change& change) {
  std::erase_if(hive.keys, [&](const KeySeen& key) { return Touches(change, Folded(key.path)); });
  if (change.value)
    for (KeySeen& key : hive.keys)
      if (Folded(key.path) == change.key)
        std::erase_if(key.values, [&](const ValueSeen& v) { return Folded(v.name) == *change.value; });
  return hive;
}

// The blocks of a file, without what the change is about. The root's block stands in the file
// only while the root has values, so it is left out when nothing else is left of it.
std::vector<Block> Without(std::vector<Block> blocks, const Change& change) {
  std::erase_if(blocks, [&](const Block& b) { return Touches(change, b.path); });
  if (change.value) {
    for (Block& b : blocks)
      if (b.path == change.key)
        std::erase_if(b.valueLines, [&](const std::string& line) { return Folded(LineName(line)) == *change.value; });
    std::erase_if(blocks, [&](const Block& b) { return b.path.empty() && b.valueLines.empty(); });
  }
  return blocks;
}

// Texts that have gone wrong before or could: null characters, line breaks, bytes that are not
// UTF-8, what the quoted form escapes, a surrogate's three bytes, a character beyond 16 bits.
std::string TextOfChoice(unsigned choice, const std::string& file) {
  using namespace std::string_literals;
  static const std::string texts[] = {
      "/t\0m"s, "two\r\nlines", "a\xFF", "", "\0"s, "C:\\x \"y\"\\", "\xED\xA0\x80", "\xF0\x9F\x8E\x9E",
      "end\r", "a\0\nb\0"s, "\xC3\xA9\0"s, "  spaced  ", "=\"x\"=hex:00", "\\", "plain",
  };
  if (choice < std::size(texts)) return texts[choice];
  // Any bytes: the start of the file.
  return file.substr(0, 48);
}

std::string NameOfChoice(unsigned choice, const KeySeen& key) {
  using namespace std::string_literals;
  static const std::string names[] = {"", "New", "n\0x"s, "q\"\\", "\xFF\xFE", " sp ", "@", "line\r\nbreak", "]"};
  if (choice < std::size(names)) return names[choice];
  // A value the key holds, its name's letter case turned round.
  if (key.values.empty()) return "new";
  std::string name = key.values[choice % key.values.size()].name;
  for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return name;
}

std::string KeyNameOfChoice(unsigned choice) {
  static const std::string names[] = {"Sub", "sub key", "\xC3\xA9\xFF", "x]", "-minus", "semi;colon"};
  return names[choice % std::size(names)];
}

void RegistryCase(const std::uint8_t* data, std::size_t size) {
  WorkDir();
  const std::uint8_t op = size > 0 ? data[0] : 0;
  const std::uint8_t keyChoice = size > 1 ? data[1] : 0;
  const std::uint8_t nameChoice = size > 2 ? data[2] : 0;
  const std::size_t skip = std::min<std::size_t>(size, 3);
  const std::string file = HiveFile();
  WriteFile(file, data + skip, size - skip);
  const std::string original = ReadFile(file);

  HiveSeen before;
  try {
    before = Walk();
  } catch (const platform::ERegistryFileError&) {
    // A hive that cannot be parsed: every access raises, and the file is left as it is.
    TRegistry reg;
    bool raised = false;
    try {
      reg.OpenKey("Software\\New", true);
    } catch (const platform::ERegistryFileError&) {
      raised = true;
    }
    Require(raised, "a hive that does not read opens for a write");
    raised = false;
    try {
      reg.CreateKey("\\Software\\New");
    } catch (const platform::ERegistryFileError&) {
      raised = true;
    }
    Require(raised, "a hive that does not read takes a new key");
    Require(ReadFile(file) == original, "a hive that does not read was written over");
    return;
  }
  // Written again without a change: the same hive, and the file comes to rest.
  if (!Rewrite()) {
    Require(ReadFile(file) == original, "a hive that could not be written was written over");
    return;
  }
  const std::string rewritten = ReadFile(file);
  RequireSame(before, Walk(), "written again without a change");
  Require(Rewrite(), "a hive written once cannot be written again");
  Require(ReadFile(file) == rewritten, "written twice, the hive file does not come to rest:\n" +
                                           Printable(rewritten) + "\n" + Printable(ReadFile(file)));
  const std::vector<Block> blocksBefore = Blocks(rewritten);

  // One change.
  const KeySeen& key = before.keys[keyChoice % before.keys.size()];
  TRegistry reg;
  if (!OpenPath(reg, key.path)) Fail("a key walked does not open: " + Printable(key.path));
  Change change{Folded(key.path), std::nullopt};
  bool done = false;
  std::string what;
  const unsigned kind = op % 6;
  std::string name = NameOfChoice(nameChoice & 15, key);
  const std::string text = TextOfChoice(nameChoice >> 4, original);
  const bool nameUsable = name.find_first_of("\r\n") == std::string::npos;
  try {
    switch (kind) {
      case 0:
      case 1:
        what = std::string(kind == 0 ? "WriteString" : "WriteExpandString") + " \"" + Printable(name) + "\" \"" +
               Printable(text) + "\"";
        if (kind == 0)
          reg.WriteString(name, text);
        else
          reg.WriteExpandString(name, text);
        change.value = Folded(name);
        done = true;
        break;
      case 2:
        what = "WriteInteger \"" + Printable(name) + "\"";
        reg.WriteInteger(name, static_cast<std::int32_t>(0x80000000u | nameChoice));
        change.value = Folded(name);
        done = true;
        break;
      case 3:
        what = "DeleteValue \"" + Printable(name) + "\"";
        change.value = Folded(name);
        done = reg.DeleteValue(name);
        break;
      case 4:
        what = "DeleteKey";
        done = reg.DeleteKey("\\" + key.path);
        Require(done == !key.path.empty(), what + " answers " + std::to_string(done));
        break;
      default: {
        const std::string child = KeyNameOfChoice(nameChoice);
        what = "CreateKey \"" + Printable(child) + "\"";
        change.key = Folded(key.path.empty() ? child : key.path + "\\" + child);
        done = reg.CreateKey(child);
        break;
      }
    }
  } catch (const platform::ERegistryFileError& e) {
    Fail(what + " raises the file error on a hive that reads: " + e.Message());
  } catch (const platform::ERegistryException& e) {
    // Refused: a value name on more than one line, or a hive that would grow too large to write.
    Require(!nameUsable || e.Message().find("larger than") != std::string::npos,
            what + " is refused: " + e.Message());
    done = false;
  }
  what = "[" + Printable(key.path) + "] " + what;
  if (kind <= 2 && done) Require(nameUsable, what + " is not refused");
  if (kind == 3) {
    const bool held = std::any_of(key.values.begin(), key.values.end(),
                                  [&](const ValueSeen& v) { return Folded(v.name) == *change.value; });
    Require(done == held, what + " answers " + std::to_string(done));
  }
  if (kind == 5 && before.whole &&
      std::any_of(before.keys.begin(), before.keys.end(), [&](const KeySeen& k) { return Folded(k.path) == change.key; }))
    done = false;  // the key is there: nothing changes
  const HiveSeen after = Walk();
  if (!done) {
    // Refused, or nothing to delete: nothing changes.
    RequireSame(before, after, what + " (refused or without effect)");
    Require(ReadFile(file) == rewritten, what + " (refused or without effect) changes the file");
    return;
  }
  if (before.whole && after.whole) RequireSame(Without(before, change), Without(after, change), what);
  // What was written reads back as it was written.
  reg.CloseKey();
  if (kind <= 2) {
    Require(OpenPath(reg, key.path), what + ": the key is gone");
    Require(reg.ValueExists(name), what + ": the value is not there");
    if (kind == 2) {
      Require(reg.GetDataType(name) == TRegDataType::rdInteger, what + ": not an integer");
      Require(reg.ReadInteger(name) == static_cast<std::int32_t>(0x80000000u | nameChoice), what + ": another number");
    } else {
      Require(reg.GetDataType(name) == (kind == 0 ? TRegDataType::rdString : TRegDataType::rdExpandString),
              what + ": another kind");
      const std::string back = reg.ReadString(name);
      Require(back == text, what + " reads back as \"" + Printable(back) + "\"");
      const int dataSize = reg.GetDataSize(name);
      Require(dataSize >= 2 && dataSize % 2 == 0 && dataSize <= static_cast<int>(2 * text.size() + 2),
              what + ": a data size of " + std::to_string(dataSize));
    }
    // Its name keeps the spelling of the value it replaced.
    for (const ValueSeen& v : key.values)
      if (Folded(v.name) == *change.value)
        for (const std::string& listed : reg.GetValueNames())
          if (Folded(listed) == *change.value) Require(listed == v.name, what + ": the name's spelling changed");
  } else if (kind == 3) {
    Require(OpenPath(reg, key.path) && !reg.ValueExists(name), what + ": the value is still there");
  } else if (kind == 4) {
    Require(!reg.KeyExists("\\" + key.path), what + ": the key is still there");
  } else {
    Require(reg.KeyExists("\\" + (key.path.empty() ? KeyNameOfChoice(nameChoice) : key.path + "\\" + KeyNameOfChoice(nameChoice))),
            what + ": the key is not there");
  }
  // Every other line of the file stays as it was, and the file comes to rest.
  const std::string changed = ReadFile(file);
  if (Without(blocksBefore, change) != Without(Blocks(changed), change))
    Fail(what + " changes other lines of the file:\n" + Printable(rewritten) + "\n" + Printable(changed));
  Require(Rewrite(), what + ": the hive cannot be written again");
  Require(ReadFile(file) == changed, what + ": the file does not come to rest");
  RequireSame(after, Walk(), what + ", written again");
}

// ---- version resources, projectors, player packages -------------------------------------------

void VersionCase(const std::uint8_t* data, std::size_t size) {
  const std::string file = WorkDir() + "/image.exe";
  WriteFile(file, data, size);
  const platform::TFixedFileVersion version = platform::ReadFixedFileVersion(file);
  const common::TModuleVersion module = common::GetFileVersion(file);
  Require(module.VersionMS == version.FileVersionMS && module.VersionLS == version.FileVersionLS,
          "the module's version is not the resource's");
  if (version.FileVersionMS == 0 && version.FileVersionLS == 0) return;
  // The fixed part: its signature, the structure's version, then the file version.
  bool found = false;
  for (std::size_t at = 0; !found && at + 16 <= size; ++at)
    found = Get32(data + at) == platform::FixedFileInfoSignature && Get32(data + at + 8) == version.FileVersionMS &&
            Get32(data + at + 12) == version.FileVersionLS;
  Require(found, "a version read that the file does not hold behind a signature");
}

Bytes BytesOf(platform::TMemoryStream& stream) {
  return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

void ProjectorCase(const std::uint8_t* data, std::size_t size) {
  platform::TMemoryStream projector;
  projector.WriteBuffer(data, static_cast<std::int64_t>(size));
  platform::TMemoryStream movie, player;
  bool hasMovie = false, hasPlayer = false;
  try {
    hasMovie = common::ExtractMovie(projector, movie);
  } catch (const platform::EReadError&) {
  }
  try {
    hasPlayer = common::ExtractPlayer(projector, player);
  } catch (const platform::EReadError&) {
  }
  Require(!hasMovie || hasPlayer, "a movie without a player part");
  platform::TMemoryStream read;
  common::TMediaKind kind = common::TMediaKind::mkNone;
  try {
    kind = common::ReadMovieOrProjector(projector, read);
  } catch (const platform::EReadError&) {
  }
  if (kind == common::TMediaKind::mkSWF)
    Require(BytesOf(read) == Bytes(data, data + size), "a movie read is not the file");
  if (kind == common::TMediaKind::mkProjector)
    Require(hasMovie && BytesOf(read) == BytesOf(movie), "a projector's movie read otherwise");
  if (!hasMovie) return;
  Require(player.Size() + movie.Size() + 8 == static_cast<std::int64_t>(size),
          "the player part, the movie and the trailer are not the projector");
  platform::TMemoryStream written;
  if (!common::WriteProjector(player, movie, written)) {
    Require(!common::IsMovieStream(movie), "a movie is refused by the projector's writer");
    return;
  }
  Require(BytesOf(written) == Bytes(data, data + size), "a projector written again gives other bytes");
}

void PackageCase(const std::uint8_t* data, std::size_t size) {
  const std::string file = WorkDir() + "/players.pkg";
  WriteFile(file, data, size);
  common::TFlashPackage package;
  const bool read = common::ReadFlashPackage(file, package);
  if (!read) {
    Require(package.Entries.empty(), "a package not read has entries");
    return;
  }
  Require(package.Kind != common::TPackageKind::pkUnknown, "a package read is of no kind");
  Bytes rebuilt(data, data + 7);
  std::int64_t position = 7;
  bool whole = true;
  for (std::size_t i = 0; i < package.Entries.size(); ++i) {
    const common::TFlashPackageEntry& entry = package.Entries[i];
    Require(entry.DataOffset == position + 16, "entry " + std::to_string(i) + " lies elsewhere");
    Require(entry.DataSize >= 0, "a negative size read");
    const auto at = static_cast<std::size_t>(position);
    Require(entry.Version.VersionMS == Get32(data + at) && entry.Version.VersionLS == Get32(data + at + 4),
            "entry " + std::to_string(i) + " has another version");
    platform::TMemoryStream out;
    const bool copied = common::ExtractPackageEntry(file, entry, out);
    const bool inside = entry.DataSize <= static_cast<std::int64_t>(size) - entry.DataOffset;
    Require(copied == inside, "entry " + std::to_string(i) + " copied: " + std::to_string(copied));
    Require(inside || i + 1 == package.Entries.size(), "an entry in front of the last ends outside the file");
    if (!inside) {
      whole = false;
      break;
    }
    const auto offset = static_cast<std::size_t>(entry.DataOffset);
    const auto length = static_cast<std::size_t>(entry.DataSize);
    Require(BytesOf(out) == Bytes(data + offset, data + offset + length),
            "entry " + std::to_string(i) + "'s data is not the file's");
    for (int k = 0; k < 4; ++k) rebuilt.push_back(static_cast<std::uint8_t>(entry.Version.VersionMS >> (8 * k)));
    for (int k = 0; k < 4; ++k) rebuilt.push_back(static_cast<std::uint8_t>(entry.Version.VersionLS >> (8 * k)));
    for (int k = 0; k < 8; ++k)
      rebuilt.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(entry.DataSize) >> (8 * k)));
    rebuilt.insert(rebuilt.end(), data + offset, data + offset + length);
    position = entry.DataOffset + entry.DataSize;
  }
  if (whole) Require(rebuilt == Bytes(data, data + rebuilt.size()), "the package written again gives other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 4) {
    case 0:
      RegistryCase(data + 1, size - 1);
      break;
    case 1:
      VersionCase(data + 1, size - 1);
      break;
    case 2:
      ProjectorCase(data + 1, size - 1);
      break;
    default:
      PackageCase(data + 1, size - 1);
      break;
  }
  return 0;
}

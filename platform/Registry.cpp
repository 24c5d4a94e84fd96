#include "Registry.h"

#include "AsciiCase.h"
#include "Exceptions.h"
#include "Files.h"
#include "Streams.h"
#include "XMLText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// ---- the hive in memory -----------------------------------------------------------------------

// Registry type numbers, as the export format writes them in "hex(N):".
constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeExpandString = 2;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeInteger = 4;

enum class Kind { String, ExpandString, Integer, Raw };

struct Value {
  std::string name;
  Kind kind = Kind::String;
  std::string text;           // strings and expandable strings
  std::uint32_t number = 0;   // integers
  std::uint32_t rawType = 0;  // any other data: its type number and its bytes, kept as found
  std::vector<std::uint8_t> raw;

  bool operator==(const Value&) const = default;
};

struct Key {
  std::string path;  // from the root, without a leading "\"; "" is the root itself
  std::vector<Value> values;
};

// The keys of one hive in the order they were created; a key's parents always come before it.
struct Hive {
  std::vector<Key> keys;
};

bool SameName(std::string_view a, std::string_view b) { return SameTextIgnoringAsciiCase(a, b); }

// True when `path` is `ancestor` or lies below it.
bool IsWithin(const std::string& path, const std::string& ancestor) {
  if (ancestor.empty()) return true;
  if (path.size() < ancestor.size()) return false;
  if (!SameName(std::string_view(path).substr(0, ancestor.size()), ancestor)) return false;
  return path.size() == ancestor.size() || path[ancestor.size()] == '\\';
}

Key* FindKey(Hive& hive, const std::string& path) {
  for (Key& k : hive.keys)
    if (SameName(k.path, path)) return &k;
  return nullptr;
}

Value* FindValue(Key& key, const std::string& name) {
  for (Value& v : key.values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

// Creates the key and its missing parents; true when anything was created. The root always exists.
bool EnsureKey(Hive& hive, const std::string& path) {
  if (path.empty()) {
    if (FindKey(hive, path) != nullptr) return false;
    hive.keys.insert(hive.keys.begin(), Key{});
    return true;
  }
  bool created = false;
  std::size_t pos = 0;
  while (true) {
    const std::size_t next = path.find('\\', pos);
    const std::string prefix = path.substr(0, next);
    if (FindKey(hive, prefix) == nullptr) {
      hive.keys.push_back(Key{prefix, {}});
      created = true;
    }
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return created;
}

bool KeyExistsIn(Hive& hive, const std::string& path) {
  return path.empty() || FindKey(hive, path) != nullptr;
}

bool RemoveKey(Hive& hive, const std::string& path) {
  const auto before = hive.keys.size();
  std::erase_if(hive.keys, [&](const Key& k) { return IsWithin(k.path, path); });
  return hive.keys.size() != before;
}

// Sets a value, keeping the position and the spelling of a value that is already there. True
// when anything changed.
bool SetValue(Key& key, Value value) {
  if (Value* old = FindValue(key, value.name)) {
    value.name = old->name;
    if (*old == value) return false;
    *old = std::move(value);
    return true;
  }
  key.values.push_back(std::move(value));
  return true;
}

// ---- text conversions -------------------------------------------------------------------------

// UTF-8 to UTF-16. A byte that does not belong to a well-formed sequence becomes the lone
// surrogate 0xDC00 + byte, which the reverse conversion turns back into the byte, so every
// string survives the trip.
std::vector<std::uint16_t> Utf8ToUtf16(const std::string& text) {
  std::vector<std::uint16_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8Char(std::string_view(text).substr(i), cp);
    if (length == 0) {
      out.push_back(static_cast<std::uint16_t>(0xDC00 + static_cast<unsigned char>(text[i])));
      ++i;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
      i += length;
    } else {
      out.push_back(static_cast<std::uint16_t>(cp));
      i += length;
    }
  }
  return out;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16ToUtf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out.push_back(static_cast<char>(u - 0xDC00));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// True for text that can stand between double quotes in the file: well-formed UTF-8 on one line.
bool IsPlainText(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8Char(std::string_view(text).substr(i), cp);
    if (length == 0 || cp < 0x20 || cp == 0x7F) return false;
    i += length;
  }
  return true;
}

std::vector<std::uint8_t> StringData(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint16_t u : Utf8ToUtf16(text)) {
    bytes.push_back(static_cast<std::uint8_t>(u));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// The text of UTF-16LE string data, up to its first null character.
std::optional<std::string> TextOfStringData(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint16_t> units;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto u = static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
    if (u == 0) break;
    units.push_back(u);
  }
  return Utf16ToUtf8(units);
}

// ---- the file format --------------------------------------------------------------------------

constexpr char kHeader[] = "Windows Registry Editor Version 5.00";
constexpr std::int64_t kMaxHiveFileSize = 64 << 20;

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string HexData(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

std::string HexPrefix(std::uint32_t type) {
  if (type == kTypeBinary) return "hex:";
  char text[24];
  std::snprintf(text, sizeof text, "hex(%x):", type);
  return text;
}

std::string FormatValue(const Value& v) {
  std::string line = v.name.empty() ? std::string("@") : Quote(v.name);
  line.push_back('=');
  switch (v.kind) {
    case Kind::String:
      // Text on more than one line, or not UTF-8, goes as UTF-16 data like any other string.
      if (IsPlainText(v.text))
        line += Quote(v.text);
      else
        line += HexPrefix(kTypeString) + HexData(StringData(v.text));
      break;
    case Kind::ExpandString:
      line += HexPrefix(kTypeExpandString) + HexData(StringData(v.text));
      break;
    case Kind::Integer: {
      char text[16];
      std::snprintf(text, sizeof text, "dword:%08x", v.number);
      line += text;
      break;
    }
    case Kind::Raw:
      line += HexPrefix(v.rawType) + HexData(v.raw);
      break;
  }
  return line;
}

std::string FormatHive(const Hive& hive, const std::string& rootName) {
  std::string out = std::string(kHeader) + "\r\n\r\n";
  for (const Key& key : hive.keys) {
    if (key.path.empty() && key.values.empty()) continue;
    out += "[" + rootName + (key.path.empty() ? "" : "\\" + key.path) + "]\r\n";
    for (const Value& v : key.values) out += FormatValue(v) + "\r\n";
    out += "\r\n";
  }
  return out;
}

struct ParseError {
  std::size_t line;
  std::string what;
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

bool StartsWithNoCase(const std::string& text, std::size_t at, const char* prefix) {
  for (std::size_t i = 0; prefix[i] != 0; ++i)
    if (at + i >= text.size() || AsciiLower(text[at + i]) != AsciiLower(prefix[i])) return false;
  return true;
}

std::string Trim(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

// Reads a double-quoted text with "\\" and "\"" escapes from `at`; moves `at` behind it.
std::optional<std::string> ReadQuoted(const std::string& line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = at + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      at = i + 1;
      return out;
    }
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"')) {
      out.push_back(line[++i]);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

// Checks a key path of the file or of a caller: names separated by single "\", none empty, none
// with a control character.
bool IsValidPath(const std::string& path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos) return false;
  return std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool IsValidValueName(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; });
}

class HiveParser {
public:
  HiveParser(std::string text, std::string rootName)
      : text_(std::move(text)), rootName_(std::move(rootName)) {}

  Hive Parse() {
    SplitLines();
    Hive hive;
    std::size_t i = 0;
    while (i < lines_.size() && Trim(lines_[i]).empty()) ++i;
    if (i >= lines_.size() || Trim(lines_[i]) != kHeader)
      throw ParseError{i + 1, "the first line is not \"" + std::string(kHeader) + "\""};
    Key* current = nullptr;
    for (++i; i < lines_.size(); ++i) {
      const std::size_t lineNo = i + 1;
      std::string line = Trim(lines_[i]);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        current = ParseKeyLine(hive, line, lineNo);
        continue;
      }
      if (line[0] != '"' && line[0] != '@') throw ParseError{lineNo, "neither a key nor a value"};
      if (current == nullptr) throw ParseError{lineNo, "a value outside any key"};
      // Hexadecimal data may go on over lines that end in "\".
      while (line.back() == '\\' && i + 1 < lines_.size()) {
        line.pop_back();
        line += Trim(lines_[++i]);
      }
      ParseValueLine(*current, line, lineNo);
    }
    return hive;
  }

private:
  void SplitLines() {
    std::size_t start = 0;
    while (start <= text_.size()) {
      std::size_t end = text_.find('\n', start);
      if (end == std::string::npos) end = text_.size();
      std::string line = text_.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      start = end + 1;
    }
  }

  Key* ParseKeyLine(Hive& hive, const std::string& line, std::size_t lineNo) {
    if (line.back() != ']') throw ParseError{lineNo, "a key line without \"]\""};
    std::string name = line.substr(1, line.size() - 2);
    const bool remove = !name.empty() && name[0] == '-';
    if (remove) name.erase(0, 1);
    if (!StartsWithNoCase(name, 0, rootName_.c_str()) ||
        (name.size() > rootName_.size() && name[rootName_.size()] != '\\'))
      throw ParseError{lineNo, "a key outside " + rootName_};
    std::string path = name.size() > rootName_.size() ? name.substr(rootName_.size() + 1) : std::string();
    if (!IsValidPath(path)) throw ParseError{lineNo, "a key name that is empty or holds control characters"};
    if (remove) {
      if (!path.empty()) RemoveKey(hive, path);
      return nullptr;
    }
    EnsureKey(hive, path);
    return FindKey(hive, path);
  }

  void ParseValueLine(Key& key, const std::string& line, std::size_t lineNo) {
    Value value;
    std::size_t at = 0;
    if (line[0] == '@') {
      at = 1;
    } else {
      auto name = ReadQuoted(line, at);
      if (!name) throw ParseError{lineNo, "a value name without its closing quote"};
      value.name = std::move(*name);
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || line[at] != '=') throw ParseError{lineNo, "no \"=\" behind the value name"};
    const std::string data = Trim(line.substr(at + 1));
    if (data == "-") {
      std::erase_if(key.values, [&](const Value& v) { return SameName(v.name, value.name); });
      return;
    }
    if (!data.empty() && data[0] == '"') {
      std::size_t end = 0;
      auto text = ReadQuoted(data, end);
      if (!text || end != data.size()) throw ParseError{lineNo, "a string without its closing quote"};
      value.kind = Kind::String;
      value.text = std::move(*text);
    } else if (StartsWithNoCase(data, 0, "dword:")) {
      const std::string digits = data.substr(6);
      if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), IsHexDigit))
        throw ParseError{lineNo, "an integer that is not 1 to 8 hexadecimal digits"};
      value.kind = Kind::Integer;
      for (const char c : digits) value.number = value.number << 4 | HexValue(c);
    } else if (StartsWithNoCase(data, 0, "hex")) {
      ParseHex(value, data, lineNo);
    } else {
      throw ParseError{lineNo, "data of no known form"};
    }
    SetValue(key, std::move(value));
  }

  static void ParseHex(Value& value, const std::string& data, std::size_t lineNo) {
    std::size_t at = 3;
    std::uint32_t type = kTypeBinary;
    if (at < data.size() && data[at] == '(') {
      const std::size_t close = data.find(')', at);
      const std::string digits =
          close == std::string::npos ? std::string() : data.substr(at + 1, close - at - 1);
      if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), IsHexDigit))
        throw ParseError{lineNo, "a data type that is not hexadecimal"};
      type = 0;
      for (const char c : digits) type = type << 4 | HexValue(c);
      at = close + 1;
    }
    if (at >= data.size() || data[at] != ':') throw ParseError{lineNo, "no \":\" behind \"hex\""};
    std::vector<std::uint8_t> bytes;
    std::string rest = data.substr(at + 1);
    std::size_t pos = 0;
    while (pos < rest.size()) {
      const std::size_t comma = rest.find(',', pos);
      const std::string item =
          Trim(rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
      if (item.empty() || item.size() > 2 || !std::all_of(item.begin(), item.end(), IsHexDigit))
        throw ParseError{lineNo, "a byte that is not two hexadecimal digits"};
      bytes.push_back(static_cast<std::uint8_t>(
          item.size() == 1 ? HexValue(item[0]) : HexValue(item[0]) << 4 | HexValue(item[1])));
      if (comma == std::string::npos) break;
      pos = comma + 1;
      if (pos >= rest.size()) throw ParseError{lineNo, "a list of bytes that ends in \",\""};
    }
    if (type == kTypeString || type == kTypeExpandString) {
      if (auto text = TextOfStringData(bytes)) {
        value.kind = type == kTypeString ? Kind::String : Kind::ExpandString;
        value.text = std::move(*text);
        return;
      }
    }
    if (type == kTypeInteger && bytes.size() == 4) {
      value.kind = Kind::Integer;
      value.number = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
                     static_cast<std::uint32_t>(bytes[3]) << 24;
      return;
    }
    // Kept as found: a kind this layer does not read, or string data of an odd length.
    value.kind = Kind::Raw;
    value.rawType = type;
    value.raw = std::move(bytes);
  }

  std::string text_;
  std::string rootName_;
  std::vector<std::string> lines_;
};

// ---- the hive files ---------------------------------------------------------------------------

std::string UnusableMessage(const std::string& file, const std::string& reason) {
  return "The registry file \"" + file + "\" cannot be used (" + reason + "); it is left as it is";
}

std::string ReadHiveText(const std::string& file) {
  TFileStream stream(file, fmOpenRead | fmShareDenyNone);
  const std::int64_t size = stream.Size();
  if (size > kMaxHiveFileSize) throw ERegistryFileError(UnusableMessage(file, "larger than 64 MiB"));
  std::string text(static_cast<std::size_t>(size), '\0');
  stream.ReadBuffer(text.data(), size);
  return text;
}

// The file's text as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16LE text (how the format
// is usually exported) is converted.
std::string DecodeHiveText(std::string text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
      static_cast<unsigned char>(text[1]) == 0xFE) {
    std::vector<std::uint8_t> bytes(text.begin() + 2, text.end());
    if (bytes.size() % 2 != 0) bytes.pop_back();
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
      units.push_back(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8));
    return Utf16ToUtf8(units);
  }
  return text;
}

Hive LoadHive(const std::string& file, const std::string& rootName) {
  // No file (or no folder for it) is an empty hive.
  if (::access(file.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR)) return Hive{};
  std::string text;
  try {
    text = ReadHiveText(file);
  } catch (const ERegistryFileError&) {
    throw;
  } catch (const Exception& e) {
    throw ERegistryFileError(UnusableMessage(file, e.Message()));
  }
  try {
    return HiveParser(DecodeHiveText(std::move(text)), rootName).Parse();
  } catch (const ParseError& e) {
    throw ERegistryFileError(
        UnusableMessage(file, "damaged at line " + std::to_string(e.line) + ": " + e.what));
  }
}

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

TRegistryWriteHook& Hook() {
  static TRegistryWriteHook hook;
  return hook;
}

void WriteHive(const std::string& file, const Hive& hive, const std::string& rootName) {
  const std::string text = FormatHive(hive, rootName);
  try {
    TAtomicFileStream stream(file);
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    TRegistryWriteHook hook;
    {
      std::lock_guard<std::mutex> guard(HookMutex());
      hook = Hook();
    }
    if (hook) hook(file);
    stream.Commit();
  } catch (const Exception& e) {
    throw ERegistryException("Cannot write the registry file \"" + file + "\": " + e.Message());
  }
}

// The lock that serialises the changes of one hive between processes: an exclusive flock on a
// file beside the hive, held from reading the hive to renaming its new version into place.
class HiveFileLock {
public:
  explicit HiveFileLock(const std::string& lockFile) {
    const std::string dir = ExtractFileDir(lockFile);
    if (!ForceDirectories(dir)) throw ERegistryException("Cannot create the registry folder \"" + dir + "\"");
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      // A folder (or lock file) this process may not write: an existing lock file is locked
      // through a read-only handle. Without one the process goes on unlocked: it cannot write the
      // hive there, so its changes fail as the hive's write fails, whether a lock file was left
      // there or not, and its reads take the file as it stands.
      fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ < 0 && errno == ENOENT) return;
    }
    if (fd_ < 0) throw ERegistryException("Cannot open \"" + lockFile + "\": " + SysErrorMessage(errno));
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd_);
      throw ERegistryException("Cannot lock \"" + lockFile + "\": " + SysErrorMessage(error));
    }
  }
  ~HiveFileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HiveFileLock(const HiveFileLock&) = delete;
  HiveFileLock& operator=(const HiveFileLock&) = delete;

private:
  int fd_ = -1;
};

// One hive as this process sees it. Outside a batch every access reads the file afresh (a change
// from another process is seen at once); inside one, the thread that holds `mutex` works on
// `pending`, and the file lock keeps other processes out until the batch ends.
struct HiveState {
  std::recursive_mutex mutex;
  int depth = 0;
  std::string file;
  std::string rootName;
  std::unique_ptr<HiveFileLock> lock;
  Hive pending;
  bool dirty = false;
  // What a nested batch started from, so that cancelling it gives back exactly that.
  std::vector<std::pair<Hive, bool>> saved;
};

HiveState& StateOf(TRootKey root) {
  static HiveState states[3];
  return states[static_cast<int>(root)];
}

std::string LockFileName(TRootKey root) {
  return IncludeTrailingPathDelimiter(RegistryDir()) + RootKeyName(root) + ".lock";
}

// Runs `read` on the hive as it stands.
template <typename F>
auto ReadHive(TRootKey root, F read) {
  HiveState& state = StateOf(root);
  std::lock_guard<std::recursive_mutex> guard(state.mutex);
  if (state.depth > 0) return read(state.pending);
  Hive hive = LoadHive(HiveFileName(root), RootKeyName(root));
  return read(hive);
}

// Runs `change` on the hive; `change` sets its flag when it changed anything, and the change is
// then written (at once, or at the end of the batch).
template <typename F>
auto ChangeHive(TRootKey root, F change) {
  HiveState& state = StateOf(root);
  std::lock_guard<std::recursive_mutex> guard(state.mutex);
  bool changed = false;
  if (state.depth > 0) {
    auto result = change(state.pending, changed);
    state.dirty = state.dirty || changed;
    return result;
  }
  HiveFileLock lock(LockFileName(root));
  const std::string file = HiveFileName(root);
  const std::string rootName = RootKeyName(root);
  Hive hive = LoadHive(file, rootName);
  auto result = change(hive, changed);
  if (changed) WriteHive(file, hive, rootName);
  return result;
}

// ChangeHive for the changes that answer False when the hive cannot be written (its folder or
// file is not writable); a damaged hive file still raises ERegistryFileError.
template <typename F>
bool ChangeHiveOrFalse(TRootKey root, F change) {
  try {
    return ChangeHive(root, change);
  } catch (const ERegistryFileError&) {
    throw;
  } catch (const ERegistryException&) {
    return false;
  }
}

std::string TypeErrorMessage(const std::string& name) { return "Invalid data type for '" + name + "'"; }
std::string GetErrorMessage(const std::string& name) { return "Failed to get data for '" + name + "'"; }
std::string SetErrorMessage(const std::string& name) { return "Failed to set data for '" + name + "'"; }

}  // namespace

// ---- names and folders ------------------------------------------------------------------------

std::string RootKeyName(TRootKey root) {
  switch (root) {
    case TRootKey::HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case TRootKey::HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case TRootKey::HKEY_CURRENT_USER:
      break;
  }
  return "HKEY_CURRENT_USER";
}

std::string RegistryDir() {
  if (const char* dir = std::getenv("QUILLON_REGISTRY_DIR"); dir != nullptr && *dir != 0)
    return ExcludeTrailingPathDelimiter(dir);
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    config = xdg;
  } else {
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != 0)
      home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
      home = pw->pw_dir;
    config = ExcludeTrailingPathDelimiter(home) + "/.config";
  }
  return ExcludeTrailingPathDelimiter(config) + "/quillon/registry";
}

std::string HiveFileName(TRootKey root) {
  return IncludeTrailingPathDelimiter(RegistryDir()) + RootKeyName(root) + ".reg";
}

void SetRegistryWriteHook(TRegistryWriteHook hook) {
  std::lock_guard<std::mutex> guard(HookMutex());
  Hook() = std::move(hook);
}

// ---- TRegistry --------------------------------------------------------------------------------

TRegistry::TRegistry(TRootKey root) : root_(root) {}

TRegistry::~TRegistry() {
  while (!batches_.empty()) CancelUpdate();
}

void TRegistry::SetRootKey(TRootKey root) {
  CloseKey();
  root_ = root;
}

std::string TRegistry::Resolve(const std::string& key) const {
  std::string path;
  if (!key.empty() && key.front() == '\\')
    path = key.substr(1);
  else if (open_ && !currentPath_.empty())
    path = key.empty() ? currentPath_ : currentPath_ + "\\" + key;
  else
    path = key;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  const std::string path = Resolve(key);
  if (!IsValidPath(path)) return false;
  bool exists = ReadHive(root_, [&](Hive& hive) { return KeyExistsIn(hive, path); });
  if (!exists && canCreate) {
    exists = ChangeHiveOrFalse(root_, [&](Hive& hive, bool& changed) {
      changed = EnsureKey(hive, path);
      return true;
    });
  }
  if (!exists) return false;
  open_ = true;
  readOnly_ = false;
  currentPath_ = path;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  const std::string path = Resolve(key);
  if (!IsValidPath(path)) return false;
  if (!ReadHive(root_, [&](Hive& hive) { return KeyExistsIn(hive, path); })) return false;
  open_ = true;
  readOnly_ = true;
  currentPath_ = path;
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  readOnly_ = false;
  currentPath_.clear();
}

bool TRegistry::KeyExists(const std::string& key) {
  const std::string path = Resolve(key);
  if (!IsValidPath(path)) return false;
  return ReadHive(root_, [&](Hive& hive) { return KeyExistsIn(hive, path); });
}

bool TRegistry::CreateKey(const std::string& key) {
  const std::string path = Resolve(key);
  if (!IsValidPath(path)) return false;
  return ChangeHiveOrFalse(root_, [&](Hive& hive, bool& changed) {
    changed = EnsureKey(hive, path);
    return true;
  });
}

bool TRegistry::DeleteKey(const std::string& key) {
  const std::string path = Resolve(key);
  if (path.empty() || !IsValidPath(path)) return false;
  return ChangeHiveOrFalse(root_, [&](Hive& hive, bool& changed) {
    changed = RemoveKey(hive, path);
    return changed;
  });
}

bool TRegistry::ValueExists(const std::string& name) {
  if (!open_) return false;
  return ReadHive(root_, [&](Hive& hive) {
    Key* key = FindKey(hive, currentPath_);
    return key != nullptr && FindValue(*key, name) != nullptr;
  });
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!open_ || readOnly_) return false;
  return ChangeHiveOrFalse(root_, [&](Hive& hive, bool& changed) {
    Key* key = FindKey(hive, currentPath_);
    if (key == nullptr) return false;
    changed = std::erase_if(key->values, [&](const Value& v) { return SameName(v.name, name); }) > 0;
    return changed;
  });
}

std::vector<std::string> TRegistry::GetValueNames() {
  if (!open_) return {};
  return ReadHive(root_, [&](Hive& hive) {
    std::vector<std::string> names;
    if (Key* key = FindKey(hive, currentPath_))
      for (const Value& v : key->values) names.push_back(v.name);
    return names;
  });
}

std::vector<std::string> TRegistry::GetKeyNames() {
  if (!open_) return {};
  return ReadHive(root_, [&](Hive& hive) {
    std::vector<std::string> names;
    for (const Key& k : hive.keys) {
      if (k.path.empty() || SameName(k.path, currentPath_) || !IsWithin(k.path, currentPath_)) continue;
      const std::string rest = currentPath_.empty() ? k.path : k.path.substr(currentPath_.size() + 1);
      if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
  });
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
  if (!open_) return TRegDataType::rdUnknown;
  return ReadHive(root_, [&](Hive& hive) {
    Key* key = FindKey(hive, currentPath_);
    const Value* v = key == nullptr ? nullptr : FindValue(*key, name);
    if (v == nullptr) return TRegDataType::rdUnknown;
    switch (v->kind) {
      case Kind::String:
        return TRegDataType::rdString;
      case Kind::ExpandString:
        return TRegDataType::rdExpandString;
      case Kind::Integer:
        return TRegDataType::rdInteger;
      case Kind::Raw:
        break;
    }
    return v->rawType == kTypeBinary ? TRegDataType::rdBinary : TRegDataType::rdUnknown;
  });
}

std::string TRegistry::ReadString(const std::string& name) {
  if (!open_) return {};
  return ReadHive(root_, [&](Hive& hive) {
    Key* key = FindKey(hive, currentPath_);
    const Value* v = key == nullptr ? nullptr : FindValue(*key, name);
    if (v == nullptr) return std::string();
    if (v->kind != Kind::String && v->kind != Kind::ExpandString)
      throw ERegistryException(TypeErrorMessage(name));
    return v->text;
  });
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  if (!open_) throw ERegistryException(GetErrorMessage(name));
  return ReadHive(root_, [&](Hive& hive) {
    Key* key = FindKey(hive, currentPath_);
    const Value* v = key == nullptr ? nullptr : FindValue(*key, name);
    if (v == nullptr) throw ERegistryException(GetErrorMessage(name));
    if (v->kind != Kind::Integer) throw ERegistryException(TypeErrorMessage(name));
    return static_cast<std::int32_t>(v->number);
  });
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

void TRegistry::RequireWritableKey(const std::string& valueName) const {
  if (!open_ || readOnly_ || !IsValidValueName(valueName))
    throw ERegistryException(SetErrorMessage(valueName));
}

namespace {

void WriteValue(TRootKey root, const std::string& path, Value value) {
  const std::string name = value.name;
  try {
    ChangeHive(root, [&](Hive& hive, bool& changed) {
      Key* key = FindKey(hive, path);
      // A key deleted since it was opened takes no more values, as with a deleted key's handle.
      if (key == nullptr && !path.empty()) throw ERegistryException("the key no longer exists");
      if (key == nullptr) {
        EnsureKey(hive, path);
        key = FindKey(hive, path);
      }
      changed = SetValue(*key, std::move(value));
      return true;
    });
  } catch (const ERegistryFileError&) {
    throw;
  } catch (const ERegistryException& e) {
    throw ERegistryException(SetErrorMessage(name) + ": " + e.Message());
  }
}

}  // namespace

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  RequireWritableKey(name);
  Value v;
  v.name = name;
  v.kind = Kind::String;
  v.text = value;
  WriteValue(root_, currentPath_, std::move(v));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  RequireWritableKey(name);
  Value v;
  v.name = name;
  v.kind = Kind::ExpandString;
  v.text = value;
  WriteValue(root_, currentPath_, std::move(v));
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  RequireWritableKey(name);
  Value v;
  v.name = name;
  v.kind = Kind::Integer;
  v.number = static_cast<std::uint32_t>(value);
  WriteValue(root_, currentPath_, std::move(v));
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

// ---- batches ----------------------------------------------------------------------------------

void TRegistry::BeginUpdate() {
  HiveState& state = StateOf(root_);
  state.mutex.lock();
  try {
    if (state.depth == 0) {
      state.lock = std::make_unique<HiveFileLock>(LockFileName(root_));
      state.file = HiveFileName(root_);
      state.rootName = RootKeyName(root_);
      state.pending = LoadHive(state.file, state.rootName);
      state.dirty = false;
    } else {
      state.saved.emplace_back(state.pending, state.dirty);
    }
  } catch (...) {
    state.lock.reset();
    state.mutex.unlock();
    throw;
  }
  ++state.depth;
  batches_.push_back(root_);
}

void TRegistry::EndUpdate() {
  if (batches_.empty()) return;
  const TRootKey root = batches_.back();
  batches_.pop_back();
  HiveState& state = StateOf(root);
  --state.depth;
  if (state.depth > 0) {
    state.saved.pop_back();
    state.mutex.unlock();
    return;
  }
  const bool write = state.dirty;
  Hive hive = std::move(state.pending);
  state.pending = Hive{};
  state.dirty = false;
  try {
    if (write) WriteHive(state.file, hive, state.rootName);
  } catch (...) {
    state.lock.reset();
    state.mutex.unlock();
    throw;
  }
  state.lock.reset();
  state.mutex.unlock();
}

void TRegistry::CancelUpdate() {
  if (batches_.empty()) return;
  const TRootKey root = batches_.back();
  batches_.pop_back();
  HiveState& state = StateOf(root);
  --state.depth;
  if (state.depth > 0) {
    state.pending = std::move(state.saved.back().first);
    state.dirty = state.saved.back().second;
    state.saved.pop_back();
  } else {
    state.pending = Hive{};
    state.dirty = false;
    state.lock.reset();
  }
  state.mutex.unlock();
}

}  // namespace platform

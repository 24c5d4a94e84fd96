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
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// ---- text conversions -------------------------------------------------------------------------

// UTF-8 to UTF-16, unit by unit. A byte that does not belong to a well-formed sequence becomes
// the lone surrogate 0xDC00 + byte, which the reverse conversion turns back into the byte, so
// every string survives the trip. With `surrogates` set, a surrogate written as a three-byte
// sequence (how the text of a UTF-16 hive file keeps its lone surrogates) becomes that surrogate
// again.
template <typename F>
void ForEachUtf16Unit(std::string_view text, bool surrogates, F unit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      unit(static_cast<std::uint16_t>(b0));
      ++i;
      continue;
    }
    if (surrogates && b0 == 0xED && i + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      if (b1 >= 0xA0 && b1 <= 0xBF && (b2 & 0xC0) == 0x80) {
        unit(static_cast<std::uint16_t>(0xD000 | (b1 & 0x3F) << 6 | (b2 & 0x3F)));
        i += 3;
        continue;
      }
    }
    char32_t cp = 0;
    const std::size_t length = DecodeUTF8Char(text.substr(i), cp);
    if (length == 0) {
      unit(static_cast<std::uint16_t>(0xDC00 + b0));
      ++i;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      unit(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
      i += length;
    } else {
      unit(static_cast<std::uint16_t>(cp));
      i += length;
    }
  }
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

// UTF-16 to UTF-8: the lone surrogates 0xDC80 to 0xDCFF become the bytes they stand for, other
// lone surrogates U+FFFD, or, with `surrogates` set, three-byte sequences of their own that
// ForEachUtf16Unit with `surrogates` reads back.
std::string Utf16ToUtf8(const std::uint16_t* units, std::size_t count, bool surrogates = false) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF && surrogates) {
      AppendUtf8(out, u);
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

std::string Utf16ToUtf8(const std::vector<std::uint16_t>& units) {
  return Utf16ToUtf8(units.data(), units.size());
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

// The UTF-16LE string data of a text, with its terminating null character.
std::vector<std::uint8_t> StringData(std::string_view text, bool surrogates = false) {
  // A text has at most as many units as bytes.
  std::vector<std::uint8_t> bytes(text.size() * 2 + 2);
  std::size_t size = 0;
  ForEachUtf16Unit(text, surrogates, [&](std::uint16_t u) {
    bytes[size++] = static_cast<std::uint8_t>(u);
    bytes[size++] = static_cast<std::uint8_t>(u >> 8);
  });
  bytes[size++] = 0;
  bytes[size++] = 0;
  bytes.resize(size);
  if (size * 2 < bytes.capacity()) bytes.shrink_to_fit();
  return bytes;
}

std::vector<std::uint16_t> UnitsOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint16_t> units(bytes.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return units;
}

std::string FoldedName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// ---- the hive in memory -----------------------------------------------------------------------

// Registry type numbers, as the export format writes them in "hex(N):".
constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeExpandString = 2;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeInteger = 4;

// How a value stands in the file: as a quoted text, as "dword:" digits or as "hex(N):" bytes.
// A value read from the file keeps its data and its form, so that writing the hive again (for a
// change to some other value) gives every value back exactly as the file held it.
enum class Form { Quoted, Dword, Hex };

struct Value {
  std::string name;
  std::uint32_t type = kTypeString;
  // The value's data as the registry holds it: a string's UTF-16LE units with the terminating
  // null character, an integer's four bytes (least significant first), any other data as found.
  std::vector<std::uint8_t> data;
  Form form = Form::Hex;
  // Deleted: its place stays until the key's values are compacted.
  bool removed = false;

  bool SameData(const Value& other) const {
    return type == other.type && form == other.form && data == other.data;
  }
};

using KeyId = std::uint32_t;
constexpr KeyId kRoot = 0;

// A key looks its values up one by one while it has at most this many places; a key with more
// has them in the hive's value index.
constexpr std::size_t kUnindexedValues = 16;

struct Key {
  // The path this key was created with; its own path from the root (without a leading "\") is
  // the first `length` characters of it. The keys created together for one path share it, so a
  // deep path costs its length once, not once for each of its parents.
  std::shared_ptr<const std::string> spelling;
  std::size_t length = 0;
  KeyId parent = kRoot;
  // Deleted (with everything below it, which is no longer reachable from the root).
  bool removed = false;
  bool valuesIndexed = false;
  std::size_t removedValues = 0;
  std::vector<Value> values;  // in the order they were created

  std::string_view Path() const {
    return spelling ? std::string_view(*spelling).substr(0, length) : std::string_view();
  }
  std::string_view Name() const {
    const std::string_view path = Path();
    const std::size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  }
};

// The index entry of a child key or a value: its owner and its folded name.
struct IndexName {
  IndexName(KeyId owner_, std::string_view name_) : owner(owner_), name(FoldedName(name_)) {}
  KeyId owner;
  std::string name;
  bool operator==(const IndexName&) const = default;
};

struct IndexNameHash {
  std::size_t operator()(const IndexName& n) const {
    return std::hash<std::string>{}(n.name) ^ (static_cast<std::size_t>(n.owner) * 0x9E3779B97F4A7C15ull);
  }
};

// The keys of one hive in the order they were created (a key's parents always come before it),
// found through an index of their ASCII-folded names by parent; the values of keys with many of
// them likewise.
struct Hive {
  Hive() : keys(1) {}
  std::vector<Key> keys;  // keys[kRoot] is the root, which always exists
  bool rootListed = false;  // the root was created as a key of its own (or named in the file)
  std::unordered_map<IndexName, KeyId, IndexNameHash> children;
  std::unordered_map<IndexName, std::size_t, IndexNameHash> valueSlots;
};

bool SameName(std::string_view a, std::string_view b) { return SameTextIgnoringAsciiCase(a, b); }

std::optional<KeyId> FindKeyId(const Hive& hive, std::string_view path) {
  KeyId id = kRoot;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t next = path.find('\\', pos);
    if (next == std::string_view::npos) next = path.size();
    const auto child = hive.children.find(IndexName(id, path.substr(pos, next - pos)));
    if (child == hive.children.end()) return std::nullopt;
    id = child->second;
    pos = next + 1;
  }
  return id;
}

Key* FindKey(Hive& hive, std::string_view path) {
  const auto id = FindKeyId(hive, path);
  return id ? &hive.keys[*id] : nullptr;
}

// The keys met on the way to a key: where each name ends in the path, and the key's number.
using KeyChain = std::vector<std::pair<std::size_t, KeyId>>;

// Creates the key of `path` and its missing parents below the key `id`, whose own path ends
// before `pos`, and gives its number; `created` tells whether anything was created. With `chain`,
// appends the keys of the names from `pos` on to it.
KeyId EnsureKeyBelow(Hive& hive, const std::string& path, KeyId id, std::size_t pos, bool& created,
                     KeyChain* chain) {
  std::shared_ptr<const std::string> spelling;
  while (pos <= path.size()) {
    std::size_t next = path.find('\\', pos);
    if (next == std::string::npos) next = path.size();
    IndexName index(id, std::string_view(path).substr(pos, next - pos));
    // Below a key just created nothing is there yet.
    const auto child = spelling ? hive.children.end() : hive.children.find(index);
    if (child != hive.children.end()) {
      id = child->second;
    } else {
      if (!spelling) spelling = std::make_shared<const std::string>(path);
      Key key;
      key.spelling = spelling;
      key.length = next;
      key.parent = id;
      id = static_cast<KeyId>(hive.keys.size());
      hive.keys.push_back(std::move(key));
      hive.children.emplace(std::move(index), id);
    }
    if (chain != nullptr) chain->emplace_back(next, id);
    pos = next + 1;
  }
  created = spelling != nullptr;
  return id;
}

// Creates the key and its missing parents and gives its number; `created` tells whether anything
// was created. The root always exists; creating it only lists it as a key of its own.
KeyId EnsureKeyId(Hive& hive, const std::string& path, bool& created) {
  if (path.empty()) {
    created = !std::exchange(hive.rootListed, true);
    return kRoot;
  }
  return EnsureKeyBelow(hive, path, kRoot, 0, created, nullptr);
}

bool EnsureKey(Hive& hive, const std::string& path) {
  bool created = false;
  EnsureKeyId(hive, path, created);
  return created;
}

bool KeyExistsIn(const Hive& hive, const std::string& path) { return FindKeyId(hive, path).has_value(); }

void UnindexValues(Hive& hive, KeyId id) {
  Key& key = hive.keys[id];
  if (!key.valuesIndexed) return;
  for (const Value& v : key.values)
    if (!v.removed) hive.valueSlots.erase(IndexName(id, v.name));
  key.valuesIndexed = false;
}

void IndexValues(Hive& hive, KeyId id) {
  Key& key = hive.keys[id];
  for (std::size_t i = 0; i < key.values.size(); ++i)
    if (!key.values[i].removed) hive.valueSlots.insert_or_assign(IndexName(id, key.values[i].name), i);
  key.valuesIndexed = true;
}

// Deletes a key other than the root, and so everything below it; false when there is no such key.
bool RemoveKey(Hive& hive, const std::string& path) {
  const auto id = FindKeyId(hive, path);
  if (!id || *id == kRoot) return false;
  UnindexValues(hive, *id);
  Key& key = hive.keys[*id];
  hive.children.erase(IndexName(key.parent, key.Name()));
  key.removed = true;
  key.values = {};
  key.removedValues = 0;
  return true;
}

// Whether each key is reachable from the root: not deleted, nor below a deleted key.
std::vector<bool> LiveKeys(const Hive& hive) {
  std::vector<bool> live(hive.keys.size());
  for (std::size_t i = 0; i < hive.keys.size(); ++i)
    live[i] = i == kRoot || (!hive.keys[i].removed && live[hive.keys[i].parent]);
  return live;
}

std::optional<std::size_t> FindSlot(const Hive& hive, KeyId id, std::string_view name) {
  const Key& key = hive.keys[id];
  if (!key.valuesIndexed) {
    for (std::size_t i = 0; i < key.values.size(); ++i)
      if (!key.values[i].removed && SameName(key.values[i].name, name)) return i;
    return std::nullopt;
  }
  const auto slot = hive.valueSlots.find(IndexName(id, name));
  if (slot == hive.valueSlots.end()) return std::nullopt;
  return slot->second;
}

Value* FindValue(Hive& hive, KeyId id, std::string_view name) {
  const auto slot = FindSlot(hive, id, name);
  return slot ? &hive.keys[id].values[*slot] : nullptr;
}

// Sets a value, keeping the position and the spelling of a value that is already there. True
// when anything changed.
bool SetValue(Hive& hive, KeyId id, Value value) {
  if (Value* old = FindValue(hive, id, value.name)) {
    if (old->SameData(value)) return false;
    value.name = std::move(old->name);
    *old = std::move(value);
    return true;
  }
  Key& key = hive.keys[id];
  if (key.valuesIndexed) hive.valueSlots.emplace(IndexName(id, value.name), key.values.size());
  key.values.push_back(std::move(value));
  if (!key.valuesIndexed && key.values.size() > kUnindexedValues) IndexValues(hive, id);
  return true;
}

// Deletes a value; true when there was one. Once more of a key's places are deleted than used,
// the values close up, so that deleting and writing again keeps the key's size in bounds.
bool EraseValue(Hive& hive, KeyId id, std::string_view name) {
  const auto slot = FindSlot(hive, id, name);
  if (!slot) return false;
  Key& key = hive.keys[id];
  Value& gone = key.values[*slot];
  if (key.valuesIndexed) hive.valueSlots.erase(IndexName(id, gone.name));
  gone.removed = true;
  gone.data = {};
  if (++key.removedValues > kUnindexedValues / 2 && key.removedValues * 2 > key.values.size()) {
    UnindexValues(hive, id);
    std::erase_if(key.values, [](const Value& v) { return v.removed; });
    key.removedValues = 0;
    if (key.values.size() > kUnindexedValues) IndexValues(hive, id);
  }
  return true;
}

// ---- reading values ---------------------------------------------------------------------------

std::optional<std::uint32_t> IntegerOf(const Value& v) {
  if (v.type != kTypeInteger || v.data.size() != 4) return std::nullopt;
  return static_cast<std::uint32_t>(v.data[0] | v.data[1] << 8 | v.data[2] << 16) |
         static_cast<std::uint32_t>(v.data[3]) << 24;
}

bool IsTextData(const Value& v) {
  return (v.type == kTypeString || v.type == kTypeExpandString) && v.data.size() % 2 == 0;
}

// The whole text of a string that the file held as a quoted text (its null characters included);
// nullopt for any other value.
std::optional<std::string> QuotedText(const Value& v) {
  if (v.form != Form::Quoted || v.type != kTypeString || v.data.size() < 2 || v.data.size() % 2 != 0 ||
      v.data[v.data.size() - 1] != 0 || v.data[v.data.size() - 2] != 0)
    return std::nullopt;
  std::vector<std::uint16_t> units = UnitsOf(v.data);
  units.pop_back();
  return Utf16ToUtf8(units);
}

// The text a string value reads as: its data less the terminating null character, the one a
// write puts behind the text and every other writer of the format puts there too. Null
// characters inside the text, and further ones before the terminating one, are part of it, in
// the quoted form and in the hex form alike, so that a text with one inside (which a write puts
// in the hex form, as it does every text that is not plain text on one line) reads back as it
// was written. Data without a terminating null character is text to its end.
std::string TextOf(const Value& v) {
  std::vector<std::uint16_t> units = UnitsOf(v.data);
  if (!units.empty() && units.back() == 0) units.pop_back();
  return Utf16ToUtf8(units);
}

Value StringValue(const std::string& name, std::uint32_t type, const std::string& text) {
  Value v;
  v.name = name;
  v.type = type;
  v.data = StringData(text);
  // Text on more than one line, or not UTF-8, goes as UTF-16 data like any other string.
  v.form = type == kTypeString && IsPlainText(text) ? Form::Quoted : Form::Hex;
  return v;
}

Value IntegerValue(const std::string& name, std::uint32_t number) {
  Value v;
  v.name = name;
  v.type = kTypeInteger;
  v.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
  v.form = Form::Dword;
  return v;
}

// ---- the file format --------------------------------------------------------------------------

constexpr char kHeader[] = "Windows Registry Editor Version 5.00";
constexpr std::int64_t kMaxHiveFileSize = 64 << 20;

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void AppendHexData(std::string& out, const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
}

std::string HexPrefix(std::uint32_t type) {
  if (type == kTypeBinary) return "hex:";
  char text[24];
  std::snprintf(text, sizeof text, "hex(%x):", type);
  return text;
}

void AppendValueLine(std::string& out, const Value& v) {
  out += v.name.empty() ? std::string("@") : Quote(v.name);
  out.push_back('=');
  if (v.form == Form::Quoted) {
    // Quoted again only when the quoted text reads back as this very data: a text the file
    // cannot hold so (a lone surrogate of a UTF-16 hive file) keeps its data in the hex form.
    const std::optional<std::string> text = QuotedText(v);
    if (text && text->find('\n') == std::string::npos && StringData(*text) == v.data) {
      out += Quote(*text);
      out += "\r\n";
      return;
    }
  }
  const std::optional<std::uint32_t> number = IntegerOf(v);
  if (v.form == Form::Dword && number) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", *number);
    out += text;
  } else {
    out += HexPrefix(v.type);
    AppendHexData(out, v.data);
  }
  out += "\r\n";
}

// The file would be larger than a hive file may be, and could not be read again.
struct HiveTooLarge {};

// At least as many characters as the line of a value takes: one for every unit of a quoted
// text, three for every byte in the hex form.
std::size_t LeastLineLength(const Value& v) {
  if (v.form == Form::Quoted) return v.name.size() + 3 + v.data.size() / 2;
  if (v.form == Form::Dword) return v.name.size() + 17;
  return v.name.size() + 3 + v.data.size() * 3;
}

std::string FormatHive(const Hive& hive, const std::string& rootName) {
  const std::string header = std::string(kHeader) + "\r\n\r\n";
  const std::vector<bool> live = LiveKeys(hive);
  auto written = [&](std::size_t i) {
    return live[i] && (i != kRoot || hive.keys[i].values.size() > hive.keys[i].removedValues);
  };
  // The size is known (nearly) before anything is formatted: a hive that cannot fit is refused
  // without building its text.
  std::size_t least = header.size();
  for (std::size_t i = 0; i < hive.keys.size(); ++i) {
    if (!written(i)) continue;
    least += rootName.size() + hive.keys[i].length + 6;
    for (const Value& v : hive.keys[i].values)
      if (!v.removed) least += LeastLineLength(v);
    if (static_cast<std::int64_t>(least) > kMaxHiveFileSize) throw HiveTooLarge{};
  }
  std::string out;
  out.reserve(least);
  out += header;
  for (std::size_t i = 0; i < hive.keys.size(); ++i) {
    if (!written(i)) continue;
    const Key& key = hive.keys[i];
    out += '[';
    out += rootName;
    if (i != kRoot) {
      out += '\\';
      out += key.Path();
    }
    out += "]\r\n";
    for (const Value& v : key.values) {
      if (v.removed) continue;
      AppendValueLine(out, v);
      if (static_cast<std::int64_t>(out.size()) > kMaxHiveFileSize) throw HiveTooLarge{};
    }
    out += "\r\n";
  }
  if (static_cast<std::int64_t>(out.size()) > kMaxHiveFileSize) throw HiveTooLarge{};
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

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (at + i >= text.size() || AsciiLower(text[at + i]) != AsciiLower(prefix[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

// Reads a double-quoted text with "\\" and "\"" escapes from `at`; moves `at` behind it.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t& at) {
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
bool IsValidPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string_view::npos)
    return false;
  return std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool IsValidValueName(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// Reads the text of a hive file (as UTF-8; see DecodeHiveText) into a hive. Its time and memory
// grow in step with the text: keys and values are found through the hive's indexes.
class HiveParser {
public:
  // `wide`: the text was decoded from a UTF-16 file, and keeps that file's lone surrogates.
  HiveParser(std::string text, std::string rootName, bool wide)
      : text_(std::move(text)), rootName_(std::move(rootName)), wide_(wide) {}

  Hive Parse() {
    SplitLines();
    Hive hive;
    // Room for a key on every key line, so that the index is not built again as it grows.
    const auto keyLines = static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [](std::string_view line) { return !line.empty() && line[0] == '['; }));
    hive.keys.reserve(keyLines + 1);
    hive.children.reserve(keyLines);
    std::size_t i = 0;
    while (i < lines_.size() && Trim(lines_[i]).empty()) ++i;
    if (i >= lines_.size() || Trim(lines_[i]) != kHeader)
      throw ParseError{i + 1, "the first line is not \"" + std::string(kHeader) + "\""};
    std::optional<KeyId> current;
    for (++i; i < lines_.size(); ++i) {
      const std::size_t lineNo = i + 1;
      const std::string_view first = Trim(lines_[i]);
      if (first.empty() || first[0] == ';') continue;
      if (first[0] == '[') {
        current = ParseKeyLine(hive, first, lineNo);
        continue;
      }
      if (first[0] != '"' && first[0] != '@') throw ParseError{lineNo, "neither a key nor a value"};
      if (!current) throw ParseError{lineNo, "a value outside any key"};
      // Hexadecimal data may go on over lines that end in "\".
      if (first.back() != '\\' || i + 1 >= lines_.size()) {
        ParseValueLine(hive, *current, first, lineNo);
        continue;
      }
      std::string line(first);
      while (line.back() == '\\' && i + 1 < lines_.size()) {
        line.pop_back();
        line += Trim(lines_[++i]);
      }
      ParseValueLine(hive, *current, line, lineNo);
    }
    return hive;
  }

private:
  void SplitLines() {
    const std::string_view text(text_);
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      start = end + 1;
    }
  }

  std::optional<KeyId> ParseKeyLine(Hive& hive, std::string_view line, std::size_t lineNo) {
    if (line.back() != ']') throw ParseError{lineNo, "a key line without \"]\""};
    std::string_view name = line.substr(1, line.size() - 2);
    const bool remove = !name.empty() && name[0] == '-';
    if (remove) name.remove_prefix(1);
    if (!StartsWithNoCase(name, 0, rootName_) ||
        (name.size() > rootName_.size() && name[rootName_.size()] != '\\'))
      throw ParseError{lineNo, "a key outside " + rootName_};
    const std::string path(name.size() > rootName_.size() ? name.substr(rootName_.size() + 1)
                                                          : std::string_view());
    if (!IsValidPath(path)) throw ParseError{lineNo, "a key name that is empty or holds control characters"};
    bool created = false;
    if (remove) {
      if (!path.empty()) RemoveKey(hive, path);
      lastPath_.clear();
      lastChain_.clear();
      return std::nullopt;
    }
    if (path.empty()) return EnsureKeyId(hive, path, created);
    // The parents this line shares with the one before are taken from there, without a look-up.
    KeyId id = kRoot;
    std::size_t pos = 0, shared = 0;
    for (; shared < lastChain_.size(); ++shared) {
      const std::size_t end = lastChain_[shared].first;
      if (path.size() < end || (path.size() > end && path[end] != '\\') ||
          !SameName(std::string_view(path).substr(pos, end - pos),
                    std::string_view(lastPath_).substr(pos, end - pos)))
        break;
      id = lastChain_[shared].second;
      pos = end + 1;
    }
    lastChain_.resize(shared);
    if (pos <= path.size()) id = EnsureKeyBelow(hive, path, id, pos, created, &lastChain_);
    lastPath_ = path;
    return id;
  }

  void ParseValueLine(Hive& hive, KeyId key, std::string_view line, std::size_t lineNo) const {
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
    const std::string_view data = Trim(line.substr(at + 1));
    if (data == "-") {
      EraseValue(hive, key, value.name);
      return;
    }
    if (!data.empty() && data[0] == '"') {
      std::size_t end = 0;
      auto text = ReadQuoted(data, end);
      if (!text || end != data.size()) throw ParseError{lineNo, "a string without its closing quote"};
      value.type = kTypeString;
      value.data = StringData(*text, wide_);
      value.form = Form::Quoted;
    } else if (StartsWithNoCase(data, 0, "dword:")) {
      const std::string_view digits = data.substr(6);
      if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), IsHexDigit))
        throw ParseError{lineNo, "an integer that is not 1 to 8 hexadecimal digits"};
      std::uint32_t number = 0;
      for (const char c : digits) number = number << 4 | HexValue(c);
      value = IntegerValue(value.name, number);
    } else if (StartsWithNoCase(data, 0, "hex")) {
      ParseHex(value, data, lineNo);
    } else {
      throw ParseError{lineNo, "data of no known form"};
    }
    SetValue(hive, key, std::move(value));
  }

  // "hex:" (binary) or "hex(N):" with N the type in hexadecimal, then bytes of one or two
  // hexadecimal digits separated by commas; kept as they are, whatever the type.
  static void ParseHex(Value& value, std::string_view data, std::size_t lineNo) {
    std::size_t at = 3;
    std::uint32_t type = kTypeBinary;
    if (at < data.size() && data[at] == '(') {
      const std::size_t close = data.find(')', at);
      const std::string_view digits =
          close == std::string_view::npos ? std::string_view() : data.substr(at + 1, close - at - 1);
      if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), IsHexDigit))
        throw ParseError{lineNo, "a data type that is not hexadecimal"};
      type = 0;
      for (const char c : digits) type = type << 4 | HexValue(c);
      at = close + 1;
    }
    if (at >= data.size() || data[at] != ':') throw ParseError{lineNo, "no \":\" behind \"hex\""};
    std::vector<std::uint8_t> bytes;
    const std::string_view rest = data.substr(at + 1);
    bytes.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ',')) + 1);
    std::size_t pos = 0;
    while (pos < rest.size()) {
      const std::size_t comma = rest.find(',', pos);
      const std::string_view item =
          Trim(rest.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
      if (item.empty() || item.size() > 2 || !std::all_of(item.begin(), item.end(), IsHexDigit))
        throw ParseError{lineNo, "a byte that is not two hexadecimal digits"};
      bytes.push_back(static_cast<std::uint8_t>(
          item.size() == 1 ? HexValue(item[0]) : HexValue(item[0]) << 4 | HexValue(item[1])));
      if (comma == std::string_view::npos) break;
      pos = comma + 1;
      if (pos >= rest.size()) throw ParseError{lineNo, "a list of bytes that ends in \",\""};
    }
    value.type = type;
    value.data = std::move(bytes);
    value.form = Form::Hex;
  }

  std::string text_;
  std::string rootName_;
  bool wide_;
  std::vector<std::string_view> lines_;
  // The path of the last key line and its keys; a key line removing keys forgets them.
  std::string lastPath_;
  KeyChain lastChain_;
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
// is usually exported) is converted, its lone surrogates kept as three-byte sequences of their own
// so that the quoted texts keep their units (`wide` is then set).
std::string DecodeHiveText(std::string text, bool& wide) {
  wide = false;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
      static_cast<unsigned char>(text[1]) == 0xFE) {
    std::vector<std::uint16_t> units((text.size() - 2) / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(text[2 + 2 * i]) |
                                            static_cast<unsigned char>(text[3 + 2 * i]) << 8);
    wide = true;
    return Utf16ToUtf8(units.data(), units.size(), true);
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
    bool wide = false;
    std::string decoded = DecodeHiveText(std::move(text), wide);
    return HiveParser(std::move(decoded), rootName, wide).Parse();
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
  std::string text;
  try {
    text = FormatHive(hive, rootName);
  } catch (const HiveTooLarge&) {
    // Such a file could not be read again: the hive keeps the file it has.
    throw ERegistryException("Cannot write the registry file \"" + file +
                             "\": it would be larger than 64 MiB");
  }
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
    const auto id = FindKeyId(hive, currentPath_);
    return id && FindValue(hive, *id, name) != nullptr;
  });
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!open_ || readOnly_) return false;
  return ChangeHiveOrFalse(root_, [&](Hive& hive, bool& changed) {
    const auto id = FindKeyId(hive, currentPath_);
    if (!id) return false;
    changed = EraseValue(hive, *id, name);
    return changed;
  });
}

std::vector<std::string> TRegistry::GetValueNames() {
  if (!open_) return {};
  return ReadHive(root_, [&](Hive& hive) {
    std::vector<std::string> names;
    if (Key* key = FindKey(hive, currentPath_))
      for (const Value& v : key->values)
        if (!v.removed) names.push_back(v.name);
    return names;
  });
}

std::vector<std::string> TRegistry::GetKeyNames() {
  if (!open_) return {};
  return ReadHive(root_, [&](Hive& hive) {
    std::vector<std::string> names;
    const auto id = FindKeyId(hive, currentPath_);
    if (!id) return names;
    // The children of a key that is there are there unless deleted themselves.
    for (std::size_t i = kRoot + 1; i < hive.keys.size(); ++i)
      if (hive.keys[i].parent == *id && !hive.keys[i].removed) names.emplace_back(hive.keys[i].Name());
    return names;
  });
}

namespace {

// The value of the open key, or null.
const Value* OpenValue(Hive& hive, const std::string& path, const std::string& name) {
  const auto id = FindKeyId(hive, path);
  return id ? FindValue(hive, *id, name) : nullptr;
}

}  // namespace

TRegDataType TRegistry::GetDataType(const std::string& name) {
  if (!open_) return TRegDataType::rdUnknown;
  return ReadHive(root_, [&](Hive& hive) {
    const Value* v = OpenValue(hive, currentPath_, name);
    if (v == nullptr) return TRegDataType::rdUnknown;
    if (IsTextData(*v)) return v->type == kTypeString ? TRegDataType::rdString : TRegDataType::rdExpandString;
    if (IntegerOf(*v)) return TRegDataType::rdInteger;
    return v->type == kTypeBinary ? TRegDataType::rdBinary : TRegDataType::rdUnknown;
  });
}

int TRegistry::GetDataSize(const std::string& name) {
  if (!open_) return -1;
  return ReadHive(root_, [&](Hive& hive) {
    const Value* v = OpenValue(hive, currentPath_, name);
    return v == nullptr ? -1 : static_cast<int>(v->data.size());
  });
}

std::string TRegistry::ReadString(const std::string& name) {
  if (!open_) return {};
  return ReadHive(root_, [&](Hive& hive) {
    const Value* v = OpenValue(hive, currentPath_, name);
    if (v == nullptr) return std::string();
    if (!IsTextData(*v)) throw ERegistryException(TypeErrorMessage(name));
    return TextOf(*v);
  });
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  if (!open_) throw ERegistryException(GetErrorMessage(name));
  return ReadHive(root_, [&](Hive& hive) {
    const Value* v = OpenValue(hive, currentPath_, name);
    if (v == nullptr) throw ERegistryException(GetErrorMessage(name));
    const std::optional<std::uint32_t> number = IntegerOf(*v);
    if (!number) throw ERegistryException(TypeErrorMessage(name));
    return static_cast<std::int32_t>(*number);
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
      // A key deleted since it was opened takes no more values, as with a deleted key's handle.
      const auto id = FindKeyId(hive, path);
      if (!id) throw ERegistryException("the key no longer exists");
      if (*id == kRoot) EnsureKey(hive, path);
      changed = SetValue(hive, *id, std::move(value));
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
  WriteValue(root_, currentPath_, StringValue(name, kTypeString, value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  RequireWritableKey(name);
  WriteValue(root_, currentPath_, StringValue(name, kTypeExpandString, value));
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  RequireWritableKey(name);
  WriteValue(root_, currentPath_, IntegerValue(name, static_cast<std::uint32_t>(value)));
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

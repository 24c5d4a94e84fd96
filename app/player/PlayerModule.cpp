/*
 * Reads a player bundle, an uncompressed tar, into a map from each file's path to a span of the
 * bundle's own bytes, then checks that the required files are there and takes the version from
 * package.json. FromStream and FromBytes create the module, make sure the bytes outlive the spans
 * (in owned_, or in the resource's memory), and then call Read. Read walks the 512-byte headers,
 * checks each checksum and size, joins ustar prefixes, and takes a long name from a pax or GNU
 * entry for the entry after it. Each name is normalised by BundlePath. File and FileNames answer
 * from that map, and PackModuleVersion turns the version text into the packed integer.
 */
#include "PlayerModule.h"

#include "platform/Resources.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>

namespace app {

// At most four dot-separated parts are read, so a fifth one, as in "1.2.3.4.5", is ignored.
std::uint32_t PackModuleVersion(std::string_view text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return 0;
  std::uint32_t packed = 0;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    std::uint32_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      // The value is at most 255 before it is multiplied, so value * 10 + 9 stays below 2560 and
      // cannot overflow. "1000.1" gives a major of 255.
      value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(text[at] - '0'), 255);
      ++at;
    }
    // Part 0 goes to bits 24-31 and part 3 to bits 0-7. For example, "0.6.0" becomes 6 << 16 =
    // 0x00060000.
    packed |= value << (24 - 8 * part);
    // The next part follows a dot; anything else ("-nightly...") ends the number.
    if (at >= text.size() || text[at] != '.') break;
    ++at;
  }
  return packed;
}

namespace {

// Tar headers are one block long, and each entry's data is padded up to a whole number of blocks.
constexpr std::size_t kBlock = 512;

[[noreturn]] void Fail(const std::string& why) {
  throw EFlashPlayerError("The player module is not a valid player bundle: " + why + ".");
}

// The text runs up to the first NUL. A field that fills its whole width has no NUL and is taken in
// full.
std::string Field(std::span<const std::uint8_t> header, std::size_t offset, std::size_t size) {
  const auto* begin = reinterpret_cast<const char*>(header.data() + offset);
  return std::string(begin, std::find(begin, begin + size, '\0'));
}

// An octal number field: digits, padded with blanks or NULs. Nothing for anything else (the
// base-256 form of very large values included: no player file is that big).
std::optional<std::uint64_t> Octal(std::span<const std::uint8_t> header, std::size_t offset,
                                   std::size_t size) {
  // For example, "0000644 \0" reads as 420. Blanks and NULs before the first digit are skipped.
  // After a digit they end the number, so a digit after them fails.
  std::uint64_t value = 0;
  bool digits = false, done = false;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t c = header[offset + i];
    if (c == ' ' || c == 0) {
      if (digits) done = true;
      continue;
    }
    // The bound is checked before the multiply by 8, so a long run of digits fails instead of
    // wrapping around.
    if (done || c < '0' || c > '7' || value > (UINT64_MAX >> 3)) return std::nullopt;
    value = value * 8 + (c - '0');
    digits = true;
  }
  if (!digits) return std::nullopt;
  return value;
}

bool ChecksumMatches(std::span<const std::uint8_t> header) {
  const auto stored = Octal(header, 148, 8);
  if (!stored) return false;
  std::uint64_t sum = 0;
  // The checksum is the sum of all 512 header bytes, with its own 8-byte field counted as blanks
  // (8 × 32).
  for (std::size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
  return sum == *stored;
}

// The "path" record of a pax extended header ("<length> path=<name>\n" records), if any.
std::optional<std::string> PaxPath(std::span<const std::uint8_t> data) {
  std::size_t at = 0;
  std::optional<std::string> path;
  while (at < data.size()) {
    std::size_t length = 0, i = at;
    // Stopping once length reaches the data's size keeps the decimal accumulation from growing
    // without bound.
    while (i < data.size() && std::isdigit(data[i]) && length < data.size())
      length = length * 10 + (data[i++] - '0');
    // Example record "17 path=dir/a.js\n": the digits must be followed by a blank, and the length
    // must cover more than the digits and the blank. It must also end inside the data. Here it
    // gives a 14-byte record, "path=dir/a.js\n", whose path is "dir/a.js".
    if (i >= data.size() || data[i] != ' ' || length <= i + 1 - at || length > data.size() - at)
      Fail("a pax header record is malformed");
    const std::string record(reinterpret_cast<const char*>(data.data()) + i + 1,
                             length - (i + 1 - at));
    // The record is never empty here, because length exceeds the prefix, so back() is defined.
    if (record.back() != '\n') Fail("a pax header record is malformed");
    const std::string_view body(record.data(), record.size() - 1);
    // A later path record replaces an earlier one.
    if (body.starts_with("path=")) path = std::string(body.substr(5));
    at += length;
  }
  return path;
}

// The path a file is served by: the name inside the package, without "./" and without the
// package folder. Empty for a name that climbs out of the bundle or is absolute.
std::string BundlePath(std::string name) {
  while (name.starts_with("./")) name.erase(0, 2);
  // The package folder is stripped once, after all leading "./". For example,
  // "./package/dist/core.wasm" becomes "dist/core.wasm".
  if (name.starts_with("package/")) name.erase(0, 8);
  if (name.empty() || name.front() == '/') return {};
  std::size_t start = 0;
  // The loop runs to start == size, so a trailing slash yields an empty last part and the name is
  // refused, as "a//b" is.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part(name.data() + start, end - start);
    if (part == ".." || part == "." || part.empty()) return {};
    start = end + 1;
  }
  return name;
}

}  // namespace

std::shared_ptr<const TPlayerModule> TPlayerModule::FromStream(platform::TStream& stream) {
  std::shared_ptr<TPlayerModule> module(new TPlayerModule);
  // For a resource stream the spans point straight into the resource's memory and nothing is
  // copied. Any other stream is read whole into owned_, starting from position 0.
  if (auto* resource = dynamic_cast<platform::TResourceStream*>(&stream)) {
    module->Read(resource->Memory());
    return module;
  }
  stream.SetPosition(0);
  const std::int64_t size = stream.Size();
  if (size < 0) Fail("its size cannot be read");
  module->owned_.resize(static_cast<std::size_t>(size));
  stream.ReadBuffer(module->owned_.data(), size);
  module->Read(module->owned_);
  return module;
}

std::shared_ptr<const TPlayerModule> TPlayerModule::FromBytes(std::vector<std::uint8_t> bytes) {
  std::shared_ptr<TPlayerModule> module(new TPlayerModule);
  module->owned_ = std::move(bytes);
  module->Read(module->owned_);
  return module;
}

void TPlayerModule::Read(std::span<const std::uint8_t> bytes) {
  std::optional<std::string> longName;  // from a pax or GNU header, for the next entry
  std::size_t at = 0;
  bool ended = false;
  while (!ended) {
    // at never passes bytes.size() (see the clamp below), so the subtraction cannot wrap.
    if (bytes.size() - at < kBlock) Fail("it ends inside a tar header at offset " + std::to_string(at));
    const auto header = bytes.subspan(at, kBlock);
    // An all-zero block ends the archive. An archive without one ends once an entry's data reaches
    // the last byte.
    if (std::all_of(header.begin(), header.end(), [](std::uint8_t b) { return b == 0; })) break;
    if (!ChecksumMatches(header))
      Fail("the tar header at offset " + std::to_string(at) + " has a wrong checksum");
    const auto size = Octal(header, 124, 12);
    if (!size) Fail("the tar header at offset " + std::to_string(at) + " has no size");
    at += kBlock;
    // The size is compared with the bytes that remain, instead of adding it to at, so a huge size
    // cannot overflow.
    if (*size > bytes.size() - at)
      Fail("the entry at offset " + std::to_string(at - kBlock) + " is cut short");
    const auto data = bytes.subspan(at, static_cast<std::size_t>(*size));
    // The position is rounded up to the next block: a 1000-byte entry takes 1024 bytes. A last
    // entry without its padding is clamped to the end.
    at += static_cast<std::size_t>((*size + kBlock - 1) / kBlock * kBlock);
    if (at > bytes.size()) at = bytes.size();
    ended = at == bytes.size();

    std::string name = Field(header, 0, 100);
    const std::string prefix = Field(header, 345, 155);
    // Only a POSIX magic, "ustar" followed by a NUL at 262, joins the prefix field. A header whose
    // byte 262 is a blank keeps its name as it stands.
    if (std::equal(header.begin() + 257, header.begin() + 262, "ustar") && !prefix.empty() &&
        header[262] == 0)
      name = prefix + "/" + name;  // POSIX ustar keeps long paths in two fields

    // The byte at 156 is the entry's type flag.
    switch (header[156]) {
      case 'x':  // pax extended header of the next entry
        // A pax header without a path record clears any long name that was pending. The continue
        // still goes through the ended check of the loop.
        longName = PaxPath(data);
        continue;
      case 'L':  // GNU long name of the next entry
        longName = std::string(reinterpret_cast<const char*>(data.data()),
                               std::find(data.begin(), data.end(), 0) - data.begin());
        continue;
      case '0':
      case '\0':
        break;
      default:  // folders, links, global headers and the like carry no player file
        longName.reset();
        continue;
    }
    // exchange clears the long name, so it names only this one entry.
    if (longName) name = *std::exchange(longName, std::nullopt);
    const std::string path = BundlePath(name);
    if (path.empty()) Fail("it holds a file named \"" + name + "\", outside the bundle");
    // When two entries have the same path, the later one replaces the earlier.
    files_[path] = data;
  }

  const auto manifest = File("package.json");
  if (!manifest) Fail("package.json is missing");
  if (!File("ruffle.js")) Fail("the loader ruffle.js is missing");
  // Any file ending in ".wasm" counts as the WebAssembly build.
  if (std::none_of(files_.begin(), files_.end(), [](const auto& f) { return f.first.ends_with(".wasm"); }))
    Fail("it has no WebAssembly build");
  QJsonParseError error{};
  const auto json = QJsonDocument::fromJson(
      QByteArray::fromRawData(reinterpret_cast<const char*>(manifest->data()),
                              static_cast<qsizetype>(manifest->size())),
      &error);
  const QString version = json.object().value(QStringLiteral("version")).toString();
  // A "version" that is missing or is not a string reads as empty and fails here, as a parse error
  // does.
  if (error.error != QJsonParseError::NoError || version.isEmpty())
    Fail("package.json names no version");
  versionText_ = version.toStdString();
}

std::optional<std::span<const std::uint8_t>> TPlayerModule::File(std::string_view path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

// The names come in the map's sorted order.
std::vector<std::string> TPlayerModule::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, data] : files_) names.push_back(name);
  return names;
}

}  // namespace app

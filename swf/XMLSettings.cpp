#include "XMLSettings.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/PathInfo.h"
#include "platform/Streams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>



namespace swf {
namespace {

using platform::PathDelim;

constexpr std::int64_t MaxExternalFileSize = std::numeric_limits<std::int32_t>::max();

// a + "/" + b, without doubling the separator; an empty folder adds no separator.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  return platform::IncludeTrailingPathDelimiter(folder) + name;
}

std::string WithSlashes(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == '\\') c = PathDelim;
  return s;
}

// The folder against which paths are compared: the base folder, or the current folder when the
// base is empty (names are then relative to it).
std::string ComparisonBase(const std::string& base) {
  return base.empty() ? platform::ExpandFileName(".") : base;
}

bool IsInside(const std::string& base, const std::string& path) {
  if (path == base) return true;
  return path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
         (base == "/" || path[base.size()] == PathDelim);
}

// The name as a relative path made of plain steps, or the reason it is refused.
std::optional<std::string> PlainRelativeName(std::string_view name, std::string& reason) {
  const std::string s = WithSlashes(name);
  const bool drive = s.size() >= 2 && s[1] == ':' &&
                     ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  if ((!s.empty() && s.front() == PathDelim) || drive) {
    reason = "is an absolute name";
    return std::nullopt;
  }
  std::string result;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(PathDelim, start);
    if (end == std::string::npos) end = s.size();
    const std::string step = s.substr(start, end - start);
    if (step == "..") {
      reason = "holds a \"..\" step";
      return std::nullopt;
    }
    if (!step.empty() && step != ".") result = Join(result, step);
    start = end + 1;
  }
  if (result.empty()) {
    reason = "names no file";
    return std::nullopt;
  }
  return result;
}

// The absolute path with every link of its existing part followed; the part that does not exist
// yet is appended as it stands. None for a dangling link.
std::optional<std::string> Canonical(const std::string& path) {
  std::string probe = platform::ExpandFileName(path);
  std::string rest;
  while (platform::GetPathInfo(probe, false).Kind == platform::TPathKind::None) {
    if (probe == "/") return std::nullopt;
    rest = Join(platform::ExtractFileName(probe), rest);
    probe = platform::ExtractFileDir(probe);
  }
  const auto real = platform::ResolvedPath(probe);
  if (!real) return std::nullopt;
  return Join(*real, rest);
}

// True when the path lies inside the base folder (the current folder for an empty base) once
// every link is followed.
bool StaysInside(const std::string& base, const std::string& path) {
  const auto realBase = Canonical(ComparisonBase(base));
  const auto realPath = Canonical(path);
  return realBase && realPath && IsInside(*realBase, *realPath);
}

// Whether the external file exists, checked before it is opened: opening a FIFO or a device
// could block or never end. EReadError for anything but a regular file below 2 GiB.
bool ExternalFileExists(const std::string& full) {
  const platform::TPathInfo info = platform::GetPathInfo(full, true);
  if (info.Kind == platform::TPathKind::None) return false;
  if (info.Kind != platform::TPathKind::File)
    throw platform::EReadError("External file \"" + full + "\" is not a regular file");
  if (info.Size > MaxExternalFileSize)
    throw platform::EReadError("External file \"" + full + "\" is larger than 2 GiB");
  return true;
}

}  // namespace

std::string_view DataKindName(TXMLDataKind kind) {
  switch (kind) {
    case dkImage: return "image";
    case dkSound: return "sound";
    case dkVideo: return "video";
    case dkFont: return "font";
    case dkActions: return "actions";
    case dkNotIdent: return "notident";
    default: return {};
  }
}

void TXMLReadWriteSettings::SetXMLFileName(const std::string& fileName) {
  DocumentFolder = platform::ExtractFileDir(platform::ExpandFileName(fileName));
}

std::string TXMLReadWriteSettings::EffectiveBaseFolder() const {
  const std::string base = WithSlashes(BaseFolder);
  if (base.empty()) return DocumentFolder.empty() ? std::string() : platform::ExpandFileName(DocumentFolder);
  if (base.front() == PathDelim) return platform::ExpandFileName(base);
  return platform::ExpandFileName(DocumentFolder.empty() ? base : Join(DocumentFolder, base));
}

std::string TXMLReadWriteSettings::KindFolderSetting(TXMLDataKind kind) const {
  if (OneFolder) return CommonFolder;
  switch (kind) {
    case dkImage: return ImageFolder;
    case dkSound: return SoundFolder;
    case dkVideo: return VideoFolder;
    case dkFont: return FontFolder;
    case dkActions: return ActionsFolder;
    default: return {};
  }
}

std::string TXMLReadWriteSettings::GetRelativeFileName(TXMLDataKind kind) const {
  const std::string folder = WithSlashes(KindFolderSetting(kind));
  if (folder.empty()) return {};
  const std::string base = ComparisonBase(EffectiveBaseFolder());
  const std::string full = platform::ExpandFileName(folder.front() == PathDelim ? folder : Join(base, folder));
  if (full == base) return {};
  // A folder outside the base folder keeps its absolute name; writing there is refused.
  if (!IsInside(base, full)) return platform::IncludeTrailingPathDelimiter(full);
  return platform::IncludeTrailingPathDelimiter(full.substr(base == "/" ? 1 : base.size() + 1));
}

std::string TXMLReadWriteSettings::GetKindFolder(TXMLDataKind kind) const {
  const std::string relative = GetRelativeFileName(kind);
  if (!relative.empty() && relative.front() == PathDelim) return relative;
  const std::string folder = Join(EffectiveBaseFolder(), relative);
  return folder.empty() ? folder : platform::IncludeTrailingPathDelimiter(folder);
}

std::string TXMLReadWriteSettings::NextFileName(TXMLDataKind kind) {
  const std::string folder = GetKindFolder(kind);
  for (;;) {
    std::string name = FilePrefix + std::string(DataKindName(kind)) + std::to_string(FileCounter) + Extension;
    ++FileCounter;
    if (!written_.contains(folder + name)) return name;
  }
}

std::string TXMLReadWriteSettings::GetFullFileName(TXMLDataKind /*kind*/, std::string_view name) const {
  if (name.empty()) return {};
  std::string reason;
  const auto relative = PlainRelativeName(name, reason);
  if (!relative)
    throw platform::EFOpenError("External file \"" + std::string(name) + "\" " + reason +
                                "; only names below the base folder are read");
  const std::string base = EffectiveBaseFolder();
  const std::string full = Join(base, *relative);
  if (!StaysInside(base, full))
    throw platform::EFOpenError("External file \"" + std::string(name) + "\" leads outside the base folder");
  return full;
}

std::string TXMLReadWriteSettings::CheckedWritePath(TXMLDataKind kind, const std::string& name) const {
  const std::string relativeFolder = GetRelativeFileName(kind);
  if (!relativeFolder.empty() && relativeFolder.front() == PathDelim)
    throw platform::EFCreateError("Cannot create external file \"" + name + "\": the folder \"" + relativeFolder +
                                  "\" lies outside the base folder");
  std::string reason;
  const auto relative = PlainRelativeName(relativeFolder + name, reason);
  if (!relative)
    throw platform::EFCreateError("Cannot create external file \"" + name + "\": the name " + reason);
  const std::string base = EffectiveBaseFolder();
  const std::string full = Join(base, *relative);
  const std::string folder = platform::ExtractFileDir(full);
  const std::string& probe = folder.empty() ? full : folder;
  // Checked before a missing folder is created (no folder is made outside) and again after.
  auto refuseOutside = [&] {
    if (!StaysInside(base, probe))
      throw platform::EFCreateError("Cannot create external file \"" + name +
                                    "\": its folder leads outside the base folder");
  };
  // The folder of the previous file needs no second check: most writes put many files in one.
  if (probe != checkedFolder_ || base != checkedBase_) {
    refuseOutside();
    if (!folder.empty() && !platform::ForceDirectories(folder))
      throw platform::EFCreateError("Cannot create the folder \"" + folder + "\" of external file \"" + name + "\"");
    refuseOutside();
    checkedFolder_ = probe;
    checkedBase_ = base;
  }
  if (written_.contains(full))
    throw platform::EFCreateError("Cannot create external file \"" + full + "\": this write has already written it");
  return full;
}

std::string TXMLReadWriteSettings::WriteExternalFile(TXMLDataKind kind, const std::string& name, const void* data,
                                                     std::size_t size) {
  const std::string full = CheckedWritePath(kind, name);
  // A file of an earlier write (or a link in its place) is removed, never written through.
  const platform::TPathKind existing = platform::GetPathInfo(full, false).Kind;
  if (existing != platform::TPathKind::None && existing != platform::TPathKind::Directory) platform::DeleteFile(full);
  platform::TAtomicFileStream stream(full);
  if (size > 0) stream.WriteBuffer(data, static_cast<std::int64_t>(size));
  stream.Commit();
  written_.insert(full);
  return GetRelativeFileName(kind) + name;
}

std::string TXMLReadWriteSettings::WriteExternalXMLFile(TXMLDataKind kind, const std::string& name,
                                                        const platform::IXMLNode& element) {
  const std::string text = platform::XMLFileText(element);
  return WriteExternalFile(kind, name, text.data(), text.size());
}

bool TXMLReadWriteSettings::ReadExternalFile(TXMLDataKind kind, std::string_view name,
                                             std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  const std::string full = GetFullFileName(kind, name);
  if (!ExternalFileExists(full)) return false;
  platform::TFileStream stream(full, platform::fmOpenRead | platform::fmShareDenyWrite);
  const std::int64_t size = stream.Size();
  if (size > MaxExternalFileSize) throw platform::EReadError("External file \"" + full + "\" is larger than 2 GiB");
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0) stream.ReadBuffer(bytes.data(), size);
  return true;
}

bool TXMLReadWriteSettings::LoadExternalXMLFile(TXMLDataKind kind, std::string_view name,
                                                platform::TXMLDocument& document) const {
  const std::string full = GetFullFileName(kind, name);
  if (!ExternalFileExists(full)) return false;
  document.LoadFromFile(full);
  return true;
}

}  // namespace swf

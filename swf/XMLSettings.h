// Which data of the XML form goes to external files, and how those files are named and placed.
//
// Every external file lies below the base folder: the base folder is BaseFolder, or, while it is
// empty, the folder of the XML file being read or written (DocumentFolder, set through
// SetXMLFileName); a relative BaseFolder is taken against that folder. Kind folders are relative
// to the base folder, and the "File" attributes hold names relative to it, so a written movie
// and its files can be moved together and read again from any working folder. A "File" name that
// is absolute, holds a ".." step, or leads outside the base folder through a link is refused.
#pragma once

#include "platform/XMLNode.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace swf {

// Kinds of data that can be kept in external files; 6 is the payload of raw tags and of
// DefineBinaryData.
enum TXMLDataKind : std::uint8_t {
  dkNone = 0,
  dkImage = 1,
  dkSound = 2,
  dkVideo = 3,
  dkFont = 4,
  dkActions = 5,
  dkNotIdent = 6,
};

// The word of a kind in file names: "image", "sound", "video", "font", "actions", "notident";
// the empty text for 0 and any other number.
std::string_view DataKindName(TXMLDataKind kind);

// A set of data kinds.
class TXMLDataKinds {
public:
  constexpr TXMLDataKinds() = default;
  constexpr TXMLDataKinds(std::initializer_list<TXMLDataKind> kinds) {
    for (const TXMLDataKind k : kinds) Include(k);
  }
  constexpr bool Contains(TXMLDataKind kind) const { return kind < 8 && (bits_ >> kind & 1u) != 0; }
  constexpr void Include(TXMLDataKind kind) {
    if (kind < 8) bits_ = static_cast<std::uint8_t>(bits_ | 1u << kind);
  }
  constexpr void Exclude(TXMLDataKind kind) {
    if (kind < 8) bits_ = static_cast<std::uint8_t>(bits_ & ~(1u << kind));
  }
  constexpr bool Empty() const { return bits_ == 0; }
  friend constexpr bool operator==(TXMLDataKinds, TXMLDataKinds) = default;

private:
  std::uint8_t bits_ = 0;
};

// Forms of external code and glyph files.
inline constexpr std::uint8_t CodeFileTypeXML = 0;       // "AC": an XML document
inline constexpr std::uint8_t CodeFileTypeByteCode = 1;  // "bytecode": the raw bytes

class TXMLReadWriteSettings {
public:
  // Form of external action and ABC files (CodeFileTypeXML or CodeFileTypeByteCode).
  std::uint8_t CodeFileType = CodeFileTypeXML;
  // Options of the placement tags' XML readers.
  std::uint32_t ReadOptions = 0;
  // Number put into the next external file name; 32-bit, so that no write runs out of names.
  std::uint32_t FileCounter = 0;
  // Kinds whose data is written to external files.
  TXMLDataKinds ExternalKinds{dkImage, dkSound, dkVideo};
  // Folder against which "File" names are resolved; empty: the XML file's folder.
  std::string BaseFolder;
  // The folder of every kind when OneFolder; relative to the base folder.
  std::string CommonFolder;
  std::string ImageFolder;
  std::string SoundFolder;
  std::string FontFolder;
  std::string ActionsFolder;
  std::string VideoFolder;
  // Put in front of every external file name.
  std::string FilePrefix;
  // Extension of external file names.
  std::string Extension = ".dat";
  // Form of external font glyph files (CodeFileTypeXML or CodeFileTypeByteCode).
  std::uint8_t FontFileType = CodeFileTypeXML;
  // Every kind uses CommonFolder.
  bool OneFolder = true;
  // The absolute folder of the XML file being read or written; empty when there is none.
  std::string DocumentFolder;

  // DocumentFolder := the absolute folder of the XML file.
  void SetXMLFileName(const std::string& fileName);
  // The base folder as an absolute path without a trailing separator (except the root), or empty
  // when neither BaseFolder nor DocumentFolder is set (then names are relative to the current
  // folder).
  std::string EffectiveBaseFolder() const;

  // FilePrefix + the kind's word + decimal FileCounter + Extension; FileCounter then increases.
  // A name that a file of this write already has is passed over.
  std::string NextFileName(TXMLDataKind kind);
  // The folder where the files of the kind are written, ending with "/" unless empty: the base
  // folder joined with CommonFolder (OneFolder) or with the kind's own folder (none for kinds 0
  // and 6).
  std::string GetKindFolder(TXMLDataKind kind) const;
  // The folder of the kind relative to the base folder, ending with "/" unless it is the base
  // folder itself; what a "File" attribute holds in front of the name.
  std::string GetRelativeFileName(TXMLDataKind kind) const;
  // The path of a "File" name read from XML: empty for an empty name, else the name below the
  // base folder ("\" counts as a separator). EFOpenError when the name is absolute, holds a ".."
  // step, or leads outside the base folder through a link.
  std::string GetFullFileName(TXMLDataKind kind, std::string_view name) const;

  // True when the data of the kind goes to external files.
  bool IsExternal(TXMLDataKind kind) const { return ExternalKinds.Contains(kind); }

  // Writes an external file of the kind under the name (from NextFileName, possibly decorated)
  // into GetKindFolder (created when missing), replacing a file of an earlier write, and returns
  // the text for the "File" attribute (GetRelativeFileName + name). EFCreateError when the file
  // lies outside the base folder or a file of this write already has the name.
  std::string WriteExternalFile(TXMLDataKind kind, const std::string& name, const void* data, std::size_t size);
  // The same for an XML file holding the element (declaration line, CR LF, the element's XML).
  std::string WriteExternalXMLFile(TXMLDataKind kind, const std::string& name, const platform::IXMLNode& element);
  // Starts a new write: forgets the names of the files written so far.
  void StartWrite() {
    written_.clear();
    checkedFolder_.clear();
  }

  // Reads the external file of a "File" name. False (and no bytes) when it does not exist;
  // EFOpenError when the name is refused, EReadError when it is no regular file below 2 GiB.
  bool ReadExternalFile(TXMLDataKind kind, std::string_view name, std::vector<std::uint8_t>& bytes) const;
  // Loads the external XML file of a "File" name into the document. False when it does not
  // exist; the errors of ReadExternalFile and of TXMLDocument::LoadFromFile otherwise.
  bool LoadExternalXMLFile(TXMLDataKind kind, std::string_view name, platform::TXMLDocument& document) const;

private:
  std::string KindFolderSetting(TXMLDataKind kind) const;
  std::string CheckedWritePath(TXMLDataKind kind, const std::string& name) const;

  // Full paths of the files written in this write.
  std::unordered_set<std::string> written_;
  // A cache of the folder (and base folder) last found to lie inside the base folder, so a
  // write of many files checks their folder once; it changes no result.
  mutable std::string checkedFolder_;
  mutable std::string checkedBase_;
};

}  // namespace swf

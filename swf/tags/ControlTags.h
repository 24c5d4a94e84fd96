// The control and metadata tags: the tags that carry no graphics. End and ShowFrame close a tag
// list and a frame; SetBackgroundColor is the tag whose colour the desktop program shows; then
// frame labels, the protection and debugger passwords, the export and import of assets and the
// symbol-class table, script limits, tab order, file attributes, XML metadata, the authoring
// tool's product information, the scaling grid of a character, and the scenes and frame labels
// of a whole movie.
//
// Every reader reads exactly the layout it can write back: a body in a form the writer would not
// give again (bytes after a terminating 0, an anchor byte other than 1, an EncodedU32 in a longer
// form than needed) raises or leaves bytes unread, so the readers keep the tag raw with its bytes.
#pragma once

#include "swf/EncodedU32Forms.h"
#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"
#include "swf/SWFTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf {

// The codes of this family (End, ShowFrame, SetBackgroundColor and FileAttributes are in
// SWFObject.h).
inline constexpr std::uint16_t tagProtect = 24;
inline constexpr std::uint16_t tagProductInfo = 41;
inline constexpr std::uint16_t tagFrameLabel = 43;
inline constexpr std::uint16_t tagExportAssets = 56;
inline constexpr std::uint16_t tagImportAssets = 57;
inline constexpr std::uint16_t tagEnableDebugger = 58;
inline constexpr std::uint16_t tagEnableDebugger2 = 64;
inline constexpr std::uint16_t tagScriptLimits = 65;
inline constexpr std::uint16_t tagSetTabIndex = 66;
inline constexpr std::uint16_t tagImportAssets2 = 71;
inline constexpr std::uint16_t tagSymbolClass = 76;
inline constexpr std::uint16_t tagMetadata = 77;
inline constexpr std::uint16_t tagDefineScalingGrid = 78;
inline constexpr std::uint16_t tagDefineSceneAndFrameLabelData = 86;

// End (0): closes a sprite's tag list (and, by convention, a movie's). No body, no XML content:
// an End with a non-empty body is kept raw by the readers, since this class reads nothing.
class TSWFEnd : public TSWFObject {
public:
  TSWFEnd() : TSWFObject(tagEnd) {}
};

// ShowFrame (1): ends a frame. No body, no XML content; one with a non-empty body is kept raw.
class TSWFShowFrame : public TSWFObject {
public:
  TSWFShowFrame() : TSWFObject(tagShowFrame) {}
};

// SetBackgroundColor (9): the movie's background colour, an RGB.
class TSWFSetBackgroundColor : public TSWFObject {
public:
  TSWFSetBackgroundColor() : TSWFObject(tagSetBackgroundColor) {}

  TSWFRGB Color;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "Color" as "#" and RRGGBB.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "Color" in any colour notation; black when absent.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a FrameLabel, which Assign copies in one step.
struct TSWFFrameLabelFields {
  std::string Name;
  // The label is a named anchor.
  bool IsAnchor = false;
};

// FrameLabel (43): the name of the frame it lies in, a named anchor when a byte 1 follows.
class TSWFFrameLabel : public TSWFObject, public TSWFFrameLabelFields {
public:
  TSWFFrameLabel() : TSWFObject(tagFrameLabel) {}

  // 6 for a named anchor, else 3.
  std::uint8_t MinVersion() const override { return IsAnchor ? 6 : 3; }
  // The name up to its 0 byte; then, when the one byte left is 1, the anchor flag. Any other
  // rest (a byte other than 1, more than one byte) stays unread, so the tag is kept raw.
  void ReadData(TBitsEngine& be) override;
  // The name with its 0 byte, then a byte 1 for an anchor.
  void WriteData(TBitsEngine& be) const override;
  // "Name" and "isAnchor", both always.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "Name" (required) and "isAnchor" (false when absent).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a Protect, which Assign copies in one step.
struct TSWFProtectFields {
  // The MD5-crypt hash of the password; empty for none.
  std::string Hash;
  // A password in clear, set only from the XML form; empty otherwise.
  std::string Password;
  // The reserved UI16 in front of the hash, kept as read (0 in a tag made new).
  std::uint16_t Reserved = 0;
  // The body holds the reserved word and an empty hash with its 0 byte (00 00 00), as read,
  // rather than being empty; only while Hash and Password are empty. The kept choice
  // TKept::ProtectEmptyHash (swf/KeptForms.h): an empty "Hash" in XML.
  bool KeepsEmptyHash = false;
};

// Protect (24), and the base of EnableDebugger (58) and EnableDebugger2 (64): a password as its
// "$1$" MD5-crypt hash. The body is empty (no password) or a reserved UI16 and the hash with its
// 0 byte. A password in clear comes only from the XML form; it is hashed with a new random salt
// whenever the tag is written, and is itself never written, to the file or to XML.
class TSWFProtect : public TSWFObject, public TSWFProtectFields {
public:
  TSWFProtect() : TSWFObject(tagProtect) {}

  // 5 when there is a hash or a password, else 2.
  std::uint8_t MinVersion() const override;
  // Nothing for an empty body; else the reserved UI16 and the hash: at most 255 bytes up to a 0
  // byte that ends the body. A body of one byte, or a hash without its 0 byte, raises
  // EReadError; bytes after the 0 byte raise EConvertError.
  void ReadData(TBitsEngine& be) override;
  // With a hash (or KeepsEmptyHash): Reserved, the hash and a 0 byte; else nothing.
  void WriteData(TBitsEngine& be) const override;
  // With a password, Hash becomes its MD5Crypt with a new salt (HashPassword), so every write in
  // the file form draws a new salt.
  void StoreComputedFields() override;
  // With a password, the MD5Crypt of it with a new salt instead of Hash (which stays). "Hash" (its control
  // characters escaped as %XX) when there is one, or empty with KeepsEmptyHash; "Reserved" when
  // not 0. The password is never written.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "Hash" (unescaped) when present; else "Password" when present. "Reserved" (0 when absent).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFProtect(std::uint16_t tagID) : TSWFObject(tagID) {}

private:
  // Replaces Hash by the MD5Crypt of Password with a new random salt, when there is a password.
  void HashPassword();

protected:
  // BodySize, the header form, the password, the hash and the body's form.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// EnableDebugger (58): the debugger password; the body and element of Protect.
class TSWFEnableDebugger : public TSWFProtect {
public:
  TSWFEnableDebugger() : TSWFProtect(tagEnableDebugger) {}
  std::uint8_t MinVersion() const override { return 5; }

protected:
  explicit TSWFEnableDebugger(std::uint16_t tagID) : TSWFProtect(tagID) {}
};

// EnableDebugger2 (64): the debugger password of version 6 and later; the body and element of
// Protect.
class TSWFEnableDebugger2 : public TSWFEnableDebugger {
public:
  TSWFEnableDebugger2() : TSWFEnableDebugger(tagEnableDebugger2) {}
  std::uint8_t MinVersion() const override { return 6; }
};

// One asset of an export, import or symbol-class list: a character ID and a name.
struct TSWFAsset {
  std::uint16_t ID = 0;
  std::string Name;

  bool operator==(const TSWFAsset&) const = default;
};

// ExportAssets (56), and the base of ImportAssets and SymbolClass: a list of assets, a UI16
// count, then per asset a UI16 character ID and a zero-terminated name.
class TSWFExportAssets : public TSWFObject {
public:
  TSWFExportAssets() : TSWFObject(tagExportAssets) {}

  // The assets in file order, duplicates included.
  std::vector<TSWFAsset> Assets;

  std::uint8_t MinVersion() const override { return 5; }
  // The count and the assets, appended in file order as they come. EReadError for a count that
  // the bytes left cannot hold.
  void ReadData(TBitsEngine& be) override;
  // The count (ERangeError above 65535 assets), then each asset.
  void WriteData(TBitsEngine& be) const override;
  // One child "Object" per asset, with "ID" and "Name"; none for an empty list.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // Every child element, whatever its name, is an asset: "ID" and "Name" (both required),
  // appended in document order as the file reader appends them, duplicates included.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

  // Replaces the ID of the asset of that name (compared with ASCII case folding), or appends the
  // pair when the list has no such name.
  void AddAsset(std::string_view name, std::uint16_t id);

protected:
  explicit TSWFExportAssets(std::uint16_t tagID) : TSWFObject(tagID) {}

  // The asset list of the body and of the element, for the subclasses.
  void ReadAssets(TBitsEngine& be);
  void WriteAssets(TBitsEngine& be) const;
  void WriteAssetsToXML(const platform::IXMLNode& node) const;
  void ReadAssetsFromXML(const platform::IXMLNode& node);

  // BodySize, the header form, and the source's assets appended to those held (a new object thus
  // ends with a copy), each kept: a copy never merges names.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// ImportAssets (57): the assets, from the movie at URL: the URL zero-terminated, then the list.
class TSWFImportAssets : public TSWFExportAssets {
public:
  TSWFImportAssets() : TSWFExportAssets(tagImportAssets) {}

  // The movie the assets come from.
  std::string URL;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "URL", then the asset children.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "URL" (required), then the asset children.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFImportAssets(std::uint16_t tagID) : TSWFExportAssets(tagID) {}

  // The assets as ExportAssets copies them, then URL.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// ImportAssets2 (71): the URL, two reserved bytes (1 and 0), then the asset list.
class TSWFImportAssets2 : public TSWFImportAssets {
public:
  TSWFImportAssets2() : TSWFImportAssets(tagImportAssets2) {}

  // The two reserved bytes as a little-endian UI16, kept as read (1: the bytes 1 and 0).
  std::uint16_t Reserved = 1;

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // As ImportAssets, and "Reserved" when it is not 1.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // As ImportAssets, and "Reserved" (1 when absent).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // As ImportAssets, and Reserved.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// SymbolClass (76): the class names of characters; the body and element of ExportAssets.
class TSWFSymbolClass : public TSWFExportAssets {
public:
  TSWFSymbolClass() : TSWFExportAssets(tagSymbolClass) {}
  std::uint8_t MinVersion() const override { return 9; }
};

// The values of a ScriptLimits, which Assign copies in one step.
struct TSWFScriptLimitsFields {
  std::uint16_t MaxRecursionDepth = 0;
  std::uint16_t ScriptTimeoutSeconds = 0;
};

// ScriptLimits (65): UI16 MaxRecursionDepth, UI16 ScriptTimeoutSeconds.
class TSWFScriptLimits : public TSWFObject, public TSWFScriptLimitsFields {
public:
  TSWFScriptLimits() : TSWFObject(tagScriptLimits) {}

  std::uint8_t MinVersion() const override { return 7; }
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "MaxRecursionDepth" and "ScriptTimeoutSeconds".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // Both required.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a SetTabIndex, which Assign copies in one step.
struct TSWFSetTabIndexFields {
  std::uint16_t Depth = 0;
  std::uint16_t TabIndex = 0;
};

// SetTabIndex (66): UI16 Depth, UI16 TabIndex.
class TSWFSetTabIndex : public TSWFObject, public TSWFSetTabIndexFields {
public:
  TSWFSetTabIndex() : TSWFObject(tagSetTabIndex) {}

  std::uint8_t MinVersion() const override { return 7; }
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "Depth" and "TabIndex".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // Both required.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a FileAttributes, which Assign copies in one step.
struct TSWFFileAttributesFields {
  bool HasMetadata = false;
  bool UseNetwork = false;
  // The ActionScript3 flag, without an XML attribute of its own.
  bool ExtraFlag = false;
  // Every bit of the field outside the three named flags, held in place as read (0 in a tag made
  // new).
  std::uint32_t Reserved = 0;
};

// FileAttributes (69): a 32-bit little-endian field of flags. Its first byte holds, most
// significant bit first: a reserved bit, UseDirectBlit (0x40), UseGPU (0x20), HasMetadata (0x10),
// ActionScript3 (0x08), two reserved bits, UseNetwork (0x01). Three of them have fields; every
// other bit (UseDirectBlit and UseGPU included) is kept as read, so the field comes back unchanged.
class TSWFFileAttributes : public TSWFObject, public TSWFFileAttributesFields {
public:
  TSWFFileAttributes() : TSWFObject(tagFileAttributes) {}

  // The bits of the named flags.
  static constexpr std::uint32_t HasMetadataBit = 0x10;
  static constexpr std::uint32_t ExtraFlagBit = 0x08;
  static constexpr std::uint32_t UseNetworkBit = 0x01;
  static constexpr std::uint32_t NamedBits = HasMetadataBit | ExtraFlagBit | UseNetworkBit;

  std::uint8_t MinVersion() const override { return 8; }
  // The field: the three flags and Reserved.
  void ReadData(TBitsEngine& be) override;
  // The field built from the three flags and Reserved; ERangeError when Reserved holds a bit of a
  // named flag.
  void WriteData(TBitsEngine& be) const override;
  // "HasMetadata" and "UseNetwork"; "Reserved" (decimal) when ExtraFlag or any other bit is set,
  // holding them all, ExtraFlag's bit included.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "HasMetadata" and "UseNetwork" (both required); "Reserved" (or its former name "OtherFlags")
  // when present sets ExtraFlag and Reserved (EConvertError when it holds a bit of the other two
  // flags); without it both stay.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// Metadata (77): the movie's metadata, an XML document as a zero-terminated text, kept byte for
// byte.
class TSWFMetadata : public TSWFObject {
public:
  TSWFMetadata() : TSWFObject(tagMetadata) {}

  std::string Value;

  std::uint8_t MinVersion() const override { return 8; }
  // The text up to its 0 byte (EReadError without one).
  void ReadData(TBitsEngine& be) override;
  // The text's bytes as held and a 0 byte.
  void WriteData(TBitsEngine& be) const override;
  // One child "Value" holding the text in a CDATA section.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The text of the first child element (its CDATA or text, exactly); EConvertError for an
  // element without child elements or a first child that holds elements.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a ProductInfo, which Assign copies in one step.
struct TSWFProductInfoFields {
  // First and second part of the build number (high and low 16 bits).
  std::uint32_t BuildNumberHi = 0;
  // Third and fourth part.
  std::uint32_t BuildNumberLo = 0;
  // The 8 bytes of the compile date as a little-endian number, held exactly as read: the
  // milliseconds since 1970-01-01 00:00 UTC.
  std::uint64_t CompileDate = 0;
  std::uint32_t Edition = 0;
  std::uint8_t MinorVersion = 0;
  std::uint8_t MajorVersion = 0;
  std::uint32_t ProductId = 0;
};

// ProductInfo (41): the authoring tool that made the movie: UI32 ProductId, UI32 Edition, UI8
// MajorVersion, UI8 MinorVersion, UI32 BuildNumberHi, UI32 BuildNumberLo, and the compile date,
// 26 bytes in all.
class TSWFProductInfo : public TSWFObject, public TSWFProductInfoFields {
public:
  // A new tag's compile date is the current time.
  TSWFProductInfo();

  std::uint8_t MinVersion() const override { return 9; }
  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "ProductId" and "Edition" (signed 32-bit decimals), "Version" (major.minor), "BuildNumber"
  // (a.b.c.d, the 16-bit halves of Hi and Lo) and "Date" (the high and the low 32 bits of the
  // date as 8 upper-case hex digits each, joined by ":").
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ProductId" and "Edition" (required; signed or unsigned 32-bit). "Version" (required): the
  // number before the first "." and the one of at most 3 characters after it; 1.0 when either is
  // no number. "BuildNumber": four numbers a.b.c.d; 0 and 0 when absent or when any is no number.
  // "Date": hex digits 1-8 (high 32 bits) and 10-17 (low 32 bits); the current time when absent
  // or not hexadecimal. A number that does not fit its field raises ERangeError.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The current time as milliseconds since 1970-01-01 00:00 UTC, the unit of a compile date.
std::uint64_t CurrentCompileDate();

// DefineScalingGrid (78): the 9-slice grid of a character: UI16 CharacterId, then the splitter
// rectangle as a RECT.
class TSWFDefineScalingGrid : public TSWFObject {
public:
  TSWFDefineScalingGrid() : TSWFObject(tagDefineScalingGrid) {}

  std::uint16_t CharacterId = 0;
  // The splitter rectangle in twips, each axis in order, with the form its RECT was read in.
  TSWFRect Splitter;

  std::uint8_t MinVersion() const override { return 8; }
  // CharacterId and the RECT, its form kept.
  void ReadData(TBitsEngine& be) override;
  // CharacterId and the RECT of Splitter.
  void WriteData(TBitsEngine& be) const override;
  // "ID", the rectangle as "XMin", "YMin", "XMax", "YMax" (coordinate factor applied), and its
  // kept form ("RectBits", "Reversed") where it is not the rule's.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" and the rectangle (the maxima required), each axis put in order, and its kept form
  // ("RectBits" 0 to 31, the rule's when absent).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // BodySize, the header form, the rectangle with its form, and CharacterId.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// A scene: its name and the number of its first frame, counted from 0.
struct TSWFScene {
  std::uint32_t FrameOffset = 0;
  std::string Name;

  bool operator==(const TSWFScene&) const = default;
};

// A frame label: the frame's number and the label.
struct TSWFFrameLabelEntry {
  std::uint32_t FrameNum = 0;
  std::string Label;

  bool operator==(const TSWFFrameLabelEntry&) const = default;
};

// The lists and kept forms of a DefineSceneAndFrameLabelData, which Assign copies in one step.
struct TSWFDefineSceneAndFrameLabelDataFields {
  std::vector<TSWFScene> Scenes;
  std::vector<TSWFFrameLabelEntry> FrameLabels;
  // The EncodedU32 numbers the body stores in a longer form than they need, by ordinal (the
  // scene count is 0), each written back while its value is the one read.
  TEncodedU32Forms EncodedForms;
};

// DefineSceneAndFrameLabelData (86): the scenes and frame labels of a movie: EncodedU32 scene
// count, per scene an EncodedU32 frame offset and a zero-terminated name, then EncodedU32 label
// count, per label an EncodedU32 frame number and a zero-terminated label.
class TSWFDefineSceneAndFrameLabelData : public TSWFObject, public TSWFDefineSceneAndFrameLabelDataFields {
public:
  TSWFDefineSceneAndFrameLabelData() : TSWFObject(tagDefineSceneAndFrameLabelData) {}

  std::uint8_t MinVersion() const override { return 9; }
  // Both lists, appended in file order, and the forms of the numbers. EReadError for a count that
  // the bytes left cannot hold.
  void ReadData(TBitsEngine& be) override;
  // Both lists, each EncodedU32 in its kept form while it holds the value read, else in its
  // shortest form (ERangeError for more than 2^32 - 1 items).
  void WriteData(TBitsEngine& be) const override;
  // "EncodedU32Forms" with the kept forms the values still fit, then one child "Scene" per scene
  // with "Name" and "FrameOffset", then one child "Frame" per label with "FrameNum" and "Label".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The kept forms of "EncodedU32Forms"; each child in order: one named exactly "Scene" appends
  // a scene ("Name" required, "FrameOffset" 0 when absent); any other a label ("Label" and
  // "FrameNum" required).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

private:
  void WriteLists(TBitsEngine& be, TEncodedU32Forms* used) const;

protected:
  // BodySize, the header form, the scenes, the labels and the kept forms (a copy: the lists are
  // replaced).
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> ControlTagClasses();

}  // namespace swf

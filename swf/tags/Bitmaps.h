// The bitmap tags: DefineBits, JPEGTables, DefineBitsJPEG2 and 3, DefineBitsLossless and 2. They
// keep the image data as payload bytes (nothing here decodes an image); in XML the payload is
// hexadecimal text or an external file of the "image" kind.
//
// JPEG framing: image data that really is a JPEG stream (it begins with the start-of-image marker
// FF D8, or with the erroneous header FF D9 FF D8 of movies before SWF 8, and ends with the
// end-of-image marker FF D9) is kept without those outer markers and gets them back on writing.
// Any other data (PNG and GIF images are allowed in these tags from SWF 8 on, and damaged or
// padded JPEG streams occur) is kept and written back as it stands.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace swf {

inline constexpr std::uint16_t tagDefineBits = 6;
inline constexpr std::uint16_t tagJPEGTables = 8;
inline constexpr std::uint16_t tagDefineBitsJPEG2 = 21;
inline constexpr std::uint16_t tagDefineBitsJPEG3 = 35;
inline constexpr std::uint16_t tagDefineBitsLossless2 = 36;

// How the payload of a JPEG part was framed in the file.
enum class TJPEGFraming : std::uint8_t {
  // FF D8, the payload, FF D9.
  Markers,
  // FF D9 FF D8, then the payload, which holds its own FF D8 ... FF D9.
  ErrorHeader,
  // The payload alone: data that is no framed JPEG stream.
  None,
  // Not read: the framing is chosen from the payload when the tag is written (DefaultJPEGFraming;
  // a JPEGTables with an empty payload has an empty body). The framing of a tag made new.
  FromPayload,
};

// The framing a payload of FromPayload (a tag made new, or read from XML without a "Framing"
// attribute) is written with: ErrorHeader when it begins with FF D8, else Markers.
TJPEGFraming DefaultJPEGFraming(std::span<const std::uint8_t> payload);
// Reads a JPEG part of `length` bytes into the tag's payload (owned) and returns its framing.
// EReadError for a part of fewer than 4 bytes, which holds no image (an empty one is allowed when
// mayBeEmpty: a JPEGTables without tables), and for one longer than the bytes left.
TJPEGFraming ReadJPEGPart(TBitsEngine& be, std::size_t length, TSWFDataObject& tag, bool mayBeEmpty);
// Writes a JPEG part: the framing's markers around the payload (FromPayload: those of
// DefaultJPEGFraming).
void WriteJPEGPart(TBitsEngine& be, TJPEGFraming framing, std::span<const std::uint8_t> payload);

// A bitmap character: the payload and the character ID that bitmap fills name. Abstract.
class TSWFImageTag : public TSWFDataObject {
public:
  std::uint16_t CharacterId = 0;

protected:
  explicit TSWFImageTag(std::uint16_t tagID) : TSWFDataObject(tagID) {}

  // The payload copy, then CharacterId.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineBits (6): UI16 CharacterId, then JPEG data that uses the movie's JPEGTables.
class TSWFDefineBits : public TSWFImageTag {
public:
  TSWFDefineBits() : TSWFImageTag(tagDefineBits) {}

  // How the payload is framed in the body; FromPayload for a tag made new.
  TJPEGFraming Framing = TJPEGFraming::FromPayload;

  void ReadData(TBitsEngine& be) override;
  // CharacterId, then OnDataWrite when assigned, else the JPEG part.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "Framing" when the payload is not written as FromPayload would write it ("None",
  // "Markers", "ErrorHeader"), and the payload as the element's text or an external image file.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required), "Framing" (else FromPayload), the payload from "File" (an external file that
  // does not exist is an EFOpenError naming it) or the element's text.
  // EConvertError for a "Framing" of another word.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFDefineBits(std::uint16_t tagID) : TSWFImageTag(tagID) {}

  // The image copy and Framing.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// JPEGTables (8): the JPEG encoding tables that DefineBits tags share; the body is the JPEG part.
class TSWFJPEGTables : public TSWFDataObject {
public:
  TSWFJPEGTables() : TSWFDataObject(tagJPEGTables) {}

  // FromPayload for a tag made new, which writes an empty body until it gets tables.
  TJPEGFraming Framing = TJPEGFraming::FromPayload;

  void ReadData(TBitsEngine& be) override;
  // OnDataWrite when assigned, else the JPEG part.
  void WriteData(TBitsEngine& be) const override;
  // As DefineBits without "ID".
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineBitsJPEG2 (21): a complete JPEG (or, from SWF 8, PNG or GIF) image; as DefineBits.
class TSWFDefineBitsJPEG2 : public TSWFDefineBits {
public:
  TSWFDefineBitsJPEG2() : TSWFDefineBits(tagDefineBitsJPEG2) {}
  std::uint8_t MinVersion() const override { return 2; }

protected:
  explicit TSWFDefineBitsJPEG2(std::uint16_t tagID) : TSWFDefineBits(tagID) {}
};

// DefineBitsJPEG3 (35): UI16 CharacterId, UI32 AlphaDataOffset (the length of the image data),
// the image data, then the zlib-compressed alpha channel to the end of the body.
class TSWFDefineBitsJPEG3 : public TSWFDefineBitsJPEG2 {
public:
  TSWFDefineBitsJPEG3() : TSWFDefineBitsJPEG2(tagDefineBitsJPEG3) {}

  // The alpha channel as stored in the file.
  std::vector<std::uint8_t> AlphaData;
  // When assigned, writes the alpha channel instead of AlphaData.
  std::function<void(const TSWFDefineBitsJPEG3& sender, TBitsEngine& be)> OnAlphaDataWrite;

  std::uint8_t MinVersion() const override { return 3; }

  // EReadError when AlphaDataOffset is below 4 or beyond the body.
  void ReadData(TBitsEngine& be) override;
  // The offset is patched with the length of the image data written.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "Framing" as DefineBits; whenever there is image data or alpha: either one external
  // image file holding the image data and then the alpha bytes, with "File" and "Alpha" (the
  // alpha length), or a child "Data" with the image data's text and, with alpha bytes, a child
  // "AlphaData" with theirs.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (required); with "File": the file split by "Alpha" (required, 0 to the file's size,
  // else EConvertError); else the "Data" and "AlphaData" children when present.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // The DefineBits copy, then the alpha handler when the source has one, else its alpha bytes.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a DefineBitsLossless, which Assign copies in one step after the image tag's part.
struct TSWFDefineBitsLosslessFields {
  // Colour-table size less one (format 3 only).
  std::uint8_t BitmapColorTableSize = 0;
  // 3 colour-mapped, 4 15-bit (DefineBitsLossless only), 5 24-bit (32-bit with alpha in
  // DefineBitsLossless2).
  std::uint8_t BitmapFormat = 5;
  std::uint16_t Height = 0;
  std::uint16_t Width = 0;
};

// DefineBitsLossless (20): UI16 CharacterId, UI8 BitmapFormat, UI16 Width, UI16 Height, UI8
// BitmapColorTableSize with format 3 only, then the zlib-compressed pixels to the end of the body.
class TSWFDefineBitsLossless : public TSWFImageTag, public TSWFDefineBitsLosslessFields {
public:
  TSWFDefineBitsLossless() : TSWFImageTag(tagDefineBitsLossless) {}

  std::uint8_t MinVersion() const override { return 2; }

  void ReadData(TBitsEngine& be) override;
  void WriteData(TBitsEngine& be) const override;
  // "ID", "Width", "Height", "BitmapFormat" ("8bit", "15bit", "24bit" for formats 3, 4, 5, "32bit"
  // for format 5 of DefineBitsLossless2, the number itself for any other format),
  // "BitmapColorTableSize" with format 3, and the payload: an external image file ("File") or a
  // child "Data" with its text.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The words above in any case, or a decimal number; any other word gives 2.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFDefineBitsLossless(std::uint16_t tagID) : TSWFImageTag(tagID) {}

  void AssignFrom(const TBasedSWFObject& source) override;
};

// DefineBitsLossless2 (36): as DefineBitsLossless, with alpha, from SWF 3.
class TSWFDefineBitsLossless2 : public TSWFDefineBitsLossless {
public:
  TSWFDefineBitsLossless2() : TSWFDefineBitsLossless(tagDefineBitsLossless2) {}
  std::uint8_t MinVersion() const override { return 3; }
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> BitmapClasses();

}  // namespace swf

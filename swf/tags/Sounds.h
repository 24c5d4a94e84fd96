// The sound tags: DefineSound, StartSound 1 and 2, SoundStreamHead 1 and 2, SoundStreamBlock.
// The SOUNDINFO record of StartSound is also the body of each entry of DefineButtonSound.
#pragma once

#include "swf/KeptForms.h"
#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace swf {

inline constexpr std::uint16_t tagDefineSound = 14;
inline constexpr std::uint16_t tagStartSound = 15;
inline constexpr std::uint16_t tagSoundStreamHead = 18;
inline constexpr std::uint16_t tagSoundStreamBlock = 19;
inline constexpr std::uint16_t tagSoundStreamHead2 = 45;
inline constexpr std::uint16_t tagStartSound2 = 89;

// The sound format (and stream compression) whose data starts with MP3 seek fields.
inline constexpr std::uint8_t SoundFormatMP3 = 2;

// The values of a DefineSound, which Assign copies in one step after the payload.
struct TSWFDefineSoundFields {
  // MP3 seek samples; in the body only when SoundFormat is 2.
  std::uint16_t SeekSamples = 0;
  // 0 uncompressed native-endian, 1 ADPCM, 2 MP3, 3 uncompressed little-endian, 6 Nellymoser, ...
  std::uint8_t SoundFormat = 0;
  std::uint16_t ID = 0;
  // 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz.
  std::uint8_t SoundRate = 0;
  std::uint32_t SampleCount = 0;
  // 16-bit samples.
  bool SoundSize = false;
  // Stereo.
  bool SoundType = false;
};

// DefineSound (14): UI16 ID, a byte of format (4 bits), rate (2), size and type (1 each), UI32
// SampleCount, for MP3 a UI16 SeekSamples, then the sound data to the end of the body.
class TSWFDefineSound : public TSWFDataObject, public TSWFDefineSoundFields {
public:
  TSWFDefineSound() : TSWFDataObject(tagDefineSound) {}

  // 4 for MP3 and uncompressed little-endian, 6 for Nellymoser, else 1.
  std::uint8_t MinVersion() const override;
  // The fields, then the rest of the body as the payload (EReadError for a body shorter than its
  // fields).
  void ReadData(TBitsEngine& be) override;
  // The fields, then OnDataWrite when it is assigned, else the payload. ERangeError for a format
  // above 15 or a rate above 3.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "SoundFormat", "SoundRate", "SoundSize", "SoundType", "SampleCount", for MP3
  // "SeekSamples"; the payload as hexadecimal text or an external "sound" file.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The same attributes, all required ("SeekSamples" for MP3 only), then the payload.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // The payload as TSWFDataObject copies it, then the fields.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// One point of a sound envelope.
struct TSWFSoundEnvelope {
  std::uint16_t LeftLevel = 0;
  // Position in samples at 44 kHz.
  std::uint32_t Pos44 = 0;
  std::uint16_t RightLevel = 0;

  friend bool operator==(const TSWFSoundEnvelope&, const TSWFSoundEnvelope&) = default;
};

// The values of a StartSound that Assign copies in one step; InPoint, OutPoint and LoopCount
// (each only under its Has flag) and the envelope points (appended) come after them.
struct TSWFStartSoundFields {
  bool HasEnvelope = false;
  bool HasInPoint = false;
  bool HasLoops = false;
  bool HasOutPoint = false;
  // StartSound2 only: the sound's class name.
  std::string ClassName;
  // The envelope as read: a count of 0 points is kept while the envelope has none (XML
  // "EmptyEnvelope"); none for a tag made new.
  TSWFEnvelopeForm EnvelopeForm;
  // StartSound only: the sound's character ID.
  std::uint16_t ID = 0;
  // Do not start the sound when it is already playing.
  bool SyncNoMultiple = false;
  bool SyncStop = false;
  // The two reserved top bits of the flags byte, kept as read (0 in a record made new).
  std::uint8_t Reserved = 0;
};

// StartSound (15): UI16 ID and a SOUNDINFO record: a flags byte (2 reserved bits, SyncStop,
// SyncNoMultiple, HasEnvelope, HasLoops, HasOutPoint, HasInPoint), UI32 InPoint, UI32 OutPoint
// and UI16 LoopCount when flagged, and with HasEnvelope a UI8 count and that many points (UI32
// Pos44, UI16 LeftLevel, UI16 RightLevel).
class TSWFStartSound : public TSWFObject, public TSWFStartSoundFields {
public:
  TSWFStartSound() : TSWFObject(tagStartSound) {}

  // First sample to play.
  std::uint32_t InPoint = 0;
  std::uint16_t LoopCount = 0;
  // Last sample to play.
  std::uint32_t OutPoint = 0;
  std::vector<TSWFSoundEnvelope> Envelope;

  // Store the value; its Has flag becomes (value != 0), so a value of 0 counts as absent.
  void SetInPoint(std::uint32_t value);
  void SetOutPoint(std::uint32_t value);
  void SetLoopCount(std::uint16_t value);

  // The ID (code 15) or the class name (any other code), then SOUNDINFO; the flags and values are
  // kept as read (a value of 0 announced stays announced, an envelope of no points stays).
  void ReadData(TBitsEngine& be) override;
  // The same layout, with the envelope flag WrittenHasEnvelope. ERangeError for an envelope of
  // more than 255 points.
  void WriteData(TBitsEngine& be) const override;
  // The envelope flag written: HasEnvelope with a non-empty envelope, or with the empty one it
  // was read with.
  bool WrittenHasEnvelope() const;
  // Stores the envelope flag written back into HasEnvelope.
  void StoreComputedFields() override;
  // "ID" or "ClassName", "SyncStop", "SyncNoMultiple", "LoopCount", "InPoint" and "OutPoint" when
  // present, "Reserved" when not 0, "EmptyEnvelope" for an envelope read without points; with
  // HasEnvelope one child "Envelope" per point.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" (StartSound, when present) or "ClassName" (required), "SyncStop" and "SyncNoMultiple"
  // (required), the optional values (each present one announced, 0 included); every child element
  // becomes an envelope point (its "Pos44", "LeftLevel" and "RightLevel" required) and sets
  // HasEnvelope, as "EmptyEnvelope" does.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFStartSound(std::uint16_t tagID) : TSWFObject(tagID) {}

  // BodySize, ID, ClassName, the sync flags, the Has flags and the present values, and a copy of
  // each envelope point appended.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// StartSound2 (89): a StartSound whose sound is named by its class name instead of an ID.
class TSWFStartSound2 : public TSWFStartSound {
public:
  TSWFStartSound2() : TSWFStartSound(tagStartSound2) {}

  std::uint8_t MinVersion() const override { return 9; }
};

// The values of a SoundStreamHead, which Assign copies in one step.
struct TSWFSoundStreamHeadFields {
  // MP3 latency seek; used only when StreamSoundCompression is 2.
  std::uint16_t LatencySeek = 0;
  std::uint8_t PlaybackSoundRate = 0;
  bool PlaybackSoundSize = false;
  bool PlaybackSoundType = false;
  // The compression of the stream's blocks (2 = MP3); what the blocks after this head are read by.
  std::uint8_t StreamSoundCompression = 0;
  std::uint8_t StreamSoundRate = 0;
  // Average number of samples per block.
  std::uint16_t StreamSoundSampleCount = 0;
  bool StreamSoundSize = false;
  bool StreamSoundType = false;
  // The four reserved top bits of the first byte, kept as read (0 in a head made new).
  std::uint8_t Reserved = 0;
};

// SoundStreamHead (18): a byte of 4 reserved bits and the playback rate (2), size and type (1
// each); a byte of the stream's compression (4), rate (2), size and type; UI16 sample count; for
// MP3 a UI16 LatencySeek.
class TSWFSoundStreamHead : public TSWFObject, public TSWFSoundStreamHeadFields {
public:
  TSWFSoundStreamHead() : TSWFObject(tagSoundStreamHead) {}

  // 4 for MP3, else 1.
  std::uint8_t MinVersion() const override;
  // The fields; LatencySeek only for MP3 in a body of more than four bytes (a head without it
  // is accepted).
  void ReadData(TBitsEngine& be) override;
  // The fields, LatencySeek always for MP3. ERangeError for a value that does not fit its bits.
  void WriteData(TBitsEngine& be) const override;
  // A child "Playback" ("SoundRate", "SoundSize", "SoundType") and a child "Stream"
  // ("SoundCompression", "SoundRate", "SoundSize", "SoundType", "SampleCount", for MP3
  // "LatencySeek"); "Reserved" on the element when not 0.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The same; both children and their attributes are required ("LatencySeek" for MP3 only).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  explicit TSWFSoundStreamHead(std::uint16_t tagID) : TSWFObject(tagID) {}

  // BodySize, the header form and every field.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// SoundStreamHead2 (45): the layout of SoundStreamHead.
class TSWFSoundStreamHead2 : public TSWFSoundStreamHead {
public:
  TSWFSoundStreamHead2() : TSWFSoundStreamHead(tagSoundStreamHead2) {}

  // 4 for MP3, 6 for Nellymoser, else 3.
  std::uint8_t MinVersion() const override;
};

// The values of a SoundStreamBlock, which Assign copies in one step after the payload.
struct TSWFSoundStreamBlockFields {
  std::uint16_t SampleCount = 0;
  std::uint16_t SeekSamples = 0;
  // The compression of the stream head that governs this block, from the readers; 2 means the
  // block starts with the two MP3 fields.
  std::uint8_t StreamSoundCompression = 0;
};

// SoundStreamBlock (19): one block of the streaming sound. Under an MP3 stream head it starts
// with UI16 SampleCount and UI16 SeekSamples; the rest of the body is the payload.
class TSWFSoundStreamBlock : public TSWFDataObject, public TSWFSoundStreamBlockFields {
public:
  TSWFSoundStreamBlock() : TSWFDataObject(tagSoundStreamBlock) {}

  // For MP3 the two fields (EReadError for a body of fewer than four bytes), then the payload.
  void ReadData(TBitsEngine& be) override;
  // For MP3 the two fields, then OnDataWrite when it is assigned, else the payload.
  void WriteData(TBitsEngine& be) const override;
  // For MP3 "SampleCount" and "SeekSamples"; the payload as hexadecimal text or a "sound" file.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "SampleCount" present: MP3, with it and "SeekSamples" (required); then the payload.
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // The payload as TSWFDataObject copies it, then the fields.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> SoundClasses();

}  // namespace swf

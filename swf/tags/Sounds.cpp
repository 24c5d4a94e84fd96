/*
 * Reads and writes the six sound tags in two forms: the binary body through a TBitsEngine and an
 * XML element through IXMLNode. Each tag's ReadData/WriteData and ReadFromXML/WriteToXML mirror
 * one another field by field. The helpers above the tags pack the 4-2-1-1 format byte, take the
 * rest of a body as the payload, and carry that payload through XML. Optional fields depend on a
 * format of 2 (MP3) or on presence flags, and the same test appears on both paths.
 * SoundStreamBlock's ReadData tests StreamSoundCompression but never sets it, so it must be set
 * before the call.
 */
#include "swf/tags/Sounds.h"

#include "swf/RecordChecks.h"
#include "swf/XMLPayload.h"
#include "swf/XMLValues.h"

#include "platform/Exceptions.h"

#include <string>
#include <string_view>
#include <vector>

namespace swf {

namespace {

// The class table that SoundClasses returns. Each row pairs a tag code with its class and name,
// and its options mark DefineSound as a resource, the stream tags with cfStreamSound, and
// SoundStreamBlock as AlwaysLong.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineSound>(tagDefineSound, "DefineSound", {.Resource = true}),
    TagClass<TSWFStartSound>(tagStartSound, "StartSound"),
    TagClass<TSWFSoundStreamHead>(tagSoundStreamHead, "SoundStreamHead", {.Notes = cfStreamSound}),
    TagClass<TSWFSoundStreamBlock>(tagSoundStreamBlock, "SoundStreamBlock",
                                   {.Movie = cfStreamSound, .Sprite = cfStreamSound, .AlwaysLong = true}),
    TagClass<TSWFSoundStreamHead2>(tagSoundStreamHead2, "SoundStreamHead2", {.Notes = cfStreamSound}),
    TagClass<TSWFStartSound2>(tagStartSound2, "StartSound2"),
};

// The largest number of envelope points the one-byte count can announce.
constexpr std::size_t MaxEnvelopePoints = 255;

// The rest of the body becomes the tag's payload, owned by it.
void ReadPayloadToEnd(TSWFDataObject& tag, TBitsEngine& be, const char* what) {
  // Clearing first means a body with nothing left ends with an empty payload, not the previous
  // one.
  tag.ClearData();
  const std::size_t left = be.BytesLeft();
  // AllocData takes an int32 size, so the remainder is narrowed through CheckedCast under the
  // label `what`. Nothing is allocated or read when no bytes are left.
  if (left > 0) be.ReadBytes(tag.AllocData(CheckedCast<std::int32_t>(left, what)), left);
}

// An assigned OnDataWrite replaces the stored bytes entirely. Without it, an empty payload writes
// nothing.
void WritePayload(const TSWFDataObject& tag, TBitsEngine& be) {
  if (tag.OnDataWrite) {
    tag.OnDataWrite(tag, be);
  } else if (tag.DataSize() > 0) {
    be.WriteBytes(tag.Data(), static_cast<std::size_t>(tag.DataSize()));
  }
}

// The byte that says how a sound is stored, in DefineSound and twice in SoundStreamHead: 4 bits
// of format (the compression of a stream, or the reserved bits before a head's playback
// format), 2 of rate, 1 of size and 1 of type.
void ReadSoundFormatBits(TBitsEngine& be, std::uint8_t& format, std::uint8_t& rate, bool& size, bool& type) {
  // The four fields take eight bits in all, so they fill exactly one byte of the body.
  format = static_cast<std::uint8_t>(be.GetBits(4));
  rate = static_cast<std::uint8_t>(be.GetBits(2));
  size = be.ReadBit();
  type = be.ReadBit();
}

// The same byte written; ERangeError for a format or rate that does not fit its bits.
void WriteSoundFormatBits(TBitsEngine& be, std::uint8_t format, std::uint8_t rate, bool size, bool type) {
  be.WriteBits(format, 4);
  be.WriteBits(rate, 2);
  be.WriteBit(size);
  be.WriteBit(type);
}

// The XML form of that byte: the format under formatAttr (none for a head's playback format,
// whose bits the format reserves), then "SoundRate", "SoundSize" and "SoundType".
void WriteSoundFormatAttrs(const platform::IXMLNode& node, std::string_view formatAttr, std::uint8_t format,
                           std::uint8_t rate, bool size, bool type) {
  // An empty formatAttr drops the format attribute; a head's playback byte passes {} here.
  if (!formatAttr.empty()) node.SetAttribute(formatAttr, format);
  node.SetAttribute("SoundRate", rate);
  node.SetAttribute("SoundSize", size);
  node.SetAttribute("SoundType", type);
}

// The same attributes read, each required (EVariantError when missing); the format only under a
// formatAttr.
void ReadSoundFormatAttrs(const platform::IXMLNode& node, std::string_view formatAttr, std::uint8_t& format,
                          std::uint8_t& rate, bool& size, bool& type) {
  // With an empty formatAttr, `format` is left untouched, so the value the caller already holds (a
  // head's Reserved) survives.
  if (!formatAttr.empty()) format = node.AttributeAs<std::uint8_t>(formatAttr);
  rate = node.AttributeAs<std::uint8_t>("SoundRate");
  size = node.AttributeAs<bool>("SoundSize");
  type = node.AttributeAs<bool>("SoundType");
}

// The payload of the element (empty when its external file does not exist), owned by the tag.
void ReadSoundPayload(const platform::IXMLNode& node, TXMLReadWriteSettings& settings, TSWFDataObject& tag) {
  std::vector<std::uint8_t> bytes;
  ReadPayloadFromXML(node, settings, dkSound, bytes);
  // An empty vector gives the tag a payload of size 0.
  tag.SetData(bytes.data(), CheckedCast<std::int32_t>(bytes.size(), "Sound payload length"));
}

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const TTagClassRow> SoundClasses() { return Rows; }

// ---- TSWFDefineSound -------------------------------------------------------------------------

void TSWFDefineSound::AssignFrom(const TBasedSWFObject& source) {
  TSWFDataObject::AssignFrom(source);
  TSWFDefineSoundFields::operator=(AssignSource<TSWFDefineSound>(source, *this));
}

// Formats 2 and 3 need version 4, format 6 needs 6, and every other format needs 1. For example,
// SoundFormat 1 gives 1.
std::uint8_t TSWFDefineSound::MinVersion() const {
  switch (SoundFormat) {
    case 2:
    case 3:
      return 4;
    case 6:
      return 6;
    default:
      return 1;
  }
}

void TSWFDefineSound::ReadData(TBitsEngine& be) {
  ID = be.ReadWord();
  ReadSoundFormatBits(be, SoundFormat, SoundRate, SoundSize, SoundType);
  SampleCount = be.ReadDWord();
  // With format 2, the fields take 2+1+4+2 = 9 bytes before the payload; with any other format
  // they take 7.
  if (SoundFormat == SoundFormatMP3) SeekSamples = be.ReadWord();
  ReadPayloadToEnd(*this, be, "DefineSound payload");
}

void TSWFDefineSound::WriteData(TBitsEngine& be) const {
  be.WriteWord(ID);
  WriteSoundFormatBits(be, SoundFormat, SoundRate, SoundSize, SoundType);
  be.WriteDWord(SampleCount);
  // This is the same test as ReadData, so a value in SeekSamples is ignored for a non-MP3 format.
  if (SoundFormat == SoundFormatMP3) be.WriteWord(SeekSamples);
  WritePayload(*this, be);
}

void TSWFDefineSound::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", ID);
  WriteSoundFormatAttrs(node, "SoundFormat", SoundFormat, SoundRate, SoundSize, SoundType);
  node.SetAttribute("SampleCount", SampleCount);
  if (SoundFormat == SoundFormatMP3) node.SetAttribute("SeekSamples", SeekSamples);
  WritePayloadToXML(node, settings, dkSound, DataBytes());
}

void TSWFDefineSound::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  ID = node.AttributeAs<std::uint16_t>("ID");
  ReadSoundFormatAttrs(node, "SoundFormat", SoundFormat, SoundRate, SoundSize, SoundType);
  SampleCount = node.AttributeAs<std::uint32_t>("SampleCount");
  // For any other format, SeekSamples keeps whatever it held.
  if (SoundFormat == SoundFormatMP3) SeekSamples = node.AttributeAs<std::uint16_t>("SeekSamples");
  ReadSoundPayload(node, settings, *this);
}

// ---- TSWFStartSound --------------------------------------------------------------------------

void TSWFStartSound::SetInPoint(std::uint32_t value) {
  // SetInPoint(0) drops the in-point from the body. ReadData sets the flags directly, though, so
  // an announced 0 read from a file stays announced.
  InPoint = value;
  HasInPoint = value != 0;
}

void TSWFStartSound::SetOutPoint(std::uint32_t value) {
  OutPoint = value;
  HasOutPoint = value != 0;
}

void TSWFStartSound::SetLoopCount(std::uint16_t value) {
  LoopCount = value;
  HasLoops = value != 0;
}

void TSWFStartSound::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFStartSound>(source, *this);
  TSWFStartSoundFields::operator=(other);
  // InPoint, OutPoint and LoopCount are not in the copied fields, so each is copied only under the
  // source's flag. When the flag is clear, this tag keeps its own value.
  if (other.HasInPoint) InPoint = other.InPoint;
  if (other.HasOutPoint) OutPoint = other.OutPoint;
  if (other.HasLoops) LoopCount = other.LoopCount;
  // Points are appended, so any already in this Envelope stay ahead of the source's.
  Envelope.insert(Envelope.end(), other.Envelope.begin(), other.Envelope.end());
}

void TSWFStartSound::ReadData(TBitsEngine& be) {
  // Code 15 carries a character ID; any other code (StartSound2) carries a class name string.
  if (TagID == tagStartSound) {
    ID = be.ReadWord();
  } else {
    ClassName = be.ReadString();
  }
  // For example, flags 0x2D give Reserved 0, SyncStop set, SyncNoMultiple clear, HasEnvelope set,
  // HasLoops set, HasOutPoint clear and HasInPoint set.
  const std::uint8_t flags = be.ReadByte();
  Reserved = static_cast<std::uint8_t>(flags >> 6);
  SyncStop = (flags & 0x20) != 0;
  SyncNoMultiple = (flags & 0x10) != 0;
  HasEnvelope = (flags & 0x08) != 0;
  HasLoops = (flags & 0x04) != 0;
  HasOutPoint = (flags & 0x02) != 0;
  HasInPoint = (flags & 0x01) != 0;
  // The flags as read: a file may announce an in-point, out-point or loop count of 0.
  if (HasInPoint) InPoint = be.ReadDWord();
  if (HasOutPoint) OutPoint = be.ReadDWord();
  if (HasLoops) LoopCount = be.ReadWord();
  // The reset keeps an empty-count mark from an earlier read from lingering.
  EnvelopeForm = {};
  if (HasEnvelope) {
    const std::uint8_t count = be.ReadByte();
    // This mark lets WrittenHasEnvelope write the flag and a count byte of 0 back after an empty
    // envelope.
    EnvelopeForm.EmptyCountRead = count == 0;
    // Eight bytes a point: the count is checked against the body before the list grows.
    CheckCountFits(be, count, 8, "StartSound envelope points");
    // Envelope is not cleared here, so read points are appended to any already present.
    Envelope.reserve(Envelope.size() + count);
    // A uint8_t index is enough because count is at most 255, and i stops at count.
    for (std::uint8_t i = 0; i < count; ++i) {
      TSWFSoundEnvelope point;
      point.Pos44 = be.ReadDWord();
      point.LeftLevel = be.ReadWord();
      point.RightLevel = be.ReadWord();
      Envelope.push_back(point);
    }
  }
}

// For example, HasEnvelope true with no points and no empty count read gives false, so WriteData
// clears the flag and writes no count byte.
bool TSWFStartSound::WrittenHasEnvelope() const {
  // An envelope without points is written only as read (its count byte 0 kept).
  return HasEnvelope && (!Envelope.empty() || EnvelopeForm.EmptyCountRead);
}

// This makes HasEnvelope agree with the flag WriteData will write.
void TSWFStartSound::StoreComputedFields() { HasEnvelope = WrittenHasEnvelope(); }

void TSWFStartSound::WriteData(TBitsEngine& be) const {
  if (TagID == tagStartSound) {
    be.WriteWord(ID);
  } else {
    WriteZeroTerminatedString(be, ClassName, "StartSound2 ClassName");
  }
  // One value decides both the flag bit and whether the count and points follow.
  const bool hasEnvelope = WrittenHasEnvelope();
  // The check runs before the flags byte but after the ID or class name has been written.
  if (hasEnvelope && Envelope.size() > MaxEnvelopePoints)
    throw platform::ERangeError("StartSound: an envelope of " + std::to_string(Envelope.size()) +
                                " points does not fit its count of at most 255");
  // The two reserved bits and six flags rebuild the single byte that ReadData splits with its
  // masks.
  be.WriteBits(Reserved, 2);
  be.WriteBit(SyncStop);
  be.WriteBit(SyncNoMultiple);
  be.WriteBit(hasEnvelope);
  be.WriteBit(HasLoops);
  be.WriteBit(HasOutPoint);
  be.WriteBit(HasInPoint);
  if (HasInPoint) be.WriteDWord(InPoint);
  if (HasOutPoint) be.WriteDWord(OutPoint);
  if (HasLoops) be.WriteWord(LoopCount);
  if (hasEnvelope) {
    // The cast cannot truncate, because sizes above 255 were rejected above.
    be.WriteByte(static_cast<std::uint8_t>(Envelope.size()));
    for (const TSWFSoundEnvelope& point : Envelope) {
      be.WriteDWord(point.Pos44);
      be.WriteWord(point.LeftLevel);
      be.WriteWord(point.RightLevel);
    }
  }
}

// Values are written under their flags even when 0, and ReadFromXML turns a present 0 back into an
// announced one.
void TSWFStartSound::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  if (TagID == tagStartSound) {
    node.SetAttribute("ID", ID);
  } else {
    node.SetAttribute("ClassName", ClassName);
  }
  node.SetAttribute("SyncStop", SyncStop);
  node.SetAttribute("SyncNoMultiple", SyncNoMultiple);
  if (HasLoops) node.SetAttribute("LoopCount", LoopCount);
  if (HasInPoint) node.SetAttribute("InPoint", InPoint);
  if (HasOutPoint) node.SetAttribute("OutPoint", OutPoint);
  WriteKeptAttr(node, TKept::SoundInfoReserved, Reserved, 0);
  // An envelope announced with no points: its count byte 0 is part of the body.
  WriteKeptAttr(node, TKept::EmptyEnvelope, HasEnvelope && Envelope.empty() && EnvelopeForm.EmptyCountRead, false);
  // Points in Envelope while HasEnvelope is false do not reach the XML.
  if (HasEnvelope) {
    for (const TSWFSoundEnvelope& point : Envelope) {
      const platform::IXMLNode child = node.AddChild("Envelope");
      child.SetAttribute("Pos44", point.Pos44);
      child.SetAttribute("LeftLevel", point.LeftLevel);
      child.SetAttribute("RightLevel", point.RightLevel);
    }
  }
}

void TSWFStartSound::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  if (TagID == tagStartSound) {
    // When "ID" is missing, the current ID is passed as the fallback, so it stays unchanged.
    ID = ReadAttribute(node, "ID", ID);
  } else {
    ClassName = node.Attribute("ClassName");
  }
  SyncStop = node.AttributeAs<bool>("SyncStop");
  SyncNoMultiple = node.AttributeAs<bool>("SyncNoMultiple");
  // A value present is announced, 0 included.
  if (node.HasAttribute("LoopCount")) {
    LoopCount = node.AttributeAs<std::uint16_t>("LoopCount");
    HasLoops = true;
  }
  if (node.HasAttribute("InPoint")) {
    InPoint = node.AttributeAs<std::uint32_t>("InPoint");
    HasInPoint = true;
  }
  if (node.HasAttribute("OutPoint")) {
    OutPoint = node.AttributeAs<std::uint32_t>("OutPoint");
    HasOutPoint = true;
  }
  Reserved = ReadKeptAttr(node, TKept::SoundInfoReserved);
  EnvelopeForm.EmptyCountRead = ReadKeptAttr<bool>(node, TKept::EmptyEnvelope);
  // This lets an element with no child points still produce an envelope with a count of 0 on
  // write.
  if (EnvelopeForm.EmptyCountRead) HasEnvelope = true;
  // The child list holds elements only: comments and white space never become points.
  for (const platform::IXMLNode& child : node.ChildNodes()) {
    TSWFSoundEnvelope point;
    // Child names are not checked, so every child element is read as a point.
    point.Pos44 = child.AttributeAs<std::uint32_t>("Pos44");
    point.LeftLevel = child.AttributeAs<std::uint16_t>("LeftLevel");
    point.RightLevel = child.AttributeAs<std::uint16_t>("RightLevel");
    Envelope.push_back(point);
    HasEnvelope = true;
  }
}

// ---- TSWFSoundStreamHead ---------------------------------------------------------------------

void TSWFSoundStreamHead::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  TSWFSoundStreamHeadFields::operator=(AssignSource<TSWFSoundStreamHead>(source, *this));
}

std::uint8_t TSWFSoundStreamHead::MinVersion() const {
  // Only compression 2 raises the version, to 4.
  return StreamSoundCompression == SoundFormatMP3 ? 4 : 1;
}

void TSWFSoundStreamHead::ReadData(TBitsEngine& be) {
  // The first byte's four format bits are kept in Reserved.
  ReadSoundFormatBits(be, Reserved, PlaybackSoundRate, PlaybackSoundSize, PlaybackSoundType);
  ReadSoundFormatBits(be, StreamSoundCompression, StreamSoundRate, StreamSoundSize, StreamSoundType);
  StreamSoundSampleCount = be.ReadWord();
  // Two format bytes and the UI16 make 4 bytes, so LatencySeek is read only from a longer body.
  // With MP3 and BodySize 4, LatencySeek keeps its old value, but WriteData still writes it,
  // giving a 6-byte body.
  if (StreamSoundCompression == SoundFormatMP3 && BodySize > 4) LatencySeek = be.ReadWord();
}

void TSWFSoundStreamHead::WriteData(TBitsEngine& be) const {
  WriteSoundFormatBits(be, Reserved, PlaybackSoundRate, PlaybackSoundSize, PlaybackSoundType);
  WriteSoundFormatBits(be, StreamSoundCompression, StreamSoundRate, StreamSoundSize, StreamSoundType);
  be.WriteWord(StreamSoundSampleCount);
  if (StreamSoundCompression == SoundFormatMP3) be.WriteWord(LatencySeek);
}

void TSWFSoundStreamHead::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  // Reserved goes on the element because the playback child has no format attribute to hold it.
  WriteKeptAttr(node, TKept::SoundStreamHeadReserved, Reserved, 0);
  const platform::IXMLNode playback = node.AddChild("Playback");
  WriteSoundFormatAttrs(playback, {}, Reserved, PlaybackSoundRate, PlaybackSoundSize, PlaybackSoundType);
  const platform::IXMLNode stream = node.AddChild("Stream");
  WriteSoundFormatAttrs(stream, "SoundCompression", StreamSoundCompression, StreamSoundRate, StreamSoundSize,
                        StreamSoundType);
  stream.SetAttribute("SampleCount", StreamSoundSampleCount);
  if (StreamSoundCompression == SoundFormatMP3) stream.SetAttribute("LatencySeek", LatencySeek);
}

void TSWFSoundStreamHead::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  Reserved = ReadKeptAttr(node, TKept::SoundStreamHeadReserved);
  // A missing child raises the EVariantError named in the template argument.
  const platform::IXMLNode playback = RequiredChild<platform::EVariantError>(node, "Playback");
  // Reserved was read just before and is passed as the format, which stays untouched because
  // formatAttr is empty.
  ReadSoundFormatAttrs(playback, {}, Reserved, PlaybackSoundRate, PlaybackSoundSize, PlaybackSoundType);
  const platform::IXMLNode stream = RequiredChild<platform::EVariantError>(node, "Stream");
  ReadSoundFormatAttrs(stream, "SoundCompression", StreamSoundCompression, StreamSoundRate, StreamSoundSize,
                       StreamSoundType);
  StreamSoundSampleCount = stream.AttributeAs<std::uint16_t>("SampleCount");
  if (StreamSoundCompression == SoundFormatMP3) LatencySeek = stream.AttributeAs<std::uint16_t>("LatencySeek");
}

// Compression 2 needs version 4, compression 6 needs 6, and anything else needs 3.
std::uint8_t TSWFSoundStreamHead2::MinVersion() const {
  switch (StreamSoundCompression) {
    case 2:
      return 4;
    case 6:
      return 6;
    default:
      return 3;
  }
}

// ---- TSWFSoundStreamBlock --------------------------------------------------------------------

void TSWFSoundStreamBlock::AssignFrom(const TBasedSWFObject& source) {
  TSWFDataObject::AssignFrom(source);
  TSWFSoundStreamBlockFields::operator=(AssignSource<TSWFSoundStreamBlock>(source, *this));
}

void TSWFSoundStreamBlock::ReadData(TBitsEngine& be) {
  // A compression of 2 makes the first four bytes of the body the two fields; otherwise the whole
  // body is payload.
  if (StreamSoundCompression == SoundFormatMP3) {
    SampleCount = be.ReadWord();
    SeekSamples = be.ReadWord();
  }
  ReadPayloadToEnd(*this, be, "SoundStreamBlock payload");
}

void TSWFSoundStreamBlock::WriteData(TBitsEngine& be) const {
  if (StreamSoundCompression == SoundFormatMP3) {
    be.WriteWord(SampleCount);
    be.WriteWord(SeekSamples);
  }
  WritePayload(*this, be);
}

void TSWFSoundStreamBlock::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  if (StreamSoundCompression == SoundFormatMP3) {
    node.SetAttribute("SampleCount", SampleCount);
    node.SetAttribute("SeekSamples", SeekSamples);
  }
  WritePayloadToXML(node, settings, dkSound, DataBytes());
}

void TSWFSoundStreamBlock::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  // A present "SampleCount" sets the compression to 2 so that WriteData writes both fields.
  // Without it, StreamSoundCompression keeps its prior value.
  if (node.HasAttribute("SampleCount")) {
    StreamSoundCompression = SoundFormatMP3;
    SampleCount = node.AttributeAs<std::uint16_t>("SampleCount");
    SeekSamples = node.AttributeAs<std::uint16_t>("SeekSamples");
  }
  ReadSoundPayload(node, settings, *this);
}

}  // namespace swf

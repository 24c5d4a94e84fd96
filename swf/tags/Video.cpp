/*
 * Reads, writes and copies the bodies of the two video tags, and turns them into XML and back.
 * DefineVideoStream is a fixed run: four words, one packed flags byte and a codec byte, handled
 * field by field in the same order in both directions. VideoFrame is two words followed by a raw
 * payload held by its data-object base, and its XML goes through the shared payload helpers. Each
 * AssignFrom lets the base class copy its part first, then copies the whole fields struct in one
 * assignment.
 */
#include "swf/tags/Video.h"

#include "swf/XMLPayload.h"
#include "swf/XMLValues.h"

#include <vector>

namespace swf {

namespace {

// DefineVideoStream's row sets AlwaysLong; VideoFrame's row keeps the row defaults.
constexpr TTagClassRow Rows[] = {
    TagClass<TSWFDefineVideoStream>(tagDefineVideoStream, "DefineVideoStream", {.AlwaysLong = true}),
    TagClass<TSWFVideoFrame>(tagVideoFrame, "VideoFrame"),
};

}  // namespace

std::span<const TTagClassRow> VideoClasses() { return Rows; }

// ---- TSWFDefineVideoStream -------------------------------------------------------------------

void TSWFDefineVideoStream::AssignFrom(const TBasedSWFObject& source) {
  TSWFObject::AssignFrom(source);
  // Copying the fields struct in one assignment means a member added to
  // TSWFDefineVideoStreamFields is copied without any change here.
  TSWFDefineVideoStreamFields::operator=(AssignSource<TSWFDefineVideoStream>(source, *this));
}

void TSWFDefineVideoStream::ReadData(TBitsEngine& be) {
  ID = be.ReadWord();
  NumFrames = be.ReadWord();
  Width = be.ReadWord();
  Height = be.ReadWord();
  // The three reads must keep this order: 4 reserved bits, 3 deblocking bits and 1 smoothing bit
  // fill exactly one byte, so Codec starts on a byte boundary.
  Reserved = static_cast<std::uint8_t>(be.GetBits(4));
  VideoFlagsDeblocking = static_cast<std::uint8_t>(be.GetBits(3));
  VideoFlagsSmoothing = be.ReadBit();
  Codec = be.ReadByte();
}

void TSWFDefineVideoStream::WriteData(TBitsEngine& be) const {
  be.WriteWord(ID);
  be.WriteWord(NumFrames);
  be.WriteWord(Width);
  be.WriteWord(Height);
  // Mirrors ReadData bit for bit, so Reserved round-trips and the 4 + 3 + 1 bits end on the byte
  // before Codec.
  be.WriteBits(Reserved, 4);
  be.WriteBits(VideoFlagsDeblocking, 3);
  be.WriteBit(VideoFlagsSmoothing);
  be.WriteByte(Codec);
}

void TSWFDefineVideoStream::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) const {
  node.SetAttribute("ID", ID);
  node.SetAttribute("Width", Width);
  node.SetAttribute("Height", Height);
  node.SetAttribute("NumFrames", NumFrames);
  node.SetAttribute("Codec", Codec);
  node.SetAttribute("VideoFlagsDeblocking", VideoFlagsDeblocking);
  node.SetAttribute("VideoFlagsSmoothing", VideoFlagsSmoothing);
  WriteKeptAttr(node, TKept::VideoStreamReserved, Reserved, 0);
}

void TSWFDefineVideoStream::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings&) {
  ID = node.AttributeAs<std::uint16_t>("ID");
  Width = node.AttributeAs<std::uint16_t>("Width");
  Height = node.AttributeAs<std::uint16_t>("Height");
  NumFrames = node.AttributeAs<std::uint16_t>("NumFrames");
  Codec = node.AttributeAs<std::uint8_t>("Codec");
  VideoFlagsDeblocking = node.AttributeAs<std::uint8_t>("VideoFlagsDeblocking");
  VideoFlagsSmoothing = node.AttributeAs<bool>("VideoFlagsSmoothing");
  // This is the one optional attribute; WriteToXML leaves it out when it is 0.
  Reserved = ReadKeptAttr(node, TKept::VideoStreamReserved);
}

// ---- TSWFVideoFrame --------------------------------------------------------------------------

void TSWFVideoFrame::AssignFrom(const TBasedSWFObject& source) {
  TSWFDataObject::AssignFrom(source);
  const auto& other = AssignSource<TSWFVideoFrame>(source, *this);
  TSWFVideoFrameFields::operator=(other);
}

void TSWFVideoFrame::ReadData(TBitsEngine& be) {
  ID = be.ReadWord();
  NumFrames = be.ReadWord();
  // Clearing first means a frame read again has no payload left over from before when the body
  // ends after the two words.
  ClearData();
  const std::size_t left = be.BytesLeft();
  // Everything after the two words is payload. CheckedCast guards the int32 size that AllocData
  // takes, and an empty rest allocates nothing.
  if (left > 0) be.ReadBytes(AllocData(CheckedCast<std::int32_t>(left, "VideoFrame payload")), left);
}

void TSWFVideoFrame::WriteData(TBitsEngine& be) const {
  be.WriteWord(ID);
  be.WriteWord(NumFrames);
  // An assigned OnDataWrite replaces the stored payload entirely, so it must write the frame data
  // itself.
  if (OnDataWrite) {
    OnDataWrite(*this, be);
  } else if (DataSize() > 0) {
    be.WriteBytes(Data(), static_cast<std::size_t>(DataSize()));
  }
}

void TSWFVideoFrame::WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const {
  node.SetAttribute("ID", ID);
  node.SetAttribute("NumFrames", NumFrames);
  WritePayloadToXML(node, settings, dkVideo, DataBytes());
}

void TSWFVideoFrame::ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) {
  ID = node.AttributeAs<std::uint16_t>("ID");
  NumFrames = node.AttributeAs<std::uint16_t>("NumFrames");
  std::vector<std::uint8_t> bytes;
  ReadPayloadFromXML(node, settings, dkVideo, bytes);
  // The size goes through CheckedCast because the stored data size is an int32.
  SetData(bytes.data(), CheckedCast<std::int32_t>(bytes.size(), "VideoFrame payload length"));
}

}  // namespace swf

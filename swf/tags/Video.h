// The video tags DefineVideoStream and VideoFrame.
#pragma once

#include "swf/SWFObject.h"
#include "swf/SWFTagClassRow.h"

#include <cstdint>
#include <span>

namespace swf {

inline constexpr std::uint16_t tagDefineVideoStream = 60;
inline constexpr std::uint16_t tagVideoFrame = 61;

// The values of a DefineVideoStream, which Assign copies in one step.
struct TSWFDefineVideoStreamFields {
  std::uint16_t ID = 0;
  // 2 Sorenson H.263, 3 screen video, 4 On2 VP6, 5 VP6 with alpha, 6 screen video 2, 7 AVC.
  std::uint8_t Codec = 0;
  std::uint16_t Height = 0;
  std::uint16_t NumFrames = 0;
  std::uint8_t VideoFlagsDeblocking = 0;
  bool VideoFlagsSmoothing = false;
  std::uint16_t Width = 0;
  // The four reserved top bits of the flags byte, kept as read (0 in a tag made new).
  std::uint8_t Reserved = 0;
};

// DefineVideoStream (60): UI16 ID, UI16 NumFrames, UI16 Width, UI16 Height, a byte of 4 reserved
// bits, the deblocking choice (3 bits) and smoothing (1 bit), UI8 Codec. Written with the long
// header unless it was read with a short one.
class TSWFDefineVideoStream : public TSWFObject, public TSWFDefineVideoStreamFields {
public:
  TSWFDefineVideoStream() : TSWFObject(tagDefineVideoStream) {}

  // 7 for screen video (codec 3), else 6.
  std::uint8_t MinVersion() const override { return Codec == 3 ? 7 : 6; }
  void ReadData(TBitsEngine& be) override;
  // ERangeError for a deblocking value above 7.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "Width", "Height", "NumFrames", "Codec", "VideoFlagsDeblocking", "VideoFlagsSmoothing",
  // and "Reserved" when not 0.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // The same attributes, all required but "Reserved".
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // BodySize, the header form and every field.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The values of a VideoFrame, which Assign copies in one step.
struct TSWFVideoFrameFields {
  // The video stream the frame belongs to.
  std::uint16_t ID = 0;
  // The frame's number in the stream.
  std::uint16_t NumFrames = 0;
};

// VideoFrame (61): UI16 ID of the stream, UI16 frame number, then the frame's data to the end of
// the body.
class TSWFVideoFrame : public TSWFDataObject, public TSWFVideoFrameFields {
public:
  TSWFVideoFrame() : TSWFDataObject(tagVideoFrame) {}

  std::uint8_t MinVersion() const override { return 6; }
  // The two fields (EReadError for a body of fewer than four bytes), then the payload.
  void ReadData(TBitsEngine& be) override;
  // The two fields, then OnDataWrite when it is assigned, else the payload.
  void WriteData(TBitsEngine& be) const override;
  // "ID", "NumFrames", then the payload as hexadecimal text or an external "video" file.
  void WriteToXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) const override;
  // "ID" and "NumFrames" (required), then the payload (empty when its external file does not
  // exist).
  void ReadFromXML(const platform::IXMLNode& node, TXMLReadWriteSettings& settings) override;

protected:
  // The payload as TSWFDataObject copies it, then ID and NumFrames.
  void AssignFrom(const TBasedSWFObject& source) override;
};

// The rows of this family's tag classes.
std::span<const TTagClassRow> VideoClasses();

}  // namespace swf

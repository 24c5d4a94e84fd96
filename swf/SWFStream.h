// The movie container: the movie header (signature, version, file length, frame rectangle, frame
// rate, frame count) and the body, the tags that follow the header, in a memory stream. It writes
// the movie out again, uncompressed ("FWS") or with zlib ("CWS"), and keeps a compressed movie at
// SWF version 6 or above. TSWFStreamReader fills it from a movie and turns its body into tags.
#pragma once

#include "swf/SWFRecords.h"
#include "swf/XMLSettings.h"

#include "platform/Streams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class TXMLDocument;
}

namespace swf {

// Stages reported through OnProgress.
inline constexpr std::uint8_t stageReadTags = 0;
inline constexpr std::uint8_t stageRebuildBody = 1;
inline constexpr std::uint8_t stageCompress = 2;
inline constexpr std::uint8_t stageReadXML = 4;

// Movies are handled below 2 GiB: their positions and lengths are signed 32-bit.
inline constexpr std::int64_t MaxMovieLength = 0x7FFFFFFF;

class TBasedSWFStream {
public:
  // Progress of long operations: Percent 0..100 and the stage.
  using TProgressEvent = std::function<void(TBasedSWFStream& sender, int percent, std::uint8_t stage)>;

  // An element of the XML form of a movie that LoadFromXML could not read (and dropped).
  struct TXMLNodeError {
    // Its index among the root's element children, from 0.
    int Index = 0;
    // The text to show: "Error reading node: " and the index, a carriage return, a blank and the
    // element's XML text, the values of its "Password" attributes left out.
    std::string Text;
    // Why it could not be read: the message of the error it raised.
    std::string Reason;
  };
  // Told about each element LoadFromXML drops; the desktop program shows Text in a warning box
  // without a caption, tests record it. Exceptions of the handler pass to LoadFromXML's caller.
  using TXMLErrorEvent = std::function<void(TBasedSWFStream& sender, const TXMLNodeError& error)>;

  // An empty movie: no body, version 5, uncompressed, twips.
  TBasedSWFStream();
  // An empty movie with a frame rectangle (XMin, YMin, XMax, YMax, in pixels when inPixels, else
  // twips) and a frame rate. ERangeError when a coordinate in pixels leaves the 32-bit range as
  // twips, or for a frame rate that 8.8 fixed point cannot hold.
  TBasedSWFStream(std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax,
                  float frameRate, bool inPixels);
  TBasedSWFStream(const TBasedSWFStream&) = delete;
  TBasedSWFStream& operator=(const TBasedSWFStream&) = delete;
  virtual ~TBasedSWFStream();

  // The body: the bytes after the header. A new empty owned stream when there is none.
  platform::TMemoryStream& GetBodyStream();
  // The caller's stream becomes the body; the container does not own it.
  void SetBodyStream(platform::TMemoryStream& stream);
  // The stream becomes the body, owned by the container.
  void SetBodyStream(std::unique_ptr<platform::TMemoryStream> stream);
  bool OwnsBody() const { return ownedBody_ != nullptr; }

  // The frame rectangle in twips: Left Xmin, Top Ymin, Right Xmax, Bottom Ymax.
  TRect MovieRect;
  std::uint16_t FrameCount = 0;
  TProgressEvent OnProgress;
  TXMLErrorEvent OnXMLError;
  // The XML settings of the movie, handed to every tag's XML operations. A writer of the XML form
  // calls Settings.SetXMLFileName and Settings.StartWrite before it writes the tags; LoadFromXML
  // takes the folder of the document's file.
  TXMLReadWriteSettings Settings;

  bool Compressed() const { return compressed_; }
  std::uint8_t Version() const { return version_; }
  // 8.8 fixed point.
  std::uint16_t FrameRate() const { return frameRate_; }
  // "FWS" or "CWS" once a movie was read or saved.
  std::string_view Signature() const { return {signature_.data(), signature_.size()}; }
  // The length of the whole movie uncompressed, header included, as last read or saved.
  std::uint32_t FileLength() const { return fileLength_; }
  // 20 when coordinates given to the object are pixels, 1 for twips.
  std::uint8_t CoordFactor() const { return coordFactor_; }
  bool PixelCoords() const { return coordFactor_ == 20; }

  // Notification after a header setter; does nothing here.
  virtual void Changed() {}
  // Compressed := flag; a compressed movie is raised to version 6 when below. Then Changed.
  void SetCompressed(bool flag);
  // The version, but at least 6 while the movie is compressed. Then Changed.
  void SetVersion(std::uint8_t value);
  // FrameRate := FloatToFixed8 of the rate (ERangeError for a rate 8.8 cannot hold). Then Changed.
  void SetFrameRate(float rate);
  // CoordFactor 20 for pixels, 1 for twips.
  void SetPixelCoords(bool flag);

  // The frame rectangle as a header held it, with the bit count of its fields. While MovieRect
  // still equals it, the header is written in that form (more bits than the values need, a
  // minimum above its maximum), so a movie read and saved unchanged keeps its header byte for
  // byte; a rectangle set otherwise is normalised and written with the fewest bits. The padding
  // bits that completed the rectangle's last byte are kept with it. ERangeError for a bit count
  // above 31, a value that does not fit in it, or a padding that does not fit the free bits.
  void SetHeaderRect(const TRect& rect, unsigned bits, std::uint8_t padding = 0);
  // The checks of SetHeaderRect alone.
  static void CheckHeaderRect(const TRect& rect, unsigned bits, std::uint8_t padding = 0);
  // True while the frame rectangle is written as a header held it and that form is not the one
  // the rule gives (so the XML form of the movie must say so, in "RectBits" and "RectPadding").
  bool HeaderRectKeepsForm() const;
  // The padding bits written after the frame rectangle: those it was read with while it is
  // written as read, else 0.
  std::uint8_t HeaderRectPadding() const;
  // The bit count of the frame rectangle's fields as it is written.
  unsigned HeaderRectBits() const;

  // 12 + ceiling((5 + 4 * Nbits) / 8), Nbits the bit count of the frame rectangle's fields.
  std::int32_t GetHeaderSize() const;
  // Header parts written at the stream's position.
  enum class THeaderPart : std::uint8_t {
    Whole = 0,  // everything
    Head = 1,   // the 8-byte head: signature, version, file length
    Frame = 2,  // frame rectangle, frame rate and frame count
  };
  // The header as it stands (StoreComputedFields sets its head for a save).
  void WriteHeader(platform::TStream& stream, THeaderPart part) const;
  // The store step of a save, as a tag's StoreComputedFields is of its write: FileLength :=
  // body + header size, the signature "CWS" for a compressed movie, whose version is raised to 6
  // when below, else "FWS". EWriteError for a movie of 2 GiB or more (nothing changes then).
  void StoreComputedFields();
  // Writes the whole movie at the stream's position after StoreComputedFields: a compressed
  // movie with everything after the 8-byte head in one zlib stream. The body is written as it
  // is: changed tag objects reach it through RebuildBody. EWriteError for a movie of 2 GiB or
  // more; stream and zlib errors pass through.
  void SaveToStream(platform::TStream& stream);

  // Implemented by TSWFStreamReader.
  // The index of the entry of the frame-th ShowFrame (0 for frame 0 or an empty list; the last
  // index when there are fewer ShowFrames).
  virtual std::int32_t FrameToTagIndex(std::uint16_t frame) = 0;
  // A new body from the tag list.
  virtual void RebuildBody() = 0;
  // Moves definition tags to an earlier frame.
  virtual void MoveResourceTags(std::int32_t toFrame, std::int32_t fromFrame, std::int32_t lastFrame) = 0;
  // Header (when withHeader) and tags from the XML form of a movie: a root "SWF" with one child
  // element per tag. False when the root is not "SWF" (nothing changes) or when an element could
  // not be read (each such element is reported through OnXMLError, dropped, and the next is read).
  virtual bool LoadFromXML(const platform::TXMLDocument& document, bool withHeader) = 0;

protected:
  // The stream becomes the body, owned by the container; returns the body stream the container
  // owned before (none when the body was the caller's or there was none).
  std::unique_ptr<platform::TMemoryStream> ReplaceBodyStream(std::unique_ptr<platform::TMemoryStream> stream);
  void DoProgress(int percent, std::uint8_t stage);
  // The nearest integer to 100 * done / total, kept to 0..100 (100 for a total of 0 or less).
  static int Percent(std::int64_t done, std::int64_t total);

  std::array<char, 3> signature_{'F', 'W', 'S'};
  std::uint8_t version_ = 5;
  std::uint32_t fileLength_ = 0;
  std::uint16_t frameRate_ = 0;
  bool compressed_ = false;

private:
  // The fewest bits that hold every value of MovieRect.
  unsigned RuleRectBits() const;
  bool HeaderRectAsRead() const;

  TRect headerRect_;
  unsigned headerRectBits_ = 0;
  std::uint8_t headerRectPadding_ = 0;
  bool hasHeaderRect_ = false;
  std::unique_ptr<platform::TMemoryStream> ownedBody_;
  platform::TMemoryStream* body_ = nullptr;
  // The block a compressed save into a stream other than memory deflates into, kept for the
  // next save.
  std::unique_ptr<std::uint8_t[]> deflateBlock_;
  std::size_t deflateBlockSize_ = 0;
  std::uint8_t coordFactor_ = 1;
};

}  // namespace swf

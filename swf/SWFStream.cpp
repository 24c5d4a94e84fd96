/*
 * Holds the movie header, the body stream and the save path. The constructor scales the frame
 * rectangle by the coordinate factor, and the setters keep the version at 6 or more while the
 * movie is compressed. A rectangle given through SetHeaderRect is written in its read form (bit
 * count and padding) only while MovieRect still equals it; otherwise WriteTRect writes it.
 * SaveToStream first calls StoreComputedFields to fix the file length and signature. It then
 * writes the header and body as they are, or writes the 8-byte head and deflates the frame part
 * together with the body.
 */
#include "swf/SWFStream.h"

#include "swf/BitsEngine.h"

#include "platform/Deflate.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>

namespace swf {

namespace {

// The product is formed in 64 bits so that it cannot wrap. For example, 200000000 pixels times 20
// is 4000000000, which is past the 32-bit range, so CheckedCast refuses it.
std::int32_t ScaleCoordinate(std::int32_t value, std::int32_t factor) {
  const std::int64_t scaled = static_cast<std::int64_t>(value) * factor;
  return CheckedCast<std::int32_t>(scaled, "Frame rectangle coordinate");
}

}  // namespace

TBasedSWFStream::TBasedSWFStream() = default;

TBasedSWFStream::TBasedSWFStream(std::int32_t xMin, std::int32_t yMin, std::int32_t xMax,
                                 std::int32_t yMax, float frameRate, bool inPixels) {
  // This must come first, because it sets coordFactor_, which the four scalings below read.
  SetPixelCoords(inPixels);
  MovieRect.Left = ScaleCoordinate(xMin, coordFactor_);
  MovieRect.Top = ScaleCoordinate(yMin, coordFactor_);
  MovieRect.Right = ScaleCoordinate(xMax, coordFactor_);
  MovieRect.Bottom = ScaleCoordinate(yMax, coordFactor_);
  SetFrameRate(frameRate);
}

TBasedSWFStream::~TBasedSWFStream() = default;

// The body is created on first use. Everything else reaches the body through body_, whether the
// container owns it or not.
platform::TMemoryStream& TBasedSWFStream::GetBodyStream() {
  if (body_ == nullptr) {
    ownedBody_ = std::make_unique<platform::TMemoryStream>();
    body_ = ownedBody_.get();
  }
  return *body_;
}

void TBasedSWFStream::SetBodyStream(platform::TMemoryStream& stream) {
  // Handing the owned stream back must not reset ownedBody_, or body_ would point at a stream that
  // has been destroyed.
  if (&stream == ownedBody_.get()) return;
  ownedBody_.reset();
  body_ = &stream;
}

void TBasedSWFStream::SetBodyStream(std::unique_ptr<platform::TMemoryStream> stream) {
  ownedBody_ = std::move(stream);
  body_ = ownedBody_.get();
}

std::unique_ptr<platform::TMemoryStream> TBasedSWFStream::ReplaceBodyStream(
    std::unique_ptr<platform::TMemoryStream> stream) {
  // Returns null when the body was borrowed or absent; the borrowed stream stays with its caller.
  std::unique_ptr<platform::TMemoryStream> previous = std::move(ownedBody_);
  ownedBody_ = std::move(stream);
  body_ = ownedBody_.get();
  return previous;
}

void TBasedSWFStream::SetCompressed(bool flag) {
  compressed_ = flag;
  // Because the flag is stored first, a later SetVersion also keeps the version at 6 or more.
  if (flag && version_ < 6) version_ = 6;
  Changed();
}

void TBasedSWFStream::SetVersion(std::uint8_t value) {
  // For example, value 5 gives 6 while compressed and stays 5 while uncompressed.
  version_ = compressed_ && value < 6 ? std::uint8_t{6} : value;
  Changed();
}

void TBasedSWFStream::SetFrameRate(float rate) {
  frameRate_ = FloatToFixed8(rate);
  Changed();
}

void TBasedSWFStream::SetPixelCoords(bool flag) {
  // There are 20 twips to a pixel.
  coordFactor_ = flag ? 20 : 1;
}

void TBasedSWFStream::SetHeaderRect(const TRect& rect, unsigned bits, std::uint8_t padding) {
  // The checks run before any field is assigned, so a refused rectangle leaves the header
  // unchanged.
  CheckHeaderRect(rect, bits, padding);
  MovieRect = rect;
  headerRect_ = rect;
  headerRectBits_ = bits;
  headerRectPadding_ = padding;
  hasHeaderRect_ = true;
}

void TBasedSWFStream::CheckHeaderRect(const TRect& rect, unsigned bits, std::uint8_t padding) {
  if (bits > 31) RaiseFieldRange("Frame rectangle bit count", static_cast<std::int64_t>(bits), 5);
  // The bits left in the rectangle's last byte.
  const unsigned free = (8 - (5 + 4 * bits) % 8) % 8;
  // With 7 free bits, the padding may be at most 127.
  if (padding >> free != 0) RaiseFieldRange("Frame rectangle padding", padding, free);
  // This is the signed range of a field of that width: bits 15 gives -16384..16383, and bits 0
  // allows only 0.
  const std::int64_t high = bits == 0 ? 0 : (std::int64_t{1} << (bits - 1)) - 1;
  const std::int64_t low = bits == 0 ? 0 : -(std::int64_t{1} << (bits - 1));
  for (const std::int32_t value : {rect.Left, rect.Right, rect.Top, rect.Bottom})
    if (value < low || value > high) RaiseFieldRange("Frame rectangle value", value, bits);
}

// The read form holds only while the rectangle has not been changed since SetHeaderRect.
bool TBasedSWFStream::HeaderRectAsRead() const { return hasHeaderRect_ && MovieRect == headerRect_; }

unsigned TBasedSWFStream::RuleRectBits() const {
  return GetSignedBitsCount(MaxAbs4(MovieRect.Left, MovieRect.Right, MovieRect.Top, MovieRect.Bottom), 1);
}

// The read form needs saying only when the rule would write differently: more bits than needed,
// non-zero padding, or a minimum above its maximum.
bool TBasedSWFStream::HeaderRectKeepsForm() const {
  return HeaderRectAsRead() && (headerRectBits_ != RuleRectBits() || headerRectPadding_ != 0 ||
                                MovieRect.Left > MovieRect.Right || MovieRect.Top > MovieRect.Bottom);
}

std::uint8_t TBasedSWFStream::HeaderRectPadding() const { return HeaderRectAsRead() ? headerRectPadding_ : 0; }

unsigned TBasedSWFStream::HeaderRectBits() const {
  return HeaderRectAsRead() ? headerRectBits_ : RuleRectBits();
}

// 12 is the 8-byte head plus two words for rate and count. For example, bits 15 gives (65 + 7) / 8
// = 9 bytes of rectangle, so 21 in all.
std::int32_t TBasedSWFStream::GetHeaderSize() const {
  const auto bits = static_cast<std::int32_t>(HeaderRectBits());
  return 12 + (5 + 4 * bits + 7) / 8;
}

void TBasedSWFStream::WriteHeader(platform::TStream& stream, THeaderPart part) const {
  TBitsEngine header;
  if (part != THeaderPart::Frame) {
    for (char c : signature_) header.WriteByte(static_cast<std::uint8_t>(c));
    header.WriteByte(version_);
    header.WriteDWord(fileLength_);
  }
  if (part != THeaderPart::Head) {
    if (HeaderRectAsRead()) {
      // The fields in the file's order and width: Xmin, Xmax, Ymin, Ymax.
      header.WriteBits(headerRectBits_, 5);
      for (const std::int32_t value : {MovieRect.Left, MovieRect.Right, MovieRect.Top, MovieRect.Bottom})
        header.WriteSBits(value, headerRectBits_);
      // Completes the rectangle's last byte with the bits it was read with.
      header.PadBits(headerRectPadding_);
    } else {
      header.WriteTRect(MovieRect);
    }
    header.WriteWord(frameRate_);
    header.WriteWord(FrameCount);
  }
  const std::span<const std::uint8_t> bytes = header.Written();
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TBasedSWFStream::StoreComputedFields() {
  // The length is computed and checked before anything is assigned, so a refused save changes no
  // field.
  const std::int64_t length = GetBodyStream().Size() + GetHeaderSize();
  if (length > MaxMovieLength)
    throw platform::EWriteError("Stream write error: a movie of " + std::to_string(length) +
                                " bytes is 2 GiB or more");
  fileLength_ = static_cast<std::uint32_t>(length);
  if (!compressed_) {
    signature_ = {'F', 'W', 'S'};
    return;
  }
  signature_ = {'C', 'W', 'S'};
  // version_ is a protected field that a reader sets straight from a header without SetVersion, so
  // the rule is applied again here.
  if (version_ < 6) version_ = 6;
}

void TBasedSWFStream::SaveToStream(platform::TStream& stream) {
  StoreComputedFields();
  platform::TMemoryStream& body = GetBodyStream();
  const std::int64_t bodySize = body.Size();
  body.SetPosition(0);

  if (!compressed_) {
    // A memory stream written at its end is sized once for the whole movie.
    auto* memory = dynamic_cast<platform::TMemoryStream*>(&stream);
    // Only a memory stream that is not the body and is positioned at its end qualifies. It is
    // grown once, and on failure it is cut back to where it started.
    const bool sized = memory != nullptr && memory != &body && memory->Position() == memory->Size();
    const std::int64_t start = sized ? memory->Position() : 0;
    // fileLength_ is the header plus the body, exactly the bytes written below.
    if (sized) memory->SetSizeForOverwrite(start + static_cast<std::int64_t>(fileLength_));
    try {
      WriteHeader(stream, THeaderPart::Whole);
      stream.WriteBuffer(body.Memory(), bodySize);
    } catch (...) {
      if (sized) memory->SetSize(start);
      throw;
    }
    // Leaves the body positioned at its end, as after a write.
    body.SetPosition(bodySize);
    return;
  }

  WriteHeader(stream, THeaderPart::Head);
  // The frame part of the header and the body go into one zlib stream, deflated in one call from
  // where the body lies.
  platform::TMemoryStream frame;
  WriteHeader(frame, THeaderPart::Frame);
  const std::span<const std::uint8_t> head(frame.Memory(), static_cast<std::size_t>(frame.Size()));
  const std::span<const std::uint8_t> data(body.Memory(), static_cast<std::size_t>(bodySize));
  // This is the worst-case deflate size of the two parts together. The destination is sized to it
  // and then trimmed to what was written.
  const std::size_t bound = platform::DeflateWholeBound(head.size(), data.size());
  auto* memory = dynamic_cast<platform::TMemoryStream*>(&stream);
  // The body itself is excluded, because deflating into it would overwrite the data being
  // compressed.
  if (memory != nullptr && memory != &body && memory->Position() == memory->Size()) {
    // Deflated straight into the end of a memory stream.
    const std::int64_t start = memory->Position();
    memory->SetSizeForOverwrite(start + static_cast<std::int64_t>(bound));
    std::size_t written = 0;
    try {
      written = platform::DeflateWhole(head, data, platform::TCompressionLevel::clDefault, memory->Memory() + start,
                                       bound);
    } catch (...) {
      memory->SetSize(start);
      throw;
    }
    memory->SetSize(start + static_cast<std::int64_t>(written));
    memory->SetPosition(start + static_cast<std::int64_t>(written));
  } else {
    // Deflated into a block kept from one save to the next, then written out.
    if (deflateBlockSize_ < bound) {
      // The old block is freed before the larger one is allocated, so both are never held at once.
      deflateBlock_.reset();
      deflateBlock_.reset(new std::uint8_t[bound]);
      deflateBlockSize_ = bound;
    }
    const std::size_t written =
        platform::DeflateWhole(head, data, platform::TCompressionLevel::clDefault, deflateBlock_.get(), bound);
    stream.WriteBuffer(deflateBlock_.get(), static_cast<std::int64_t>(written));
  }
  // The compressor took the whole body in and handed its output over once.
  if (OnProgress) DoProgress(Percent(bodySize, bodySize - 22), stageCompress);
  body.SetPosition(bodySize);
}

void TBasedSWFStream::DoProgress(int percent, std::uint8_t stage) {
  if (OnProgress) OnProgress(*this, percent, stage);
}

// For example, done 1 and total 3 give 33.33, which rounds to 33; a total of 0 gives 100.
int TBasedSWFStream::Percent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 100;
  const double value = std::round(100.0 * static_cast<double>(done) / static_cast<double>(total));
  return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

}  // namespace swf

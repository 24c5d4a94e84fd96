/*
 * Reads and writes the bit-packed and byte-aligned fields of swf records through one engine that
 * works in one of three ways. It reads a byte range (its own span, a memory stream's memory, or a
 * stream's remaining bytes loaded into a shared vector). It writes into room it grows itself (its
 * own vector, or a memory stream filled in place). Or it appends to a caller's vector. An engine
 * bound to a stream fixes its direction on first use through PrepareRead or PrepareWrite, and
 * using the other direction then raises. Record readers keep the padding bits left in bitBuffer_,
 * and writers put them back when the counts match, so a record written with the counts it was read
 * with ends with the same bytes.
 */
#include "swf/BitsEngine.h"

#include <array>

#include "platform/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <limits>
#include <memory>

namespace swf {

namespace {

// A bit count read from or written into a count field of `fieldBits` bits must fit it: a count
// that does not would be written as a different, corrupt count.
// The bit count a record announces for its signed fields. The usual count (the magnitude's bits
// plus a sign bit) is one more than two's complement needs for a negative power of two; where
// that count is more than the field can announce, the values are written in the largest count the
// field can announce when they fit it (a RECT edge of -2^30 read from a file is written back in
// its 31 bits). Values that fit no announceable count are refused.
unsigned FitCount(unsigned count, unsigned fieldBits, const char* what, std::span<const std::int32_t> values) {
  // limit is the largest count the field can hold: 31 for a 5-bit field, 15 for a 4-bit one. A
  // count within it is used as given.
  const unsigned limit = (1u << fieldBits) - 1u;
  if (count <= limit) return count;
  unsigned needed = 0;
  for (const std::int32_t v : values) {
    // Two's-complement width of each value, using ~v for negatives: -2^30 gives bit_width(2^30 -
    // 1) = 30 plus a sign bit, 31, where the usual count is 32.
    const auto bits = static_cast<unsigned>(std::bit_width(static_cast<std::uint32_t>(v < 0 ? ~v : v))) + 1u;
    needed = std::max(needed, bits);
  }
  // Every value fits the largest count the field can announce, so that count is used instead.
  if (needed <= limit) return limit;
  throw platform::ERangeError(std::string(what) + ": values need " + std::to_string(count) +
                              " bits, more than a " + std::to_string(fieldBits) +
                              "-bit count can announce");
}

// Lets callers pass the values inline as a braced list.
unsigned FitCount(unsigned count, unsigned fieldBits, const char* what, std::initializer_list<std::int32_t> values) {
  return FitCount(count, fieldBits, what, std::span<const std::int32_t>(values.begin(), values.size()));
}

// The terms a CXFORM writes: those of each present side (the alpha ones only with alpha), 0 for
// the others.
std::array<std::int32_t, 8> ColorTransformTerms(const TSWFColorTransformRec& rec) {
  const bool add = rec.HasAdd;
  const bool mult = rec.HasMult;
  const bool alpha = rec.HasAlpha;
  return {add ? rec.AddR : 0, add ? rec.AddG : 0, add ? rec.AddB : 0, add && alpha ? rec.AddA : 0,
          mult ? rec.MultR : 0, mult ? rec.MultG : 0, mult ? rec.MultB : 0, mult && alpha ? rec.MultA : 0};
}

// Fields pass through 32-bit values, so counts above 32 are refused; 0 is allowed.
void RequireBitCount(unsigned n) {
  if (n > 32) throw platform::ERangeError("Bit field of " + std::to_string(n) + " bits: at most 32");
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

TBitsEngine::TBitsEngine() : sink_(&ownSink_), mode_(Mode::Writing) {}

// Reuses a caller's vector for its capacity: clear drops the bytes but keeps the allocation, and
// GrowRoom later stays within that capacity where it can.
TBitsEngine::TBitsEngine(std::vector<std::uint8_t>&& reuse)
    : ownSink_(std::move(reuse)), sink_(&ownSink_), mode_(Mode::Writing) {
  ownSink_.clear();
  room_ = ownSink_.data();
}

// origin_ is the stream position that the first byte stands for; positions and error messages add
// it.
TBitsEngine::TBitsEngine(const std::uint8_t* data, std::size_t size, std::int64_t origin)
    : data_(data), end_(size), origin_(origin), mode_(Mode::Reading) {}

TBitsEngine::TBitsEngine(std::span<const std::uint8_t> bytes, std::int64_t origin)
    : TBitsEngine(bytes.data(), bytes.size(), origin) {}

// writePos_ starts at the vector's size, so its existing bytes are kept and new ones are appended.
TBitsEngine::TBitsEngine(std::vector<std::uint8_t>* sink)
    : sink_(sink), writePos_(sink->size()), mode_(Mode::Writing) {}

TBitsEngine TBitsEngine::AppendTo(std::vector<std::uint8_t>& sink) {
  return TBitsEngine(&sink);
}

// Writes straight into the memory stream's memory. The stream is emptied, GrowRoom resizes it, and
// FinishFill later cuts it to the bytes written and puts its position at their end.
TBitsEngine TBitsEngine::Filling(platform::TMemoryStream& stream) {
  TBitsEngine engine(nullptr, 0);
  engine.mode_ = Mode::Writing;
  engine.fill_ = &stream;
  stream.SetSize(0);
  stream.SetPosition(0);
  engine.room_ = stream.Memory();
  return engine;
}

void TBitsEngine::FinishFill() noexcept {
  // Clearing fill_ makes later calls, such as the destructor's, do nothing.
  if (fill_ == nullptr) return;
  // A smaller size moves no byte and cannot fail.
  try {
    fill_->SetSize(static_cast<std::int64_t>(writeEnd_));
    fill_->SetPosition(static_cast<std::int64_t>(writeEnd_));
  } catch (...) {
  }
  fill_ = nullptr;
}

TBitsEngine::TBitsEngine(platform::TStream& stream) : stream_(&stream) {}

TBitsEngine::TBitsEngine(TBitsEngine&& other) noexcept { MoveFrom(other); }

// Before taking the other engine's state, this engine releases its own as the destructor would: a
// stream reader puts its stream at the read position, and a filling engine sizes its stream.
TBitsEngine& TBitsEngine::operator=(TBitsEngine&& other) noexcept {
  if (this != &other) {
    if (stream_ && mode_ == Mode::Reading) {
      try {
        SyncStream();
      } catch (...) {
      }
    }
    FinishFill();
    MoveFrom(other);
  }
  return *this;
}

TBitsEngine::~TBitsEngine() {
  FinishFill();
  if (stream_ && mode_ == Mode::Reading) {
    // A destructor cannot report; a stream that cannot seek to a position it held is broken
    // beyond what this engine could mend.
    try {
      SyncStream();
    } catch (...) {
    }
  }
}

// A sink_ that pointed at the other engine's own vector is redirected to this engine's vector,
// which now holds the moved buffer; room_ is read again from it for the same reason.
void TBitsEngine::MoveFrom(TBitsEngine& other) noexcept {
  data_ = other.data_;
  begin_ = other.begin_;
  pos_ = other.pos_;
  end_ = other.end_;
  origin_ = other.origin_;
  loaded_ = std::move(other.loaded_);
  bitBuffer_ = other.bitBuffer_;
  bitCount_ = other.bitCount_;
  ownSink_ = std::move(other.ownSink_);
  sink_ = other.sink_ == &other.ownSink_ ? &ownSink_ : other.sink_;
  writePos_ = other.writePos_;
  fill_ = other.fill_;
  room_ = sink_ == &ownSink_ ? ownSink_.data() : other.room_;
  roomSize_ = other.roomSize_;
  writeEnd_ = other.writeEnd_;
  stream_ = other.stream_;
  mode_ = other.mode_;
  // The moved-from engine is an empty reader that owns nothing and touches no stream.
  other.data_ = nullptr;
  other.begin_ = other.pos_ = other.end_ = 0;
  other.bitBuffer_ = other.bitCount_ = 0;
  other.sink_ = nullptr;
  other.writePos_ = 0;
  other.room_ = nullptr;
  other.fill_ = nullptr;
  other.roomSize_ = other.writeEnd_ = 0;
  other.stream_ = nullptr;
  other.mode_ = Mode::Reading;
}

// ---- Modes -------------------------------------------------------------------------------------

void TBitsEngine::PrepareRead() {
  // A memory stream is read in place from its position, clamped into 0..size, and the stream's own
  // position does not move. Any other stream is read from its position to its end into a shared
  // vector, with origin_ = start, which leaves that stream at its end. In both cases SyncStream
  // later puts the stream at the position the engine reached.
  if (mode_ == Mode::Reading) return;
  if (mode_ == Mode::Writing || stream_ == nullptr)
    throw platform::EStreamError("This bit engine writes; it cannot read");
  if (auto* memory = dynamic_cast<platform::TMemoryStream*>(stream_)) {
    const auto size = static_cast<std::size_t>(memory->Size());
    data_ = memory->Memory();
    origin_ = 0;
    end_ = size;
    begin_ = pos_ = static_cast<std::size_t>(std::clamp<std::int64_t>(memory->Position(), 0, memory->Size()));
  } else {
    const std::int64_t start = stream_->Position();
    // A position past the end gives 0 bytes rather than a negative size.
    const std::int64_t count = std::max<std::int64_t>(stream_->Size() - start, 0);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(count));
    stream_->ReadBuffer(bytes->data(), count);
    loaded_ = std::move(bytes);
    data_ = loaded_->data();
    origin_ = start;
    begin_ = pos_ = 0;
    end_ = loaded_->size();
  }
  mode_ = Mode::Reading;
}

// Commits a stream-bound engine to writing; EmitBlock then writes straight to the stream.
void TBitsEngine::PrepareWrite() {
  if (mode_ == Mode::Writing) return;
  if (mode_ == Mode::Reading || stream_ == nullptr)
    throw platform::EStreamError("This bit engine reads; it cannot write");
  mode_ = Mode::Writing;
}

void TBitsEngine::EnsureBytes(std::size_t n) {
  if (mode_ != Mode::Reading) PrepareRead();
  // Comparing end_ - pos_ with n, rather than pos_ + n with end_, cannot overflow for a huge n.
  if (end_ - pos_ < n) RaiseReadPastEnd(n);
}

// Positions are absolute: with origin 100, pos_ 6 and end_ 10, asking for 8 bytes reports "8 bytes
// wanted at position 106, 4 left".
void TBitsEngine::RaiseReadPastEnd(std::size_t n) const {
  throw platform::EReadError("Stream read error: " + std::to_string(n) + " bytes wanted at position " +
                             std::to_string(origin_ + static_cast<std::int64_t>(pos_)) + ", " +
                             std::to_string(end_ - pos_) + " left");
}

// ---- Position and views ------------------------------------------------------------------------

std::int64_t TBitsEngine::StreamPosition() {
  // Only the bound stream's own position, which does not reflect bytes the engine has read or
  // buffered.
  if (stream_) return stream_->Position();
  return 0;
}

// A writer into a vector or memory room moves writePos_ within what exists, so later writes
// overwrite. A stream writer moves the stream itself. Anything else becomes a reader and moves
// within begin_..end_, counted in absolute positions. A writer flushes its pending bits with
// padding before moving; a reader drops them.
void TBitsEngine::SetPosition(std::int64_t position) {
  if (sink_ || fill_) {
    FlushBits(true);
    // For room the engine owns the limit is writeEnd_, the furthest byte written; for a sink
    // vector it is the vector's size.
    const std::size_t end = OwnsRoom() ? writeEnd_ : sink_->size();
    if (position < 0 || static_cast<std::uint64_t>(position) > end)
      throw platform::EWriteError("Stream write error: position " + std::to_string(position) +
                                  " outside 0.." + std::to_string(end));
    writePos_ = static_cast<std::size_t>(position);
    return;
  }
  if (stream_ && mode_ != Mode::Reading) {
    FlushBits(true);
    stream_->SetPosition(position);
    return;
  }
  PrepareRead();
  // With origin 100, begin_ 4 and end_ 20, positions 104..120 are allowed, and SetPosition(110)
  // sets pos_ to 10.
  const std::int64_t begin = origin_ + static_cast<std::int64_t>(begin_);
  const std::int64_t end = origin_ + static_cast<std::int64_t>(end_);
  if (position < begin || position > end)
    throw platform::EReadError("Stream read error: position " + std::to_string(position) + " outside " +
                               std::to_string(begin) + ".." + std::to_string(end));
  pos_ = static_cast<std::size_t>(position - origin_);
  bitBuffer_ = bitCount_ = 0;
}

void TBitsEngine::SyncStream() {
  if (stream_ && mode_ == Mode::Reading) stream_->SetPosition(origin_ + static_cast<std::int64_t>(pos_));
}

std::int64_t TBitsEngine::BeginPosition() {
  PrepareRead();
  return origin_ + static_cast<std::int64_t>(begin_);
}

std::int64_t TBitsEngine::EndPosition() {
  PrepareRead();
  return origin_ + static_cast<std::int64_t>(end_);
}

std::span<const std::uint8_t> TBitsEngine::ViewBytes() {
  PrepareRead();
  // An empty span is returned without touching data_, which is null for an empty reader.
  if (end_ == begin_) return {};
  return {data_ + begin_, end_ - begin_};
}

std::span<const std::uint8_t> TBitsEngine::RemainingBytes() {
  PrepareRead();
  if (end_ == pos_) return {};
  return {data_ + pos_, end_ - pos_};
}

// Returns a child reader over the next count bytes. It shares data_ and origin_, so its positions
// match the parent's, and it holds loaded_, so a loaded buffer outlives the parent. The parent
// then skips past those bytes: with pos_ 10 and count 5 the view has begin_ = pos_ = 10 and end_ =
// 15, and the parent moves to 15.
TBitsEngine TBitsEngine::ReadView(std::size_t count) {
  EnsureBytes(count);
  TBitsEngine view(data_, pos_ + count, origin_);
  view.begin_ = view.pos_ = pos_;
  view.loaded_ = loaded_;
  pos_ += count;
  return view;
}

void TBitsEngine::Skip(std::size_t count) {
  EnsureBytes(count);
  pos_ += count;
}

void TBitsEngine::SkipToEnd() {
  PrepareRead();
  pos_ = end_;
}

// ---- Reading -----------------------------------------------------------------------------------

std::uint64_t TBitsEngine::PeekBitsNearEnd(unsigned& valid) const {
  // Not yet viewing a stream, or writing: only the pending bits (what GetBits would give first).
  const std::size_t left = mode_ == Mode::Reading ? end_ - pos_ : 0;
  // The pending bits go to the top of the 64-bit window and each remaining byte goes below them;
  // this holds only while the pending bits plus the remaining bytes fit in 64 bits. For example,
  // pending bits 101 and one byte 0xFF give 101 11111111 at the top, with valid = 11.
  std::uint64_t window = bitCount_ == 0 ? 0 : static_cast<std::uint64_t>(bitBuffer_) << (64 - bitCount_);
  unsigned shift = 64 - bitCount_;
  for (std::size_t i = 0; i < left; ++i) {
    shift -= 8;
    window |= static_cast<std::uint64_t>(data_[pos_ + i]) << shift;
  }
  valid = bitCount_ + 8 * static_cast<unsigned>(left);
  return window;
}

// Expects n to be at least bitCount_, since need is unsigned. For example, with 3 pending bits and
// n = 13, need is 10: one whole byte plus the top 2 bits of the next, whose low 6 bits become the
// new pending bits.
std::uint32_t TBitsEngine::GetBitsSlow(unsigned n) {
  RequireBitCount(n);
  // The pending bits come first, then whole bytes, then the top of one more byte.
  std::uint64_t result = bitBuffer_;
  const unsigned need = n - bitCount_;
  const std::size_t whole = need / 8;
  const unsigned part = need % 8;
  const std::uint8_t* p = Take(whole + (part ? 1 : 0));
  for (std::size_t i = 0; i < whole; ++i) result = (result << 8) | p[i];
  if (part) {
    const std::uint8_t last = p[whole];
    result = (result << part) | static_cast<std::uint64_t>(last >> (8 - part));
    bitCount_ = static_cast<std::uint8_t>(8 - part);
    bitBuffer_ = static_cast<std::uint8_t>(last & ((1u << bitCount_) - 1u));
  } else {
    bitBuffer_ = bitCount_ = 0;
  }
  return static_cast<std::uint32_t>(result);
}

// Seven bits per byte, lowest group first, with a set top bit meaning another byte follows, and at
// most five bytes. For example, E5 8E 26 gives 0x65 + (0x0E << 7) + (0x26 << 14) = 624485.
std::uint32_t TBitsEngine::ReadEncodedU32() {
  std::uint32_t result = 0;
  for (unsigned i = 0; i < 5; ++i) {
    const std::uint8_t byte = ReadByte();
    // The fifth byte brings bits 28..34; those above bit 31 do not exist in the value.
    result |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) break;
  }
  return result;
}

float TBitsEngine::ReadFixed() {
  return FixedToFloat(static_cast<std::int32_t>(ReadDWord()));
}

float TBitsEngine::ReadSingle() {
  return std::bit_cast<float>(ReadDWord());
}

double TBitsEngine::ReadDouble() {
  const std::uint8_t* p = Take(8);
  std::uint64_t bits = 0;
  // The eight bytes are little-endian, so the value is built from the last byte down to the first.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}

TSWFRGBRec TBitsEngine::ReadRGB() {
  const std::uint8_t* p = Take(3);
  return TSWFRGBRec{p[0], p[1], p[2]};
}

TPackedColor TBitsEngine::ReadRGBA() {
  const std::uint8_t* p = Take(4);
  return PackRGBA(p[0], p[1], p[2], p[3]);
}

void TBitsEngine::ReadBytes(void* buffer, std::size_t count) {
  const std::uint8_t* p = Take(count);
  if (count > 0) std::memcpy(buffer, p, count);
}

std::vector<std::uint8_t> TBitsEngine::ReadByteVector(std::size_t count) {
  const std::uint8_t* p = Take(count);
  return count > 0 ? std::vector<std::uint8_t>(p, p + count) : std::vector<std::uint8_t>();
}

// Looks for the 0 byte only up to end_. If there is none it raises and pos_ stays where it was;
// otherwise pos_ moves past the terminator, which is not part of the result.
std::string TBitsEngine::ReadString() {
  PrepareRead();
  const void* zero = pos_ < end_ ? std::memchr(data_ + pos_, 0, end_ - pos_) : nullptr;
  if (zero == nullptr)
    throw platform::EReadError("Stream read error: string at position " +
                               std::to_string(origin_ + static_cast<std::int64_t>(pos_)) +
                               " has no terminating 0 byte");
  const auto* start = reinterpret_cast<const char*>(data_ + pos_);
  const auto length = static_cast<std::size_t>(static_cast<const char*>(zero) - start);
  pos_ += length + 1;
  return std::string(start, length);
}

// Always consumes count bytes; the text stops at the first 0 byte among them, or keeps all count
// bytes when there is none.
std::string TBitsEngine::ReadFixedString(std::size_t count) {
  const std::uint8_t* p = Take(count);
  if (count == 0) return {};
  const void* zero = std::memchr(p, 0, count);
  const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - p) : count;
  return std::string(reinterpret_cast<const char*>(p), length);
}

// An encoded length takes exactly that many bytes. A 16-bit length of at most 255 is read as a
// fixed string, which stops at a 0 byte, while a larger one keeps every byte.
std::string TBitsEngine::ReadLengthString(bool encoded) {
  std::size_t length = 0;
  if (encoded) {
    length = ReadEncodedU32();
  } else {
    length = ReadSwappedWord();
    if (length <= 255) return ReadFixedString(length);
  }
  const std::uint8_t* p = Take(length);
  if (length == 0) return {};
  return std::string(reinterpret_cast<const char*>(p), length);
}

// Fields come in record order: scale, then rotate/skew with SkewY before SkewX, then translate,
// each group with its own 5-bit count.
TSWFMatrixRec TBitsEngine::ReadMatrix(TSWFMatrixForm* form) {
  TSWFMatrixRec m;
  TSWFMatrixForm met;
  m.HasScale = ReadBit();
  if (m.HasScale) {
    const unsigned n = GetBits(5);
    met.ScaleBits = static_cast<std::uint8_t>(n);
    m.ScaleX = GetSBits(n);
    m.ScaleY = GetSBits(n);
  }
  m.HasSkew = ReadBit();
  if (m.HasSkew) {
    const unsigned n = GetBits(5);
    met.SkewBits = static_cast<std::uint8_t>(n);
    m.SkewY = GetSBits(n);
    m.SkewX = GetSBits(n);
  }
  const unsigned n = GetBits(5);
  met.TranslateBits = static_cast<std::uint8_t>(n);
  m.TranslateX = GetSBits(n);
  m.TranslateY = GetSBits(n);
  // The bits still pending before the flush are the record's padding, kept so that WriteMatrix can
  // restore them.
  met.Padding = bitBuffer_;
  FlushBits(false);
  if (form != nullptr) *form = met;
  return m;
}

// The flags come add-then-mult, but the terms are read mult-then-add. With neither flag set no
// count is read, and met.Bits keeps its initial value.
void TBitsEngine::ReadColorTransform(TSWFColorTransformRec& rec, bool hasAlpha, TSWFColorTransformForm* form) {
  rec.HasAdd = ReadBit();
  rec.HasMult = ReadBit();
  rec.HasAlpha = hasAlpha;
  TSWFColorTransformForm met;
  if (rec.HasAdd || rec.HasMult) {
    // At most 15 bits: every term fits its 16-bit field.
    const unsigned n = GetBits(4);
    met.Bits = static_cast<std::uint8_t>(n);
    auto term = [&] { return static_cast<std::int16_t>(GetSBits(n)); };
    if (rec.HasMult) {
      rec.MultR = term();
      rec.MultG = term();
      rec.MultB = term();
      if (hasAlpha) rec.MultA = term();
    }
    if (rec.HasAdd) {
      rec.AddR = term();
      rec.AddG = term();
      rec.AddB = term();
      if (hasAlpha) rec.AddA = term();
    }
  }
  met.Padding = bitBuffer_;
  FlushBits(false);
  if (form != nullptr) *form = met;
}

TSWFColorTransformRec TBitsEngine::ReadColorTransform(bool hasAlpha, TSWFColorTransformForm* form) {
  TSWFColorTransformRec rec;
  ReadColorTransform(rec, hasAlpha, form);
  return rec;
}

// ---- Writing -----------------------------------------------------------------------------------

void TBitsEngine::GrowRoom(std::size_t count) {
  // Room is measured from writePos_. For example, roomSize_ 1000 and need 1100 give max(1100,
  // 2000, 256) = 2000, but a reused vector with capacity 1500 is sized to 1500.
  const std::size_t need = writePos_ + count;
  if (need <= roomSize_) return;
  // Doubling, within the vector's capacity where it has some: a vector taken up again is not
  // filled further than it is written.
  std::size_t size = std::max<std::size_t>({need, 2 * roomSize_, 256});
  if (fill_ != nullptr) {
    // The stream's bytes beyond those written are not filled in.
    fill_->SetSizeForOverwrite(static_cast<std::int64_t>(size));
    room_ = fill_->Memory();
    roomSize_ = size;
    return;
  }
  if (need <= ownSink_.capacity()) size = std::min(size, ownSink_.capacity());
  ownSink_.resize(size);
  room_ = ownSink_.data();
  roomSize_ = ownSink_.size();
}

void TBitsEngine::EmitBlock(const std::uint8_t* bytes, std::size_t n) {
  if (n == 0) return;
  // Three destinations, in order: room the engine owns, a sink vector, and the bound stream.
  if (OwnsRoom()) [[likely]] {
    // Eight bytes beyond, so that the fast path finds room behind a block.
    GrowRoom(n + 8);
    std::memcpy(room_ + writePos_, bytes, n);
    writePos_ += n;
    // writePos_ can lie below writeEnd_ after SetPosition, so writing in the middle keeps the
    // furthest end.
    writeEnd_ = std::max(writeEnd_, writePos_);
    return;
  }
  if (sink_) {
    std::vector<std::uint8_t>& out = *sink_;
    if (writePos_ == out.size()) {
      // A field of a few bytes byte by byte: a block insert would be slower.
      if (n <= 8) {
        for (std::size_t i = 0; i < n; ++i) out.push_back(bytes[i]);
      } else {
        out.insert(out.end(), bytes, bytes + n);
      }
    } else {
      // Overwrite what lies behind the position, then extend.
      const std::size_t inside = std::min(n, out.size() - writePos_);
      std::memcpy(out.data() + writePos_, bytes, inside);
      out.insert(out.end(), bytes + inside, bytes + n);
    }
    writePos_ += n;
    return;
  }
  // Raises for an engine that reads; a stream-bound engine becomes a writer here.
  PrepareWrite();
  stream_->WriteBuffer(bytes, static_cast<std::int64_t>(n));
}

void TBitsEngine::RaiseBitField(std::uint32_t value, unsigned n) {
  // The count is checked first, so an oversized count is reported as such rather than as a value
  // that does not fit.
  RequireBitCount(n);
  RaiseFieldRange("Bit field", value, n);
}

void TBitsEngine::RaiseBitField64(std::uint64_t value, unsigned n) {
  throw platform::ERangeError("Bit field of " + std::to_string(n) + " bits: " + std::to_string(value) +
                              " does not fit");
}

// The range for n bits is -2^(n-1)..2^(n-1)-1, worked out in 64 bits so that n = 32 cannot
// overflow. For n = 5 the range is -16..15, and -3 goes out as 11101. With n = 0 only the value 0
// is accepted, and nothing is written.
void TBitsEngine::WriteSBits(std::int32_t value, unsigned n) {
  RequireBitCount(n);
  if (n == 0) {
    if (value != 0) RaiseFieldRange("Signed bit field", value, 0);
    return;
  }
  const std::int64_t half = std::int64_t{1} << (n - 1);
  if (value < -half || value >= half) RaiseFieldRange("Signed bit field", value, n);
  const std::uint64_t mask = (std::uint64_t{1} << n) - 1;
  WriteBits(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)) & mask), n);
}

void TBitsEngine::FlushPending(bool pad) {
  // With pad, a writer emits the pending bits at the top of one byte with zeros below; a reader
  // only drops them.
  if (pad && mode_ != Mode::Reading) {
    const auto byte = static_cast<std::uint8_t>(bitBuffer_ << (8 - bitCount_));
    bitBuffer_ = bitCount_ = 0;
    Emit(&byte, 1);
  }
  bitBuffer_ = bitCount_ = 0;
}

// Acts only when bits are pending: the free low bits take value if it fits them, else zeros. For
// example, pending bits 101 and value 6, which fits 5 bits, give 10100110.
void TBitsEngine::PadBits(std::uint8_t value) {
  if (bitCount_ > 0 && mode_ != Mode::Reading) {
    const unsigned free = 8u - bitCount_;
    const auto byte = static_cast<std::uint8_t>(bitBuffer_ << free | (value < (1u << free) ? value : 0u));
    bitBuffer_ = bitCount_ = 0;
    Emit(&byte, 1);
  }
  bitBuffer_ = bitCount_ = 0;
}

void TBitsEngine::WriteFixed(float value) {
  const std::int32_t fixed = FloatToFixed(value);
  WriteDWord(static_cast<std::uint32_t>(fixed));
}

void TBitsEngine::WriteSingle(float value) {
  WriteDWord(std::bit_cast<std::uint32_t>(value));
}

void TBitsEngine::WriteDouble(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::uint8_t bytes[8];
  // Little-endian, lowest byte first, matching ReadDouble.
  for (unsigned i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  Emit(bytes, 8);
}

void TBitsEngine::WriteRGB(const TSWFRGBRec& color) {
  const std::uint8_t bytes[3] = {color.R, color.G, color.B};
  Emit(bytes, 3);
}

void TBitsEngine::WriteRGBA(TPackedColor color) {
  // The packed value's low byte goes out first.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                                 static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 24)};
  Emit(bytes, 4);
}

void TBitsEngine::WriteBytes(const void* buffer, std::size_t count, bool addZero) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  // Aligned bytes go out as one block. With bits pending, each byte is shifted through WriteBits,
  // so the output stays off by the same number of bits.
  if (bitCount_ == 0) {
    Emit(bytes, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) WriteBits(bytes[i], 8);
  }
  if (addZero) WriteByte(0);
}

void TBitsEngine::WriteString(std::string_view text, bool addZero, bool /*asUTF8*/) {
  WriteBytes(text.data(), text.size(), addZero);
}

// The inverse of ReadEncodedU32: 624485 gives E5 8E 26, 0 gives a single 0 byte, and 2^32 - 1
// takes five bytes.
void TBitsEngine::WriteEncodedU32Bytes(std::uint32_t value) {
  std::uint8_t bytes[5];
  unsigned count = 0;
  do {
    auto byte = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value != 0) byte = static_cast<std::uint8_t>(byte | 0x80);
    bytes[count++] = byte;
  } while (value != 0);
  WriteBytes(bytes, count);
}

void TBitsEngine::WriteEncodedString(std::string_view text) {
  WriteEncodedU32(CheckedCast<std::uint32_t>(text.size(), "Encoded string length"));
  WriteBytes(text.data(), text.size());
}

// The fewest two's-complement bits that hold every value, ignoring zeros, so all zeros give 0. For
// {5, -4}: 5 needs 3 + 1 = 4 bits and -4 needs bit_width(3) + 1 = 3, so the result is 4.
unsigned LeastSignedBits(std::span<const std::int32_t> values) {
  unsigned bits = 0;
  for (const std::int32_t v : values)
    if (v != 0) bits = std::max(bits, static_cast<unsigned>(std::bit_width(static_cast<std::uint32_t>(v < 0 ? ~v : v))) + 1u);
  return bits;
}

unsigned CanonicalRectBits(const TSWFRectRec& r) {
  // The usual count from the largest magnitude, fitted to the 5-bit count field with the four
  // edges as the values to check.
  return FitCount(GetSignedBitsCount(MaxAbs4(r.Xmin, r.Xmax, r.Ymin, r.Ymax), 1), 5, "RECT", {r.Xmin, r.Xmax, r.Ymin, r.Ymax});
}

unsigned WrittenRectBits(const TSWFRectRec& r, const TSWFRectForm& kept) {
  const std::array<std::int32_t, 4> values{r.Xmin, r.Xmax, r.Ymin, r.Ymax};
  // Hands KeptBits three counts: the one read, the least that holds the edges, and the canonical
  // one.
  return KeptBits(kept.Bits, LeastSignedBits(values), CanonicalRectBits(r));
}

// form keeps the count, the padding and whether either pair of edges was stored reversed, so
// WriteRect can reproduce the bytes it read.
TSWFRectRec TBitsEngine::ReadRect(TSWFRectForm* form) {
  const unsigned n = GetBits(5);
  TSWFRectRec rect;
  rect.Xmin = GetSBits(n);
  rect.Xmax = GetSBits(n);
  rect.Ymin = GetSBits(n);
  rect.Ymax = GetSBits(n);
  const std::uint8_t padding = bitBuffer_;
  FlushBits(false);
  if (form != nullptr) {
    form->Bits = static_cast<std::uint8_t>(n);
    form->Padding = padding;
    form->ReversedX = rect.Xmin > rect.Xmax;
    form->ReversedY = rect.Ymin > rect.Ymax;
  }
  return rect;
}

void TBitsEngine::WriteRect(const TSWFRectRec& rect, const TSWFRectForm* form) {
  TSWFRectRec r = rect;
  if (form != nullptr && form->Bits != NoKeptBits) {
    // A reversed pair is swapped back only when the form carries a count that was read.
    if (form->ReversedX && r.Xmin <= r.Xmax) std::swap(r.Xmin, r.Xmax);
    if (form->ReversedY && r.Ymin <= r.Ymax) std::swap(r.Ymin, r.Ymax);
  }
  const unsigned n = form == nullptr ? CanonicalRectBits(r) : WrittenRectBits(r, *form);
  WriteBits(n, 5);
  WriteSBits(r.Xmin, n);
  WriteSBits(r.Xmax, n);
  WriteSBits(r.Ymin, n);
  WriteSBits(r.Ymax, n);
  // The padding as read is used only when the count written equals the one read, so that the
  // record ends where it did.
  PadBits(form != nullptr && form->Bits == n ? form->Padding : 0);
}

void TBitsEngine::WriteTRect(const TRect& rect, const TSWFRectForm* form) {
  WriteRect(NormalizeRect(rect, false), form);
}

TSWFMatrixForm CanonicalMatrixForm(const TSWFMatrixRec& matrix) {
  TSWFMatrixForm form;
  if (matrix.HasScale)
    form.ScaleBits = static_cast<std::uint8_t>(FitCount(GetSignedBitsCount(MaxAbs2(matrix.ScaleX, matrix.ScaleY), 1),
                                                        5, "MATRIX scale", {matrix.ScaleX, matrix.ScaleY}));
  if (matrix.HasSkew)
    form.SkewBits = static_cast<std::uint8_t>(FitCount(GetSignedBitsCount(MaxAbs2(matrix.SkewX, matrix.SkewY), 1), 5,
                                                       "MATRIX rotate/skew", {matrix.SkewX, matrix.SkewY}));
  form.TranslateBits =
      static_cast<std::uint8_t>(FitCount(GetSignedBitsCount(MaxAbs2(matrix.TranslateX, matrix.TranslateY), 1), 5,
                                         "MATRIX translate", {matrix.TranslateX, matrix.TranslateY}));
  return form;
}

TSWFMatrixForm WrittenMatrixForm(const TSWFMatrixRec& matrix, const TSWFMatrixForm& kept) {
  // Starts from the canonical counts, which also checks that every value fits an announceable
  // count, and then lets KeptBits choose each count that is present.
  TSWFMatrixForm form = CanonicalMatrixForm(matrix);
  if (matrix.HasScale)
    form.ScaleBits = static_cast<std::uint8_t>(
        KeptBits(kept.ScaleBits, LeastSignedBits(std::array{matrix.ScaleX, matrix.ScaleY}), form.ScaleBits));
  if (matrix.HasSkew)
    form.SkewBits = static_cast<std::uint8_t>(
        KeptBits(kept.SkewBits, LeastSignedBits(std::array{matrix.SkewX, matrix.SkewY}), form.SkewBits));
  form.TranslateBits = static_cast<std::uint8_t>(
      KeptBits(kept.TranslateBits, LeastSignedBits(std::array{matrix.TranslateX, matrix.TranslateY}), form.TranslateBits));
  return form;
}

void TBitsEngine::WriteMatrix(const TSWFMatrixRec& matrix, const TSWFMatrixForm* kept) {
  // Every count is worked out before the first bit goes out, so a refused matrix writes nothing.
  const TSWFMatrixForm form = kept == nullptr ? CanonicalMatrixForm(matrix) : WrittenMatrixForm(matrix, *kept);
  WriteBit(matrix.HasScale);
  if (matrix.HasScale) {
    WriteBits(form.ScaleBits, 5);
    WriteSBits(matrix.ScaleX, form.ScaleBits);
    WriteSBits(matrix.ScaleY, form.ScaleBits);
  }
  WriteBit(matrix.HasSkew);
  if (matrix.HasSkew) {
    WriteBits(form.SkewBits, 5);
    WriteSBits(matrix.SkewY, form.SkewBits);
    WriteSBits(matrix.SkewX, form.SkewBits);
  }
  WriteBits(form.TranslateBits, 5);
  // A count of 0 writes no translation bits, just as WriteSBits would write nothing for zero
  // values.
  if (form.TranslateBits > 0) {
    WriteSBits(matrix.TranslateX, form.TranslateBits);
    WriteSBits(matrix.TranslateY, form.TranslateBits);
  }
  // The padding as read, while every count is the one read (the record then ends where it did).
  const bool asRead = kept != nullptr && (!matrix.HasScale || kept->ScaleBits == form.ScaleBits) &&
                      (!matrix.HasSkew || kept->SkewBits == form.SkewBits) && kept->TranslateBits == form.TranslateBits;
  PadBits(asRead ? kept->Padding : 0);
}

unsigned CanonicalColorTransformBits(const TSWFColorTransformRec& rec) {
  // Alpha terms count only with HasAlpha. The count is the larger of the add and mult counts,
  // fitted to the 4-bit count field.
  const std::int32_t alphaAdd = rec.HasAlpha ? rec.AddA : 0;
  const std::int32_t alphaMult = rec.HasAlpha ? rec.MultA : 0;
  const unsigned addBits = rec.HasAdd ? GetSignedBitsCount(MaxAbs4(rec.AddR, rec.AddG, rec.AddB, alphaAdd), 1) : 0;
  const unsigned multBits =
      rec.HasMult ? GetSignedBitsCount(MaxAbs4(rec.MultR, rec.MultG, rec.MultB, alphaMult), 1) : 0;
  return FitCount(std::max(addBits, multBits), 4, rec.HasAlpha ? "CXFORMWITHALPHA" : "CXFORM", ColorTransformTerms(rec));
}

unsigned WrittenColorTransformBits(const TSWFColorTransformRec& rec, const TSWFColorTransformForm& kept) {
  return KeptBits(kept.Bits, LeastSignedBits(ColorTransformTerms(rec)), CanonicalColorTransformBits(rec));
}

void TBitsEngine::WriteColorTransform(const TSWFColorTransformRec& rec, const TSWFColorTransformForm* kept) {
  const unsigned n = kept == nullptr ? CanonicalColorTransformBits(rec) : WrittenColorTransformBits(rec, *kept);
  WriteBit(rec.HasAdd);
  WriteBit(rec.HasMult);
  if (rec.HasAdd || rec.HasMult) {
    WriteBits(n, 4);
    if (rec.HasMult) {
      WriteSBits(rec.MultR, n);
      WriteSBits(rec.MultG, n);
      WriteSBits(rec.MultB, n);
      if (rec.HasAlpha) WriteSBits(rec.MultA, n);
    }
    if (rec.HasAdd) {
      WriteSBits(rec.AddR, n);
      WriteSBits(rec.AddG, n);
      WriteSBits(rec.AddB, n);
      if (rec.HasAlpha) WriteSBits(rec.AddA, n);
    }
  }
  // With neither add nor mult present no count is written, so a kept padding applies in that case
  // too; otherwise it applies only when the count matches the one read.
  PadBits(kept != nullptr && (kept->Bits == n || !(rec.HasAdd || rec.HasMult)) ? kept->Padding : 0);
}

// ---- Output ------------------------------------------------------------------------------------

std::span<const std::uint8_t> TBitsEngine::Written() const {
  // Room the engine owns is bounded by writeEnd_, not by its size, which includes spare bytes.
  if (OwnsRoom()) return {room_, writeEnd_};
  if (sink_ == nullptr) return {};
  return {sink_->data(), sink_->size()};
}

void TBitsEngine::Reserve(std::size_t count) {
  if (fill_ != nullptr) {
    // The limit keeps writePos_ + count + 8, and the doubling in GrowRoom, from overflowing;
    // larger requests are ignored.
    if (count <= std::numeric_limits<std::size_t>::max() / 4 - writePos_) GrowRoom(count + 8);
    return;
  }
  if (sink_ == nullptr) return;
  if (sink_ != &ownSink_) {
    if (count <= sink_->max_size() - writePos_) sink_->reserve(writePos_ + count);
    return;
  }
  // The own vector keeps eight bytes of room behind the last byte, and grows at least twofold:
  // a writer that reserves for each of many parts in turn does not copy its bytes each time.
  if (count > ownSink_.max_size() - writePos_ - 8) return;
  // For example, capacity 1000, writePos_ 900 and count 200 give need 1108, and the vector
  // reserves max(1108, 2000) = 2000.
  const std::size_t need = writePos_ + count + 8;
  if (need <= ownSink_.capacity()) return;
  ownSink_.reserve(std::max(need, std::min(2 * ownSink_.capacity(), ownSink_.max_size())));
  room_ = ownSink_.data();
}

// Opens or closes a gap at at + oldCount by moving the tail, and leaves writePos_ at the new end.
// For example, writeEnd_ 100, at 10, old 4 and new 6: the 86-byte tail moves from 14 to 16 and the
// end becomes 102.
void TBitsEngine::ResizeRange(std::size_t at, std::size_t oldCount, std::size_t newCount) {
  if (!WritesOwnEnd() || at > writeEnd_ || oldCount > writeEnd_ - at)
    throw platform::EStreamError("A bit engine resizes only a range of what it wrote into room of its own");
  const std::size_t tail = writeEnd_ - at - oldCount;
  if (newCount > oldCount) {
    // GrowRoom measures from writePos_, so it is moved to the end before growing.
    writePos_ = writeEnd_;
    GrowRoom(newCount - oldCount + 8);
  }
  if (tail > 0) std::memmove(room_ + at + newCount, room_ + at + oldCount, tail);
  writeEnd_ = writePos_ = at + newCount + tail;
}

void TBitsEngine::PatchBytes(std::size_t at, const std::uint8_t* bytes, std::size_t count) {
  if (!OwnsRoom() || at > writeEnd_ || count > writeEnd_ - at)
    throw platform::EStreamError("A bit engine patches only bytes of its own it has written");
  if (count > 0) std::memcpy(room_ + at, bytes, count);
}

void TBitsEngine::Truncate(std::size_t end) {
  if (!OwnsRoom() || end > writeEnd_)
    throw platform::EStreamError("A bit engine cuts only what it wrote into room of its own");
  writeEnd_ = writePos_ = end;
  // Pending bits are dropped along with the cut bytes.
  bitBuffer_ = bitCount_ = 0;
}

// Hands out the engine's own vector cut to writeEnd_, dropping the spare room, and leaves the
// engine empty and ready to write again.
std::vector<std::uint8_t> TBitsEngine::TakeBytes() {
  if (sink_ != &ownSink_) throw platform::EStreamError("This bit engine has no byte vector of its own");
  ownSink_.resize(writeEnd_);
  std::vector<std::uint8_t> bytes = std::move(ownSink_);
  ownSink_.clear();
  room_ = ownSink_.data();
  roomSize_ = writeEnd_ = 0;
  writePos_ = 0;
  bitBuffer_ = bitCount_ = 0;
  return bytes;
}

// ---- Checks against the engine -----------------------------------------------------------------

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, so the unique_ptr frees it with std::free; if
  // demangling fails, the raw type name is used.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

void RaisePendingBits(const std::type_info& writer, const std::string& what, unsigned bits) {
  throw platform::EWriteError("Stream write error: " + ClassNameOf(writer) + " left " + std::to_string(bits) +
                              (bits == 1 ? " bit" : " bits") + " pending at the end of " + what);
}

// Refuses a count of items that cannot fit in the bytes left when each takes at least minBytes,
// with 0 treated as 1. Dividing left by each, rather than multiplying count, keeps a huge count
// from overflowing: with 10 bytes left and 4 bytes per item, at most 2 items pass.
void CheckCountFits(TBitsEngine& be, std::uint64_t count, std::size_t minBytes, std::string_view item) {
  const std::size_t left = be.BytesLeft();
  const std::size_t each = minBytes == 0 ? 1 : minBytes;
  if (count > left / each) [[unlikely]]
    throw platform::EReadError(std::string(item) + ": " + std::to_string(count) + " of at least " +
                               std::to_string(each) + (each == 1 ? " byte" : " bytes") +
                               " each cannot stand in the " + std::to_string(left) + " bytes left");
}

void WriteZeroTerminatedString(TBitsEngine& be, std::string_view text, std::string_view field) {
  CheckZeroTerminatedString(text, field);
  be.WriteString(text, true);
}

}  // namespace swf

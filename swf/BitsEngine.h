// The bit-level reader and writer of the SWF encodings: bit fields (most significant bit first),
// little-endian integers, EncodedU32, strings, fixed-point and IEEE values, and the records RECT,
// MATRIX, CXFORM(WITHALPHA), RGB and RGBA.
#pragma once

#include "swf/SWFRecords.h"

#include "platform/Streams.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace swf {

// The fewest bits two's complement needs for every value (0 when all are 0): what a kept bit
// count must hold.
unsigned LeastSignedBits(std::span<const std::int32_t> values);
// The bit counts the record writers give a record: canonical without a kept form, and with one.
unsigned CanonicalRectBits(const TSWFRectRec& rect);
unsigned WrittenRectBits(const TSWFRectRec& rect, const TSWFRectForm& kept);
TSWFMatrixForm CanonicalMatrixForm(const TSWFMatrixRec& matrix);
TSWFMatrixForm WrittenMatrixForm(const TSWFMatrixRec& matrix, const TSWFMatrixForm& kept);
unsigned CanonicalColorTransformBits(const TSWFColorTransformRec& rec);
unsigned WrittenColorTransformBits(const TSWFColorTransformRec& rec, const TSWFColorTransformForm& kept);

// One engine either reads or writes.
//
// Reading works on a bounded view of bytes in memory: a memory block, a sub-view of another
// engine, or a stream (a TMemoryStream is read in place; any other stream is loaded from its
// position to its end on the first read). Reads never go through a virtual call per byte, and a
// read past the view's end raises platform::EReadError before any byte of that value is taken.
// Positions are those of the underlying block or stream, so a sub-view reports the same
// positions as the engine it came from.
//
// Writing goes to a byte vector (the engine's own or the caller's) or to a stream at its
// position. A value that does not fit its field raises platform::ERangeError; nothing is cut to
// fit.
//
// Alignment: bit fields are gathered in one pending byte. The record writers end aligned;
// WriteWord, WriteDWord, WriteFixed and WriteSingle pad pending bits away first; WriteByte and
// everything built on it continue the bit stream when bits are pending; WriteRGB, WriteRGBA and
// WriteDouble ignore pending bits (use them at a byte boundary). Byte readers ignore pending bits;
// only the record readers align, at their end.
// The little-endian UI16 and UI32 at p (ReadWord and ReadDWord, and tables read through
// ReadSpan).
inline std::uint16_t LittleWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t LittleDWord(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

class TBitsEngine {
public:
  // A writer into the engine's own byte vector (see Written and TakeBytes).
  TBitsEngine();
  // The same, writing into the memory of `reuse` (its bytes dropped): a writer made again and
  // again hands its vector back through TakeBytes and takes it up here, so its room is not
  // allocated anew each time.
  explicit TBitsEngine(std::vector<std::uint8_t>&& reuse);
  // A reader over `size` bytes at `data`, positions counted from data[0] plus `origin`. The bytes
  // must outlive the engine and every sub-view taken from it.
  TBitsEngine(const std::uint8_t* data, std::size_t size, std::int64_t origin = 0);
  explicit TBitsEngine(std::span<const std::uint8_t> bytes, std::int64_t origin = 0);
  // A writer into the caller's vector, from its end on (SetPosition may move back to patch).
  static TBitsEngine AppendTo(std::vector<std::uint8_t>& sink);
  // A writer that fills a memory stream from its start, using the stream's memory as its own
  // room: the stream's size runs ahead of what is written while the engine writes, and becomes
  // the bytes written, the position their end, when the engine is destroyed. Nothing else may
  // use the stream meanwhile. A body of many megabytes is written where it stays, neither
  // zero-filled first nor copied after.
  static TBitsEngine Filling(platform::TMemoryStream& stream);
  // An engine over a stream, for reading or for writing from the stream's position; the first
  // read or write decides, and the other direction then raises EStreamError. Reading views the
  // stream's bytes and moves the stream's position to the engine's when the engine is destroyed
  // (or at SyncStream); the stream must not be changed by others while the engine reads it.
  explicit TBitsEngine(platform::TStream& stream);

  TBitsEngine(TBitsEngine&& other) noexcept;
  TBitsEngine& operator=(TBitsEngine&& other) noexcept;
  TBitsEngine(const TBitsEngine&) = delete;
  TBitsEngine& operator=(const TBitsEngine&) = delete;
  ~TBitsEngine();

  // ---- Position and views (both directions) ----

  // The current position: of the view when reading, of the output when writing.
  std::int64_t Position() {
    if (sink_ != nullptr || fill_ != nullptr) return static_cast<std::int64_t>(writePos_);
    if (mode_ == Mode::Reading) return origin_ + static_cast<std::int64_t>(pos_);
    return StreamPosition();
  }
  // Moves to a position. Reading: within the view (EReadError outside), pending bits dropped.
  // Writing: pending bits are padded out first, then the output moves (vector: 0..size), and
  // later writes overwrite what is there and extend it at the end.
  void SetPosition(std::int64_t position);
  // Moves the stream of a reading stream engine to the engine's position.
  void SyncStream();

  // ---- Reading: the view ----

  // First and end position of the view.
  std::int64_t BeginPosition();
  std::int64_t EndPosition();
  // Bytes from the position to the view's end.
  std::size_t BytesLeft() {
    if (mode_ != Mode::Reading) [[unlikely]]
      PrepareRead();
    return end_ - pos_;
  }
  bool AtEnd() { return BytesLeft() == 0; }
  // The view's bytes, all of them, and those from the position on.
  std::span<const std::uint8_t> ViewBytes();
  std::span<const std::uint8_t> RemainingBytes();
  // A reader over the next `count` bytes, which this engine then skips; it keeps this engine's
  // positions and starts with no pending bits. EReadError when fewer bytes are left. The sub-view
  // must not outlive this engine's bytes.
  TBitsEngine ReadView(std::size_t count);
  // Skips `count` bytes (EReadError when fewer are left) or to the view's end.
  void Skip(std::size_t count);
  void SkipToEnd();

  // ---- Reading: bits ----

  // The next n bits (0..32) as an unsigned value, most significant first; 0 bits give 0.
  // Inline for a field within the pending bits, or with four bytes left in the view: one
  // big-endian load gives the whole field (fields of records are most of a shape's bytes).
  std::uint32_t GetBits(unsigned n) {
    if (n <= bitCount_) [[likely]] {
      if (n == 0) return 0;
      bitCount_ = static_cast<std::uint8_t>(bitCount_ - n);
      const auto result = static_cast<std::uint32_t>(bitBuffer_ >> bitCount_);
      bitBuffer_ = static_cast<std::uint8_t>(bitBuffer_ & ((1u << bitCount_) - 1u));
      return result;
    }
    if (n > 32 || end_ - pos_ < 4) [[unlikely]]
      return GetBitsSlow(n);
    // 1 to 32 bits beyond the pending ones, from the next one to four bytes.
    const unsigned need = n - bitCount_;
    const std::uint8_t* p = data_ + pos_;
    const std::uint32_t word = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                               static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
    const std::uint64_t result = static_cast<std::uint64_t>(bitBuffer_) << need | word >> (32 - need);
    const unsigned bytes = (need + 7) / 8;
    const unsigned left = bytes * 8 - need;
    pos_ += bytes;
    bitCount_ = static_cast<std::uint8_t>(left);
    bitBuffer_ = static_cast<std::uint8_t>(p[bytes - 1] & ((1u << left) - 1u));
    return static_cast<std::uint32_t>(result);
  }
  // The next n bits sign-extended from bit n - 1.
  std::int32_t GetSBits(unsigned n) {
    const std::uint32_t value = GetBits(n);
    if (n == 0 || n >= 32) return static_cast<std::int32_t>(value);
    // (value xor sign) - sign sign-extends from bit n - 1.
    const std::uint32_t sign = std::uint32_t{1} << (n - 1);
    return static_cast<std::int32_t>(value ^ sign) - static_cast<std::int32_t>(sign);
  }
  // One bit: true for 1.
  bool ReadBit() { return GetBits(1) != 0; }
  // For readers of many small fields in a row: the bits from the current bit on, the next one in
  // bit 63, and in `valid` how many of the 64 the view holds (the others are 0). SkipBits then
  // moves past n of them (n at most `valid`), as GetBits(n) would; past the view's end it raises
  // the read error.
  std::uint64_t PeekBits64(unsigned& valid) const {
    if (end_ - pos_ >= 8) [[likely]] {
      std::uint64_t word = 0;
      std::memcpy(&word, data_ + pos_, 8);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      valid = 64;
      if (bitCount_ == 0) return word;
      return static_cast<std::uint64_t>(bitBuffer_) << (64 - bitCount_) | word >> bitCount_;
    }
    return PeekBitsNearEnd(valid);
  }
  void SkipBits(unsigned n) {
    if (n <= bitCount_) {
      bitCount_ = static_cast<std::uint8_t>(bitCount_ - n);
      bitBuffer_ = static_cast<std::uint8_t>(bitBuffer_ & ((1u << bitCount_) - 1u));
      return;
    }
    const unsigned need = n - bitCount_;
    const unsigned bytes = (need + 7) / 8;
    if (bytes > end_ - pos_) [[unlikely]]
      RaiseReadPastEnd(bytes);
    const unsigned left = bytes * 8 - need;
    pos_ += bytes;
    bitCount_ = static_cast<std::uint8_t>(left);
    bitBuffer_ = static_cast<std::uint8_t>(data_[pos_ - 1] & ((1u << left) - 1u));
  }

  // ---- Reading: bytes (pending bits are ignored) ----

  std::uint8_t ReadByte() { return *Take(1); }
  std::uint16_t ReadWord() { return LittleWord(Take(2)); }
  // A big-endian UI16.
  std::uint16_t ReadSwappedWord() {
    const std::uint8_t* p = Take(2);
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
  }
  std::uint32_t ReadDWord() { return LittleDWord(Take(4)); }
  // The ABC variable-length integer: up to five bytes of seven bits each, least significant
  // group first; stops after a byte without 0x80 and always after the fifth byte.
  std::uint32_t ReadEncodedU32();
  // A 16.16 fixed value as a float.
  float ReadFixed();
  float ReadSingle();
  double ReadDouble();
  TSWFRGBRec ReadRGB();
  // Four bytes R, G, B, A as a packed colour.
  TPackedColor ReadRGBA();
  // Copies `count` bytes (one block copy).
  void ReadBytes(void* buffer, std::size_t count);
  // The next `count` bytes as a vector, checked against the bytes left before allocating.
  std::vector<std::uint8_t> ReadByteVector(std::size_t count);
  // The next `count` bytes where they lie, which the engine then skips (EReadError when fewer
  // are left): a table of fixed-size entries decoded in one pass. The bytes stay valid as long
  // as the engine's data.
  std::span<const std::uint8_t> ReadSpan(std::size_t count) { return {Take(count), count}; }
  // Bytes up to a 0 byte, which is consumed. EReadError when the view ends before a 0 byte.
  std::string ReadString();
  // Exactly `count` bytes; the text is those bytes up to the first 0 byte among them.
  std::string ReadFixedString(std::size_t count);
  // Encoded: an EncodedU32 length L (32-bit, checked against the bytes left), then L bytes kept
  // whole, 0 bytes included. Not encoded: a big-endian UI16 length L; up to 255 bytes are read as
  // ReadFixedString, longer texts whole.
  std::string ReadLengthString(bool encoded);
  // A RECT, the record WriteRect writes: Xmin, Xmax, Ymin, Ymax as the file holds them (a
  // minimum above its maximum stays so). Aligns at the end. With a form, the encoding met is
  // noted in it.
  TSWFRectRec ReadRect(TSWFRectForm* form = nullptr);
  // A MATRIX; absent parts are 0. Aligns at the end. With a form, the bit counts met are noted.
  TSWFMatrixRec ReadMatrix(TSWFMatrixForm* form = nullptr);
  // A CXFORM (hasAlpha false) or CXFORMWITHALPHA into rec: the flags and the terms present are
  // read, HasAlpha is set from the argument, absent terms keep rec's values. Aligns at the end.
  // With a form, the bit count met is noted.
  void ReadColorTransform(TSWFColorTransformRec& rec, bool hasAlpha, TSWFColorTransformForm* form = nullptr);
  // The same into a record that starts all zero.
  TSWFColorTransformRec ReadColorTransform(bool hasAlpha, TSWFColorTransformForm* form = nullptr);

  // ---- Writing: bits ----

  // Appends the low n bits (0..32) of value, most significant first. ERangeError when value does
  // not fit in n bits.
  void WriteBits(std::uint32_t value, unsigned n) {
    if (n > 32 || (n < 32 && (value >> n) != 0)) [[unlikely]]
      RaiseBitField(value, n);
    AppendBits(value, n);
  }
  // Appends the low n bits (0..64) of value, most significant first: a record's fields gathered
  // into one value go out in one step (two above 57 bits). ERangeError when value does not fit
  // in n bits.
  void WriteBits64(std::uint64_t value, unsigned n) {
    if (n > 57) [[unlikely]] {
      if (n > 64) RaiseBitField64(value, n);
      WriteBits64(value >> 32, n - 32);
      WriteBits(static_cast<std::uint32_t>(value), 32);
      return;
    }
    if ((value >> n) != 0) [[unlikely]]
      RaiseBitField64(value, n);
    AppendBits(value, n);
  }
  // Appends value as n-bit two's complement. ERangeError when value does not fit in n bits.
  void WriteSBits(std::int32_t value, unsigned n);
  void WriteBit(bool bit) { WriteBits(bit ? 1u : 0u, 1); }
  // When bits are pending: with pad, zero bits complete the byte, which is emitted; then the
  // pending bits are cleared either way. Readers call it with pad false to skip to the next byte.
  void FlushBits(bool pad) {
    if (bitCount_ > 0) [[unlikely]]
      FlushPending(pad);
    bitBuffer_ = bitCount_ = 0;
  }
  // Reading: the bits of the current byte not read yet (the padding before the next byte), as a
  // value; 0 at a byte boundary.
  std::uint8_t PendingBits() const { return bitBuffer_; }
  // How many bits are pending: writing, those of a byte not complete yet (a writer that ends
  // with some has not padded where its layout does); reading, those of the current byte not read.
  unsigned PendingBitCount() const { return bitCount_; }
  // Writing: completes a pending byte with `value` in its free bits (zeros when it does not fit
  // them) and emits it: a record written back with the padding it was read with.
  void PadBits(std::uint8_t value);

  // ---- Writing: bytes ----

  // One byte; continues the bit stream when bits are pending.
  void WriteByte(std::uint8_t value) {
    if (bitCount_ > 0)
      WriteBits(value, 8);
    else
      Emit(&value, 1);
  }
  // Little-endian UI16 and UI32, after padding pending bits.
  void WriteWord(std::uint16_t value) {
    FlushBits(true);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Emit(bytes, 2);
  }
  void WriteDWord(std::uint32_t value) {
    FlushBits(true);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Emit(bytes, 4);
  }
  // A float as 16.16 fixed (FloatToFixed), after padding.
  void WriteFixed(float value);
  // The IEEE single bits, little-endian, after padding.
  void WriteSingle(float value);
  // The IEEE double bits, little-endian, ignoring pending bits.
  void WriteDouble(double value);
  // R, G, B, ignoring pending bits.
  void WriteRGB(const TSWFRGBRec& color);
  // Bytes 0..3 of a packed colour (R, G, B, A), ignoring pending bits.
  void WriteRGBA(TPackedColor color);
  // The bytes, then a 0 byte when addZero; through the bit stream (one block when aligned).
  void WriteBytes(const void* buffer, std::size_t count, bool addZero = false);
  void WriteBytes(std::span<const std::uint8_t> bytes, bool addZero = false) {
    WriteBytes(bytes.data(), bytes.size(), addZero);
  }
  // The text's bytes, then a 0 byte when addZero. Texts are UTF-8 throughout, so asUTF8 (convert
  // from the ANSI code page) changes nothing.
  void WriteString(std::string_view text, bool addZero = true, bool asUTF8 = false);
  // The ABC variable-length integer, 1 to 5 bytes, through the bit stream.
  void WriteEncodedU32(std::uint32_t value) {
    if (bitCount_ == 0 && writePos_ + 8 <= roomSize_) [[likely]] {
      // At most five bytes, stored where the room is.
      std::uint8_t* out = room_ + writePos_;
      std::size_t count = 0;
      for (; value >= 0x80; value >>= 7) out[count++] = static_cast<std::uint8_t>(value | 0x80);
      out[count++] = static_cast<std::uint8_t>(value);
      writePos_ += count;
      if (writePos_ > writeEnd_) writeEnd_ = writePos_;
      return;
    }
    WriteEncodedU32Bytes(value);
  }
  // EncodedU32 of the byte length (ERangeError above 32 bits), then the bytes.
  void WriteEncodedString(std::string_view text);
  // A RECT sized by GetSignedBitsCount; ends aligned. ERangeError when a value needs more bits
  // than the 5-bit count can announce (|value| of 2^30 or more). With a kept form, its bit count
  // while the values fit it, and the axes it names reversed.
  void WriteRect(const TSWFRectRec& rect, const TSWFRectForm* form = nullptr);
  // NormalizeRect without scaling, then WriteRect.
  void WriteTRect(const TRect& rect, const TSWFRectForm* form = nullptr);
  // A MATRIX; ends aligned. ERangeError as for WriteRect. With a kept form, each of its bit
  // counts while the values of that part fit it.
  void WriteMatrix(const TSWFMatrixRec& matrix, const TSWFMatrixForm* form = nullptr);
  // A CXFORM, or a CXFORMWITHALPHA when rec.HasAlpha; ends aligned. ERangeError when a term needs
  // more bits than the 4-bit count can announce. With a kept form, its bit count while the terms
  // fit it.
  void WriteColorTransform(const TSWFColorTransformRec& rec, const TSWFColorTransformForm* form = nullptr);

  // ---- Writing: output ----

  // The bytes of a vector writer (own or caller's).
  std::span<const std::uint8_t> Written() const;
  // Moves the own vector out; the engine is then empty.
  std::vector<std::uint8_t> TakeBytes();
  // Makes room for `count` more bytes in a vector writer's vector (nothing for a stream writer),
  // so a body of a known size does not grow step by step.
  void Reserve(std::size_t count);
  // True for a writer into its own vector or a stream it fills whose position is at the end of
  // what it wrote, with no bits pending: where a tag writes its body in place and ResizeRange
  // works.
  bool WritesOwnEnd() const { return OwnsRoom() && writePos_ == writeEnd_ && bitCount_ == 0; }
  // A writer as WritesOwnEnd tells: the `oldCount` bytes at `at` become `newCount` bytes (those
  // added hold no set value until written), the bytes behind them moving along; the position
  // goes to the new end. For a header put in front of a body written behind it, whose size was
  // guessed. EStreamError for any other writer or a range beyond the end.
  void ResizeRange(std::size_t at, std::size_t oldCount, std::size_t newCount);
  // A writer into its own vector or a stream it fills: drops what was written from `end` on, and
  // any pending bits, for a write that failed part of the way; the position goes there.
  void Truncate(std::size_t end);
  // A writer into its own vector or a stream it fills: puts `count` bytes at `at`, over bytes
  // written before (at + count at most the end), the position staying where it is.
  void PatchBytes(std::size_t at, const std::uint8_t* bytes, std::size_t count);

private:
  enum class Mode : std::uint8_t { Unset, Reading, Writing };

  explicit TBitsEngine(std::vector<std::uint8_t>* sink);

  // Returns n bytes from the view and moves past them, or raises EReadError.
  const std::uint8_t* Take(std::size_t n) {
    if (end_ - pos_ < n) [[unlikely]]
      EnsureBytes(n);
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  void EnsureBytes(std::size_t n);
  // GetBits near the view's end, for a stream not viewed yet, and for counts above 32.
  std::uint32_t GetBitsSlow(unsigned n);
  // PeekBits64 with fewer than eight bytes left.
  std::uint64_t PeekBitsNearEnd(unsigned& valid) const;
  void PrepareRead();
  void PrepareWrite();
  [[noreturn]] void RaiseReadPastEnd(std::size_t n) const;
  // True when eight bytes can be stored at the position of a writer with room of its own, which
  // is at the end of what it wrote: the fast path of bit fields, whose store spills past them.
  bool RoomAtEnd() const { return writePos_ + 8 <= roomSize_ && writePos_ == writeEnd_; }
  // Appends n bytes at the position. Inline for a few bytes with room behind them (at the end,
  // or patching what was written): most writes are fields of one to four bytes, stored where
  // the room is.
  void Emit(const std::uint8_t* bytes, std::size_t n) {
    if (n <= 8 && writePos_ + 8 <= roomSize_) [[likely]] {
      std::uint8_t* out = room_ + writePos_;
      for (std::size_t i = 0; i < n; ++i) out[i] = bytes[i];
      writePos_ += n;
      if (writePos_ > writeEnd_) writeEnd_ = writePos_;
      return;
    }
    EmitBlock(bytes, n);
  }
  void EmitBlock(const std::uint8_t* bytes, std::size_t n);
  // Position of a stream writer (or of an engine that has not chosen its direction).
  std::int64_t StreamPosition();
  // WriteEncodedU32 through the bit stream.
  void WriteEncodedU32Bytes(std::uint32_t value);
  // A writer into its own vector or a stream it fills: at least `count` bytes of room from the
  // position on.
  void GrowRoom(std::size_t count);
  // Writing into room of its own: the own vector, or the stream it fills.
  bool OwnsRoom() const { return sink_ == &ownSink_ || fill_ != nullptr; }
  // The stream it fills gets the size and position of what was written.
  void FinishFill() noexcept;
  // Appends n bits (0..57) of a value that fits them after the pending bits: at most 7 pending
  // and 57 new bits, so the concatenation fits 64 bits; the whole bytes go out in one emit.
  [[gnu::always_inline]] void AppendBits(std::uint64_t value, unsigned n) {
    if (n == 0) return;
    const std::uint64_t all = (static_cast<std::uint64_t>(bitBuffer_) << n) | value;
    const unsigned total = bitCount_ + n;
    const unsigned rest = total % 8;
    if (total >= 8) EmitBitBytes(all >> rest, total / 8);
    bitBuffer_ = static_cast<std::uint8_t>(all & ((1u << rest) - 1u));
    bitCount_ = static_cast<std::uint8_t>(rest);
  }
  // The low byteCount bytes of bits, most significant first.
  void EmitBitBytes(std::uint64_t bits, unsigned byteCount) {
    if (RoomAtEnd()) [[likely]] {
      // One big-endian store of all eight bytes; those beyond byteCount lie past the end and are
      // overwritten by what comes next.
      std::uint64_t word = bits << (64 - 8 * byteCount);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      std::memcpy(room_ + writePos_, &word, 8);
      writePos_ += byteCount;
      writeEnd_ = writePos_;
      return;
    }
    std::uint8_t bytes[8];
    for (unsigned i = 0; i < byteCount; ++i)
      bytes[i] = static_cast<std::uint8_t>(bits >> (8 * (byteCount - 1 - i)));
    Emit(bytes, byteCount);
  }
  // Writing: the pending bits out (padded with pad), for FlushBits.
  void FlushPending(bool pad);
  // ERangeError for a bit count above 32 or a value beyond n bits.
  [[noreturn]] static void RaiseBitField(std::uint32_t value, unsigned n);
  // ERangeError for a value of WriteBits64 beyond n bits.
  [[noreturn]] static void RaiseBitField64(std::uint64_t value, unsigned n);
  void MoveFrom(TBitsEngine& other) noexcept;

  // Reading: data_[i] is at position origin_ + i; the view is [begin_, end_).
  const std::uint8_t* data_ = nullptr;
  std::size_t begin_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::int64_t origin_ = 0;
  // Bytes of a stream that is not a memory stream, loaded on the first read; shared with
  // sub-views.
  std::shared_ptr<const std::vector<std::uint8_t>> loaded_;

  // Pending bits in the low bitCount_ bits of bitBuffer_.
  std::uint8_t bitBuffer_ = 0;
  std::uint8_t bitCount_ = 0;

  // Writing: into *sink_ at writePos_, or to stream_.
  std::vector<std::uint8_t> ownSink_;
  std::vector<std::uint8_t>* sink_ = nullptr;
  std::size_t writePos_ = 0;
  // The own vector, or the stream filled, is sized ahead of what is written: its bytes are
  // room_[0, roomSize_), of which [0, writeEnd_) are written (Written, TakeBytes). A caller's
  // vector always holds exactly the bytes written, and roomSize_ stays 0, so its writes take the
  // block path.
  std::uint8_t* room_ = nullptr;
  std::size_t roomSize_ = 0;
  std::size_t writeEnd_ = 0;
  // The stream filled (Filling), whose memory is the room.
  platform::TMemoryStream* fill_ = nullptr;

  platform::TStream* stream_ = nullptr;
  Mode mode_ = Mode::Unset;
};

// ---- Checks against the engine -----------------------------------------------------------------

// Every count and length taken from a file passes here before anything is allocated for it or
// looped over: `count` items of at least `minBytes` bytes each (a length is a count of 1-byte
// items) must stand in the bytes left of the engine's view. The test divides (count > left /
// minBytes), so no product can overflow; a minBytes of 0 counts as 1. EReadError "<item>: <count>
// of at least <minBytes> bytes each cannot stand in the <left> bytes left", where `item` names the
// owner and what is counted, e.g. "DefineFont2 3 kerning pairs" or "Clip action record bytes".
void CheckCountFits(TBitsEngine& be, std::uint64_t count, std::size_t minBytes, std::string_view item);

// The class name of an object for error messages ("swf::TSWFDefineSprite").
std::string ClassNameOf(const std::type_info& type);

// Every writer of the model whose output ends where its layout pads (a tag's body, an action's
// data) ends through this check: a write that would lose bits is refused, as a value too large
// for its field is, never padded or dropped. EWriteError "Stream write error: <class> left <n>
// bits pending at the end of <what>" when bits are pending, naming the writer's class from
// `writer` and what it wrote ("the body of tag 60 (DefineVideoStream)", built only then).
[[noreturn]] void RaisePendingBits(const std::type_info& writer, const std::string& what, unsigned bits);
template <typename TWhat>
void RequireNoPendingBits(const TBitsEngine& be, const std::type_info& writer, TWhat&& what) {
  if (be.PendingBitCount() != 0) [[unlikely]]
    RaisePendingBits(writer, what(), be.PendingBitCount());
}

// Every 0-terminated string of the file form is written here: the text's bytes and its 0 byte,
// after CheckZeroTerminatedString (RecordChecks.h).
void WriteZeroTerminatedString(TBitsEngine& be, std::string_view text, std::string_view field);

}  // namespace swf
